// The desktop screen: a widget of exactly 320 x 240 device-independent
// pixels that shows the primary surface, and the full-screen window styling.
#pragma once

#include <QWidget>

#include "host/display/display.h"

namespace tarnwick {

class ScreenView final : public QWidget, public ScreenBackend {
    Q_OBJECT
   public:
    explicit ScreenView(QWidget* parent = nullptr);
    ~ScreenView() override;

    PixelFormat desktop_format() override;
    std::vector<DisplayMode> display_modes() override;
    bool set_display_mode(const DisplayMode& mode) override;
    void restore_display_mode() override;
    void enter_full_screen_window() override;
    void leave_full_screen_window() override;
    void show_cursor(bool shown) override;
    // Emulation thread: copies the shown surface and asks for a repaint.
    void primary_changed() override;
};

}  // namespace tarnwick
