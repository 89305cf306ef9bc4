; Mapper 13 runs on the Irem H3001 registers of mapper 65.
MAPPER    = 13
PRG_UNITS = 8
CHR_UNITS = 4
HOME_BANK = 15
.define PROBE_NAME "mapper 13 probe"
.include "probe.inc"

.rodata
script:
  WRITE $8000, 3
  WRITE $A000, 4
  WRITE $C000, 5
  EXPECT_PRG 3, 4, 5, 15
  WRITE $B007, 15
  EXPECT_CHR 7, 15
  SCRIPT_END
