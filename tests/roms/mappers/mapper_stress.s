; Mapper stress: from RAM, writes pseudo-random values to pseudo-random
; addresses in $2000-$FFFF and reads pseudo-random addresses, then reports
; through cartridge RAM. Every 8 KB bank of a stress board is a copy of this
; one, so whatever a mapper maps, the vectors lead back to RAM; cartridge RAM
; ($6000-$7FFF) is left alone because it carries the report.
.include "nes.inc"
.include "report.inc"

ITERATIONS = 16384

.segment "HEADER"
  .byte "NES", $1A, 1, 0, INES_VERTICAL, 0
  .res 8, 0

.import __CODE_LOAD__: absolute, __CODE_RUN__: absolute

.zeropage
random:     .res 2
pointer:    .res 2
remaining:  .res 2

.segment "STARTUP"
reset:
  sei
  cld
  ldx #$FF
  txs
  lda #<__CODE_LOAD__
  sta pointer
  lda #>__CODE_LOAD__
  sta pointer + 1
  lda #<__CODE_RUN__
  sta random
  lda #>__CODE_RUN__
  sta random + 1
  ldy #0
  ldx #5
@copy:
  lda (pointer), y
  sta (random), y
  iny
  bne @copy
  inc pointer + 1
  inc random + 1
  dex
  bne @copy
  jmp stress_main

.segment "VECTORS"
  .word interrupt, reset, interrupt

.code
; A write may enable the frame or sprite-0 NMI; it returns to the loop.
interrupt:
  rti

stress_main:
  jsr report_begin
  lda #$A5
  sta random
  lda #$3C
  sta random + 1
  lda #<ITERATIONS
  sta remaining
  lda #>ITERATIONS
  sta remaining + 1
  ldy #0

@iteration:
  jsr next_random
  sta pointer + 1
  lda random
  sta pointer
  jsr next_random
  ; Two bits choose where in a page the address falls, leaning towards
  ; the places registers live.
  and #3
  beq @placed
  cmp #1
  bne @not_low
  lda pointer             ; small offsets: $xx00-$xx1F
  and #$1F
  sta pointer
  jmp @placed
@not_low:
  cmp #2
  bne @steps
  lda pointer             ; the end of a 4 KB page: $xFF0-$xFFF
  ora #$F0
  sta pointer
  lda pointer + 1
  ora #$0F
  sta pointer + 1
  jmp @placed
@steps:
  lda pointer             ; $800 steps: $x000, $x800 and the next three bytes
  and #$03
  sta pointer
  lda pointer + 1
  and #$F8
  sta pointer + 1
@placed:
  lda pointer + 1
  cmp #$20
  bcs @not_ram
  adc #$40                ; internal RAM holds this program: use $4000-$5FFF
  sta pointer + 1
@not_ram:
  cmp #$60
  bcc @write
  cmp #$80
  bcs @write
  adc #$20                ; cartridge RAM holds the report: use $8000-$9FFF
  sta pointer + 1
@write:
  lda random
  sta (pointer), y

  jsr next_random
  sta pointer + 1
  lda random
  sta pointer
  lda (pointer), y

  lda remaining
  bne @count
  dec remaining + 1
@count:
  dec remaining
  bne @iteration
  lda remaining + 1
  bne @iteration
  PASS "stress: done"

; Marsaglia's 16-bit xorshift with shifts 7, 9 and 8; A = the new high byte.
next_random:
  lda random + 1
  lsr a
  lda random
  ror a
  eor random + 1
  sta random + 1          ; high byte ^= x << 7
  lda #0
  ror a
  eor random
  sta random              ; low byte ^= x << 7
  lda random + 1
  lsr a
  eor random
  sta random              ; x ^= x >> 9
  eor random + 1
  sta random + 1          ; x ^= x << 8
  rts
