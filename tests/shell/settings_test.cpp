// The settings file: reading and writing profile files, and the guarantee that
// a failed write leaves the old file whole.
#include "shell/settings.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace tarnwick;

namespace {

// Binary mode keeps line ends and NUL bytes exactly as given, and truncation drops earlier
// contents. The stream closes on return, so the bytes can be read by the call that follows.
void put_file(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Returns the raw bytes, so comparisons see line ends and trailing blanks. A file that can't be
// opened gives an empty string, not an error.
std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Directory iteration has no set order, so the names are sorted to compare with a fixed list. A
// temporary file left beside the settings file would show up as an extra name.
std::vector<std::string> names_in(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// The tests share one temporary folder, which init() empties between them, so none may rely on
// files from another. Qt Test runs the private slots and feeds a slot from the one of the same
// name ending in _data, once per row.
class SettingsTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;
    std::string path(const char* name) const { return folder_.filePath(name).toStdString(); }
    std::string ini() const { return path("Tarnwick.ini"); }

   private slots:
    // Qt Test calls this before each test function and again before each data row. Removing the
    // whole folder also clears directories, FIFOs and links left at the settings path. It is
    // recreated under the same path, so folder_ stays usable.
    void init() {
        std::filesystem::remove_all(folder_.path().toStdString());
        std::filesystem::create_directories(folder_.path().toStdString());
    }

    // Rows expecting "C:\\" are those where the lookup must find nothing and return the default
    // passed by read_rules(). Column names and types must match its QFETCH lines.
    void read_rules_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray long_value(300, 'a');
        QTest::newRow("exact") << QByteArray("[Tarnwick]\nRomDir=/roms\n") << QByteArray("Tarnwick")
                               << QByteArray("RomDir") << QByteArray("/roms");
        QTest::newRow("key case") << QByteArray("[Tarnwick]\nromdir=/roms\n")
                                  << QByteArray("Tarnwick") << QByteArray("RomDir")
                                  << QByteArray("/roms");
        QTest::newRow("section case")
            << QByteArray("[TARNWICK]\nRomDir=/roms\n") << QByteArray("tarnwick")
            << QByteArray("ROMDIR") << QByteArray("/roms");
        QTest::newRow("trailing blanks and tabs")
            << QByteArray("[Tarnwick]\nRomDir=/roms \t \t\n") << QByteArray("Tarnwick")
            << QByteArray("RomDir") << QByteArray("/roms");
        QTest::newRow("blanks around name and value")
            << QByteArray("  [ Tarnwick ]  \n  RomDir  =  /my roms  \n") << QByteArray("Tarnwick")
            << QByteArray("RomDir") << QByteArray("/my roms");
        // A key that is present but empty gives an empty string; the default is only for a key
        // that isn't found.
        QTest::newRow("empty value")
            << QByteArray("[Tarnwick]\nRomDir=\n") << QByteArray("Tarnwick") << QByteArray("RomDir")
            << QByteArray("");
        QTest::newRow("blank value")
            << QByteArray("[Tarnwick]\nRomDir=   \t\n") << QByteArray("Tarnwick")
            << QByteArray("RomDir") << QByteArray("");
        // Only the first equals sign separates name from value.
        QTest::newRow("value with equals")
            << QByteArray("[Tarnwick]\nRomDir=a=b\n") << QByteArray("Tarnwick")
            << QByteArray("RomDir") << QByteArray("a=b");
        // Of the 300 bytes written, the first 254 come back.
        QTest::newRow("254 characters")
            << QByteArray("[Tarnwick]\nRomDir=" + long_value + "\n") << QByteArray("Tarnwick")
            << QByteArray("RomDir") << QByteArray(254, 'a');
        // The value is 258 bytes: 253 letters, a blank and four more letters. Cutting to 254
        // leaves the blank last, and trimming then gives 253. Trimming before the cut would leave
        // that blank in the result.
        QTest::newRow("cut then trailing blank removed")
            << QByteArray("[Tarnwick]\nRomDir=" + QByteArray(253, 'a') + " bbbb\n")
            << QByteArray("Tarnwick") << QByteArray("RomDir") << QByteArray(253, 'a');
        // The last character takes two bytes, making 255. A plain cut at 254 would keep its first
        // byte alone, so the whole character is dropped and 253 bytes remain.
        QTest::newRow("cut keeps whole UTF-8 characters")
            << QByteArray("[Tarnwick]\nRomDir=" + QByteArray(253, 'a') + "\xc3\xa9" + "\n")
            << QByteArray("Tarnwick") << QByteArray("RomDir") << QByteArray(253, 'a');
        QTest::newRow("CRLF lines")
            << QByteArray("[Tarnwick]\r\nRomDir=/roms\r\n") << QByteArray("Tarnwick")
            << QByteArray("RomDir") << QByteArray("/roms");
        QTest::newRow("first of two")
            << QByteArray("[Tarnwick]\nRomDir=/one\nRomDir=/two\n") << QByteArray("Tarnwick")
            << QByteArray("RomDir") << QByteArray("/one");
        // The search must go on past a section of the right name that lacks the key, and must not
        // pick up the key from the section between.
        QTest::newRow("second section of the name")
            << QByteArray("[Tarnwick]\nx=1\n[Other]\nRomDir=/no\n[Tarnwick]\nRomDir=/yes\n")
            << QByteArray("Tarnwick") << QByteArray("RomDir") << QByteArray("/yes");
        // Asks for ";RomDir" itself, so a reader that split comment lines at the equals sign would
        // return "/c" here.
        QTest::newRow("comment is not a key")
            << QByteArray("[Tarnwick]\n;RomDir=/c\n") << QByteArray("Tarnwick")
            << QByteArray(";RomDir") << QByteArray("C:\\");
        QTest::newRow("missing section")
            << QByteArray("[Other]\nRomDir=/roms\n") << QByteArray("Tarnwick")
            << QByteArray("RomDir") << QByteArray("C:\\");
        QTest::newRow("missing key")
            << QByteArray("[Tarnwick]\nStateDir=/s\n") << QByteArray("Tarnwick")
            << QByteArray("RomDir") << QByteArray("C:\\");
        QTest::newRow("key before any section")
            << QByteArray("RomDir=/roms\n[Tarnwick]\n") << QByteArray("Tarnwick")
            << QByteArray("RomDir") << QByteArray("C:\\");
        QTest::newRow("empty file") << QByteArray("") << QByteArray("Tarnwick")
                                    << QByteArray("RomDir") << QByteArray("C:\\");
        // The length is given because the data starts with a NUL byte; without it the array would
        // end there and the row would repeat the empty file.
        QTest::newRow("binary junk")
            << QByteArray("\0\xff[\n=\n[[]]\n\0=\0", 14) << QByteArray("Tarnwick")
            << QByteArray("RomDir") << QByteArray("C:\\");
    }
    void read_rules() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, section);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, expected);
        put_file(ini(), text.toStdString());
        QCOMPARE(QByteArray::fromStdString(read_setting(section.toStdString(), key.toStdString(),
                                                        SETTINGS_DEFAULT_DIRECTORY, ini())),
                 expected);
    }

    // Neither a missing file nor a missing parent directory counts as an error when reading.
    void missing_file_gives_default() {
        QCOMPARE(read_setting("Tarnwick", "RomDir", "C:\\", ini()), std::string("C:\\"));
        QCOMPARE(read_setting("Tarnwick", "RomDir", "C:\\", path("no/such/dir/Tarnwick.ini")),
                 std::string("C:\\"));
    }

    void write_rules_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("after");
        // A default-constructed QByteArray is null, which write_rules() takes to mean that no file
        // exists beforehand. An empty literal would not be null and would create an empty file.
        QTest::newRow("new file") << QByteArray() << QByteArray("/roms")
                                  << QByteArray("[Tarnwick]\nRomDir=/roms\n");
        // The new key goes after the last non-blank line of its section, so the blank line before
        // [Last] still separates the two.
        QTest::newRow("other lines kept")
            << QByteArray("; top\n[Other]\na=1\n\n[Tarnwick]\nStateDir=/s\n\n[Last]\nb=2\n")
            << QByteArray("/r")
            << QByteArray(
                   "; top\n[Other]\na=1\n\n[Tarnwick]\nStateDir=/s\nRomDir=/r\n\n[Last]\nb=2\n");
        // Text up to and including the equals sign stays, with its spelling and blanks, and all
        // after it is replaced: " romdir = old " becomes " romdir =/r". No second key is added.
        QTest::newRow("existing key replaced in place")
            << QByteArray("[tarnwick]\nx=0\n romdir = old \ny=2\n") << QByteArray("/r")
            << QByteArray("[tarnwick]\nx=0\n romdir =/r\ny=2\n");
        // Blanks are trimmed when reading, not when writing.
        QTest::newRow("written exactly as typed")
            << QByteArray("[Tarnwick]\n") << QByteArray("  /r  ")
            << QByteArray("[Tarnwick]\nRomDir=  /r  \n");
        // The unfinished last line must get its line end first, or the result would run together
        // as "x=1RomDir=/r".
        QTest::newRow("last line without line end")
            << QByteArray("[Tarnwick]\nx=1") << QByteArray("/r")
            << QByteArray("[Tarnwick]\nx=1\nRomDir=/r\n");
        QTest::newRow("section added at the end")
            << QByteArray("[Other]\na=1") << QByteArray("/r")
            << QByteArray("[Other]\na=1\n[Tarnwick]\nRomDir=/r\n");
        // An added line takes the line end the file already uses.
        QTest::newRow("CRLF kept") << QByteArray("[Tarnwick]\r\nx=1\r\n") << QByteArray("/r")
                                   << QByteArray("[Tarnwick]\r\nx=1\r\nRomDir=/r\r\n");
        QTest::newRow("empty value") << QByteArray("[Tarnwick]\nRomDir=/old\n") << QByteArray("")
                                     << QByteArray("[Tarnwick]\nRomDir=\n");
    }
    void write_rules() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, after);
        if (!before.isNull()) put_file(ini(), before.toStdString());
        QVERIFY(write_setting("Tarnwick", "RomDir", value.toStdString(), ini()));
        QCOMPARE(QByteArray::fromStdString(file_text(ini())), after);
        QCOMPARE(names_in(folder_.path().toStdString()), std::vector<std::string>{"Tarnwick.ini"});
    }

    void written_value_reads_back() {
        QVERIFY(write_setting("Tarnwick", "RomDir", "/one", ini()));
        QVERIFY(write_setting("Tarnwick", "StateDir", "/two\t", ini()));
        // Differs from the first write only in case, so it must replace that value in place and
        // keep the spelling "RomDir" and its position before StateDir.
        QVERIFY(write_setting("TARNWICK", "romdir", "/three", ini()));
        QCOMPARE(read_setting("Tarnwick", "RomDir", "C:\\", ini()), std::string("/three"));
        // The tab stays in the file, as the text comparison below shows, but is trimmed from the
        // value read.
        QCOMPARE(read_setting("Tarnwick", "StateDir", "C:\\", ini()), std::string("/two"));
        QCOMPARE(file_text(ini()), std::string("[Tarnwick]\nRomDir=/three\nStateDir=/two\t\n"));
    }

    // A name or value that would add lines of its own is refused, file untouched.
    void line_breaks_refused() {
        put_file(ini(), "[Tarnwick]\nRomDir=/r\n");
        QVERIFY(!write_setting("Tarnwick", "RomDir", "/x\n[Evil]\nk=v", ini()));
        QVERIFY(!write_setting("Tarnwick", "Rom\rDir", "/x", ini()));
        // A bracket inside the name would end the section header early.
        QVERIFY(!write_setting("Tarn]wick", "RomDir", "/x", ini()));
        // The line would read back as key "Rom" with a value starting "Dir=".
        QVERIFY(!write_setting("Tarnwick", "Rom=Dir", "/x", ini()));
        QCOMPARE(file_text(ini()), std::string("[Tarnwick]\nRomDir=/r\n"));
    }

    // Writing doesn't create missing parent directories.
    void missing_directory_fails() {
        QVERIFY(!write_setting("Tarnwick", "RomDir", "/r", path("missing/Tarnwick.ini")));
        QVERIFY(!std::filesystem::exists(path("missing")));
    }

    void directory_that_is_a_file_fails() {
        put_file(path("plain"), "keep");
        QVERIFY(!write_setting("Tarnwick", "RomDir", "/r", path("plain/Tarnwick.ini")));
        QCOMPARE(file_text(path("plain")), std::string("keep"));
    }

    void target_not_a_regular_file_is_left_alone() {
        std::filesystem::create_directory(ini());
        QCOMPARE(read_setting("Tarnwick", "RomDir", "C:\\", ini()), std::string("C:\\"));
        QVERIFY(!write_setting("Tarnwick", "RomDir", "/r", ini()));
        QVERIFY(std::filesystem::is_directory(ini()));

        const std::string fifo = path("fifo.ini");
        QCOMPARE(::mkfifo(fifo.c_str(), 0600), 0);
        // Opening a FIFO normally blocks until the other end is opened, and nobody opens it here,
        // so a plain open would hang the test.
        QCOMPARE(read_setting("Tarnwick", "RomDir", "C:\\", fifo), std::string("C:\\"));
        QVERIFY(!write_setting("Tarnwick", "RomDir", "/r", fifo));
        QVERIFY(std::filesystem::is_fifo(fifo));

        QCOMPARE(read_setting("Tarnwick", "RomDir", "C:\\", "/dev/null"), std::string("C:\\"));
        // Moving a new file over this path would replace the device node if the tests run as root.
        QVERIFY(!write_setting("Tarnwick", "RomDir", "/r", "/dev/null"));
    }

    // A write that runs out of room (here the process's file-size limit, which
    // holds for root as well) leaves the old file and no temporary behind.
    void failed_write_keeps_old_file() {
        const std::string old_text = "[Tarnwick]\nRomDir=/old\n; a comment\n";
        put_file(ini(), old_text);
        struct rlimit saved {};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        // The default action of SIGXFSZ ends the process. With the signal ignored, a write past
        // the limit fails with an error that write_setting can report.
        const auto saved_handler = ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        // Only the soft limit is lowered, so an ordinary process may raise it again afterwards.
        // The old text fits in 1024 bytes, the 4000-byte value does not.
        small.rlim_cur = 1024;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool written = write_setting("Tarnwick", "RomDir", std::string(4000, 'x'), ini());
        ::setrlimit(RLIMIT_FSIZE, &saved);
        ::signal(SIGXFSZ, saved_handler);
        // Checked only after limit and handler are restored: a failing QVERIFY returns from the
        // function at once and would leave the limit on later tests.
        QVERIFY(!written);
        QCOMPARE(file_text(ini()), old_text);
        QCOMPARE(names_in(folder_.path().toStdString()), std::vector<std::string>{"Tarnwick.ini"});
    }

    void symbolic_link_kept() {
        put_file(path("real.ini"), "[Tarnwick]\n");
        // The relative target resolves against the link's own directory, not the current one.
        std::filesystem::create_symlink("real.ini", ini());
        QVERIFY(write_setting("Tarnwick", "RomDir", "/r", ini()));
        // Renaming a new file onto the link's path would leave a regular file here and real.ini
        // unchanged.
        QVERIFY(std::filesystem::is_symlink(ini()));
        QCOMPARE(file_text(path("real.ini")), std::string("[Tarnwick]\nRomDir=/r\n"));
    }

    void permissions_kept() {
        put_file(ini(), "[Tarnwick]\n");
        // Under the common umask 022 a new file gets 0644, and mkstemp gives 0600, so 0640 shows
        // that the mode was carried over.
        QCOMPARE(::chmod(ini().c_str(), 0640), 0);
        QVERIFY(write_setting("Tarnwick", "RomDir", "/r", ini()));
        struct stat status {};
        QCOMPARE(::stat(ini().c_str(), &status), 0);
        QCOMPARE(status.st_mode & 07777, 0640u);
    }

    void owner_kept_where_allowed() {
        if (::geteuid() != 0) QSKIP("only root can hand a file to another owner");
        put_file(ini(), "[Tarnwick]\n");
        // Numeric ids need no matching account.
        QCOMPARE(::chown(ini().c_str(), 4321, 4321), 0);
        QVERIFY(write_setting("Tarnwick", "RomDir", "/r", ini()));
        struct stat status {};
        QCOMPARE(::stat(ini().c_str(), &status), 0);
        QCOMPARE(status.st_uid, uid_t(4321));
        QCOMPARE(status.st_gid, gid_t(4321));
    }

    void relative_to_current_directory() {
        const QString saved = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder_.path()));
        const bool written = write_setting(SETTINGS_SECTION, "RomDir", "/r", SETTINGS_FILE);
        // The current directory belongs to the whole process, so it is restored before a check can
        // return early.
        QDir::setCurrent(saved);
        QVERIFY(written);
        QCOMPARE(file_text(ini()), std::string("[Tarnwick]\nRomDir=/r\n"));
    }
};

// The .moc include that follows is needed because a Q_OBJECT class is defined in a source file,
// not a header.
QTEST_MAIN(SettingsTest)
#include "settings_test.moc"
