// Menu 128: the main window's menu bar, popup by popup, item by item.
// The command numbers are what the window dispatches on; an item with
// command 0 is a separator.
#pragma once

#include <span>

namespace tarnwick {

constexpr int ID_APP_EXIT = 32771;
constexpr int ID_NES_LOAD_ROM = 32779;
constexpr int ID_HELP_QUICKIE = 32782;
constexpr int ID_APP_ABOUT = 32783;
constexpr int ID_HELP_WEB_PAGE = 32800;
constexpr int ID_NES_FREE_ROM = 32802;
constexpr int ID_NES_FULL_SCREEN = 32813;
constexpr int ID_CONFIG_VIDEO = 32814;
constexpr int ID_NES_PAUSE = 32816;
constexpr int ID_NES_RESET = 32817;
constexpr int ID_GOODIES_ROM_INFO = 32818;
constexpr int ID_CONFIG_OPTIONS = 32820;
constexpr int ID_DEBUG_WINDOW = 32822;
constexpr int ID_CONFIG_JOYSTICK = 32823;

constexpr int MENU_SEPARATOR = 0;

struct MenuItem {
    int command;       // MENU_SEPARATOR for a separator
    const char* text;  // '&' marks the mnemonic
};

struct MenuPopup {
    const char* text;
    std::span<const MenuItem> items;
};

// clang-format off
inline constexpr MenuItem nes_menu_items[] = {
    {ID_NES_LOAD_ROM, "&Load ROM"},
    {ID_NES_FREE_ROM, "&Free ROM"},
    {MENU_SEPARATOR, ""},
    {ID_NES_FULL_SCREEN, "F&ull Screen"},
    {MENU_SEPARATOR, ""},
    {ID_NES_PAUSE, "&Pause"},
    {ID_NES_RESET, "&Reset"},
    {MENU_SEPARATOR, ""},
    {ID_APP_EXIT, "E&xit"},
};
// clang-format on
inline constexpr MenuItem configuration_menu_items[] = {
    {ID_CONFIG_VIDEO, "&Video"},
    {ID_CONFIG_JOYSTICK, "&Joystick Config"},
    {ID_CONFIG_OPTIONS, "&Options"},
};
inline constexpr MenuItem debug_menu_items[] = {{ID_DEBUG_WINDOW, "&Debug Window"}};
inline constexpr MenuItem goodies_menu_items[] = {{ID_GOODIES_ROM_INFO, "&ROM Info"}};
inline constexpr MenuItem help_menu_items[] = {
    {ID_HELP_QUICKIE, "&Help"},
    {MENU_SEPARATOR, ""},
    {ID_HELP_WEB_PAGE, "Tarnwick on the &Web"},
    {MENU_SEPARATOR, ""},
    {ID_APP_ABOUT, "&About..."},
};

inline constexpr MenuPopup menu_128[] = {
    {"&NES", nes_menu_items},     {"&Configuration", configuration_menu_items},
    {"&Debug", debug_menu_items}, {"&Goodies", goodies_menu_items},
    {"&Help", help_menu_items},
};

}  // namespace tarnwick
