#include "shell/main_frame.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QIcon>
#include <QLayout>
#include <QMenuBar>
#include <QSocketNotifier>

#include "core/ppu/renderer.h"
#include "core/seam.h"
#include "host/display/display.h"
#include "host/display/presenter.h"
#include "host/display/qt/screen_view.h"
#include "host/input/input.h"
#include "host/input/qt/qt_keyboard.h"
#include "host/input/sdl/sdl_joystick.h"
#include "platform/message_box.h"
#include "platform/open_url.h"
#include "resources/menu.h"
#include "resources/strings.h"
#include "shell/desktop_services.h"
#include "shell/shell_state.h"

// The icon is compiled into the shell's static library, whose resource
// initialiser the linker drops unless something refers to it.
static void init_shell_resources() { Q_INIT_RESOURCE(tarnwick); }

namespace tarnwick {

namespace {

constexpr std::size_t STRING_LIMIT = 255;

std::string load_string(int id) {
    return std::string(string_table_entry(id).substr(0, STRING_LIMIT));
}

void record_activation(Qt::ApplicationState state) {
    app_active.store(state == Qt::ApplicationActive ? 1 : 0);
}

}  // namespace

class CMainFrame::BusyScope {
   public:
    explicit BusyScope(CMainFrame& frame) : frame_(frame) { ++frame_.busy_depth_; }
    ~BusyScope() {
        if (--frame_.busy_depth_ != 0 || !frame_.close_pending_) return;
        frame_.close_pending_ = false;
        QMetaObject::invokeMethod(&frame_, &QWidget::close, Qt::QueuedConnection);
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

   private:
    CMainFrame& frame_;
};

CMainFrame::CMainFrame(const QString& start_rom) : start_rom_(start_rom) {
    // A caption with the system menu and minimize only: no sizing, no maximize.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    init_shell_resources();
    // The application's icon, so that the dialogs and message boxes show it too.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/tarnwick.png")));
    setWindowIcon(QApplication::windowIcon());
    setAcceptDrops(false);
    view_ = new ScreenView(this);
    setCentralWidget(view_);
    // The window takes the size of the picture plus the menu bar, and keeps it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    build_menu();
    keyboard_ = std::make_unique<QtKeyboard>(this);
    handler_ = [this](const WindowRequest& request) { return serve_request(request); };
    set_message_box_owner(this);
    set_message_box_backend(qt_message_box);
    set_url_opener(qt_open_url);
    attach_channel();
    set_defaults();
    set_title(title_prefix + title_platform);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, record_activation);
    QMetaObject::invokeMethod(this, &CMainFrame::start_up, Qt::QueuedConnection);
}

CMainFrame::~CMainFrame() {
    tear_down();
    if (wake_fd_ >= 0) ::close(wake_fd_);
}

QAction* CMainFrame::command_action(int command) const {
    const auto found = actions_.find(command);
    return found == actions_.end() ? nullptr : found->second;
}

// No shortcuts: the frame-end poll reads the keyboard itself.
void CMainFrame::build_menu() {
    for (const MenuPopup& popup : menu_128) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(popup.text));
        for (const MenuItem& item : popup.items) {
            if (item.command == MENU_SEPARATOR) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(QString::fromUtf8(item.text));
            action->setMenuRole(QAction::NoRole);
            const int command = item.command;
            connect(action, &QAction::triggered, this, [this, command] { on_command(command); });
            actions_[command] = action;
        }
    }
}

void CMainFrame::set_defaults() {
    fullscreen_width = 320;
    fullscreen_height = 240;
    fullscreen_bpp = 8;
    fullscreen_refresh = 0;
    fullscreen_mode_index = 1;
    pause_flag.store(0);
    show_sprites.store(1);
    show_background.store(1);
    show_fps.store(1);
    choose_processor_variants();
    title_prefix = load_string(IDS_TITLE_PREFIX);
    title_platform = load_string(IDS_TITLE_PLATFORM);
    paused_suffix = load_string(IDS_PAUSED_SUFFIX);
}

void CMainFrame::set_title(const std::string& title) {
    title_text = title;
    setWindowTitle(QString::fromStdString(title));
}

std::string CMainFrame::running_title() const { return title_prefix + rom_name; }

// The emulation thread's requests wake the event loop through an eventfd: a
// wake-up carries no data, so nothing of ours crosses threads outside the
// channel's own lock.
void CMainFrame::attach_channel() {
    wake_fd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake_fd_ >= 0) {
        wake_notifier_ = new QSocketNotifier(wake_fd_, QSocketNotifier::Read, this);
        connect(wake_notifier_, &QSocketNotifier::activated, this, &CMainFrame::serve_channel);
        const int fd = wake_fd_;
        window_channel_attach([fd] {
            const std::uint64_t one = 1;
            [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
        });
        return;
    }
    window_channel_attach([this] {
        QMetaObject::invokeMethod(this, &CMainFrame::serve_channel, Qt::QueuedConnection);
    });
}

void CMainFrame::serve_channel() {
    if (wake_fd_ >= 0) {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t taken = ::read(wake_fd_, &count, sizeof count);
    }
    if (!torn_down_) window_serve(handler_);
}

int CMainFrame::serve_request(const WindowRequest& request) {
    const BusyScope busy(*this);
    switch (request.kind) {
        case WM_APP_TOGGLE_DISPLAY:
            // Switches (toggle_display_mode), then signals reply_event.
            answer_toggle_display();
            return 0;
        case WM_CLOSE:
            // Closing waits for the emulation thread; not from inside a serve.
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
            return 0;
        case WINDOW_MESSAGE_BOX:
            return qt_message_box(request.text, request.caption, request.flags);
    }
    return 0;
}

void CMainFrame::start_up() {
    if (torn_down_ || started_) return;
    started_ = true;
    record_activation(QGuiApplication::applicationState());
    display_ready_ = display_create(view_) != 0 && display_setup(0) != 0;
    if (display_ready_) {
        joystick_ = SdlJoystick::open_first();
        input.create(keyboard_.get(), joystick_.get());
        input.acquire(true);
    }
    if (start_rom_.isEmpty()) return;
    const BusyScope busy(*this);
    pause_flag.store(1);
    start_rom(start_rom_);
    pause_flag.store(0);
}

void CMainFrame::on_command(int command) {
    if (torn_down_) return;
    const BusyScope busy(*this);
    switch (command) {
        case ID_NES_LOAD_ROM: load_rom(); break;
        case ID_NES_FREE_ROM: free_rom(); break;
        case ID_NES_FULL_SCREEN: full_screen(); break;
        case ID_NES_PAUSE: pause(); break;
        case ID_NES_RESET: reset(); break;
        case ID_APP_EXIT: exit_program(); break;
        case ID_HELP_WEB_PAGE: web_page(); break;
        default: run_dialog(command); break;
    }
}

// A close that arrives inside a command or a request (a quit served in a
// modal loop) takes its dialogs down and waits for it to end: stopping the
// emulation thread there could wait for an answer that only that command's
// return would give.
void CMainFrame::closeEvent(QCloseEvent* event) {
    if (busy_depth_ > 0) {
        for (QDialog* dialog : findChildren<QDialog*>())
            if (dialog->isVisible()) dialog->reject();
        close_pending_ = true;
        event->ignore();
        return;
    }
    tear_down();
    event->accept();
}

}  // namespace tarnwick
