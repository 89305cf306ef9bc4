; 100-in-1 (mapper 15): four registers, odd 32 KB starts, one 8 KB bank in
; all slots, name tables from bit 6.
MAPPER    = 15
PRG_UNITS = 8
CHR_UNITS = 1
HOME_BANK = 3
.define PROBE_NAME "100-in-1 probe"
.include "probe.inc"

.rodata
script:
  EXPECT_PRG 0, 1, 2, 3
  WRITE $8002, $81
  EXPECT_PRG 3, 3, 3, 3
  WRITE $8000, $43
  EXPECT_PRG 6, 7, 8, 9
  EXPECT_MIRROR 1024
  WRITE $8003, $05
  EXPECT_PRG 6, 7, 10, 11
  EXPECT_MIRROR 2048
  WRITE $8001, $02
  EXPECT_PRG 6, 7, 4, 5
  SCRIPT_END
