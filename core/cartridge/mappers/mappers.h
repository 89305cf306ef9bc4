// Set-ups, write handlers and hooks of every mapper family, one file each.
#pragma once

#include <cstdint>

namespace tarnwick {

}  // namespace tarnwick
