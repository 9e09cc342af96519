/*
 * Drives an ImageView through its public calls and through synthetic mouse and wheel events, then
 * checks scale, scene, selection, cursor and emitted signals. Helpers supply plain pixmaps, a
 * ready edit-mode view, wheel events and an off-screen rendering of a scene. The test accessor TA
 * reaches the canvas items and the fit flag that the public interface does not give. Signal spies
 * are attached after the setup whose signals should not count, so the order of those lines
 * matters. Some tests need a window that is really exposed and stop early without one.
 */
#include "test_support.h"

#include "app/settings.h"
#include "viewer/canvas_text.h"
#include "viewer/image_view.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsTextItem>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QWheelEvent>

using namespace glimra;
using glimra::test::TA;

namespace {

// A pixmap made from a size alone has undefined content, so it is filled before it is handed out.
QPixmap solid(int w, int h) {
    QPixmap pm(w, h);
    pm.fill(Qt::gray);
    return pm;
}

// A 100-pixel grey image in edit mode at 100%, in a shown 400-pixel view.
bool edit_at_actual_size(ImageView& v) {
    // The view is much larger than the picture, which leaves room around it for presses outside
    // the image.
    v.resize(400, 400);
    v.show();
    if (!QTest::qWaitForWindowExposed(&v))
        return false;
    v.set_pixmap(solid(100, 100));
    // At 100% one view pixel is one image pixel, so pointer offsets in the tests can be read as
    // image coordinates.
    v.actual_size();
    v.set_edit_mode(true);
    return true;
}

// Sends a wheel event straight to the view, as the viewport would forward it.
void wheel(ImageView& v, QPoint delta, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // The centre of the viewport keeps the pointer inside it at whatever size the test chose.
    const QPointF pos(v.viewport()->width() / 2.0, v.viewport()->height() / 2.0);
    QWheelEvent e(pos, v.viewport()->mapToGlobal(pos), QPoint(), delta, Qt::NoButton, mods,
                  Qt::NoScrollPhase, false);
    // sendEvent delivers before it returns, so callers can check the result at once and the event
    // may live on the stack.
    QApplication::sendEvent(v.viewport(), &e);
}

// The scene as the canvas draws it, on black, at a device scale.
QImage render_scene(QGraphicsScene& scene, QRectF source, qreal scale) {
    // The target grows with the scale while the source stays the same: a 100 by 40 source at 1.5
    // gives a 150 by 60 image.
    QImage out((source.size() * scale).toSize(), QImage::Format_RGB32);
    out.fill(Qt::black);
    QPainter p(&out);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // Mapping the source onto the whole image applies the scale, so text is drawn at the larger
    // size and not enlarged afterwards.
    scene.render(&p, QRectF(QPointF(), out.size()), source);
    return out;
}

} // namespace

// Qt Test pairs a slot ending in _data with the slot of the same name without it, and runs that
// one once per row. Renaming one of a pair means renaming the other.
class TestImageView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fit_scale_table_data();
    void fit_scale_table();
    void empty_state();
    void empty_canvas_built_later_data();
    void empty_canvas_built_later();
    void canvas_text_matches_text_item_data();
    void canvas_text_matches_text_item();
    void zoom_limits_still_emit();
    void empty_canvas_ignores_zoom();
    void resize_refits_only_in_fit_mode();
    void keep_view_holds_zoom();
    void selection_geometry();
    void selection_press_outside_and_click();
    void cut_short_drag_draws_nothing_data();
    void cut_short_drag_draws_nothing();
    void double_click_and_wheel();
    void canvas_paints_every_pixel_data();
    void canvas_paints_every_pixel();
};

void TestImageView::fit_scale_table_data() {
    QTest::addColumn<QSizeF>("viewport");
    QTest::addColumn<QSizeF>("scene");
    QTest::addColumn<double>("expected");
    // The smaller ratio wins: 1000 / 4000 is 0.25, but 700 / 3000 is about 0.233, so the height
    // decides.
    QTest::newRow("large photo") << QSizeF(1000, 700) << QSizeF(4000, 3000) << 700.0 / 3000.0;
    // The ratios are 5 and 7, and the result is capped at 1.
    QTest::newRow("small image is never enlarged") << QSizeF(1000, 700) << QSizeF(200, 100) << 1.0;
    // Here the width decides, with 0.25 against 700 / 100 = 7.
    QTest::newRow("wide panorama") << QSizeF(1000, 700) << QSizeF(4000, 100) << 0.25;
}

void TestImageView::fit_scale_table() {
    QFETCH(QSizeF, viewport);
    QFETCH(QSizeF, scene);
    QFETCH(double, expected);
    QCOMPARE(glimra::fit_scale(viewport, scene), expected);
}

void TestImageView::empty_state() {
    ImageView v;
    v.resize(800, 600);
    QSignalSpy zoom(&v, &ImageView::zoomChanged);
    // Showing an image first means the empty state is reached by clearing, so leftovers of the
    // image would be noticed.
    v.set_pixmap(solid(100, 100));
    v.set_pixmap(QPixmap());
    QVERIFY(!v.has_image());
    QVERIFY(TA::hint(v)->isVisible() && TA::logo(v)->isVisible() && TA::brand(v)->isVisible());
    QCOMPARE(TA::hint(v)->toPlainText(), QStringLiteral("이미지를 끌어다 놓거나 Ctrl+O 로 여세요"));
    QCOMPARE(TA::brand(v)->toPlainText(), QStringLiteral("Tavrik Glimra"));
    QCOMPARE(v.scale_factor(), 1.0);
    // Clearing must also announce the scale, or a listener would keep the zoom of the image that
    // is gone.
    QCOMPARE(zoom.last().first().toDouble(), 1.0);
    // Logo and name stand centred over the hint.
    const double hint_mid = TA::hint(v)->sceneBoundingRect().center().x();
    QCOMPARE(TA::logo(v)->sceneBoundingRect().center().x(), hint_mid);
    // The name's centre depends on a measured text width, so a small rounding difference is
    // allowed.
    QVERIFY(qAbs(TA::brand(v)->sceneBoundingRect().center().x() - hint_mid) < 0.01);
    QCOMPARE(TA::logo(v)->pos().y(), -170.0);
    QCOMPARE(TA::brand(v)->pos().y(), -62.0);
    // The expected scene is the union of hint and logo, grown by 20 on each side. The name takes
    // no part in it.
    QCOMPARE(v.sceneRect(), TA::hint(v)
                                ->sceneBoundingRect()
                                .united(TA::logo(v)->sceneBoundingRect())
                                .adjusted(-20, -20, 20, 20));
    QCOMPARE(v.backgroundBrush().color(), QColor(0, 0, 0));
}

void TestImageView::empty_canvas_built_later_data() {
    QTest::addColumn<bool>("image_first");
    QTest::addColumn<bool>("edit_first");
    QTest::newRow("built while empty") << false << false;
    QTest::newRow("built while an image shows") << true << false;
    QTest::newRow("built in edit mode") << false << true;
}

// A canvas that builds its empty state after the window's first frame ends in
// the scene and the cursor one built at once has, and leaves an image shown
// meanwhile, or the cursor of edit mode, alone.
void TestImageView::empty_canvas_built_later() {
    QFETCH(bool, image_first);
    QFETCH(bool, edit_first);
    // One canvas builds its empty state at once and serves as the reference for the other.
    ImageView now;
    ImageView later(nullptr, ImageView::EmptyCanvas::Later);
    for (ImageView* v : {&now, &later})
        v->resize(800, 600);
    QVERIFY(!TA::hint(later) && !TA::logo(later) && !TA::brand(later));
    QCOMPARE(now.viewport()->cursor().shape(), Qt::OpenHandCursor);
    // Qt sets this attribute when a widget is given its own cursor, so this shows that none has
    // been set yet.
    QVERIFY(!later.viewport()->testAttribute(Qt::WA_SetCursor));
    if (image_first) {
        later.set_pixmap(solid(100, 100));
        // A 100-pixel image fits at 1.0 in this view, so zooming away from that makes an unwanted
        // reset by the build visible.
        later.zoom(ZOOM_IN_STEP);
    }
    if (edit_first)
        later.set_edit_mode(true);
    const double scale = later.scale_factor();
    // The spy starts after the image and the zoom, so it counts only what the build emits.
    QSignalSpy zoom(&later, &ImageView::zoomChanged);
    // The second call must do nothing: the empty case below still expects exactly one signal.
    later.build_empty_canvas();
    later.build_empty_canvas();
    QCOMPARE(later.viewport()->cursor().shape(), edit_first ? Qt::CrossCursor : Qt::OpenHandCursor);
    QCOMPARE(TA::hint(later)->toPlainText(), TA::hint(now)->toPlainText());
    QCOMPARE(TA::brand(later)->toPlainText(), TA::brand(now)->toPlainText());
    QCOMPARE(TA::logo(later)->pos(), TA::logo(now)->pos());
    QCOMPARE(TA::brand(later)->pos(), TA::brand(now)->pos());
    // The items have different classes, so the casts give the list one common element type.
    for (QGraphicsItem* i : {static_cast<QGraphicsItem*>(TA::hint(later)),
                             static_cast<QGraphicsItem*>(TA::logo(later)),
                             static_cast<QGraphicsItem*>(TA::brand(later))})
        QCOMPARE(i->isVisible(), !image_first);
    if (image_first) {
        QVERIFY(later.has_image());
        QCOMPARE(later.sceneRect(), QRectF(0, 0, 100, 100));
        QCOMPARE(later.scale_factor(), scale);
        QVERIFY(zoom.isEmpty());
        // Cleared now, it shows what an empty canvas shows.
        later.set_pixmap(QPixmap());
    } else {
        // An empty canvas announces its scale when it is built, even though that scale was already
        // 1.0.
        QCOMPARE(zoom.size(), 1);
        QCOMPARE(zoom.last().first().toDouble(), 1.0);
    }
    QCOMPARE(later.sceneRect(), now.sceneRect());
    QCOMPARE(later.scale_factor(), 1.0);
    QVERIFY(TA::hint(later)->isVisible() && TA::logo(later)->isVisible() &&
            TA::brand(later)->isVisible());
}

void TestImageView::canvas_text_matches_text_item_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QFont>("font");
    QTest::addColumn<qreal>("scale");
    QFont bold(QString::fromLatin1(BRAND_FONT_FAMILY), BRAND_FONT_POINT_SIZE);
    bold.setBold(true);
    const QString hangul = QStringLiteral("이미지를 끌어다 놓거나 Ctrl+O 로 여세요");
    const QFont app_font(QString::fromLatin1(APP_FONT_FAMILY), 14);
    QTest::newRow("hint") << hangul << app_font << qreal(1);
    QTest::newRow("hint on a dense screen") << hangul << app_font << qreal(2);
    QTest::newRow("name in bold") << QString::fromLatin1(APP_NAME) << bold << qreal(1);
    // The space draws nothing, yet it must affect the bounding rectangle just as it does in the
    // reference item.
    QTest::newRow("small, with a space at the end")
        << QStringLiteral("Ctrl+O ") << QFont(QString::fromLatin1(APP_FONT_FAMILY), 9)
        << qreal(1.5);
}

// The canvas's own text item must take the room and draw the pixels of a
// plain-text item, so the empty state keeps its geometry and look.
void TestImageView::canvas_text_matches_text_item() {
    QFETCH(QString, text);
    QFETCH(QFont, font);
    QFETCH(qreal, scale);
    const QColor color(QStringLiteral("#8a8a8a"));
    QGraphicsScene reference_scene;
    auto* reference = new QGraphicsTextItem();
    reference->setDefaultTextColor(color);
    reference->setFont(font);
    reference->setPlainText(text);
    reference->setPos(3, 5);
    // The scene takes ownership of the item and deletes it, so neither item is freed by hand.
    reference_scene.addItem(reference);
    QGraphicsScene scene;
    auto* ours = new CanvasText(text, font, color);
    ours->setPos(3, 5);
    scene.addItem(ours);

    QCOMPARE(ours->toPlainText(), text);
    QCOMPARE(ours->boundingRect(), reference->boundingRect());
    // The margin of 6 brings in pixels drawn outside the item's rectangle, which would otherwise
    // go unnoticed.
    const QRectF source = reference->sceneBoundingRect().adjusted(-6, -6, 6, 6);
    const QImage expected = render_scene(reference_scene, source, scale);
    QImage blank(expected.size(), expected.format());
    blank.fill(Qt::black);
    // Without this check, two scenes that drew nothing would compare equal and the test would
    // pass.
    QVERIFY(expected != blank);
    // Both scenes are rendered from the same source rectangle, so a shift in position shows up as
    // well as a wrong glyph.
    QCOMPARE(render_scene(scene, source, scale), expected);
}

void TestImageView::zoom_limits_still_emit() {
    ImageView v;
    v.resize(400, 300);
    v.set_pixmap(solid(40000, 100));
    // Fitting would need about 400 / 40000 = 0.01, which is raised to the lower limit of 0.02.
    QCOMPARE(v.scale_factor(), 0.02);
    QSignalSpy zoom(&v, &ImageView::zoomChanged);
    // The product is 0.016, so the scale stays at the limit, but the signal must still come.
    v.zoom(0.8);
    QCOMPARE(v.scale_factor(), 0.02);
    QCOMPARE(zoom.last().first().toDouble(), 0.02);
    // Forty steps are more than enough: 0.02 times 1.25 to the 40th is about 150, well past the
    // upper limit of 32.
    for (int i = 0; i < 40; ++i)
        v.zoom(1.25);
    QCOMPARE(v.scale_factor(), 32.0);
    const qsizetype before = zoom.size();
    v.zoom(1.25);
    // The scale cannot change any more, and the call still has to emit once.
    QCOMPARE(zoom.size(), before + 1);
    QCOMPARE(zoom.last().first().toDouble(), 32.0);
    QVERIFY(!v.fit_mode());
    v.actual_size();
    QCOMPARE(v.scale_factor(), 1.0);
}

void TestImageView::empty_canvas_ignores_zoom() {
    ImageView v;
    // The flag is cleared by hand so that the later check can only pass if fit() sets it again.
    TA::_fit_mode(v) = false;
    QSignalSpy zoom(&v, &ImageView::zoomChanged);
    v.zoom(1.25);
    v.actual_size();
    wheel(v, QPoint(0, 120), Qt::ControlModifier);
    QCOMPARE(zoom.size(), 0);
    QVERIFY(!v.fit_mode());
    // Without an image, fit() restores the mode but has no new scale to announce.
    v.fit();
    QVERIFY(v.fit_mode());
    QCOMPARE(zoom.size(), 0);
}

void TestImageView::resize_refits_only_in_fit_mode() {
    ImageView v;
    v.resize(500, 400);
    v.show();
    v.set_pixmap(solid(2000, 1000));
    // The expected scale is worked out from the viewport, since a frame can make it smaller than
    // the widget.
    QCOMPARE(v.scale_factor(), glimra::fit_scale(QSizeF(v.viewport()->size()), QSizeF(2000, 1000)));
    v.resize(1000, 800);
    // The resize may reach the view only once events are processed, so the comparison is retried
    // while the event loop runs.
    QTRY_COMPARE(v.scale_factor(),
                 glimra::fit_scale(QSizeF(v.viewport()->size()), QSizeF(2000, 1000)));
    // Zooming by hand ends fit mode, so the next resize must leave the scale alone.
    v.zoom(1.25);
    const double zoomed = v.scale_factor();
    v.resize(600, 500);
    // Pending events are handled first, or a wrong refit could arrive after the check.
    QCoreApplication::processEvents();
    QCOMPARE(v.scale_factor(), zoomed);
}

void TestImageView::keep_view_holds_zoom() {
    ImageView v;
    v.resize(500, 400);
    v.set_pixmap(solid(2000, 1000));
    v.zoom(1.25);
    const double zoomed = v.scale_factor();
    QSignalSpy zoom(&v, &ImageView::zoomChanged);
    // The new image has other proportions, so a refit would give a different scale. The second
    // argument asks to keep the current one.
    v.set_pixmap(solid(1000, 2000), true);
    QCOMPARE(v.scale_factor(), zoomed);
    QCOMPARE(zoom.size(), 0);
    // Only the zoom is held; the scene still takes the size of the new image.
    QCOMPARE(v.sceneRect(), QRectF(0, 0, 1000, 2000));
    // Without keep_view a new image is fitted again.
    v.set_pixmap(solid(1000, 2000));
    QVERIFY(v.fit_mode());
    QCOMPARE(v.scale_factor(), glimra::fit_scale(QSizeF(v.viewport()->size()), QSizeF(1000, 2000)));
}

void TestImageView::selection_geometry() {
    // Edges are widened to whole pixels: left 10.5 becomes 10, top 5.5 becomes 5, right 20.25
    // becomes 21 and bottom 8.0 stays, giving 11 by 3.
    QCOMPARE(selection_rect(QRectF(QPointF(10.5, 5.5), QPointF(20.25, 8.0)), QRect(0, 0, 100, 100)),
             QRect(10, 5, 11, 3));
    // The widened right and bottom edges would be 111, and clipping to the image cuts them to 100,
    // leaving 10 by 10.
    QCOMPARE(selection_rect(QRectF(90.5, 90.5, 20, 20), QRect(0, 0, 100, 100)),
             QRect(90, 90, 10, 10));

    ImageView v;
    v.set_pixmap(solid(100, 100));
    v.set_edit_mode(true);
    QCOMPARE(v.dragMode(), QGraphicsView::NoDrag);
    // Setting the item directly tests the conversion to pixels without any mouse handling.
    TA::sel_item(v)->setRect(QRectF(QPointF(10.5, 5.5), QPointF(20.25, 8.0)));
    TA::sel_item(v)->show();
    QCOMPARE(v.selection(), QRect(10, 5, 11, 3));
    // Leaving edit mode must drop the selection and bring back dragging by hand.
    v.set_edit_mode(false);
    QCOMPARE(v.selection(), QRect());
    QCOMPARE(v.dragMode(), QGraphicsView::ScrollHandDrag);
}

void TestImageView::selection_press_outside_and_click() {
    ImageView v;
    QVERIFY(edit_at_actual_size(v));
    // Presses are given relative to where the image's corner lands in the view, so the test does
    // not depend on how the image is centred.
    const QPoint origin = v.mapFromScene(QPointF(0, 0));
    // A press left of and above the image starts at the image's corner.
    QTest::mousePress(v.viewport(), Qt::LeftButton, {}, origin - QPoint(30, 30));
    QTest::mouseMove(v.viewport(), origin + QPoint(20, 10));
    QTest::mouseRelease(v.viewport(), Qt::LeftButton, {}, origin + QPoint(20, 10));
    QCOMPARE(v.selection(), QRect(0, 0, 20, 10));
    // A click without a move leaves no selection.
    QTest::mouseClick(v.viewport(), Qt::LeftButton, {}, origin + QPoint(50, 50));
    // The click must also clear the selection left by the drag before it.
    QCOMPARE(v.selection(), QRect());
}

void TestImageView::cut_short_drag_draws_nothing_data() {
    QTest::addColumn<bool>("leave_edit_mode");
    // Escape or the edit toolbar while the button is still down, then Ctrl+E.
    QTest::newRow("edit mode left mid-drag") << true;
    // The release went to another window or a menu and never arrived here.
    QTest::newRow("release lost") << false;
}

void TestImageView::cut_short_drag_draws_nothing() {
    QFETCH(bool, leave_edit_mode);
    ImageView v;
    QVERIFY(edit_at_actual_size(v));
    const QPoint origin = v.mapFromScene(QPointF(0, 0));
    QTest::mousePress(v.viewport(), Qt::LeftButton, {}, origin + QPoint(10, 10));
    if (leave_edit_mode) {
        // Leaving and re-entering happens with the press still open, so the started drag has to be
        // forgotten on the way.
        v.set_edit_mode(false);
        v.set_edit_mode(true);
    }
    // The pointer moves on with no button held.
    const QPointF to = origin + QPoint(60, 50);
    // The event is built by hand so that it reports no button, although the press was never
    // followed by a release.
    QMouseEvent move(QEvent::MouseMove, to, v.viewport()->mapToGlobal(to), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(v.viewport(), &move);
    QCOMPARE(v.selection(), QRect());
    // The rectangle on the canvas is checked as well as the result, since either could betray the
    // old drag.
    QVERIFY(!TA::sel_item(v)->isVisible());
    // A real drag afterwards still selects.
    QTest::mousePress(v.viewport(), Qt::LeftButton, {}, origin + QPoint(20, 20));
    QTest::mouseMove(v.viewport(), origin + QPoint(40, 30));
    QTest::mouseRelease(v.viewport(), Qt::LeftButton, {}, origin + QPoint(40, 30));
    // The selection starts at 20, 20 and not at the earlier press at 10, 10, so nothing of the
    // cut-short drag is carried over.
    QCOMPARE(v.selection(), QRect(20, 20, 20, 10));
}

void TestImageView::double_click_and_wheel() {
    ImageView v;
    v.resize(300, 300);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    v.set_pixmap(solid(100, 100));
    QSignalSpy dbl(&v, &ImageView::doubleClicked);
    QSignalSpy nav(&v, &ImageView::wheelNav);
    QTest::mouseDClick(v.viewport(), Qt::LeftButton, {}, QPoint(150, 150));
    QCOMPARE(dbl.size(), 1);
    v.set_edit_mode(true);
    QTest::mouseDClick(v.viewport(), Qt::LeftButton, {}, QPoint(150, 150));
    // The count stays at one because a double click in edit mode is not passed on.
    QCOMPARE(dbl.size(), 1);

    wheel(v, QPoint(120, 0)); // horizontal only: nothing
    QCOMPARE(nav.size(), 0);
    wheel(v, QPoint(0, 120));
    wheel(v, QPoint(0, -3)); // a touchpad's small delta is still one step
    QCOMPARE(nav.size(), 2);
    // Only the direction counts: 120 upwards gives -1, and 3 downwards gives 1.
    QCOMPARE(nav.at(0).first().toInt(), -1);
    QCOMPARE(nav.at(1).first().toInt(), 1);

    const double before = v.scale_factor();
    wheel(v, QPoint(0, 120), Qt::ControlModifier);
    // With Ctrl held the same wheel step zooms by 1.25 within the limits, and the unchanged count
    // below shows that it does not navigate too.
    QCOMPARE(v.scale_factor(), clamp_zoom(before * 1.25));
    QCOMPARE(nav.size(), 2);
}

void TestImageView::canvas_paints_every_pixel_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<double>("zoom");
    // An invalid size counts as empty, so this row sets no pixmap and tests the empty canvas.
    QTest::newRow("empty") << QSize() << 1.0;
    QTest::newRow("small picture, borders around") << QSize(100, 60) << 1.0;
    QTest::newRow("picture larger than the view") << QSize(900, 700) << 1.0;
    // The picture shrinks to 50 by 50 pixels, so nearly all of the view is background.
    QTest::newRow("zoomed out past the picture") << QSize(200, 200) << 0.25;
}

// Nothing else clears the canvas before it paints, so its own paint must
// leave no pixel as it found it.
void TestImageView::canvas_paints_every_pixel() {
    QFETCH(QSize, picture);
    QFETCH(double, zoom);
    ImageView v;
    v.resize(400, 300);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    if (!picture.isEmpty()) {
        v.set_pixmap(solid(picture.width(), picture.height()));
        v.actual_size();
        // The zoom multiplies the 1.0 set just before, so the column's value is the final scale.
        v.zoom(zoom);
    }
    QImage shown(v.viewport()->size(), QImage::Format_RGB32);
    // Magenta is a marker: a pixel that still has it after the render was not painted.
    shown.fill(Qt::magenta);
    // Passing only DrawChildren leaves out the widget background, which Qt would otherwise fill
    // first and so hide a gap in the canvas's own painting.
    v.viewport()->render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) == QColor(Qt::magenta).rgb())
                QFAIL(qPrintable(QStringLiteral("unpainted at %1, %2").arg(x).arg(y)));
}

GLIMRA_TEST_MAIN(TestImageView)
#include "test_image_view.moc"
