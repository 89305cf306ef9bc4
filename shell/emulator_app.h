// The application object: reads the command line and creates the main window.
#pragma once

#include <QApplication>
#include <memory>

namespace tarnwick {

class CMainFrame;

class CEmulatorApp final : public QApplication {
    Q_OBJECT
   public:
    CEmulatorApp(int& argc, char** argv);
    ~CEmulatorApp() override;
    // Creates and shows the main window; false (with a message on standard
    // error) for a command line it does not understand.
    bool init_instance();
    CMainFrame* main_frame() const { return frame_.get(); }
    // What main returns when init_instance fails.
    int usage_status() const { return usage_status_; }

   private:
    std::unique_ptr<CMainFrame> frame_;
    int usage_status_ = 0;
};

}  // namespace tarnwick
