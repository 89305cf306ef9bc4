// Controller port 1: the read sequence and the strobe that restarts it.
#include <gtest/gtest.h>

#include <vector>

#include "core/bus/bus.h"

namespace tarnwick {
namespace {

// Bit n of the state comes out on read n + 1 after a strobe: A first, Start fourth, Right eighth.
constexpr std::uint8_t BUTTON_A = 0x01, BUTTON_START = 0x08, BUTTON_RIGHT = 0x80;

// Controller reads and writes need no cartridge, so the fixture only clears the three controller
// variables.
class JoypadTest : public ::testing::Test {
protected:
    void SetUp() override {
        controller_state = 0;
        joypad_shift = 0;
        joypad_strobe = 0;
    }
    // The 1 sets bit 0 and the following 0 makes it fall, which puts joypad_shift back to 0.
    static void strobe() {
        bus_write(0x4016, 1);
        bus_write(0x4016, 0);
    }
    static std::vector<std::uint8_t> read_port(int count) {
        std::vector<std::uint8_t> values;
        for (int i = 0; i < count; ++i) values.push_back(bus_read(0x4016));
        return values;
    }
};

TEST_F(JoypadTest, ButtonsComeOutAFirstThenSixteenEmptyBitsThenAgain) {
    controller_state = BUTTON_A | BUTTON_START;
    strobe();
    // A port read is 0x40 plus the button bit. The state is 0x09, so reads 1 and 4 give 0x41.
    std::vector<std::uint8_t> expected = {0x41, 0x40, 0x40, 0x41, 0x40, 0x40, 0x40, 0x40};
    // Eight buttons and sixteen empty bits make a cycle of 24, so read 25 is A again.
    expected.insert(expected.end(), 16, 0x40);
    expected.push_back(0x41);
    EXPECT_EQ(read_port(25), expected);
}

// The strobe takes no snapshot of the buttons. Right is pressed after seven reads and still shows
// in the eighth, which looks at bit 7.
TEST_F(JoypadTest, PortReadsWhateverTheStateHoldsAtEachRead) {
    controller_state = 0;
    strobe();
    read_port(7);
    controller_state = BUTTON_RIGHT;
    EXPECT_EQ(bus_read(0x4016), 0x41);
}

struct StrobeCase {
    const char* name;
    std::uint8_t strobe_before;
    std::vector<std::uint8_t> writes;
    std::uint8_t shift_after;  // the port had been read three times
};

// Only bit 0 of the old and new strobe bytes counts: 0x03 then 0x02 restarts, although the second
// byte is not zero.
TEST_F(JoypadTest, OnlyAFallingEdgeOfBitZeroRestartsTheSequence) {
    const StrobeCase cases[] = {
        {"1 then 0", 0, {1, 0}, 0},
        {"0 after a held 1", 1, {0}, 0},
        {"0 then 0", 0, {0, 0}, 3},
        {"1 then 1", 0, {1, 1}, 3},
        {"0 then 1", 0, {0, 1}, 3},
        {"$03 then $02: bit 0 falls", 0, {0x03, 0x02}, 0},
        {"$FE after 1: bit 0 falls", 1, {0xFE}, 0},
        {"$02 then $03: bit 0 rises", 0, {0x02, 0x03}, 3},
    };
    for (const StrobeCase& c : cases) {
        joypad_strobe = c.strobe_before;
        // Stands in for three reads; a row that expects 3 expects the position to be kept.
        joypad_shift = 3;
        for (std::uint8_t value : c.writes) bus_write(0x4016, value);
        EXPECT_EQ(joypad_shift, c.shift_after) << c.name;
        // The whole byte is kept, not just bit 0: after 0xFE the strobe holds 0xFE.
        EXPECT_EQ(joypad_strobe, c.writes.back()) << c.name;
    }
}

TEST_F(JoypadTest, TwoZeroWritesInARowDoNotRestartReading) {
    controller_state = BUTTON_START;
    strobe();
    // After three reads the next one is Start. A restart would return A instead, which is up and
    // reads 0x40.
    read_port(3);
    bus_write(0x4016, 0);
    EXPECT_EQ(bus_read(0x4016), 0x41);  // the fourth bit, Start
}

}  // namespace
}  // namespace tarnwick
