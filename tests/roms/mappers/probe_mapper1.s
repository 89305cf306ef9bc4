; MMC1 (mapper 1): serial loads, both PRG and CHR modes, name tables, banks
; beyond the image.
MAPPER    = 1
PRG_UNITS = 8
CHR_UNITS = 4
HOME_BANK = 15
.define PROBE_NAME "mmc1 probe"
.include "probe.inc"

.rodata
script:
  EXPECT_PRG 0, 1, 14, 15
  EXPECT_CHR 0, 0
  ; No reset write yet: control is 0, so 32 KB switching.
  SERIAL $E000, 3
  EXPECT_PRG 4, 5, 6, 7
  ; A reset write turns on 16 KB switching at $8000; $C000 keeps what it showed.
  WRITE $8000, $80
  SERIAL $E000, 5
  EXPECT_PRG 10, 11, 6, 7
  ; Control 2: vertical, 8 KB CHR.
  SERIAL $8000, $02
  EXPECT_MIRROR 2048
  SERIAL $A000, 5
  EXPECT_CHR 0, 16
  EXPECT_CHR 7, 23
  SERIAL $C000, 1
  EXPECT_CHR 4, 20
  ; Control $13: horizontal, 4 KB CHR.
  SERIAL $8000, $13
  EXPECT_MIRROR 1024
  SERIAL $A000, 5
  SERIAL $C000, 2
  EXPECT_CHR 0, 20
  EXPECT_CHR 3, 23
  EXPECT_CHR 4, 8
  EXPECT_CHR 7, 11
  ; Control $0C: one screen, 16 KB PRG; bank 31 of 8 units is 7.
  SERIAL $8000, $0C
  EXPECT_MIRROR 0
  SERIAL $E000, $1F
  EXPECT_PRG 14, 15, 6, 7
  SCRIPT_END
