; CNROM (mapper 3): 8 KB CHR, masked by the CHR size.
MAPPER    = 3
PRG_UNITS = 2
CHR_UNITS = 4
HOME_BANK = 3
.define PROBE_NAME "cnrom probe"
.include "probe.inc"

.rodata
script:
  EXPECT_CHR 0, 0
  WRITE $8000, 7
  EXPECT_CHR 0, 24
  EXPECT_CHR 7, 31
  WRITE $C000, 1
  EXPECT_CHR 3, 11
  EXPECT_PRG 0, 1, 2, 3
  SCRIPT_END
