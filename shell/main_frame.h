// The main window: menu bar over the 320 x 240 picture, the menu commands,
// the title, and the start and stop of the emulation thread. Everything here
// runs on the window thread.
#pragma once

#include <QMainWindow>
#include <QString>
#include <map>
#include <memory>

#include "platform/window_channel.h"
#include "run/emulation.h"

class QAction;
class QSocketNotifier;

namespace tarnwick {

class QtKeyboard;
class ScreenView;
class SdlJoystick;

class CMainFrame final : public QMainWindow {
    Q_OBJECT
   public:
    // `start_rom`, when not empty, is loaded once the display is up, as Load ROM would.
    explicit CMainFrame(const QString& start_rom = {});
    ~CMainFrame() override;

    // The menu item of a command number, null for an unknown one.
    QAction* command_action(int command) const;
    ScreenView* screen_view() const { return view_; }
    EmulationThread& emulation_thread() { return emulation_thread_; }
    // Whether the start-up step has run, and whether the display came up in it.
    bool started() const { return started_; }
    bool display_ready() const { return display_ready_; }
    // Whether the window has been torn down (closed).
    bool torn_down() const { return torn_down_; }

   protected:
    void closeEvent(QCloseEvent* event) override;

   private:
    void build_menu();
    void set_defaults();
    void set_title(const std::string& title);
    std::string running_title() const;
    void attach_channel();
    void serve_channel();
    int serve_request(const WindowRequest& request);
    void start_up();
    void on_command(int command);
    // Counts the commands and requests in progress, each of which may run a
    // modal loop; a close that arrives inside one waits until all have ended.
    class BusyScope;

    // main_frame_commands.cpp
    void load_rom();
    QString choose_rom_file();
    void start_rom(const QString& path);
    void free_rom();
    void full_screen();
    void pause();
    void reset();
    void exit_program();
    void run_dialog(int command);
    void web_page();
    void tear_down();

    ScreenView* view_ = nullptr;
    std::unique_ptr<QtKeyboard> keyboard_;
    std::unique_ptr<SdlJoystick> joystick_;
    EmulationThread emulation_thread_;
    WindowRequestHandler handler_;
    std::map<int, QAction*> actions_;
    QString start_rom_;
    int wake_fd_ = -1;
    QSocketNotifier* wake_notifier_ = nullptr;
    bool started_ = false;
    bool display_ready_ = false;
    bool torn_down_ = false;
    int busy_depth_ = 0;
    bool close_pending_ = false;
};

}  // namespace tarnwick
