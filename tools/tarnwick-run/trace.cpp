/*
 * Formats one fixed-width line per traced instruction into a shared static buffer and writes it to
 * the attached file when the buffer is full or flushed. trace_attach starts afresh, trace_line
 * appends, and trace_flush reports whether any write since attaching failed. The state has no
 * lock, so calls must not overlap.
 */
#include <array>
#include <cstring>

#include "tools/tarnwick-run/session.h"

namespace tarnwick {

namespace {

// A trace can run to millions of lines: they are gathered here and written
// in large pieces rather than one formatted call each.
constexpr std::size_t trace_buffer_size = 1 << 20;
// The exact length of a line, newline included, so the room check in trace_line covers it.
constexpr std::size_t trace_line_size = 32;  // "C000  A:00 X:00 Y:00 P:24 SP:FD\n"

std::FILE* trace_file = nullptr;
std::array<char, trace_buffer_size> trace_buffer;
std::size_t trace_used = 0;
bool trace_error = false;

constexpr char hex_digits[] = "0123456789ABCDEF";

// Highest digit first, padded with zeros: 0x0A with two digits gives "0A". No terminator is
// written.
char* put_hex(char* out, unsigned value, int digits) {
    for (int i = digits - 1; i >= 0; --i)
        out[digits - 1 - i] = hex_digits[(value >> (4 * i)) & 0xF];
    return out + digits;
}

char* put_text(char* out, const char* text) {
    const std::size_t length = std::strlen(text);
    std::memcpy(out, text, length);
    return out + length;
}

void write_out() {
    if (trace_used != 0 &&
        std::fwrite(trace_buffer.data(), 1, trace_used, trace_file) != trace_used)
        trace_error = true;
    // Emptied even after a failed write, so the next line has room; trace_error remembers the
    // failure.
    trace_used = 0;
}

}  // namespace

// Drops lines still buffered, so trace_flush must come first.
void trace_attach(std::FILE* file) {
    trace_file = file;
    trace_used = 0;
    trace_error = false;
}

void trace_line(std::uint16_t pc, std::uint8_t a, std::uint8_t x, std::uint8_t y, std::uint8_t p,
                std::uint8_t s) {
    if (trace_file == nullptr) return;
    // The buffer holds exactly 32768 lines; the next one triggers the write.
    if (trace_buffer.size() - trace_used < trace_line_size) write_out();
    char* out = trace_buffer.data() + trace_used;
    out = put_hex(out, pc, 4);
    out = put_text(out, "  A:");
    out = put_hex(out, a, 2);
    out = put_text(out, " X:");
    out = put_hex(out, x, 2);
    out = put_text(out, " Y:");
    out = put_hex(out, y, 2);
    out = put_text(out, " P:");
    out = put_hex(out, p, 2);
    out = put_text(out, " SP:");
    out = put_hex(out, s, 2);
    *out++ = '\n';
    trace_used = static_cast<std::size_t>(out - trace_buffer.data());
}

bool trace_flush() {
    if (trace_file == nullptr) return true;
    write_out();
    if (std::fflush(trace_file) != 0) trace_error = true;
    return !trace_error;
}

}  // namespace tarnwick
