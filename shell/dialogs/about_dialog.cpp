/*
 * Builds the About box from its generated layout and fills in the icons, credits, platform and
 * build line at run time. The compiler's name is fixed by the preprocessor, and the dialog runs
 * modally on the caller's stack.
 */
#include "shell/dialogs/about_dialog.h"

#include "shell/dialogs.h"
#include "shell/dialogs/dialog_layout.h"
#include "ui_about.h"

namespace tarnwick {

namespace {

#if defined(__clang__)
// Clang defines __GNUC__ as well, so it has to be tested first.
constexpr const char* COMPILER = "Clang " __clang_version__;
#elif defined(__GNUC__)
constexpr const char* COMPILER = "GCC " __VERSION__;
#else
constexpr const char* COMPILER = "an unnamed compiler";
#endif

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui_AboutDialog>()) {
    ui_->setupUi(this);
    apply_dialog_layout(*this);
    connect(ui_->control_1, &QPushButton::clicked, this, &CAboutDlg::accept);
    show_program_icon(*ui_->icon_left);
    show_program_icon(*ui_->icon_right);
    ui_->label_credits->setText(QStringLiteral("Tarnwick 0.04 by the Tarnwick developers"));
    ui_->label_platform->setText(QStringLiteral("For Linux + Qt %1").arg(QT_VERSION_MAJOR));
    // __DATE__ pads a one-digit day with a second space, which simplified() reduces to one.
    ui_->label_build->setText(QStringLiteral("Built %1 with %2")
                                  .arg(QString::fromLatin1(__DATE__).simplified(),
                                       QString::fromLatin1(COMPILER).trimmed()));
}

// Defined here because unique_ptr needs the complete Ui_AboutDialog to delete it.
CAboutDlg::~CAboutDlg() = default;

int show_about_dialog(QWidget* parent) {
    CAboutDlg dialog(parent);
    return dialog.exec();
}

}  // namespace tarnwick
