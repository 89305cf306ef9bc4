; NINA-03 (mapper 79): 8 KB CHR; PRG stays.
MAPPER    = 79
PRG_UNITS = 2
CHR_UNITS = 4
HOME_BANK = 3
.define PROBE_NAME "nina-03 probe"
.include "probe.inc"

.rodata
script:
  WRITE $8000, 3
  EXPECT_CHR 0, 24
  EXPECT_PRG 0, 1, 2, 3
  SCRIPT_END
