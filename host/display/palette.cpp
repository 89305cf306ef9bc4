// The host palette: the 64 NES colours, then two repeats so that a
// frame-buffer byte with bit 7 set (opaque background) shows the same colour.
#include <array>

#include "host/display/display.h"

namespace tarnwick {

namespace {

// The Windows palette-entry flag that asks for a colour to get its own system palette slot instead
// of being matched to an existing one.
constexpr std::uint8_t PC_NOCOLLAPSE = 4;

struct Colour {
    std::uint8_t red, green, blue;
};

// Colour index $00-$3F.
constexpr std::array<Colour, 64> nes_colours{{
    {117, 117, 117}, {39, 27, 143},   {0, 0, 171},     {71, 0, 159},     // $00
    {143, 0, 119},   {171, 0, 19},    {167, 0, 0},     {127, 11, 0},     // $04
    {67, 47, 0},     {0, 71, 0},      {0, 81, 0},      {0, 63, 23},      // $08
    {27, 63, 95},    {0, 0, 0},       {0, 0, 0},       {0, 0, 0},        // $0C
    {188, 188, 188}, {0, 115, 239},   {35, 59, 239},   {131, 0, 243},    // $10
    {191, 0, 191},   {231, 0, 91},    {219, 43, 0},    {203, 79, 15},    // $14
    {139, 115, 0},   {0, 151, 0},     {0, 171, 0},     {0, 147, 59},     // $18
    {0, 131, 139},   {0, 0, 0},       {0, 0, 0},       {0, 0, 0},        // $1C
    {255, 255, 255}, {63, 191, 255},  {95, 151, 255},  {167, 139, 253},  // $20
    {247, 123, 255}, {255, 119, 183}, {255, 119, 99},  {255, 155, 59},   // $24
    {243, 191, 63},  {131, 211, 19},  {79, 223, 75},   {88, 248, 152},   // $28
    {0, 235, 219},   {0, 0, 0},       {0, 0, 0},       {0, 0, 0},        // $2C
    {255, 255, 255}, {171, 231, 255}, {199, 215, 255}, {215, 203, 255},  // $30
    {255, 199, 255}, {255, 199, 219}, {255, 191, 179}, {255, 219, 171},  // $34
    {255, 231, 163}, {227, 255, 163}, {171, 243, 191}, {179, 255, 207},  // $38
    {159, 255, 243}, {0, 0, 0},       {0, 0, 0},       {0, 0, 0},        // $3C
}};

constexpr Palette build_nes_palette() {
    Palette palette{};
    // 192 is three runs of the 64 colours. Byte $96 is 150, and 150 % 64 = 22, so it shows colour
    // $16 (219, 43, 0), just as bytes $16 and $56 do.
    for (std::size_t i = 0; i < 192; ++i) {
        const Colour& colour = nes_colours[i % 64];
        palette[i] = {colour.red, colour.green, colour.blue, PC_NOCOLLAPSE};
    }
    // Bytes $C0-$FF get no fourth repeat: they are black, with no flag set.
    for (std::size_t i = 192; i < 256; ++i) palette[i] = {0, 0, 0, 0};
    return palette;
}

}  // namespace

const Palette nes_palette = build_nes_palette();

}  // namespace tarnwick
