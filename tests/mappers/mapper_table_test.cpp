// The table of accepted mapper numbers: which numbers load without the
// message, which handlers and hooks they install.
#include <algorithm>
#include <set>

#include "tests/mappers/mapper_cases.h"

namespace tarnwick::test {
namespace {

// Kept apart from mapper_table so the tests compare two independent lists. A newly accepted mapper
// has to be added here and to the counts of 28 below. Being a set, it is walked in ascending
// order.
const std::set<int> ACCEPTED = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 13, 15,
                                16, 17, 19, 22, 23, 24, 32, 65, 66, 69, 78, 79, 85, 99};

using MapperTableTest = MapperCaseTest;

TEST_F(MapperTableTest, TwentyEightNumbersAreAccepted) {
    EXPECT_EQ(ACCEPTED.size(), 28u);
    EXPECT_EQ(mapper_table_size, 28);
    // A repeated table entry would mean that some accepted number is missing, which the
    // mapper_find sweep in the next test would show.
    for (int i = 0; i < mapper_table_size; ++i) EXPECT_TRUE(ACCEPTED.count(mapper_table[i].number)) << i;
}

TEST_F(MapperTableTest, EveryOtherNumberShowsTheMessageOnce) {
    for (int number = 0; number < 256; ++number) {
        // The message list outlives a load, so it is emptied first to make the count below belong
        // to this number alone.
        boxes.clear();
        load({.prg_units = 1, .chr_units = 1, .mapper = number});
        const bool accepted = ACCEPTED.count(number) != 0;
        // A fatal check, because messages()[0] is read below and must exist for a refused number.
        ASSERT_EQ(boxes.messages().size(), accepted ? 0u : 1u) << number;
        EXPECT_EQ(mapper_find(number) != nullptr, accepted) << number;
        if (!accepted) {
            EXPECT_EQ(boxes.messages()[0].caption, "Mapper Error");
            // The sweep runs upwards, so 18 is loaded straight after 17 and must not inherit its
            // low write handler; 12 follows 11 in the same way.
            EXPECT_EQ(mapper_write_handler, nullptr) << number;
            EXPECT_EQ(low_write_hook, nullptr) << number;
            EXPECT_EQ(low_write_handler, nullptr) << number;
        }
    }
}

TEST_F(MapperTableTest, HandlersAndHooksAsTheBoardsNeed) {
    for (int number : ACCEPTED) {
        load({.prg_units = 2, .chr_units = 1, .mapper = number});
        EXPECT_EQ(mapper_write_handler == nullptr, number == 0) << number;
        EXPECT_EQ(low_write_hook != nullptr, number == 9) << number;
        EXPECT_EQ(low_write_handler != nullptr, number == 5 || number == 17) << number;
    }
    load({.prg_units = 2, .chr_units = 1, .mapper = 13});
    // The handler is copied before the next load replaces the global, so that mappers 13 and 65
    // can be shown to share one function.
    const MapperWriteHandler thirteen = mapper_write_handler;
    load({.prg_units = 2, .chr_units = 1, .mapper = 65});
    EXPECT_EQ(thirteen, mapper_write_handler);
}

// Mappers 7, 8, 11, 15 and 66 start with the first 32 KB; 9 with its own
// layout; the others with the first and the last 16 KB.
TEST_F(MapperTableTest, StartingPrgLayouts) {
    for (int number : ACCEPTED) {
        load({.prg_units = 8, .chr_units = 1, .mapper = number});
        // Eight PRG units make sixteen 8 KB banks, so the last 16 KB is 14 and 15. A smaller image
        // would let different layouts look alike.
        std::vector<int> expected = {0, 1, 14, 15};
        if (number == 7 || number == 8 || number == 11 || number == 15 || number == 66) expected = {0, 1, 2, 3};
        if (number == 9) expected = {0, 13, 14, 15};
        EXPECT_EQ(shown_prg_banks(), expected) << number;
        EXPECT_EQ(shown_chr_banks(), chr_run(0)) << number;
    }
}

TEST_F(MapperTableTest, EachLoadStartsFromTheDefaultLayout) {
    load({.prg_units = 8, .chr_units = 1, .mapper = 2});
    // Value 3 picks the 16 KB unit made of 8 KB banks 6 and 7; the second load must bring back 0
    // and 1.
    bus_write(0x8000, 3);
    EXPECT_EQ(shown_prg_banks(), (std::vector<int>{6, 7, 14, 15}));
    load({.prg_units = 8, .chr_units = 1, .mapper = 2});
    EXPECT_EQ(shown_prg_banks(), (std::vector<int>{0, 1, 14, 15}));
}

}  // namespace
}  // namespace tarnwick::test
