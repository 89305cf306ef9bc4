// The desktop screen: what it shows of each surface format, when it repaints,
// how full screen places and stretches the picture, and the window styling.
#include "host/display/qt/screen_view.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QtTest>
#include <atomic>
#include <set>
#include <thread>

#include "host/display/display.h"
#include "host/display/presenter.h"
#include "host/display/qt/screen_image.h"

using namespace tarnwick;

// Checks the path of a picture from an emulated surface to the desktop: conversion to 32-bit
// colour, the handoff of changed rows, repainting, and placing and stretching in full screen.
// Several tests take that whole path: display_create gets the view, display_setup makes the
// surfaces, a frame is drawn into the back surface and moved to the primary, and primary_changed
// tells the view. Others call the conversion, handoff and scaling directly. Surfaces and mode are
// shared state, so cleanup resets them after each test. The format type is registered so that a
// data column can hold it.
Q_DECLARE_METATYPE(tarnwick::PixelFormat)

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
   public:
    int paints = 0;

   protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        // False lets the paint go on to the widget, so counting does not stop it from drawing.
        return false;
    }
};

PixelFormat format_for(int bits) {
    PixelFormat format;
    pixel_format_for_bits(bits, format);
    return format;
}

// A pixel written into the window's off-screen surface, blitted and shown.
void show_back_pixel(ScreenView& view, int x, int y, std::uint32_t value) {
    back_surface->set_pixel(x, y, value);
    primary_surface->blit_from(*back_surface, blit_rect);
    view.primary_changed();
}

// Surfaces are released before the display is shut down, then the mode settings return to windowed
// and 320 x 240 x 8. Without this, a test that failed in full screen would leave its mode to the
// next.
void reset_display() {
    release_surfaces();
    display_shutdown();
    full_screen.store(0);
    fullscreen_width = 320;
    fullscreen_height = 240;
    fullscreen_bpp = 8;
}

}  // namespace

class ScreenViewTest : public QObject {
    Q_OBJECT

   private slots:
    void cleanup() { reset_display(); }

    void converts_each_format_data();
    void converts_each_format();
    void palettized_surface_without_palette_is_black();
    void shows_the_blitted_primary();
    void repaints_only_after_a_changed_frame();
    void handoff_copies_only_changed_rows();
    void frames_from_the_emulation_thread_while_painting();
    void fit_keeps_the_aspect_data();
    void fit_keeps_the_aspect();
    void nearest_sampling_data();
    void nearest_sampling();
    void stretch_never_blends();
    void full_screen_shows_the_mode_scaled_with_borders();
    void full_screen_window_styling_and_back();
    void cursor_hides_and_returns();
    void lists_the_classic_modes();
};

void ScreenViewTest::converts_each_format_data() {
    QTest::addColumn<PixelFormat>("format");
    QTest::addColumn<quint32>("value");
    QTest::addColumn<quint32>("shown");
    // Channels stretch to 8 bits as level * 255 / maximum level.
    QTest::newRow("32-bit") << format_for(32) << 0x123456u << 0xFF123456u;
    // The masks put red in the low byte, so 0x123456 has red 0x56, green 0x34 and blue 0x12, shown
    // as 0x563412.
    QTest::newRow("32-bit blue first")
        << PixelFormat{DDPF_RGB, 32, 0xFF, 0xFF00, 0xFF0000} << 0x123456u << 0xFF563412u;
    QTest::newRow("24-bit") << format_for(24) << 0xABCDEFu << 0xFFABCDEFu;
    QTest::newRow("16-bit 5-6-5 white") << format_for(16) << 0xFFFFu << 0xFFFFFFFFu;
    // 0x8410 splits into red 16, green 32 and blue 16. 16 * 255 / 31 = 131 = 0x83 and 32 * 255 /
    // 63 = 129 = 0x81, both rounded down.
    QTest::newRow("16-bit 5-6-5 mid") << format_for(16) << 0x8410u << 0xFF838183u;
    QTest::newRow("16-bit red") << format_for(16) << 0xF800u << 0xFFFF0000u;
    QTest::newRow("15-bit 5-5-5 green") << format_for(15) << 0x03E0u << 0xFF00FF00u;
    // 0x801F is bit 15 plus blue 31. No mask covers bit 15, so only full blue remains.
    QTest::newRow("15-bit top bit ignored") << format_for(15) << 0x801Fu << 0xFF0000FFu;
    // For 8 bits the value is an index: entry 3 of the palette set in the test gives the colour.
    QTest::newRow("8-bit entry 3") << format_for(8) << 3u << 0xFF102030u;
    QTest::newRow("8-bit entry 255") << format_for(8) << 255u << 0xFFFEFDFCu;
}

void ScreenViewTest::converts_each_format() {
    QFETCH(PixelFormat, format);
    QFETCH(quint32, value);
    QFETCH(quint32, shown);
    Surface surface(5, 2, format);
    Palette palette{};
    palette[3] = {0x10, 0x20, 0x30, 0};
    palette[255] = {0xFE, 0xFD, 0xFC, 0};
    surface.set_palette(palette);
    // The pixel sits in the second row, past the first, so pitch and offsets count.
    surface.set_pixel(3, 1, value);
    // Filled with a value that is not black, so a pixel the conversion skipped would fail the
    // checks below.
    std::uint32_t row[5] = {1, 1, 1, 1, 1};
    surface_row_to_rgb32(surface, 1, row);
    QCOMPARE(row[3], shown);
    // Value 0 is black in every format (palette entry 0 is black here).
    QCOMPARE(row[0], 0xFF000000u);
    QCOMPARE(row[4], 0xFF000000u);
}

void ScreenViewTest::palettized_surface_without_palette_is_black() {
    Surface surface(2, 1, format_for(8));
    surface.set_pixel(1, 0, 200);
    // Starts as 0 and must end as opaque black, so the alpha byte shows that the pixel was really
    // written.
    std::uint32_t row[2] = {};
    surface_row_to_rgb32(surface, 0, row);
    QCOMPARE(row[1], 0xFF000000u);
}

void ScreenViewTest::shows_the_blitted_primary() {
    ScreenView view;
    QVERIFY(display_create(&view));
    // Needs display_create first. The argument 0 asks for windowed mode and makes the surfaces
    // that the next lines use.
    QVERIFY(display_setup(0));
    QCOMPARE(primary_surface->width(), 320);
    QCOMPARE(primary_surface->format(), PixelFormat{});
    show_back_pixel(view, 7, 9, 0x00C0FFEE);
    // The view takes the new frame only when events run, hence the retrying check; the pixels can
    // then be read directly.
    QTRY_COMPARE(view.shown_image().size(), QSize(320, 240));
    QCOMPARE(view.shown_image().pixel(7, 9), 0xFFC0FFEEu);
    QCOMPARE(view.shown_image().pixel(8, 9), 0xFF000000u);
}

void ScreenViewTest::repaints_only_after_a_changed_frame() {
    ScreenView view;
    QVERIFY(display_create(&view));
    QVERIFY(display_setup(0));
    PaintCounter counter;
    view.installEventFilter(&counter);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    show_back_pixel(view, 1, 1, 0x123456);
    QTRY_VERIFY(counter.paints > 0);
    // Showing a window can bring paints of its own. They are left to die down before the count is
    // taken as the base for the exact comparisons below.
    QTest::qWait(50);
    const int settled = counter.paints;

    QTest::qWait(150);
    QCOMPARE(counter.paints, settled);
    // A blit that leaves every pixel as it was changes no row: no repaint.
    primary_surface->blit_from(*back_surface, blit_rect);
    view.primary_changed();
    QTest::qWait(100);
    QCOMPARE(counter.paints, settled);

    show_back_pixel(view, 2, 1, 0x654321);
    // Exactly one more paint: a single changed frame must not cause a second.
    QTRY_COMPARE(counter.paints, settled + 1);
    QCOMPARE(view.shown_image().pixel(2, 1), 0xFF654321u);
}

void ScreenViewTest::handoff_copies_only_changed_rows() {
    Surface surface(4, 3, format_for(32));
    FrameHandoff handoff;
    QImage image;
    // Nothing has been published yet, so there is nothing to take.
    QVERIFY(!handoff.take(image));
    QVERIFY(handoff.publish(surface));
    QVERIFY(handoff.take(image));
    QCOMPARE(image.size(), QSize(4, 3));
    // A frame can be taken once, and publishing the same pixels again counts as no change.
    QVERIFY(!handoff.take(image));
    QVERIFY(!handoff.publish(surface));

    // Two frames before one take: the take gets both frames' rows.
    surface.set_pixel(0, 0, 0x111111);
    QVERIFY(handoff.publish(surface));
    surface.set_pixel(1, 2, 0x222222);
    QVERIFY(handoff.publish(surface));
    // A row the window painted over itself stays as it is when its source did not change.
    image.setPixel(3, 1, 0xFFABCDEF);
    QVERIFY(handoff.take(image));
    QCOMPARE(image.pixel(0, 0), 0xFF111111u);
    QCOMPARE(image.pixel(1, 2), 0xFF222222u);
    QCOMPARE(image.pixel(3, 1), 0xFFABCDEFu);

    // Another size starts over with the whole picture.
    Surface larger(6, 2, format_for(8));
    // The new surface is as black as most of the last one, so it is the changed size that makes
    // this a new frame.
    QVERIFY(handoff.publish(larger));
    QVERIFY(handoff.take(image));
    QCOMPARE(image.size(), QSize(6, 2));
}

void ScreenViewTest::frames_from_the_emulation_thread_while_painting() {
    ScreenView view;
    QVERIFY(display_create(&view));
    QVERIFY(display_setup(0));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // As the presenter does: draw into the back surface, blit, tell the screen.
    constexpr int FRAMES = 300;
    std::atomic<bool> done{false};
    std::thread emulation([&] {
        for (int frame = 1; frame <= FRAMES; ++frame) {
            for (int y = 0; y < 240; y += 7)
                back_surface->set_pixel(frame % 320, y, 0x010101u * (frame & 0xFF));
            primary_surface->blit_from(*back_surface, blit_rect);
            view.primary_changed();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        done.store(true);
    });
    // Forces paints for as long as frames arrive, so that taking and publishing overlap as often
    // as possible.
    while (!done.load()) {
        QCoreApplication::processEvents();
        view.repaint();
    }
    // A std::thread must be joined before it is destroyed, or the program terminates.
    emulation.join();
    // The last frame may still be waiting for the event loop, so this check retries. Once it has
    // arrived, the earlier column must be there too; row 238 = 34 * 7 is the last row drawn.
    QTRY_COMPARE(view.shown_image().pixel(FRAMES % 320, 0),
                 0xFF000000u | (0x010101u * (FRAMES & 0xFF)));
    QCOMPARE(view.shown_image().pixel((FRAMES - 1) % 320, 238),
             0xFF000000u | (0x010101u * ((FRAMES - 1) & 0xFF)));
}

void ScreenViewTest::fit_keeps_the_aspect_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QRect>("placed");
    QTest::newRow("same size") << QSize(320, 240) << QSize(320, 240) << QRect(0, 0, 320, 240);
    QTest::newRow("twice, scale factor 2")
        << QSize(320, 240) << QSize(640, 480) << QRect(0, 0, 640, 480);
    QTest::newRow("4:3 on 4:3") << QSize(320, 240) << QSize(1024, 768) << QRect(0, 0, 1024, 768);
    // The height limits: 800 * 320 / 240 = 1066, rounded down, and the 214 columns left over split
    // into 107 on each side.
    QTest::newRow("4:3 on wide: side borders")
        << QSize(320, 240) << QSize(1280, 800) << QRect(107, 0, 1066, 800);
    QTest::newRow("4:3 on 1080p") << QSize(320, 240) << QSize(1920, 1080)
                                  << QRect(240, 0, 1440, 1080);
    // Here the width limits: 1024 * 200 / 320 = 640, leaving (768 - 640) / 2 = 64 above and below.
    QTest::newRow("16:10 on 4:3: top and bottom")
        << QSize(320, 200) << QSize(1024, 768) << QRect(0, 64, 1024, 640);
    // Too large a picture shrinks by the same rule: 480 * 1280 / 1024 = 600, with 20 left on each
    // side.
    QTest::newRow("larger than the screen")
        << QSize(1280, 1024) << QSize(640, 480) << QRect(20, 0, 600, 480);
    // An empty picture has no aspect to divide by, so the answer is an empty rectangle.
    QTest::newRow("no picture") << QSize(0, 0) << QSize(640, 480) << QRect();
}

void ScreenViewTest::fit_keeps_the_aspect() {
    QFETCH(QSize, picture);
    QFETCH(QSize, screen);
    QFETCH(QRect, placed);
    QCOMPARE(fit_picture(picture, screen), placed);
}

void ScreenViewTest::nearest_sampling_data() {
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("source");
    QTest::addColumn<QList<int>>("columns");
    QTest::newRow("double") << 8 << 4 << QList<int>{0, 0, 1, 1, 2, 2, 3, 3};
    QTest::newRow("same") << 3 << 3 << QList<int>{0, 1, 2};
    // The source is at * 3 / 4 rounded down: 0, 0.75, 1.5 and 2.25 give 0, 0, 1, 2.
    QTest::newRow("4 from 3") << 4 << 3 << QList<int>{0, 0, 1, 2};
    QTest::newRow("halve") << 2 << 4 << QList<int>{0, 2};
}

void ScreenViewTest::nearest_sampling() {
    QFETCH(int, target);
    QFETCH(int, source);
    QFETCH(QList<int>, columns);
    QList<int> sampled;
    for (int at = 0; at < target; ++at) sampled.append(nearest_source(at, target, source));
    QCOMPARE(sampled, columns);

    // The stretch follows the same columns, in both directions.
    QImage from(source, source, QImage::Format_RGB32);
    // Red holds the column and green the row, so each source pixel has its own colour and a wrong
    // pick in either direction shows.
    for (int y = 0; y < source; ++y)
        for (int x = 0; x < source; ++x) from.setPixel(x, y, qRgb(x * 40, y * 40, 7));
    QImage to(target, target, QImage::Format_RGB32);
    scale_nearest(from, to);
    for (int y = 0; y < target; ++y)
        for (int x = 0; x < target; ++x)
            QCOMPARE(to.pixel(x, y), from.pixel(columns[x], columns[y]));
}

void ScreenViewTest::stretch_never_blends() {
    QImage from(320, 240, QImage::Format_RGB32);
    std::set<QRgb> colours;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            from.setPixel(x, y, qRgb((x * 7) & 0xFF, (y * 13) & 0xFF, (x ^ y) & 0xFF));
            colours.insert(from.pixel(x, y));
        }
    QImage to(1066, 800, QImage::Format_RGB32);
    scale_nearest(from, to);
    // Each colour in the result must be one the source had; a blend of neighbours would bring in
    // new ones. Two rows in three are skipped to save time.
    for (int y = 0; y < 800; y += 3)
        for (int x = 0; x < 1066; ++x) QVERIFY(colours.count(to.pixel(x, y)) == 1);
    // Every source column shows up: none is skipped when stretching.
    std::set<int> seen;
    for (int x = 0; x < 1066; ++x) seen.insert(nearest_source(x, 1066, 320));
    QCOMPARE(int(seen.size()), 320);
}

void ScreenViewTest::full_screen_shows_the_mode_scaled_with_borders() {
    ScreenView view;
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(display_create(&view));
    QVERIFY(display_setup(0));
    // The mode has to be chosen before the toggle, which sizes the new surfaces by it.
    fullscreen_width = 320;
    fullscreen_height = 200;
    fullscreen_bpp = 8;
    toggle_display_mode();
    QVERIFY(full_screen.load() != 0);
    QCOMPARE(primary_surface->width(), 320);
    QCOMPARE(primary_surface->height(), 200);
    QTRY_COMPARE(view.size(), view.screen()->size());

    // A picture of stripes, drawn into the back buffer and flipped.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) back_surface->set_pixel(x, y, (x + 2 * y) % 7 + 1);
    // This full-screen frame reaches the primary by a flip, where the windowed tests blit.
    QVERIFY(primary_surface->flip());
    view.primary_changed();
    QTRY_COMPARE(view.shown_image().size(), QSize(320, 200));

    const QImage grabbed = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Fitted to the grabbed image, not to view.size(), because a grab on a scaled screen has more
    // pixels than the widget has units.
    const QRect placed = fit_picture(QSize(320, 200), grabbed.size());
    QVERIFY(placed.width() == grabbed.width() || placed.height() == grabbed.height());
    for (int y = 0; y < grabbed.height(); y += 5)
        for (int x = 0; x < grabbed.width(); x += 3) {
            if (!placed.contains(x, y)) {
                QCOMPARE(grabbed.pixel(x, y), 0xFF000000u);
                continue;
            }
            // The border is taken off first, so sampling counts from the picture's own left edge.
            const int column = nearest_source(x - placed.left(), placed.width(), 320);
            const int row = nearest_source(y - placed.top(), placed.height(), 200);
            QCOMPARE(grabbed.pixel(x, y), view.shown_image().pixel(column, row));
        }
    toggle_display_mode();
    QCOMPARE(full_screen.load(), 0);
}

void ScreenViewTest::full_screen_window_styling_and_back() {
    QMainWindow main;
    main.menuBar()->addMenu("&NES");
    auto* view = new ScreenView;
    main.setCentralWidget(view);
    // A layout with this constraint holds the window at its preferred size. It must give way for
    // full screen and be back afterwards, which the last check confirms.
    main.layout()->setSizeConstraint(QLayout::SetFixedSize);
    // A position away from the corner, so the later geometry check also proves that the window
    // returns to its place.
    main.move(40, 30);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    const QRect framed = main.geometry();
    QCOMPARE(view->size(), QSize(320, 240));

    view->enter_full_screen_window();
    QTRY_VERIFY(main.isFullScreen());
    QVERIFY(main.menuBar()->isHidden());
    QTRY_COMPARE(main.geometry(), main.screen()->geometry());
    // The view starts at 0, 0 and covers the screen, which holds only if the hidden menu bar takes
    // up no space.
    QTRY_COMPARE(view->geometry(), QRect(QPoint(0, 0), main.screen()->size()));

    view->leave_full_screen_window();
    QTRY_VERIFY(!main.isFullScreen());
    QVERIFY(!main.menuBar()->isHidden());
    QTRY_COMPARE(main.geometry(), framed);
    QCOMPARE(view->size(), QSize(320, 240));
    QCOMPARE(main.layout()->sizeConstraint(), QLayout::SetFixedSize);
}

void ScreenViewTest::cursor_hides_and_returns() {
    QWidget top;
    auto* view = new ScreenView(&top);
    view->show_cursor(false);
    // The view changes the cursor of the top-level window, not just its own, so the pointer
    // vanishes over the whole window.
    QCOMPARE(top.cursor().shape(), Qt::BlankCursor);
    view->show_cursor(true);
    QCOMPARE(top.cursor().shape(), Qt::ArrowCursor);
}

void ScreenViewTest::lists_the_classic_modes() {
    ScreenView view;
    const std::vector<DisplayMode> modes = view.display_modes();
    QVERIFY(modes.size() > 2);
    // The position counts here: 320 x 240 x 8 must be the second mode in the list.
    QCOMPARE(modes[1].width, 320);
    QCOMPARE(modes[1].height, 240);
    QCOMPARE(modes[1].bits, 8);
    // Whatever the list offers must be accepted; a width of 321 or a depth of 12 bits is refused
    // below.
    for (const DisplayMode& mode : modes) QVERIFY(view.set_display_mode(mode));
    QVERIFY(view.set_display_mode({320, 240, 8, 0}));
    QVERIFY(!view.set_display_mode({321, 240, 8, 0}));
    QVERIFY(!view.set_display_mode({320, 240, 12, 0}));
}

QTEST_MAIN(ScreenViewTest)
#include "screen_view_test.moc"
