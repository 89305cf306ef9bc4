// The web page command: its confirmation box, and that only a web address
// from the settings file reaches the desktop.
#include <QTemporaryDir>

#include "platform/open_url.h"
#include "resources/menu.h"
#include "shell/settings.h"
#include "tests/shell/shell_fixture.h"

namespace tarnwick::shell_test {

namespace {

// Holds the addresses handed to record_opening; init empties it, so a test sees just its own.
std::vector<std::string> opened;
bool record_opening(const std::string& address) {
    opened.push_back(address);
    // Reports success to the caller although nothing is launched.
    return true;
}

// What the confirmation box showed, and the pause while it was up.
struct BoxSeen {
    // Counting the boxes lets the test notice both a missing box and a second one.
    int count = 0;
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    std::uint32_t pause = 0;
};

}  // namespace

class WebPageTest : public QObject {
    Q_OBJECT
   private slots:
    void initTestCase() {
        // Each test destroys its main window; without this, closing the last window could ask the
        // application to quit between tests.
        QApplication::setQuitOnLastWindowClosed(false);
        start_directory_ = QDir::currentPath();
    }
    void init() {
        folder_ = std::make_unique<QTemporaryDir>();
        // The settings path used below, ./Tarnwick.ini, is relative, so the working directory
        // decides which file is meant. A fresh folder keeps one row's setting from reaching the
        // next.
        QVERIFY(QDir::setCurrent(folder_->path()));
        opened.clear();
        frame_ = open_frame();
        QVERIFY(frame_);
        // The window installed the desktop's opener; watch instead of launching.
        set_url_opener(record_opening);
    }
    // The window goes first, while its folder still exists. The working directory is then moved
    // back before the folder is deleted, so the process does not stand in a removed directory.
    void cleanup() {
        frame_.reset();
        QDir::setCurrent(start_directory_);
        folder_.reset();
    }

    void onlyAWebAddressIsOpenedAfterOk_data() {
        QTest::addColumn<QString>("web_page");  // null: no settings file
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("opens");
        // A null string and an empty one are different rows: null writes no settings file, while
        // the empty literal further down writes a WebPage setting with no value.
        QTest::newRow("no setting, OK") << QString() << true << false;
        QTest::newRow("no setting, Cancel") << QString() << false << false;
        QTest::newRow("https, OK")
            << QStringLiteral("https://example.org/tarnwick") << true << true;
        QTest::newRow("http, OK") << QStringLiteral("http://example.org/") << true << true;
        QTest::newRow("https, Cancel")
            << QStringLiteral("https://example.org/tarnwick") << false << false;
        QTest::newRow("empty, OK") << QStringLiteral("") << true << false;
        QTest::newRow("a local file, OK") << QStringLiteral("file:///etc/passwd") << true << false;
        QTest::newRow("a program, OK") << QStringLiteral("/usr/bin/xterm") << true << false;
    }
    void onlyAWebAddressIsOpenedAfterOk() {
        QFETCH(QString, web_page);
        QFETCH(bool, ok);
        QFETCH(bool, opens);
        if (!web_page.isNull() &&
            !write_setting("Tarnwick", "WebPage", web_page.toStdString(), "./Tarnwick.ini"))
            QSKIP("the settings file cannot be written yet");
        BoxSeen seen;
        // Must exist before the command is triggered, because the box opens and is answered before
        // trigger returns. The box's properties are read ahead of the click that closes it.
        ModalAnswerer answerer([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (box == nullptr) return false;
            ++seen.count;
            seen.caption = box->windowTitle();
            seen.text = box->text();
            seen.icon = box->icon();
            seen.buttons = box->standardButtons();
            seen.pause = pause_flag.load();
            return click_box_button(modal, ok ? QMessageBox::Ok : QMessageBox::Cancel);
        });
        trigger(*frame_, ID_HELP_WEB_PAGE);
        // The checks on the box are the same for all rows: it appears even when there is no usable
        // address, and the address matters just after OK.
        QCOMPARE(seen.count, 1);
        QCOMPARE(seen.caption, QStringLiteral("Alert!"));
        QCOMPARE(seen.text,
                 QStringLiteral("This feature only works with your desktop's web browser for now.  "
                                "Click OK to proceed, Cancel otherwise.  I appologize for the "
                                "inconvenience."));
        QCOMPARE(seen.icon, QMessageBox::Warning);
        QCOMPARE(seen.buttons, QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(seen.pause, 1u);
        // The pause was 1 while the box was up and must be released again, whichever button closed
        // it.
        QCOMPARE(pause_flag.load(), 0u);
        QCOMPARE(opened.size(), opens ? 1u : 0u);
        if (opens) {
            // The address must arrive exactly as it was written to the settings file.
            QCOMPARE(QString::fromStdString(opened.front()), web_page);
        }
    }

    // Escape on the box is Cancel.
    void escapeOpensNothing() {
        // A valid address is set, so that an empty list at the end is owed to Escape and not to a
        // missing setting.
        if (!write_setting("Tarnwick", "WebPage", "https://example.org/", "./Tarnwick.ini"))
            QSKIP("the settings file cannot be written yet");
        ModalAnswerer answerer([](QWidget* modal) {
            if (qobject_cast<QMessageBox*>(modal) == nullptr) return false;
            QTest::keyClick(modal, Qt::Key_Escape);
            return true;
        });
        trigger(*frame_, ID_HELP_WEB_PAGE);
        QCOMPARE(answerer.answered(), 1);
        QVERIFY(opened.empty());
    }

   private:
    std::unique_ptr<CMainFrame> frame_;
    std::unique_ptr<QTemporaryDir> folder_;
    QString start_directory_;
};

}  // namespace tarnwick::shell_test

// QTEST_MAIN defines main, which must lie outside any namespace, hence the qualified class name.
QTEST_MAIN(tarnwick::shell_test::WebPageTest)
#include "web_page_test.moc"
