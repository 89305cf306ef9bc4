; Sprite flipping and priority, checked by frame hash. Expected picture:
; - FLIP: the three-colour corner tile four times, unflipped, flipped
;   horizontally, vertically and both, in sprite palettes 0-3;
; - 5 OVER 9: sprite 5 (orange) covers the overlapping part of sprite 9 (blue);
; - over the grey checkerboard: a behind-background sprite shows only through
;   the checkerboard's holes, a front sprite shows whole;
; - 2 BEHIND 7: behind-background sprite 2 over front sprite 7 is drawn over
;   7's pixels (this console keeps no per-pixel sprite priority) and through
;   the holes, and hidden by the opaque checks;
; - a behind-background sprite on the empty background shows whole;
; - 16 ON A LINE: sixteen sprites on one line, all drawn;
; - one sprite cut by the last line (Y = 226) and one by the right edge
;   (X = 252).
; A sprite's top row is on line Y itself on this console.
.include "nes.inc"
.include "ppu.inc"

INES_HEADER INES_VERTICAL

TILE_CORNER  = $01
TILE_SOLID   = $02
TILE_CHECKER = $03
TILE_FRAME   = $04

.code

reset:
  CONSOLE_RESET
  LOAD_PALETTE palette
  FILL_VRAM $2000, ' ', 960
  FILL_VRAM $23C0, $00, 64
  jsr draw_checkerboard
  POINT_AT labels
  jsr draw_labels
  jsr clear_oam_page
  PLACE_SPRITES sprites
  jsr place_row_of_sixteen
  lda #>oam_page
  sta OAM_DMA
  lda #0
  sta PPU_SCROLL
  sta PPU_SCROLL
  sta PPU_CTRL
  lda #MASK_SHOW_ALL
  sta PPU_MASK
@forever:
  jmp @forever

; Rows 10-15, columns 16-31.
draw_checkerboard:
  ldx #10
@row:
  txa
  jsr row_address
  clc
  adc #16
  sta PPU_ADDR
  ldy #16
  lda #TILE_CHECKER
@tile:
  sta PPU_DATA
  dey
  bne @tile
  inx
  cpx #16
  bne @row
  rts

; A = row: sets the high byte of $2000 + 32 * row in PPU_ADDR and returns
; the low byte in A.
row_address:
  pha
  lsr a
  lsr a
  lsr a
  ora #$20
  sta PPU_ADDR
  pla
  asl a
  asl a
  asl a
  asl a
  asl a
  rts

; Label records at ppu_source: row, column, zero-terminated text; a row of
; $FF ends the list.
draw_labels:
  ldy #0
@label:
  lda (ppu_source), y
  cmp #$FF
  beq @done
  jsr row_address
  iny
  clc
  adc (ppu_source), y
  sta PPU_ADDR
  iny
@character:
  lda (ppu_source), y
  iny
  cmp #0
  beq @label
  sta PPU_DATA
  bne @character
@done:
  rts

; Entries 40-55 on line 176, 12 pixels apart, one palette after another.
place_row_of_sixteen:
  ldx #40 * 4
  ldy #16
@sprite:
  lda #176
  sta oam_page, x
  lda #TILE_CORNER
  sta oam_page + 1, x
  txa
  lsr a
  lsr a
  and #3
  sta oam_page + 2, x
  tya
  sta oam_page + 3, x
  clc
  adc #12
  tay
  inx
  inx
  inx
  inx
  cpx #56 * 4
  bne @sprite
  rts

nmi:
irq:
  rti

.rodata

palette:
  .byte $0F, $30, $00, $10,  $0F, $0F, $0F, $0F,  $0F, $0F, $0F, $0F,  $0F, $0F, $0F, $0F
  .byte $0F, $16, $2A, $12,  $0F, $27, $38, $17,  $0F, $21, $31, $11,  $0F, $25, $35, $15

.macro LABEL row, column, text
  .byte row, column, text, 0
.endmacro

labels:
  LABEL  2,  2, "FLIP"
  LABEL  6,  2, "-"
  LABEL  6,  5, "H"
  LABEL  6,  8, "V"
  LABEL  6, 11, "HV"
  LABEL  9,  2, "5 OVER 9"
  LABEL  8, 16, "BEHIND FRONT"
  LABEL 13,  2, "BEHIND"
  LABEL 17, 16, "2 BEHIND 7"
  LABEL 20,  2, "16 ON A LINE"
  .byte $FF

FRONT  = 0
BEHIND = SPRITE_BEHIND

sprites:
  SPRITE  1,  32, TILE_CORNER, FRONT | 0,                           16
  SPRITE  3,  32, TILE_CORNER, FRONT | SPRITE_FLIP_H | 1,           40
  SPRITE  4,  32, TILE_CORNER, FRONT | SPRITE_FLIP_V | 2,           64
  SPRITE  6,  32, TILE_CORNER, FRONT | SPRITE_FLIP_H | SPRITE_FLIP_V | 3, 88
  SPRITE  5,  88, TILE_SOLID,  FRONT | 1,                           16
  SPRITE  9,  92, TILE_SOLID,  FRONT | 2,                           20
  SPRITE 10,  92, TILE_FRAME,  BEHIND | 3,                         144
  SPRITE 11,  92, TILE_FRAME,  FRONT | 3,                          200
  SPRITE 12, 116, TILE_FRAME,  BEHIND | 3,                          16
  SPRITE  7, 108, TILE_SOLID,  FRONT | 1,                          208
  SPRITE  2, 112, TILE_FRAME,  BEHIND | 2,                         212
  SPRITE 13, 226, TILE_FRAME,  FRONT | 0,                          120
  SPRITE 14, 200, TILE_FRAME,  FRONT | 0,                          252
  .byte $FF

.segment "CHARS"
  TILE_AT TILE_CORNER
  BAND "33333333", \
       "32222...", \
       "321.....", \
       "32......", \
       "3.......", \
       "3....1..", \
       "3.......", \
       "........"
  BAND "11111111", \
       "11111111", \
       "11111111", \
       "11111111", \
       "11111111", \
       "11111111", \
       "11111111", \
       "11111111"
  BAND "22..22..", \
       "22..22..", \
       "..22..22", \
       "..22..22", \
       "22..22..", \
       "22..22..", \
       "..22..22", \
       "..22..22"
  BAND "33333333", \
       "31111113", \
       "31222213", \
       "312..213", \
       "312..213", \
       "31222213", \
       "31111113", \
       "33333333"
  TILE_AT $20
  .include "font.inc"

.segment "VECTORS"
  .word nmi, reset, irq
