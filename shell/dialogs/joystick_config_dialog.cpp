// JoyStick Config: which stick direction or joystick button drives each of
// the controller's eight buttons. Edits joystick_map and nothing else.
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QString>
#include <algorithm>
#include <cstdint>

#include "host/input/input.h"
#include "shell/dialogs.h"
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

// Pixels per dialog unit: a quarter of the average character width across
// and an eighth of the character height down, so the layout follows the font.
struct DialogUnits {
    double across, down;
};

DialogUnits dialog_units(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    const int average = (letters / 26 + 1) / 2;  // the rounded mean of the 52 letters
    return {average / 4.0, metrics.height() / 8.0};
}

QRect to_pixels(const QRect& units, DialogUnits scale) {
    return QRect(qRound(units.x() * scale.across), qRound(units.y() * scale.down),
                 qRound(units.width() * scale.across), qRound(units.height() * scale.down));
}

// The layout holds dialog units; a control that its style draws taller than
// its rectangle keeps its middle, so it stays level with its label.
void scale_to_font(QDialog& dialog) {
    const DialogUnits scale = dialog_units(dialog.font());
    for (QWidget* control : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        QRect pixels = to_pixels(control->geometry(), scale);
        const int needed = control->minimumSizeHint().height();
        if (pixels.height() < needed) {
            pixels.moveTop(pixels.top() - (needed - pixels.height()) / 2);
            pixels.setHeight(needed);
        }
        control->setGeometry(pixels);
    }
    dialog.setFixedSize(to_pixels(QRect(QPoint(0, 0), dialog.size()), scale).size());
}

class CJoystickConfigDlg final : public QDialog {
   public:
    explicit CJoystickConfigDlg(QWidget* parent) : QDialog(parent) {
        layout_.setupUi(this);
        scale_to_font(*this);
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
