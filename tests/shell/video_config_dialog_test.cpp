// The Video Configuration dialog over a headless screen's mode list.
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>

#include "core/ppu/renderer.h"
#include "host/display/headless_screen.h"
#include "host/display/presenter.h"
#include "shell/dialogs.h"
#include "shell/shell_state.h"
#include "tests/shell/dialog_driver.h"

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

// The tests address controls by number: 1027 is this list, 1032, 1033 and 1025 are the sprite,
// background and FPS boxes, 1 is the accepting button and 2 is Cancel.
QListWidget* mode_list(QDialog& dialog) { return control<QListWidget>(dialog, 1027); }

void click_row(QDialog& dialog, int row) {
    QListWidget* list = mode_list(dialog);
    // A row scrolled out of sight has its rectangle outside the viewport, where a click would miss
    // it, so the row is brought into view first.
    list->scrollToItem(list->item(row));
    // visualItemRect gives viewport coordinates, so the click goes to the viewport and not to the
    // list widget around it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(row)).center());
}

void set_check(QDialog& dialog, int id, bool checked) {
    auto* box = control<QCheckBox>(dialog, id);
    // A click toggles the box, so it is sent just when the state is wrong; clicking a box already
    // in the wanted state would undo it.
    if (box->isChecked() != checked) QTest::mouseClick(box, Qt::LeftButton);
}

// A snapshot of the full-screen settings. The defaulted comparison covers all five fields, so a
// change of the refresh rate or index alone also counts as a difference.
struct FullScreenMode {
    int width, height, bits, refresh, index;
    bool operator==(const FullScreenMode&) const = default;
};

FullScreenMode current_mode() {
    // The values fill the struct by position and are all integers, so a swapped pair would still
    // compile; keep this order equal to the declaration.
    return {fullscreen_width, fullscreen_height, fullscreen_bpp, fullscreen_refresh,
            fullscreen_mode_index};
}

}  // namespace

// The dialog works on process-wide variables, so init sets all that the tests compare before each
// one. A test opens the dialog through run_modal, acts on it in the second callback, and checks
// the variables once run_modal has returned.
class VideoConfigDialogTest : public QObject {
    Q_OBJECT

    HeadlessScreen screen_;

   private slots:
    void init() {
        screen_.set_modes(classic_display_modes(1920, 1080));
        display_create(&screen_);
        fullscreen_width = 320, fullscreen_height = 240, fullscreen_bpp = 8, fullscreen_refresh = 0;
        // Index 1 has to name the 320x240x8 entry of the list set above, because the first test
        // expects that row to be selected.
        fullscreen_mode_index = 1;
        show_sprites.store(1), show_background.store(1), show_fps.store(1);
    }
    // Runs after each test, failed ones included. The test without a screen has already shut the
    // display down by then, so there this is a second call.
    void cleanup() { display_shutdown(); }

    void lists_every_mode_and_selects_the_current_one() {
        const auto modes = screen_.display_modes();
        QStringList texts, selected;
        // The texts are copied out while the dialog is open, since its list items belong to it and
        // cannot be counted on afterwards.
        run_modal([] { return show_video_config_dialog(nullptr); },
                  [&](QDialog& dialog) {
                      for (int row = 0; row < mode_list(dialog)->count(); ++row)
                          texts << mode_list(dialog)->item(row)->text();
                      for (auto* item : mode_list(dialog)->selectedItems())
                          selected << item->text();
                      dialog.reject();
                  });
        // A failed QCOMPARE leaves the test function, so the loop below can index texts without
        // running past its end.
        QCOMPARE(texts.size(), int(modes.size()));
        for (std::size_t i = 0; i < modes.size(); ++i)
            QCOMPARE(
                texts[int(i)],
                QString("%1x%2x%3").arg(modes[i].width).arg(modes[i].height).arg(modes[i].bits));
        QCOMPARE(selected, QStringList{"320x240x8"});
    }

    // Rows 1 and 2 read the same, 640x480x16, and differ just in refresh rate, 60 against 75.
    // Choosing row 2 must store 75 and index 2, which a lookup by the shown text could not tell
    // from row 1.
    void ok_takes_the_selected_mode_with_its_refresh_rate() {
        // This replaces the list after init has already called display_create, so the dialog has
        // to show the modes the screen has when it opens.
        screen_.set_modes({{640, 480, 8, 60}, {640, 480, 16, 60}, {640, 480, 16, 75}});
        QStringList texts;
        const auto run = run_modal([] { return show_video_config_dialog(nullptr); },
                                   [&](QDialog& dialog) {
                                       for (int row = 0; row < mode_list(dialog)->count(); ++row)
                                           texts << mode_list(dialog)->item(row)->text();
                                       click_row(dialog, 2);
                                       click(dialog, 1);
                                   });
        QVERIFY(run.closed_by_action);
        QCOMPARE(run.result, int(QDialog::Accepted));
        QCOMPARE(texts, QStringList({"640x480x8", "640x480x16", "640x480x16"}));
        QVERIFY((current_mode() == FullScreenMode{640, 480, 16, 75, 2}));
    }

    void cancel_and_escape_keep_the_mode_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel") << false;
        QTest::newRow("Escape") << true;
    }
    void cancel_and_escape_keep_the_mode() {
        QFETCH(bool, escape);
        const auto before = current_mode();
        run_modal([] { return show_video_config_dialog(nullptr); },
                  [&](QDialog& dialog) {
                      // Both a new row (the current index is 1) and a cleared box are left
                      // pending, so that there is something for Cancel or Escape to discard.
                      click_row(dialog, 5);
                      set_check(dialog, 1033, false);
                      if (escape)
                          QTest::keyClick(&dialog, Qt::Key_Escape);
                      else
                          click(dialog, 2);
                  });
        QVERIFY(current_mode() == before);
        QCOMPARE(show_background.load(), 1);
    }

    // Index 500 matches no row, so OK has no selection to take a mode from. The five mode values
    // must stay as they were, while the cleared FPS box must still take effect.
    void index_past_the_list_selects_nothing_and_ok_keeps_the_mode() {
        fullscreen_mode_index = 500;
        fullscreen_width = 800, fullscreen_height = 600, fullscreen_bpp = 32,
        fullscreen_refresh = 0;
        const auto before = current_mode();
        // Starting from -1 makes the comparison with 0 fail if the callback did not run.
        int selected = -1;
        run_modal([] { return show_video_config_dialog(nullptr); },
                  [&](QDialog& dialog) {
                      selected = int(mode_list(dialog)->selectedItems().size());
                      set_check(dialog, 1025, false);
                      // Return is sent to the dialog itself and must act as OK, which the change
                      // of show_fps below confirms.
                      QTest::keyClick(&dialog, Qt::Key_Return);
                  });
        QCOMPARE(selected, 0);
        QVERIFY(current_mode() == before);
        QCOMPARE(show_fps.load(), 0);
        QCOMPARE(show_sprites.load(), 1);
    }

    void without_a_screen_the_list_is_empty() {
        display_shutdown();
        // Index 0 would be a valid row in any list that has entries, so here the empty list alone
        // accounts for the lack of a selection.
        fullscreen_mode_index = 0;
        const auto before = current_mode();
        int rows = -1;
        run_modal([] { return show_video_config_dialog(nullptr); },
                  [&](QDialog& dialog) {
                      rows = mode_list(dialog)->count();
                      set_check(dialog, 1033, false);
                      click(dialog, 1);
                  });
        QCOMPARE(rows, 0);
        QVERIFY(current_mode() == before);
        QCOMPARE(show_background.load(), 0);
    }

    // Every row states all three switches, so a box wired to the wrong variable shows up: clearing
    // 1033 with OK must give 1, 0, 1.
    void switches_data() {
        QTest::addColumn<int>("box");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("sprites");
        QTest::addColumn<int>("background");
        QTest::addColumn<int>("fps");
        QTest::newRow("Show Sprites off, OK") << 1032 << true << 0 << 1 << 1;
        QTest::newRow("Show Sprites off, Cancel") << 1032 << false << 1 << 1 << 1;
        QTest::newRow("Show Background off, OK") << 1033 << true << 1 << 0 << 1;
        QTest::newRow("Show FPS off, OK") << 1025 << true << 1 << 1 << 0;
    }
    void switches() {
        QFETCH(int, box);
        QFETCH(bool, ok);
        QFETCH(int, sprites);
        QFETCH(int, background);
        QFETCH(int, fps);
        run_modal([] { return show_video_config_dialog(nullptr); },
                  [&](QDialog& dialog) {
                      // init stored 1 in all three switches, so the box starts checked and this
                      // call does click it.
                      set_check(dialog, box, false);
                      click(dialog, ok ? 1 : 2);
                  });
        QCOMPARE(show_sprites.load(), sprites);
        QCOMPARE(show_background.load(), background);
        QCOMPARE(show_fps.load(), fps);
    }

    // Uses a mixed pattern, so that boxes stuck on one value or swapped with the middle one are
    // noticed. Background keeps the 1 from init, giving off, on, off in the order of the ids
    // below.
    void boxes_show_the_switches() {
        show_sprites.store(0);
        show_fps.store(0);
        QList<bool> checked;
        run_modal([] { return show_video_config_dialog(nullptr); },
                  [&](QDialog& dialog) {
                      for (int id : {1032, 1033, 1025})
                          checked << control<QCheckBox>(dialog, id)->isChecked();
                      dialog.reject();
                  });
        QCOMPARE(checked, QList<bool>({false, true, false}));
    }

    void controls_and_their_texts() {
        run_modal(
            [] { return show_video_config_dialog(nullptr); },
            [&](QDialog& dialog) {
                QCOMPARE(control<QCheckBox>(dialog, 1032)->text(), QString("Show Sprites"));
                QCOMPARE(control<QCheckBox>(dialog, 1033)->text(), QString("Show Background"));
                QCOMPARE(control<QCheckBox>(dialog, 1025)->text(), QString("Show FPS"));
                QCOMPARE(mode_list(dialog)->selectionMode(), QAbstractItemView::SingleSelection);
                // The chosen row number is stored as the mode index, so sorting the rows by text
                // would break the match between the two.
                QVERIFY(!mode_list(dialog)->isSortingEnabled());
                QVERIFY(!control<QSpinBox>(dialog, 1039)->isEnabled());
                QStringList labels;
                // The label's state is folded into its text, so one search checks both: "disabled
                // 60" is found just when a label reading 60 is disabled.
                for (auto* label : dialog.findChildren<QLabel*>())
                    if (!label->isEnabled())
                        labels << "disabled " + label->text();
                    else
                        labels << label->text();
                QVERIFY(labels.contains("Desired FPS:"));
                QVERIFY(labels.contains("disabled 60"));
                dialog.reject();
            });
    }
};

// The class is declared in a source file, so its moc output has to be included here, after the
// class definition.
QTEST_MAIN(VideoConfigDialogTest)
#include "video_config_dialog_test.moc"
