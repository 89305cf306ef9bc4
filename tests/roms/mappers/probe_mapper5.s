; MMC5 (mapper 5): the PRG registers below $8000 reach the board.
MAPPER    = 5
PRG_UNITS = 8
CHR_UNITS = 1
HOME_BANK = 15
.define PROBE_NAME "mmc5 probe"
.include "probe.inc"

.rodata
script:
  EXPECT_PRG 0, 1, 14, 15
  WRITE $5100, 2
  WRITE $5115, $85
  EXPECT_PRG 4, 5, 14, 15
  WRITE $5116, $83
  EXPECT_PRG 4, 5, 3, 15
  WRITE $8000, 7
  EXPECT_PRG 4, 5, 3, 15
  SCRIPT_END
