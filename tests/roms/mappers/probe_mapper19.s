; Namco 106 (mapper 19): CHR by $800 steps, PRG at $E000-$F000, name-table
; registers picking the console's tables.
MAPPER    = 19
PRG_UNITS = 8
CHR_UNITS = 4
HOME_BANK = 15
.define PROBE_NAME "namco 106 probe"
.include "probe.inc"

.rodata
script:
  WRITE $8FFF, 9
  EXPECT_CHR 1, 9
  WRITE $E000, 3
  WRITE $F000, 5
  EXPECT_PRG 3, 1, 5, 15
  WRITE $C000, $E0
  WRITE $C800, $E1
  WRITE $D000, $E0
  WRITE $D800, $E1
  EXPECT_MIRROR 2048
  WRITE $C800, $E0
  WRITE $D000, $E1
  EXPECT_MIRROR 1024
  SCRIPT_END
