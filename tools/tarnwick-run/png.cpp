/*
 * Encodes a captured RGB picture as a PNG onto a stream the caller has opened and goes on owning.
 */
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/tarnwick-run/capture.h"

namespace tarnwick {

bool write_png(std::FILE* file, const RgbPicture& picture, std::string& error) {
    if (picture.width <= 0 || picture.height <= 0) {
        error = "there is no picture to write";
        return false;
    }
    // The simplified API keeps libpng's longjmp error handling on its side.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGB;
    // The zero asks for no conversion to 8 bits. The row stride is three bytes a pixel without
    // padding, so a width of 256 gives 768.
    const bool encoded = png_image_write_to_stdio(&image, file, 0, picture.pixels.data(),
                                                  picture.width * 3, nullptr) != 0;
    if (!encoded) error = image.message[0] != '\0' ? image.message : "libpng failed";
    png_image_free(&image);
    return encoded;
}

}  // namespace tarnwick
