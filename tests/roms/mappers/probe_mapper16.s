; Bandai (mapper 16): registers repeating every 16 bytes.
MAPPER    = 16
PRG_UNITS = 8
CHR_UNITS = 4
HOME_BANK = 15
.define PROBE_NAME "bandai probe"
.include "probe.inc"

.rodata
script:
  WRITE $8012, 5
  EXPECT_CHR 2, 5
  WRITE $FFF8, 3
  EXPECT_PRG 6, 7, 14, 15
  WRITE $8009, 3
  EXPECT_MIRROR 2048
  WRITE $FFF9, 1
  EXPECT_MIRROR 1024
  SCRIPT_END
