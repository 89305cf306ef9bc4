#include "shell/dialogs/help_dialog.h"

#include <array>

#include "shell/dialogs.h"
#include "shell/dialogs/dialog_layout.h"
#include "ui_help.h"

namespace tarnwick {

namespace {

// The controller keys. The runs of blanks between the entries are sized so
// that the word wrap of the narrow text starts each entry on a line of its own.
QString key_list() {
    const std::array<const char*, 5> entries = {"Arrow Keys - Direction (up down left right)",
                                                "Z - \"B\" button", "X - \"A\" button",
                                                "TAB Key - Select", "ENTER Key - Start"};
    const std::array<int, 4> blanks = {3, 45, 41, 30};
    QString text = QString::fromLatin1(entries[0]);
    for (std::size_t i = 0; i < blanks.size(); ++i)
        text += QString(blanks[i], QLatin1Char(' ')) + QString::fromLatin1(entries[i + 1]);
    return text;
}

}  // namespace

CHelpDlg::CHelpDlg(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui_HelpDialog>()) {
    ui_->setupUi(this);
    apply_dialog_layout(*this);
    connect(ui_->control_1, &QPushButton::clicked, this, &CHelpDlg::accept);
    show_program_icon(*ui_->icon_left);
    show_program_icon(*ui_->icon_right);
    ui_->label_keys->setText(key_list());
}

CHelpDlg::~CHelpDlg() = default;

int show_help_dialog(QWidget* parent) {
    CHelpDlg dialog(parent);
    return dialog.exec();
}

}  // namespace tarnwick
