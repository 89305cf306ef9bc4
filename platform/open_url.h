// Opening a web page in the desktop's browser. Only http:// and https://
// addresses are handed on: the address comes from a settings file anyone
// can edit, and other schemes could start programs or open local files.
#pragma once

#include <string>

namespace tarnwick {

// Hands a checked address to the desktop; true when the desktop took it.
using UrlOpener = bool (*)(const std::string& address);

// open_url.cpp
// Whether `address` is an http:// or https:// address with something after
// the scheme and no blank or control character.
bool is_web_address(const std::string& address);
// Window thread: opens `address` through the installed opener when it is a
// web address; anything else opens nothing. True when it was opened.
bool open_url(const std::string& address);
// Installs the desktop's opener (null: nothing is ever opened).
void set_url_opener(UrlOpener opener);

}  // namespace tarnwick
