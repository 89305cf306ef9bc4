; FFE F8xxx (mapper 17): PRG, CHR and name tables from $42FE-$4517.
MAPPER    = 17
PRG_UNITS = 8
CHR_UNITS = 4
HOME_BANK = 15
.define PROBE_NAME "ffe f8 probe"
.include "probe.inc"

.rodata
script:
  WRITE $4504, 5
  WRITE $4507, 9
  EXPECT_PRG 5, 1, 14, 9
  WRITE $4517, 16
  EXPECT_CHR 7, 16
  WRITE $42FF, 3
  EXPECT_MIRROR 2048
  WRITE $42FE, 2
  EXPECT_MIRROR 1024
  SCRIPT_END
