/*
 * Hands an address to the installed opener only after it passes the web address check; a refused
 * address and a missing opener both answer false.
 */
#include "platform/open_url.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <string_view>

namespace tarnwick {

namespace {

// The desktop's opener; null opens nothing.
std::atomic<UrlOpener> url_opener{nullptr};

// `prefix` must be lower case, since only `text` is lowered.
bool starts_with_ignoring_case(const std::string& text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char wanted, char found) {
        return wanted == std::tolower(static_cast<unsigned char>(found));
    });
}

bool plain_character(char c) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes from 0x80 up pass, so UTF-8 text is accepted.
    return byte > 0x20 && byte != 0x7F;
}

}  // namespace

bool is_web_address(const std::string& address) {
    std::size_t scheme_length = 0;
    if (starts_with_ignoring_case(address, "http://")) scheme_length = 7;
    if (starts_with_ignoring_case(address, "https://")) scheme_length = 8;
    if (scheme_length == 0 || address.size() == scheme_length) return false;
    return std::all_of(address.begin(), address.end(), plain_character);
}

bool open_url(const std::string& address) {
    if (!is_web_address(address)) return false;
    const UrlOpener opener = url_opener.load(std::memory_order_acquire);
    return opener != nullptr && opener(address);
}

void set_url_opener(UrlOpener opener) { url_opener.store(opener, std::memory_order_release); }

}  // namespace tarnwick
