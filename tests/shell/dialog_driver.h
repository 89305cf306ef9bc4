// Drives a modal dialog: starts it through its show function, and once its
// exec() loop runs, acts on QApplication::activeModalWidget().
#pragma once

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace tarnwick::test {

struct ModalRun {
    int result = -1;
    bool reached = false;           // the action saw the dialog
    bool closed_by_action = false;  // and the action closed it
};

template <typename Show, typename Act>
ModalRun run_modal(Show&& show, Act&& act) {
    ModalRun run;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* open = qobject_cast<QDialog*>(widget);
                    open != nullptr && open->isVisible())
                    open->done(-9);
            return;
        }
        run.reached = true;
        act(*dialog);
        run.closed_by_action = !dialog->isVisible();
        if (dialog->isVisible()) dialog->done(-9);
    });
    run.result = show();
    return run;
}

template <typename Widget>
Widget* control(QWidget& dialog, int id) {
    return dialog.findChild<Widget*>(QStringLiteral("control_%1").arg(id));
}

inline void click(QWidget& dialog, int id) {
    auto* button = control<QAbstractButton>(dialog, id);
    QVERIFY2(button != nullptr, qPrintable(QStringLiteral("no button %1").arg(id)));
    QTest::mouseClick(button, Qt::LeftButton);
}

// Replaces an edit's text by typing.
inline void type_into(QWidget& dialog, int id, const QString& text) {
    auto* edit = control<QWidget>(dialog, id);
    QVERIFY2(edit != nullptr, qPrintable(QStringLiteral("no edit %1").arg(id)));
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

}  // namespace tarnwick::test
