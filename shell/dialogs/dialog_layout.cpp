#include "shell/dialogs/dialog_layout.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QStyle>
#include <QWindow>

namespace tarnwick {

namespace {

// The size of an icon control, as the desktop's icons are drawn.
constexpr int ICON_SIZE = 32;

int to_pixels(int units, int base, int per_base) {
    return (units * base + per_base / 2) / per_base;
}

QRect to_pixels(const QRect& units, const DialogBaseUnits& base) {
    const int left = to_pixels(units.x(), base.horizontal, 4);
    const int top = to_pixels(units.y(), base.vertical, 8);
    const int right = to_pixels(units.x() + units.width(), base.horizontal, 4);
    const int bottom = to_pixels(units.y() + units.height(), base.vertical, 8);
    return QRect(left, top, right - left, bottom - top);
}

}  // namespace

DialogBaseUnits dialog_base_units(const QFont& font) {
    // The average over the letters, as dialog units have always been measured.
    static const QString letters =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const QFontMetrics metrics(font);
    const int average = (metrics.horizontalAdvance(letters) + 26) / 52;
    return {average > 0 ? average : 1, metrics.height() > 0 ? metrics.height() : 1};
}

void apply_dialog_layout(QDialog& dialog) {
    const DialogBaseUnits base = dialog_base_units(dialog.font());
    for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        QRect pixels = to_pixels(child->geometry(), base);
        // A control its style draws taller than its rectangle keeps its
        // middle, so it stays level with its label.
        const int needed = child->minimumSizeHint().height();
        if (pixels.height() < needed) {
            pixels.moveTop(pixels.top() - (needed - pixels.height()) / 2);
            pixels.setHeight(needed);
        }
        child->setGeometry(pixels);
    }
    const QRect client = to_pixels(QRect(QPoint(0, 0), dialog.size()), base);
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    dialog.setFixedSize(client.size());
    // A platform window with no title shows the application's name there;
    // a blank one leaves the title bar empty, as a dialog without a caption has it.
    if (dialog.windowTitle().isEmpty()) {
        dialog.winId();
        dialog.windowHandle()->setTitle(QStringLiteral(" "));
    }
}

void show_program_icon(QLabel& label) {
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull()) icon = label.style()->standardIcon(QStyle::SP_ComputerIcon);
    QPixmap pixmap = icon.pixmap(QSize(ICON_SIZE, ICON_SIZE));
    // An icon without a large size is doubled up pixel by pixel, so it stays sharp.
    if (pixmap.deviceIndependentSize().toSize() != QSize(ICON_SIZE, ICON_SIZE))
        pixmap = pixmap.scaled(QSize(ICON_SIZE, ICON_SIZE) * pixmap.devicePixelRatio(),
                               Qt::KeepAspectRatio, Qt::FastTransformation);
    label.resize(ICON_SIZE, ICON_SIZE);
    label.setPixmap(pixmap);
}

}  // namespace tarnwick
