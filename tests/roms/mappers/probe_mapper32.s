; Irem G-101 (mapper 32): both PRG modes, CHR, name tables.
MAPPER    = 32
PRG_UNITS = 8
CHR_UNITS = 4
HOME_BANK = 15
.define PROBE_NAME "irem g-101 probe"
.include "probe.inc"

.rodata
script:
  WRITE $9FFF, 0
  WRITE $8FFF, 4
  EXPECT_PRG 4, 1, 14, 15
  EXPECT_MIRROR 2048
  WRITE $9FFF, 3
  WRITE $8FFF, 6
  WRITE $AFFF, 7
  EXPECT_PRG 4, 7, 6, 15
  EXPECT_MIRROR 1024
  WRITE $BFF3, 12
  EXPECT_CHR 3, 12
  SCRIPT_END
