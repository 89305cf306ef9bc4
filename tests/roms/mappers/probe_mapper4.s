; MMC3 (mapper 4): both PRG layouts, CHR with and without inversion, name
; tables, and interrupt registers that raise nothing.
MAPPER    = 4
PRG_UNITS = 8
CHR_UNITS = 2
HOME_BANK = 15
.define PROBE_NAME "mmc3 probe"
.include "probe.inc"

.rodata
script:
  EXPECT_PRG 0, 1, 14, 15
  WRITE $8000, $06
  WRITE $8001, $03
  EXPECT_PRG 3, 1, 14, 15
  WRITE $8000, $46
  WRITE $8001, $03
  EXPECT_PRG 14, 1, 3, 15
  ; r7 re-places the second-to-last bank by the current bit 6.
  WRITE $8000, $07
  WRITE $8001, $05
  EXPECT_PRG 14, 5, 14, 15
  WRITE $8000, $82
  WRITE $8001, $09
  EXPECT_CHR 0, 9
  WRITE $8000, $00
  WRITE $8001, $05
  EXPECT_CHR 0, 4
  EXPECT_CHR 1, 5
  WRITE $8000, $80
  WRITE $8001, $0B
  EXPECT_CHR 4, 10
  EXPECT_CHR 5, 11
  WRITE $A000, 0
  EXPECT_MIRROR 2048
  WRITE $A000, 1
  EXPECT_MIRROR 1024
  WRITE $C000, $01
  WRITE $C001, $00
  WRITE $E001, $00
  EXPECT_PRG 14, 5, 14, 15
  SCRIPT_END
