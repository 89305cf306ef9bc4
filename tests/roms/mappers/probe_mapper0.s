; NROM (mapper 0): no register; writes change no bank.
MAPPER    = 0
PRG_UNITS = 2
CHR_UNITS = 1
HOME_BANK = 3
.define PROBE_NAME "nrom probe"
.include "probe.inc"

.rodata
script:
  EXPECT_PRG 0, 1, 2, 3
  WRITE $8000, 1
  WRITE $FFFF, 2
  EXPECT_PRG 0, 1, 2, 3
  EXPECT_CHR 0, 0
  EXPECT_CHR 7, 7
  SCRIPT_END
