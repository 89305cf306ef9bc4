// The Help Quickie dialog: the keys that play. Window thread only.
#pragma once

#include <QDialog>
#include <memory>

class Ui_HelpDialog;

namespace tarnwick {

class CHelpDlg final : public QDialog {
    Q_OBJECT

   public:
    explicit CHelpDlg(QWidget* parent = nullptr);
    ~CHelpDlg() override;

   private:
    void fit_keys();

    std::unique_ptr<Ui_HelpDialog> ui_;
};

}  // namespace tarnwick
