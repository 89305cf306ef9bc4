// The ROM Info dialog over cartridges built in memory.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "core/cartridge/cartridge.h"
#include "shell/dialogs.h"
#include "shell/shell_state.h"
#include "tests/shell/dialog_driver.h"
#include "tests/support/ines_image.h"

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

// Checks that the ROM Info dialog shows what a cartridge's header says and lets nobody change it.
// Each test describes an iNES image in an ImageLayout, loads it into the program's shared
// cartridge state and opens the dialog on that state. The run_modal callback reads or pokes the
// controls while the dialog is open, and the header tests compare the collected values after it
// closes. cleanup frees the cartridge after each test, so one image never shows through in the
// next.
struct Shown {
    // The edits' text as displayed, so the " K" unit is part of what is compared.
    QString name, rom_size, vrom_size, mapper;
    bool mirroring = false;
};

Shown shown_by(QDialog& dialog) {
    // The values fill Shown in the order of its fields, so moving a field there without moving the
    // call here would swap results silently. They are copies and outlive the dialog.
    return {control<QLineEdit>(dialog, 1038)->text(), control<QLineEdit>(dialog, 1033)->text(),
            control<QLineEdit>(dialog, 1034)->text(), control<QLineEdit>(dialog, 1035)->text(),
            control<QCheckBox>(dialog, 1036)->isChecked()};
}

}  // namespace

class RomInfoDialogTest : public QObject {
    Q_OBJECT

   private slots:
    // Runs after each data row too, even when a check in it has failed.
    void cleanup() { cartridge_free(); }

    void shows_the_header_data() {
        QTest::addColumn<int>("prg");
        QTest::addColumn<int>("chr");
        QTest::addColumn<int>("mapper");
        QTest::addColumn<int>("flags6");
        QTest::addColumn<QString>("rom_size");
        QTest::addColumn<QString>("vrom_size");
        QTest::addColumn<bool>("mirroring");
        // PRG comes in units of 16 K and CHR in units of 8 K: 2 * 16 = 32 and 1 * 8 = 8. Bit 0 of
        // flags6 clear means horizontal mirroring, which leaves the box unchecked.
        QTest::newRow("2 PRG, 1 CHR, horizontal") << 2 << 1 << 0 << 0 << "32 K"
                                                  << "8 K" << false;
        // A cartridge without CHR shows "0 K", not an empty edit.
        QTest::newRow("1 PRG, no CHR, vertical") << 1 << 0 << 2 << 1 << "16 K"
                                                 << "0 K" << true;
        // Both sizes come to 128 K, by 8 * 16 and by 16 * 8. The rows above, with unequal sizes,
        // are the ones that would reveal swapped edits.
        QTest::newRow("MMC3, 8 PRG, 16 CHR") << 8 << 16 << 4 << 1 << "128 K"
                                             << "128 K" << true;
    }
    void shows_the_header() {
        QFETCH(int, prg);
        QFETCH(int, chr);
        QFETCH(int, mapper);
        QFETCH(int, flags6);
        QFETCH(QString, rom_size);
        QFETCH(QString, vrom_size);
        QFETCH(bool, mirroring);
        ImageLayout layout;
        layout.prg_units = prg, layout.chr_units = chr, layout.mapper = mapper;
        layout.flags6_low = static_cast<std::uint8_t>(flags6);
        QCOMPARE(load_image(layout), 0);
        // The iNES header has no title field, so the name in the dialog comes from this variable.
        rom_name = "Some Game (E).nes";
        Shown shown;
        const auto run = run_modal([] { return show_rom_info_dialog(nullptr); },
                                   [&](QDialog& dialog) {
                                       shown = shown_by(dialog);
                                       click(dialog, 1);
                                   });
        QVERIFY(run.closed_by_action);
        QCOMPARE(shown.name, QString("Some Game (E).nes"));
        QCOMPARE(shown.rom_size, rom_size);
        QCOMPARE(shown.vrom_size, vrom_size);
        QCOMPARE(shown.mapper, QString::number(mapper));
        QCOMPARE(shown.mirroring, mirroring);
    }

    void mirroring_cannot_be_changed_data() {
        QTest::addColumn<int>("flags6");
        QTest::newRow("horizontal") << 0;
        QTest::newRow("vertical") << 1;
    }
    void mirroring_cannot_be_changed() {
        QFETCH(int, flags6);
        ImageLayout layout;
        layout.prg_units = 2;
        layout.flags6_low = static_cast<std::uint8_t>(flags6);
        QCOMPARE(load_image(layout), 0);
        QList<bool> states;
        run_modal([] { return show_rom_info_dialog(nullptr); },
                  [&](QDialog& dialog) {
                      auto* box = control<QCheckBox>(dialog, 1036);
                      QTest::mouseClick(box, Qt::LeftButton);
                      // The state is noted after each attempt, not only at the end, because two
                      // toggles would cancel out. A box that did react would give true, false,
                      // true for a horizontal cartridge.
                      states << box->isChecked();
                      // Space toggles a check box only through its key handling, so the keyboard
                      // is tried apart from the mouse.
                      box->setFocus();
                      QTest::keyClick(box, Qt::Key_Space);
                      states << box->isChecked();
                      QTest::mouseClick(box, Qt::LeftButton);
                      states << box->isChecked();
                      QTest::keyClick(&dialog, Qt::Key_Escape);
                  });
        QCOMPARE(states, QList<bool>(3, flags6 != 0));
        // The program's own flag must be untouched as well, not just the box.
        QCOMPARE(mirroring_flag, flags6);
    }

    void labels_and_read_only_edits() {
        // The default layout will do, since only captions and properties are checked here.
        QCOMPARE(load_image(ImageLayout{}), 0);
        run_modal([] { return show_rom_info_dialog(nullptr); },
                  [&](QDialog& dialog) {
                      for (int id : {1038, 1033, 1034, 1035})
                          QVERIFY(control<QLineEdit>(dialog, id)->isReadOnly());
                      QStringList labels;
                      for (auto* label : dialog.findChildren<QLabel*>()) labels << label->text();
                      for (const char* text : {"ROM Size:", "VROM Size:", "Mapper:"})
                          QVERIFY2(labels.contains(text), text);
                      QCOMPARE(control<QCheckBox>(dialog, 1036)->text(), QString("Mirroring"));
                      QCOMPARE(control<QPushButton>(dialog, 1)->text(), QString("OK"));
                      // As the default button it also answers the Enter key.
                      QVERIFY(control<QPushButton>(dialog, 1)->isDefault());
                      dialog.reject();
                  });
    }
};

QTEST_MAIN(RomInfoDialogTest)
#include "rom_info_dialog_test.moc"
