// Our DirectDraw-like surfaces: memory pixels of one format, lock and unlock,
// lost and restore, colour fill, blit, flip of a two-surface chain, an
// optional 256-entry palette and the FPS text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tarnwick {

constexpr std::uint32_t DDPF_PALETTEINDEXED8 = 0x20;
constexpr std::uint32_t DDPF_RGB = 0x40;

struct PixelFormat {
    std::uint32_t flags = DDPF_RGB;
    std::uint32_t bit_count = 32;
    std::uint32_t red_mask = 0xFF0000;
    std::uint32_t green_mask = 0x00FF00;
    std::uint32_t blue_mask = 0x0000FF;

    bool operator==(const PixelFormat&) const = default;
};

// surface.cpp
// 8 (palettized), 15 (5-5-5), 16 (5-6-5), 24 or 32 bits; false for other counts.
bool pixel_format_for_bits(int bits, PixelFormat& format);
// Bytes one pixel takes in memory (at least 1).
int bytes_per_pixel(const PixelFormat& format);

struct PaletteEntry {
    std::uint8_t red, green, blue, flags;
};
using Palette = std::array<PaletteEntry, 256>;

// The index of the entry nearest to (red, green, blue); the lowest index on a tie.
int nearest_palette_index(const Palette& palette, int red, int green, int blue);

// The cell of one character of the built-in font.
constexpr int FONT_CELL_WIDTH = 8;
constexpr int FONT_CELL_HEIGHT = 8;

struct SurfaceLock {
    std::uint8_t* start = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
    PixelFormat format;
};

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;

    bool operator==(const Rect&) const = default;
};

// How a lock holder's writes are recorded: the whole surface, or only the
// stretches it reports through Surface::mark_row.
enum class LockWrites { anywhere, marked };

// A surface's pixel bytes with a record of their writes: per row, a stamp
// (new for every write, never repeated by any surface) and the column
// groups written since a blit last took them. Raw access through data()
// counts as writing everything; the surface's own members write through
// bytes() and record exactly what they touched.
class PixelStore {
   public:
    // surface.cpp
    // Zeroed bytes, every row recorded as written.
    void allocate(int width, int height, std::size_t size);
    void record_all(std::uint64_t stamp);
    void record_area(const Rect& area, std::uint64_t stamp);
    // Clears the column groups for the blit with this stamp; they are the
    // blits' bookkeeping, not the bytes, so a const source can hand them over.
    void take_groups(std::uint64_t stamp) const;
    void swap_bytes(PixelStore& other) { bytes_.swap(other.bytes_); }

    std::uint8_t* data() {
        if (!raw_access_covered_) record_all(new_stamp());
        return bytes_.data();
    }
    const std::uint8_t* data() const { return bytes_.data(); }
    std::uint8_t* bytes() { return bytes_.data(); }
    // While set, raw access is covered by a record its caller makes itself.
    void cover_raw_access(bool covered) { raw_access_covered_ = covered; }

    // Columns [left, right) of row y, both within the surface.
    void record_row(int y, int left, int right, std::uint64_t stamp) {
        if (right <= left) return;
        const int first = left >> group_shift_, last = (right - 1) >> group_shift_;
        // Bits first to last; for last = 31 the unsigned wrap of 2 << 31 gives them too.
        row_groups_[static_cast<std::size_t>(y)] |= (2u << last) - (1u << first);
        row_stamps_[static_cast<std::size_t>(y)] = stamp;
        last_stamp_ = stamp;
    }
    void note_write(std::uint64_t stamp) { last_stamp_ = stamp; }

    std::uint64_t row_stamp(int y) const { return row_stamps_[static_cast<std::size_t>(y)]; }
    const std::uint64_t* row_stamps() const { return row_stamps_.data(); }
    std::uint32_t row_groups(int y) const { return row_groups_[static_cast<std::size_t>(y)]; }
    // Every row's groups, row_groups(y) at index y.
    const std::uint32_t* groups() const { return row_groups_.data(); }
    // A row has 32 groups of 1 << group_shift() columns.
    int group_shift() const { return group_shift_; }
    std::uint64_t last_stamp() const { return last_stamp_; }
    std::uint64_t taken_stamp() const { return taken_stamp_; }

    // A stamp no write has had yet.
    static std::uint64_t new_stamp();

   private:
    std::vector<std::uint8_t> bytes_;
    std::vector<std::uint64_t> row_stamps_;
    mutable std::vector<std::uint32_t> row_groups_;
    int width_ = 0;
    int group_shift_ = 0;
    std::uint64_t last_stamp_ = 0;
    // The blit that last took the column groups; 0 before any.
    mutable std::uint64_t taken_stamp_ = 0;
    bool raw_access_covered_ = false;
};

class Surface {
   public:
    // surface.cpp
    // Sizes below 1 make an empty surface; rows are padded to 4 bytes.
    Surface(int width, int height, const PixelFormat& format);

    int width() const { return width_; }
    int height() const { return height_; }
    int pitch() const { return pitch_; }
    const PixelFormat& format() const { return format_; }

    // Fails while the surface is lost or already locked. With marked writes
    // the holder reports, through mark_row, every stretch it writes.
    bool lock(SurfaceLock& lock, LockWrites writes = LockWrites::anywhere);
    void unlock();
    // Columns [left, right) of row y, written under a marked lock.
    void mark_row(int y, int left, int right) { pixels_.record_row(y, left, right, lock_stamp_); }
    // Changes whenever row y is written.
    std::uint64_t row_stamp(int y) const { return pixels_.row_stamp(y); }
    // Every row's stamp, row_stamp(y) at index y.
    const std::uint64_t* row_stamps() const { return pixels_.row_stamps(); }
    bool is_lost() const { return lost_; }
    // The screen backend (or a test) loses it; an unrestorable one stays lost.
    void set_lost(bool restorable = true);
    bool restore();
    // Colour fill of the whole surface, or of `area` (cut to the surface) when given.
    bool fill(std::uint32_t colour, const Rect* area = nullptr);
    // Copies `source` (same format) to the top left of `destination`, cut to
    // that rectangle and to this surface; no stretching. When this surface
    // holds what the previous blit of `source` to the same rectangle left,
    // only what `source` recorded since is copied.
    bool blit_from(const Surface& source, const Rect& destination);
    // Swaps the pixels of this front buffer with its attached back buffer.
    bool flip();
    Surface* back_buffer() { return back_; }
    void attach_back_buffer(Surface* back) { back_ = back; }

    // Only palettized surfaces take a palette.
    bool set_palette(const Palette& palette);
    bool has_palette() const { return has_palette_; }
    const Palette& palette() const { return palette_; }

    // font.cpp
    // Writes `text` at (x, y), white on black, in the built-in font, cut to
    // the surface. On a palettized surface white and black are the nearest
    // entries of `palette` (this surface's own when null; 255 and 0 without one).
    bool text_out(int x, int y, std::string_view text, const Palette* palette = nullptr);
    // surface.cpp

    const std::uint8_t* pixels() const { return pixels_.data(); }
    // Counts as writing the whole surface.
    std::uint8_t* pixels() { return pixels_.data(); }
    // The raw pixel value at (x, y), 0 outside the surface.
    std::uint32_t pixel(int x, int y) const;
    // Writes the low bytes of `value` at (x, y); nothing outside the surface.
    void set_pixel(int x, int y, std::uint32_t value);
    // The pixel at (x, y) as 8-bit red, green, blue (through `palette`, or
    // this surface's own, when palettized); black outside the surface.
    void pixel_rgb(int x, int y, const Palette* palette, std::uint8_t rgb[3]) const;

   private:
    void record_text_cells(int x, int y, std::size_t characters);

    // Where this surface's last blit_from left things.
    struct BlitMemo {
        std::uint64_t source_taken = 0;
        Rect destination;
        std::uint64_t written = 0;
    };

    int width_, height_, pitch_;
    PixelFormat format_;
    PixelStore pixels_;
    std::uint64_t lock_stamp_ = 0;
    BlitMemo blit_memo_;
    bool locked_ = false;
    bool lost_ = false;
    bool restorable_ = true;
    bool has_palette_ = false;
    Palette palette_{};
    Surface* back_ = nullptr;
};

}  // namespace tarnwick
