/*
 * Turns a surface's pixels into 32-bit RGB rows, passes finished pictures from a publishing caller
 * to a taking one, and scales pictures to a screen. publish converts the rows whose stamp has
 * moved into its own image without holding the mutex, then copies those rows into the offered
 * image under it. take copies the rows offered since the last take into the caller's image under
 * the same mutex. Passing on changed rows alone works only while each image keeps its earlier
 * rows.
 */
#include "host/display/qt/screen_image.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace tarnwick {

namespace {

// One colour channel of an RGB format: where its bits sit and how many levels it has.
struct Channel {
    std::uint32_t mask;
    int shift;
    std::uint32_t maximum;

    // A zero mask gets shift 0 and maximum 0, because countr_zero(0) is 32 and shifting a 32-bit
    // value that far is undefined. Mask 0xF800 gives shift 11 and maximum 31.
    explicit Channel(std::uint32_t channel_mask)
        : mask(channel_mask),
          shift(channel_mask == 0 ? 0 : std::countr_zero(channel_mask)),
          maximum(channel_mask == 0 ? 0 : channel_mask >> std::countr_zero(channel_mask)) {}

    // The same stretch to 8 bits as the surfaces' own reading of a pixel.
    std::uint32_t level(std::uint32_t pixel) const {
        if (maximum == 0) return 0;
        // A 5-bit level of 16 becomes 16 * 255 / 31 = 131, and 31 becomes 255. The product is
        // 64-bit because a wide channel times 255 would overflow 32 bits.
        return static_cast<std::uint32_t>(std::uint64_t{(pixel & mask) >> shift} * 255 / maximum);
    }
};

constexpr std::uint32_t OPAQUE = 0xFF000000;

// Converts rows of one surface; built once per picture, not per row.
class RowConverter {
   public:
    // Keeps a reference to the surface, which must outlive the converter, but copies the palette:
    // colours changed later need a new converter.
    explicit RowConverter(const Surface& surface)
        : surface_(surface),
          format_(surface.format()),
          bytes_(bytes_per_pixel(surface.format())),
          red_(format_.red_mask),
          green_(format_.green_mask),
          blue_(format_.blue_mask) {
        palettized_ = (format_.flags & DDPF_PALETTEINDEXED8) != 0;
        rgb_ = !palettized_ && (format_.flags & DDPF_RGB) != 0;
        // The common desktop format needs no arithmetic at all.
        plain_32_ = rgb_ && bytes_ == 4 && format_.red_mask == 0xFF0000 &&
                    format_.green_mask == 0xFF00 && format_.blue_mask == 0xFF;
        if (palettized_)
            for (std::size_t i = 0; i < colours_.size(); ++i) {
                const PaletteEntry& entry = surface.palette()[i];
                colours_[i] = OPAQUE | std::uint32_t{entry.red} << 16 |
                              std::uint32_t{entry.green} << 8 | entry.blue;
            }
    }

    // y is not checked here, so callers keep it within the surface's height; to needs room for a
    // full surface width.
    void convert(int y, std::uint32_t* to) const {
        const int width = surface_.width();
        const std::uint8_t* from =
            surface_.pixels() +
            static_cast<std::size_t>(y) * static_cast<std::size_t>(surface_.pitch());
        if (palettized_) {
            for (int x = 0; x < width; ++x) to[x] = colours_[from[x]];
        } else if (plain_32_) {
            // The pixel's top byte may hold anything; the OR forces it to 0xFF.
            for (int x = 0; x < width; ++x) to[x] = OPAQUE | read_value(from + 4 * x, 4);
        } else if (rgb_) {
            for (int x = 0; x < width; ++x) {
                // At most four bytes are read, since a fifth would be shifted by 32, past the end
                // of the value.
                const std::uint32_t value = read_value(from + x * bytes_, std::min(bytes_, 4));
                to[x] = OPAQUE | red_.level(value) << 16 | green_.level(value) << 8 |
                        blue_.level(value);
            }
        } else {
            std::fill_n(to, width, OPAQUE);
        }
    }

   private:
    // Surfaces store pixels little-endian.
    static std::uint32_t read_value(const std::uint8_t* at, int bytes) {
        std::uint32_t value = 0;
        for (int k = 0; k < bytes; ++k) value |= std::uint32_t{at[k]} << (8 * k);
        return value;
    }

    // Members are initialised in declaration order, so format_ must stay above the channels that
    // read its masks.
    const Surface& surface_;
    PixelFormat format_;
    int bytes_;
    Channel red_, green_, blue_;
    bool palettized_ = false, rgb_ = false, plain_32_ = false;
    std::array<std::uint32_t, 256> colours_{};
};

std::uint32_t* image_row(QImage& image, int y) {
    return reinterpret_cast<std::uint32_t*>(image.scanLine(y));
}

// Both images must share size and format, as the length comes from the source alone.
void copy_row(QImage& to, const QImage& from, int y) {
    std::memcpy(to.scanLine(y), from.constScanLine(y),
                static_cast<std::size_t>(from.bytesPerLine()));
}

}  // namespace

void surface_row_to_rgb32(const Surface& surface, int y, std::uint32_t* to) {
    if (y < 0 || y >= surface.height()) return;
    RowConverter(surface).convert(y, to);
}

// Keeps the picture's proportions and centres it. For 256x224 on 1920x1080, across is 430080 and
// down 276480, so the height fills 1080, the width is 276480 / 224 = 1234 and the left edge 343.
QRect fit_picture(QSize picture, QSize screen) {
    if (picture.isEmpty() || screen.isEmpty()) return {};
    const qint64 across = qint64{screen.width()} * picture.height();
    const qint64 down = qint64{screen.height()} * picture.width();
    // Whichever side the screen runs out of first sets the scale.
    const int width = across <= down ? screen.width() : static_cast<int>(down / picture.height());
    const int height =
        across <= down ? static_cast<int>(across / picture.width()) : screen.height();
    return {(screen.width() - width) / 2, (screen.height() - height) / 2, width, height};
}

// Rounds down, so at below target_size stays below source_size: two source pixels over five
// targets give 0, 0, 0, 1, 1.
int nearest_source(int at, int target_size, int source_size) {
    if (target_size <= 0) return 0;
    return static_cast<int>(qint64{at} * source_size / target_size);
}

void scale_nearest(const QImage& source, QImage& target) {
    const int width = target.width(), height = target.height();
    if (source.isNull() || width <= 0 || height <= 0) return;
    std::vector<int> columns(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x)
        columns[static_cast<std::size_t>(x)] = nearest_source(x, width, source.width());
    // Matches no source row, so the first target row is always built from the source and row y - 1
    // is never read at y = 0.
    int last_row = -1;
    for (int y = 0; y < height; ++y) {
        const int row = nearest_source(y, height, source.height());
        std::uint32_t* to = image_row(target, y);
        if (row == last_row) {
            // The same source row again: a copy of the target row above.
            std::memcpy(to, target.constScanLine(y - 1), static_cast<std::size_t>(width) * 4);
            continue;
        }
        const auto* from = reinterpret_cast<const std::uint32_t*>(source.constScanLine(row));
        for (int x = 0; x < width; ++x) to[x] = from[columns[static_cast<std::size_t>(x)]];
        last_row = row;
    }
}

bool FrameHandoff::publish(const Surface& surface) {
    const int width = surface.width(), height = surface.height();
    if (width <= 0 || height <= 0) return false;
    if (converted_.width() != width || converted_.height() != height) {
        converted_ = QImage(width, height, QImage::Format_RGB32);
        // Stamps start at 1, so every row counts as changed.
        stamps_.assign(static_cast<std::size_t>(height), 0);
    }
    converted_rows_.assign(static_cast<std::size_t>(height), 0);
    const RowConverter converter(surface);
    bool changed = false;
    for (int y = 0; y < height; ++y) {
        const std::uint64_t stamp = surface.row_stamp(y);
        if (stamp == stamps_[static_cast<std::size_t>(y)]) continue;
        stamps_[static_cast<std::size_t>(y)] = stamp;
        converter.convert(y, image_row(converted_, y));
        converted_rows_[static_cast<std::size_t>(y)] = 1;
        changed = true;
    }
    // An earlier picture not yet taken stays on offer, as fresh_ is left alone.
    if (!changed) return false;
    const std::lock_guard<std::mutex> hold(mutex_);
    if (offered_.size() != converted_.size()) {
        // A deep copy: sharing the pixels would make the next row write detach and copy the whole
        // image.
        offered_ = converted_.copy();
        offered_rows_.assign(static_cast<std::size_t>(height), 1);
    } else {
        for (int y = 0; y < height; ++y) {
            if (converted_rows_[static_cast<std::size_t>(y)] == 0) continue;
            copy_row(offered_, converted_, y);
            // Flags add up until take clears them: if row 3 changes in one publish and row 7 in
            // the next, a single take copies both.
            offered_rows_[static_cast<std::size_t>(y)] = 1;
        }
    }
    fresh_ = true;
    return true;
}

// The caller should pass the same, unaltered image each time, because rows not flagged are assumed
// to hold the last picture taken. A different size or format gets a full copy.
bool FrameHandoff::take(QImage& image) {
    const std::lock_guard<std::mutex> hold(mutex_);
    if (!fresh_) return false;
    fresh_ = false;
    if (image.size() != offered_.size() || image.format() != offered_.format()) {
        image = offered_.copy();
    } else {
        for (int y = 0; y < offered_.height(); ++y)
            if (offered_rows_[static_cast<std::size_t>(y)] != 0) copy_row(image, offered_, y);
    }
    // Cleared while the mutex is still held; otherwise a row flagged by a publish in between would
    // be lost.
    std::fill(offered_rows_.begin(), offered_rows_.end(), 0);
    return true;
}

}  // namespace tarnwick
