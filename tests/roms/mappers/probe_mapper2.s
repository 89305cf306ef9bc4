; UxROM (mapper 2): 16 KB at $8000 from any address.
MAPPER    = 2
PRG_UNITS = 8
CHR_UNITS = 1
HOME_BANK = 15
.define PROBE_NAME "uxrom probe"
.include "probe.inc"

.rodata
script:
  EXPECT_PRG 0, 1, 14, 15
  WRITE $C123, 5
  EXPECT_PRG 10, 11, 14, 15
  WRITE $8000, 2
  EXPECT_PRG 4, 5, 14, 15
  WRITE $FFFF, $0B
  EXPECT_PRG 6, 7, 14, 15
  SCRIPT_END
