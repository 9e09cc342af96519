// The file commands and the capture through the main window, offscreen.
#include "test_support.h"

#include "app/main_window.h"
#include "browser/browser.h"
#include "viewer/image_view.h"
#include "viewer/paths.h"

#include <QAction>
#include <QClipboard>
#include <QGraphicsRectItem>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMovie>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>

#include <cerrno>

using namespace glimra;
using glimra::test::TA;

namespace {

// A file that can't be opened gives an empty array, the same as an empty file. A comparison
// therefore only proves something when the expected bytes are not empty.
QByteArray bytes_of(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Keeps the order of the paths, so a comparison also checks the order of the file list.
QStringList names_of(const QStringList& paths) {
    QStringList names;
    for (const QString& p : paths)
        names << file_name_of(p);
    return names;
}

// Reads the texts in row order, so a comparison checks the sorting of the cards as well as their
// presence. Folder cards and the ".." card are included.
QStringList card_names(Browser& b) {
    QStringList names;
    for (int row = 0; row < TA::grid(b)->count(); ++row)
        names << TA::grid(b)->item(row)->text();
    return names;
}

// Replaces the selection. Cards are selected in row order, whatever the order of the names, and a
// name without a card is skipped silently, so a test that depends on a card being there has to
// check that itself.
void select_cards(Browser& b, const QStringList& names) {
    TA::grid(b)->clearSelection();
    for (int row = 0; row < TA::grid(b)->count(); ++row)
        if (names.contains(TA::grid(b)->item(row)->text()))
            TA::grid(b)->item(row)->setSelected(true);
}

// On Linux this location follows XDG_DATA_HOME, so the result changes while a BrokenTrash is
// alive.
QString trash_files() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Trash/files");
}

// A trash folder that doesn't exist yet counts as 0. Earlier tests and rows may have left files
// here, so compare against a count taken just before the deletion, not against a fixed number.
int trashed_count() {
    return int(QDir(trash_files()).entryList(QDir::Files | QDir::NoDotAndDotDot).size());
}

// Points the trash at a place where it cannot be made, for as long as it lives.
class BrokenTrash {
public:
    // A plain file takes the name "Trash", so no folder "Trash/files" can be made beneath it. The
    // file is in place before the variable points there.
    BrokenTrash() {
        _old = qgetenv("XDG_DATA_HOME");
        test::write_bytes(_dir.path(), QStringLiteral("Trash"), "not a folder");
        qputenv("XDG_DATA_HOME", _dir.path().toLocal8Bit());
    }
    // The body runs before the members are destroyed, so the variable is back to its old state
    // before the temporary folder is removed.
    ~BrokenTrash() {
        if (_old.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", _old);
    }

private:
    QTemporaryDir _dir;
    // Null means the variable was not set at all, which differs from set but empty. The destructor
    // needs the difference to choose between unsetting and restoring.
    QByteArray _old;
};

// The question about unsaved edits. Tests compare it literally to tell this box from the delete
// and rename boxes.
const QString QUESTION = QStringLiteral("변경 내용을 저장할까요?");

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data supplies the rows for the one
// named before it. Commands open modal dialogs, so a test sets up a ModalAnswerer before the
// command: it gives the prepared answer and records what was asked. TA reaches into the window,
// and TA::settle() is waited for before results of background work are compared.
class TestFilecmds : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void nothing_to_act_on_asks_nothing();
    void list_mode_targets_only_image_cards();
    void delete_answered_no_changes_nothing_data();
    void delete_answered_no_changes_nothing();
    void delete_in_view_mode_data();
    void delete_in_view_mode();
    void delete_in_another_folder_keeps_the_viewer();
    void failed_trash_keeps_unsaved_edits();
    void rename_data();
    void rename();
    void rename_refused_by_the_system();
    void rename_in_list_mode_takes_the_first_card();
    void rename_animated_current();
    void rename_with_unsaved_edits_data();
    void rename_with_unsaved_edits();
    void info_after_crop();
    void info_needs_an_image_and_a_file();
    void names_in_boxes_read_as_written_data();
    void names_in_boxes_read_as_written();
    void files_vanish_behind_our_back_data();
    void files_vanish_behind_our_back();
    void copy_puts_the_edited_image_on_the_clipboard();
    void copy_and_info_before_the_decode_is_back();
    void reveal_in_list_mode_shows_the_viewer_image();
    void capture_opens_in_edit_mode();
    void empty_grab_writes_nothing();
    void capture_command_brings_the_window_back();

private:
    // Writes a picture into the test's own folder and returns its path, which the tests compare
    // directly with the paths held by the window.
    QString image(const QString& name, QColor color = Qt::red, QSize size = QSize(40, 30));
    std::unique_ptr<QTemporaryDir> dir;
    // Declared after dir, so it is also destroyed first if cleanup() did not get to it.
    std::unique_ptr<MainWindow> w;
};

QString TestFilecmds::image(const QString& name, QColor color, QSize size) {
    return test::write_image(dir->path(), name, size, color);
}

// Runs before each test and each data row, so every row starts with an empty folder and a window
// without an image. If the check for exposure fails, Qt Test does not run the test body.
void TestFilecmds::init() {
    dir = std::make_unique<QTemporaryDir>();
    w = std::make_unique<MainWindow>();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
}

// The window goes first, while the folder with its open files still exists.
void TestFilecmds::cleanup() {
    w.reset();
    dir.reset();
}

// The answers are ones that would let a command go through: Yes for a deletion, "new" for a
// rename. A dialog that should not appear would thus be recorded, and could also change the files
// checked at the end.
void TestFilecmds::nothing_to_act_on_asks_nothing() {
    test::ModalAnswerer answerer(QMessageBox::Yes);
    answerer.answer_input(QStringLiteral("new"));
    w->delete_current();
    w->rename_current();
    QVERIFY(TA::settle(*w));
    w->show_info();

    // List mode with only the parent and a folder card selected.
    QDir(dir->path()).mkdir(QStringLiteral("sub"));
    // This image gets a card too but stays unselected, so a command that fell back to some image
    // in the folder would be noticed.
    image(QStringLiteral("a.png"));
    // Opening a folder switches to page 1 of the stack, the list. The folder is empty, so the
    // viewer has no image when the browser moves up to the parent.
    w->open_path(dir->path() + QStringLiteral("/sub"));
    QVERIFY(TA::settle(*w));
    QCOMPARE(TA::stack(*w)->currentIndex(), 1);
    TA::browser(*w)->navigate(dir->path());
    select_cards(*TA::browser(*w), {QStringLiteral(".."), QStringLiteral("sub")});
    // select_cards() skips unknown names, so this proves that both cards exist and are selected.
    QCOMPARE(TA::grid(TA::browser(*w))->selectedItems().size(), 2);
    // A disabled action ignores trigger(). Without this check the test could pass although the
    // command was not reached.
    QVERIFY(TA::a_del(*w)->isEnabled());
    TA::a_del(*w)->trigger();
    QVERIFY(TA::settle(*w));
    TA::a_rename(*w)->trigger();
    QVERIFY(TA::settle(*w));

    QCOMPARE(answerer.boxes.size(), 0);
    QCOMPARE(answerer.inputs.size(), 0);
    QVERIFY(QFileInfo::exists(dir->path() + QStringLiteral("/a.png")));
    QVERIFY(QFileInfo::exists(dir->path() + QStringLiteral("/sub")));
}

// In view mode the target is the current file; in list mode it is the selected image cards, and
// the viewer's file does not count.
void TestFilecmds::list_mode_targets_only_image_cards() {
    QDir(dir->path()).mkdir(QStringLiteral("sub"));
    const QString x = image(QStringLiteral("x10.png")), y = image(QStringLiteral("x9.png"));
    const QString z = image(QStringLiteral("z.png"));
    w->open_path(y);
    QVERIFY(TA::settle(*w));
    QCOMPARE(TA::_target_paths(*w), QStringList{y});

    w->toggle_list(true);
    TA::grid(TA::browser(*w))->selectAll();
    // Makes sure a folder card was among those selected by selectAll(), otherwise the next
    // comparison would not show that folders are left out.
    QVERIFY(card_names(*TA::browser(*w)).contains(QStringLiteral("sub")));
    // x9.png comes before x10.png because the digits are compared as numbers. A plain text sort
    // would put x10.png first.
    QCOMPARE(TA::_target_paths(*w), (QStringList{y, x, z}));
    select_cards(*TA::browser(*w), {QStringLiteral("z.png"), QStringLiteral("sub")});
    QCOMPARE(TA::_target_paths(*w), QStringList{z});
}

void TestFilecmds::delete_answered_no_changes_nothing_data() {
    QTest::addColumn<bool>("list_mode");
    QTest::addColumn<QString>("question");
    // A single target is named in the question, several are only counted.
    QTest::newRow("one in view mode") << false << "'사진.jpg' 파일을 휴지통으로 보낼까요?";
    QTest::newRow("three cards") << true << "3개 파일을 휴지통으로 보낼까요?";
}

void TestFilecmds::delete_answered_no_changes_nothing() {
    QFETCH(bool, list_mode);
    QFETCH(QString, question);
    const QString a = image(QStringLiteral("a.png")), b = image(QStringLiteral("b.png"));
    const QString photo =
        test::write_image(dir->path(), QStringLiteral("사진.jpg"), QSize(40, 30), Qt::blue, "JPG");
    w->open_path(photo);
    QVERIFY(TA::settle(*w));
    // Leaves an unsaved edit behind, so the end of the test can see that answering No neither
    // drops nor saves it.
    w->grayscale();
    if (list_mode) {
        w->toggle_list(true);
        // This also selects the ".." card, yet the question must say 3: only the images count.
        TA::grid(TA::browser(*w))->selectAll();
    }
    const QStringList before = TA::files(*w);

    test::ModalAnswerer answerer(QMessageBox::No);
    TA::a_del(*w)->trigger();
    QVERIFY(TA::settle(*w));
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes[0].title, QStringLiteral("삭제"));
    QCOMPARE(answerer.boxes[0].text, question);
    QCOMPARE(answerer.boxes[0].icon, QMessageBox::Question);
    QList<QMessageBox::StandardButton> buttons = answerer.boxes[0].buttons;
    // The order of the recorded buttons does not matter. Sorted by enum value, Yes (0x4000) comes
    // before No (0x10000), which is the order compared against.
    std::sort(buttons.begin(), buttons.end());
    QCOMPARE(buttons, (QList<QMessageBox::StandardButton>{QMessageBox::Yes, QMessageBox::No}));

    for (const QString& p : {a, b, photo})
        QVERIFY(QFileInfo::exists(p));
    QCOMPARE(TA::files(*w), before);
    QCOMPARE(w->current_path(), photo);
    QVERIFY(TA::modified(*w));
    QCOMPARE(w->windowTitle(), QStringLiteral("Tavrik Glimra - 사진.jpg *"));
}

// The index stays where it was, so the next image moves into the gap. If there is no next one, it
// falls back to the new last: index 2 of three becomes 1. With no file left it is -1.
void TestFilecmds::delete_in_view_mode_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("index_after");
    QTest::addColumn<QString>("title_after");
    const QStringList three{"a.png", "b.png", "c.png"};
    QTest::newRow("middle shows the next") << three << 1 << 1 << "Tavrik Glimra - c.png";
    QTest::newRow("first shows the next") << three << 0 << 0 << "Tavrik Glimra - b.png";
    QTest::newRow("last shows the new last") << three << 2 << 1 << "Tavrik Glimra - b.png";
    QTest::newRow("only leaves the empty canvas")
        << QStringList{"a.png"} << 0 << -1 << "Tavrik Glimra";
}

void TestFilecmds::delete_in_view_mode() {
    QFETCH(QStringList, names);
    QFETCH(int, current);
    QFETCH(int, index_after);
    QFETCH(QString, title_after);
    QStringList paths;
    for (const QString& n : names)
        paths << image(n);
    w->open_path(paths[current]);
    QVERIFY(TA::settle(*w));
    w->grayscale(); // edits of the deleted image are given up without a question
    const int trashed = trashed_count();

    test::ModalAnswerer answerer(QMessageBox::Yes);
    TA::a_del(*w)->trigger();
    QVERIFY(TA::settle(*w));
    // One box only: the question about the deletion, and none about the unsaved edit.
    QCOMPARE(answerer.boxes.size(), 1);
    QVERIFY(!QFileInfo::exists(paths[current]));
    QCOMPARE(trashed_count(), trashed + 1);
    // Taking the same entry out of the local list gives the list the window should now hold, in
    // unchanged order.
    paths.removeAt(current);
    QCOMPARE(TA::files(*w), paths);
    QCOMPARE(TA::index(*w), index_after);
    QCOMPARE(w->windowTitle(), title_after);
    QVERIFY(!TA::modified(*w));
    QCOMPARE(TA::image(*w).isNull(), index_after < 0);
    // The fixed 2 holds because each row that keeps an image starts with three files. Deleting the
    // middle one leaves index 1, shown as "2 / 2".
    QCOMPARE(TA::lbl_index(*w)->text(), index_after < 0
                                            ? QStringLiteral("0 / 0")
                                            : QStringLiteral("%1 / 2").arg(index_after + 1));
}

// The browser can show a different folder from the viewer's. A deletion there must refresh the
// cards without touching the viewer's image or its unsaved edit.
void TestFilecmds::delete_in_another_folder_keeps_the_viewer() {
    const QString shown = image(QStringLiteral("shown.png"));
    const QString other = dir->path() + QStringLiteral("/other");
    QDir().mkpath(other);
    const QString gone = test::write_image(other, QStringLiteral("gone.png"));
    const QString stays = test::write_image(other, QStringLiteral("stays.png"));
    w->open_path(shown);
    QVERIFY(TA::settle(*w));
    w->grayscale();
    w->toggle_list(true);
    TA::browser(*w)->navigate(other);
    select_cards(*TA::browser(*w), {QStringLiteral("gone.png")});

    test::ModalAnswerer answerer(QMessageBox::Yes);
    TA::a_del(*w)->trigger();
    QVERIFY(TA::settle(*w));
    // value(0) gives an empty record when no box appeared, so the comparison fails cleanly instead
    // of reading past the end of the list.
    QCOMPARE(answerer.boxes.value(0).text,
             QStringLiteral("'gone.png' 파일을 휴지통으로 보낼까요?"));
    QVERIFY(!QFileInfo::exists(gone));
    QVERIFY(QFileInfo::exists(stays));
    QCOMPARE(card_names(*TA::browser(*w)), (QStringList{"..", "stays.png"}));
    QCOMPARE(w->current_path(), shown);
    QVERIFY(TA::modified(*w));
}

// Edits may only be given up once the file is really gone. Here both deletions fail, so the viewer
// must keep its list, its image and the modified mark.
void TestFilecmds::failed_trash_keeps_unsaved_edits() {
    const QString a = image(QStringLiteral("a.png")), b = image(QStringLiteral("b.png"));
    w->open_path(b);
    QVERIFY(TA::settle(*w));
    w->grayscale();
    const QImage edited = TA::image(*w);
    w->toggle_list(true);
    TA::grid(TA::browser(*w))->selectAll();

    {
        // The inner scope limits the broken trash and its answerer to this one deletion. The
        // environment is restored before the later steps.
        BrokenTrash broken;
        test::ModalAnswerer answerer(QMessageBox::Yes);
        TA::a_del(*w)->trigger();
        QVERIFY(TA::settle(*w));
        // First the question, then one warning that lists all the files that failed, rather than a
        // box for each.
        QCOMPARE(answerer.boxes.size(), 2);
        QCOMPARE(answerer.boxes[1].title, QStringLiteral("삭제"));
        QCOMPARE(answerer.boxes[1].text, QStringLiteral("삭제하지 못한 파일:\na.png\nb.png"));
        QCOMPARE(answerer.boxes[1].icon, QMessageBox::Warning);
    }
    QVERIFY(QFileInfo::exists(a));
    QVERIFY(QFileInfo::exists(b));
    QCOMPARE(TA::files(*w), (QStringList{a, b}));
    QCOMPARE(w->current_path(), b);
    QCOMPARE(TA::image(*w), edited);
    QVERIFY(TA::modified(*w));

    // Leaving the image still asks about its edits.
    test::ModalAnswerer later(QMessageBox::Cancel);
    w->toggle_list(false);
    // Steps from b.png back to a.png. That would drop the edit, so the question comes up, and
    // Cancel must leave b.png showing.
    w->step(-1);
    QCOMPARE(later.boxes.value(0).text, QUESTION);
    QCOMPARE(w->current_path(), b);
}

// An empty new_name means the file must stay as it is; an empty warning means no box may appear.
void TestFilecmds::rename_data() {
    QTest::addColumn<QString>("answer"); // null: the dialog is cancelled
    QTest::addColumn<QString>("new_name");
    QTest::addColumn<QString>("warning");
    const QString collision = QStringLiteral("같은 이름의 파일이 이미 있습니다.");
    QTest::newRow("stem gets the old extension") << "photo2"
                                                 << "photo2.jpg"
                                                 << "";
    QTest::newRow("own extension, content kept") << "photo2.png"
                                                 << "photo2.png"
                                                 << "";
    QTest::newRow("trimmed") << "  여름 "
                             << "여름.jpg"
                             << "";
    // "photo" is completed to "photo.jpg", the present name, so nothing happens and nothing is
    // said. Typing the full "photo.jpg" is a different case, further down, and gets the collision
    // warning.
    QTest::newRow("unchanged") << "photo"
                               << ""
                               << "";
    QTest::newRow("blanks only") << "   "
                                 << ""
                                 << "";
    QTest::newRow("cancelled") << QString() << ""
                               << "";
    QTest::newRow("its own name exists") << "photo.jpg"
                                         << "" << collision;
    // The extension is added before the check for an existing file: "other" becomes "other.jpg",
    // which is taken.
    QTest::newRow("another file") << "other"
                                  << "" << collision;
    QTest::newRow("a folder") << "sub.jpg"
                              << "" << collision;
    // A rename stays in the file's folder: a separator would move it.
    const QString invalid = QStringLiteral("사용할 수 없는 파일 이름입니다.");
    // The folder sub.jpg does exist in rename(), so the system itself would have no reason to
    // refuse this move. The check on the name has to catch it.
    QTest::newRow("into a sub-folder") << "sub.jpg/moved"
                                       << "" << invalid;
}

void TestFilecmds::rename() {
    QFETCH(QString, answer);
    QFETCH(QString, new_name);
    QFETCH(QString, warning);
    const QString first = image(QStringLiteral("a.jpg"));
    const QString photo = image(QStringLiteral("photo.jpg"), Qt::blue);
    const QString last = image(QStringLiteral("z.jpg"));
    image(QStringLiteral("other.jpg"));
    QDir(dir->path()).mkdir(QStringLiteral("sub.jpg"));
    // Read before the rename and compared afterwards. It shows that a new extension, as in
    // photo2.png, changes only the name and does not convert the file.
    const QByteArray content = bytes_of(photo);
    w->open_path(photo);
    QVERIFY(TA::settle(*w));
    const QStringList before = TA::files(*w);
    const QImage loaded = TA::image(*w);

    test::ModalAnswerer answerer(QMessageBox::Ok);
    answerer.answer_input(answer);
    TA::a_rename(*w)->trigger();
    QVERIFY(TA::settle(*w));
    QCOMPARE(answerer.inputs.size(), 1);
    QCOMPARE(answerer.inputs[0].title, QStringLiteral("이름 변경"));
    QCOMPARE(answerer.inputs[0].label, QStringLiteral("새 파일 이름:"));
    // Only the stem is offered for editing, without ".jpg".
    QCOMPARE(answerer.inputs[0].prefilled, QStringLiteral("photo"));
    QCOMPARE(answerer.boxes.size(), warning.isEmpty() ? 0 : 1);
    if (!warning.isEmpty()) {
        QCOMPARE(answerer.boxes[0].title, QStringLiteral("이름 변경"));
        QCOMPARE(answerer.boxes[0].text, warning);
        QCOMPARE(answerer.boxes[0].icon, QMessageBox::Warning);
    }

    if (new_name.isEmpty()) {
        QCOMPARE(bytes_of(photo), content);
        QCOMPARE(TA::files(*w), before);
        QCOMPARE(w->windowTitle(), QStringLiteral("Tavrik Glimra - photo.jpg"));
        return;
    }
    const QString renamed = QDir::toNativeSeparators(dir->path() + QLatin1Char('/') + new_name);
    QVERIFY(!QFileInfo::exists(photo));
    QCOMPARE(bytes_of(renamed), content);
    // Same position, not sorted again.
    QStringList expected = before;
    // Puts the new name at the window's index. Whether that index is the old position is checked
    // separately below, so a list sorted again would fail: by code points, 여름.jpg would move
    // behind z.jpg.
    expected[TA::index(*w)] = renamed;
    QCOMPARE(TA::files(*w), expected);
    QCOMPARE(expected.first(), first);
    QCOMPARE(expected.last(), last);
    QCOMPARE(TA::index(*w), int(before.indexOf(photo)));
    QCOMPARE(w->windowTitle(), QStringLiteral("Tavrik Glimra - %1").arg(new_name));
    QCOMPARE(TA::image(*w), loaded);
}

void TestFilecmds::rename_refused_by_the_system() {
    const QString photo = image(QStringLiteral("photo.png"));
    w->open_path(photo);
    QVERIFY(TA::settle(*w));
    // With ".png" the name has 304 characters, more than common file systems allow in one name. It
    // passes the checks for separators and collisions, so the refusal comes from the system.
    const QString answer(300, QLatin1Char('x'));
    const QString target =
        QDir::toNativeSeparators(dir->path() + QLatin1Char('/') + answer + QStringLiteral(".png"));

    test::ModalAnswerer answerer(QMessageBox::Ok);
    answerer.answer_input(answer);
    w->rename_current();
    QVERIFY(TA::settle(*w));
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes[0].title, QStringLiteral("이름 변경"));
    const QString text = answerer.boxes[0].text;
    // The warning must name both the old and the new path, along with the system's reason and
    // error number checked below.
    QVERIFY2(text.contains(photo) && text.contains(target), qPrintable(text));
#ifdef Q_OS_UNIX
    QVERIFY2(text.contains(qt_error_string(ENAMETOOLONG)), qPrintable(text));
    QVERIFY2(text.contains(QString::number(ENAMETOOLONG)), qPrintable(text));
#endif
    QVERIFY(QFileInfo::exists(photo));
    QCOMPARE(TA::files(*w), QStringList{photo});
}

void TestFilecmds::rename_in_list_mode_takes_the_first_card() {
    const QString a = image(QStringLiteral("a.png")), b = image(QStringLiteral("b.png"));
    const QString c = image(QStringLiteral("c.png"));
    w->open_path(a);
    QVERIFY(TA::settle(*w));
    w->toggle_list(true);
    // c.png is named first on purpose: the rename must take the first selected card by row, which
    // is b.png.
    select_cards(*TA::browser(*w), {QStringLiteral("c.png"), QStringLiteral("b.png")});

    test::ModalAnswerer answerer(QMessageBox::Ok);
    answerer.answer_input(QStringLiteral("d"));
    // The key goes to the grid, so F2 has to work while the list has the focus. Nothing is settled
    // afterwards, so the rename must be finished when keyClick() returns.
    QTest::keyClick(TA::grid(TA::browser(*w)), Qt::Key_F2);
    QCOMPARE(answerer.inputs.value(0).prefilled, QStringLiteral("b"));
    const QString d = QDir::toNativeSeparators(dir->path() + QStringLiteral("/d.png"));
    QVERIFY(QFileInfo::exists(d));
    QVERIFY(QFileInfo::exists(c));
    QCOMPARE(card_names(*TA::browser(*w)), (QStringList{"..", "a.png", "c.png", "d.png"}));
    QCOMPARE(TA::browser(*w)->current_path(), d);
    // The two lists differ by design of the checks: the cards are sorted again, with d.png after
    // c.png, while the viewer's list keeps the renamed file in the old place of b.png.
    QCOMPARE(TA::files(*w), (QStringList{a, d, c}));
    QCOMPARE(w->current_path(), a);
}

// A QMovie is tied to a file name, so after the rename the window needs a new one that plays from
// the new path.
void TestFilecmds::rename_animated_current() {
    const QString gif = QDir::toNativeSeparators(dir->path() + QStringLiteral("/anim.gif"));
    QVERIFY(QFile::copy(QStringLiteral(GLIMRA_TEST_DATA "/two_frames.gif"), gif));
    w->open_path(gif);
    QVERIFY(TA::settle(*w));
    QVERIFY(TA::movie(*w));
    // QPointer becomes null if the old movie is deleted. A raw pointer could wrongly compare equal
    // if the new movie were given the same address.
    QPointer<QMovie> old_movie = TA::movie(*w);

    test::ModalAnswerer answerer(QMessageBox::Ok);
    answerer.answer_input(QStringLiteral("moving"));
    w->rename_current();
    QVERIFY(TA::settle(*w));
    const QString moved = QDir::toNativeSeparators(dir->path() + QStringLiteral("/moving.gif"));
    QVERIFY(QFileInfo::exists(moved));
    QVERIFY(TA::movie(*w));
    QVERIFY(TA::movie(*w) != old_movie);
    QCOMPARE(TA::movie(*w)->fileName(), moved);
    QCOMPARE(TA::movie(*w)->state(), QMovie::Running);
    QCOMPARE(w->windowTitle(), QStringLiteral("Tavrik Glimra - moving.gif"));
}

// Cancel stops the rename and keeps the edit. Discard renames the file with its old content. Save
// writes the edit, so the renamed file is grey.
void TestFilecmds::rename_with_unsaved_edits_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("renamed");
    QTest::addColumn<bool>("grey_on_disk");
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << false << false;
    QTest::newRow("discard") << int(QMessageBox::Discard) << true << false;
    QTest::newRow("save") << int(QMessageBox::Save) << true << true;
}

void TestFilecmds::rename_with_unsaved_edits() {
    QFETCH(int, button);
    QFETCH(bool, renamed);
    QFETCH(bool, grey_on_disk);
    const QString path = image(QStringLiteral("edit.png"), Qt::red);
    w->open_path(path);
    QVERIFY(TA::settle(*w));
    w->grayscale();
    const QImage edited = TA::image(*w);

    // One answerer serves both dialogs: the button for the question about the edits, and "done"
    // for the new name.
    test::ModalAnswerer answerer{QMessageBox::StandardButton(button)};
    answerer.answer_input(QStringLiteral("done"));
    w->rename_current();
    QVERIFY(TA::settle(*w));
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes[0].text, QUESTION);

    const QString target = QDir::toNativeSeparators(dir->path() + QStringLiteral("/done.png"));
    QCOMPARE(QFileInfo::exists(target), renamed);
    QCOMPARE(QFileInfo::exists(path), !renamed);
    // Exactly one of the two paths exists at this point, as just checked, and its pixel shows
    // whether the edit reached the disk.
    const QImage on_disk(renamed ? target : path);
    const QRgb expected = grey_on_disk ? edited.pixel(0, 0) : QColor(Qt::red).rgb();
    QCOMPARE(on_disk.pixel(0, 0), expected);
    QCOMPARE(TA::modified(*w), !renamed);
    // After Discard the window must show red again, like the file. After Cancel it still shows the
    // grey edit, although the file is red.
    QCOMPARE(TA::image(*w).pixel(0, 0), renamed ? expected : edited.pixel(0, 0));
    QCOMPARE(w->windowTitle(), renamed ? QStringLiteral("Tavrik Glimra - done.png")
                                       : QStringLiteral("Tavrik Glimra - edit.png *"));
}

// The info box mixes two sources: dimensions and depth come from the edited image in memory, size
// in bytes and date from the file on disk.
void TestFilecmds::info_after_crop() {
    const QString path = image(QStringLiteral("정보.png"), Qt::green, QSize(80, 60));
    {
        // Padding after the image data gives the file a known size on disk.
        QFile f(path);
        QVERIFY(f.open(QIODevice::Append));
        // Fills up to exactly 12345 bytes, which works as long as the PNG itself is smaller. PNG
        // readers stop at the end marker, so the image still loads.
        f.write(QByteArray(12345 - f.size(), '\0'));
        f.close();
        // Closing first flushes the padding; a write after setting the time would replace it with
        // the current one. The file is open again because setFileTime() needs an open file.
        QVERIFY(f.open(QIODevice::ReadWrite));
        // The 750 ms must be dropped, not rounded up: the box shows 09:05:03. The one-digit month,
        // day, hour and minute test the zero padding.
        QVERIFY(f.setFileTime(QDateTime(QDate(2025, 3, 7), QTime(9, 5, 3, 750)),
                              QFileDevice::FileModificationTime));
    }
    w->open_path(path);
    QVERIFY(TA::settle(*w));
    w->toggle_edit(true);
    // Sets the selection rectangle directly instead of dragging it with the mouse. The crop must
    // then give its size, 30 x 20.
    TA::sel_item(TA::view(*w))->setRect(QRectF(10, 10, 30, 20));
    TA::sel_item(TA::view(*w))->show();
    w->crop_selection();
    QCOMPARE(TA::image(*w).size(), QSize(30, 20));

    test::ModalAnswerer answerer;
    w->show_info();
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes[0].title, QStringLiteral("파일 정보"));
    QCOMPARE(answerer.boxes[0].icon, QMessageBox::Information);
    QCOMPARE(answerer.boxes[0].text, QStringLiteral("이름: 정보.png\n폴더: %1\n"
                                                    "크기: 30 x 20 px, 24bit\n"
                                                    "용량: 12,345 bytes\n"
                                                    "수정한 날짜: 2025-03-07 09:05:03")
                                         .arg(QDir::toNativeSeparators(dir->path())));
}

// Valid file names on Unix that Qt could take for rich text when a label guesses the format.
void TestFilecmds::names_in_boxes_read_as_written_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("bold tag") << "<b>bold.png";
    QTest::newRow("image tag") << "<img src=a.png>.png";
    QTest::newRow("entity") << "&lt;x&gt;.png";
}

void TestFilecmds::names_in_boxes_read_as_written() {
    QFETCH(QString, name);
    const QString path = image(name);
    w->open_path(path);
    QVERIFY(TA::settle(*w));
    test::ModalAnswerer answerer(QMessageBox::No);
    w->show_info();
    w->delete_current();
    QCOMPARE(answerer.box_titles(), QStringList({"파일 정보", "삭제"}));
    for (const test::ModalAnswerer::Box& box : std::as_const(answerer.boxes)) {
        QVERIFY2(box.text.contains(name), qPrintable(box.text));
        // text_as_shown() applies the format of the box to its text. If the result equals the
        // text, no tag or entity in the name was interpreted.
        QCOMPARE(test::text_as_shown(box.text, box.format), box.text);
    }
    QVERIFY(QFileInfo::exists(path));
}

void TestFilecmds::info_needs_an_image_and_a_file() {
    const QString broken = test::write_bytes(dir->path(), QStringLiteral("broken.png"), "nope");
    const QString gone = image(QStringLiteral("gone.png"));
    test::ModalAnswerer answerer;
    w->open_path(broken);
    QVERIFY(TA::settle(*w));
    // A file that cannot be decoded still becomes the current path, so show_info() has a path here
    // but no image.
    QCOMPARE(w->current_path(), broken);
    // Drops any boxes recorded while the broken file was opened, so the final count covers only
    // the two show_info() calls and the steps after this.
    answerer.boxes.clear();
    w->show_info();
    w->open_path(gone);
    QVERIFY(TA::settle(*w));
    // The opposite case: the image is loaded in the window, but its file is gone.
    QVERIFY(QFile::remove(gone));
    w->show_info();
    QCOMPARE(answerer.boxes.size(), 0);
}

// Each row starts at c.png, index 2 of four. If it survives, it stays with its edit and only the
// index moves, to 1 when a.png is gone. If not, the next survivor shows, or the last one left when
// none follows.
void TestFilecmds::files_vanish_behind_our_back_data() {
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("still_modified");
    QTest::newRow("others") << QStringList{"a.png", "d.png"} << QStringList{"b.png", "c.png"}
                            << "c.png" << true;
    QTest::newRow("current shows the next")
        << QStringList{"c.png"} << QStringList{"a.png", "b.png", "d.png"} << "d.png" << false;
    QTest::newRow("current and the rest after it")
        << QStringList{"c.png", "d.png"} << QStringList{"a.png", "b.png"} << "b.png" << false;
    QTest::newRow("all") << QStringList{"a.png", "b.png", "c.png", "d.png"} << QStringList{} << ""
                         << false;
}

void TestFilecmds::files_vanish_behind_our_back() {
    QFETCH(QStringList, removed);
    QFETCH(QStringList, left);
    QFETCH(QString, shown);
    QFETCH(bool, still_modified);
    for (const char* n : {"a.png", "b.png", "c.png", "d.png"})
        image(QLatin1String(n));
    w->open_path(dir->path() + QStringLiteral("/c.png"));
    QVERIFY(TA::settle(*w));
    w->grayscale();
    const QString old_current = w->current_path();
    const QImage edited = TA::image(*w);
    for (const QString& n : removed)
        QVERIFY(QFile::remove(dir->path() + QLatin1Char('/') + n));

    // Called directly, without a delete command, so the files have disappeared with no dialog and
    // the window has to find out by itself what is left.
    TA::_after_files_changed(*w, old_current);
    QVERIFY(TA::settle(*w));
    QCOMPARE(names_of(TA::files(*w)), left);
    QCOMPARE(file_name_of(w->current_path()), shown);
    // In the "all" row, searching the empty list gives -1, which is also the window's index for no
    // image.
    QCOMPARE(TA::index(*w), int(left.indexOf(shown)));
    QCOMPARE(TA::modified(*w), still_modified);
    if (still_modified)
        QCOMPARE(TA::image(*w), edited); // nothing was reloaded
    QCOMPARE(TA::image(*w).isNull(), shown.isEmpty());
    QCOMPARE(w->windowTitle(),
             shown.isEmpty()
                 ? QStringLiteral("Tavrik Glimra")
                 : QStringLiteral("Tavrik Glimra - %1%2").arg(shown, still_modified ? " *" : ""));
}

void TestFilecmds::copy_puts_the_edited_image_on_the_clipboard() {
    QClipboard* clip = QGuiApplication::clipboard();
    clip->clear();
    // Without an image the command must leave the clipboard empty and must not report success in
    // the status bar.
    w->copy_image();
    QVERIFY(clip->image().isNull());
    QCOMPARE(w->statusBar()->currentMessage(), QString());

    w->open_path(image(QStringLiteral("a.png"), Qt::red));
    QVERIFY(TA::settle(*w));
    w->grayscale();
    TA::a_copy(*w)->trigger();
    // Both sides are converted to one format, because the clipboard may hand back another pixel
    // format and QImage compares that too.
    QCOMPARE(clip->image().convertToFormat(QImage::Format_RGB32),
             TA::image(*w).convertToFormat(QImage::Format_RGB32));
    // Pure red would mean that the content of the file was copied instead of the edited image.
    QVERIFY(clip->image().pixel(0, 0) != QColor(Qt::red).rgb());
    QCOMPARE(w->statusBar()->currentMessage(), QStringLiteral("클립보드에 복사했습니다"));
}

void TestFilecmds::copy_and_info_before_the_decode_is_back() {
    // Larger than the canvas, so a reduced stand-in may show first.
    const QString big = image(QStringLiteral("big.png"), Qt::blue, QSize(3000, 2000));
    QGuiApplication::clipboard()->clear();
    w->open_path(big);
    // No settle() before this on purpose. The copy must have the full 3000 x 2000 pixels even if
    // the window has only a reduced image so far.
    w->copy_image();
    QCOMPARE(QGuiApplication::clipboard()->image().size(), QSize(3000, 2000));

    w->open_path(image(QStringLiteral("other.png")));
    // Leaves big.png and returns, again without settling, so show_info() may also run before the
    // full image is in.
    w->open_path(big);
    test::ModalAnswerer answerer;
    w->show_info();
    QCOMPARE(answerer.boxes.size(), 1);
    QVERIFY2(answerer.boxes[0].text.contains(QStringLiteral("크기: 3000 x 2000 px, 24bit")),
             qPrintable(answerer.boxes[0].text));
}

void TestFilecmds::reveal_in_list_mode_shows_the_viewer_image() {
    test::FileManagerStandIn manager;
    if (!manager.registered())
        QSKIP("needs a session bus of our own (scripts/run-tests.sh starts one)");
    const QString a = image(QStringLiteral("a.png"));
    image(QStringLiteral("b.png"));
    w->open_path(a);
    QVERIFY(TA::settle(*w));
    w->toggle_list(true);
    select_cards(*TA::browser(*w), {QStringLiteral("b.png")});
    w->reveal_in_explorer();
    // The request arrives over the bus through the event loop, so this waits for it. It must name
    // a.png, the viewer's image, although the card of b.png is selected.
    QTRY_COMPARE(manager.shown, QStringList{QUrl::fromLocalFile(a).toString()});
}

void TestFilecmds::capture_opens_in_edit_mode() {
    const QString shown = image(QStringLiteral("a.png"));
    w->open_path(shown);
    QVERIFY(TA::settle(*w));
    // Starts from the list, so the test also shows that a capture switches back to the viewer
    // page.
    w->toggle_list(true);
    QPixmap shot(64, 48);
    shot.fill(Qt::magenta);

    const QString folder = QDir::toNativeSeparators(
        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) +
        QStringLiteral("/캡처"));
    // Captures of earlier runs would upset the exact count of two files.
    QDir(folder).removeRecursively();
    TA::_store_capture(*w, shot);
    TA::_store_capture(*w, shot); // the same second must not overwrite the first
    const QStringList written = QDir(folder).entryList(QDir::Files, QDir::Name);
    QCOMPARE(written.size(), 2);
    // The suffix is optional: two captures in the same second give a plain name and one with "_2",
    // but if the clock ticks between the calls both names are plain.
    const QRegularExpression name(QStringLiteral("^\\d{8}_\\d{6}(_2)?\\.png$"));
    for (const QString& n : written)
        QVERIFY2(name.match(n).hasMatch(), qPrintable(n));

    QCOMPARE(TA::folder(*w), folder);
    QCOMPARE(TA::files(*w).size(), 2);
    const QString last = w->current_path();
    QCOMPARE(QImage(last).size(), QSize(64, 48));
    QCOMPARE(TA::stack(*w)->currentIndex(), 0);
    QVERIFY(TA::a_edit(*w)->isChecked());
    QVERIFY(TA::view(*w)->edit_mode());
    QVERIFY(TA::edit_tb(*w)->isVisible());
    QCOMPARE(w->statusBar()->currentMessage(), QStringLiteral("캡처 저장: %1").arg(last));
}

// A null pixmap stands for a failed grab. It must not even create the folder, and the viewer stays
// on its image outside edit mode.
void TestFilecmds::empty_grab_writes_nothing() {
    const QString shown = image(QStringLiteral("a.png"));
    w->open_path(shown);
    QVERIFY(TA::settle(*w));
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) +
                           QStringLiteral("/캡처");
    QDir(folder).removeRecursively();

    TA::_store_capture(*w, QPixmap());
    QVERIFY(!QFileInfo::exists(folder));
    QCOMPARE(w->current_path(), shown);
    QVERIFY(!TA::a_edit(*w)->isChecked());
    QCOMPARE(w->statusBar()->currentMessage(), QString());
}

void TestFilecmds::capture_command_brings_the_window_back() {
    w->toggle_list(true);
    TA::a_capture(*w)->trigger();
    // The window is hidden by the time trigger() returns. It comes back later from the event loop,
    // so the next check polls instead of looking once.
    QVERIFY(!w->isVisible());
    QTRY_VERIFY(w->isVisible());
}

// The class with Q_OBJECT is declared in a .cpp file, so the .moc file has to be included below
// it.
GLIMRA_TEST_MAIN(TestFilecmds)
#include "test_filecmds.moc"
