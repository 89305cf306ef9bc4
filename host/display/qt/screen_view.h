// The desktop screen: a widget of exactly 320 x 240 device-independent
// pixels that shows the primary surface, and the full-screen window styling.
#pragma once

#include <QImage>
#include <QLayout>
#include <QRect>
#include <QWidget>
#include <atomic>

#include "host/display/display.h"
#include "host/display/qt/screen_image.h"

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

    // Window thread: the picture painted now (empty before the first frame).
    const QImage& shown_image() const { return shown_; }

   protected:
    void paintEvent(QPaintEvent* event) override;

   private slots:
    // Window thread: takes the frame primary_changed offered and repaints.
    void take_frame();

   private:
    FrameHandoff handoff_;
    // A take_frame is queued and has not started yet.
    std::atomic<bool> take_queued_{false};
    QImage shown_;
    // shown_ stretched to the device pixels it covers; stale after a new frame.
    QImage scaled_;
    bool scaled_stale_ = true;

    // The framed window as it was before full screen.
    struct SavedWindow {
        QRect geometry;
        QSize minimum, maximum;
        QLayout::SizeConstraint constraint = QLayout::SetDefaultConstraint;
        bool menu_shown = false;
    };
    SavedWindow saved_;
    bool full_screen_window_ = false;
};

}  // namespace tarnwick
