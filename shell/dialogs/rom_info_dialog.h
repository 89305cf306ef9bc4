// The ROM Info dialog: facts of the loaded cartridge image's header. Window
// thread only; opened while a cartridge runs, whose loader set them.
#pragma once

#include <QDialog>
#include <memory>

#include "shell/dialogs.h"

class Ui_RomInfoDialog;

namespace tarnwick {

class CRomInfoDlg final : public QDialog {
    Q_OBJECT

   public:
    explicit CRomInfoDlg(const BetweenInstructions& between, QWidget* parent = nullptr);
    ~CRomInfoDlg() override;

   private:
    std::unique_ptr<Ui_RomInfoDialog> ui_;
};

}  // namespace tarnwick
