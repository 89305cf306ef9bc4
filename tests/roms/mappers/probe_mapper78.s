; Mapper 78: switches only when the value equals the address's low byte.
MAPPER    = 78
PRG_UNITS = 8
CHR_UNITS = 1
HOME_BANK = 15
.define PROBE_NAME "mapper 78 probe"
.include "probe.inc"

.rodata
script:
  WRITE $8005, 5
  EXPECT_PRG 10, 11, 14, 15
  WRITE $8006, 3
  EXPECT_PRG 10, 11, 14, 15
  SCRIPT_END
