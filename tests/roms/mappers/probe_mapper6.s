; FFE F4xxx (mapper 6): writes are accepted and change nothing.
MAPPER    = 6
PRG_UNITS = 2
CHR_UNITS = 1
HOME_BANK = 3
.define PROBE_NAME "ffe f4 probe"
.include "probe.inc"

.rodata
script:
  WRITE $8000, 3
  WRITE $E000, $FF
  EXPECT_PRG 0, 1, 2, 3
  EXPECT_CHR 0, 0
  SCRIPT_END
