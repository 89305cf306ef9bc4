; Color Dreams (mapper 11): bits 0-3 switch 32 KB of PRG, bits 4-7 8 KB of CHR.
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
  WRITE $8000, $13
  EXPECT_PRG 12, 13, 14, 15
  EXPECT_CHR 0, 8
  EXPECT_CHR 7, 15
  SCRIPT_END
