#include "shell/dialogs/help_dialog.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "shell/dialogs.h"
#include "shell/dialogs/dialog_layout.h"
#include "ui_help.h"

namespace tarnwick {

namespace {

// The controller keys. The runs of blanks between the entries are sized so
// that the word wrap of the narrow text starts each entry on a line of its own.
constexpr std::array<const char*, 5> KEY_ENTRIES = {"Arrow Keys - Direction (up down left right)",
                                                    "Z - \"B\" button", "X - \"A\" button",
                                                    "TAB Key - Select", "ENTER Key - Start"};
constexpr std::array<int, 4> KEY_BLANKS = {3, 45, 41, 30};

// Letter spacing is tried in these steps, up to the last: it widens a run of
// blanks more than the entry before it, which holds fewer characters.
constexpr qreal SPACING_STEP = 0.25;
constexpr int SPACING_STEPS = 16;

QString key_list() {
    QString text = QString::fromLatin1(KEY_ENTRIES[0]);
    for (std::size_t i = 0; i < KEY_BLANKS.size(); ++i)
        text += QString(KEY_BLANKS[i], QLatin1Char(' ')) + QString::fromLatin1(KEY_ENTRIES[i + 1]);
    return text;
}

// Whether the text, wrapped at `width` as a word-wrapping label wraps it,
// starts its lines exactly at the entries.
bool entries_on_own_lines(const QString& text, const QFont& font, int width) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    std::vector<int> starts;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        starts.push_back(line.textStart());
    }
    layout.endLayout();
    std::vector<int> expected;
    int start = 0;
    for (std::size_t i = 0; i < KEY_ENTRIES.size(); ++i) {
        expected.push_back(start);
        start += int(std::strlen(KEY_ENTRIES[i])) + (i < KEY_BLANKS.size() ? KEY_BLANKS[i] : 0);
    }
    return starts == expected;
}

struct KeyListFit {
    QFont font;
    int width;
};

// The laid-out width first; where the font's entries are too wide for it (the
// runs were sized for a narrower font), the width of the longest entry, with
// the least letter spacing that lets every run still push its entry down.
std::optional<KeyListFit> fit_key_list(const QString& text, const QFont& base, int width) {
    if (entries_on_own_lines(text, base, width)) return KeyListFit{base, width};
    for (int step = 0; step <= SPACING_STEPS; ++step) {
        QFont font = base;
        if (step > 0) font.setLetterSpacing(QFont::AbsoluteSpacing, step * SPACING_STEP);
        const QFontMetricsF metrics(font);
        qreal longest = 0;
        for (const char* entry : KEY_ENTRIES)
            longest = std::max(longest, metrics.horizontalAdvance(QString::fromLatin1(entry)));
        const int fitting = int(std::ceil(longest));
        if (entries_on_own_lines(text, font, fitting)) return KeyListFit{font, fitting};
    }
    return std::nullopt;
}

}  // namespace

CHelpDlg::CHelpDlg(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui_HelpDialog>()) {
    ui_->setupUi(this);
    apply_dialog_layout(*this);
    connect(ui_->control_1, &QPushButton::clicked, this, &CHelpDlg::accept);
    show_program_icon(*ui_->icon_left);
    show_program_icon(*ui_->icon_right);
    ui_->label_keys->setText(key_list());
    fit_keys();
}

CHelpDlg::~CHelpDlg() = default;

// A wider key list widens the dialog by as much: the right icon moves with
// the edge, the heading and the button stay centred.
void CHelpDlg::fit_keys() {
    QLabel& keys = *ui_->label_keys;
    const auto fit = fit_key_list(keys.text(), keys.font(), keys.width());
    if (!fit) return;
    keys.setFont(fit->font);
    const int widen = std::max(0, fit->width - keys.width());
    keys.resize(fit->width, keys.height());
    if (widen == 0) return;
    ui_->icon_right->move(ui_->icon_right->pos() + QPoint(widen, 0));
    for (QWidget* centred :
         {static_cast<QWidget*>(ui_->group_heading), static_cast<QWidget*>(ui_->label_heading),
          static_cast<QWidget*>(ui_->control_1)})
        centred->move(centred->pos() + QPoint(widen / 2, 0));
    setFixedSize(width() + widen, height());
}

int show_help_dialog(QWidget* parent) {
    CHelpDlg dialog(parent);
    return dialog.exec();
}

}  // namespace tarnwick
