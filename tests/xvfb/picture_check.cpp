// Checks screenshots that the X server wrote (xwd's format) against the
// headless runner's pictures. The end-to-end desktop test calls it:
//
//   picture_check png SHOT OUT.png                      the screenshot as a PNG, to look at
//   picture_check find SHOT REF SCALE L T W H           where REF's origin lies in SHOT, when
//                                                       REF's area (L,T,W,H), each pixel a SCALE
//                                                       x SCALE block, appears there exactly
//   picture_check same SHOT REF SCALE X Y L T W H       REF's area, stretched, at origin (X,Y)
//   picture_check differ SHOT1 SHOT2 X Y W H            the two screenshots differ in the area
//   picture_check blocks SHOT X Y W H                   every 2 x 2 block is one colour, and
//                                                       neighbouring blocks differ somewhere
//   picture_check fit SHOT REF L T W H                  REF fills SHOT scaled to fit with its
//                                                       aspect kept, black borders, sampled by
//                                                       nearest neighbour over REF's area
//   picture_check fps SHOT X Y [SCALE]                  the counter figure at (X,Y), in the
//                                                       program's own font, each pixel a
//                                                       SCALE x SCALE block (default 1)
//
// Exit status 0 when the check holds, 1 when it does not, 2 for a bad call.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/display/surface.h"

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // 0xRRGGBB

    std::uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
    bool holds(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

[[noreturn]] void fail_call(const std::string& why) {
    std::fprintf(stderr, "picture_check: %s\n", why.c_str());
    std::exit(2);
}

std::uint32_t big_endian(const std::vector<unsigned char>& bytes, std::size_t at) {
    if (at + 4 > bytes.size()) fail_call("truncated screenshot");
    return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
           std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

// The 8-bit level of one channel of a true-colour pixel.
std::uint32_t channel(std::uint32_t value, std::uint32_t mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    const std::uint32_t maximum = mask >> shift;
    return ((value & mask) >> shift) * 255 / maximum;
}

// xwd's dump: a header of big-endian words, the window name, the colour
// map, then the rows. Only true-colour ZPixmap dumps (what Xvfb gives) are read.
Picture read_xwd(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)),
                                           std::istreambuf_iterator<char>());
    if (bytes.size() < 100) fail_call("not a screenshot: " + path);
    auto word = [&](int index) { return big_endian(bytes, static_cast<std::size_t>(index) * 4); };
    const std::uint32_t header_size = word(0), format = word(2), width = word(4), height = word(5),
                        byte_order = word(7), bits_per_pixel = word(11), bytes_per_line = word(12),
                        red_mask = word(14), green_mask = word(15), blue_mask = word(16),
                        colours = word(19);
    if (format != 2 || (bits_per_pixel != 32 && bits_per_pixel != 24))
        fail_call("unsupported screenshot format in " + path);
    const std::size_t start = header_size + std::size_t{colours} * 12;
    if (start + std::size_t{bytes_per_line} * height > bytes.size()) fail_call("truncated " + path);
    Picture picture{static_cast<int>(width), static_cast<int>(height), {}};
    picture.pixels.resize(std::size_t{width} * height);
    const std::uint32_t bytes_per_pixel = bits_per_pixel / 8;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const unsigned char* p = &bytes[start + y * bytes_per_line + x * bytes_per_pixel];
            std::uint32_t value = 0;
            for (std::uint32_t k = 0; k < bytes_per_pixel; ++k) {
                const std::uint32_t shift = byte_order == 0 ? 8 * k : 8 * (bytes_per_pixel - 1 - k);
                value |= std::uint32_t{p[k]} << shift;
            }
            picture.pixels[std::size_t{y} * width + x] = channel(value, red_mask) << 16 |
                                                         channel(value, green_mask) << 8 |
                                                         channel(value, blue_mask);
        }
    return picture;
}

Picture read_png(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) fail_call("cannot read " + path);
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr))
        fail_call("cannot decode " + path);
    Picture picture{static_cast<int>(image.width), static_cast<int>(image.height), {}};
    picture.pixels.resize(bytes.size() / 3);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i)
        picture.pixels[i] = std::uint32_t{bytes[3 * i]} << 16 |
                            std::uint32_t{bytes[3 * i + 1]} << 8 | bytes[3 * i + 2];
    return picture;
}

bool write_png(const Picture& picture, const std::string& path) {
    std::vector<unsigned char> bytes;
    bytes.reserve(picture.pixels.size() * 3);
    for (const std::uint32_t pixel : picture.pixels) {
        bytes.push_back(static_cast<unsigned char>(pixel >> 16));
        bytes.push_back(static_cast<unsigned char>(pixel >> 8));
        bytes.push_back(static_cast<unsigned char>(pixel));
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr) != 0;
}

struct Area {
    int left, top, width, height;
};

// Mismatching pixels of `ref`'s area, stretched by `scale`, with ref's origin at (x, y).
long mismatches(const Picture& shot, const Picture& ref, int scale, int x, int y, const Area& area,
                long give_up = -1) {
    long count = 0;
    for (int row = area.top; row < area.top + area.height; ++row)
        for (int column = area.left; column < area.left + area.width; ++column)
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx) {
                    const int sx = x + column * scale + dx, sy = y + row * scale + dy;
                    if (!shot.holds(sx, sy) || shot.at(sx, sy) != ref.at(column, row)) {
                        if (++count == give_up) return count;
                    }
                }
    return count;
}

int find(const Picture& shot, const Picture& ref, int scale, const Area& area) {
    for (int y = -area.top * scale; y + (area.top + area.height) * scale <= shot.height; ++y)
        for (int x = -area.left * scale; x + (area.left + area.width) * scale <= shot.width; ++x)
            if (mismatches(shot, ref, scale, x, y, area, 1) == 0) {
                std::printf("%d %d\n", x, y);
                return 0;
            }
    std::fprintf(stderr, "the reference area is nowhere in the screenshot\n");
    return 1;
}

int differ(const Picture& first, const Picture& second, const Area& area) {
    for (int y = area.top; y < area.top + area.height; ++y)
        for (int x = area.left; x < area.left + area.width; ++x)
            if (first.holds(x, y) && second.holds(x, y) && first.at(x, y) != second.at(x, y))
                return 0;
    std::fprintf(stderr, "the two screenshots are the same in that area\n");
    return 1;
}

int blocks(const Picture& shot, const Area& area) {
    bool varied = false;
    for (int y = area.top; y + 1 < area.top + area.height; y += 2)
        for (int x = area.left; x + 1 < area.left + area.width; x += 2) {
            const std::uint32_t colour = shot.at(x, y);
            if (shot.at(x + 1, y) != colour || shot.at(x, y + 1) != colour ||
                shot.at(x + 1, y + 1) != colour) {
                std::fprintf(stderr, "the 2 x 2 block at (%d, %d) is not one colour\n", x, y);
                return 1;
            }
            if (x + 2 < area.left + area.width && shot.at(x + 2, y) != colour) varied = true;
        }
    if (!varied) std::fprintf(stderr, "no two neighbouring blocks differ\n");
    return varied ? 0 : 1;
}

int nearest(int at, int target, int source) {
    return static_cast<int>(static_cast<long long>(at) * source / target);
}

int fit(const Picture& shot, const Picture& ref, const Area& area) {
    // The largest rectangle of the picture's shape, centred.
    const long long across = 1LL * shot.width * ref.height, down = 1LL * shot.height * ref.width;
    const int width = across <= down ? shot.width : static_cast<int>(down / ref.height);
    const int height = across <= down ? static_cast<int>(across / ref.width) : shot.height;
    const int left = (shot.width - width) / 2, top = (shot.height - height) / 2;
    long wrong_border = 0, wrong_picture = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            const bool inside = x >= left && x < left + width && y >= top && y < top + height;
            if (!inside) {
                wrong_border += shot.at(x, y) != 0 ? 1 : 0;
                continue;
            }
            const int column = nearest(x - left, width, ref.width);
            const int row = nearest(y - top, height, ref.height);
            if (column < area.left || column >= area.left + area.width || row < area.top ||
                row >= area.top + area.height)
                continue;
            wrong_picture += shot.at(x, y) != ref.at(column, row) ? 1 : 0;
        }
    std::printf(
        "picture at (%d, %d) size %d x %d; %ld border pixels not black, %ld picture "
        "pixels wrong\n",
        left, top, width, height, wrong_border, wrong_picture);
    return wrong_border == 0 && wrong_picture == 0 ? 0 : 1;
}

// The figure of the counter: up to five characters of the built-in font,
// white on black, read cell by cell against the font drawn by the surfaces.
int fps(const tarnwick::Surface& glyphs, const Picture& shot, int x, int y, int scale) {
    std::string figure;
    for (int cell = 0; cell < 5; ++cell) {
        char found = 0;
        for (char digit = '0'; digit <= '9' + 1 && found == 0; ++digit) {
            const char character = digit <= '9' ? digit : ' ';
            const int glyph = digit <= '9' ? digit - '0' : 10;
            bool same = true;
            for (int row = 0; row < tarnwick::FONT_CELL_HEIGHT && same; ++row)
                for (int column = 0; column < tarnwick::FONT_CELL_WIDTH && same; ++column) {
                    const int sx = x + (cell * tarnwick::FONT_CELL_WIDTH + column) * scale;
                    const int sy = y + row * scale;
                    const bool lit = shot.holds(sx, sy) && shot.at(sx, sy) == 0xFFFFFF;
                    const bool drawn =
                        glyphs.pixel(glyph * tarnwick::FONT_CELL_WIDTH + column, row) != 0;
                    same = lit == drawn;
                }
            if (same) found = character;
        }
        if (found == 0) {
            std::fprintf(stderr, "cell %d of the counter is no digit\n", cell);
            return 1;
        }
        if (found != ' ') figure += found;
    }
    if (figure.empty()) return 1;
    std::printf("%s\n", figure.c_str());
    return 0;
}

int number(const char* text) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != 0) fail_call(std::string("not a number: ") + text);
    return static_cast<int>(value);
}

Area area_at(char** argv) {
    return {number(argv[0]), number(argv[1]), number(argv[2]), number(argv[3])};
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "png" && argc == 4) return write_png(read_xwd(argv[2]), argv[3]) ? 0 : 1;
    if (command == "find" && argc == 9)
        return find(read_xwd(argv[2]), read_png(argv[3]), number(argv[4]), area_at(argv + 5));
    if (command == "same" && argc == 11) {
        const long wrong = mismatches(read_xwd(argv[2]), read_png(argv[3]), number(argv[4]),
                                      number(argv[5]), number(argv[6]), area_at(argv + 7));
        if (wrong != 0) std::fprintf(stderr, "%ld pixels differ from the reference\n", wrong);
        return wrong == 0 ? 0 : 1;
    }
    if (command == "differ" && argc == 8)
        return differ(read_xwd(argv[2]), read_xwd(argv[3]), area_at(argv + 4));
    if (command == "blocks" && argc == 7) return blocks(read_xwd(argv[2]), area_at(argv + 3));
    if (command == "fit" && argc == 8)
        return fit(read_xwd(argv[2]), read_png(argv[3]), area_at(argv + 4));
    if (command == "fps" && (argc == 5 || argc == 6)) {
        // Digits 0-9 and a blank, white on black, as the presenter draws them.
        tarnwick::Surface glyphs(11 * tarnwick::FONT_CELL_WIDTH, tarnwick::FONT_CELL_HEIGHT, {});
        glyphs.text_out(0, 0, "0123456789 ");
        return fps(glyphs, read_xwd(argv[2]), number(argv[3]), number(argv[4]),
                   argc == 6 ? number(argv[5]) : 1);
    }
    fail_call("unknown call; see the comment at the top of picture_check.cpp");
}
