// The presenter converts only changed rows and the window blit copies only
// what changed: random frames, random writes from elsewhere and mode
// switches must leave exactly what a full present and blit would.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <span>

#include "tests/display/display_fixture.h"

namespace tarnwick::test {
namespace {

constexpr int PICTURE_WIDTH = 256, PICTURE_HEIGHT = 223, SOURCE_START = 8;
constexpr int COUNTER_WIDTH = 7 * 8, COUNTER_HEIGHT = 8;

// Where the picture lands on one axis of a surface, as the presenter places it.
struct Span {
    int offset, size, source;
};
Span place(int surface, int picture, int source = SOURCE_START) {
    if (surface >= picture) return {(surface - picture) / 2, picture, source};
    return {0, surface, source + (picture - surface) / 2};
}

class IncrementalPresent : public DisplayFixture, public ::testing::WithParamInterface<int> {
   protected:
    int random(int below) { return static_cast<int>(engine() % static_cast<unsigned>(below)); }

    void TearDown() override {
        frame_changes_end();
        DisplayFixture::TearDown();
    }

    // Reports a write to the presenter as the renderer would, while its record is trusted.
    void wrote(int row, int column, int count) {
        if (!frame_changes.recorded) return;
        for (int piece = column / 8; piece <= (column + count - 1) / 8; ++piece)
            frame_changes.rows[static_cast<std::size_t>(row)] |= std::uint64_t{1} << piece;
    }

    void change_frame() {
        switch (random(6)) {
            case 0: break;
            case 1:
                for (int i = 0; i < 40; ++i) {
                    const int row = random(240), column = random(272);
                    frame->rows[row][column] = std::uint8_t(random(256));
                    wrote(row, column, 1);
                }
                break;
            case 2: {  // a sprite-sized block moves in
                const int y = random(224), x = random(264), colour = random(192);
                for (int r = 0; r < 16; ++r) {
                    for (int k = 0; k < 8; ++k) frame->rows[(y + r) % 240][x + k] = std::uint8_t(colour + r % 3);
                    wrote((y + r) % 240, x, 8);
                }
                break;
            }
            case 3: {
                const int row = random(240);
                std::memset(frame->rows[row], random(64), FRAME_PITCH);
                wrote(row, 0, FRAME_PITCH);
                break;
            }
            case 4:
                fill_frame(std::uint8_t(random(192)));
                for (int row = 0; row < FRAME_ROWS; ++row) wrote(row, 0, FRAME_PITCH);
                break;
            default: {
                const int row = random(240), column = random(272);
                frame->rows[row][column] ^= 0x80;
                wrote(row, column, 1);
                break;
            }
        }
    }

    void present_many_frames(int bits) {
        open_window(bits);
        for (int iteration = 0; iteration < 600; ++iteration) {
            change_frame();
            if (random(10) == 0) write_from_elsewhere(*back_surface);
            if (random(10) == 0) write_from_elsewhere(*primary_surface);
            if (random(50) == 0) show_fps.store(random(2));
            if (random(150) == 0) switch_display(bits);
            present(source_column, SOURCE_START, PICTURE_WIDTH, PICTURE_HEIGHT);
            expect_picture(iteration);
            expect_window_shows_back(iteration);
            if (HasFatalFailure()) return;
        }
    }

    void write_from_elsewhere(Surface& surface) {
        switch (random(8)) {
            case 0: {
                const Rect area{random(320) - 10, random(240) - 10, random(330), random(250)};
                surface.fill(engine(), &area);
                break;
            }
            case 1: surface.set_pixel(random(surface.width()), random(surface.height()), engine()); break;
            case 2: {
                SurfaceLock lock;
                if (surface.lock(lock)) {
                    lock.start[random(lock.pitch * lock.height)] ^= 0x5A;
                    surface.unlock();
                }
                break;
            }
            case 3: surface.text_out(random(300) - 20, random(240) - 4, "88 -8"); break;
            case 4: surface.pixels()[random(surface.pitch() * surface.height())] ^= 0xA5; break;
            case 5: surface.set_lost(); surface.restore(); break;
            default: surface.fill(engine()); break;
        }
    }

    void switch_display(int bits) {
        if (full_screen.load() != 0) {
            toggle_display_mode();
            return;
        }
        const int sizes[][2] = {{320, 240}, {640, 480}, {320, 200}, {259, 240}, {250, 100}};
        const auto& size = sizes[random(5)];
        enter_full_screen(size[0], size[1], bits);
    }

    // The picture rows and columns on the presented surface hold the frame's colours.
    void expect_picture(int iteration) {
        const Surface& shown = full_screen.load() != 0 ? *primary_surface : *back_surface;
        const bool palettized = (shown.format().flags & DDPF_PALETTEINDEXED8) != 0;
        const int bytes = bytes_per_pixel(shown.format());
        const Span x = place(shown.width(), picture_width, source_column),
                   y = place(shown.height(), PICTURE_HEIGHT);
        const int left = palettized ? x.offset : (x.offset & ~1);
        const int columns = palettized ? x.size / 8 * 8 : (bytes == 3 ? x.size / 2 * 2 : x.size);
        for (int row = 0; row < y.size; ++row) {
            const int line = y.offset + row;
            if (line < COUNTER_HEIGHT && left < COUNTER_WIDTH) continue;
            for (int column = 0; column < columns; ++column) {
                const std::uint8_t index = frame->rows[y.source + row][x.source + column];
                const std::uint32_t want = palettized ? index : colour_table[index];
                ASSERT_EQ(shown.pixel(left + column, line), want & (bytes == 4 ? 0xFFFFFFFFu : (1u << (8 * bytes)) - 1))
                    << "iteration " << iteration << " at " << left + column << "," << line;
            }
        }
    }

    void expect_window_shows_back(int iteration) {
        if (full_screen.load() != 0) return;
        const int row_bytes = back_surface->width() * bytes_per_pixel(back_surface->format());
        for (int line = 0; line < back_surface->height(); ++line)
            ASSERT_EQ(std::memcmp(static_cast<const Surface*>(primary_surface)->pixels() +
                                      static_cast<std::size_t>(line) * primary_surface->pitch(),
                                  static_cast<const Surface*>(back_surface)->pixels() +
                                      static_cast<std::size_t>(line) * back_surface->pitch(),
                                  static_cast<std::size_t>(row_bytes)),
                      0)
                << "iteration " << iteration << ": window row " << line;
    }

    void present_spots(int bits, bool narrow);
    void present_spots_with_each_comparison(int bits);

    std::mt19937 engine{12345};
    // The frame-buffer column the picture starts at, and its width.
    int source_column = SOURCE_START;
    int picture_width = PICTURE_WIDTH;
};

TEST_P(IncrementalPresent, LeavesWhatAFullPresentWould) { present_many_frames(GetParam()); }

// Trusting the writer's record of changed pieces, the presenter compares
// only those and must still leave the same picture.
TEST_P(IncrementalPresent, LeavesWhatAFullPresentWouldWithTheWritersRecord) {
    frame_changes_begin();
    present_many_frames(GetParam());
}

// A picture whose columns start off the record's 8-byte pieces.
TEST_P(IncrementalPresent, LeavesWhatAFullPresentWouldWithTheWidestRowComparison) {
    row_compare_select(processor_has_avx2());
    frame_changes_begin();
    present_many_frames(GetParam());
}

TEST_P(IncrementalPresent, LeavesWhatAFullPresentWouldWithTheWritersRecordOffPieces) {
    frame_changes_begin();
    source_column = 11;
    present_many_frames(GetParam());
}

// One changed spot at a time, in each place a row's comparison and
// conversion treat on their own: the first and last chunk, each half of a
// chunk, each pixel of a pair, and in a narrower picture its last whole
// chunk and short end. Each spot is changed on a row that repeated, then
// changed back on the row that just changed.
struct Spot {
    int column, count;  // picture columns
};

void IncrementalPresent::present_spots(int bits, bool narrow) {
    open_window(bits);
    source_column = narrow ? 11 : SOURCE_START;
    picture_width = narrow ? 250 : PICTURE_WIDTH;
    const Span x = place(320, picture_width, source_column), y = place(240, PICTURE_HEIGHT);
    for (int row = 0; row < FRAME_ROWS; ++row)
        for (int column = 0; column < FRAME_PITCH; ++column)
            frame->rows[row][column] = std::uint8_t((row + column * 5) % 192);
    const Spot wide_spots[] = {{0, 1},   {1, 1},   {4, 1},   {7, 1},    {8, 8},
                               {255, 1}, {248, 8}, {0, 256}, {120, 16}, {15, 2}};
    const Spot narrow_spots[] = {{0, 1},   {239, 1}, {240, 8}, {247, 1},
                                 {248, 1}, {249, 1}, {232, 18}};
    const auto spots =
        narrow ? std::span<const Spot>(narrow_spots) : std::span<const Spot>(wide_spots);
    const auto show = [&] { present(source_column, SOURCE_START, picture_width, PICTURE_HEIGHT); };
    show();
    int iteration = 0;
    for (const Spot& spot : spots) {
        for (int pass = 0; pass < 2; ++pass, ++iteration) {
            for (const int line : {y.size / 2, y.size - 1}) {
                for (int k = 0; k < spot.count; ++k)
                    frame->rows[y.source + line][x.source + spot.column + k] ^= 0x15;
                wrote(y.source + line, x.source + spot.column, spot.count);
            }
            show();
            expect_picture(iteration);
            expect_window_shows_back(iteration);
            if (HasFatalFailure()) return;
            // Settles the rows as repeated before the next spot.
            show();
        }
    }
}

// With each variant of the row comparison this processor runs.
void IncrementalPresent::present_spots_with_each_comparison(int bits) {
    for (const bool avx2 : {false, processor_has_avx2()}) {
        row_compare_select(avx2);
        present_spots(bits, false);
        present_spots(bits, true);
    }
}

TEST_P(IncrementalPresent, ShowsEachChangedSpot) { present_spots_with_each_comparison(GetParam()); }

TEST_P(IncrementalPresent, ShowsEachChangedSpotWithTheWritersRecord) {
    frame_changes_begin();
    present_spots_with_each_comparison(GetParam());
}

// Colours changed by hand reach the changed chunks too, not only whole rows.
TEST_P(IncrementalPresent, ChangedChunksTakeTheCurrentColours) {
    frame_changes_begin();
    open_window(GetParam());
    fill_frame(0x21);
    present(source_column, SOURCE_START, PICTURE_WIDTH, PICTURE_HEIGHT);
    present(source_column, SOURCE_START, PICTURE_WIDTH, PICTURE_HEIGHT);
    colour_table[0x05] = 0x00123456;
    colour_table[0x21] = 0x00654321;
    present(source_column, SOURCE_START, PICTURE_WIDTH, PICTURE_HEIGHT);
    for (const int column : {0, 1, 130, 255}) {
        frame->rows[50][SOURCE_START + column] = 0x05;
        wrote(50, SOURCE_START + column, 1);
    }
    present(source_column, SOURCE_START, PICTURE_WIDTH, PICTURE_HEIGHT);
    expect_picture(0);
    expect_window_shows_back(0);
}

// The plain path leaves nothing the shortcuts could take as theirs.
TEST_P(IncrementalPresent, ChangedChunksAfterThePlainPathRan) {
    frame_changes_begin();
    open_window(GetParam());
    fill_frame(0x21);
    fast_paths_enabled = false;
    present(source_column, SOURCE_START, PICTURE_WIDTH, PICTURE_HEIGHT);
    present(source_column, SOURCE_START, PICTURE_WIDTH, PICTURE_HEIGHT);
    fast_paths_enabled = true;
    for (const int column : {0, 9, 255}) {
        frame->rows[50][SOURCE_START + column] = 0x16;
        wrote(50, SOURCE_START + column, 1);
    }
    present(source_column, SOURCE_START, PICTURE_WIDTH, PICTURE_HEIGHT);
    expect_picture(0);
    expect_window_shows_back(0);
}

INSTANTIATE_TEST_SUITE_P(Depths, IncrementalPresent, ::testing::Values(8, 15, 16, 24, 32),
                         [](const auto& depth) { return std::to_string(depth.param) + "Bits"; });

}  // namespace
}  // namespace tarnwick::test
