; FFE F3xxx (mapper 8): 16 KB PRG and 8 KB CHR from one value.
MAPPER    = 8
PRG_UNITS = 8
CHR_UNITS = 4
HOME_BANK = 3
.define PROBE_NAME "ffe f3 probe"
.include "probe.inc"

.rodata
script:
  EXPECT_PRG 0, 1, 2, 3
  WRITE $8000, $1A
  EXPECT_PRG 6, 7, 2, 3
  EXPECT_CHR 0, 16
  SCRIPT_END
