// Placeholder until the settings file is built: every key reads as its default.
#include "shell/settings.h"

namespace tarnwick {

std::string read_setting(const std::string&, const std::string&, const std::string& default_value,
                         const std::string&) {
    return default_value;
}
bool write_setting(const std::string&, const std::string&, const std::string&, const std::string&) {
    return false;
}

}  // namespace tarnwick
