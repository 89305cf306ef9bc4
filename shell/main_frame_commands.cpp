// The menu commands of the main window and its teardown. Window thread only;
// every wait for the emulation thread serves the window channel meanwhile.
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>

#include "core/cartridge/cartridge.h"
#include "core/seam.h"
#include "host/display/display.h"
#include "host/display/qt/screen_view.h"
#include "host/input/input.h"
#include "platform/message_box.h"
#include "platform/open_url.h"
#include "resources/menu.h"
#include "shell/desktop_services.h"
#include "shell/dialogs.h"
#include "shell/main_frame.h"
#include "shell/settings.h"
#include "shell/shell_state.h"

namespace tarnwick {

namespace {

const QString NES_FILTER = QStringLiteral(" NES ROM Image (*.nes)");
const QString ALL_FILES_FILTER = QStringLiteral("All Files (*.*)");
constexpr int ALL_FILES_INDEX = 1;

constexpr const char* WEB_PAGE_TEXT =
    "This feature only works with your desktop's web browser for now.  Click OK to proceed, Cancel "
    "otherwise.  I appologize for the inconvenience.";
constexpr const char* WEB_PAGE_CAPTION = "Alert!";

// The file-name part of a path: what follows its last '/'.
std::string file_name_part(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Qt's dialog trims the blank that opens the first filter's text; the combo
// box gets it back. "*.*" means every file, as it does where the filter comes
// from, not only names with a dot: that entry is widened once chosen.
void keep_filter_texts(QFileDialog& dialog) {
    auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (types == nullptr || model == nullptr || types->count() != 2) return;
    types->setItemText(0, NES_FILTER);
    QObject::connect(types, &QComboBox::activated, &dialog, [model](int index) {
        if (index == ALL_FILES_INDEX) model->setNameFilters({QStringLiteral("*")});
    });
}

}  // namespace

void CMainFrame::load_rom() {
    pause_flag.store(1);
    rom_directory =
        read_setting(SETTINGS_SECTION, "RomDir", SETTINGS_DEFAULT_DIRECTORY, SETTINGS_FILE);
    // The dialog opens in the current directory; a RomDir that does not exist leaves it.
    const QString saved_directory = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(rom_directory));
    const QString chosen = choose_rom_file();
    // The window may have been closed while the dialog was open.
    if (!chosen.isEmpty() && !torn_down_) start_rom(chosen);
    QDir::setCurrent(saved_directory);
    pause_flag.store(0);
}

// Qt's own dialog on every desktop, so that the filter matches .nes in any case.
QString CMainFrame::choose_rom_file() {
    QFileDialog dialog(this, QString(), QDir::currentPath());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters({NES_FILTER, ALL_FILES_FILTER});
    dialog.selectNameFilter(NES_FILTER);
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    keep_filter_texts(dialog);
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.front();
}

void CMainFrame::start_rom(const QString& path) {
    pause_flag.store(1);
    run_flag.store(0);
    emulation_thread_.wait(handler_);
    const std::string rom_path = QFileInfo(path).absoluteFilePath().toStdString();
    set_title(title_prefix + title_platform);
    if (!emulation_thread_.start(rom_path)) {
        // Nothing runs: the title stays the no-cartridge one.
        message_box("The emulation could not be started: the system refused a new thread.",
                    "Error!", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    rom_name = file_name_part(rom_path);
    set_title(running_title());
}

// The thread ends by itself; the next Load ROM or the teardown waits for it.
void CMainFrame::free_rom() {
    pause_flag.store(1);
    run_flag.store(0);
    set_title(title_prefix + title_platform);
}

void CMainFrame::full_screen() {
    if (!emulation_thread_.running() || !command_event.is_open()) return;
    // A paused run must reach its next frame end to see the command.
    pause_flag.store(0);
    send_command(CMD_TOGGLE_DISPLAY);
}

void CMainFrame::pause() {
    if (run_flag.load() == 0) return;
    std::string title = running_title();
    if (pause_flag.load() == 0) title += paused_suffix;
    set_title(title);
    pause_flag.store(pause_flag.load() == 0 ? 1 : 0);
}

void CMainFrame::reset() {
    if (run_flag.load() == 0) return;
    pause_flag.store(1);
    apply_between_instructions(
        emulation_thread_, [](Cpu6502& cpu) { machine_reset(cpu); }, handler_);
    pause_flag.store(0);
}

void CMainFrame::exit_program() {
    run_flag.store(0);
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void CMainFrame::run_dialog(int command) {
    const bool needs_cartridge = command == ID_GOODIES_ROM_INFO || command == ID_DEBUG_WINDOW;
    if (needs_cartridge && run_flag.load() == 0) return;
    const BetweenInstructions between = [this](const std::function<void(Cpu6502&)>& access) {
        return apply_between_instructions(emulation_thread_, access, handler_);
    };
    pause_flag.store(1);
    switch (command) {
        case ID_CONFIG_VIDEO: show_video_config_dialog(this); break;
        case ID_CONFIG_JOYSTICK: show_joystick_config_dialog(this); break;
        case ID_CONFIG_OPTIONS: show_options_dialog(this); break;
        case ID_GOODIES_ROM_INFO: show_rom_info_dialog(this, between); break;
        case ID_DEBUG_WINDOW: show_debugger_dialog(this, between); break;
        case ID_HELP_QUICKIE: show_help_dialog(this); break;
        case ID_APP_ABOUT: show_about_dialog(this); break;
        default: break;
    }
    pause_flag.store(0);
}

// The address is a setting; open_url hands on web addresses only.
void CMainFrame::web_page() {
    pause_flag.store(1);
    if (message_box(WEB_PAGE_TEXT, WEB_PAGE_CAPTION, MB_OKCANCEL | MB_ICONEXCLAMATION) == IDOK)
        open_url(read_setting(SETTINGS_SECTION, "WebPage", "", SETTINGS_FILE));
    pause_flag.store(0);
}

// Stops the emulation thread, then releases what it used, in this order.
void CMainFrame::tear_down() {
    if (torn_down_) return;
    torn_down_ = true;
    if (emulation_thread_.running()) {
        run_flag.store(0);
        send_command(CMD_QUIT);
    }
    emulation_thread_.wait(answer_request_while_stopping);
    cartridge_free();
    run_resources_release();
    input.shutdown();
    release_surfaces();
    display_shutdown();
    view_->show_cursor(true);
    window_channel_detach();
    set_url_opener(nullptr);
    set_message_box_backend(nullptr);
    set_message_box_owner(nullptr);
}

}  // namespace tarnwick
