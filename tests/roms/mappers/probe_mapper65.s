; Irem H3001 (mapper 65): three 8 KB PRG registers, eight CHR registers.
MAPPER    = 65
PRG_UNITS = 8
CHR_UNITS = 4
HOME_BANK = 15
.define PROBE_NAME "irem h3001 probe"
.include "probe.inc"

.rodata
script:
  WRITE $8000, 3
  WRITE $A000, 4
  WRITE $C000, 5
  EXPECT_PRG 3, 4, 5, 15
  WRITE $B000, 9
  WRITE $B007, 15
  EXPECT_CHR 0, 9
  EXPECT_CHR 7, 15
  WRITE $9005, 1
  WRITE $9006, 1
  EXPECT_PRG 3, 4, 5, 15
  SCRIPT_END
