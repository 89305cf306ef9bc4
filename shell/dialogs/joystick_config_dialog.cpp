// JoyStick Config: which stick direction or joystick button drives each of
// the controller's eight buttons. Edits joystick_map and nothing else.
#include <QComboBox>
#include <QDialog>
#include <QString>
#include <algorithm>
#include <cstdint>

#include "host/input/input.h"
#include "shell/dialogs.h"
#include "shell/dialogs/dialog_layout.h"
#include "ui_joystick_config.h"

namespace tarnwick {

namespace {

using Layout = Ui::JoystickConfigDialog;

struct Row {
    QComboBox* Layout::*combo;
    JoystickRow map_row;
};

constexpr Row ROWS[] = {
    {&Layout::control_1000, ROW_UP},     {&Layout::control_1001, ROW_DOWN},
    {&Layout::control_1002, ROW_LEFT},   {&Layout::control_1003, ROW_RIGHT},
    {&Layout::control_1004, ROW_A},      {&Layout::control_1005, ROW_B},
    {&Layout::control_1006, ROW_SELECT}, {&Layout::control_1007, ROW_START},
};

constexpr const char* DIRECTION_ENTRIES[] = {"Up Arrow", "Down Arrow", "Left Arrow", "Right Arrow"};
// A row's code is the position of its entry plus this.
constexpr int CODE_OFFSET = 4;
// Only the first 32 buttons are read; an entry past them could never press anything.
constexpr int READABLE_BUTTONS = 32;

bool is_direction_row(JoystickRow row) { return row <= ROW_RIGHT; }

// The list position a code selects, or -1 (no selection) when the list has no such entry.
int position_for(std::int32_t code, int entries) {
    const std::int64_t position = std::int64_t{code} - CODE_OFFSET;
    return position >= 0 && position < entries ? static_cast<int>(position) : -1;
}

class CJoystickConfigDlg final : public QDialog {
   public:
    explicit CJoystickConfigDlg(QWidget* parent) : QDialog(parent) {
        layout_.setupUi(this);
        apply_dialog_layout(*this);
        for (const Row& row : ROWS) fill(layout_.*row.combo, row.map_row);
    }

    void accept() override {
        // No selection is position -1 and stores 3, which stands for none.
        for (const Row& row : ROWS)
            joystick_map[row.map_row] = (layout_.*row.combo)->currentIndex() + CODE_OFFSET;
        QDialog::accept();
    }

   private:
    // The layout gives each list its "None" entry; the joystick's follow it.
    static void fill(QComboBox* combo, JoystickRow row) {
        if (input.joystick_present && is_direction_row(row)) {
            for (const char* entry : DIRECTION_ENTRIES) combo->addItem(QString::fromLatin1(entry));
        } else if (input.joystick_present) {
            const int buttons = std::min(input.button_count, READABLE_BUTTONS);
            for (int button = 0; button < buttons; ++button)
                combo->addItem(QString::asprintf("Button %d", button));
        }
        combo->setCurrentIndex(position_for(joystick_map[row], combo->count()));
    }

    Layout layout_;
};

}  // namespace

// Window thread, with pause_flag set by the caller: the frame-end poll, the
// only reader of joystick_map, does not run while OK writes it.
int show_joystick_config_dialog(QWidget* parent) {
    CJoystickConfigDlg dialog(parent);
    return dialog.exec();
}

}  // namespace tarnwick
