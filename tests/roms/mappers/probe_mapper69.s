; Sunsoft FME-7 (mapper 69): command at $A000, parameter at $8000.
MAPPER    = 69
PRG_UNITS = 8
CHR_UNITS = 4
HOME_BANK = 15
.define PROBE_NAME "fme-7 probe"
.include "probe.inc"

.rodata
script:
  WRITE $A000, $0A
  WRITE $8000, 3
  EXPECT_PRG 0, 3, 14, 15
  WRITE $A000, 9
  WRITE $8000, 5
  WRITE $A000, 11
  WRITE $8000, 6
  EXPECT_PRG 5, 3, 6, 15
  WRITE $A000, 0
  WRITE $8000, 20
  EXPECT_CHR 0, 20
  SCRIPT_END
