#include "test_support.h"

#include "app/main_window.h"
#include "app/settings.h"
#include "viewer/image_view.h"
#include "viewer/paths.h"

#include <QAction>
#include <QFileDialog>
#include <QGraphicsRectItem>
#include <QLabel>
#include <QMessageBox>
#include <QMovie>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>

#include <functional>

using namespace glimra;

namespace {

// Answers the modal boxes and file dialogs that come up while it lives: message
// boxes with `button`, file dialogs with `file` (empty: cancel). Records what
// they showed.
class ModalAnswerer : public QObject {
public:
    explicit ModalAnswerer(QMessageBox::StandardButton button = QMessageBox::Ok,
                           const QString& file = {})
        : _button(button)
        , _file(file) {
        _timer.setInterval(0);
        connect(&_timer, &QTimer::timeout, this, &ModalAnswerer::poll);
        _timer.start();
    }

    QStringList box_titles, box_texts;
    QStringList dialog_captions, dialog_starts;

private:
    void poll() {
        QWidget* w = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
            box_titles << box->windowTitle();
            box_texts << box->text();
            box->button(_button)->click();
        } else if (auto* dlg = qobject_cast<QFileDialog*>(w); dlg && dlg->isVisible()) {
            dialog_captions << dlg->windowTitle();
            dialog_starts << QDir::toNativeSeparators(dlg->selectedFiles().value(0));
            if (_file.isEmpty()) {
                dlg->reject();
            } else {
                dlg->selectFile(_file);
                static_cast<QDialog*>(dlg)->accept();
            }
        }
    }

    QMessageBox::StandardButton _button;
    QString _file;
    QTimer _timer;
};

QImage gradient(QSize size) {
    QImage im(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            im.setPixel(x, y, qRgb(x * 255 / size.width(), y * 255 / size.height(), (x * y) % 256));
    return im;
}

QString write_gradient(const QString& dir, const QString& name, QSize size = QSize(80, 60)) {
    const QString path = QDir(dir).absoluteFilePath(name);
    if (!gradient(size).save(path))
        qFatal("could not write %s", qPrintable(path));
    return normalize_path(path);
}

QByteArray bytes_of(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void select(MainWindow& w, const QRect& r) {
    w.view->sel_item->setRect(QRectF(r));
    w.view->sel_item->show();
}

bool title_marked(const MainWindow& w) {
    return w.windowTitle().endsWith(QStringLiteral(" *"));
}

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

void TestEditing::init() {
    dir = std::make_unique<QTemporaryDir>();
    w = std::make_unique<MainWindow>();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
}

void TestEditing::cleanup() {
    w.reset();
    dir.reset();
}

void TestEditing::edit_mode_needs_an_image() {
    w->toggle_edit(true);
    QVERIFY(!w->a_edit->isChecked());
    QVERIFY(!w->view->edit_mode);
    QVERIFY(!w->edit_tb->isVisible());

    w->open_path(write_gradient(dir->path(), QStringLiteral("a.png")));
    w->a_edit->trigger();
    QVERIFY(w->a_edit->isChecked());
    QVERIFY(w->view->edit_mode);
    QVERIFY(w->edit_tb->isVisible());
}

void TestEditing::three_edits_three_undos() {
    w->open_path(write_gradient(dir->path(), QStringLiteral("a.png")));
    const QImage loaded = w->image;
    QVERIFY(!loaded.isNull());
    QVERIFY(!w->a_undo->isEnabled());

    QList<QImage> seen{loaded};
    w->a_rotr->trigger();
    seen << w->image;
    w->grayscale();
    seen << w->image;
    w->toggle_edit(true);
    select(*w, QRect(5, 5, 30, 20));
    w->a_mosaic->trigger();
    QCOMPARE(w->undo_stack.size(), 3);
    QVERIFY(w->modified);
    QVERIFY(title_marked(*w));
    QVERIFY(w->a_save->isEnabled());
    QVERIFY(w->a_undo->isEnabled());

    {
        // Leaving edit mode asks nothing and keeps the edits.
        ModalAnswerer answerer(QMessageBox::Cancel);
        w->toggle_edit(false);
        QVERIFY(answerer.box_titles.isEmpty());
        QVERIFY(title_marked(*w));
    }

    for (int i = 2; i >= 0; --i) {
        w->a_undo->trigger();
        QCOMPARE(w->image, seen[i]);
        QCOMPARE(w->modified, i > 0);
        QCOMPARE(title_marked(*w), i > 0);
        QCOMPARE(w->a_save->isEnabled(), i > 0);
        QCOMPARE(w->a_undo->isEnabled(), i > 0);
    }
    w->undo();
    QCOMPARE(w->image, loaded);
    QVERIFY(!w->modified);
}

void TestEditing::trimmed_undo_stays_modified() {
    const QString path = write_gradient(dir->path(), QStringLiteral("a.png"));
    w->open_path(path);
    w->undo_budget = w->image.sizeInBytes();
    for (int i = 0; i < 3; ++i)
        w->transform_image(QTransform().rotate(90));
    QCOMPARE(w->undo_stack.size(), 1);

    // The loaded image is no longer on the stack: undoing all that is left
    // still differs from the file.
    w->undo();
    QVERIFY(w->undo_stack.isEmpty());
    QVERIFY(w->modified);
    QVERIFY(title_marked(*w));
    QVERIFY(w->a_save->isEnabled());

    QVERIFY(w->save());
    w->transform_image(QTransform().rotate(90));
    w->undo();
    QVERIFY(!w->modified);
}

void TestEditing::rotate_back_gives_same_pixels() {
    w->open_path(write_gradient(dir->path(), QStringLiteral("a.png"), QSize(80, 60)));
    const QImage loaded = w->image;
    w->a_rotl->trigger();
    QCOMPARE(w->image.size(), QSize(60, 80));
    QVERIFY(w->image != loaded.transformed(QTransform().rotate(90)));
    w->a_rotr->trigger();
    QCOMPARE(w->image, loaded);
    QCOMPARE(w->undo_stack.size(), 2);
}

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
    const std::map<QString, std::function<void()>> ops = {
        {QStringLiteral("rotl"), [this] { w->a_rotl->trigger(); }},
        {QStringLiteral("rotr"), [this] { w->a_rotr->trigger(); }},
        {QStringLiteral("fliph"), [this] { w->transform_image(QTransform::fromScale(-1, 1)); }},
        {QStringLiteral("flipv"), [this] { w->transform_image(QTransform::fromScale(1, -1)); }},
        {QStringLiteral("crop"), [this] { w->a_crop->trigger(); }},
        {QStringLiteral("grey"), [this] { w->grayscale(); }},
        {QStringLiteral("mosaic"), [this] { w->a_mosaic->trigger(); }},
        {QStringLiteral("blur"), [this] { w->a_blur->trigger(); }},
    };
    w->open_path(write_gradient(dir->path(), QStringLiteral("a.png"), QSize(400, 300)));
    w->toggle_edit(true);
    w->view->zoom(2.0);
    QVERIFY(!w->view->fit_mode);
    QCOMPARE(w->view->scale_factor(), 2.0);
    select(*w, QRect(10, 20, 100, 80));

    ops.at(op)();
    QCOMPARE(w->undo_stack.size(), 1);
    QVERIFY(w->modified);
    QVERIFY(w->view->selection().isEmpty());
    QVERIFY(w->view->edit_mode);
    QCOMPARE(w->view->fit_mode, !keeps);
    const double fitted = fit_scale(w->view->viewport()->size(), QSizeF(w->image.size()));
    QCOMPARE(w->view->scale_factor(), keeps ? 2.0 : fitted);
    if (op == QLatin1String("crop"))
        QCOMPARE(w->image.size(), QSize(100, 80));
}

void TestEditing::small_selection_refused_data() {
    QTest::addColumn<QString>("op");
    QTest::addColumn<QRect>("selection");
    for (const char* op : {"crop", "mosaic", "blur"}) {
        QTest::addRow("%s without selection", op) << op << QRect();
        QTest::addRow("%s 1 pixel wide", op) << op << QRect(10, 10, 1, 40);
        QTest::addRow("%s 1 pixel high", op) << op << QRect(10, 10, 40, 1);
        QTest::addRow("%s outside the image", op) << op << QRect(500, 500, 40, 40);
    }
}

void TestEditing::small_selection_refused() {
    QFETCH(QString, op);
    QFETCH(QRect, selection);
    w->open_path(write_gradient(dir->path(), QStringLiteral("a.png")));
    const QImage loaded = w->image;
    w->toggle_list(true);
    QCOMPARE(w->stack->currentIndex(), 1);
    if (!selection.isNull())
        select(*w, selection);

    QAction* a = op == QLatin1String("crop")     ? w->a_crop
                 : op == QLatin1String("mosaic") ? w->a_mosaic
                                                 : w->a_blur;
    a->trigger();
    QCOMPARE(w->statusBar()->currentMessage(), SELECT_FIRST);
    QCOMPARE(w->stack->currentIndex(), 0);
    QVERIFY(w->a_edit->isChecked());
    QVERIFY(w->view->edit_mode);
    QVERIFY(w->edit_tb->isVisible());
    QCOMPARE(w->image, loaded);
    QVERIFY(w->undo_stack.isEmpty());
    QVERIFY(!w->modified);

    // The smallest accepted selection.
    select(*w, QRect(3, 3, 2, 2));
    a->trigger();
    QCOMPARE(w->undo_stack.size(), 1);
}

void TestEditing::grey_image_becomes_32_bits() {
    const QString path = QDir(dir->path()).absoluteFilePath(QStringLiteral("grey.png"));
    QVERIFY(gradient(QSize(80, 60)).convertToFormat(QImage::Format_Grayscale8).save(path));
    w->open_path(path);
    QCOMPARE(w->lbl_dims->text(), QStringLiteral("80 x 60 x 8"));
    w->toggle_edit(true);
    select(*w, QRect(10, 10, 40, 30));
    w->mosaic_selection();
    QCOMPARE(w->image.format(), QImage::Format_ARGB32);
    QCOMPARE(w->lbl_dims->text(), QStringLiteral("80 x 60 x 32"));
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
    w->toggle_edit(true);
    // Loading another file keeps edit mode, and an animated file then plays.
    w->open_path(gif);
    QVERIFY(w->view->edit_mode);
    QVERIFY(w->movie);
    QTRY_VERIFY(w->movie->currentFrameNumber() > 0);

    select(*w, QRect(5, 5, 30, 20));
    if (op == QLatin1String("crop"))
        w->crop_selection();
    else if (op == QLatin1String("mosaic"))
        w->mosaic_selection();
    else
        w->blur_selection();
    QVERIFY(!w->movie);
    QCOMPARE(w->undo_stack.size(), 1);
    const QImage edited = w->image;
    QCoreApplication::processEvents();
    QCOMPARE(w->image, edited);
    QVERIFY(w->modified);
}

void TestEditing::null_result_pushes_nothing() {
    w->open_path(write_gradient(dir->path(), QStringLiteral("a.png")));
    const QImage loaded = w->image;
    w->_push(QImage(), true);
    QCOMPARE(w->image, loaded);
    QVERIFY(w->undo_stack.isEmpty());
    QVERIFY(!w->modified);
    QVERIFY(!w->view->item->pixmap().isNull());
    QVERIFY(!w->statusBar()->currentMessage().isEmpty());
    QVERIFY(w->_paint_region(QRect(0, 0, 4, 4), QImage()).isNull());
}

void TestEditing::save_in_place_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    for (const char* n : {"a.png", "a.jpg", "a.jpeg", "a.bmp", "a.tif", "a.tiff", "a.webp", "A.PNG",
                          "A.JPG", "A.Tiff"})
        QTest::newRow(n) << QString::fromLatin1(n) << QByteArray();
    QTest::newRow("a.jfif") << QStringLiteral("a.jfif") << QByteArray("jpeg");
    QTest::newRow("A.JFIF") << QStringLiteral("A.JFIF") << QByteArray("jpeg");
}

void TestEditing::save_in_place() {
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    const QString path = test::write_image(dir->path(), name, QSize(40, 30), QColor(220, 40, 40),
                                           format.isEmpty() ? nullptr : format.constData());
    w->open_path(path);
    QCOMPARE(w->current_path(), path);
    w->grayscale();
    QVERIFY(w->modified);

    ModalAnswerer answerer(QMessageBox::Ok);
    QVERIFY(w->save());
    QVERIFY(answerer.dialog_captions.isEmpty());
    QVERIFY(answerer.box_texts.isEmpty());
    QVERIFY(!w->modified);
    QVERIFY(w->undo_stack.isEmpty());
    QVERIFY(!w->a_undo->isEnabled());
    QVERIFY(!w->a_save->isEnabled());
    QVERIFY(!title_marked(*w));
    QCOMPARE(w->statusBar()->currentMessage(), QStringLiteral("저장했습니다: ") + name);

    const QColor c = QImage(path).pixelColor(20, 15);
    QVERIFY2(qAbs(c.red() - c.green()) <= 3 && qAbs(c.red() - c.blue()) <= 3, qPrintable(c.name()));
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
}

void TestEditing::gif_goes_to_save_as_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("gif") << "anim.gif";
    QTest::newRow("GIF") << "ANIM.GIF";
}

void TestEditing::gif_goes_to_save_as() {
    QFETCH(QString, name);
    const QString gif = normalize_path(QDir(dir->path()).absoluteFilePath(name));
    QVERIFY(QFile::copy(QStringLiteral(GLIMRA_TEST_DATA "/edit_three_frames.gif"), gif));
    const QByteArray before = bytes_of(gif);
    w->open_path(gif);
    w->grayscale();

    ModalAnswerer answerer(QMessageBox::Ok, QString());
    QVERIFY(!w->save());
    QCOMPARE(answerer.dialog_captions, QStringList{QStringLiteral("다른 이름으로 저장")});
    QCOMPARE(answerer.dialog_starts, QStringList{gif});
    QVERIFY(answerer.box_texts.isEmpty());
    QVERIFY(w->modified);
    QCOMPARE(w->undo_stack.size(), 1);
    QCOMPARE(bytes_of(gif), before);
}

void TestEditing::failed_in_place_write_keeps_original() {
#ifdef Q_OS_UNIX
    // A file-size limit makes the encoder's writes fail like a full disk, for
    // root as well.
    const QString path = write_gradient(dir->path(), QStringLiteral("photo.png"), QSize(600, 400));
    const QByteArray before = bytes_of(path);
    QVERIFY(before.size() > 8192);
    w->open_path(path);
    w->transform_image(QTransform::fromScale(-1, 1));
    const QImage edited = w->image;

    bool saved = true;
    ModalAnswerer answerer(QMessageBox::Ok);
    {
        const test::FileSizeLimit limit(8192);
        QVERIFY(limit.active());
        saved = w->save();
    }

    QVERIFY(!saved);
    QCOMPARE(answerer.box_titles, QStringList{QStringLiteral("저장")});
    QCOMPARE(answerer.box_texts, QStringList{QStringLiteral("저장하지 못했습니다:\n") + path});
    QCOMPARE(bytes_of(path), before);
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("photo.png")});
    QVERIFY(w->modified);
    QVERIFY(title_marked(*w));
    QVERIFY(w->a_save->isEnabled());
    QCOMPARE(w->undo_stack.size(), 1);
    QCOMPARE(w->image, edited);
#else
    QSKIP("needs a file-size limit");
#endif
}

void TestEditing::unwritable_suffix_fails() {
    const QString path = write_gradient(dir->path(), QStringLiteral("a.png"));
    w->open_path(path);
    w->grayscale();
    const QString target = normalize_path(QDir(dir->path()).absoluteFilePath("a.xyz"));

    ModalAnswerer answerer(QMessageBox::Ok, target);
    QVERIFY(!w->save_as());
    QCOMPARE(answerer.dialog_starts, QStringList{path});
    QCOMPARE(answerer.box_titles, QStringList{QStringLiteral("저장")});
    QCOMPARE(answerer.box_texts, QStringList{QStringLiteral("저장하지 못했습니다:\n") + target});
    QVERIFY(!QFile::exists(target));
    QVERIFY(w->modified);
    QCOMPARE(w->current_path(), path);
}

void TestEditing::save_as_opens_other_folder() {
    const QString a = write_gradient(dir->path(), QStringLiteral("a.png"));
    QDir(dir->path()).mkdir(QStringLiteral("other"));
    const QString other = normalize_path(dir->filePath(QStringLiteral("other")));
    write_gradient(other, QStringLiteral("z10.png"));
    write_gradient(other, QStringLiteral("z9.png"));
    w->open_path(a);
    w->grayscale();
    const QString target = normalize_path(QDir(other).absoluteFilePath(QStringLiteral("new.png")));

    ModalAnswerer answerer(QMessageBox::Ok, target);
    QVERIFY(w->save_as());
    QVERIFY(answerer.box_texts.isEmpty());
    QVERIFY(paths_equal_folded(w->folder, other));
    QStringList names;
    for (const QString& f : w->files)
        names << file_name_of(f);
    QCOMPARE(names, (QStringList{"new.png", "z9.png", "z10.png"}));
    QVERIFY(paths_equal_folded(w->current_path(), target));
    QVERIFY(!w->modified);
    QVERIFY(w->undo_stack.isEmpty());
    // Read back from disk: a grey PNG decodes as 8-bit grey.
    QCOMPARE(w->image.format(), QImage::Format_Grayscale8);
    QVERIFY(!w->windowTitle().isEmpty() && !title_marked(*w));
}

void TestEditing::confirm_discard_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("still_modified");
    QTest::addColumn<int>("entries");
    QTest::addColumn<bool>("written");
    QTest::newRow("save") << int(QMessageBox::Save) << true << false << 0 << true;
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

    ModalAnswerer answerer{QMessageBox::StandardButton(button)};
    QVERIFY(w->confirm_discard());
    QVERIFY(answerer.box_titles.isEmpty());

    w->grayscale();
    QCOMPARE(w->confirm_discard(), result);
    QCOMPARE(answerer.box_titles, QStringList{QString::fromLatin1(APP_NAME)});
    QCOMPARE(answerer.box_texts, QStringList{QStringLiteral("변경 내용을 저장할까요?")});
    QCOMPARE(w->modified, still_modified);
    QCOMPARE(w->undo_stack.size(), entries);
    QCOMPARE(bytes_of(path) != before, written);
    QCOMPARE(w->image.format(), QImage::Format_Grayscale8);
}

void TestEditing::open_path_asks_first() {
    const QString a = write_gradient(dir->path(), QStringLiteral("a.png"));
    const QString b = write_gradient(dir->path(), QStringLiteral("b.png"));
    w->open_path(a);
    w->grayscale();
    {
        ModalAnswerer answerer(QMessageBox::Cancel);
        w->open_path(b);
        QCOMPARE(answerer.box_titles.size(), 1);
    }
    QCOMPARE(w->current_path(), a);
    QVERIFY(w->modified);
    {
        ModalAnswerer answerer(QMessageBox::Cancel);
        w->step(1);
        QCOMPARE(answerer.box_titles.size(), 1);
    }
    QCOMPARE(w->current_path(), a);
    {
        ModalAnswerer answerer(QMessageBox::Save);
        w->open_path(b);
        QCOMPARE(answerer.box_titles.size(), 1);
    }
    QCOMPARE(w->current_path(), b);
    QVERIFY(!w->modified);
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
    const QString target =
        normalize_path(QDir(dir->filePath(QStringLiteral("other"))).absoluteFilePath("new.png"));
    w->open_path(gif);
    w->grayscale();

    {
        ModalAnswerer answerer(QMessageBox::Save, chosen ? target : QString());
        w->open_path(b);
        QCOMPARE(answerer.box_texts, QStringList{QStringLiteral("변경 내용을 저장할까요?")});
        QCOMPARE(answerer.dialog_captions, QStringList{QStringLiteral("다른 이름으로 저장")});
    }
    QCOMPARE(bytes_of(gif), before);
    QCOMPARE(QFile::exists(target), chosen);
    if (chosen) {
        // The written file was opened inside the question; the open that
        // asked then goes on.
        QCOMPARE(QImage(target).format(), QImage::Format_Grayscale8);
        QCOMPARE(w->current_path(), b);
        QVERIFY(!w->modified);
        QVERIFY(w->undo_stack.isEmpty());
    } else {
        QCOMPARE(w->current_path(), gif);
        QVERIFY(w->modified);
        QCOMPARE(w->undo_stack.size(), 1);
    }
}

void TestEditing::question_save_as_ends_the_step() {
    const QString gif = normalize_path(QDir(dir->path()).absoluteFilePath(QStringLiteral("a.gif")));
    QVERIFY(QFile::copy(QStringLiteral(GLIMRA_TEST_DATA "/edit_three_frames.gif"), gif));
    write_gradient(dir->path(), QStringLiteral("b.png"));
    const QString other = dir->filePath(QStringLiteral("other"));
    QDir().mkdir(other);
    write_gradient(other, QStringLiteral("x1.png"));
    write_gradient(other, QStringLiteral("x2.png"));
    const QString target = normalize_path(QDir(other).absoluteFilePath(QStringLiteral("new.png")));
    w->open_path(gif);
    w->grayscale();
    {
        ModalAnswerer answerer(QMessageBox::Save, target);
        w->step(1);
        QCOMPARE(answerer.dialog_captions, QStringList{QStringLiteral("다른 이름으로 저장")});
    }
    // The step was meant for the old folder's list; the written file stays shown
    // rather than whatever stands at the old position in the new list.
    QCOMPARE(w->current_path(), target);
    QVERIFY(!w->modified);
}

void TestEditing::slideshow_waits_for_the_question() {
    for (const char* n : {"a.png", "b.png", "c.png"})
        write_gradient(dir->path(), QString::fromLatin1(n));
    w->open_path(QDir(dir->path()).absoluteFilePath(QStringLiteral("a.png")));
    w->grayscale();
    w->slide_timer->setInterval(1);
    w->slide_timer->start();

    // Watch the question for a while with the slideshow ticking underneath,
    // then keep the edits.
    int most_boxes = 0, polls = 0;
    QTimer watcher;
    watcher.setInterval(2);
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
    QTRY_VERIFY(!w->slide_timer->isActive());
    watcher.stop();
    QCOMPARE(most_boxes, 1);
    QVERIFY(polls >= 40);
    QVERIFY(!w->a_slide->isChecked());
    QCOMPARE(w->index, 0);
    QVERIFY(w->modified);
}

GLIMRA_TEST_MAIN(TestEditing)
#include "test_editing.moc"
