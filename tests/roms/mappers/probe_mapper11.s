; Color Dreams (mapper 11): 32 KB switching; CHR stays.
MAPPER    = 11
PRG_UNITS = 8
CHR_UNITS = 2
HOME_BANK = 3
.define PROBE_NAME "color dreams probe"
.include "probe.inc"

.rodata
script:
  EXPECT_PRG 0, 1, 2, 3
  WRITE $8000, 2
  EXPECT_PRG 8, 9, 10, 11
  EXPECT_CHR 0, 0
  SCRIPT_END
