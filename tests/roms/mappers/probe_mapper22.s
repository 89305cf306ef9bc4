; VRC2a (mapper 22): every value shifted right once.
MAPPER    = 22
PRG_UNITS = 8
CHR_UNITS = 4
HOME_BANK = 15
.define PROBE_NAME "vrc2a probe"
.include "probe.inc"

.rodata
script:
  WRITE $B000, $0A
  EXPECT_CHR 0, 5
  WRITE $8000, $06
  EXPECT_PRG 3, 1, 14, 15
  WRITE $A000, $10
  WRITE $E001, $1E
  EXPECT_PRG 3, 8, 14, 15
  EXPECT_CHR 7, 15
  SCRIPT_END
