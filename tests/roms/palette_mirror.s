; Palette memory as this console folds it, read back through $2007.
; A write to $3F00 or $3F10 lands on all eight colour-0 bytes ($3F00, $3F04
; ... $3F1C); a write to any other palette byte, $3F04 included, changes that
; byte alone; $3F20 and up are not folded back. Every $2006 write makes the
; next $2007 read return $FF, after which reads come straight from memory.
; The real console mirrors the palette differently and buffers no palette
; reads, so there this program reports a failure.
.include "nes.inc"
.include "report.inc"

INES_HEADER INES_VERTICAL

.zeropage
expected: .res 2

.bss
palette_copy: .res 32

.code

.macro EXPECT_PALETTE table, status, message
  .local matched
  lda #<table
  sta expected
  lda #>table
  sta expected + 1
  jsr compare_palette
  beq matched
  FAIL status, message
matched:
.endmacro

reset:
  CONSOLE_RESET
  jsr report_begin

  ; Each byte gets $20 + its offset, in order: the $3F00 write is folded
  ; first, then undone byte by byte, until $3F10 folds over all eight again.
  PPU_ADDRESS $3F00
  ldx #$20
@fill:
  stx PPU_DATA
  inx
  cpx #$40
  bne @fill
  EXPECT_PALETTE after_fill, 2, "palette: $3F00-$3F1F written in order read back wrong"

  PPU_ADDRESS $3F00
  lda #$0F
  sta PPU_DATA
  EXPECT_PALETTE after_3f00, 3, "palette: $3F00 must set all eight colour-0 bytes"

  PPU_ADDRESS $3F10
  lda #$21
  sta PPU_DATA
  EXPECT_PALETTE after_3f10, 4, "palette: $3F10 must set all eight colour-0 bytes"

  PPU_ADDRESS $3F04
  lda #$05
  sta PPU_DATA
  EXPECT_PALETTE after_3f04, 5, "palette: $3F04 must change that byte alone"

  PPU_ADDRESS $3F20
  lda #$11
  sta PPU_DATA
  EXPECT_PALETTE after_3f04, 6, "palette: $3F20 must not reach $3F00-$3F1F"

  PPU_ADDRESS $3F20
  lda PPU_DATA
  lda PPU_DATA
  cmp #$11
  beq @kept
  FAIL 7, "palette: $3F20 must keep its own byte"
@kept:
  PASS "palette: passed"

; Reads the 32 palette bytes and compares them with the table at expected.
; Returns with Z set when they match. Fails the program at once if the read
; right after $2006 does not give $FF.
compare_palette:
  PPU_ADDRESS $3F00
  lda PPU_DATA
  cmp #$FF
  beq @read
  FAIL 1, "palette: the first $2007 read after $2006 must be $FF"
@read:
  ldy #0
@copy:
  lda PPU_DATA
  sta palette_copy, y
  iny
  cpy #32
  bne @copy
  ldy #0
@compare:
  lda palette_copy, y
  cmp (expected), y
  bne @done
  iny
  cpy #32
  bne @compare
@done:
  rts

nmi:
irq:
  rti

.rodata

; Colour-0 bytes first take $20 ($3F00), then $30 ($3F10), then their own values.
after_fill:
  .byte $30, $21, $22, $23, $30, $25, $26, $27, $30, $29, $2A, $2B, $30, $2D, $2E, $2F
  .byte $30, $31, $32, $33, $34, $35, $36, $37, $38, $39, $3A, $3B, $3C, $3D, $3E, $3F
after_3f00:
  .byte $0F, $21, $22, $23, $0F, $25, $26, $27, $0F, $29, $2A, $2B, $0F, $2D, $2E, $2F
  .byte $0F, $31, $32, $33, $0F, $35, $36, $37, $0F, $39, $3A, $3B, $0F, $3D, $3E, $3F
after_3f10:
  .byte $21, $21, $22, $23, $21, $25, $26, $27, $21, $29, $2A, $2B, $21, $2D, $2E, $2F
  .byte $21, $31, $32, $33, $21, $35, $36, $37, $21, $39, $3A, $3B, $21, $3D, $3E, $3F
after_3f04:
  .byte $21, $21, $22, $23, $05, $25, $26, $27, $21, $29, $2A, $2B, $21, $2D, $2E, $2F
  .byte $21, $31, $32, $33, $21, $35, $36, $37, $21, $39, $3A, $3B, $21, $3D, $3E, $3F

.segment "VECTORS"
  .word nmi, reset, irq
