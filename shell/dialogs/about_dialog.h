// The About dialog: who made this version, for what, and how it was built.
// Window thread only.
#pragma once

#include <QDialog>
#include <memory>

class Ui_AboutDialog;

namespace tarnwick {

class CAboutDlg final : public QDialog {
    Q_OBJECT

   public:
    explicit CAboutDlg(QWidget* parent = nullptr);
    ~CAboutDlg() override;

   private:
    std::unique_ptr<Ui_AboutDialog> ui_;
};

}  // namespace tarnwick
