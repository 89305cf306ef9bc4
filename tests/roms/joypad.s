; The controller port as this console shifts it, driven by an input schedule
; that presses A, B, Select, Start, Up, Down, Left, Right one at a time, then
; A+Start, then B+Select+Left+Right, then nothing (see the expected table).
; Every frame, after the strobe ($4016 = 1, then 0), 25 reads are taken:
; reads 1-8 give $40 or $41 with the buttons A first, reads 9-24 give $40,
; read 25 gives A again. A second $4016 = 0 write in the middle of the
; sequence must not restart it, and $4017 always reads $40. The program
; passes once it has seen every expected controller byte, in order.
.include "nes.inc"
.include "report.inc"

INES_HEADER INES_VERTICAL

READ_COUNT    = 25
TIMEOUT_FRAME = 240

.zeropage
frame_count: .res 1
buttons:     .res 1      ; the byte assembled from reads 1-8
seen:        .res 1      ; last byte that matched the expected sequence
next_index:  .res 1
again:       .res 1

.bss
reads: .res READ_COUNT

.code

reset:
  CONSOLE_RESET
  jsr report_begin
  lda JOYPAD2
  cmp #$40
  beq @second_port_ok
  FAIL 8, "joypad: $4017 must read $40"
@second_port_ok:
  lda #0
  sta seen
  sta next_index
  lda #CTRL_NMI
  sta PPU_CTRL

@frame:
  lda frame_count
@wait:
  cmp frame_count
  beq @wait
  jsr read_port
  jsr check_reads
  jsr check_double_zero
  lda buttons
  cmp seen
  beq @unchanged
  ldx next_index
  cmp expected, x
  beq @matched
  FAIL 6, "joypad: the buttons came out in the wrong order or bits"
@matched:
  sta seen
  inx
  stx next_index
  cpx #EXPECTED_COUNT
  bne @unchanged
  PASS "joypad: passed"
@unchanged:
  lda frame_count
  cmp #TIMEOUT_FRAME
  bcc @frame
  FAIL 7, "joypad: the input schedule was not seen in time"

; Strobes the port and takes the 25 reads.
read_port:
  lda #1
  sta JOYPAD1
  lda #0
  sta JOYPAD1
  ldx #0
@read:
  lda JOYPAD1
  sta reads, x
  inx
  cpx #READ_COUNT
  bne @read
  rts

; Checks the shape of the 25 reads and assembles buttons from the first eight.
check_reads:
  ldx #7
@button:
  lda reads, x
  and #$FE
  cmp #$40
  beq @button_ok
  FAIL 2, "joypad: reads 1-8 must be $40 or $41"
@button_ok:
  lda reads, x
  lsr a
  rol buttons
  dex
  bpl @button
  ldx #8
@padding:
  lda reads, x
  cmp #$40
  beq @padding_ok
  FAIL 3, "joypad: reads 9-24 must be $40"
@padding_ok:
  inx
  cpx #24
  bne @padding
  lda reads + 24
  cmp reads
  beq @wrapped
  FAIL 4, "joypad: read 25 must give A again"
@wrapped:
  rts

; Only a falling edge restarts the sequence: three reads, another 0, five
; more reads must still give the same eight buttons.
check_double_zero:
  lda #1
  sta JOYPAD1
  lda #0
  sta JOYPAD1
  ldx #8
@read:
  cpx #5
  bne @no_write
  lda #0
  sta JOYPAD1
@no_write:
  lda JOYPAD1
  lsr a
  ror again
  dex
  bne @read
  lda again
  cmp buttons
  beq @same
  FAIL 5, "joypad: a second $4016 = 0 write restarted the sequence"
@same:
  rts

nmi:
  inc frame_count
irq:
  rti

.rodata

; The controller bytes the schedule produces, in order (A = bit 0).
expected:
  .byte BUTTON_A, BUTTON_B, BUTTON_SELECT, BUTTON_START
  .byte BUTTON_UP, BUTTON_DOWN, BUTTON_LEFT, BUTTON_RIGHT
  .byte BUTTON_A | BUTTON_START
  .byte BUTTON_B | BUTTON_SELECT | BUTTON_LEFT | BUTTON_RIGHT
  .byte 0
EXPECTED_COUNT = * - expected

.segment "VECTORS"
  .word nmi, reset, irq
