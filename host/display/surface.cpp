/*
 * Keeps pixels in memory together with a record of where they were written, so that later work can
 * skip what stayed the same. Each writing member draws a stamp from one shared counter and records
 * the rows and column groups it touched. Row stamps persist and tell a reader which rows moved;
 * column groups are used up by the next blit that reads the surface. A blit pairs the source's
 * record with its own memo to choose between a full copy and a partial one. Lost or locked
 * surfaces refuse locks, fills, blits and flips.
 */
#include "host/display/surface.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <utility>

namespace tarnwick {

namespace {

// Surfaces are written from the window thread and the emulation thread.
std::atomic<std::uint64_t> stamps_given{0};

// The lowest address holds the lowest byte, whatever the host's byte order: bytes 00 F8 read as
// 0xF800.
std::uint32_t read_pixel(const std::uint8_t* at, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | at[i];
    return value;
}

void write_pixel(std::uint8_t* at, int bytes, std::uint32_t value) {
    // Bytes past the fourth become 0, since shifting a 32-bit value by 32 or more is undefined.
    for (int i = 0; i < bytes; ++i) at[i] = i < 4 ? static_cast<std::uint8_t>(value >> (8 * i)) : 0;
}

std::uint8_t channel_level(std::uint32_t pixel, std::uint32_t mask) {
    // A zero mask would lead to a shift by 32 and a division by zero below.
    if (mask == 0) return 0;
    const std::uint32_t maximum = mask >> std::countr_zero(mask);
    const std::uint32_t level = (pixel & mask) >> std::countr_zero(mask);
    // Scaling by the mask's own maximum makes full level exactly 255. For mask 0xF800, level 31
    // gives 255 and level 16 gives 16 * 255 / 31 = 131, rounded down.
    return static_cast<std::uint8_t>(level * 255 / maximum);
}

// The part of `area` that lies on a width x height surface.
Rect cut_to(const Rect& area, int width, int height) {
    Rect cut{std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, width),
             std::min(area.bottom, height)};
    // An area wholly outside comes out empty rather than inverted, though its left or top may
    // still lie beyond the surface; callers' loops then run zero times.
    if (cut.right < cut.left) cut.right = cut.left;
    if (cut.bottom < cut.top) cut.bottom = cut.top;
    return cut;
}

// Columns per group, as a power of two, so that 32 groups cover the row.
int group_shift_for(int width) {
    // Width 320 gives shift 4: 32 << 3 is 256, too few, and 32 << 4 is 512. Groups are then 16
    // columns wide and 20 of the 32 are used. Widths up to 32 get one column per group.
    int shift = 0;
    while ((32 << shift) < width) ++shift;
    return shift;
}

}  // namespace

std::uint64_t PixelStore::new_stamp() {
    // Relaxed order is enough because only uniqueness matters; a stamp does not publish pixel
    // bytes to another thread. The first stamp is 1, which leaves 0 free to mean that no blit has
    // happened.
    return stamps_given.fetch_add(1, std::memory_order_relaxed) + 1;
}

void PixelStore::allocate(int width, int height, std::size_t size) {
    bytes_.assign(size, 0);
    row_stamps_.assign(static_cast<std::size_t>(height), 0);
    row_groups_.assign(static_cast<std::size_t>(height), 0);
    width_ = width;
    group_shift_ = group_shift_for(width);
    // Must come last: recording needs the row vectors sized and both the width and the group shift
    // set.
    record_all(new_stamp());
}

void PixelStore::record_all(std::uint64_t stamp) {
    record_area({0, 0, width_, static_cast<int>(row_stamps_.size())}, stamp);
    // Set here as well because an empty surface has no row to carry the stamp.
    last_stamp_ = stamp;
}

void PixelStore::record_area(const Rect& area, std::uint64_t stamp) {
    for (int y = area.top; y < area.bottom; ++y) record_row(y, area.left, area.right, stamp);
}

void PixelStore::take_groups(std::uint64_t stamp) const {
    // Row stamps stay as they are, so readers that follow them still see changes a blit has
    // already taken.
    std::fill(row_groups_.begin(), row_groups_.end(), 0u);
    taken_stamp_ = stamp;
}

bool pixel_format_for_bits(int bits, PixelFormat& format) {
    switch (bits) {
        case 8: format = {DDPF_PALETTEINDEXED8, 8, 0, 0, 0}; return true;
        // DirectDraw reports 5-5-5 as a 16-bit format; only the masks tell it from 5-6-5.
        case 15: format = {DDPF_RGB, 16, 0x7C00, 0x03E0, 0x001F}; return true;
        case 16: format = {DDPF_RGB, 16, 0xF800, 0x07E0, 0x001F}; return true;
        case 24: format = {DDPF_RGB, 24, 0xFF0000, 0x00FF00, 0x0000FF}; return true;
        case 32: format = {DDPF_RGB, 32, 0xFF0000, 0x00FF00, 0x0000FF}; return true;
        default: return false;
    }
}

int bytes_per_pixel(const PixelFormat& format) {
    return std::max(1, static_cast<int>((format.bit_count + 7) / 8));
}

int nearest_palette_index(const Palette& palette, int red, int green, int blue) {
    int best = 0;
    long best_distance = -1;
    for (int i = 0; i < 256; ++i) {
        const long dr = palette[i].red - red, dg = palette[i].green - green,
                   db = palette[i].blue - blue;
        const long distance = dr * dr + dg * dg + db * db;
        // The negative start accepts entry 0 whatever its distance; the strict comparison then
        // keeps the lowest index on a tie.
        if (best_distance < 0 || distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return best;
}

Surface::Surface(int width, int height, const PixelFormat& format)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), pitch_(0), format_(format) {
    if (width_ == 0 || height_ == 0) width_ = height_ = 0;
    // Rounds up to a multiple of 4: three 24-bit pixels take 9 bytes, so the pitch is 12.
    pitch_ = (width_ * bytes_per_pixel(format_) + 3) / 4 * 4;
    pixels_.allocate(width_, height_,
                     static_cast<std::size_t>(pitch_) * static_cast<std::size_t>(height_));
}

bool Surface::lock(SurfaceLock& lock, LockWrites writes) {
    if (lost_ || locked_) return false;
    locked_ = true;
    lock_stamp_ = PixelStore::new_stamp();
    // Either way the last stamp moves at once, so the next blit into this surface copies in full
    // even if the holder marks nothing.
    if (writes == LockWrites::anywhere)
        pixels_.record_all(lock_stamp_);
    else
        pixels_.note_write(lock_stamp_);
    // Uses bytes() because data() would record the whole surface as written and make marked writes
    // pointless.
    lock = {pixels_.bytes(), width_, height_, pitch_, format_};
    return true;
}

void Surface::unlock() { locked_ = false; }

// Lost memory is taken to have changed, whatever restore brings back.
void Surface::set_lost(bool restorable) {
    lost_ = true;
    restorable_ = restorable;
    pixels_.record_all(PixelStore::new_stamp());
}

// Also succeeds on a surface that is not lost, and still stamps every row.
bool Surface::restore() {
    if (lost_ && !restorable_) return false;
    lost_ = false;
    pixels_.record_all(PixelStore::new_stamp());
    return true;
}

bool Surface::fill(std::uint32_t colour, const Rect* area) {
    if (lost_ || locked_) return false;
    const Rect cut = cut_to(area != nullptr ? *area : Rect{0, 0, width_, height_}, width_, height_);
    const int bytes = bytes_per_pixel(format_);
    for (int y = cut.top; y < cut.bottom; ++y) {
        std::uint8_t* row = pixels_.bytes() + static_cast<std::size_t>(y) * pitch_;
        for (int x = cut.left; x < cut.right; ++x) write_pixel(row + x * bytes, bytes, colour);
    }
    pixels_.record_area(cut, PixelStore::new_stamp());
    return true;
}

namespace {

// One row of a blit: `width` pixels from source column `from` to column `to` here.
struct BlitRow {
    const std::uint8_t* source;
    std::uint8_t* target;
    int bytes, from, to, width;
};

void copy_whole(const BlitRow& row) {
    // A surface may be blitted onto itself.
    std::memmove(row.target + static_cast<std::size_t>(row.to) * row.bytes,
                 row.source + static_cast<std::size_t>(row.from) * row.bytes,
                 static_cast<std::size_t>(row.width) * row.bytes);
}

// The row from its first changed column group to its last, in one copy: a
// copy per stretch costs more than the unchanged bytes between them. Returns
// the target columns copied, empty when none lie within the row's part.
std::pair<int, int> copy_groups(const BlitRow& row, std::uint32_t groups, int shift) {
    // With shift 4 and bits 3 and 5 set, columns 48 to 95 are copied, group 4 included. The limits
    // matter because the last group can reach past the row's end. `groups` must not be 0.
    const int left = std::max(std::countr_zero(groups) << shift, row.from);
    const int right = std::min((32 - std::countl_zero(groups)) << shift, row.from + row.width);
    if (left >= right) return {row.to, row.to};
    std::memcpy(row.target + static_cast<std::size_t>(row.to + left - row.from) * row.bytes,
                row.source + static_cast<std::size_t>(left) * row.bytes,
                static_cast<std::size_t>(right - left) * row.bytes);
    return {row.to + left - row.from, row.to + right - row.from};
}

}  // namespace

bool Surface::blit_from(const Surface& source, const Rect& destination) {
    if (lost_ || locked_ || source.lost_ || source.locked_ || !(source.format_ == format_))
        return false;
    Rect reach = destination;
    reach.right = std::min(reach.right, reach.left + source.width_);
    reach.bottom = std::min(reach.bottom, reach.top + source.height_);
    const Rect cut = cut_to(reach, width_, height_);
    // Returns before the source's groups are taken, so a blit that shows nothing does not use up
    // the record.
    if (cut.left == cut.right || cut.top == cut.bottom) return true;
    // A partial copy needs proof that no other blit took the source's groups and nothing else
    // wrote here since the memo. Stamps are unique across surfaces, so the memo needs no pointer
    // to its source. Two targets fed in turn from one source therefore both copy in full. A blit
    // onto itself is excluded because it changes its own source and then clears the groups that
    // recorded it.
    const bool changes_only = &source != this && blit_memo_.source_taken != 0 &&
                              blit_memo_.source_taken == source.pixels_.taken_stamp() &&
                              blit_memo_.destination == destination &&
                              blit_memo_.written == pixels_.last_stamp();
    const std::uint64_t stamp = PixelStore::new_stamp();
    const int shift = source.pixels_.group_shift();
    // A destination starting at column -10 gives `from` 10 and `to` 0: the source's hidden columns
    // are skipped.
    BlitRow row{nullptr,
                nullptr,
                bytes_per_pixel(format_),
                cut.left - destination.left,
                cut.left,
                cut.right - cut.left};
    const std::uint8_t* const source_bytes = source.pixels_.data();
    std::uint8_t* const target_bytes = pixels_.bytes();
    // Held in hand: the copies could reach anything behind a reference.
    const int top = destination.top, source_pitch = source.pitch_;
    const auto row_at = [&](int y) {
        row.source = source_bytes + static_cast<std::size_t>(y - top) * source_pitch;
        row.target = target_bytes + static_cast<std::size_t>(y) * pitch_;
    };
    if (changes_only) {
        // Most rows have nothing recorded: they cost one test each.
        const std::uint32_t* const source_groups = source.pixels_.groups();
        for (int y = cut.top; y < cut.bottom; ++y) {
            const std::uint32_t groups = source_groups[y - top];
            if (groups == 0) continue;
            row_at(y);
            const auto [left, right] = copy_groups(row, groups, shift);
            pixels_.record_row(y, left, right, stamp);
        }
    } else {
        for (int y = cut.top; y < cut.bottom; ++y) {
            row_at(y);
            copy_whole(row);
        }
        pixels_.record_area(cut, stamp);
    }
    source.pixels_.take_groups(stamp);
    // Takes last_stamp() rather than `stamp`: when no group had changed, nothing was recorded and
    // the older stamp still stands. Example: a blit with stamp 7 leaves 7 in all three places; a
    // source pixel written at column 40 with shift 4 sets group 2; the next blit copies only
    // columns 32 to 47 of that row.
    blit_memo_ = {stamp, destination, pixels_.last_stamp()};
    return true;
}

bool Surface::flip() {
    if (back_ == nullptr || lost_ || locked_ || back_->lost_ || back_->locked_) return false;
    if (back_->width_ != width_ || back_->height_ != height_ || !(back_->format_ == format_))
        return false;
    // Only the byte vectors change places, hence the equal size and format required above. Stamps,
    // groups and palettes stay with their surfaces, so both must be recorded as fully written.
    pixels_.swap_bytes(back_->pixels_);
    const std::uint64_t stamp = PixelStore::new_stamp();
    pixels_.record_all(stamp);
    back_->pixels_.record_all(stamp);
    return true;
}

// The text's cells are all that text_out writes.
void Surface::record_text_cells(int x, int y, std::size_t characters) {
    const long right = x + static_cast<long>(characters) * FONT_CELL_WIDTH;
    // The right edge is limited to the width while still a long, before it is narrowed to int.
    const Rect cells{x, y, static_cast<int>(std::min<long>(right, width_)), y + FONT_CELL_HEIGHT};
    pixels_.record_area(cut_to(cells, width_, height_), PixelStore::new_stamp());
}

// The same bytes may now show other colours.
bool Surface::set_palette(const Palette& palette) {
    if ((format_.flags & DDPF_PALETTEINDEXED8) == 0) return false;
    palette_ = palette;
    has_palette_ = true;
    pixels_.record_all(PixelStore::new_stamp());
    return true;
}

std::uint32_t Surface::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const int bytes = bytes_per_pixel(format_);
    // In a const member data() is the overload that records nothing, so reading leaves the stamps
    // alone.
    return read_pixel(pixels_.data() + static_cast<std::size_t>(y) * pitch_ + x * bytes, bytes);
}

void Surface::set_pixel(int x, int y, std::uint32_t value) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const int bytes = bytes_per_pixel(format_);
    write_pixel(pixels_.bytes() + static_cast<std::size_t>(y) * pitch_ + x * bytes, bytes, value);
    pixels_.record_row(y, x, x + 1, PixelStore::new_stamp());
}

void Surface::pixel_rgb(int x, int y, const Palette* palette, std::uint8_t rgb[3]) const {
    const std::uint32_t value = pixel(x, y);
    rgb[0] = rgb[1] = rgb[2] = 0;
    // Tested again because pixel() returns 0 outside, which on a palettized surface would show
    // entry 0 instead of black.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    if ((format_.flags & DDPF_PALETTEINDEXED8) != 0) {
        // With neither a given palette nor one set here, the zeroed palette_ makes every index
        // black.
        const Palette& colours = palette != nullptr ? *palette : palette_;
        const PaletteEntry& entry = colours[value & 0xFF];
        rgb[0] = entry.red;
        rgb[1] = entry.green;
        rgb[2] = entry.blue;
        return;
    }
    rgb[0] = channel_level(value, format_.red_mask);
    rgb[1] = channel_level(value, format_.green_mask);
    rgb[2] = channel_level(value, format_.blue_mask);
}

}  // namespace tarnwick
