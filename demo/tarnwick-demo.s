; Tarnwick's demo cartridge (mapper 0, 32 KB PRG, 8 KB CHR).
; The scenery at the top scrolls one pixel a frame: the NMI handler writes the
; scroll, and once the sprite-0 flag rises under the grass the main loop sets
; it back to 0 for the rest of the picture. Below the title a saucer flies
; where the arrows push it (A shows its beam, B paints it) among six bouncing
; stars, and each of the eight buttons lights up while it is held.
.include "nes.inc"

INES_HEADER INES_VERTICAL      ; $2000 and $2400 side by side for the scroll

.include "tiles.inc"
.include "screen.inc"

STAR_COUNT   = 6
; The flying area inside the frame, for the top left corner of a sprite.
AREA_LEFT    = 16
AREA_RIGHT   = 232               ; for an 8-pixel star
AREA_TOP     = (FRAME_TOP + 1) * 8
AREA_BOTTOM  = FRAME_BOTTOM * 8 - 8
SAUCER_SPEED = 2
LANDSCAPE_WIDTH = 16             ; tiles, a power of two that divides 32
; This console raises the sprite-0 flag on line Y + 8: the last line of the
; grass (55) is still drawn scrolled, line 56 on is not.
SPLIT_SPRITE_Y = 47

; Sprite entries in the page at $0200.
OAM_SAUCER = 1 * 4
OAM_BEAM   = 5 * 4
OAM_STARS  = 7 * 4

.zeropage
frame_count: .res 1
buttons:     .res 1
scroll_x:    .res 1
saucer_x:    .res 1
saucer_y:    .res 1
star_x:      .res STAR_COUNT
star_y:      .res STAR_COUNT
star_dx:     .res STAR_COUNT
star_dy:     .res STAR_COUNT
pointer:     .res 2
count:       .res 1
attributes:  .res 1
beat:        .res 1

.segment "OAM"
oam_page: .res 256

.code

reset:
  CONSOLE_RESET
  jsr clear_memory
  jsr draw_screen
  jsr start_objects
  jsr update_sprites
  lda #>oam_page
  sta OAM_DMA
  WAIT_VBLANK
  lda #CTRL_NMI | CTRL_SPRITES_1000
  sta PPU_CTRL
  lda #MASK_SHOW_ALL
  sta PPU_MASK

main_loop:
  lda frame_count
@wait_frame:
  cmp frame_count
  beq @wait_frame
  ; The real console keeps the last frame's flag until its pre-render line.
@wait_clear:
  bit PPU_STATUS
  bvs @wait_clear
@wait_split:
  bit PPU_STATUS
  bvc @wait_split
  lda #0
  sta PPU_SCROLL
  sta PPU_SCROLL
  inc scroll_x
  jsr move_saucer
  jsr move_stars
  jsr update_sprites
  jmp main_loop

; Zero page and $0300-$07FF to 0, the sprite page to $FF (all sprites hidden).
clear_memory:
  lda #0
  tax
@zero:
  sta $00, x
  sta $0300, x
  sta $0400, x
  sta $0500, x
  sta $0600, x
  sta $0700, x
  inx
  bne @zero
  lda #$FF
@sprites:
  sta oam_page, x
  inx
  bne @sprites
  rts

draw_screen:
  PPU_ADDRESS $3F00
  ldx #0
@palette:
  lda palette, x
  sta PPU_DATA
  inx
  cpx #32
  bne @palette
  ; Both name tables and their attributes start empty.
  PPU_ADDRESS $2000
  lda #0
  ldx #8
  tay
@clear:
  sta PPU_DATA
  iny
  bne @clear
  dex
  bne @clear
  lda #$20
  jsr draw_scenery
  lda #$24
  jsr draw_scenery
  jsr draw_title
  jsr draw_frame
  jsr draw_button_attributes
  lda #<screen_pieces
  sta pointer
  lda #>screen_pieces
  sta pointer + 1
  jmp draw_pieces

; Rows 1-7 of the name table whose address high byte is in A.
draw_scenery:
  sta PPU_ADDR
  lda #32
  sta PPU_ADDR
  ldx #0
@sky:
  lda sky_rows, x
  sta PPU_DATA
  inx
  cpx #3 * 32
  bne @sky
  ldy #TILE_LANDSCAPE
@landscape_row:
  ldx #32
@landscape:
  tya
  sta PPU_DATA
  iny
  tya
  and #LANDSCAPE_WIDTH - 1
  bne @same_row
  tya                   ; the scenery repeats: back to this row's first tile
  sec
  sbc #LANDSCAPE_WIDTH
  tay
@same_row:
  dex
  bne @landscape
  tya
  clc
  adc #LANDSCAPE_WIDTH
  tay
  cpy #TILE_LANDSCAPE + 3 * LANDSCAPE_WIDTH
  bne @landscape_row
  ldx #32
  lda #TILE_GROUND_EDGE
@edge:
  sta PPU_DATA
  dex
  bne @edge
  rts

; Eight letters of 2x2 tiles, centred on rows 9-10.
draw_title:
  PPU_ADDRESS $2000 + 9 * 32 + 8
  ldx #TILE_TITLE
@top:
  stx PPU_DATA
  inx
  stx PPU_DATA
  inx
  inx
  inx
  cpx #TILE_TITLE + 8 * 4
  bne @top
  PPU_ADDRESS $2000 + 10 * 32 + 8
  ldx #TILE_TITLE + 2
@bottom:
  stx PPU_DATA
  inx
  stx PPU_DATA
  inx
  inx
  inx
  cpx #TILE_TITLE + 8 * 4 + 2
  bne @bottom
  rts

; Rows FRAME_TOP to FRAME_BOTTOM, columns 1-30.
draw_frame:
  PPU_ADDRESS $2000 + FRAME_TOP * 32 + 1
  lda #TILE_FRAME_TOP_LEFT
  ldx #TILE_FRAME_TOP_RIGHT
  jsr draw_frame_edge
  lda #FRAME_BOTTOM - FRAME_TOP - 1
  sta count
  PPU_ADDRESS $2000 + (FRAME_TOP + 1) * 32 + 1
  lda #CTRL_INCREMENT_32           ; the two sides are columns: go down them
  sta PPU_CTRL
  jsr draw_frame_side
  PPU_ADDRESS $2000 + (FRAME_TOP + 1) * 32 + 30
  jsr draw_frame_side
  lda #0
  sta PPU_CTRL
  PPU_ADDRESS $2000 + FRAME_BOTTOM * 32 + 1
  lda #TILE_FRAME_BOTTOM_LEFT
  ldx #TILE_FRAME_BOTTOM_RIGHT
  ; fall through

; A = left corner, X = right corner, the top/bottom line between them.
draw_frame_edge:
  sta PPU_DATA
  lda #TILE_FRAME_TOP
  ldy #28
@line:
  sta PPU_DATA
  dey
  bne @line
  stx PPU_DATA
  rts

draw_frame_side:
  ldy count
  lda #TILE_FRAME_SIDE
@side:
  sta PPU_DATA
  dey
  bne @side
  rts

; Writes the list of pieces at pointer (each shorter than 253 bytes).
draw_pieces:
  ldy #0
  lda (pointer), y
  beq @done
  sta PPU_ADDR
  iny
  lda (pointer), y
  sta PPU_ADDR
  iny
  lda (pointer), y
  tax
@tile:
  iny
  lda (pointer), y
  sta PPU_DATA
  dex
  bne @tile
  iny                   ; Y = the whole piece's length: step over it
  tya
  clc
  adc pointer
  sta pointer
  bcc draw_pieces
  inc pointer + 1
  jmp draw_pieces
@done:
  rts

; One attribute byte per button: lit while it is held.
draw_button_attributes:
  PPU_ADDRESS BUTTON_ATTRIBUTES
  ldx #0
@button:
  lda buttons
  and button_order, x
  beq @unlit
  lda #ATTRIBUTE_LIT
  bne @store
@unlit:
  lda #ATTRIBUTE_UNLIT
@store:
  sta PPU_DATA
  inx
  cpx #8
  bne @button
  rts

start_objects:
  lda #120
  sta saucer_x
  lda #AREA_TOP + 12
  sta saucer_y
  ldx #STAR_COUNT - 1
@star:
  lda star_start_x, x
  sta star_x, x
  lda star_start_y, x
  sta star_y, x
  lda star_start_dx, x
  sta star_dx, x
  lda star_start_dy, x
  sta star_dy, x
  dex
  bpl @star
  rts

move_saucer:
  lda buttons
  and #BUTTON_LEFT
  beq @not_left
  lda saucer_x
  cmp #AREA_LEFT + SAUCER_SPEED
  bcc @not_left
  sbc #SAUCER_SPEED
  sta saucer_x
@not_left:
  lda buttons
  and #BUTTON_RIGHT
  beq @not_right
  lda saucer_x
  cmp #AREA_RIGHT - 8 - SAUCER_SPEED + 1
  bcs @not_right
  adc #SAUCER_SPEED
  sta saucer_x
@not_right:
  lda buttons
  and #BUTTON_UP
  beq @not_up
  lda saucer_y
  cmp #AREA_TOP + SAUCER_SPEED
  bcc @not_up
  sbc #SAUCER_SPEED
  sta saucer_y
@not_up:
  lda buttons
  and #BUTTON_DOWN
  beq @not_down
  lda saucer_y
  cmp #AREA_BOTTOM - 16 - SAUCER_SPEED + 1   ; room for the beam below it
  bcs @not_down
  adc #SAUCER_SPEED
  sta saucer_y
@not_down:
  rts

; Each star moves by its speed and turns back at the edges of the area.
move_stars:
  ldx #STAR_COUNT - 1
@star:
  lda star_x, x
  clc
  adc star_dx, x
  cmp #AREA_LEFT
  bcc @bounce_x
  cmp #AREA_RIGHT + 1
  bcc @store_x
@bounce_x:
  lda #0
  sec
  sbc star_dx, x
  sta star_dx, x
  lda star_x, x
@store_x:
  sta star_x, x
  lda star_y, x
  clc
  adc star_dy, x
  cmp #AREA_TOP
  bcc @bounce_y
  cmp #AREA_BOTTOM + 1
  bcc @store_y
@bounce_y:
  lda #0
  sec
  sbc star_dy, x
  sta star_dy, x
  lda star_y, x
@store_y:
  sta star_y, x
  dex
  bpl @star
  rts

; Writes the saucer, its beam and the stars into the sprite page.
update_sprites:
  lda #SPLIT_SPRITE_Y
  sta oam_page
  lda #SPRITE_TILE_ZERO
  sta oam_page + 1
  lda #SPRITE_BEHIND
  sta oam_page + 2
  lda #128
  sta oam_page + 3
  jsr place_saucer
  jsr place_beam
  ; Stars grow and shrink with the frame count, each a beat behind the last.
  lda frame_count
  lsr a
  lsr a
  lsr a
  sta beat
  ldx #0
  ldy #OAM_STARS
@star:
  lda star_y, x
  sta oam_page, y
  txa
  clc
  adc beat
  and #3
  cmp #3                ; sizes 0, 1, 2, 1
  bne @size
  lda #1
@size:
  clc
  adc #SPRITE_TILE_STAR
  sta oam_page + 1, y
  lda star_palettes, x
  sta oam_page + 2, y
  lda star_x, x
  sta oam_page + 3, y
  tya
  clc
  adc #4
  tay
  inx
  cpx #STAR_COUNT
  bne @star
  rts

; Four sprites; the lights blink every eight frames, B paints it pink.
place_saucer:
  lda frame_count
  and #8
  lsr a                 ; 0 or 4: first or second beat
  clc
  adc #SPRITE_TILE_SAUCER
  tax
  lda buttons
  and #BUTTON_B
  beq @plain
  lda #2
@plain:
  sta attributes
  ldy #OAM_SAUCER
@quarter:
  txa
  sta oam_page + 1, y
  lda attributes
  sta oam_page + 2, y
  inx
  tya
  clc
  adc #4
  tay
  cpy #OAM_SAUCER + 16
  bne @quarter
  lda saucer_y
  sta oam_page + OAM_SAUCER
  sta oam_page + OAM_SAUCER + 4
  clc
  adc #8
  sta oam_page + OAM_SAUCER + 8
  sta oam_page + OAM_SAUCER + 12
  lda saucer_x
  sta oam_page + OAM_SAUCER + 3
  sta oam_page + OAM_SAUCER + 11
  clc
  adc #8
  sta oam_page + OAM_SAUCER + 7
  sta oam_page + OAM_SAUCER + 15
  rts

; Two sprites under the saucer while A is held, the right one mirrored.
place_beam:
  ldx #$FF
  lda buttons
  and #BUTTON_A
  beq @place
  lda saucer_y
  clc
  adc #14
  tax
@place:
  stx oam_page + OAM_BEAM
  stx oam_page + OAM_BEAM + 4
  lda #SPRITE_TILE_BEAM
  sta oam_page + OAM_BEAM + 1
  sta oam_page + OAM_BEAM + 5
  lda #1
  sta oam_page + OAM_BEAM + 2
  lda #1 | SPRITE_FLIP_H
  sta oam_page + OAM_BEAM + 6
  lda saucer_x
  sta oam_page + OAM_BEAM + 3
  clc
  adc #8
  sta oam_page + OAM_BEAM + 7
  rts

; Reads controller 1 the standard way; A ends up in bit 0, Right in bit 7.
read_buttons:
  lda #1
  sta JOYPAD1
  lda #0
  sta JOYPAD1
  ldx #8
@bit:
  lda JOYPAD1
  lsr a
  ror buttons
  dex
  bne @bit
  rts

nmi:
  pha
  txa
  pha
  tya
  pha
  lda #0
  sta OAM_ADDR
  lda #>oam_page
  sta OAM_DMA
  jsr draw_button_attributes
  lda #CTRL_NMI | CTRL_SPRITES_1000
  sta PPU_CTRL
  lda scroll_x
  sta PPU_SCROLL
  lda #0
  sta PPU_SCROLL
  jsr read_buttons
  inc frame_count
  pla
  tay
  pla
  tax
  pla
irq:
  rti

.rodata

star_start_x:  .byte 24, 60, 100, 150, 190, 220
star_start_y:  .byte 124, 160, 140, 130, 150, 166
star_start_dx: .byte 1, <-2, 1, <-1, 2, <-1
star_start_dy: .byte 1, <-1, <-2, 1, <-1, 2
star_palettes: .byte 1, 2, 3, 1, 2, 3

.segment "VECTORS"
  .word nmi, reset, irq
