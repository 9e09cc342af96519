/*
 * Drives a Browser (folder tree, address field, card grid and preview pane) through its public
 * calls and through TA, which opens its widgets and inner state to the tests. A DecodeService
 * decodes thumbnails on worker threads, and a loader on the event loop puts finished ones on their
 * cards. Tests master that race by pausing the loader, by blocking the service's only thread with
 * a job of their own, or by polling with the QTRY macros. Their folders lie under one temporary
 * folder that lasts for the whole run, so a new test needs a sub-folder name not yet taken.
 */
#include "test_support.h"

#include "app/startup.h"
#include "app/texts.h"
#include "browser/browser.h"
#include "browser/card_delegate.h"
#include "browser/card_geometry.h"
#include "browser/folder_tree.h"
#include "browser/preview_label.h"
#include "browser/strip_painter.h"
#include "browser/thumbnail_cache.h"
#include "browser/thumbnails.h"
#include "integration/platform.h"
#include "viewer/decode_service.h"

#include <QAbstractFileIconProvider>
#include <QAccessible>
#include <QDir>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSlider>
#include <QStandardItemModel>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

using namespace glimra;
using glimra::test::TA;

namespace {

// The browser holds paths with the platform's separators, while the tests join them with forward
// slashes, so expected paths go through this before they are compared.
QString native(const QString& p) {
    return QDir::toNativeSeparators(p);
}

QStringList names_of(const Browser& b) {
    QStringList names;
    for (int row = 0; row < TA::grid(b)->count(); ++row)
        names << TA::grid(b)->item(row)->text();
    return names;
}

QString kind_at(const Browser& b, int row) {
    return TA::grid(b)->item(row)->data(KIND_ROLE).toString();
}

// The first paint of each part, in order, and the frame of the window `top` it came in.
struct PaintLog : QObject {
    // The top-level window whose update requests are counted as frames. It must also be a key of
    // `names`, because watch() installs the filter on those objects only; otherwise `frame` stays
    // 0.
    QObject* top = nullptr;
    QHash<QObject*, QString> names;
    // order[i] and frames[i] belong together: both grow in the same step of eventFilter().
    QStringList order;
    QList<int> frames;
    int frame = 0;
    void watch() {
        for (QObject* o : names.keys())
            o->installEventFilter(this);
    }
    // A part that has not painted yet gives -1: indexOf() then returns -1, for which value() falls
    // back to its default.
    int frame_of(const QString& name) const { return frames.value(order.indexOf(name), -1); }
    bool eventFilter(QObject* watched, QEvent* e) override {
        // Qt repaints what is dirty in a window while it handles one UpdateRequest of that window.
        // The filter sees the request first, so the paints it causes are logged under the new
        // number.
        if (watched == top && e->type() == QEvent::UpdateRequest)
            ++frame;
        if (e->type() == QEvent::Paint && names.contains(watched) &&
            !order.contains(names.value(watched))) {
            order << names.value(watched);
            frames << frame;
        }
        // False passes the event on to its widget; the log only listens and must not change what
        // is painted.
        return false;
    }
};

// A decode service of one thread that a job of the test's own holds until the
// gate opens (at the latest when the gate goes), so no other decode starts.
struct HeldDecoder {
    // Members are destroyed in reverse order, so the opener releases the gate before the gate and
    // the service go. Without that, a test that fails early would leave the thread blocked in
    // acquire(), and a service that waits for its thread would not come back.
    DecodeService service{nullptr, 1};
    QSemaphore gate;
    struct Opener {
        QSemaphore& gate;
        ~Opener() { gate.release(); }
    } opener{gate};

    HeldDecoder() {
        // Submitted while the helper is being built, before a Browser can be given the service, so
        // this job is the first in line for the single thread. Its path is empty because the work
        // function replaces the reading of a file.
        DecodeRequest hold{QString(), DecodePurpose::View, {}, 0};
        hold.work = [this](const QString&) {
            gate.acquire();
            return Decoded();
        };
        service.submit(hold);
    }
    // Once opened the gate stays of no further use: the holding job ends, and the opener's later
    // release only leaves a permit that nothing waits for.
    void open() { gate.release(); }
};

// A job of the test's own queued behind every decode asked for so far on a
// service of one thread: once it runs, those are all done and their results
// wait for the event loop. It then holds the thread until it goes.
struct DrainedDecoder {
    DecodeService& service;
    QSemaphore started;
    QSemaphore gate;
    explicit DrainedDecoder(DecodeService& s) : service(s) {}
    // Lets the held thread go, so this object has to be destroyed before the service it refers to.
    // Declaring it after the service, and after a browser that uses the service, gives that order.
    ~DrainedDecoder() { gate.release(); }

    void wait() {
        DecodeRequest last{QString(), DecodePurpose::Preload, {}, 0};
        last.work = [this](const QString&) {
            started.release();
            gate.acquire();
            return Decoded();
        };
        service.submit(last);
        // Blocks the test's thread without running the event loop. When it returns the earlier
        // decodes are finished, but none of their results has been delivered by an event yet,
        // which is the state the caller wants.
        started.acquire();
    }
};

// Runs the loader by hand, one call per turn, until it stops itself.
int ticks_until_stopped(Browser& b) {
    int ticks = 0;
    // The cap of 100 turns a loader that does not stop into a wrong count instead of a hanging
    // test.
    while (TA::loading(b) && ticks < 100) {
        TA::_load_some(b);
        ++ticks;
    }
    return ticks;
}

} // namespace

class TestBrowser : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void construction();
    void tree_does_no_work_per_file();
    void tree_reads_to_screen_readers_as_shown();
    void history_drops_forward_entries();
    void back_selects_folder_left_forward_row_zero();
    void back_to_vanished_folder();
    void go_up_is_recorded();
    void address_field_clean_up();
    void missing_path_restores_address();
    void same_folder_again_adds_no_entry();
    void folders_differing_in_case();
    void row_order_and_hidden_rules();
    void root_has_no_parent_card();
    void status_texts();
    void loader_ticks_data();
    void loader_ticks();
    void loader_pauses_while_hidden();
    void thumbnails_go_on_cards_in_queue_order();
    void thumbnails_read_before_showing_are_in_the_first_frame();
    void card_chosen_before_showing_is_centred_once_shown();
    void cards_in_view_go_first();
    void cards_scrolled_past_give_back_their_threads();
    void tree_paints_after_the_first_frame();
    void strips_cover_the_area_once_data();
    void strips_cover_the_area_once();
    void scroll_bars_in_strips_look_as_painted_whole_data();
    void scroll_bars_in_strips_look_as_painted_whole();
    void tree_waits_for_ready_cards_in_view();
    void tree_finds_the_folder_once_it_paints();
    void tree_read_ahead_lists_the_folders_beside_the_path();
    void tree_read_ahead_paints_with_the_cards();
    void tree_read_ahead_paints_once_with_its_scroll_bar();
    void cards_in_view_decode_alone_until_the_tree_paints();
    void results_of_a_folder_left_are_dropped();
    void folder_cards_get_first_image();
    void large_folder_fills_over_turns();
    void large_folder_keeps_the_users_card();
    void large_folder_queues_every_card();
    void listing_of_a_folder_left_is_dropped();
    void size_control_steps();
    void preview_sizes();
    void preview_shows_card_thumbnail_until_its_own();
    void preview_fitted_ahead_is_what_the_label_makes_data();
    void preview_fitted_ahead_is_what_the_label_makes();
    void preview_laid_out_after_asking_fits_the_pane();
    void activation_by_kind();
    void selected_images_in_row_order();
    void backspace_only_in_grid();
    void card_painting();
    void card_badge_data();
    void card_badge();
    void card_captions_follow_width_and_font();
    void card_tooltip_reads_as_written_data();
    void card_tooltip_reads_as_written();

private:
    QString make_dir(const QString& rel);
    // A folder too large to list at once: three sub-folders, a text file and
    // LARGE_IMAGES empty images p1.png to p{n}.png, made once, in scrambled order.
    const QString& large_dir();
    // Its rows in the order shown.
    static QStringList large_rows();
    // Above the number listed at once, so the folder takes the slow path, and by more than one
    // turn's worth of cards, so that filling the grid needs several turns.
    static constexpr int LARGE_IMAGES = LISTED_AT_ONCE + CARDS_PER_TURN + 100;
    // Shared by the tests of this class and deleted, with everything in it, when the test object
    // goes.
    QTemporaryDir tmp;
    // Empty until large_dir() first runs; afterwards the path of the folder it made.
    QString large;
};

QString TestBrowser::make_dir(const QString& rel) {
    const QString p = tmp.path() + QLatin1Char('/') + rel;
    // mkpath() also succeeds for a folder that exists, so a second call with the same name just
    // returns the path again. A failure ends the run, since later checks would only fail in
    // confusing ways.
    if (!QDir().mkpath(p))
        qFatal("cannot make %s", qPrintable(p));
    return native(p);
}

const QString& TestBrowser::large_dir() {
    if (large.isEmpty()) {
        large = make_dir("large");
        for (const char* sub : {"d10", "d2", "d1"})
            make_dir(QStringLiteral("large/") + sub);
        test::write_bytes(large, "notes.txt", "x");
        for (int i = 0; i < LARGE_IMAGES; ++i) {
            // Stepping by the prime 7919 reaches each number once as long as LARGE_IMAGES is not a
            // multiple of it, and + 1 moves the range from 0-based to 1-based. With 1000 images, i
            // = 0 would give p1.png and i = 1 would give 919 + 1, p920.png. The product is taken
            // in 64 bits so that it cannot overflow an int.
            QFile f(large + QStringLiteral("/p%1.png").arg((qint64(i) * 7919) % LARGE_IMAGES + 1));
            if (!f.open(QIODevice::WriteOnly))
                qFatal("cannot write %s", qPrintable(f.fileName()));
        }
    }
    return large;
}

// Numbers in names count as numbers: d2 comes before d10 and p2.png before p10.png. The text file
// has no row.
QStringList TestBrowser::large_rows() {
    QStringList rows({"..", "d1", "d2", "d10"});
    for (int i = 1; i <= LARGE_IMAGES; ++i)
        rows << QStringLiteral("p%1.png").arg(i);
    return rows;
}

void TestBrowser::initTestCase() {
    configure_image_reader();
    // QtTest runs this function before the tests and skips them if it fails, so none runs without
    // its temporary folder.
    QVERIFY(tmp.isValid());
}

void TestBrowser::construction() {
    Browser b;
    QCOMPARE(TA::thumb(b), 120);
    QCOMPARE(TA::slider(b)->value(), 120);
    // The expected sizes in these tests fit a width of the thumbnail edge + 42 and a height of 0.8
    // x edge + 60, rounded down: 120 gives 162 x 156.
    QCOMPARE(TA::grid(b)->gridSize(), QSize(162, 156));
    // -1 means that no folder has been entered; the first navigate() moves the position to 0.
    QCOMPARE(TA::hpos(b), -1);
    QVERIFY(!TA::loading(b));
    QCOMPARE(TA::preview(b)->text(), PreviewLabel::PLACEHOLDER);
    for (const char* name : {"navbar", "addr", "tree", "grid", "previewPane", "pvtab", "preview"})
        QVERIFY2(b.findChild<QWidget*>(QString::fromLatin1(name)), name);
    QCOMPARE(b.findChildren<QToolButton*>(QStringLiteral("navbtn")).size(), 5);
    QCOMPARE(TA::b_up(b)->toolTip(), QStringLiteral("상위 폴더 (Backspace)"));
    // Before any folder is shown, a refresh (after a file command) lists nothing.
    b.refresh();
    QCOMPARE(TA::grid(b)->count(), 0);
}

void TestBrowser::tree_does_no_work_per_file() {
    // The tree lists folders only; in a folder of 100,000 files a MIME lookup
    // or a watch per file held the keys for seconds.
    Browser b;
    QFileSystemModel* fs = TA::fs(b);
    QVERIFY(fs->testOption(QFileSystemModel::DontWatchForChanges));
    const QAbstractFileIconProvider* icons = fs->iconProvider();
    QVERIFY(icons);
    const QString png = test::write_image(tmp.path(), "typed.png");
    // The default provider would name the MIME type here ("PNG image").
    QCOMPARE(icons->type(QFileInfo(png)), QStringLiteral("File"));
    QCOMPARE(icons->type(QFileInfo(tmp.path())), QStringLiteral("Folder"));
    // Equal cache keys mean the very same icon, so the provider hands out its one folder icon and
    // does not look one up for the path.
    QCOMPARE(icons->icon(QFileInfo(tmp.path())).cacheKey(),
             icons->icon(QAbstractFileIconProvider::Folder).cacheKey());
}

void TestBrowser::tree_reads_to_screen_readers_as_shown() {
    const QString dir = make_dir("spoken/inner");
    make_dir("spoken/other");
    Browser b;
    b.resize(900, 500);
    b.show();
    QVERIFY(QTest::qWaitForWindowExposed(&b));
    b.navigate(dir);
    QTreeView* tree = TA::tree(b);
    // The folders of the path are read in the background; wait for the rows.
    QTRY_VERIFY(tree->currentIndex().isValid());
    QTRY_VERIFY(tree->model()->rowCount(tree->currentIndex().parent()) == 2);
    QStringList shown;
    // indexBelow() steps to the next row on screen, into expanded folders and out of them again,
    // so `shown` is the tree read from top to bottom as the user sees it.
    for (QModelIndex row = tree->model()->index(0, 0); row.isValid(); row = tree->indexBelow(row))
        shown << row.data().toString();
    QVERIFY(shown.contains(QStringLiteral("inner")) && shown.contains(QStringLiteral("other")));

    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(tree);
    QVERIFY(spoken && spoken->tableInterface());
    // QFileSystemModel also has columns for size, type and date. The tree does not show them, so a
    // screen reader must not be told of them.
    QCOMPARE(spoken->tableInterface()->columnCount(), 1);
    QStringList cells;
    for (int i = 0; i < spoken->childCount(); ++i) {
        QAccessibleInterface* cell = spoken->child(i);
        // The accessible children of an item view include its header cells, which are not rows of
        // the tree.
        if (cell && cell->role() != QAccessible::ColumnHeader)
            cells << cell->text(QAccessible::Name);
    }
    QCOMPARE(cells, shown);
    // Still the folder tree the user clicks: a row goes to its folder.
    const QModelIndex other = tree->indexBelow(tree->currentIndex());
    QCOMPARE(other.data().toString(), QStringLiteral("other"));
    // The signal is sent directly rather than by a mouse click, so the check does not depend on
    // where the row is laid out.
    Q_EMIT tree->clicked(other);
    QCOMPARE(TA::folder(b), native(tmp.path() + QStringLiteral("/spoken/other")));
}

void TestBrowser::history_drops_forward_entries() {
    const QString a = make_dir("h/A"), bb = make_dir("h/B"), c = make_dir("h/C"),
                  d = make_dir("h/D");
    Browser b;
    b.navigate(a);
    b.navigate(bb);
    b.navigate(c);
    QCOMPARE(TA::history(b), QStringList({a, bb, c}));
    // Two steps back go from position 2 to 0 and leave B and C ahead. Entering D from there
    // replaces both, so the history shrinks from three entries to two.
    b.back();
    b.back();
    QCOMPARE(TA::folder(b), a);
    QCOMPARE(TA::hpos(b), 0);
    QVERIFY(!TA::b_back(b)->isEnabled());
    QVERIFY(TA::b_fwd(b)->isEnabled());
    b.navigate(d);
    QCOMPARE(TA::history(b), QStringList({a, d}));
    QCOMPARE(TA::hpos(b), 1);
    QVERIFY(!TA::b_fwd(b)->isEnabled());
    QVERIFY(TA::b_back(b)->isEnabled());
    // Nothing further back or forward: no change.
    b.forward();
    QCOMPARE(TA::folder(b), d);
}

void TestBrowser::back_selects_folder_left_forward_row_zero() {
    const QString parent = make_dir("bf"), sub = make_dir("bf/sub2");
    make_dir("bf/sub1");
    test::write_image(parent, "z.png");
    Browser b;
    b.navigate(parent);
    b.navigate(sub);
    // The rows are "..", sub1, sub2 and z.png. sub2 is chosen because it is the folder just left,
    // not because of its place.
    b.back();
    QCOMPARE(TA::folder(b), parent);
    QListWidgetItem* cur = TA::grid(b)->currentItem();
    QVERIFY(cur);
    QCOMPARE(cur->data(PATH_ROLE).toString(), sub);
    QCOMPARE(TA::grid(b)->selectedItems(), QList<QListWidgetItem*>({cur}));
    b.forward();
    QCOMPARE(TA::folder(b), sub);
    // The folder holds nothing, so the ".." card is its only one and becomes current.
    QCOMPARE(TA::grid(b)->currentRow(), 0);
    QCOMPARE(kind_at(b, 0), QStringLiteral("up"));
}

void TestBrowser::back_to_vanished_folder() {
    const QString a = make_dir("gone/A"), bb = make_dir("gone/B"), c = make_dir("gone/C");
    Browser b;
    b.navigate(a);
    b.navigate(bb);
    b.navigate(c);
    const int rows = TA::grid(b)->count();
    // B is removed while it is still the middle entry of the history, so the next step back leads
    // to a path that no longer exists.
    QVERIFY(QDir(bb).removeRecursively());
    // The position moves first; the shown folder, grid and buttons stay.
    b.back();
    QCOMPARE(TA::hpos(b), 1);
    QCOMPARE(TA::folder(b), c);
    QCOMPARE(TA::addr(b)->text(), c);
    QCOMPARE(TA::grid(b)->count(), rows);
    QVERIFY(!TA::b_fwd(b)->isEnabled());
    // Forward returns to the folder shown; a further back continues past the gap.
    b.forward();
    QCOMPARE(TA::hpos(b), 2);
    QCOMPARE(TA::folder(b), c);
    // The first step lands on the missing B and changes only the position, the second reaches A.
    // The missing folder keeps its entry, so it could be visited again if it came back.
    b.back();
    b.back();
    QCOMPARE(TA::folder(b), a);
    QCOMPARE(TA::hpos(b), 0);
    QCOMPARE(TA::history(b), QStringList({a, bb, c}));
}

void TestBrowser::go_up_is_recorded() {
    const QString parent = make_dir("up"), sub = make_dir("up/child");
    Browser b;
    b.navigate(sub);
    // Going up counts as entering a folder: it adds an entry instead of stepping back, and it
    // selects the child it came from.
    b.go_up();
    QCOMPARE(TA::folder(b), parent);
    QCOMPARE(TA::history(b), QStringList({sub, parent}));
    QCOMPARE(TA::grid(b)->currentItem()->data(PATH_ROLE).toString(), sub);
}

void TestBrowser::address_field_clean_up() {
    const QString dir = make_dir("addr dir");
    Browser b;
    // Blanks around the text and a pair of quotes, as in a path copied from elsewhere, are
    // stripped. The blank inside the folder's name has to survive that.
    TA::addr(b)->setText(QStringLiteral("   \"%1\"  ").arg(dir));
    QTest::keyClick(TA::addr(b), Qt::Key_Return);
    QCOMPARE(TA::folder(b), dir);
    QCOMPARE(TA::addr(b)->text(), dir);

    // With nothing but blanks in the field Return does nothing at all: the folder stays, and the
    // text is not reset either.
    TA::addr(b)->setText(QStringLiteral("   "));
    QTest::keyClick(TA::addr(b), Qt::Key_Return);
    QCOMPARE(TA::folder(b), dir);
    QCOMPARE(TA::addr(b)->text(), QStringLiteral("   "));
}

void TestBrowser::missing_path_restores_address() {
    Browser b;
    // No folder is shown yet, so the address falls back to an empty text and the history stays
    // without entries.
    b.navigate(tmp.path() + "/no such folder");
    QCOMPARE(TA::folder(b), QString());
    QCOMPARE(TA::addr(b)->text(), QString());
    QCOMPARE(TA::hpos(b), -1);

    const QString dir = make_dir("missing");
    test::write_image(dir, "x.png");
    b.navigate(dir);
    const int rows = TA::grid(b)->count();
    TA::addr(b)->setText(dir + "/gone");
    QTest::keyClick(TA::addr(b), Qt::Key_Return);
    QCOMPARE(TA::addr(b)->text(), dir);
    // The failed entry leaves no trace: the old path is back in the field, the history has its one
    // entry and the cards are those from before.
    QCOMPARE(TA::history(b), QStringList({dir}));
    QCOMPARE(TA::grid(b)->count(), rows);
    // A file is not a folder either.
    b.navigate(dir + "/x.png");
    QCOMPARE(TA::folder(b), dir);
}

void TestBrowser::same_folder_again_adds_no_entry() {
    const QString dir = make_dir("again");
    Browser b;
    b.navigate(dir);
    QCOMPARE(TA::grid(b)->count(), 1);
    test::write_image(dir, "new.png");
    // "/./" normalises to the folder already shown. That lists it anew, which finds new.png beside
    // the ".." card, but records no second visit.
    b.navigate(dir + "/./");
    QCOMPARE(TA::history(b), QStringList({dir}));
    QCOMPARE(TA::hpos(b), 0);
    QCOMPARE(TA::grid(b)->count(), 2);
}

void TestBrowser::folders_differing_in_case() {
    const QString upper = make_dir("case/Pics");
    // Where letter case is ignored, "pics" already exists as "Pics" and mkdir() fails; the test
    // then has nothing to tell apart.
    if (!QDir().mkdir(tmp.path() + "/case/pics"))
        QSKIP("the file system folds letter case");
    const QString lower = native(tmp.path() + "/case/pics");
    Browser b;
    b.navigate(upper);
    b.navigate(lower);
    QCOMPARE(TA::history(b), QStringList({upper, lower}));
    // Going up from the lower-case folder selects it, not its upper-case twin.
    b.go_up();
    QCOMPARE(TA::grid(b)->currentItem()->data(PATH_ROLE).toString(), lower);
    // refresh() with a path selects the card of that path. The twins again differ only in case, so
    // the exact match has to win.
    b.refresh(upper);
    QCOMPARE(TA::grid(b)->currentItem()->data(PATH_ROLE).toString(), upper);
}

void TestBrowser::row_order_and_hidden_rules() {
    const QString dir = make_dir("rows");
    for (const char* sub : {"d10", "d9", ".hidden", "D1"})
        make_dir(QStringLiteral("rows/") + sub);
    for (const char* img : {"i10.png", "i9.jpg", ".secret.png"})
        test::write_image(dir, img);
    test::write_bytes(dir, "notes.txt", "x");
    Browser b;
    b.navigate(dir);
    // Folders come before images and each part sorts by number without regard to case: D1, d9,
    // d10. The hidden folder is left out while the hidden image is listed, and the text file has
    // no card.
    QCOMPARE(names_of(b),
             QStringList({"..", "D1", "d9", "d10", ".secret.png", "i9.jpg", "i10.png"}));
    QCOMPARE(kind_at(b, 0), QStringLiteral("up"));
    QCOMPARE(TA::grid(b)->item(0)->data(PATH_ROLE).toString(), native(tmp.path()));
    QCOMPARE(kind_at(b, 1), QStringLiteral("dir"));
    QCOMPARE(kind_at(b, 4), QStringLiteral("img"));
    QListWidgetItem* last = TA::grid(b)->item(6);
    QCOMPARE(last->data(PATH_ROLE).toString(), native(dir + "/i10.png"));
    QCOMPARE(last->toolTip(), last->data(PATH_ROLE).toString());
    // Every card but "..", in row order: handed to the decoders, then waiting.
    QCOMPARE(TA::_pending(b) + TA::_queue(b), QList<int>({1, 2, 3, 4, 5, 6}));
    QVERIFY(TA::loading(b));
}

void TestBrowser::root_has_no_parent_card() {
    Browser b;
    // A root has no parent, so there is no ".." card, the up button is off, and go_up() neither
    // moves nor adds to the history.
    b.navigate(QDir::rootPath());
    QVERIFY(TA::grid(b)->count() > 0);
    QVERIFY(kind_at(b, 0) != QStringLiteral("up"));
    QVERIFY(!TA::b_up(b)->isEnabled());
    const QString root = TA::folder(b);
    b.go_up();
    QCOMPARE(TA::folder(b), root);
    QCOMPARE(TA::history(b).size(), 1);
}

void TestBrowser::status_texts() {
    const QString dir = make_dir("status");
    make_dir("status/f1");
    make_dir("status/f2");
    // In KB the sizes are exactly 0.375 and 0.125. Both are ties at the third decimal, and the
    // expected texts 0.38 and 0.12 show that a tie goes to the even digit.
    test::write_bytes(dir, "a.png", QByteArray(384, 'x'));
    test::write_bytes(dir, "b.png", QByteArray(128, 'x'));
    const QString c = test::write_image(dir, "c.png", QSize(40, 30));
    Browser b;
    QSignalSpy spy(&b, &Browser::statusChanged);
    b.navigate(dir);
    QVERIFY(!spy.isEmpty());
    // The three texts are the picture's details, the selection and the total. Two folders and
    // three images make 5; the ".." card is not counted.
    QCOMPARE(spy.last(), QVariantList({QString(), QStringLiteral("0 개체 선택 (0.00KB)"),
                                       QStringLiteral("총 5 개체")}));

    // Rows: .., f1, f2, a.png, b.png, c.png.
    TA::grid(b)->clearSelection();
    // Two folders and a.png: folders count as selected objects but add nothing to the size, so the
    // sum is a.png's 384 bytes.
    for (int row : {1, 2, 3})
        TA::grid(b)->item(row)->setSelected(true);
    QCOMPARE(spy.last().at(1).toString(), QStringLiteral("3 개체 선택 (0.38KB)"));
    TA::grid(b)->setCurrentItem(TA::grid(b)->item(4), QItemSelectionModel::ClearAndSelect);
    QCOMPARE(spy.last().at(1).toString(), QStringLiteral("1 개체 선택 (0.12KB)"));
    QCOMPARE(spy.last().at(0).toString(), QString()); // undecodable header
    TA::grid(b)->setCurrentItem(TA::grid(b)->item(5), QItemSelectionModel::ClearAndSelect);
    QCOMPARE(spy.last(),
             QVariantList({QStringLiteral("40 x 30 x 24"),
                           QStringLiteral("1 개체 선택 (%1)").arg(format_kb(QFileInfo(c).size())),
                           QStringLiteral("총 5 개체")}));
    // A folder card empties the picture's details again, so those of c.png do not stay behind.
    TA::grid(b)->setCurrentRow(1);
    QCOMPARE(spy.last().at(0).toString(), QString());
}

void TestBrowser::loader_ticks_data() {
    QTest::addColumn<int>("images");
    QTest::addColumn<int>("ticks");
    // One turn fills up to four cards, and the loader stops in the turn that fills the last one.
    // So 4 images need one turn and not two, 8 need two, and 9 need three (4 + 4 + 1).
    QTest::newRow("4 entries") << 4 << 1;
    QTest::newRow("8 entries") << 8 << 2;
    QTest::newRow("9 entries") << 9 << 3;
}

void TestBrowser::loader_ticks() {
    QFETCH(int, images);
    QFETCH(int, ticks);
    const QString dir = make_dir(QStringLiteral("ticks%1").arg(images));
    for (int i = 0; i < images; ++i)
        test::write_image(dir, QStringLiteral("p%1.png").arg(i));
    Browser b;
    b.navigate(dir);
    // Decoding goes on in the workers while no turn puts anything on a card.
    TA::_paused(b) = true;
    // Waits until every image is decoded, so that the turns counted below depend on the limit per
    // turn and not on the speed of the workers.
    QTRY_COMPARE(TA::_ready(b).size(), images);
    for (int row = 1; row < TA::grid(b)->count(); ++row)
        QVERIFY(!TA::grid(b)->item(row)->data(THUMB_ROLE).isValid());
    TA::_paused(b) = false;
    TA::_load_some(b);
    int loaded = 0;
    for (int row = 1; row < TA::grid(b)->count(); ++row)
        loaded += TA::grid(b)->item(row)->data(THUMB_ROLE).isValid();
    QCOMPARE(loaded, 4);
    // The 1 is the turn made by hand above. For four images the loader has already stopped by then
    // and the helper adds 0.
    QCOMPARE(1 + ticks_until_stopped(b), ticks);
    for (int row = 1; row < TA::grid(b)->count(); ++row)
        QVERIFY(!TA::grid(b)->item(row)->data(THUMB_ROLE).value<QPixmap>().isNull());
    // The ".." card has no picture of its own and must stay without one.
    QVERIFY(!TA::grid(b)->item(0)->data(THUMB_ROLE).isValid());
}

void TestBrowser::loader_pauses_while_hidden() {
    const QString dir = make_dir(QStringLiteral("pause"));
    for (int i = 0; i < 9; ++i)
        test::write_image(dir, QStringLiteral("p%1.png").arg(i));
    const auto loaded = [](const Browser& b) {
        int n = 0;
        for (int row = 1; row < TA::grid(b)->count(); ++row)
            n += TA::grid(b)->item(row)->data(THUMB_ROLE).isValid();
        return n;
    };
    Browser b;
    b.show();
    b.navigate(dir);
    b.hide();
    QVERIFY(!TA::loading(b));
    // Decodes already running end; nothing goes on a card and nothing new starts.
    QTRY_VERIFY(TA::_thumb_jobs(b).isEmpty());
    QCOMPARE(loaded(b), 0);
    // No card may get lost on hiding: each of the nine either still waits for a decode or has a
    // decoded picture waiting for its turn.
    QCOMPARE(TA::_queue(b).size() + TA::_ready(b).size(), 9);
    // With no job running, what is still pending are exactly the cards whose pictures are ready.
    QCOMPARE(TA::_pending(b).size(), TA::_ready(b).size());
    // Shown again, the loader goes on with the cards still waiting.
    b.show();
    QVERIFY(TA::loading(b));
    QTRY_VERIFY(!TA::loading(b));
    QCOMPARE(loaded(b), 9);

    // A refresh while hidden queues the new cards and leaves them for later.
    b.hide();
    b.refresh();
    QVERIFY(!TA::loading(b));
    // The refresh makes new cards, so pictures decoded for the old ones do not count and all nine
    // wait again. No job starts for them while the browser is hidden.
    QCOMPARE(TA::_queue(b).size(), 9);
    QVERIFY(TA::_thumb_jobs(b).isEmpty());
    b.show();
    QTRY_VERIFY(!TA::loading(b));
    QCOMPARE(loaded(b), 9);
}

void TestBrowser::thumbnails_go_on_cards_in_queue_order() {
    const QString dir = make_dir("order");
    for (int i = 0; i < 6; ++i)
        test::write_image(dir, QStringLiteral("p%1.png").arg(i));
    Browser b;
    b.navigate(dir);
    TA::_paused(b) = true;
    QTRY_COMPARE(TA::_ready(b).size(), 6);
    // The first card's decode "still runs": nothing behind it goes on a card.
    const QImage first = TA::_ready(b).take(1);
    TA::_paused(b) = false;
    // Rows 2 to 6 are ready, yet this turn must leave them alone, because cards are filled
    // strictly in queue order and row 1 has no picture.
    TA::_load_some(b);
    for (int row = 1; row <= 6; ++row)
        QVERIFY(!TA::grid(b)->item(row)->data(THUMB_ROLE).isValid());
    QVERIFY(TA::loading(b));
    // Putting the picture back plays the end of the slow decode; nothing else has changed since
    // the turn before.
    TA::_ready(b).insert(1, first);
    TA::_load_some(b);
    QList<int> with_thumb;
    for (int row = 1; row <= 6; ++row)
        if (TA::grid(b)->item(row)->data(THUMB_ROLE).isValid())
            with_thumb << row;
    // The limit of four per turn holds here too, so rows 5 and 6 are left for the loader's next
    // turn.
    QCOMPARE(with_thumb, QList<int>({1, 2, 3, 4}));
    QTRY_VERIFY(!TA::loading(b));
    QVERIFY(TA::grid(b)->item(6)->data(THUMB_ROLE).isValid());
}

void TestBrowser::thumbnails_read_before_showing_are_in_the_first_frame() {
    const QString dir = make_dir("firstframe");
    for (int i = 0; i < 6; ++i)
        test::write_image(dir, QStringLiteral("p%1.png").arg(i));
    // One thread is needed for DrainedDecoder: with more, its last job could start while an
    // earlier decode still ran.
    DecodeService service(nullptr, 1);
    Browser b(nullptr, &service);
    b.resize(900, 500);
    // As at launch: the folder is entered at its first picture, the
    // thumbnails are read, and only then is the window shown.
    b.navigate(dir, QDir(dir).filePath(QStringLiteral("p0.png")));
    // Declared after the service and the browser, so it is destroyed first and lets the thread go
    // before either of them.
    DrainedDecoder drained(service);
    drained.wait();
    // The decoded pictures still wait for the event loop, which does not run before the checks.
    // They can only be on the cards if showing the browser collects them itself.
    b.show();
    // No turn of the event loop has run: this is what the first frame paints.
    for (int row = 1; row <= 6; ++row)
        QVERIFY2(TA::grid(b)->item(row)->data(THUMB_ROLE).isValid(),
                 qPrintable(QString::number(row)));
    // The current card's thumbnail stands in for the preview there.
    QVERIFY(!TA::_pm(TA::preview(b)).isNull());
}

void TestBrowser::card_chosen_before_showing_is_centred_once_shown() {
    const QString dir = make_dir("centred");
    // Two digits, filled with zeros, so that p40.png has the same place in plain and in numeric
    // order.
    for (int i = 0; i < 80; ++i)
        test::write_image(dir, QStringLiteral("p%1.png").arg(i, 2, 10, QLatin1Char('0')));
    Browser b;
    b.resize(900, 500);
    // As a launch with a file enters its folder in list mode: before the window shows.
    b.navigate(dir, QDir(dir).filePath(QStringLiteral("p40.png")));
    b.show();
    QListWidget* grid = TA::grid(b);
    QCOMPARE(grid->currentItem()->text(), QStringLiteral("p40.png"));
    // Both rectangles are in viewport coordinates and can be compared directly. With a view of 400
    // and a card of 148 pixels at 110, the gaps are 110 above and 142 below; they differ by 32,
    // which is well within one card.
    const QRect card = grid->visualItemRect(grid->currentItem());
    const QRect shown = grid->viewport()->rect();
    QVERIFY(shown.contains(card));
    // Centred: as far from the top of the view as from its bottom, within a card.
    QVERIFY2(std::abs((card.top() - shown.top()) - (shown.bottom() - card.bottom())) <=
                 card.height(),
             qPrintable(QStringLiteral("%1 in %2").arg(card.top()).arg(shown.height())));
}

void TestBrowser::cards_in_view_go_first() {
    const QString dir = make_dir("view");
    for (int i = 0; i < 40; ++i)
        test::write_image(dir, QStringLiteral("p%1.png").arg(i, 2, 10, QLatin1Char('0')));
    Browser b;
    b.resize(900, 500);
    b.show();
    QVERIFY(QTest::qWaitForWindowExposed(&b));
    b.navigate(dir);
    // The loader has to be idle first, otherwise it would take rows from the queue that is filled
    // by hand below.
    QTRY_VERIFY(!TA::loading(b));
    QListWidget* grid = TA::grid(b);
    grid->scrollToBottom();
    QList<int> all;
    for (int row = 1; row < grid->count(); ++row)
        all << row;
    // The queue is set in plain row order after scrolling, so whatever order it has afterwards is
    // the work of _rerank() alone.
    TA::_queue(b) = all;
    TA::_rerank(b);
    QList<int> in_view;
    for (int row : all)
        if (grid->visualItemRect(grid->item(row)).intersects(grid->viewport()->rect()))
            in_view << row;
    // With no card or every card in view the order could not change and the test would prove
    // nothing.
    QVERIFY(!in_view.isEmpty() && in_view.size() < all.size());
    QVERIFY(!in_view.contains(1));
    // The cards in view first, each part in row order.
    QCOMPARE(TA::_queue(b).mid(0, in_view.size()), in_view);
    QList<int> rest = all;
    for (int row : in_view)
        rest.removeOne(row);
    QCOMPARE(TA::_queue(b).mid(in_view.size()), rest);
}

void TestBrowser::cards_scrolled_past_give_back_their_threads() {
    const QString dir = make_dir("past");
    for (int i = 0; i < 40; ++i)
        test::write_image(dir, QStringLiteral("p%1.png").arg(i, 2, 10, QLatin1Char('0')));
    // The only thread is held, so the decodes asked for stay queued and can still be taken back.
    HeldDecoder decoder;
    Browser b(nullptr, &decoder.service);
    b.resize(900, 500);
    b.show();
    QVERIFY(QTest::qWaitForWindowExposed(&b));
    // The tree is on screen: every card's decode may start, not only those in view.
    QTRY_VERIFY(TA::tree(b)->updatesEnabled());
    b.navigate(dir);
    QList<int> first;
    for (int row = 1; row <= THUMBS_IN_FLIGHT; ++row)
        first << row;
    // The grid is at the top and the tree has painted, so the jobs go to the first rows, up to the
    // limit of decodes in flight.
    QCOMPARE(TA::_pending(b), first);
    QListWidget* grid = TA::grid(b);
    grid->scrollToBottom();
    QList<int> in_view, out_of_view;
    for (int row = 1; row < grid->count(); ++row)
        (grid->visualItemRect(grid->item(row)).intersects(grid->viewport()->rect()) ? in_view
                                                                                    : out_of_view)
            << row;
    // The last row of the first batch is out of view after scrolling, so none of the batch has a
    // claim to its place any more.
    QVERIFY(!in_view.isEmpty() && !in_view.contains(THUMBS_IN_FLIGHT));
    // None of the first cards' decodes has started: they make way for the cards
    // now in view and wait behind them, in row order.
    const QList<int> expected = (in_view + out_of_view).mid(0, THUMBS_IN_FLIGHT);
    // Cards in view take the places first and what is left goes to the others from row 1 on. Were
    // the limit 8 and rows 35 to 40 in view, the jobs would be 35 to 40, then 1 and 2. Polled,
    // because the change follows the scrolling by way of the event loop.
    QTRY_COMPARE(TA::_pending(b), expected);
    QCOMPARE(TA::_thumb_jobs(b).size(), THUMBS_IN_FLIGHT);
    // Taken together with the pending rows this accounts for each card once: a job given back
    // returns to the queue and is not lost.
    QCOMPARE(TA::_queue(b), (in_view + out_of_view).mid(THUMBS_IN_FLIGHT));
    decoder.open();
    QTRY_VERIFY(!TA::loading(b));
    // A card whose first job was withdrawn must still get its picture in the end.
    for (int row = 1; row < grid->count(); ++row)
        QVERIFY(!grid->item(row)->data(THUMB_ROLE).value<QPixmap>().isNull());
}

void TestBrowser::tree_paints_after_the_first_frame() {
    const QString dir = make_dir("staged");
    // Enough cards for the grid to scroll.
    for (int i = 0; i < 30; ++i)
        test::write_image(dir, QStringLiteral("p%1.png").arg(i));
    // A window with chrome of its own above the browser, as the main window has.
    QWidget top;
    auto* layout = new QVBoxLayout(&top);
    auto* chrome = new QLabel(QStringLiteral("chrome"), &top);
    auto* b = new Browser(&top);
    layout->addWidget(chrome);
    layout->addWidget(b);
    // Hands the window's own bar to the browser, which holds back its painting until the cards
    // have been painted.
    b->paint_after_cards(chrome);
    top.resize(900, 540);
    // Entered before showing, so that the cards exist when the first frame is painted.
    b->navigate(dir);
    PaintLog log;
    QListWidget* grid = TA::grid(b);
    QTreeView* tree = TA::tree(b);
    auto* bar = b->findChild<QWidget*>(QStringLiteral("navbar"));
    auto* pane = b->findChild<QWidget*>(QStringLiteral("previewPane"));
    QVERIFY(bar && pane);
    log.top = &top;
    log.names = {{&top, "window"},
                 {grid->viewport(), "cards"},
                 {chrome, "chrome"},
                 {bar, "bar"},
                 {grid->verticalScrollBar(), "cards' scroll bar"},
                 {tree->viewport(), "tree"},
                 {tree->verticalScrollBar(), "tree's scroll bar"}};
    log.watch();
    top.show();
    // The cards are in the first frame; the rest only follows it.
    QVERIFY(grid->updatesEnabled());
    const QList<QWidget*> held{chrome, bar, pane, grid->verticalScrollBar(), tree};
    for (const QWidget* w : held)
        QVERIFY(!w->updatesEnabled());
    // The tree and its scroll bar are the last to be released, so when both may paint the staging
    // is over.
    QTRY_VERIFY(tree->updatesEnabled() && tree->verticalScrollBar()->updatesEnabled());
    QVERIFY(grid->verticalScrollBar()->updatesEnabled());
    // A scroll bar that is not visible would not paint, and its entry in the expected order below
    // would be missing.
    QVERIFY(grid->verticalScrollBar()->isVisible());
    QVERIFY(chrome->updatesEnabled() && bar->updatesEnabled() && pane->updatesEnabled());
    QStringList expected{"window", "cards", "chrome", "bar", "cards' scroll bar", "tree"};
    // Whether the tree scrolls depends on the folders around the test's own.
    if (tree->verticalScrollBar()->isVisible())
        expected << "tree's scroll bar";
    // Being allowed to paint and having painted are two moments, so the log is polled until the
    // last paint is in.
    QTRY_COMPARE(log.order, expected);
    // After the first frame each comes in a frame of its own.
    QCOMPARE(log.frames[1], log.frames[0]);
    for (int i = 2; i < log.frames.size(); ++i)
        QVERIFY2(log.frames[i] > log.frames[i - 1], qPrintable(log.order[i]));

    // Shown again in a window on screen, the browser holds its own bars; the
    // window's chrome, already painted, stays as it is.
    b->hide();
    b->show();
    // Read right after show(), before the event loop can release the bar again.
    QVERIFY(!bar->updatesEnabled());
    QVERIFY(chrome->updatesEnabled());
    QTRY_VERIFY(bar->updatesEnabled() && tree->updatesEnabled());
}

void TestBrowser::strips_cover_the_area_once_data() {
    QTest::addColumn<QRect>("area");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<QRect>>("strips");
    // 150 rows in strips of 64 make 64 + 64 + 22. The strips start at 10, 74 and 138, so they
    // touch without overlapping and end where the area ends.
    QTest::newRow("rows left over")
        << QRect(3, 10, 14, 150) << 64
        << QList<QRect>{QRect(3, 10, 14, 64), QRect(3, 74, 14, 64), QRect(3, 138, 14, 22)};
    QTest::newRow("whole strips") << QRect(0, 0, 14, 128) << 64
                                  << QList<QRect>{QRect(0, 0, 14, 64), QRect(0, 64, 14, 64)};
    QTest::newRow("short") << QRect(0, 5, 200, 14) << 64 << QList<QRect>{QRect(0, 5, 200, 14)};
    // An empty area and a strip height of 0 both give an empty list; the second would otherwise be
    // a loop that makes no progress.
    QTest::newRow("empty") << QRect() << 64 << QList<QRect>{};
    QTest::newRow("no rows") << QRect(0, 0, 14, 100) << 0 << QList<QRect>{};
}

void TestBrowser::strips_cover_the_area_once() {
    QFETCH(QRect, area);
    QFETCH(int, rows);
    QFETCH(QList<QRect>, strips);
    QCOMPARE(paint_strips(area, rows), strips);
}

void TestBrowser::scroll_bars_in_strips_look_as_painted_whole_data() {
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("pressed");
    // How often the StripPainter took over a paint. It is 0 for the 60-pixel bar, which is short
    // enough to be left to paint itself.
    QTest::addColumn<int>("strip_paints");
    QTest::newRow("tall, at the top") << 700 << 0 << false << 1;
    QTest::newRow("tall, midway") << 700 << 430 << false << 1;
    QTest::newRow("tall, handle held") << 700 << 430 << true << 1;
    QTest::newRow("tall, at the end") << 500 << 1000 << false << 1;
    QTest::newRow("short, painted whole") << 60 << 430 << false << 0;
}

// The style itself decides every pixel: painted strip by strip, a scroll bar
// is the very picture it paints in one go, in each of its states.
void TestBrowser::scroll_bars_in_strips_look_as_painted_whole() {
    QFETCH(int, height);
    QFETCH(int, value);
    QFETCH(bool, pressed);
    QFETCH(int, strip_paints);
    QWidget window;
    window.setStyleSheet(QStringLiteral("QWidget { background: #ffffff; }"));
    auto* whole = new QScrollBar(Qt::Vertical, &window);
    // Twins in range, page, value and size; only this one is watched by the painter, so a
    // difference in the pictures can come only from the strips.
    auto* strips = new QScrollBar(Qt::Vertical, &window);
    StripPainter painter;
    painter.watch(strips);
    for (QScrollBar* bar : {whole, strips}) {
        bar->setRange(0, 1000);
        bar->setPageStep(120);
        bar->setValue(value);
        bar->resize(14, height);
    }
    strips->move(20, 0);
    window.resize(40, height);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (pressed) {
        for (QScrollBar* bar : {whole, strips}) {
            // The option is filled in by hand because a scroll bar's own initStyleOption() is
            // protected. It must match the bar's state, or the style would place the handle
            // somewhere else.
            QStyleOptionSlider option;
            option.initFrom(bar);
            option.orientation = Qt::Vertical;
            option.maximum = bar->maximum();
            option.pageStep = bar->pageStep();
            option.sliderPosition = option.sliderValue = value;
            const QRect handle = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                              QStyle::SC_ScrollBarSlider, bar);
            QTest::mousePress(bar, Qt::LeftButton, {}, handle.center());
            // Makes sure that the press met the handle. A press on the groove would page the bar
            // and compare a different state.
            QVERIFY(bar->isSliderDown());
        }
    }
    // Showing the window has already painted the bar, so the count starts anew and covers just the
    // grab below.
    TA::_painted(painter) = 0;
    const QImage want = whole->grab().toImage();
    const QImage got = strips->grab().toImage();
    QCOMPARE(TA::_painted(painter), strip_paints);
    QCOMPARE(got, want);
    // Ends the drags begun above, so that no bar is destroyed while its handle is held.
    if (pressed)
        for (QScrollBar* bar : {whole, strips})
            QTest::mouseRelease(bar, Qt::LeftButton);
}

void TestBrowser::tree_waits_for_ready_cards_in_view() {
    const QString dir = make_dir("treewaits");
    for (int i = 0; i < 6; ++i)
        test::write_image(dir, QStringLiteral("p%1.png").arg(i));
    HeldDecoder decoder;
    Browser b(nullptr, &decoder.service);
    b.resize(900, 500);
    b.navigate(dir);
    b.show();
    // The first card's thumbnail is ready, the loader's turn has not come yet.
    TA::_paused(b) = true;
    // Made by hand because the held thread delivers nothing: one picture is ready for row 1 while
    // the loader is kept from placing it.
    QImage blue(256, 170, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    TA::_ready(b).insert(1, blue);
    struct PaintSeen : QObject {
        bool seen = false;
        bool eventFilter(QObject*, QEvent* e) override {
            seen = seen || e->type() == QEvent::Paint;
            return false;
        }
    } cards;
    TA::grid(b)->viewport()->installEventFilter(&cards);
    QTRY_VERIFY(cards.seen);
    // One more round of events gives the tree the chance to be released too early, which the next
    // check would catch.
    QApplication::processEvents();
    QVERIFY(!TA::tree(b)->updatesEnabled());
    // Once it is on its card, the rest still decodes: the tree paints meanwhile.
    TA::_paused(b) = false;
    // This turn can fill row 1 only, as the other decodes are still held. The tree must wait for
    // pictures that are ready, not for those still to be decoded.
    TA::_load_some(b);
    QVERIFY(TA::grid(b)->item(1)->data(THUMB_ROLE).isValid());
    QTRY_VERIFY(TA::tree(b)->updatesEnabled());
}

void TestBrowser::tree_finds_the_folder_once_it_paints() {
    const QString first = make_dir("treelater/first"), second = make_dir("treelater/second");
    Browser b;
    b.resize(900, 500);
    QTreeView* tree = TA::tree(b);
    // The model reports paths with forward slashes on each platform, hence the conversion of the
    // expected paths below.
    const auto in_tree = [tree] {
        return tree->currentIndex().data(QFileSystemModel::FilePathRole).toString();
    };
    // Off screen the tree reads nothing of the path.
    b.navigate(first);
    // The tree's position is set only when it can be seen, so entering a folder before the window
    // shows does not pay for reading the path.
    QVERIFY(!tree->currentIndex().isValid());
    b.show();
    QTRY_COMPARE(in_tree(), QDir::fromNativeSeparators(first));
    // On screen it follows at once; a folder entered while hidden, once shown again.
    b.navigate(second);
    QCOMPARE(in_tree(), QDir::fromNativeSeparators(second));
    b.hide();
    b.navigate(first);
    // Hidden again, the tree keeps the folder it had before, although the grid has moved on.
    QCOMPARE(in_tree(), QDir::fromNativeSeparators(second));
    b.show();
    QTRY_COMPARE(in_tree(), QDir::fromNativeSeparators(first));
}

void TestBrowser::tree_read_ahead_lists_the_folders_beside_the_path() {
    const QString root = make_dir("ahead");
    for (const char* sub : {"b", "a", "d", "c/inner"})
        make_dir(QStringLiteral("ahead/") + sub);
    FolderTree tree;
    tree.read_ahead(root + QStringLiteral("/c/inner"));
    // Without an argument the call tells which path is being read, so a caller can see whether it
    // is the one it needs.
    QCOMPARE(tree.read_ahead(), root + QStringLiteral("/c/inner"));
    // Before the event loop turns: every folder beside the path, in the tree's order.
    tree.take_read(QDeadlineTimer(10000));
    // The read has been waited for, ten seconds at most, and its folders are now in the model
    // without an event having been handled.
    QFileSystemModel* m = tree.model();
    const QModelIndex at = m->index(QDir::fromNativeSeparators(root));
    QStringList names;
    for (int row = 0; row < m->rowCount(at); ++row)
        names << m->index(row, 0, at).data().toString();
    // The folders were made as b, a, d, c, so this order has to come from sorting and not from the
    // order of creation.
    QCOMPARE(names, (QStringList{"a", "b", "c", "d"}));
    // The folder itself is read once the tree expands it.
    QVERIFY(m->canFetchMore(m->index(QDir::fromNativeSeparators(root + "/c/inner"))));
}

void TestBrowser::tree_read_ahead_paints_with_the_cards() {
    const QString dir = make_dir("aheadframe/inside");
    make_dir("aheadframe/beside");
    for (int i = 0; i < 30; ++i)
        test::write_image(dir, QStringLiteral("p%1.png").arg(i));
    // Has to come before the Browser is made, because its constructor takes over the tree that was
    // started here.
    start_folder_tree_ahead(dir);
    Browser b;
    // The tree can be taken once. An empty answer shows that the browser has it and did not build
    // another.
    QVERIFY(!take_folder_tree_ahead());
    b.resize(900, 500);
    b.navigate(dir);
    QTreeView* tree = TA::tree(b);
    auto* bar = b.findChild<QWidget*>(QStringLiteral("navbar"));
    auto* pane = b.findChild<QWidget*>(QStringLiteral("previewPane"));
    PaintLog log;
    log.top = &b;
    log.names = {{&b, "window"},
                 {TA::grid(b)->viewport(), "cards"},
                 {tree->viewport(), "tree"},
                 {pane, "pane"},
                 {bar, "bar"}};
    log.watch();
    b.show();
    // Found and filled before the first frame, without a turn of the event loop.
    QCOMPARE(tree->currentIndex().data(QFileSystemModel::FilePathRole).toString(),
             QDir::fromNativeSeparators(dir));
    // "inside" and "beside": the level of the current folder is complete before the first frame,
    // so no row appears later and moves the others.
    QCOMPARE(tree->model()->rowCount(tree->currentIndex().parent()), 2);
    QVERIFY(tree->updatesEnabled() && pane->updatesEnabled());
    // Reading ahead frees only the tree and the preview pane for the first frame; the bars still
    // wait for the cards.
    QVERIFY(!bar->updatesEnabled() && !tree->verticalScrollBar()->updatesEnabled());
    // The bar comes after the others, so once it is in the log the frames of the rest are known.
    QTRY_VERIFY(log.order.contains("bar"));
    QCOMPARE(log.frame_of("tree"), log.frame_of("cards"));
    QCOMPARE(log.frame_of("pane"), log.frame_of("cards"));
    QVERIFY(log.frame_of("bar") > log.frame_of("cards"));
    QTRY_VERIFY(tree->verticalScrollBar()->updatesEnabled());

    // Another folder entered later is found in the tree as before.
    const QString beside = make_dir("aheadframe/beside");
    b.navigate(beside);
    QCOMPARE(tree->currentIndex().data(QFileSystemModel::FilePathRole).toString(),
             QDir::fromNativeSeparators(beside));
}

void TestBrowser::tree_read_ahead_paints_once_with_its_scroll_bar() {
    const QString dir = make_dir("aheadbar/inside");
    // More folders beside it than the tree has room for.
    for (int i = 0; i < 60; ++i)
        make_dir(QStringLiteral("aheadbar/beside%1").arg(i));
    start_folder_tree_ahead(dir);
    Browser b;
    b.resize(900, 500);
    b.navigate(dir);
    QTreeView* tree = TA::tree(b);
    struct Paints : QObject {
        const QWidget* bar = nullptr;
        int count = 0;
        bool bar_at_first = false;
        bool eventFilter(QObject*, QEvent* e) override {
            // The counter rises for paint events only, since && stops at other types. Thus the bar
            // is looked at in the very first paint.
            if (e->type() == QEvent::Paint && count++ == 0)
                bar_at_first = bar->isVisible();
            return false;
        }
    } paints;
    paints.bar = tree->verticalScrollBar();
    tree->viewport()->installEventFilter(&paints);
    b.show();
    QTRY_VERIFY(tree->verticalScrollBar()->updatesEnabled());
    QTRY_VERIFY(tree->verticalScrollBar()->isVisible());
    // A scroll bar shown only after the first frame narrows the tree, which
    // then paints every row again.
    QVERIFY(paints.bar_at_first);
    // The staging is over by now, so a single paint means that neither the rows nor the width
    // changed after the first frame.
    QCOMPARE(paints.count, 1);
}

void TestBrowser::cards_in_view_decode_alone_until_the_tree_paints() {
    const QString dir = make_dir("alone");
    for (int i = 0; i < 40; ++i)
        test::write_image(dir, QStringLiteral("p%1.png").arg(i, 2, 10, QLatin1Char('0')));
    HeldDecoder decoder;
    Browser b(nullptr, &decoder.service);
    b.resize(900, 500);
    b.show();
    // Follows show() without waiting, so the tree has not painted yet and the restriction to cards
    // in view is still in force.
    b.navigate(dir);
    QListWidget* grid = TA::grid(b);
    QList<int> in_view;
    for (int row = 1; row < grid->count(); ++row)
        if (grid->visualItemRect(grid->item(row)).intersects(grid->viewport()->rect()))
            in_view << row;
    // Fewer cards in view than may be in flight: there is room for more jobs, so leaving it unused
    // is a decision and not the limit at work.
    QVERIFY(!in_view.isEmpty() && in_view.size() < THUMBS_IN_FLIGHT);
    QCOMPARE(TA::_pending(b), in_view);
    decoder.open();
    // With the thread free the cards in view are filled and the tree is released; the remaining
    // cards must then get their turn without a further push.
    QTRY_VERIFY(TA::tree(b)->updatesEnabled());
    QTRY_VERIFY(!TA::loading(b));
    for (int row = 1; row < grid->count(); ++row)
        QVERIFY(!grid->item(row)->data(THUMB_ROLE).value<QPixmap>().isNull());
}

void TestBrowser::results_of_a_folder_left_are_dropped() {
    const QString wide = make_dir("left/wide");
    const QString tall = make_dir("left/tall");
    for (int i = 0; i < 30; ++i) {
        // The two shapes tell where a thumbnail came from: 400 x 200 is reduced to 256 x 128,
        // while 100 x 200 fits and keeps its size.
        test::write_image(wide, QStringLiteral("w%1.png").arg(i), QSize(400, 200));
        test::write_image(tall, QStringLiteral("t%1.png").arg(i), QSize(100, 200));
    }
    Browser b;
    b.navigate(wide);
    // Leaves the first folder while its decodes are queued or running. Their row numbers exist in
    // the new grid as well, so a late result could land on a wrong card.
    b.navigate(tall);
    QTRY_VERIFY(!TA::loading(b));
    QVERIFY(TA::_thumb_jobs(b).isEmpty());
    for (int row = 1; row < TA::grid(b)->count(); ++row)
        QCOMPARE(TA::grid(b)->item(row)->data(THUMB_ROLE).value<QPixmap>().size(), QSize(100, 200));

    // The preview follows the newest card, whatever finishes first.
    TA::grid(b)->setCurrentRow(1);
    b.navigate(wide);
    // Two requests in a row, of which only the second may fill the preview; the one from the
    // folder before is out of date as well.
    TA::grid(b)->setCurrentRow(2);
    TA::grid(b)->setCurrentRow(3);
    // A job number of 0 means that no preview is being waited for.
    QTRY_COMPARE(TA::_preview_job(b), quint64(0));
    QCOMPARE(TA::_pm(TA::preview(b)).size(), QSize(400, 200));
}

void TestBrowser::folder_cards_get_first_image() {
    const QString dir = make_dir("fc");
    const QString with = make_dir("fc/with");
    make_dir("fc/empty");
    // By number a2.png comes before a10.png, by plain text after it. The different sizes show
    // which of the two the folder card took.
    test::write_image(with, "a10.png", QSize(30, 30));
    test::write_image(with, "a2.png", QSize(50, 20));
    test::write_bytes(dir, "broken.png", "no picture");
    test::write_image(dir, "big.png", QSize(600, 300));
    Browser b;
    b.navigate(dir);
    QTRY_VERIFY(!TA::loading(b));
    // Rows: .., empty, with, big.png, broken.png.
    QCOMPARE(names_of(b), QStringList({"..", "empty", "with", "big.png", "broken.png"}));
    QVERIFY(!TA::grid(b)->item(0)->data(THUMB_ROLE).isValid());
    QVERIFY(!TA::grid(b)->item(1)->data(THUMB_ROLE).isValid());
    // Smaller than the thumbnail size and therefore kept as it is; only larger pictures are
    // reduced, like the 600 x 300 one to 256 x 128.
    QCOMPARE(TA::grid(b)->item(2)->data(THUMB_ROLE).value<QPixmap>().size(), QSize(50, 20));
    QCOMPARE(TA::grid(b)->item(3)->data(THUMB_ROLE).value<QPixmap>().size(), QSize(256, 128));
    // The broken file leaves its card without a picture, yet the loader came to an end, so a
    // failed decode does not hold up the queue.
    QVERIFY(!TA::grid(b)->item(4)->data(THUMB_ROLE).isValid());
}

void TestBrowser::large_folder_fills_over_turns() {
    const QString dir = large_dir();
    // Close to the end of the list, so its card does not exist yet when navigate() returns and has
    // to be chosen later, while the grid fills.
    const QString wanted = native(dir + QStringLiteral("/p%1.png").arg(LARGE_IMAGES - 5));
    Browser b;
    b.resize(900, 500);
    b.show();
    QVERIFY(QTest::qWaitForWindowExposed(&b));
    QSignalSpy spy(&b, &Browser::statusChanged);
    b.navigate(dir, wanted);
    // Back at once with the parent card current; the rest comes later.
    QCOMPARE(TA::grid(b)->count(), 1);
    QCOMPARE(TA::grid(b)->currentRow(), 0);
    QTRY_VERIFY(TA::listed(b));
    QCOMPARE(names_of(b), large_rows());
    QCOMPARE(kind_at(b, 3), QStringLiteral("dir"));
    QCOMPARE(kind_at(b, 4), QStringLiteral("img"));
    QCOMPARE(TA::grid(b)->item(4)->data(PATH_ROLE).toString(), native(dir + "/p1.png"));
    QListWidgetItem* cur = TA::grid(b)->currentItem();
    QVERIFY(cur);
    QCOMPARE(cur->data(PATH_ROLE).toString(), wanted);
    QCOMPARE(TA::grid(b)->selectedItems(), QList<QListWidgetItem*>({cur}));
    // Being current is not enough: the card is thousands of pixels down and must also have been
    // scrolled into view.
    QVERIFY(TA::grid(b)->visualItemRect(cur).intersects(TA::grid(b)->viewport()->rect()));
    // The total never shows a part of the folder: empty while it sorts, then all.
    const QString all = QStringLiteral("총 %1 개체").arg(LARGE_IMAGES + 3);
    // The expected total is the images and three folders; neither the ".." card nor the text file
    // counts.
    QVERIFY(!spy.isEmpty());
    QCOMPARE(spy.first().at(2).toString(), QString());
    QCOMPARE(spy.last().at(2).toString(), all);
    for (const QVariantList& status : std::as_const(spy))
        QVERIFY2(status.at(2) == all || status.at(2).toString().isEmpty(),
                 qPrintable(status.at(2).toString()));
}

void TestBrowser::large_folder_keeps_the_users_card() {
    const QString dir = large_dir();
    Browser b;
    b.resize(900, 500);
    b.show();
    QVERIFY(QTest::qWaitForWindowExposed(&b));
    // The user moves on as soon as the first cards are there; the wanted card,
    // far down, arrives later and must not take the cursor away.
    QMetaObject::Connection moved;
    // The connection is kept in a variable declared beforehand so that the handler can cut itself
    // off. Without that, each later status change would send another key press.
    moved = connect(&b, &Browser::statusChanged, this, [&] {
        if (TA::grid(b)->count() > 1) {
            disconnect(moved);
            // Sent by a zero timer and not from the handler, so the key arrives after the browser
            // has finished the step that emitted the signal.
            QTimer::singleShot(0, &b, [&] { QTest::keyClick(TA::grid(b), Qt::Key_Right); });
        }
    });
    b.navigate(dir, native(dir + QStringLiteral("/p%1.png").arg(LARGE_IMAGES)));
    QTRY_VERIFY(TA::listed(b));
    QCOMPARE(TA::grid(b)->count(), LARGE_IMAGES + 4);
    // Right moves from the ".." card to the next one. It stays current although the last image,
    // asked for at the start, has arrived since.
    QCOMPARE(TA::grid(b)->currentItem()->text(), QStringLiteral("d1"));
    QCOMPARE(TA::grid(b)->selectedItems(), QList<QListWidgetItem*>({TA::grid(b)->currentItem()}));
}

void TestBrowser::large_folder_queues_every_card() {
    const QString dir = large_dir();
    Browser b;
    // Hiding after showing is what pauses the loader. A browser that has not been shown yet does
    // load, as other tests here rely on.
    b.show();
    b.hide();
    // Paused, the loader keeps every card in its queue.
    b.navigate(dir);
    QTRY_VERIFY(TA::listed(b));
    QCOMPARE(TA::grid(b)->currentRow(), 0);
    QVERIFY(!TA::loading(b));
    QVERIFY(TA::_thumb_jobs(b).isEmpty());
    QList<int> queued = TA::_queue(b);
    // The queue may be ordered by what is in view, so it is sorted before the check that each row
    // after the ".." card is in it exactly once.
    std::sort(queued.begin(), queued.end());
    QList<int> rows;
    for (int row = 1; row < LARGE_IMAGES + 4; ++row)
        rows << row;
    QCOMPARE(queued, rows);
}

void TestBrowser::listing_of_a_folder_left_is_dropped() {
    const QString dir = large_dir();
    const QString small = make_dir("small");
    test::write_image(small, "only.png");
    Browser b;
    // Left before its sort is back.
    b.navigate(dir);
    // The sort is still out in the background, which is the moment at which the folder has to be
    // left for this case.
    QVERIFY(TA::_listing(b));
    b.navigate(small);
    // Lets the background work finish and its result be delivered before the check; otherwise a
    // late listing that was wrongly accepted could go unseen.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCOMPARE(names_of(b), QStringList({"..", "only.png"}));
    QVERIFY(TA::listed(b));

    // Left while its cards are going on the grid.
    QMetaObject::Connection leave;
    leave = connect(&b, &Browser::statusChanged, this, [&] {
        // More than one card means that filling has begun. The folder is checked too, because the
        // small one has two cards of its own.
        if (TA::grid(b)->count() > 1 && TA::folder(b) == dir) {
            disconnect(leave);
            QTimer::singleShot(0, &b, [&] { b.navigate(small); });
        }
    });
    b.navigate(dir);
    QTRY_COMPARE(TA::folder(b), small);
    QVERIFY(TA::listed(b));
    QCOMPARE(names_of(b), QStringList({"..", "only.png"}));
}

void TestBrowser::size_control_steps() {
    Browser b;
    // One click changes the edge by 24: 120, 96, 72. The third click finds the lower limit and
    // changes nothing.
    TA::b_smaller(b)->click();
    QCOMPARE(TA::thumb(b), 96);
    TA::b_smaller(b)->click();
    TA::b_smaller(b)->click();
    QCOMPARE(TA::thumb(b), 72);
    QCOMPARE(TA::grid(b)->gridSize(), QSize(114, 117));
    QList<int> seen;
    for (int i = 0; i < 9; ++i) {
        TA::b_larger(b)->click();
        seen << TA::thumb(b);
    }
    // From 240 a full step would give 264, so the last step is cut to 256, and one more click
    // stays there.
    QCOMPARE(seen, QList<int>({96, 120, 144, 168, 192, 216, 240, 256, 256}));
    QCOMPARE(TA::grid(b)->gridSize(), QSize(298, 264));
    TA::slider(b)->setValue(101);
    // The slider accepts values between the steps. The card is 8 smaller than its grid cell each
    // way: 101 gives 101 + 42 - 8 = 135 and 80 + 60 - 8 = 132.
    QCOMPARE(b.card_size(), QSize(135, 132));
}

void TestBrowser::preview_sizes() {
    const QString dir = make_dir("pv");
    make_dir("pv/sub");
    test::write_image(dir, "big.png", QSize(3000, 2000));
    test::write_bytes(dir, "bad.png", "no");
    Browser b;
    b.navigate(dir);
    // Rows: .., sub, bad.png, big.png.
    TA::grid(b)->setCurrentRow(3);
    // 3000 x 2000 is reduced to an edge of 1024: the height is 682.67, rounded down to 682.
    QTRY_COMPARE(TA::_pm(TA::preview(b)).size(), QSize(1024, 682));

    // The label's own rule, shown so that resizes reach it at once.
    PreviewLabel label;
    // The label leaves 16 pixels in each direction, so this is the smallest size that shows 1024 x
    // 682 in full. One pixel less in width gives 1023 x 681, and 600 x 400 leaves 584 x 384, where
    // the height decides and the width becomes 576.
    label.resize(1040, 698);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    label.set_source(TA::_pm(TA::preview(b)));
    QCOMPARE(label.pixmap().size(), QSize(1024, 682));
    label.resize(1039, 698);
    QCOMPARE(label.pixmap().size(), QSize(1023, 681));
    label.resize(600, 400);
    QCOMPARE(label.pixmap().size(), QSize(576, 384));
    label.set_source(QPixmap());
    QCOMPARE(label.text(), PreviewLabel::PLACEHOLDER);
    QVERIFY(label.pixmap().isNull());
    TA::grid(b)->setCurrentRow(1);
    // A folder card has no preview, so the picture of the card before must be gone at once.
    QVERIFY(TA::_pm(TA::preview(b)).isNull());
    QCOMPARE(TA::preview(b)->text(), PreviewLabel::PLACEHOLDER);
    TA::grid(b)->setCurrentRow(2);
    QCOMPARE(TA::preview(b)->text(), PreviewLabel::PLACEHOLDER);
}

void TestBrowser::preview_fitted_ahead_is_what_the_label_makes_data() {
    QTest::addColumn<QSize>("label");
    QTest::addColumn<QSize>("made_for");
    QTest::addColumn<QSize>("shown");
    QTest::newRow("fitted") << QSize(600, 400) << QSize(600, 400) << QSize(576, 384);
    // The label has more room than the picture needs, and a picture is not enlarged beyond its own
    // size.
    QTest::newRow("own size") << QSize(1100, 800) << QSize(1100, 800) << QSize(1024, 682);
    // The picture was prepared for a pane of 700 x 500, so it would be about 684 x 455. The label
    // must notice that and fit the source itself.
    QTest::newRow("made for another size") << QSize(600, 400) << QSize(700, 500) << QSize(576, 384);
}

void TestBrowser::preview_fitted_ahead_is_what_the_label_makes() {
    QFETCH(QSize, label);
    QFETCH(QSize, made_for);
    QFETCH(QSize, shown);
    // Detail in both directions, so any other scaling shows.
    QImage picture(1024, 682, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb((x * 7) & 255, (y * 5) & 255, ((x ^ y) * 3) & 255));
    const QPixmap pm = thumb_pixmap(picture, PREVIEW_MAX);
    // A new label for each call, so that nothing fitted earlier can be left over from the
    // comparison before.
    const auto shown_by = [&](const FittedPreview& fitted) {
        PreviewLabel l;
        l.resize(label);
        l.show();
        l.set_source(pm, fitted);
        return l.pixmap().toImage();
    };
    // What a pixmap scaled smoothly to that size holds.
    const QImage expected =
        (shown == pm.size() ? pm
                            : pm.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))
            .toImage();
    // The reference run: without a prepared picture the label does the scaling itself.
    QCOMPARE(shown_by({}), expected);
    QImage source = picture;
    source.setDevicePixelRatio(thumb_ratio(source.size(), PREVIEW_MAX));
    // The prepared picture has to match the label's own scaling pixel for pixel, or the preview
    // would change visibly depending on which way it was made.
    QCOMPARE(shown_by(PreviewLabel::fit(source, made_for, 1.0)), expected);
}

void TestBrowser::preview_laid_out_after_asking_fits_the_pane() {
    const QString dir = make_dir("pvlayout");
    test::write_image(dir, "big.png", QSize(3000, 2000), Qt::red);
    HeldDecoder decoder;
    Browser b(nullptr, &decoder.service);
    // Asked for while the pane has no size of its own yet, as at launch.
    b.navigate(dir);
    TA::grid(b)->setCurrentRow(1);
    // The size the pane had when the preview was asked for, kept to prove below that the layout
    // has changed it.
    const QSize asked_at = TA::preview(b)->size();
    b.resize(1000, 500);
    b.show();
    QVERIFY(QTest::qWaitForWindowExposed(&b));
    // If the size were the same, a picture fitted too early would fit anyway and the test would
    // prove nothing.
    QVERIFY(TA::preview(b)->size() != asked_at);
    // Laid out before the decode was done, the picture is fitted to the pane
    // as it is then: the first result is the last, fitted again nowhere.
    QList<quint64> left_waiting;
    // Slots run in the order of connection, and this one was connected after the browser was made.
    // It therefore reads the job number after the browser has dealt with the result; 0 then means
    // that no second fit was asked for.
    connect(&decoder.service, &DecodeService::finished, &b, [&](const DecodeResult& r) {
        if (r.request.purpose == DecodePurpose::Preview)
            left_waiting << TA::_preview_job(b);
    });
    decoder.open();
    QTRY_COMPARE(left_waiting.size(), 1);
    QCOMPARE(left_waiting.first(), quint64(0));
    QCOMPARE(TA::_pm(TA::preview(b)).size(), QSize(1024, 682));
    // Compared in device-independent pixels, so the check also holds on a screen with a scale
    // factor.
    QCOMPARE(TA::preview(b)->pixmap().deviceIndependentSize().toSize(),
             preview_size(QSize(1024, 682), TA::preview(b)->size()));
}

void TestBrowser::preview_shows_card_thumbnail_until_its_own() {
    const QString dir = make_dir("pvthumb");
    const QString big = test::write_image(dir, "big.png", QSize(3000, 2000), Qt::red);
    HeldDecoder decoder;
    Browser b(nullptr, &decoder.service);
    b.navigate(dir);
    TA::grid(b)->setCurrentRow(1);
    // The request is on its way but the thread is held, so there is nothing to show yet.
    QVERIFY(TA::_preview_job(b) != 0);
    QCOMPARE(TA::preview(b)->text(), PreviewLabel::PLACEHOLDER);
    // The card's thumbnail comes in while the preview's own decode waits.
    QImage blue(256, 170, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    // Blue, while the file is red: the colour and the size tell a card's thumbnail from the
    // preview's own decode.
    TA::_ready(b).insert(1, blue);
    TA::_load_some(b);
    QCOMPARE(TA::_pm(TA::preview(b)).size(), QSize(256, 170));
    decoder.open();
    QTRY_COMPARE(TA::_preview_job(b), quint64(0));
    QCOMPARE(TA::_pm(TA::preview(b)).size(), QSize(1024, 682));
    // The preview's own picture has replaced the thumbnail, although something was already on
    // show.
    QCOMPARE(TA::_pm(TA::preview(b)).toImage().pixelColor(5, 5), QColor(Qt::red));

    // The preview went into the shared cache and comes from there next time.
    const QString root = thumbnail_cache_root();
    QVERIFY(QFileInfo::exists(
        thumbnail_cache_file(root, QStringLiteral("xx-large"), thumbnail_uri(big))));
    // The cached copy is replaced by a green one while the file stays red, so green in the preview
    // can have come only from the cache.
    QImage green(1024, 682, QImage::Format_RGB32);
    green.fill(Qt::green);
    QVERIFY(write_cached_thumb(root, big, 1024, green));
    // Choosing the same card again would change nothing, so the ".." card is made current in
    // between to cause a new request.
    TA::grid(b)->setCurrentRow(0);
    TA::grid(b)->setCurrentRow(1);
    QTRY_COMPARE(TA::_preview_job(b), quint64(0));
    QCOMPARE(TA::_pm(TA::preview(b)).toImage().pixelColor(5, 5), QColor(Qt::green));
}

void TestBrowser::activation_by_kind() {
    const QString dir = make_dir("act"), sub = make_dir("act/sub");
    const QString img = test::write_image(dir, "pic.png");
    Browser b;
    QSignalSpy spy(&b, &Browser::imageActivated);
    b.navigate(dir);
    // Rows: .., sub, pic.png.
    TA::_activate(b, TA::grid(b)->item(2));
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().first().toString(), img);
    // Activating a card does not make it current. The cursor is still on the ".." card, for which
    // there is no picture path.
    QCOMPARE(b.current_path(), QString());
    TA::_activate(b, TA::grid(b)->item(1));
    QCOMPARE(TA::folder(b), sub);
    TA::_activate(b, TA::grid(b)->item(0));
    QCOMPARE(TA::folder(b), dir);
    QCOMPARE(TA::grid(b)->currentItem()->data(PATH_ROLE).toString(), sub);
    // Activating the ".." card enters the parent as a new visit instead of stepping back, so dir
    // is in the history twice.
    QCOMPARE(TA::history(b), QStringList({dir, sub, dir}));
}

void TestBrowser::selected_images_in_row_order() {
    const QString dir = make_dir("sel");
    make_dir("sel/f");
    const QString a = test::write_image(dir, "a.png"), c = test::write_image(dir, "c.png");
    test::write_image(dir, "b.png");
    Browser b;
    // Starts with c.png current and selected; the other cards are added to that selection below.
    b.navigate(dir, c);
    QCOMPARE(b.current_path(), c);
    // Rows: .., f, a, b, c; selected in reverse order.
    TA::grid(b)->item(2)->setSelected(true);
    TA::grid(b)->item(1)->setSelected(true);
    TA::grid(b)->item(0)->setSelected(true);
    // The order follows the rows and not the clicks. The folder and the ".." card are selected too
    // but are not images, and b.png was left out.
    QCOMPARE(b.selected_images(), QStringList({a, c}));
}

void TestBrowser::backspace_only_in_grid() {
    const QString parent = make_dir("bs"), sub = make_dir("bs/inner");
    Browser b;
    b.resize(1000, 600);
    b.show();
    QVERIFY(QTest::qWaitForWindowExposed(&b));
    QApplication::setActiveWindow(&b);
    b.navigate(sub);
    TA::addr(b)->setFocus();
    // Puts the cursor at the end without selecting, so that Backspace removes a single character
    // and not the whole path.
    TA::addr(b)->end(false);
    QTest::keyClick(TA::addr(b), Qt::Key_Backspace);
    QCOMPARE(TA::folder(b), sub);
    QCOMPARE(TA::addr(b)->text(), sub.chopped(1));
    b.focus_grid();
    QTRY_VERIFY(TA::grid(b)->hasFocus());
    QTest::keyClick(TA::grid(b), Qt::Key_Backspace);
    QCOMPARE(TA::folder(b), parent);
    // Alt+Left steps back in the history, from the parent to the folder left a moment ago.
    QTest::keyClick(TA::grid(b), Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(TA::folder(b), sub);
    // Sent to the address field, so unlike Backspace this shortcut works wherever the focus is
    // among the two.
    QTest::keyClick(TA::addr(b), Qt::Key_Up, Qt::AltModifier);
    QCOMPARE(TA::folder(b), parent);
}

namespace {

// One card painted by the grid's delegate into a 154 x 148 image, as at thumb 120.
QImage paint_card(Browser& b, int row, QStyle::State state = QStyle::State_Enabled) {
    QImage out(154, 148, QImage::Format_ARGB32);
    // A known background: pixels which the delegate leaves alone stay black and cannot pass for a
    // card colour.
    out.fill(Qt::black);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 154, 148);
    option.state = state;
    option.font = TA::grid(b)->font();
    QPainter p(&out);
    // Calls the delegate directly, so the state given in the option decides and not the real
    // selection or mouse position.
    TA::grid(b)->itemDelegate()->paint(&p, option, TA::grid(b)->model()->index(row, 0));
    return out;
}

QString colour_at(const QImage& im, QPointF at) {
    // As "#rrggbb" text, so that a failed comparison prints both colours in readable form.
    return QColor(im.pixel(at.toPoint())).name();
}

} // namespace

void TestBrowser::card_painting() {
    const QString dir = make_dir("paint");
    const QString sub = make_dir("paint/folder");
    test::write_image(sub, "inside.png", QSize(200, 100), Qt::blue);
    test::write_image(dir, "small.png", QSize(40, 30), Qt::red);
    test::write_bytes(dir, "zz.jpg", "not a picture");
    Browser b;
    b.navigate(dir);
    QTRY_VERIFY(!TA::loading(b));
    // Rows: .., folder, small.png, zz.jpg.
    const QRectF r = card_rect(QRectF(0, 0, 154, 148));
    const QRectF a = thumb_area(r, 120);

    // The file cannot be decoded, so its card shows the drawing used without a picture: grey in
    // the middle of the area, with the card's own colour near its left edge.
    const QImage plain = paint_card(b, 3);
    QCOMPARE(colour_at(plain, QPointF(r.left() + 4, r.bottom() - 4)), QStringLiteral("#f5f5f5"));
    QCOMPARE(colour_at(plain, a.center()), QStringLiteral("#e6e6e6"));
    QCOMPARE(colour_at(plain, QPointF(a.left() + 5, a.center().y())), QStringLiteral("#f5f5f5"));
    const QRectF badge = badge_rect(r, 10);
    QCOMPARE(colour_at(plain, badge.topLeft() + QPointF(2, 2)), QStringLiteral("#ffffff"));

    // A 40 x 30 picture is enlarged to the area's width, 120 x 90, with a grey frame.
    const QImage small = paint_card(b, 2, QStyle::State_Enabled | QStyle::State_Selected);
    // The lower left corner is clear of picture and caption and shows the card's background, which
    // is how the tests tell the normal, selected and hovered states apart.
    QCOMPARE(colour_at(small, QPointF(r.left() + 4, r.bottom() - 4)), QStringLiteral("#e1eaff"));
    QCOMPARE(colour_at(small, QPointF(a.left() + 3, a.center().y())), QStringLiteral("#ff0000"));
    // The picture is 90 high in a taller area, so the card's background shows above it.
    QCOMPARE(colour_at(small, QPointF(a.center().x(), a.top() + 1)), QStringLiteral("#e1eaff"));

    const QImage hovered = paint_card(b, 0, QStyle::State_Enabled | QStyle::State_MouseOver);
    QCOMPARE(colour_at(hovered, QPointF(r.left() + 4, r.bottom() - 4)), QStringLiteral("#eef3ff"));

    // The folder drawing: yellow tab, white paper, the folder's picture inside.
    const QImage folder = paint_card(b, 1);
    const FolderShape s = folder_shape(a);
    QCOMPARE(colour_at(folder, s.tab.topLeft() + QPointF(5, 2)), QStringLiteral("#e9b93a"));
    QCOMPARE(colour_at(folder, s.paper.topLeft() + QPointF(1, 20)), QStringLiteral("#ffffff"));
    QCOMPARE(colour_at(folder, s.picture.center() - QPointF(0, 10)), QStringLiteral("#0000ff"));
    // The folder's picture must not show through on the front flap.
    QVERIFY(colour_at(folder, s.flap.center()) != QStringLiteral("#0000ff"));
}

namespace {

// What the delegate paints from, without a browser around it.
class FixedCards : public CardSource {
public:
    // The same edge of 120 as in the browser tests, which gives the card of 154 x 148 used for the
    // images here.
    QSize card_size() const override { return card_size_for(120); }
    int thumb_edge() const override { return 120; }
    const QPixmap& folder_pixmap() const override { return _folder; }

private:
    QPixmap _folder;
};

// The top right of an image card named `name`, where the badge goes.
QImage badge_corner(const QString& name) {
    FixedCards source;
    CardDelegate delegate(&source, nullptr);
    QStandardItemModel model;
    auto* card = new QStandardItem(name);
    // The delegate chooses what to draw by this role; the badge belongs to image cards.
    card->setData(QString::fromLatin1(KIND_IMG), KIND_ROLE);
    model.appendRow(card);
    QImage out(154, 148, QImage::Format_ARGB32);
    out.fill(Qt::black);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 154, 148);
    option.state = QStyle::State_Enabled;
    QPainter p(&out);
    delegate.paint(&p, option, model.index(0, 0));
    // Painting has to end before the image is read, as `p` would otherwise still be active on it.
    p.end();
    // The right half and the top 24 rows only. The two cards compared have different names, and
    // their captions must stay outside the cut.
    return out.copy(77, 0, 77, 24);
}

bool has_green(const QImage& im) {
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x)
            if (qGreen(im.pixel(x, y)) > qRed(im.pixel(x, y)) + 30)
                return true;
    return false;
}

} // namespace

void TestBrowser::card_badge_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("same_as"); // a name whose badge shows just badge_text
    QTest::newRow("upper case") << "photo.JPEG"
                                << "x.jpeg";
    QTest::newRow("long extension cut to 4") << "pic.WEBPX"
                                             << "x.webp";
    QTest::newRow("last dot counts") << "a.tar.Gz"
                                     << "x.gz";
    QTest::newRow("only an extension") << ".png"
                                       << "x";
    QTest::newRow("dots before") << "..png"
                                 << "x";
    QTest::newRow("no dot") << "README"
                            << "x";
}

void TestBrowser::card_badge() {
    // The delegate shows badge_text, the tested rule, not a rule of its own.
    QFETCH(QString, name);
    QFETCH(QString, same_as);
    const QImage corner = badge_corner(name);
    // First whether there is a badge at all, then below that it looks the same as that of a name
    // with a known extension.
    QCOMPARE(has_green(corner), !badge_text(name).isEmpty());
    QCOMPARE(corner, badge_corner(same_as));
}

void TestBrowser::card_captions_follow_width_and_font() {
    // No source is needed, because only the shortening of captions is asked for and nothing is
    // painted.
    CardDelegate delegate(nullptr, nullptr);
    const QString name = QStringLiteral("a_long_name_of_a_photo_taken_one_summer.jpg");
    QFont narrow_font = QApplication::font();
    narrow_font.setPixelSize(9);
    QFont wide_font = narrow_font;
    wide_font.setPixelSize(14);
    // In an order where captions kept by name alone would come back wrong.
    const QList<std::pair<QFont, int>> asked{
        {narrow_font, 400}, {narrow_font, 60}, {wide_font, 60}, {narrow_font, 400}};
    // A cache that ignored the width would fail at the second request, one that ignored the font
    // at the third. The last repeats the first, to see that the earlier answer is still right
    // after the others.
    for (const auto& [font, width] : asked)
        QCOMPARE(TA::_elided(delegate, font, name, width),
                 QFontMetrics(font).elidedText(name, Qt::ElideRight, width));
}

void TestBrowser::card_tooltip_reads_as_written_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "여름 사진.png";
    // Names that a tooltip would take for rich text, so that a tag would vanish or an entity turn
    // into another character.
    QTest::newRow("bold tag") << "<b>bold.png";
    QTest::newRow("image tag") << "<img src=a.png>.png";
    QTest::newRow("entity") << "&lt;x&gt;.png";
}

void TestBrowser::card_tooltip_reads_as_written() {
    QFETCH(QString, name);
    // A folder for each data row, named after its tag with blanks replaced, so that the image is
    // the only card after "..".
    const QString dir = make_dir(
        QStringLiteral("tips/") +
        QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));
    const QString path = native(test::write_image(dir, name));
    Browser b;
    b.resize(900, 500);
    b.show();
    QVERIFY(QTest::qWaitForWindowExposed(&b));
    b.navigate(dir);
    QListWidget* grid = TA::grid(b);
    QCOMPARE(grid->item(1)->data(PATH_ROLE).toString(), path);
    const QPoint at = grid->visualItemRect(grid->item(1)).center();
    // The help event is made by hand, so the test need not move the mouse and wait for the tooltip
    // delay. The view finds the card by the position within its viewport; the global one places
    // the tip.
    QHelpEvent tip(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid->viewport(), &tip);
    QTRY_VERIFY(QToolTip::isVisible());
    // The raw text may contain escapes, so what is compared is the text as a reader would see it
    // after Qt has decided between plain and rich.
    QCOMPARE(test::text_as_shown(QToolTip::text(), Qt::AutoText), path);
    // A path that needs no escaping is shown unchanged.
    if (!Qt::mightBeRichText(path))
        QCOMPARE(QToolTip::text(), path);
    // Tooltips are shared by the whole program; one left open would satisfy the wait of the next
    // data row before its own had appeared.
    QToolTip::hideText();
}

GLIMRA_TEST_MAIN(TestBrowser)
#include "test_browser.moc"
