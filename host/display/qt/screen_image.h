// What the desktop screen shows of a surface: its pixels as a QImage, handed
// from the emulation thread to the window thread, and where the picture lands
// on a screen of another size.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <mutex>
#include <vector>

#include "host/display/surface.h"

namespace tarnwick {

// Row y of `surface` as 0xFFRRGGBB values, `surface.width()` of them: through
// the surface's palette when palettized, by the masks when RGB (each channel
// stretched to 8 bits as Surface::pixel_rgb does); black in any other format.
void surface_row_to_rgb32(const Surface& surface, int y, std::uint32_t* to);

// The largest rectangle of `picture`'s shape that fits in `screen`, centred,
// in whole pixels; the rest of the screen is border. Empty for an empty picture.
QRect fit_picture(QSize picture, QSize screen);

// The picture column (or row) that nearest-neighbour sampling shows at
// position `at` of a target span `target_size` pixels long.
int nearest_source(int at, int target_size, int source_size);

// Fills `target` (any size, 32-bit) with `source` stretched by nearest-neighbour
// sampling: each target pixel takes exactly one source pixel, never a blend.
void scale_nearest(const QImage& source, QImage& target);

// Hands the pictures of one surface over from the emulation thread to the
// window thread. The emulation thread converts only rows whose stamp moved;
// the lock is held only while changed rows are copied in or out, never while
// either side converts or paints.
class FrameHandoff {
   public:
    // Emulation thread: converts what changed since the last call and offers
    // it; false (nothing offered) when no row of the surface changed.
    bool publish(const Surface& surface);
    // Window thread: brings `image` up to the latest offered picture; false
    // when nothing was offered since the last take.
    bool take(QImage& image);

   private:
    // Emulation thread only.
    QImage converted_;
    std::vector<std::uint64_t> stamps_;
    std::vector<char> converted_rows_;
    // Under the lock.
    std::mutex mutex_;
    QImage offered_;
    std::vector<char> offered_rows_;
    bool fresh_ = false;
};

}  // namespace tarnwick
