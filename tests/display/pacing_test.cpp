// The pace of about 60 frames per second, on a fake clock that the pacing
// wait's sleep advances.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/display/display_fixture.h"

namespace tarnwick {
namespace {

using test::fake_now;

// Checks how presenting keeps to 60 slots a second when emulating a frame is cheap, expensive, or
// leaves nothing to show. The tests go through run, which moves the fake clock on by the cost of a
// frame, presents it and records the outcome; counts, gaps and runs of drops are then taken from
// those records. The clock and the presenter's state are shared globals, so a test that tries
// several costs calls presenter_reset before each one, and elapsed time is measured from a saved
// start.
struct Frame {
    bool shown;
    std::uint32_t time;       // when present returned
    std::int64_t slot_start;  // the pacing slot it was shown in
};

class PacingTest : public test::DisplayFixture {
   protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        open_window(32);
        pacing_enabled.store(true);
    }

    // Presents `count` frames that each take `work` milliseconds to emulate.
    std::vector<Frame> run(int count, std::uint32_t work) {
        std::vector<Frame> frames;
        for (int i = 0; i < count; ++i) {
            fake_now += work;
            // A frame counts as shown only if present_frame moved the screen's counter. The time
            // is read after the call, so it includes any pacing wait.
            const std::uint64_t before = screen->frames_shown();
            present_frame();
            frames.push_back(
                {screen->frames_shown() != before, fake_now, present_pacing.last_slot_start});
        }
        return frames;
    }
};

int longest_drop_run(const std::vector<Frame>& frames) {
    int longest = 0, current = 0;
    for (const Frame& outcome : frames) {
        // A shown frame ends the run of drops: shown, drop, drop, shown, drop gives 0, 1, 2, 0, 1
        // and a longest run of 2.
        current = outcome.shown ? 0 : current + 1;
        longest = std::max(longest, current);
    }
    return longest;
}

// Shown frames in [from, to) milliseconds after the run started.
int shown_between(const std::vector<Frame>& frames, std::uint32_t start, std::uint32_t from,
                  std::uint32_t to) {
    // The subtraction is unsigned, so the offset stays right across a clock wrap: 0x10 -
    // 0xFFFFFFF0 is 0x20, or 32 ms.
    return static_cast<int>(std::count_if(frames.begin(), frames.end(), [&](const Frame& outcome) {
        return outcome.shown && outcome.time - start >= from && outcome.time - start < to;
    }));
}

TEST_F(PacingTest, FastEmulationShowsOneFramePerSlot) {
    for (const std::uint32_t work : {0u, 2u, 7u, 12u}) {
        presenter_reset();
        const std::uint32_t start = fake_now;
        const std::vector<Frame> frames = run(400, work);
        // Two seconds hold 2 x 60 = 120 slots; the margin of one allows for where the window's
        // ends fall between slots.
        EXPECT_NEAR(shown_between(frames, start, 1000, 3000), 120, 1) << work << " ms per frame";
        // Once settled, each shown frame takes the slot after the one before.
        std::int64_t previous = 0;
        for (const Frame& outcome : frames) {
            if (!outcome.shown || outcome.time - start < 1000) continue;
            // A slot lasts 1000 / 60 = 16.67 ms, so starts in whole milliseconds lie 16 or 17
            // apart; a gap of 33 would be a missed slot. Zero means there is no earlier settled
            // frame to compare with.
            if (previous != 0) {
                EXPECT_GE(outcome.slot_start - previous, 16)
                    << work << " ms per frame, at " << outcome.time - start;
                EXPECT_LE(outcome.slot_start - previous, 17)
                    << work << " ms per frame, at " << outcome.time - start;
            }
            previous = outcome.slot_start;
        }
    }
}

TEST_F(PacingTest, SlowEmulationDropsAtMostFourInARow) {
    // Each cost is longer than a 16.67 ms slot, so the emulation cannot keep up and has to drop
    // frames. However late it runs, a frame must be shown after four drops at the latest.
    for (const std::uint32_t work : {23u, 30u, 45u, 100u, 1000u}) {
        presenter_reset();
        const std::vector<Frame> frames = run(300, work);
        EXPECT_LE(longest_drop_run(frames), 4) << work << " ms per frame";
        EXPECT_GE(longest_drop_run(frames), 1) << work << " ms per frame: some are dropped";
        EXPECT_GT(
            std::count_if(frames.begin(), frames.end(), [](const Frame& f) { return f.shown; }), 0);
    }
}

TEST_F(PacingTest, ClockWrapDoesNotStallTheWait) {
    // This is 256 ms before the 32-bit clock wraps to 0. Times before the wrap have the top bit
    // set and times soon after it do not, which is how the count below tells them apart.
    fake_now = 0xFFFFFF00u;
    const std::vector<Frame> frames = run(120, 2);
    const auto after_wrap = std::count_if(frames.begin(), frames.end(), [](const Frame& outcome) {
        return outcome.shown && outcome.time < 0x80000000u;
    });
    EXPECT_GE(after_wrap, 20) << "frames keep coming after the clock wraps";
}

// Frames that are not shown still take their slot: otherwise the emulation
// runs unpaced on a whole core and game time races ahead.
struct HiddenCase {
    const char* name;
    void (*hide)(test::DisplayFixture&);
};

class PacingWhileHidden : public PacingTest, public ::testing::WithParamInterface<HiddenCase> {
   public:
    static void inactive_full_screen(test::DisplayFixture& fixture) {
        // The cast down holds because the test passes its own *this, which is a PacingWhileHidden.
        static_cast<PacingWhileHidden&>(fixture).enter_full_screen(640, 480, 8);
        app_active.store(0);
    }
    static void no_surfaces(test::DisplayFixture&) { release_surfaces(); }
    static void no_frame_buffer(test::DisplayFixture&) { frame_buffer = nullptr; }
};

TEST_P(PacingWhileHidden, KeepsOneSlotPerFrame) {
    // Set first, so that only the inactive_full_screen case runs with the flag cleared.
    app_active.store(1);
    GetParam().hide(*this);
    run(60, 0);  // settles the pace
    const std::uint32_t start = fake_now;
    const std::vector<Frame> frames = run(120, 0);
    EXPECT_EQ(std::count_if(frames.begin(), frames.end(), [](const Frame& f) { return f.shown; }),
              0);
    // No work is added here, so the time comes from presenting alone: 120 x 16.67 = 2000 ms, give
    // or take a little over two slots.
    EXPECT_NEAR(static_cast<double>(fake_now - start), 2000.0, 40.0)
        << "120 frames take two seconds";
    app_active.store(0);
}

// Google Test builds the test names from the returned strings, so they must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Hidden, PacingWhileHidden,
    ::testing::Values(HiddenCase{"InactiveFullScreen", PacingWhileHidden::inactive_full_screen},
                      HiddenCase{"NoSurfaces", PacingWhileHidden::no_surfaces},
                      HiddenCase{"NoFrameBuffer", PacingWhileHidden::no_frame_buffer}),
    [](const ::testing::TestParamInfo<HiddenCase>& row) { return std::string(row.param.name); });

TEST_F(PacingTest, OffShowsEveryFrameWithoutReadingTheClock) {
    pacing_enabled.store(false);
    // Zeroed after the window is set up, so that only reads made while presenting count.
    test::fake_reads = 0;
    const std::vector<Frame> frames = run(50, 0);
    EXPECT_EQ(longest_drop_run(frames), 0);
    EXPECT_EQ(test::fake_reads, 0u);
    EXPECT_EQ(present_pacing.pace_now, 0);
}

}  // namespace
}  // namespace tarnwick
