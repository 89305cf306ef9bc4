// The Video Configuration dialog: the full-screen display mode and the three
// display switches. Window thread only.
#pragma once

#include <QDialog>
#include <memory>
#include <vector>

#include "host/display/display.h"

class Ui_VideoConfigDialog;

namespace tarnwick {

class CVideoConfigDlg final : public QDialog {
    Q_OBJECT

   public:
    // Lists the screen backend's modes and shows the current choices.
    explicit CVideoConfigDlg(QWidget* parent = nullptr);
    ~CVideoConfigDlg() override;
    // Stores the selected mode (if any) and the switches, then closes.
    void accept() override;

   private:
    void fill_modes();

    std::unique_ptr<Ui_VideoConfigDialog> ui_;
    // The mode behind each row of the list, for this opening only.
    std::vector<DisplayMode> modes_;
};

}  // namespace tarnwick
