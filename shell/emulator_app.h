// The application object: reads the command line and creates the main window.
#pragma once

#include <QApplication>
#include <memory>

namespace tarnwick {

class CMainFrame;

// Whether there is a display for the window (or a Qt platform is named).
bool display_available(int argc, char** argv);
// For a process without one: help and usage errors as ever, otherwise a
// message on standard error; returns the exit status.
int run_without_display(int argc, char** argv);

class CEmulatorApp final : public QApplication {
    Q_OBJECT
   public:
    CEmulatorApp(int& argc, char** argv);
    ~CEmulatorApp() override;
    // Creates and shows the main window; false (with a message on standard
    // error) for a command line it does not understand.
    bool init_instance();
    // What main returns when init_instance fails.
    int usage_status() const { return usage_status_; }

   private:
    std::unique_ptr<CMainFrame> frame_;
    int usage_status_ = 0;
};

}  // namespace tarnwick
