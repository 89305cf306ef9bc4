; 8x16 sprites, checked by frame hash. PPU_CTRL selects 8x16 sprites and also
; sets the 8x8 sprite table bit, which 8x16 sprites must ignore: bit 0 of the
; tile number picks the table, the even tile is the top half and the next
; one the bottom half. Expected picture:
; - TILE $10: a flag on a pole (table $0000), unflipped, flipped
;   horizontally, vertically (flag at the bottom, the pole's foot on top)
;   and both;
; - TILE $11 and $13: a rocket (tiles $10/$11 of table $1000) and a tree
;   ($12/$13 of table $1000), each also flipped vertically. Tiles $12/$13 of
;   table $0000 hold a cross that must not appear.
.include "nes.inc"
.include "ppu.inc"

INES_HEADER INES_VERTICAL

.code

reset:
  CONSOLE_RESET
  LOAD_PALETTE palette
  FILL_VRAM $2000, ' ', 960
  FILL_VRAM $23C0, $00, 64
  jsr draw_labels
  jsr clear_oam_page
  PLACE_SPRITES sprites
  lda #>oam_page
  sta OAM_DMA
  lda #0
  sta PPU_SCROLL
  sta PPU_SCROLL
  lda #CTRL_SPRITES_8X16 | CTRL_SPRITES_1000
  sta PPU_CTRL
  lda #MASK_SHOW_ALL
  sta PPU_MASK
@forever:
  jmp @forever

draw_labels:
  PPU_ADDRESS $2000 + 4 * 32 + 2
  ldx #0
  jsr draw_text
  PPU_ADDRESS $2000 + 8 * 32 + 2
  jsr draw_text
  PPU_ADDRESS $2000 + 14 * 32 + 2
  jsr draw_text
  PPU_ADDRESS $2000 + 18 * 32 + 2
  jsr draw_text
  rts

; Writes the zero-terminated text at labels + X; leaves X after its end.
draw_text:
  lda labels, x
  inx
  cmp #0
  beq @done
  sta PPU_DATA
  bne draw_text
@done:
  rts

nmi:
irq:
  rti

.rodata

palette:
  .byte $0F, $30, $30, $30,  $0F, $0F, $0F, $0F,  $0F, $0F, $0F, $0F,  $0F, $0F, $0F, $0F
  .byte $0F, $27, $30, $10,  $0F, $16, $16, $16,  $0F, $21, $31, $10,  $0F, $2A, $1A, $17

labels:
  .byte "TILE $10", 0
  .byte "-  H  V  HV", 0
  .byte "TILE $11   $13", 0
  .byte "-  V     -  V", 0

sprites:
  SPRITE 0, 48, $10, 0,                                16
  SPRITE 1, 48, $10, SPRITE_FLIP_H,                    40
  SPRITE 2, 48, $10, SPRITE_FLIP_V,                    64
  SPRITE 3, 48, $10, SPRITE_FLIP_H | SPRITE_FLIP_V,    88
  SPRITE 4, 128, $11, 2,                               16
  SPRITE 5, 128, $11, 2 | SPRITE_FLIP_V,               40
  SPRITE 6, 128, $13, 3,                               88
  SPRITE 7, 128, $13, 3 | SPRITE_FLIP_V,               112
  .byte $FF

.segment "CHARS"
  TILE_AT $10
  ; flag on a pole, top half then bottom half
  BAND ".3......", \
       ".3111111", \
       ".3111111", \
       ".3111111", \
       ".3222222", \
       ".3222222", \
       ".3......", \
       ".3......"
  BAND ".3......", \
       ".3......", \
       ".3......", \
       ".3......", \
       ".3......", \
       ".3......", \
       "333.....", \
       "333....."
  ; the cross that a wrong table choice would show
  BAND "1......1", \
       ".1....1.", \
       "..1..1..", \
       "...11...", \
       "...11...", \
       "..1..1..", \
       ".1....1.", \
       "1......1"
  BAND "1......1", \
       ".1....1.", \
       "..1..1..", \
       "...11...", \
       "...11...", \
       "..1..1..", \
       ".1....1.", \
       "1......1"
  TILE_AT $20
  .include "font.inc"

  TILE_AT $110
  ; rocket
  BAND "...22...", \
       "..2222..", \
       "..2112..", \
       "..2112..", \
       "..2222..", \
       "..2222..", \
       "..2222..", \
       "..2222.."
  BAND ".222222.", \
       "22222222", \
       "22.22.22", \
       "...33...", \
       "..3333..", \
       "...33...", \
       "....3...", \
       "........"
  ; tree
  BAND "....1...", \
       "...111..", \
       "..11111.", \
       "...111..", \
       "..11111.", \
       ".1111111", \
       "...111..", \
       "..11111."
  BAND ".1111111", \
       "11111111", \
       "....3...", \
       "....3...", \
       "....3...", \
       "...333..", \
       "........", \
       "........"

.segment "VECTORS"
  .word nmi, reset, irq
