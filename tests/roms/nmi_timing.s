; When this console raises NMI: at the frame end, with VBlank set, when
; PPU_CTRL bit 7 is set; and on the sprite-0 line (the Y byte of sprite 0
; plus 8), with the sprite-0 flag set and VBlank clear, when PPU_CTRL bit 6
; is set and sprites are on. A frame is 260 lines of 100 CPU cycles.
; A counting loop of known cost runs between NMIs; the handler keeps the
; PPU status and the count at each entry, and each phase below checks which
; kinds of NMI came and how many lines lay between them. Failure statuses are
; check * 8 + phase. The real console has neither the sprite-0 NMI nor these
; line lengths, so there this program reports a failure.
.include "nes.inc"
.include "report.inc"

INES_HEADER INES_VERTICAL

RECORDS      = 5          ; the first one only starts the clock

; Both paths through the counting loop cost 10 cycles, so a line of 100
; cycles always ends on the same instruction and adds exactly 10 counts.
; Each NMI spends about 60 cycles outside the loop; the window is the line
; count to within half a line either way.
.define COUNT_LOW(lines)  .max(0, (lines) * 10 - 11)
.define COUNT_HIGH(lines) ((lines) * 10 - 1)

.zeropage
phase:        .res 1
phase_offset: .res 1
nmi_count:    .res 1
saved_a:      .res 1
saved_x:      .res 1
window:       .res 8     ; this phase's frame-end low, high, sprite-0 low, high

.bss
record_status: .res RECORDS
record_low:    .res RECORDS
record_high:   .res RECORDS

.code

reset:
  CONSOLE_RESET
  jsr report_begin
  lda #0
  sta phase
  sta phase_offset
@phase:
  jsr run_phase
  jsr check_phase
  inc phase
  lda phase_offset
  clc
  adc #PHASE_SIZE
  sta phase_offset
  cmp #PHASES_SIZE
  bne @phase
  jsr check_no_nmi_below_the_picture
  PASS "nmi: passed"

; Sets the PPU up for the phase, lets a frame start with the new sprite-0 Y,
; then counts until RECORDS NMIs have come.
run_phase:
  lda #0
  sta PPU_CTRL
  ldx phase_offset
  lda phases + 1, x
  sta PPU_MASK
  lda #0
  sta OAM_ADDR
  lda phases + 2, x
  sta OAM_DATA
  ldy #0
@window:
  lda phases + 3, x
  sta window, y
  inx
  iny
  cpy #8
  bne @window
  lda #0
  sta nmi_count
  WAIT_VBLANK
  ldx phase_offset
  lda phases, x
  sta PPU_CTRL
  ldx #0
  ldy #0
@count:
  inx
  beq @carry
  bit saved_a             ; evens the two paths out
  jmp @count
@carry:
  iny
  bne @count
  lda #1 * 8              ; 65,536 counts, some 25 frames, without enough NMIs
  ora phase
  REPORT_A "nmi: an expected NMI did not come"
counted:                  ; the NMI handler returns here after the last record
  rts

; Every record after the first: a frame-end or a sprite-0 status, of a kind
; the phase expects, after the number of lines the phase expects.
check_phase:
  ldx #1
@record:
  lda record_status, x
  and #STATUS_VBLANK | STATUS_SPRITE0
  ldy #0
  cmp #STATUS_VBLANK
  beq @kind
  ldy #4
  cmp #STATUS_SPRITE0
  beq @kind
  lda #2 * 8
  ora phase
  REPORT_A "nmi: the status at an NMI must show VBlank or the sprite-0 flag, not both"
@kind:
  lda window + 2, y
  ora window + 3, y
  bne @expected
  lda #3 * 8
  ora phase
  REPORT_A "nmi: an NMI of a kind this set-up must not give"
@expected:
  lda record_low, x        ; count - low bound must not borrow
  cmp window, y
  lda record_high, x
  sbc window + 1, y
  bcs @not_early
  lda #4 * 8
  ora phase
  REPORT_A "nmi: too few lines between two NMIs"
@not_early:
  lda window + 2, y        ; high bound - count must not borrow
  cmp record_low, x
  lda window + 3, y
  sbc record_high, x
  bcs @not_late
  lda #5 * 8
  ora phase
  REPORT_A "nmi: too many lines between two NMIs"
@not_late:
  inx
  cpx #RECORDS
  beq @checked
  jmp @record
@checked:
  rts

; With Y = 223 the sprite-0 line would be 231, past the last line that
; raises the flag: three frames without any NMI.
check_no_nmi_below_the_picture:
  lda #0
  sta PPU_CTRL
  sta nmi_count
  sta OAM_ADDR
  lda #223
  sta OAM_DATA
  lda #MASK_BACKGROUND | MASK_SPRITES
  sta PPU_MASK
  WAIT_VBLANK
  lda #CTRL_SPRITE0_NMI
  sta PPU_CTRL
  WAIT_VBLANK
  WAIT_VBLANK
  WAIT_VBLANK
  lda nmi_count
  beq @none
  FAIL 6 * 8 + PHASES_SIZE / PHASE_SIZE, "nmi: sprite 0 at Y = 223 must give no NMI"
@none:
  rts

nmi:
  sta saved_a
  lda PPU_STATUS
  stx saved_x
  ldx nmi_count
  cpx #RECORDS
  bcs @restart
  sta record_status, x
  lda saved_x
  sta record_low, x
  tya
  sta record_high, x
  inx
  stx nmi_count
  cpx #RECORDS
  bcc @restart
  ; The last record: no more NMIs, and return to counted instead of the loop.
  lda #0
  sta PPU_CTRL
  tsx
  lda #<counted
  sta $0102, x
  lda #>counted
  sta $0103, x
@restart:
  ldx #0
  ldy #0
  lda saved_a
irq:
  rti

.rodata

; PPU_CTRL, PPU_MASK, sprite-0 Y, then the count windows of an interval that
; ends in a frame-end NMI and of one that ends in a sprite-0 NMI (0, 0: that
; kind must not come). Lines are counted between the two NMIs' hook calls.
.macro PHASE ctrl, mask, sprite_y, frame_end_lines, sprite0_lines
  .byte ctrl, mask, sprite_y
  .if frame_end_lines
    .word COUNT_LOW(frame_end_lines), COUNT_HIGH(frame_end_lines)
  .else
    .word 0, 0
  .endif
  .if sprite0_lines
    .word COUNT_LOW(sprite0_lines), COUNT_HIGH(sprite0_lines)
  .else
    .word 0, 0
  .endif
.endmacro

SHOWN = MASK_BACKGROUND | MASK_SPRITES

phases:
  PHASE CTRL_NMI,                    SHOWN,           100, 260, 0
PHASE_SIZE = * - phases
  ; sprite-0 line 108: 123 lines on to the frame end (line 231), 137 back
  PHASE CTRL_NMI | CTRL_SPRITE0_NMI, SHOWN,           100, 123, 137
  PHASE CTRL_NMI | CTRL_SPRITE0_NMI, SHOWN,            20, 203, 57
  PHASE CTRL_NMI | CTRL_SPRITE0_NMI, SHOWN,           222, 1, 259
  ; sprites off: no sprite-0 flag, so no sprite-0 NMI
  PHASE CTRL_NMI | CTRL_SPRITE0_NMI, MASK_BACKGROUND, 100, 260, 0
  PHASE CTRL_SPRITE0_NMI,            SHOWN,           100, 0, 260
PHASES_SIZE = * - phases

.segment "VECTORS"
  .word nmi, reset, irq
