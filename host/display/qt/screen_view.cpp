#include "host/display/qt/screen_view.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QMetaMethod>
#include <QPainter>
#include <QRegion>
#include <QScreen>

#include "host/display/headless_screen.h"

namespace tarnwick {

namespace {

void note_application_state(Qt::ApplicationState state) {
    app_active.store(state == Qt::ApplicationActive ? 1 : 0);
}

QWidget* menu_of(QWidget* top) {
    auto* main = qobject_cast<QMainWindow*>(top);
    return main != nullptr ? main->menuWidget() : nullptr;
}

}  // namespace

ScreenView::ScreenView(QWidget* parent) : QWidget(parent) {
    setFixedSize(view_width, view_height);
    // Every paint covers the whole widget: the picture and black borders.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    note_application_state(QGuiApplication::applicationState());
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, note_application_state);
}

ScreenView::~ScreenView() {
    // The display must not call a screen that is gone.
    if (display_backend() == this) display_shutdown();
}

PixelFormat ScreenView::desktop_format() { return {}; }

std::vector<DisplayMode> ScreenView::display_modes() {
    const QScreen* monitor = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    if (monitor == nullptr) return classic_display_modes(0, 0);
    // The monitor's own mode is in physical pixels, whatever the scale factor.
    const QSize size = monitor->size() * monitor->devicePixelRatio();
    return classic_display_modes(size.width(), size.height());
}

bool ScreenView::set_display_mode(const DisplayMode& mode) {
    // Every listed mode is a surface in memory, shown scaled to the monitor.
    return mode_offered(display_modes(), mode);
}

void ScreenView::restore_display_mode() {}

void ScreenView::enter_full_screen_window() {
    QWidget* top = window();
    if (!full_screen_window_) {
        saved_.geometry = top->geometry();
        saved_.minimum = top->minimumSize();
        saved_.maximum = top->maximumSize();
        if (top->layout() != nullptr) saved_.constraint = top->layout()->sizeConstraint();
        saved_.menu_shown = menu_of(top) != nullptr && !menu_of(top)->isHidden();
    }
    full_screen_window_ = true;
    if (top->layout() != nullptr) top->layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    if (QWidget* menu = menu_of(top)) menu->hide();
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    top->setMinimumSize(0, 0);
    top->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    top->showFullScreen();
    scaled_stale_ = true;
}

void ScreenView::leave_full_screen_window() {
    if (!full_screen_window_) return;
    full_screen_window_ = false;
    QWidget* top = window();
    // Leaving the state first: a resize of a full-screen window would drop the
    // state on our side only, and the window manager would keep it.
    top->showNormal();
    if (QWidget* menu = menu_of(top); menu != nullptr && saved_.menu_shown) menu->show();
    setFixedSize(view_width, view_height);
    if (top != this) {
        top->setMinimumSize(saved_.minimum);
        top->setMaximumSize(saved_.maximum);
    }
    if (top->layout() != nullptr) top->layout()->setSizeConstraint(saved_.constraint);
    top->setGeometry(saved_.geometry);
    scaled_stale_ = true;
}

void ScreenView::show_cursor(bool shown) {
    if (shown)
        window()->unsetCursor();
    else
        window()->setCursor(Qt::BlankCursor);
}

void ScreenView::primary_changed() {
    const Surface* surface = shown_surface();
    if (surface == nullptr || !handoff_.publish(*surface)) return;
    // One queued take serves every frame offered before it runs.
    if (take_queued_.exchange(true)) return;
    // Queued by its meta-method, so that the call record is made and read
    // inside Qt alone: nothing of ours crosses the threads outside our lock.
    static const QMetaMethod take =
        staticMetaObject.method(staticMetaObject.indexOfSlot("take_frame()"));
    take.invoke(this, Qt::QueuedConnection);
}

void ScreenView::take_frame() {
    take_queued_.store(false);
    if (!handoff_.take(shown_)) return;
    scaled_stale_ = true;
    update();
}

void ScreenView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Work in device pixels, so that the picture's edges and its stretched
    // pixels fall on whole pixels at any scale factor.
    const qreal ratio = devicePixelRatioF();
    painter.setTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    const QSize device(qRound(width() * ratio), qRound(height() * ratio));
    const QRect target = fit_picture(shown_.size(), device);
    const QRegion border = QRegion(QRect(QPoint(0, 0), device)).subtracted(target);
    for (const QRect& part : border) painter.fillRect(part, Qt::black);
    if (target.isEmpty()) return;
    if (target.size() == shown_.size()) {
        painter.drawImage(target.topLeft(), shown_);
        return;
    }
    if (scaled_stale_ || scaled_.size() != target.size()) {
        if (scaled_.size() != target.size()) scaled_ = QImage(target.size(), QImage::Format_RGB32);
        scale_nearest(shown_, scaled_);
        scaled_stale_ = false;
    }
    painter.drawImage(target.topLeft(), scaled_);
}

}  // namespace tarnwick
