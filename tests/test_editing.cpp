/*
 * Runs the main window through editing and saving: turning, cropping, mosaic, blur and grey, undo,
 * saving in place or under another name, and the question about unsaved changes. The tests start
 * from pictures in a temporary folder, act through toolbar commands or direct calls, then compare
 * the working image, the undo stack, the title mark and the bytes on disk. Loading is
 * asynchronous, so a test settles the window after opening a file before it looks at the result.
 * Dialogs are answered by a ModalAnswerer, which must exist before the call that opens them and
 * records what was asked.
 */
#include "test_support.h"

#include "app/main_window.h"
#include "app/settings.h"
#include "editing/save_rules.h"
#include "viewer/image_view.h"
#include "viewer/paths.h"

#include <QAction>
#include <QColorSpace>
#include <QFileDialog>
#include <QGraphicsRectItem>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QMovie>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>

#include <exiv2/exiv2.hpp>

#include <functional>
#include <map>

using namespace glimra;
using glimra::test::ModalAnswerer;
using glimra::test::TA;

namespace {

// Red grows to the right and green downwards, so a turned or mirrored copy never equals the
// original. In an 80 x 60 picture, pixel (60, 15) gets red 15300 / 80 = 191, green 3825 / 60 = 63
// and blue 900 % 256 = 132.
QImage gradient(QSize size) {
    QImage im(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            im.setPixel(x, y, qRgb(x * 255 / size.width(), y * 255 / size.height(), (x * y) % 256));
    return im;
}

QString write_gradient(const QString& dir, const QString& name, QSize size = QSize(80, 60)) {
    const QString path = QDir(dir).absoluteFilePath(name);
    // Ends the whole program on failure, because QVERIFY can only be used in a function that
    // returns nothing.
    if (!gradient(size).save(path))
        qFatal("could not write %s", qPrintable(path));
    // Normalized so that tests can compare the result directly with the path that the window
    // reports.
    return normalize_path(path);
}

// Returns an empty array when the file can't be opened, so a file that vanished differs from its
// earlier contents in a comparison.
QByteArray bytes_of(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Sets the view's selection rectangle directly, in image pixels, in place of a mouse drag.
void select(MainWindow& w, const QRect& r) {
    TA::sel_item(TA::view(w))->setRect(QRectF(r));
    TA::sel_item(TA::view(w))->show();
}

// Runs one image operation by name: through its toolbar command when it has
// one and `by_command` is set, otherwise by calling the window directly.
void run_op(MainWindow& w, const QString& op, bool by_command = true) {
    struct Op {
        QAction* command;
        std::function<void()> call;
    };
    // The calls capture the window by reference, which is fine because the table lives only as
    // long as this one run. The entries with a null command go to the direct call in either case.
    const std::map<QString, Op> ops = {
        {QStringLiteral("rotl"),
         {TA::a_rotl(w), [&w] { w.transform_image(QTransform().rotate(-90)); }}},
        {QStringLiteral("rotr"),
         {TA::a_rotr(w), [&w] { w.transform_image(QTransform().rotate(90)); }}},
        {QStringLiteral("fliph"),
         {nullptr, [&w] { w.transform_image(QTransform::fromScale(-1, 1)); }}},
        {QStringLiteral("flipv"),
         {nullptr, [&w] { w.transform_image(QTransform::fromScale(1, -1)); }}},
        {QStringLiteral("grey"), {nullptr, [&w] { w.grayscale(); }}},
        {QStringLiteral("crop"), {TA::a_crop(w), [&w] { w.crop_selection(); }}},
        {QStringLiteral("mosaic"), {TA::a_mosaic(w), [&w] { w.mosaic_selection(); }}},
        {QStringLiteral("blur"), {TA::a_blur(w), [&w] { w.blur_selection(); }}},
    };
    const auto it = ops.find(op);
    // A failure here returns from run_op only; the calling test is marked as failed but carries
    // on.
    QVERIFY2(it != ops.end(), qPrintable(op));
    // A disabled QAction ignores trigger(), so a caller that wants to reach the operation
    // regardless of the toolbar state must pass false for by_command.
    if (by_command && it->second.command)
        it->second.command->trigger();
    else
        it->second.call();
}

bool title_marked(const MainWindow& w) {
    return w.windowTitle().endsWith(QStringLiteral(" *"));
}

// The status bar text that asks the user to drag out a region first. It is compared word for word.
const QString SELECT_FIRST = QStringLiteral("먼저 마우스로 드래그해서 영역을 선택하세요");

} // namespace

class TestEditing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void edit_mode_needs_an_image();
    void three_edits_three_undos();
    void trimmed_undo_stays_modified();
    void rotate_back_gives_same_pixels();
    void keep_view_data();
    void keep_view();
    void without_an_image_nothing_happens_data();
    void without_an_image_nothing_happens();
    void small_selection_refused_data();
    void small_selection_refused();
    void grey_image_becomes_32_bits();
    void region_operation_stops_animation_data();
    void region_operation_stops_animation();
    void null_result_pushes_nothing();
    void save_in_place_data();
    void save_in_place();
    void gif_goes_to_save_as_data();
    void gif_goes_to_save_as();
    void several_frames_go_to_save_as_data();
    void several_frames_go_to_save_as();
    void edited_photo_keeps_profile_and_metadata_data();
    void edited_photo_keeps_profile_and_metadata();
    void failed_in_place_write_keeps_original_data();
    void failed_in_place_write_keeps_original();
    void unwritable_suffix_fails();
    void save_as_opens_other_folder();
    void confirm_discard_data();
    void confirm_discard();
    void open_path_asks_first();
    void question_save_goes_through_save_as_data();
    void question_save_goes_through_save_as();
    void question_save_as_ends_the_step();
    void slideshow_waits_for_the_question();

private:
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<MainWindow> w;
};

// Runs before every test and every data row, so each starts with an empty folder and a new window.
// The window has to be really on screen, because isVisible() on the edit toolbar is false while
// its window is hidden.
void TestEditing::init() {
    dir = std::make_unique<QTemporaryDir>();
    w = std::make_unique<MainWindow>();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
}

void TestEditing::cleanup() {
    // The window goes first, so that nothing of it still uses the files when the temporary folder
    // is deleted.
    w.reset();
    dir.reset();
}

void TestEditing::edit_mode_needs_an_image() {
    // Calling toggle_edit directly gets past the command. Without an image the window must refuse,
    // and the command must not be left checked.
    w->toggle_edit(true);
    QVERIFY(!TA::a_edit(*w)->isChecked());
    QVERIFY(!TA::view(*w)->edit_mode());
    QVERIFY(!TA::edit_tb(*w)->isVisible());

    w->open_path(write_gradient(dir->path(), QStringLiteral("a.png")));
    QVERIFY(TA::settle(*w));
    TA::a_edit(*w)->trigger();
    QVERIFY(TA::a_edit(*w)->isChecked());
    QVERIFY(TA::view(*w)->edit_mode());
    QVERIFY(TA::edit_tb(*w)->isVisible());
}

void TestEditing::three_edits_three_undos() {
    w->open_path(write_gradient(dir->path(), QStringLiteral("a.png")));
    QVERIFY(TA::settle(*w));
    const QImage loaded = TA::image(*w);
    QVERIFY(!loaded.isNull());
    QVERIFY(!TA::a_undo(*w)->isEnabled());

    // Holds the states before the second and third edit as well as the loaded one. The result of
    // the mosaic isn't kept, since the first undo already leaves it.
    QList<QImage> seen{loaded};
    TA::a_rotr(*w)->trigger();
    seen << TA::image(*w);
    w->grayscale();
    seen << TA::image(*w);
    w->toggle_edit(true);
    select(*w, QRect(5, 5, 30, 20));
    TA::a_mosaic(*w)->trigger();
    QCOMPARE(TA::undo_stack(*w).size(), 3);
    QVERIFY(TA::modified(*w));
    QVERIFY(title_marked(*w));
    QVERIFY(TA::a_save(*w)->isEnabled());
    QVERIFY(TA::a_undo(*w)->isEnabled());

    {
        // Leaving edit mode asks nothing and keeps the edits.
        ModalAnswerer answerer(QMessageBox::Cancel);
        w->toggle_edit(false);
        QVERIFY(answerer.box_titles().isEmpty());
        QVERIFY(title_marked(*w));
    }

    // Undo walks back through seen from the grey image to the loaded one. Only at i == 0 does the
    // image match the file again, and there the title mark, the save command and the undo command
    // must all go off together.
    for (int i = 2; i >= 0; --i) {
        TA::a_undo(*w)->trigger();
        QCOMPARE(TA::image(*w), seen[i]);
        QCOMPARE(TA::modified(*w), i > 0);
        QCOMPARE(title_marked(*w), i > 0);
        QCOMPARE(TA::a_save(*w)->isEnabled(), i > 0);
        QCOMPARE(TA::a_undo(*w)->isEnabled(), i > 0);
    }
    // The undo command is disabled by now, so the method is called directly. One undo too many
    // must change nothing.
    w->undo();
    QCOMPARE(TA::image(*w), loaded);
    QVERIFY(!TA::modified(*w));
}

void TestEditing::trimmed_undo_stays_modified() {
    const QString path = write_gradient(dir->path(), QStringLiteral("a.png"));
    w->open_path(path);
    QVERIFY(TA::settle(*w));
    // The budget has room for exactly one image. A quarter turn swaps the sides but keeps the
    // number of bytes, so each of the three pushes fits alone and pushes out the entry before it.
    TA::_history(*w).set_budget(TA::image(*w).sizeInBytes());
    for (int i = 0; i < 3; ++i)
        w->transform_image(QTransform().rotate(90));
    QCOMPARE(TA::undo_stack(*w).size(), 1);

    // The loaded image is no longer on the stack: undoing all that is left
    // still differs from the file.
    w->undo();
    QVERIFY(TA::undo_stack(*w).isEmpty());
    QVERIFY(TA::modified(*w));
    QVERIFY(title_marked(*w));
    QVERIFY(TA::a_save(*w)->isEnabled());

    // Saving makes the shown image the clean state, so one edit followed by one undo is unmodified
    // again, unlike before the save.
    QVERIFY(w->save());
    w->transform_image(QTransform().rotate(90));
    w->undo();
    QVERIFY(!TA::modified(*w));
}

void TestEditing::rotate_back_gives_same_pixels() {
    w->open_path(write_gradient(dir->path(), QStringLiteral("a.png"), QSize(80, 60)));
    QVERIFY(TA::settle(*w));
    const QImage loaded = TA::image(*w);
    TA::a_rotl(*w)->trigger();
    QCOMPARE(TA::image(*w).size(), QSize(60, 80));
    // Rules out that the left command turns to the right. The size alone would not tell, as both
    // directions give 60 x 80.
    QVERIFY(TA::image(*w) != loaded.transformed(QTransform().rotate(90)));
    TA::a_rotr(*w)->trigger();
    QCOMPARE(TA::image(*w), loaded);
    // Getting the loaded pixels back is still two edits, and both can be undone.
    QCOMPARE(TA::undo_stack(*w).size(), 2);
}

// Operations that move or remove pixels go back to fitting the picture in the window, even flips,
// which keep its size. Those that only change pixel values keep the user's zoom.
void TestEditing::keep_view_data() {
    QTest::addColumn<QString>("op");
    QTest::addColumn<bool>("keeps");
    QTest::newRow("rotate -90") << "rotl" << false;
    QTest::newRow("rotate 90") << "rotr" << false;
    QTest::newRow("flip left-right") << "fliph" << false;
    QTest::newRow("flip top-bottom") << "flipv" << false;
    QTest::newRow("crop") << "crop" << false;
    QTest::newRow("grayscale") << "grey" << true;
    QTest::newRow("mosaic") << "mosaic" << true;
    QTest::newRow("blur") << "blur" << true;
}

void TestEditing::keep_view() {
    QFETCH(QString, op);
    QFETCH(bool, keeps);
    w->open_path(write_gradient(dir->path(), QStringLiteral("a.png"), QSize(400, 300)));
    QVERIFY(TA::settle(*w));
    w->toggle_edit(true);
    // Takes the view out of fit mode. Otherwise the kept zoom and the fitted one could not be told
    // apart below.
    TA::view(*w)->zoom(2.0);
    QVERIFY(!TA::view(*w)->fit_mode());
    QCOMPARE(TA::view(*w)->scale_factor(), 2.0);
    select(*w, QRect(10, 20, 100, 80));

    run_op(*w, op);
    QCOMPARE(TA::undo_stack(*w).size(), 1);
    QVERIFY(TA::modified(*w));
    QVERIFY(TA::view(*w)->selection().isEmpty());
    QVERIFY(TA::view(*w)->edit_mode());
    QCOMPARE(TA::view(*w)->fit_mode(), !keeps);
    // Worked out after the operation, because a turn or a crop changes the size that has to fit.
    const double fitted = fit_scale(TA::view(*w)->viewport()->size(), QSizeF(TA::image(*w).size()));
    QCOMPARE(TA::view(*w)->scale_factor(), keeps ? 2.0 : fitted);
    if (op == QLatin1String("crop"))
        QCOMPARE(TA::image(*w).size(), QSize(100, 80));
}

void TestEditing::without_an_image_nothing_happens_data() {
    // Reuses the rows of keep_view for the list of operations. The second column is not fetched by
    // this test.
    keep_view_data();
}

void TestEditing::without_an_image_nothing_happens() {
    QFETCH(QString, op);
    test::ModalAnswerer answerer;
    // The commands are disabled without an image; the operations must hold
    // their own guard for every other way in.
    select(*w, QRect(10, 20, 100, 80));
    run_op(*w, op, false);
    QVERIFY(TA::image(*w).isNull());
    QVERIFY(!TA::_history(*w).can_undo());
    QVERIFY(!TA::modified(*w));
    // The refusal is silent here, in contrast to a selection that is too small, which gets a
    // message.
    QCOMPARE(w->statusBar()->currentMessage(), QString());
    QVERIFY(answerer.boxes.isEmpty());
    QVERIFY(!TA::a_edit(*w)->isChecked());
    QCOMPARE(w->windowTitle(), QString::fromLatin1(APP_NAME));
}

void TestEditing::small_selection_refused_data() {
    QTest::addColumn<QString>("op");
    QTest::addColumn<QRect>("selection");
    for (const char* op : {"crop", "mosaic", "blur"}) {
        // A null rectangle tells the test to set no selection at all.
        QTest::addRow("%s without selection", op) << op << QRect();
        QTest::addRow("%s 1 pixel wide", op) << op << QRect(10, 10, 1, 40);
        QTest::addRow("%s 1 pixel high", op) << op << QRect(10, 10, 40, 1);
        // Large enough by itself, but it shares no pixel with the 80 x 60 picture.
        QTest::addRow("%s outside the image", op) << op << QRect(500, 500, 40, 40);
    }
}

void TestEditing::small_selection_refused() {
    QFETCH(QString, op);
    QFETCH(QRect, selection);
    w->open_path(write_gradient(dir->path(), QStringLiteral("a.png")));
    QVERIFY(TA::settle(*w));
    const QImage loaded = TA::image(*w);
    // Starts from the list page, index 1, so that the refusal has to bring the picture back. The
    // user is told to drag over the image and needs both the picture and edit mode for that.
    w->toggle_list(true);
    QCOMPARE(TA::stack(*w)->currentIndex(), 1);
    if (!selection.isNull())
        select(*w, selection);

    run_op(*w, op);
    QCOMPARE(w->statusBar()->currentMessage(), SELECT_FIRST);
    QCOMPARE(TA::stack(*w)->currentIndex(), 0);
    QVERIFY(TA::a_edit(*w)->isChecked());
    QVERIFY(TA::view(*w)->edit_mode());
    QVERIFY(TA::edit_tb(*w)->isVisible());
    QCOMPARE(TA::image(*w), loaded);
    QVERIFY(TA::undo_stack(*w).isEmpty());
    QVERIFY(!TA::modified(*w));

    // The smallest accepted selection.
    select(*w, QRect(3, 3, 2, 2));
    run_op(*w, op);
    QCOMPARE(TA::undo_stack(*w).size(), 1);
}

void TestEditing::grey_image_becomes_32_bits() {
    const QString path = QDir(dir->path()).absoluteFilePath(QStringLiteral("grey.png"));
    QVERIFY(gradient(QSize(80, 60)).convertToFormat(QImage::Format_Grayscale8).save(path));
    w->open_path(path);
    QVERIFY(TA::settle(*w));
    QCOMPARE(TA::lbl_dims(*w)->text(), QStringLiteral("80 x 60 x 8"));
    w->toggle_edit(true);
    select(*w, QRect(10, 10, 40, 30));
    // Painting a region turns the 8-bit grey picture into ARGB32, and the label must follow with
    // the new depth of 32 instead of the 8 it showed after loading.
    w->mosaic_selection();
    QCOMPARE(TA::image(*w).format(), QImage::Format_ARGB32);
    QCOMPARE(TA::lbl_dims(*w)->text(), QStringLiteral("80 x 60 x 32"));
}

void TestEditing::region_operation_stops_animation_data() {
    QTest::addColumn<QString>("op");
    QTest::newRow("crop") << "crop";
    QTest::newRow("mosaic") << "mosaic";
    QTest::newRow("blur") << "blur";
}

void TestEditing::region_operation_stops_animation() {
    QFETCH(QString, op);
    const QString gif = QDir(dir->path()).absoluteFilePath(QStringLiteral("anim.gif"));
    QVERIFY(QFile::copy(QStringLiteral(GLIMRA_TEST_DATA "/edit_three_frames.gif"), gif));
    w->open_path(write_gradient(dir->path(), QStringLiteral("a.png")));
    QVERIFY(TA::settle(*w));
    // Edit mode is switched on while a still picture is shown, so that the animation opened next
    // is already playing in edit mode when the operation runs.
    w->toggle_edit(true);
    // Loading another file keeps edit mode, and an animated file then plays.
    w->open_path(gif);
    QVERIFY(TA::settle(*w));
    QVERIFY(TA::view(*w)->edit_mode());
    QVERIFY(TA::movie(*w));
    // Waiting for a later frame makes sure that the animation is really running, not just loaded.
    QTRY_VERIFY(TA::movie(*w)->currentFrameNumber() > 0);

    select(*w, QRect(5, 5, 30, 20));
    run_op(*w, op, false);
    QVERIFY(!TA::movie(*w));
    QCOMPARE(TA::undo_stack(*w).size(), 1);
    const QImage edited = TA::image(*w);
    // Gives a frame that was already due the chance to arrive. If the animation had not been
    // stopped, it could replace the edited image here.
    QCoreApplication::processEvents();
    QCOMPARE(TA::image(*w), edited);
    QVERIFY(TA::modified(*w));
}

void TestEditing::null_result_pushes_nothing() {
    w->open_path(write_gradient(dir->path(), QStringLiteral("a.png")));
    QVERIFY(TA::settle(*w));
    const QImage loaded = TA::image(*w);
    // Qt returns a null image when an operation fails, for instance for lack of memory. Pushing it
    // must leave the picture, the history and the canvas as they were and tell the user in the
    // status bar.
    TA::_push(*w, QImage(), true);
    QCOMPARE(TA::image(*w), loaded);
    QVERIFY(TA::undo_stack(*w).isEmpty());
    QVERIFY(!TA::modified(*w));
    QVERIFY(!TA::item(TA::view(*w))->pixmap().isNull());
    QVERIFY(!w->statusBar()->currentMessage().isEmpty());
    // A null patch gives a null result, which the push above then turns away.
    QVERIFY(TA::_paint_region(*w, QRect(0, 0, 4, 4), QImage()).isNull());
}

void TestEditing::save_in_place_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    // Capital letters in the suffix must work as well as small ones.
    for (const char* n : {"a.png", "a.jpg", "a.jpeg", "a.bmp", "a.tif", "a.tiff", "a.webp", "A.PNG",
                          "A.JPG", "A.Tiff"})
        QTest::newRow(n) << QString::fromLatin1(n) << QByteArray();
    // The suffix is not the name of a Qt image format, so the test has to name the encoder to
    // create the file. The window gets no such help and must still save it in place.
    QTest::newRow("a.jfif") << QStringLiteral("a.jfif") << QByteArray("jpeg");
    QTest::newRow("A.JFIF") << QStringLiteral("A.JFIF") << QByteArray("jpeg");
}

void TestEditing::save_in_place() {
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    const QString path = test::write_image(dir->path(), name, QSize(40, 30), QColor(220, 40, 40),
                                           format.isEmpty() ? nullptr : format.constData());
    w->open_path(path);
    QVERIFY(TA::settle(*w));
    QCOMPARE(w->current_path(), path);
    w->grayscale();
    QVERIFY(TA::modified(*w));

    // Present only to record: saving in place must open neither a file dialog nor a message box.
    ModalAnswerer answerer(QMessageBox::Ok);
    QVERIFY(w->save());
    QVERIFY(answerer.dialog_titles().isEmpty());
    QVERIFY(answerer.box_texts().isEmpty());
    QVERIFY(!TA::modified(*w));
    QVERIFY(TA::undo_stack(*w).isEmpty());
    QVERIFY(!TA::a_undo(*w)->isEnabled());
    QVERIFY(!TA::a_save(*w)->isEnabled());
    QVERIFY(!title_marked(*w));
    QCOMPARE(w->statusBar()->currentMessage(), QStringLiteral("저장했습니다: ") + name);

    // The picture started as red (220, 40, 40), so nearly equal channels in the file show that the
    // grey version was written. The tolerance of 3 allows for JPEG loss.
    const QColor c = QImage(path).pixelColor(20, 15);
    QVERIFY2(qAbs(c.red() - c.green()) <= 3 && qAbs(c.red() - c.blue()) <= 3, qPrintable(c.name()));
    // Hidden files are listed too, so a temporary file left behind by the save would be found. The
    // comparison also holds the name to its original upper or lower case.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
}

void TestEditing::gif_goes_to_save_as_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("png");
    QTest::addColumn<bool>("accept");
    QTest::newRow("gif, cancelled") << "anim.gif"
                                    << "anim.png" << false;
    QTest::newRow("GIF, prefill accepted") << "ANIM.GIF"
                                           << "ANIM.png" << true;
}

void TestEditing::gif_goes_to_save_as() {
    QFETCH(QString, name);
    QFETCH(QString, png);
    QFETCH(bool, accept);
    const QString gif = normalize_path(QDir(dir->path()).absoluteFilePath(name));
    const QString start = normalize_path(QDir(dir->path()).absoluteFilePath(png));
    QVERIFY(QFile::copy(QStringLiteral(GLIMRA_TEST_DATA "/edit_three_frames.gif"), gif));
    const QByteArray before = bytes_of(gif);
    w->open_path(gif);
    QVERIFY(TA::settle(*w));
    w->grayscale();

    // Prefilled with the suffix of the selected PNG filter, accepting the name
    // writes a PNG beside the GIF instead of failing to replace the GIF.
    ModalAnswerer answerer(QMessageBox::Ok, accept ? start : QString());
    QCOMPARE(w->save(), accept);
    QCOMPARE(answerer.dialog_titles(), QStringList{QStringLiteral("다른 이름으로 저장")});
    QCOMPARE(answerer.dialog_starts(), QStringList{start});
    QVERIFY(answerer.box_texts().isEmpty());
    // The GIF must stay byte for byte the same, whether the dialog was accepted or cancelled.
    QCOMPARE(bytes_of(gif), before);
    QCOMPARE(QFile::exists(start), accept);
    QCOMPARE(TA::modified(*w), !accept);
    QCOMPARE(TA::undo_stack(*w).size(), accept ? 0 : 1);
    if (accept) {
        QCOMPARE(w->current_path(), start);
        // Qt checks the contents of the file and not just its suffix, so a GIF under a PNG name
        // would be reported as gif.
        QCOMPARE(QImageReader(start).format(), QByteArray("png"));
    }
}

void TestEditing::several_frames_go_to_save_as_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("png");
    QTest::newRow("animated webp") << "anim.webp"
                                   << "anim.png";
    QTest::newRow("three-page tiff") << "scan.TIF"
                                     << "scan.png";
}

// Writing the one edited image over a file of several frames or pages would lose the others, so
// saving has to ask for another name although both suffixes can be written. The dialog is
// cancelled here, and the edit must stay unsaved.
void TestEditing::several_frames_go_to_save_as() {
    QFETCH(QString, name);
    QFETCH(QString, png);
    const QString path = test::convert_with_imagemagick(
        dir->path(), {QStringLiteral(GLIMRA_TEST_DATA "/edit_three_frames.gif"), name});
    // An empty path means that the conversion gave no file, and the test fails here rather than
    // with a confusing result further down.
    QVERIFY(!path.isEmpty());
    const QByteArray before = bytes_of(path);
    w->open_path(path);
    QVERIFY(TA::settle(*w));
    QCOMPARE(w->current_path(), path);
    w->grayscale();

    ModalAnswerer answerer(QMessageBox::Ok, QString());
    QVERIFY(!w->save());
    QCOMPARE(answerer.dialog_titles(), QStringList{QStringLiteral("다른 이름으로 저장")});
    QCOMPARE(answerer.dialog_starts(),
             QStringList{normalize_path(QDir(dir->path()).absoluteFilePath(png))});
    QCOMPARE(bytes_of(path), before);
    QVERIFY(TA::modified(*w));
    QVERIFY(title_marked(*w));
}

void TestEditing::edited_photo_keeps_profile_and_metadata_data() {
    QTest::addColumn<bool>("camera");
    QTest::newRow("camera jpeg") << true;
    QTest::newRow("png with a profile") << false;
}

void TestEditing::edited_photo_keeps_profile_and_metadata() {
    QFETCH(bool, camera);
    QString path;
    if (camera) {
        path = normalize_path(test::write_camera_jpeg(dir->path(), QStringLiteral("camera.jpg")));
    } else {
        QImage im = gradient(QSize(30, 40));
        im.setColorSpace(QColorSpace::AdobeRgb);
        path = normalize_path(QDir(dir->path()).absoluteFilePath(QStringLiteral("profile.png")));
        QVERIFY(im.save(path));
    }
    w->open_path(path);
    QVERIFY(TA::settle(*w));
    // The camera picture has this size only after the reader has turned it upright, so the quarter
    // turn below must give 40 x 30 in both rows.
    QCOMPARE(TA::image(*w).size(), QSize(30, 40));
    // Turning the image is the edit that used to drop the profile.
    w->transform_image(QTransform().rotate(90));
    // Qt's reader drops the profile of a JPEG that it turns upright, so only
    // the PNG's working image has one to keep.
    if (!camera)
        QCOMPARE(TA::image(*w).colorSpace(), QColorSpace(QColorSpace::AdobeRgb));
    ModalAnswerer answerer(QMessageBox::Ok);
    QVERIFY(w->save());
    QVERIFY(answerer.box_texts().isEmpty());

    QImageReader reader(path);
    // The reader obeys the orientation tag. A tag left over from the camera would turn the already
    // upright pixels once more and spoil the size checked below.
    reader.setAutoTransform(true);
    const QImage back = reader.read();
    QCOMPARE(back.size(), QSize(40, 30));
    // Holds for the camera picture too, although its working image has no profile: the save must
    // take it from somewhere other than that image.
    QCOMPARE(back.colorSpace(), QColorSpace(QColorSpace::AdobeRgb));
    if (camera) {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        image->readMetadata();
        Exiv2::ExifData& exif = image->exifData();
        // In Exiv2, operator[] adds an empty entry for a missing tag, so a lost tag fails the
        // comparison and doesn't throw. Orientation must be 1, as the pixels are stored upright,
        // and the recorded width must be the new 40, not the old 30.
        QCOMPARE(exif["Exif.Image.Orientation"].toString(), std::string("1"));
        QCOMPARE(exif["Exif.Photo.DateTimeOriginal"].toString(),
                 std::string("2024:05:04 10:20:30"));
        QCOMPARE(exif["Exif.GPSInfo.GPSLatitude"].toString(), std::string("37/1 33/1 59/1"));
        QCOMPARE(exif["Exif.Photo.PixelXDimension"].toString(), std::string("40"));
    }
}

void TestEditing::failed_in_place_write_keeps_original_data() {
    QTest::addColumn<bool>("last_bytes");
    QTest::newRow("encoder's writes fail") << false;
    QTest::newRow("only the last bytes do not fit") << true;
}

void TestEditing::failed_in_place_write_keeps_original() {
#ifdef Q_OS_UNIX
    QFETCH(bool, last_bytes);
    // A file-size limit makes writes fail like a full disk, for root as well.
    const QString path = write_gradient(dir->path(), QStringLiteral("photo.png"), QSize(600, 400));
    const QByteArray before = bytes_of(path);
    // The file has to be larger than the limit used below, or the save would have room to succeed.
    QVERIFY(before.size() > 8192);
    w->open_path(path);
    QVERIFY(TA::settle(*w));
    w->transform_image(QTransform::fromScale(-1, 1));
    const QImage edited = TA::image(*w);
    qint64 cap = 8192;
    if (last_bytes) {
        // Writes the same edited image to a folder of its own, to learn its encoded size without
        // adding a second file beside the photo. A limit 300 bytes below that size lets nearly
        // everything through, so the failure comes only at the very end of the write.
        QTemporaryDir sizing;
        const QString probe = sizing.filePath(QStringLiteral("photo.png"));
        QVERIFY(write_image_file(edited, probe, path));
        cap = QFileInfo(probe).size() - 300;
    }

    bool saved = true;
    ModalAnswerer answerer(QMessageBox::Ok);
    {
        const test::FileSizeLimit limit(cap);
        QVERIFY(limit.active());
        saved = w->save();
    }

    QVERIFY(!saved);
    QCOMPARE(answerer.box_titles(), QStringList{QStringLiteral("저장")});
    QCOMPARE(answerer.box_texts(), QStringList{QStringLiteral("저장하지 못했습니다:\n") + path});
    // The old contents and a folder holding nothing but the photo show that the failed write
    // neither touched the original nor left a partial file behind.
    QCOMPARE(bytes_of(path), before);
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("photo.png")});
    QVERIFY(TA::modified(*w));
    QVERIFY(title_marked(*w));
    QVERIFY(TA::a_save(*w)->isEnabled());
    // The edit can still be undone or saved again: a failure must not clear the history as a
    // successful save does.
    QCOMPARE(TA::undo_stack(*w).size(), 1);
    QCOMPARE(TA::image(*w), edited);
#else
    QSKIP("needs a file-size limit");
#endif
}

void TestEditing::unwritable_suffix_fails() {
    const QString path = write_gradient(dir->path(), QStringLiteral("a.png"));
    w->open_path(path);
    QVERIFY(TA::settle(*w));
    w->grayscale();
    const QString target = normalize_path(QDir(dir->path()).absoluteFilePath("a.xyz"));

    ModalAnswerer answerer(QMessageBox::Ok, target);
    // No encoder goes with the suffix of the target, so the write must fail with a message and
    // leave no file. The dialog starts at the current file itself, because a PNG can be written as
    // it is, unlike the GIF case.
    QVERIFY(!w->save_as());
    QCOMPARE(answerer.dialog_starts(), QStringList{path});
    QCOMPARE(answerer.box_titles(), QStringList{QStringLiteral("저장")});
    QCOMPARE(answerer.box_texts(), QStringList{QStringLiteral("저장하지 못했습니다:\n") + target});
    QVERIFY(!QFile::exists(target));
    QVERIFY(TA::modified(*w));
    QCOMPARE(w->current_path(), path);
}

void TestEditing::save_as_opens_other_folder() {
    const QString a = write_gradient(dir->path(), QStringLiteral("a.png"));
    QDir(dir->path()).mkdir(QStringLiteral("other"));
    const QString other = normalize_path(dir->filePath(QStringLiteral("other")));
    // Written in the wrong order on purpose. Plain string sorting would also put z10 before z9,
    // while the window's list must sort by number.
    write_gradient(other, QStringLiteral("z10.png"));
    write_gradient(other, QStringLiteral("z9.png"));
    w->open_path(a);
    QVERIFY(TA::settle(*w));
    w->grayscale();
    const QString target = normalize_path(QDir(other).absoluteFilePath(QStringLiteral("new.png")));

    ModalAnswerer answerer(QMessageBox::Ok, target);
    QVERIFY(w->save_as());
    // Saving into another folder makes the window open the written file there, which loads
    // asynchronously like any other open.
    QVERIFY(TA::settle(*w));
    QVERIFY(answerer.box_texts().isEmpty());
    QVERIFY(paths_equal_folded(TA::folder(*w), other));
    QStringList names;
    for (const QString& f : TA::files(*w))
        names << file_name_of(f);
    QCOMPARE(names, (QStringList{"new.png", "z9.png", "z10.png"}));
    QVERIFY(paths_equal_folded(w->current_path(), target));
    QVERIFY(!TA::modified(*w));
    QVERIFY(TA::undo_stack(*w).isEmpty());
    // Read back from disk: a grey PNG decodes as 8-bit grey.
    QCOMPARE(TA::image(*w).format(), QImage::Format_Grayscale8);
    QVERIFY(!w->windowTitle().isEmpty() && !title_marked(*w));
}

void TestEditing::confirm_discard_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("still_modified");
    QTest::addColumn<int>("entries");
    QTest::addColumn<bool>("written");
    QTest::newRow("save") << int(QMessageBox::Save) << true << false << 0 << true;
    // Discarding gives up the unsaved state but keeps the picture and its undo entry, as the
    // window is expected to move on to another file next.
    QTest::newRow("discard") << int(QMessageBox::Discard) << true << false << 1 << false;
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << false << true << 1 << false;
}

void TestEditing::confirm_discard() {
    QFETCH(int, button);
    QFETCH(bool, result);
    QFETCH(bool, still_modified);
    QFETCH(int, entries);
    QFETCH(bool, written);
    const QString path = write_gradient(dir->path(), QStringLiteral("a.png"));
    const QByteArray before = bytes_of(path);
    w->open_path(path);
    QVERIFY(TA::settle(*w));

    ModalAnswerer answerer{QMessageBox::StandardButton(button)};
    // Nothing has been edited yet, so the answer must be yes without a question.
    QVERIFY(w->confirm_discard());
    QVERIFY(answerer.box_titles().isEmpty());

    w->grayscale();
    QCOMPARE(w->confirm_discard(), result);
    QCOMPARE(answerer.box_titles(), QStringList{QString::fromLatin1(APP_NAME)});
    QCOMPARE(answerer.box_texts(), QStringList{QStringLiteral("변경 내용을 저장할까요?")});
    QCOMPARE(TA::modified(*w), still_modified);
    QCOMPARE(TA::undo_stack(*w).size(), entries);
    // Only the save answer may change the file on disk.
    QCOMPARE(bytes_of(path) != before, written);
    // The edited image stays in the window after each of the three answers; discarding does not
    // bring back the loaded one.
    QCOMPARE(TA::image(*w).format(), QImage::Format_Grayscale8);
}

void TestEditing::open_path_asks_first() {
    const QString a = write_gradient(dir->path(), QStringLiteral("a.png"));
    const QString b = write_gradient(dir->path(), QStringLiteral("b.png"));
    w->open_path(a);
    QVERIFY(TA::settle(*w));
    w->grayscale();
    {
        ModalAnswerer answerer(QMessageBox::Cancel);
        w->open_path(b);
        QVERIFY(TA::settle(*w));
        QCOMPARE(answerer.box_titles().size(), 1);
    }
    QCOMPARE(w->current_path(), a);
    QVERIFY(TA::modified(*w));
    {
        ModalAnswerer answerer(QMessageBox::Cancel);
        // Stepping through the folder has to ask just as opening a path does.
        w->step(1);
        QVERIFY(TA::settle(*w));
        QCOMPARE(answerer.box_titles().size(), 1);
    }
    QCOMPARE(w->current_path(), a);
    {
        ModalAnswerer answerer(QMessageBox::Save);
        w->open_path(b);
        QVERIFY(TA::settle(*w));
        QCOMPARE(answerer.box_titles().size(), 1);
    }
    QCOMPARE(w->current_path(), b);
    QVERIFY(!TA::modified(*w));
    QCOMPARE(QImage(a).pixelColor(40, 30).red(), QImage(a).pixelColor(40, 30).green());
}

void TestEditing::question_save_goes_through_save_as_data() {
    QTest::addColumn<bool>("chosen");
    QTest::newRow("written") << true;
    QTest::newRow("dialog cancelled") << false;
}

void TestEditing::question_save_goes_through_save_as() {
    QFETCH(bool, chosen);
    const QString gif = normalize_path(QDir(dir->path()).absoluteFilePath(QStringLiteral("a.gif")));
    QVERIFY(QFile::copy(QStringLiteral(GLIMRA_TEST_DATA "/edit_three_frames.gif"), gif));
    const QByteArray before = bytes_of(gif);
    const QString b = write_gradient(dir->path(), QStringLiteral("b.png"));
    QDir(dir->path()).mkdir(QStringLiteral("other"));
    // The target lies in another folder, so saving there switches the window's folder in the
    // middle of opening b.
    const QString target =
        normalize_path(QDir(dir->filePath(QStringLiteral("other"))).absoluteFilePath("new.png"));
    w->open_path(gif);
    QVERIFY(TA::settle(*w));
    w->grayscale();

    {
        // One answerer handles both dialogs in turn: Save for the question, then the file name for
        // the dialog that follows. An empty name cancels the second one, and then b must not be
        // opened either.
        ModalAnswerer answerer(QMessageBox::Save, chosen ? target : QString());
        w->open_path(b);
        QVERIFY(TA::settle(*w));
        QCOMPARE(answerer.box_texts(), QStringList{QStringLiteral("변경 내용을 저장할까요?")});
        QCOMPARE(answerer.dialog_titles(), QStringList{QStringLiteral("다른 이름으로 저장")});
    }
    QCOMPARE(bytes_of(gif), before);
    QCOMPARE(QFile::exists(target), chosen);
    if (chosen) {
        // The written file was opened inside the question; the open that
        // asked then goes on.
        QCOMPARE(QImage(target).format(), QImage::Format_Grayscale8);
        QCOMPARE(w->current_path(), b);
        QVERIFY(!TA::modified(*w));
        QVERIFY(TA::undo_stack(*w).isEmpty());
    } else {
        QCOMPARE(w->current_path(), gif);
        QVERIFY(TA::modified(*w));
        QCOMPARE(TA::undo_stack(*w).size(), 1);
    }
}

void TestEditing::question_save_as_ends_the_step() {
    const QString gif = normalize_path(QDir(dir->path()).absoluteFilePath(QStringLiteral("a.gif")));
    QVERIFY(QFile::copy(QStringLiteral(GLIMRA_TEST_DATA "/edit_three_frames.gif"), gif));
    write_gradient(dir->path(), QStringLiteral("b.png"));
    const QString other = dir->filePath(QStringLiteral("other"));
    QDir().mkdir(other);
    // The folder of the target gets more pictures, so that a step carried on there by mistake
    // would land on one of them. Sorted, the list is new.png, x1.png, x2.png, and index 1, the old
    // folder's b.png, would be x1.png.
    write_gradient(other, QStringLiteral("x1.png"));
    write_gradient(other, QStringLiteral("x2.png"));
    const QString target = normalize_path(QDir(other).absoluteFilePath(QStringLiteral("new.png")));
    w->open_path(gif);
    QVERIFY(TA::settle(*w));
    w->grayscale();
    {
        ModalAnswerer answerer(QMessageBox::Save, target);
        w->step(1);
        QVERIFY(TA::settle(*w));
        QCOMPARE(answerer.dialog_titles(), QStringList{QStringLiteral("다른 이름으로 저장")});
    }
    // The step was meant for the old folder's list; the written file stays shown
    // rather than whatever stands at the old position in the new list.
    QCOMPARE(w->current_path(), target);
    QVERIFY(!TA::modified(*w));
}

void TestEditing::slideshow_waits_for_the_question() {
    for (const char* n : {"a.png", "b.png", "c.png"})
        write_gradient(dir->path(), QString::fromLatin1(n));
    w->open_path(QDir(dir->path()).absoluteFilePath(QStringLiteral("a.png")));
    QVERIFY(TA::settle(*w));
    w->grayscale();
    // A tick every millisecond makes sure that many fall due while the question is open.
    TA::slide_timer(*w)->setInterval(1);
    TA::slide_timer(*w)->start();

    // Watch the question for a while with the slideshow ticking underneath,
    // then keep the edits.
    int most_boxes = 0, polls = 0;
    QTimer watcher;
    watcher.setInterval(2);
    // The message box runs its own event loop inside the slideshow's tick, and this timer keeps
    // firing in it. It counts the visible boxes each time and on the 40th poll, after some 80 ms,
    // presses Cancel, which lets the blocked call return.
    connect(&watcher, &QTimer::timeout, this, [&] {
        int boxes = 0;
        for (QWidget* top : QApplication::topLevelWidgets())
            boxes += qobject_cast<QMessageBox*>(top) && top->isVisible();
        most_boxes = std::max(most_boxes, boxes);
        if (++polls == 40)
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->button(QMessageBox::Cancel)->click();
    });
    watcher.start();
    QTRY_VERIFY(!TA::slide_timer(*w)->isActive());
    watcher.stop();
    // Exactly one box: the question did come up, and the ticks behind it did not stack a second
    // one on top.
    QCOMPARE(most_boxes, 1);
    // Shows that the question stayed open until the watcher cancelled it.
    QVERIFY(polls >= 40);
    QVERIFY(!TA::a_slide(*w)->isChecked());
    // Cancel ends the slideshow where it stood, on the first picture, with the edit still unsaved.
    QCOMPARE(TA::index(*w), 0);
    QVERIFY(TA::modified(*w));
}

GLIMRA_TEST_MAIN(TestEditing)
#include "test_editing.moc"
