; AxROM (mapper 7): 32 KB switching; the name tables stay as the header says.
MAPPER    = 7
PRG_UNITS = 8
CHR_UNITS = 1
HOME_BANK = 3
.define PROBE_NAME "axrom probe"
.include "probe.inc"

.rodata
script:
  EXPECT_PRG 0, 1, 2, 3
  WRITE $8000, $13
  EXPECT_PRG 12, 13, 14, 15
  EXPECT_MIRROR 1024
  WRITE $FFFF, 1
  EXPECT_PRG 4, 5, 6, 7
  SCRIPT_END
