; VRC2b (mapper 23): PRG only.
MAPPER    = 23
PRG_UNITS = 8
CHR_UNITS = 4
HOME_BANK = 15
.define PROBE_NAME "vrc2b probe"
.include "probe.inc"

.rodata
script:
  WRITE $8000, 3
  WRITE $A000, 5
  EXPECT_PRG 3, 5, 14, 15
  WRITE $B000, 3
  EXPECT_CHR 0, 0
  SCRIPT_END
