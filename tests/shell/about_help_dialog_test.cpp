// The About and Help Quickie dialogs: their texts, icons and frames.
#include <QGroupBox>
#include <QLabel>
#include <QPainter>

#include "shell/dialogs.h"
#include "shell/dialogs/dialog_layout.h"
#include "tests/shell/dialog_driver.h"

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

QLabel* label_with(QDialog& dialog, const QString& text) {
    for (auto* label : dialog.findChildren<QLabel*>())
        if (label->text() == text) return label;
    return nullptr;
}

QList<QLabel*> icon_labels(QDialog& dialog) {
    QList<QLabel*> icons;
    for (auto* label : dialog.findChildren<QLabel*>())
        if (!label->pixmap().isNull()) icons << label;
    return icons;
}

// Two icons in the top corners, each showing `colour` at its centre when given.
void check_icons(QDialog& dialog, QColor colour = {}) {
    const auto icons = icon_labels(dialog);
    QCOMPARE(icons.size(), 2);
    const int left = std::min(icons[0]->x(), icons[1]->x());
    const int right = std::max(icons[0]->geometry().right(), icons[1]->geometry().right());
    QVERIFY(left < dialog.width() / 8);
    QVERIFY(right > dialog.width() * 7 / 8);
    for (auto* icon : icons) {
        QVERIFY(icon->y() < dialog.height() / 6);
        QCOMPARE(icon->pixmap().deviceIndependentSize().toSize(), QSize(32, 32));
        if (colour.isValid()) QCOMPARE(icon->pixmap().toImage().pixelColor(16, 16), colour);
    }
}

bool framed_by_group(QDialog& dialog, QWidget* widget) {
    for (auto* group : dialog.findChildren<QGroupBox*>())
        if (group->geometry().contains(widget->geometry())) return true;
    return false;
}

}  // namespace

class AboutHelpDialogTest : public QObject {
    Q_OBJECT

   private slots:
    void cleanup() { QApplication::setWindowIcon(QIcon()); }

    void about_texts() {
        QStringList texts;
        const QString details =
            "For a more details about  this version please read Tarnwick.txt which is "
            "included in the archive.";
        const auto run = run_modal(
            [] { return show_about_dialog(nullptr); },
            [&](QDialog& dialog) {
                for (auto* label : dialog.findChildren<QLabel*>())
                    if (!label->text().isEmpty()) texts << label->text();
                QLabel* credits = label_with(dialog, "Tarnwick 0.04 by the Tarnwick developers");
                QLabel* platform = label_with(dialog, "For Linux + Qt 6");
                QVERIFY(credits != nullptr && platform != nullptr);
                QVERIFY(framed_by_group(dialog, credits) && framed_by_group(dialog, platform));
                QVERIFY(label_with(dialog, details) != nullptr);
                QVERIFY(!framed_by_group(dialog, label_with(dialog, details)));
                check_icons(dialog);
                click(dialog, 1);
            });
        QVERIFY(run.closed_by_action);
        QCOMPARE(run.result, int(QDialog::Accepted));
        QCOMPARE(texts.size(), 4);
        const QString build = texts.filter("Built ").value(0);
        QVERIFY2(build.contains(QString::fromLatin1(__DATE__).simplified()), qPrintable(build));
        QVERIFY2(build.contains("GCC") || build.contains("Clang"), qPrintable(build));
    }

    void help_texts() {
        const QString keys = QString("Arrow Keys - Direction (up down left right)") +
                             QString(3, ' ') + "Z - \"B\" button" + QString(45, ' ') +
                             "X - \"A\" button" + QString(41, ' ') + "TAB Key - Select" +
                             QString(30, ' ') + "ENTER Key - Start";
        QCOMPARE(keys.size(), 223);
        const auto run =
            run_modal([] { return show_help_dialog(nullptr); },
                      [&](QDialog& dialog) {
                          QLabel* heading = label_with(dialog, "Tarnwick Help Quickie");
                          QVERIFY(heading != nullptr);
                          QVERIFY(framed_by_group(dialog, heading));
                          QVERIFY(heading->alignment() & Qt::AlignHCenter);
                          QVERIFY(label_with(dialog, "Alt+Enter - Toggle Fullscreen") != nullptr);
                          QLabel* list = label_with(dialog, keys);
                          QVERIFY(list != nullptr);
                          QVERIFY(list->wordWrap());
                          QCOMPARE(list->textFormat(), Qt::PlainText);
                          const DialogBaseUnits base = dialog_base_units(dialog.font());
                          QVERIFY(std::abs(list->width() - 138 * base.horizontal / 4) <= 1);
                          QVERIFY(std::abs(list->height() - 40 * base.vertical / 8) <= 1);
                          check_icons(dialog);
                          QTest::keyClick(&dialog, Qt::Key_Return);
                      });
        QVERIFY(run.closed_by_action);
        QCOMPARE(run.result, int(QDialog::Accepted));
    }

    void icons_are_the_program_icon() {
        QPixmap red(32, 32);
        red.fill(Qt::red);
        QApplication::setWindowIcon(QIcon(red));
        run_modal([] { return show_about_dialog(nullptr); },
                  [&](QDialog& dialog) {
                      check_icons(dialog, Qt::red);
                      dialog.reject();
                  });
        run_modal([] { return show_help_dialog(nullptr); },
                  [&](QDialog& dialog) {
                      check_icons(dialog, Qt::red);
                      dialog.reject();
                  });
    }
};

QTEST_MAIN(AboutHelpDialogTest)
#include "about_help_dialog_test.moc"
