/*
 * Shows modal message boxes through Qt and hands web addresses to the desktop. The owner stored
 * beforehand becomes the parent of each box. The flags of a box are split into a button part and
 * an icon part, and the button that closed it is turned back into IDOK or IDCANCEL.
 */
#include "shell/desktop_services.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QPointer>
#include <QUrl>

#include "platform/message_box.h"

namespace tarnwick {

namespace {

// The main window while it lives; a box outlives no owner.
QPointer<QWidget> box_owner;

// The low four bits choose the buttons and the next four the icon, so 0x31 splits into 0x01 and
// 0x30.
constexpr int BUTTON_MASK = 0x0F;
constexpr int ICON_MASK = 0xF0;
constexpr int MB_ICONHAND = 0x10, MB_ICONQUESTION = 0x20, MB_ICONASTERISK = 0x40;

QMessageBox::Icon icon_for(int flags) {
    switch (flags & ICON_MASK) {
        case MB_ICONHAND: return QMessageBox::Critical;
        case MB_ICONQUESTION: return QMessageBox::Question;
        case MB_ICONEXCLAMATION: return QMessageBox::Warning;
        case MB_ICONASTERISK: return QMessageBox::Information;
        default: return QMessageBox::NoIcon;
    }
}

}  // namespace

// QPointer turns null when the widget is destroyed, so a later box gets no parent instead of a
// dangling one.
void set_message_box_owner(QWidget* owner) { box_owner = owner; }

int qt_message_box(const std::string& text, const std::string& caption, int flags) {
    const bool with_cancel = (flags & BUTTON_MASK) == MB_OKCANCEL;
    QMessageBox box(icon_for(flags), QString::fromStdString(caption), QString::fromStdString(text),
                    with_cancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok,
                    box_owner.data());
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    // Escape and the close button count as Cancel where there is one.
    return with_cancel && box.clickedButton() != box.button(QMessageBox::Ok) ? IDCANCEL : IDOK;
}

bool qt_open_url(const std::string& address) {
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    const bool web =
        url.isValid() && !url.host().isEmpty() &&
        (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
    return web && QDesktopServices::openUrl(url);
}

}  // namespace tarnwick
