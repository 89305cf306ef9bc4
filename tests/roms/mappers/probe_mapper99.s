; Mapper 99: 16 KB PRG at $8008.
MAPPER    = 99
PRG_UNITS = 8
CHR_UNITS = 1
HOME_BANK = 15
.define PROBE_NAME "mapper 99 probe"
.include "probe.inc"

.rodata
script:
  WRITE $8008, 2
  EXPECT_PRG 4, 5, 14, 15
  WRITE $8009, 3
  EXPECT_PRG 4, 5, 14, 15
  SCRIPT_END
