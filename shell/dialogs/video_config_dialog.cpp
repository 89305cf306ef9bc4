/*
 * Offers the backend's display modes and a set of on/off switches. The constructor fills the list
 * and the boxes from the shared settings, and accept() copies them back; until then the dialog
 * changes none of them, so reject() discards the edits. Rows are added in the order of modes_, so
 * a row number serves both as the index into modes_ and as the stored fullscreen_mode_index.
 */
#include "shell/dialogs/video_config_dialog.h"

#include <QLineEdit>
#include <atomic>
#include <cstdint>

#include "core/ppu/renderer.h"
#include "host/display/presenter.h"
#include "shell/dialogs.h"
#include "shell/dialogs/dialog_layout.h"
#include "shell/shell_state.h"
#include "ui_video_config.h"

namespace tarnwick {

namespace {

struct DisplaySwitch {
    QCheckBox* Ui_VideoConfigDialog::*box;
    std::atomic<std::int32_t>* value;
};

const DisplaySwitch DISPLAY_SWITCHES[] = {
    {&Ui_VideoConfigDialog::control_1033, &show_background},
    {&Ui_VideoConfigDialog::control_1032, &show_sprites},
    {&Ui_VideoConfigDialog::control_1025, &show_fps},
};

}  // namespace

CVideoConfigDlg::CVideoConfigDlg(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui_VideoConfigDialog>()) {
    ui_->setupUi(this);
    apply_dialog_layout(*this);
    connect(ui_->control_1, &QPushButton::clicked, this, &CVideoConfigDlg::accept);
    connect(ui_->control_2, &QPushButton::clicked, this, &CVideoConfigDlg::reject);
    // The up-down shows no number of its own: the sunken "60" beside it does.
    if (auto* field = ui_->control_1039->findChild<QLineEdit*>()) field->hide();
    fill_modes();
    for (const auto& display_switch : DISPLAY_SWITCHES)
        (ui_.get()->*display_switch.box)->setChecked(display_switch.value->load() != 0);
}

CVideoConfigDlg::~CVideoConfigDlg() = default;

// Without a backend modes_ stays empty and so does the loop's output. With a stored index of 1 and
// a single mode, 1 < 1 fails and no row is selected; unless the user picks one, accept() then
// keeps the earlier mode.
void CVideoConfigDlg::fill_modes() {
    ScreenBackend* backend = display_backend();
    if (backend != nullptr) modes_ = backend->display_modes();
    for (const DisplayMode& mode : modes_)
        ui_->control_1027->addItem(
            QString::asprintf("%dx%dx%d", mode.width, mode.height, mode.bits));
    // An index past the list (or a shorter list than before) selects nothing.
    if (fullscreen_mode_index >= 0 &&
        static_cast<std::size_t>(fullscreen_mode_index) < modes_.size())
        ui_->control_1027->setCurrentRow(fullscreen_mode_index);
}

void CVideoConfigDlg::accept() {
    // Asks for the selection, not the current row, because Qt can make a row current without
    // selecting it.
    const auto selected = ui_->control_1027->selectionModel()->selectedRows();
    if (!selected.isEmpty()) {
        const int row = selected.front().row();
        const DisplayMode& mode = modes_[static_cast<std::size_t>(row)];
        fullscreen_mode_index = row;
        fullscreen_width = mode.width;
        fullscreen_height = mode.height;
        fullscreen_bpp = mode.bits;
        fullscreen_refresh = mode.refresh;
    }
    // The switches are stored even when no mode is selected; a nonzero value other than 1 comes
    // back as 1.
    for (const auto& display_switch : DISPLAY_SWITCHES)
        display_switch.value->store((ui_.get()->*display_switch.box)->isChecked() ? 1 : 0);
    QDialog::accept();
}

int show_video_config_dialog(QWidget* parent) {
    CVideoConfigDlg dialog(parent);
    return dialog.exec();
}

}  // namespace tarnwick
