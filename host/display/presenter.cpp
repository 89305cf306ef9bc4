#include "host/display/presenter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string_view>
#include <thread>
#include <vector>

#include "core/seam.h"
#include "host/display/display.h"
#include "host/display/picture_rows.h"
#include "host/display/row_compare.h"
#include "platform/clock.h"

namespace tarnwick {

namespace {
void sleep_milliseconds(std::uint32_t milliseconds);
}  // namespace

std::uint32_t colour_table[256] = {};
PixelFormat colour_table_format{DDPF_RGB, 0, 0, 0, 0};
std::atomic<std::int32_t> show_fps{1};
std::atomic<bool> pacing_enabled{true};
PacingState present_pacing;
ClearingState present_clearing;
std::uint32_t fps_frames = 0, fps_start = 0, fps_value = 0;
PacingSleep pacing_sleep = sleep_milliseconds;

namespace {

using namespace picture_rows;

// One axis of the picture on the surface: where it lands, how much of it, from where.
struct Span {
    int offset;
    int size;
    int source;

    bool operator==(const Span&) const = default;
};

// What the last present left on the back surface: where and how it drew,
// and each row's stamp just after. A row whose stamp is unchanged still
// holds those pixels, so only its changed frame bytes need converting.
struct PictureMemo {
    bool valid = false;
    const std::uint8_t* start = nullptr;
    int width = 0, height = 0, pitch = 0;
    PixelFormat format;
    Span across{}, down{};
    std::array<std::uint32_t, 256> colours{};
    std::vector<std::uint64_t> row_stamps;
    // Per row, non-zero when its last comparison found nothing changed.
    std::vector<std::uint8_t> row_repeats;
    // On 32-bit surfaces, the two pixels of each pair of frame bytes (index:
    // first byte + 256 * second), and the colours they were built from.
    std::vector<std::uint64_t> colour_pairs;
    std::array<std::uint32_t, 256> pair_colours{};
    // The pairs hold `colours`; they are built only where the shortcuts run.
    bool pairs_ready = false;
};

PictureMemo picture_memo;
// The frame bytes as last converted; only the picture's part is kept.
FrameBuffer shown_frame;

// The blank that hides the counter, as last drawn: while no write has
// reached its rows since, drawing it again would change no pixel.
struct BlankMemo {
    bool valid = false;
    const Surface* surface = nullptr;
    std::array<std::uint64_t, FONT_CELL_HEIGHT> row_stamps{};
    Palette palette{};  // the colours it was drawn in, on 8-bit surfaces
};

BlankMemo blank_memo;

constexpr double SLOT_LENGTH = 1000.0 / 60.0;

void sleep_milliseconds(std::uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The start of the 1000/60 ms slot holding t.
std::int64_t slot_of(std::int64_t t) {
    return t - static_cast<std::int64_t>(std::fmod(static_cast<double>(t), SLOT_LENGTH));
}

std::int64_t pacing_clock() {
    PacingState& pacing = present_pacing;
    const std::uint32_t reading = clock_milliseconds();
    if (reading < pacing.last_reading) pacing.clock_base += std::int64_t{1} << 32;
    pacing.last_reading = reading;
    return pacing.clock_base + reading;
}

// False when this frame is dropped to catch up.
bool pace_frame() {
    PacingState& pacing = present_pacing;
    while (pacing.pace_now - pacing.slot_start < 8 && pacing.late_count == 0) {
        pacing.pace_now = pacing_clock();
        // Sleep through the wait rather than spin; the clock is read again on waking.
        const std::int64_t early = 8 - (pacing.pace_now - pacing.slot_start);
        if (early > 0) pacing_sleep(static_cast<std::uint32_t>(std::min<std::int64_t>(early, 16)));
    }
    if (pacing.pace_now - pacing.slot_start >= 22) {
        pacing.late_count += 1;
        if (pacing.late_count <= 4) {
            pacing.slot_start = slot_of(pacing.pace_now);
            return false;
        }
    }
    pacing.late_count = 0;
    pacing.slot_start = slot_of(pacing.pace_now);
    while (pacing.slot_start == pacing.last_slot_start) {
        pacing.pace_now += 16;
        pacing.slot_start = slot_of(pacing.pace_now);
    }
    pacing.last_slot_start = pacing.slot_start;
    return true;
}

void clear_when_due(const SurfaceLock& lock, int width, int height) {
    ClearingState& clearing = present_clearing;
    if (width == clearing.last_width && height == clearing.last_height &&
        clearing.erase_pending == 0)
        return;
    clearing.last_width = width;
    clearing.last_height = height;
    clearing.erase_count += 1;
    if (clearing.erase_count == 2) clearing.erase_count = clearing.erase_pending = 0;
    std::fill_n(lock.start,
                static_cast<std::size_t>(lock.pitch) * static_cast<std::size_t>(lock.height),
                static_cast<std::uint8_t>(black_pixel(lock.format)));
    for (int y = 0; y < lock.height; ++y) back_surface->mark_row(y, 0, lock.width);
}

int highest_bit(std::uint32_t mask) { return 31 - std::countl_zero(mask); }

std::uint32_t place_level(std::uint32_t level, int shift, std::uint32_t mask) {
    if (mask == 0) return 0;
    return (shift >= 0 ? level << shift : level >> -shift) & mask;
}

void build_colour_table(const PixelFormat& format) {
    const int red_shift = highest_bit(format.red_mask) - 2;
    const int green_shift = highest_bit(format.green_mask) - 2;
    const int blue_shift = highest_bit(format.blue_mask) - 1;
    // 8 levels of red and green, 4 of blue, in the top bits of each channel.
    for (int i = 0; i <= 190; ++i) {
        const PaletteEntry& colour = nes_palette[static_cast<std::size_t>(i)];
        colour_table[i] = place_level(colour.red / 36u, red_shift, format.red_mask) |
                          place_level(colour.green / 36u, green_shift, format.green_mask) |
                          place_level(colour.blue / 83u, blue_shift, format.blue_mask);
    }
    // Keyed on the masks too: 5-5-5 and 5-6-5 both report 16 bits.
    colour_table_format = format;
}

Span place_span(int surface_size, int picture_size, int source_start) {
    if (surface_size >= picture_size)
        return {(surface_size - picture_size) / 2, picture_size, source_start};
    return {0, surface_size, source_start + (picture_size - surface_size) / 2};
}

// 4-byte pixels: the changed chunks are converted through the colour pairs.
bool takes_pairs(const PixelFormat& format) { return format.bit_count / 8 == 4; }

bool memo_holds(const SurfaceLock& lock, const Span& across, const Span& down) {
    const PictureMemo& memo = picture_memo;
    return memo.valid && (memo.pairs_ready || !takes_pairs(lock.format)) &&
           memo.start == lock.start && memo.width == lock.width && memo.height == lock.height &&
           memo.pitch == lock.pitch && memo.format == lock.format && memo.across == across &&
           memo.down == down &&
           std::equal(std::begin(colour_table), std::end(colour_table), memo.colours.begin());
}

// Half the lookups of one per pixel; the 512 KiB are built once per set of colours.
void build_colour_pairs() {
    PictureMemo& memo = picture_memo;
    if (!memo.colour_pairs.empty() &&
        std::equal(std::begin(colour_table), std::end(colour_table), memo.pair_colours.begin()))
        return;
    memo.colour_pairs.resize(std::size_t{1} << 16);
    for (std::size_t second = 0; second < 256; ++second)
        for (std::size_t first = 0; first < 256; ++first)
            memo.colour_pairs[first | second << 8] =
                colour_table[first] | std::uint64_t{colour_table[second]} << 32;
    std::copy(std::begin(colour_table), std::end(colour_table), memo.pair_colours.begin());
}

void remember_picture(const SurfaceLock& lock, const Span& across, const Span& down) {
    PictureMemo& memo = picture_memo;
    memo.start = lock.start;
    memo.width = lock.width;
    memo.height = lock.height;
    memo.pitch = lock.pitch;
    memo.format = lock.format;
    memo.across = across;
    memo.down = down;
    std::copy(std::begin(colour_table), std::end(colour_table), memo.colours.begin());
    memo.row_stamps.resize(static_cast<std::size_t>(lock.height));
    memo.row_repeats.assign(static_cast<std::size_t>(lock.height), 0);
    // Only the changed chunks of a known picture take pairs.
    memo.pairs_ready = fast_paths_enabled && takes_pairs(lock.format);
    if (memo.pairs_ready) build_colour_pairs();
    memo.valid = true;
}

// A row whose surface pixels are still those the previous frame left is
// converted only where its bytes changed; any other row is converted whole.
template <typename Convert, typename ConvertChunk>
void convert_picture(const SurfaceLock& lock, const Span& across, const Span& down, int x,
                     int bytes, Convert convert, ConvertChunk convert_chunk) {
    const bool known = fast_paths_enabled && memo_holds(lock, across, down);
    if (!known) remember_picture(lock, across, down);
    const std::uint64_t* const pairs = picture_memo.colour_pairs.data();
    const bool recorded = known && frame_changes.recorded;
    // Held here: the writes through the row pointers could reach any of them.
    const std::uint64_t* const surface_stamps = back_surface->row_stamps();
    const std::uint64_t* const memo_stamps = picture_memo.row_stamps.data();
    const std::uint64_t* const changes = frame_changes.rows.data() + down.source;
    for (int row = 0; row < down.size; ++row) {
        const int y = down.offset + row;
        // Most rows of most frames: nothing drawn there, nothing written over the surface row.
        if (recorded && changes[row] == 0 && surface_stamps[y] == memo_stamps[y]) continue;
        const PictureRow line{y,
                              x,
                              bytes,
                              lock.start + static_cast<std::size_t>(y) * lock.pitch +
                                  static_cast<std::size_t>(x) * bytes,
                              frame_buffer->rows[down.source + row] + across.source,
                              shown_frame.rows[down.source + row] + across.source,
                              across.size,
                              across.size / 8};
        std::uint64_t& stamp = picture_memo.row_stamps[static_cast<std::size_t>(y)];
        if (known && back_surface->row_stamp(y) == stamp) {
            std::uint8_t& repeats = picture_memo.row_repeats[static_cast<std::size_t>(y)];
            const std::uint64_t changed =
                recorded ? compare_recorded(line, changes[row], across.source, repeats)
                         : compare_row(line, repeats);
            convert_changes(line, changed, convert, convert_chunk, pairs);
        } else {
            convert(line.to, line.from, line.count);
            std::memcpy(line.seen, line.from, static_cast<std::size_t>(line.count));
            back_surface->mark_row(y, x, x + line.count);
        }
        stamp = back_surface->row_stamp(y);
    }
}

// Palettized rows are copied whole: comparing them would cost as much as
// the copy itself.
void copy_palettized(const SurfaceLock& lock, const Span& across, const Span& down) {
    picture_memo.valid = false;
    for (int row = 0; row < down.size; ++row) {
        const int y = down.offset + row;
        copy_blocks(lock.start + static_cast<std::size_t>(y) * lock.pitch + across.offset,
                    frame_buffer->rows[down.source + row] + across.source,
                    static_cast<std::size_t>(across.size));
        back_surface->mark_row(y, across.offset, across.offset + across.size);
    }
}

void copy_picture(const SurfaceLock& lock, const Span& across, const Span& down) {
    if ((lock.format.flags & DDPF_PALETTEINDEXED8) != 0) {
        copy_palettized(lock, across, down);
        return;
    }
    if ((lock.format.flags & DDPF_RGB) == 0) {
        picture_memo.valid = false;
        return;
    }
    // RGB pictures start on an even column, for the 24-bit pairs.
    const int x = across.offset & ~1;
    const int bytes = static_cast<int>(lock.format.bit_count / 8);
    switch (bytes) {
        case 2:
            convert_picture(
                lock, across, down, x, bytes,
                [](std::uint8_t* to, const std::uint8_t* from, int count) {
                    convert_row_16(to, from, count);
                },
                [](std::uint8_t* to, const std::uint8_t* from, const std::uint64_t*) {
                    convert_chunk<std::uint16_t>(to, from);
                });
            break;
        case 3:
            convert_picture(
                lock, across, down, x, bytes,
                [](std::uint8_t* to, const std::uint8_t* from, int count) {
                    convert_row_24(to, from, count);
                },
                [](std::uint8_t* to, const std::uint8_t* from, const std::uint64_t*) {
                    convert_row_24(to, from, 8);
                });
            break;
        case 4:
            convert_picture(
                lock, across, down, x, bytes,
                [](std::uint8_t* to, const std::uint8_t* from, int count) {
                    convert_row_32(to, from, count);
                },
                [](std::uint8_t* to, const std::uint8_t* from, const std::uint64_t* pairs) {
                    convert_chunk_pairs(to, from, pairs);
                });
            break;
        default:
            convert_picture(
                lock, across, down, x, bytes,
                [bytes](std::uint8_t* to, const std::uint8_t* from, int count) {
                    convert_row_other(to, from, count, bytes);
                },
                [bytes](std::uint8_t* to, const std::uint8_t* from, const std::uint64_t*) {
                    convert_row_other(to, from, 8, bytes);
                });
    }
}

int blank_rows() { return std::min(FONT_CELL_HEIGHT, back_surface->height()); }

bool blank_still_shown(const Palette* palette) {
    const BlankMemo& memo = blank_memo;
    if (!fast_paths_enabled || !memo.valid || memo.surface != back_surface) return false;
    if (palette != nullptr &&
        std::memcmp(palette->data(), memo.palette.data(), sizeof(Palette)) != 0)
        return false;
    for (int y = 0; y < blank_rows(); ++y)
        if (back_surface->row_stamp(y) != memo.row_stamps[static_cast<std::size_t>(y)])
            return false;
    return true;
}

void draw_blank(const Palette* palette) {
    if (blank_still_shown(palette)) return;
    BlankMemo& memo = blank_memo;
    memo.valid = back_surface->text_out(0, 0, "       ", palette);
    memo.surface = back_surface;
    if (palette != nullptr) memo.palette = *palette;
    for (int y = 0; y < blank_rows(); ++y)
        memo.row_stamps[static_cast<std::size_t>(y)] = back_surface->row_stamp(y);
}

void draw_counter() {
    // On 8-bit surfaces white and black are the nearest entries of the screen's palette.
    const Palette* palette = primary_surface->has_palette() ? &primary_surface->palette() : nullptr;
    if (show_fps.load() == 0) {
        draw_blank(palette);
        return;
    }
    blank_memo.valid = false;
    update_fps();
    char text[16] = {};
    const auto written =
        std::to_chars(text, text + sizeof text, static_cast<std::int32_t>(fps_value));
    const std::size_t figure =
        std::min<std::size_t>(static_cast<std::size_t>(written.ptr - text), 5);
    std::memcpy(text + figure, "     ", 5);
    back_surface->text_out(0, 0, std::string_view(text, figure + 5), palette);
}

bool source_fits(int x, int y, int width, int height) {
    return x >= 0 && y >= 0 && width > 0 && height > 0 && x + width <= FRAME_PITCH &&
           y + height <= FRAME_ROWS;
}

}  // namespace

void present(int x, int y, int width, int height) {
    if (!source_fits(x, y, width, height)) return;
    // Every frame takes its slot, shown or not, so that game time keeps
    // its pace while nothing can be shown.
    const bool due = !pacing_enabled.load() || pace_frame();
    if (full_screen.load() != 0 && app_active.load() == 0) return;
    if (frame_buffer == nullptr || primary_surface == nullptr || back_surface == nullptr) return;
    if (!due) return;
    if (primary_surface->is_lost() || back_surface->is_lost()) restore_surfaces();
    SurfaceLock lock;
    if (!back_surface->lock(lock, LockWrites::marked)) return;
    clear_when_due(lock, width, height);
    if ((lock.format.flags & DDPF_RGB) != 0 && !(lock.format == colour_table_format))
        build_colour_table(lock.format);
    copy_picture(lock, place_span(lock.width, width, x), place_span(lock.height, height, y));
    // What the picture shows now is the base the renderer's next changes count from.
    frame_changes.rows.fill(0);
    back_surface->unlock();
    draw_counter();
    flip_or_blit();
}

void present_frame() { present(8, 8, 256, 223); }

void update_fps() {
    fps_frames += 1;
    const std::uint32_t elapsed = clock_milliseconds() - fps_start;
    if (elapsed >= 1000) {
        fps_value = fps_frames * 1000 / elapsed;
        fps_start = clock_milliseconds();
        fps_frames = 0;
    }
}

void flip_or_blit() {
    if (primary_surface == nullptr || back_surface == nullptr) return;
    const bool flip = full_screen.load() != 0 && app_active.load() != 0;
    // A failed flip or blit shows nothing new; the next frame tries again.
    const bool shown =
        flip ? primary_surface->flip() : primary_surface->blit_from(*back_surface, blit_rect);
    if (shown && display_backend() != nullptr) display_backend()->primary_changed();
}

void presenter_reset() {
    std::fill(std::begin(colour_table), std::end(colour_table), 0u);
    colour_table_format = {DDPF_RGB, 0, 0, 0, 0};
    present_pacing = {};
    present_clearing = {};
    picture_memo.valid = false;
    blank_memo.valid = false;
    fps_frames = fps_start = fps_value = 0;
}

}  // namespace tarnwick
