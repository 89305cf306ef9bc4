; A horizontal scroll split, checked by frame hash. Every row of the left
; name table ($2000, blue) reads 0-9 then A-V, one character per column; the
; right one ($2400, red) the same. The NMI handler sets the scroll to 29, so
; the top of the picture starts 5 pixels into the blue "3". Sprite 0 sits at
; Y = 92: its flag rises on line 100, and the program then writes the pair
; 132, 0, so lines 101-231 start 4 pixels into the blue "G" and run on into
; the red table after the blue "V".
.include "nes.inc"
.include "ppu.inc"

INES_HEADER INES_VERTICAL

TOP_SCROLL    = 29
BOTTOM_SCROLL = 132
TILE_SOLID    = $01

.code

reset:
  CONSOLE_RESET
  LOAD_PALETTE palette
  jsr draw_table
  jsr clear_oam_page
  PLACE_SPRITES sprites
  lda #>oam_page
  sta OAM_DMA
  lda #MASK_SHOW_ALL
  sta PPU_MASK
  lda #CTRL_NMI
  sta PPU_CTRL

@frame:
  ; The flag from the frame before may still be up on the real console.
@wait_clear:
  bit PPU_STATUS
  bvs @wait_clear
@wait_set:
  bit PPU_STATUS
  bvc @wait_set
  lda #BOTTOM_SCROLL
  sta PPU_SCROLL
  lda #0
  sta PPU_SCROLL
  jmp @frame

; Both name tables: 30 rows of the 32 column characters, then the
; attributes (palette 0 on the left, palette 1 on the right).
draw_table:
  PPU_ADDRESS $2000
  jsr draw_rows
  FILL_VRAM $23C0, $00, 64
  PPU_ADDRESS $2400
  jsr draw_rows
  FILL_VRAM $27C0, $55, 64
  rts

draw_rows:
  ldy #30
@row:
  ldx #0
@column:
  lda columns, x
  sta PPU_DATA
  inx
  cpx #32
  bne @column
  dey
  bne @row
  rts

nmi:
  pha
  lda #TOP_SCROLL
  sta PPU_SCROLL
  lda #0
  sta PPU_SCROLL
  pla
irq:
  rti

.rodata

columns:
  .byte "0123456789ABCDEFGHIJKLMNOPQRSTUV"

palette:
  .byte $0F, $11, $21, $30,  $0F, $16, $26, $30,  $0F, $0F, $0F, $0F,  $0F, $0F, $0F, $0F
  .byte $0F, $30, $30, $30,  $0F, $0F, $0F, $0F,  $0F, $0F, $0F, $0F,  $0F, $0F, $0F, $0F

; A white square, laid over opaque pixels as the real console's flag needs.
sprites:
  SPRITE 0, 92, TILE_SOLID, 0, 124
  .byte $FF

.segment "CHARS"
  TILE_AT TILE_SOLID
  BAND "########", \
       "########", \
       "########", \
       "########", \
       "########", \
       "########", \
       "########", \
       "########"
  TILE_AT $20
  .include "font.inc"

.segment "VECTORS"
  .word nmi, reset, irq
