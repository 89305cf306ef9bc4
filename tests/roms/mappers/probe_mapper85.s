; VRC7 (mapper 85): three PRG registers, eight CHR registers, name tables.
MAPPER    = 85
PRG_UNITS = 8
CHR_UNITS = 4
HOME_BANK = 15
.define PROBE_NAME "vrc7 probe"
.include "probe.inc"

.rodata
script:
  WRITE $8010, 7
  WRITE $9000, 3
  EXPECT_PRG 0, 7, 3, 15
  WRITE $A010, 21
  EXPECT_CHR 1, 21
  WRITE $E000, 0
  EXPECT_MIRROR 2048
  WRITE $E000, 1
  EXPECT_MIRROR 1024
  SCRIPT_END
