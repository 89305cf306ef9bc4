; MMC4 (mapper 10): 16 KB PRG; the latches stay FE, so only the FE
; registers switch CHR.
MAPPER    = 10
PRG_UNITS = 8
CHR_UNITS = 4
HOME_BANK = 15
.define PROBE_NAME "mmc4 probe"
.include "probe.inc"

.rodata
script:
  WRITE $A000, 3
  EXPECT_PRG 6, 7, 14, 15
  WRITE $C000, 4
  EXPECT_CHR 0, 16
  WRITE $B000, 5
  EXPECT_CHR 0, 16
  WRITE $4FD0, 0
  WRITE $E000, 5
  EXPECT_CHR 4, 20
  WRITE $D000, 6
  EXPECT_CHR 4, 20
  WRITE $F000, 0
  EXPECT_MIRROR 2048
  SCRIPT_END
