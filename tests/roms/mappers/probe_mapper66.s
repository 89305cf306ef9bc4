; GxROM (mapper 66): 32 KB PRG and 8 KB CHR from one value.
MAPPER    = 66
PRG_UNITS = 8
CHR_UNITS = 4
HOME_BANK = 3
.define PROBE_NAME "gxrom probe"
.include "probe.inc"

.rodata
script:
  EXPECT_PRG 0, 1, 2, 3
  WRITE $8000, $21
  EXPECT_PRG 8, 9, 10, 11
  EXPECT_CHR 0, 8
  EXPECT_MIRROR 1024
  SCRIPT_END
