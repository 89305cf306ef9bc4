// The Options dialog: the three directory settings of the settings file.
// Window thread only.
#pragma once

#include <QDialog>
#include <memory>

class Ui_OptionsDialog;

namespace tarnwick {

class COptionsDlg final : public QDialog {
    Q_OBJECT

   public:
    // Fills the edits from the settings file.
    explicit COptionsDlg(QWidget* parent = nullptr);
    ~COptionsDlg() override;
    // Writes the edits to the settings file, then closes.
    void accept() override;

   private:
    std::unique_ptr<Ui_OptionsDialog> ui_;
};

}  // namespace tarnwick
