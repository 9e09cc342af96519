// The main window's commands, status bar, view modes, keys and drops.
#include "test_support.h"

#include "app/main_window.h"
#include "app/settings.h"
#include "app/texts.h"
#include "branding/icons.h"
#include "browser/browser.h"
#include "integration/platform.h"
#include "viewer/image_view.h"
#include "viewer/paths.h"

#include <QAbstractSlider>
#include <QAccessible>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QScrollBar>
#include <QSlider>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <memory>
#include <thread>

using namespace glimra;
using glimra::test::TA;

namespace {

// Big enough that fitting shrinks it in the default window.
const QSize BIG(1600, 1200);

// Gives the 22 toolbar commands names that test tables can hold as text, since a data row is built
// before the window whose actions it means. The more button and the hint label are left out
// because they are not commands with a state of their own.
QMap<QString, QAction*> toolbar_actions(MainWindow& w) {
    return {
        {"a_open", TA::a_open(w)},       {"a_list", TA::a_list(w)},
        {"a_full", TA::a_full(w)},       {"a_slide", TA::a_slide(w)},
        {"a_rotl", TA::a_rotl(w)},       {"a_rotr", TA::a_rotr(w)},
        {"a_zout", TA::a_zout(w)},       {"a_zin", TA::a_zin(w)},
        {"a_actual", TA::a_actual(w)},   {"a_fit", TA::a_fit(w)},
        {"a_copy", TA::a_copy(w)},       {"a_del", TA::a_del(w)},
        {"a_rename", TA::a_rename(w)},   {"a_edit", TA::a_edit(w)},
        {"a_capture", TA::a_capture(w)}, {"a_crop", TA::a_crop(w)},
        {"a_mosaic", TA::a_mosaic(w)},   {"a_blur", TA::a_blur(w)},
        {"a_undo", TA::a_undo(w)},       {"a_save", TA::a_save(w)},
        {"a_saveas", TA::a_saveas(w)},   {"a_edit_close", TA::a_edit_close(w)},
    };
}

// Reduces the window's command state to a sorted list of names, so one comparison covers both the
// commands that should be enabled and those that should not. The expected list has to be sorted as
// well.
QStringList enabled_actions(MainWindow& w) {
    QStringList out;
    const auto all = toolbar_actions(w);
    for (auto it = all.begin(); it != all.end(); ++it)
        if (it.value()->isEnabled())
            out << it.key();
    out.sort();
    return out;
}

// What a drag manager does with a drag over `target`: enter, move, drop, with
// Qt's own routing to the widget that accepted the enter.
struct DropResult {
    // False when no widget up to the window took the enter event; the later stages are then not
    // sent and their actions stay at IgnoreAction.
    bool entered = false;
    // Set from the drop event alone, so it stays false when the drag was refused at an earlier
    // stage.
    bool dropped = false;
    // The answer of each stage, as the source sees it while the drag goes on.
    Qt::DropAction enter_action = Qt::IgnoreAction;
    // Kept apart from the final action because a source may already react to the answer during the
    // move, for example with its cursor.
    Qt::DropAction move_action = Qt::IgnoreAction;
    Qt::DropAction action = Qt::IgnoreAction;
};

// Shift makes the proposed action a move where the source offers one.
DropResult drag_and_drop(QWidget* target, const QMimeData& data,
                         Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction,
                         Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // Plays the three stages in order and stops at the first refusal, as a real drag would. The
    // returned record then shows how far the drag came and what the source was told at each stage
    // reached.
    DropResult r;
    const QPoint pos = target->rect().center();
    QDragEnterEvent enter(pos, actions, &data, Qt::LeftButton, mods);
    // sendEvent delivers at once, so the events can live on the stack and be read directly
    // afterwards. Qt offers the enter event to the parents in turn until one accepts and remembers
    // that widget for the next stages.
    QApplication::sendEvent(target, &enter);
    r.entered = enter.isAccepted();
    r.enter_action = enter.dropAction();
    if (!r.entered)
        return r;
    QDragMoveEvent move(pos, actions, &data, Qt::LeftButton, mods);
    // The move starts from the answer to the enter event. QWidget's own move handler leaves the
    // event untouched, so a target that handles the enter alone keeps its answer here.
    move.setDropAction(enter.dropAction());
    move.setAccepted(true);
    QApplication::sendEvent(target, &move);
    r.move_action = move.dropAction();
    if (!move.isAccepted())
        return r;
    // Nothing is carried over to the drop: it starts unaccepted and with the proposed action. A
    // copy answer to a proposed move therefore shows that the drop handler set the action itself.
    QDropEvent drop(pos, actions, &data, Qt::LeftButton, mods);
    QApplication::sendEvent(target, &drop);
    r.dropped = drop.isAccepted();
    r.action = drop.dropAction();
    return r;
}

} // namespace

// Runs each test, and each data row, on a newly built window with an empty settings store and an
// empty folder. The window starts unshown; tests that depend on layout, focus or shortcuts show it
// themselves. Private state is reached through TA.
class TestShellWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void toolbars_and_menu();
    void actions_data();
    void actions();
    void stored_switches_write_on_every_toggle();
    void status_bar_layout();

    void enabled_state_data();
    void enabled_state();
    void status_texts_of_a_photo();
    void bits_data();
    void bits();
    void pixel_readout();
    void zoom_label();
    void browser_status_only_in_list_mode();

    void later_parts_of_startup_data();
    void later_parts_of_startup();
    void list_mode();
    void open_from_browser();
    void enter_on_a_card_data();
    void enter_on_a_card();
    void keys_in_view_mode_data();
    void keys_in_view_mode();
    void keys_pass_through_in_list_mode();
    void shortcuts_everywhere_and_only_when_enabled();
    void escape_priority();
    void full_screen();
    void slideshow_order();
    void slideshow_switch();
    void drops();
    void help_box();
    void quit_and_close_keys();
    void accessible_names();

private:
    // Writes n pictures and returns their paths in order.
    QStringList write_images(int n, QSize size = BIG);
    // For tests that send keys or look at the focus.
    void show_active();

    // Declared before the window so that even implicit destruction, which runs in reverse order,
    // takes the window away before its folder.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<MainWindow> w;
};

// The store is cleared before the window is built, since the constructor already reads the stored
// switches from it.
void TestShellWindow::init() {
    app_settings()->clear();
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    w = std::make_unique<MainWindow>();
}

// The window goes first: it may still hold paths into the folder, and the folder's destructor
// deletes the files.
void TestShellWindow::cleanup() {
    w.reset();
    dir.reset();
}

// Names the files p1.png, p2.png and so on, so paths[0] is p1.png and list position equals array
// index. The hue advances by 40 degrees a picture, which keeps the first nine distinct; the ninth
// is 360 % 360 = 0.
QStringList TestShellWindow::write_images(int n, QSize size) {
    QStringList paths;
    for (int i = 1; i <= n; ++i)
        paths << test::write_image(dir->path(), QStringLiteral("p%1.png").arg(i), size,
                                   QColor::fromHsv(i * 40 % 360, 200, 200));
    return paths;
}

// Window shortcuts fire and focusWidget() answers only for an active window, so being exposed is
// not enough for these tests.
void TestShellWindow::show_active() {
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
}

// Pins the order and look of both toolbars and of the more menu. In the expected lists a null
// pointer stands for a separator, since separators are made by the toolbar and have no accessor to
// compare with.
void TestShellWindow::toolbars_and_menu() {
    // The main toolbar: seven groups, six separators, none at either end.
    const QList<QAction*> expected_main = {
        TA::a_open(*w), nullptr,          TA::a_list(*w), TA::a_full(*w), TA::a_slide(*w),
        nullptr,        TA::a_rotl(*w),   TA::a_rotr(*w), nullptr,        TA::a_zout(*w),
        TA::a_zin(*w),  TA::a_actual(*w), TA::a_fit(*w),  nullptr,        TA::a_copy(*w),
        TA::a_del(*w),  TA::a_rename(*w), nullptr,        TA::a_edit(*w), TA::a_capture(*w),
        nullptr,        TA::a_more(*w),
    };
    const QList<QAction*> main = TA::main_tb(*w)->actions();
    // Compared first: the loop indexes both lists, and a failed comparison leaves the test before
    // it could run past the shorter one.
    QCOMPARE(main.size(), expected_main.size());
    for (qsizetype i = 0; i < main.size(); ++i) {
        if (expected_main[i])
            QCOMPARE(main[i], expected_main[i]);
        else
            QVERIFY2(main[i]->isSeparator(), qPrintable(QString::number(i)));
    }
    QCOMPARE(TA::main_tb(*w)->windowTitle(), QStringLiteral("메인"));
    QVERIFY(!TA::main_tb(*w)->isMovable());
    QCOMPARE(TA::main_tb(*w)->iconSize(), QSize(26, 26));
    QCOMPARE(TA::main_tb(*w)->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    QCOMPARE(w->toolBarArea(TA::main_tb(*w)), Qt::TopToolBarArea);

    // The toolbar makes the button for an action itself, so it has to be asked for the widget.
    // InstantPopup opens the menu on a plain click; with the other modes the click would trigger
    // the action or need holding.
    auto* more = qobject_cast<QToolButton*>(TA::main_tb(*w)->widgetForAction(TA::a_more(*w)));
    QVERIFY(more);
    QCOMPARE(more->popupMode(), QToolButton::InstantPopup);
    QCOMPARE(TA::a_more(*w)->menu(), TA::more_menu(*w));
    QCOMPARE(TA::a_more(*w)->text(), QStringLiteral("더보기"));
    // Unlike the commands, this action is not added to the window: it has no shortcut that would
    // have to work while the toolbar is hidden.
    QVERIFY(!w->actions().contains(TA::a_more(*w)));
    QVERIFY(TA::a_more(*w)->shortcuts().isEmpty());

    // The edit toolbar: its own row, hidden until edit mode.
    const QList<QAction*> edit = TA::edit_tb(*w)->actions();
    // Ten entries are listed below; the eleventh is the hint label, which the toolbar wraps in an
    // action of its own and which is checked separately through edit.last().
    QCOMPARE(edit.size(), 11);
    const QList<QAction*> expected_edit = {
        TA::a_undo(*w), nullptr,        TA::a_crop(*w),   TA::a_mosaic(*w), TA::a_blur(*w),
        nullptr,        TA::a_save(*w), TA::a_saveas(*w), nullptr,          TA::a_edit_close(*w)};
    for (qsizetype i = 0; i < expected_edit.size(); ++i) {
        if (expected_edit[i])
            QCOMPARE(edit[i], expected_edit[i]);
        else
            QVERIFY(edit[i]->isSeparator());
    }
    auto* hint = qobject_cast<QLabel*>(TA::edit_tb(*w)->widgetForAction(edit.last()));
    QVERIFY(hint);
    QCOMPARE(
        hint->text(),
        QStringLiteral("  마우스로 드래그해서 영역을 선택한 뒤 자르기/모자이크/흐리게를 누르세요"));
    QCOMPARE(TA::edit_tb(*w)->windowTitle(), QStringLiteral("편집"));
    QVERIFY(!TA::edit_tb(*w)->isMovable());
    QCOMPARE(TA::edit_tb(*w)->iconSize(), QSize(22, 22));
    QCOMPARE(TA::edit_tb(*w)->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    QCOMPARE(w->toolBarArea(TA::edit_tb(*w)), Qt::TopToolBarArea);
    QVERIFY(w->toolBarBreak(TA::edit_tb(*w)));
    // isHidden() asks whether the widget itself was hidden. The window has not been shown yet, so
    // isVisible() would be false for both toolbars and prove nothing.
    QVERIFY(TA::edit_tb(*w)->isHidden());
    // The style sheet reaches both bars: a rule over the main one, a tint on
    // the edit one, seen past the hint at the right end.
    const QImage main_look = TA::main_tb(*w)->grab().toImage();
    // grab() paints the widget without showing it. The sample lies in the top row, three pixels
    // from the right edge, where the rule runs and no button reaches.
    QCOMPARE(main_look.pixelColor(main_look.width() - 3, 0), QColor(QStringLiteral("#d0d0d0")));
    const QImage edit_look = TA::edit_tb(*w)->grab().toImage();
    // Sampled at half height so that the background is hit and not a border line.
    QCOMPARE(edit_look.pixelColor(edit_look.width() - 3, edit_look.height() / 2),
             QColor(QStringLiteral("#eef0fb")));

    // The more menu: 13 entries and 4 separators, the plain ones owned by the menu.
    QStringList entries;
    // Separators have no text and are written as a dash, which lets one list comparison check
    // texts, order and grouping together.
    for (QAction* a : TA::more_menu(*w)->actions())
        entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
#ifdef Q_OS_WIN
    const QString reveal = QStringLiteral("탐색기에서 보기");
    const QString autostart = QStringLiteral("윈도우 시작 시 자동 실행");
#else
    const QString reveal = QStringLiteral("파일 관리자에서 보기");
    const QString autostart = QStringLiteral("로그인 시 자동 실행");
#endif
    QCOMPARE(entries,
             (QStringList{"폴더 열기...", "-", "좌우 반전", "상하 반전", "흑백으로", "-", reveal,
                          "파일 정보", "단축키 도움말", "-", "기본 이미지 뷰어로 설정...",
                          autostart, "닫으면 트레이에서 계속 실행", "새 버전 알림 받기",
                          "업데이트 확인", "-", "Tavrik Glimra 정보"}));
    // The icons of the closed menu and the hidden edit toolbar come after the first paint.
    QVERIFY(TA::startup_finished(*w));
    const QList<QAction*> menu = TA::more_menu(*w)->actions();
    // The positions follow from the list above, counted from 0 with separators included: 0 is the
    // folder entry, 8 the shortcut help and 16 the last entry. Inserting an entry shifts the
    // numbers used here and in help_box.
    QCOMPARE(menu[11], TA::a_autostart(*w));
    QCOMPARE(menu[12], TA::a_tray_close(*w));
    QCOMPARE(menu[13], TA::a_update_notify(*w));
    for (QAction* a : menu) {
        const bool stored =
            a == TA::a_autostart(*w) || a == TA::a_tray_close(*w) || a == TA::a_update_notify(*w);
        // Just the three switches carry a check mark. They are also exempt from the ownership
        // check below, as the window keeps them as members.
        QCOMPARE(a->isCheckable(), stored);
        QVERIFY(a->shortcuts().isEmpty());
        QVERIFY(a->isEnabled());
        if (!a->isSeparator() && !stored)
            QCOMPARE(a->parent(), TA::more_menu(*w));
        // Both sides are booleans: the icon is null for every entry but the last one. This
        // includes the separators.
        QCOMPARE(a->icon().isNull(), a != menu.last());
    }
    // Nothing registered a start at login in this isolated run, so the mark must start off.
    QVERIFY(!TA::a_autostart(*w)->isChecked());

    // Menu entries with nothing to act on change and show nothing.
    for (int i : {2, 3, 4}) {
        // These are the two flips and the grayscale conversion. They stay enabled with nothing
        // open, as checked above, so their handlers have to return early on a null image without
        // adding to the history or posting a message.
        menu[i]->trigger();
        QVERIFY(TA::image(*w).isNull());
        QVERIFY(!TA::modified(*w));
        QCOMPARE(w->statusBar()->currentMessage(), QString());
    }
}

// One row per command, with the member name resolved by toolbar_actions. The last four columns are
// the arguments of glyph_pixmap, from which the test draws the icon it expects.
void TestShellWindow::actions_data() {
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<QString>("glyph");
    QTest::addColumn<QString>("fallback");
    QTest::addColumn<bool>("mirror");
    QTest::addColumn<bool>("plain");
    // Turns a code point into a one-character string, so that glyphs without a printable form can
    // be written as numbers in the rows.
    auto u = [](char16_t c) { return QString(QChar(c)); };
    QTest::newRow("open") << "a_open"
                          << "열기"
                          << "Ctrl+O"
                          << "열기 (Ctrl+O)" << false << u(0xE838) << "열" << false << false;
    QTest::newRow("list") << "a_list"
                          << "목록보기"
                          << "Ctrl+L"
                          << "목록보기 (Ctrl+L)" << true << u(0xE8A9) << "목" << false << false;
    QTest::newRow("slide") << "a_slide"
                           << "연속보기"
                           << "F5"
                           << "연속보기 (F5)" << true << u(0xE768) << "연" << false << false;
    // Both rotations use the same glyph. The left one sets mirror, which is the only difference
    // between the two icons.
    QTest::newRow("rotate left") << "a_rotl"
                                 << "-90° 회전"
                                 << "Ctrl+Left"
                                 << "-90° 회전 (Ctrl+Left)" << false << u(0xE7AD) << "-" << true
                                 << false;
    QTest::newRow("rotate right") << "a_rotr"
                                  << "90° 회전"
                                  << "Ctrl+Right"
                                  << "90° 회전 (Ctrl+Right)" << false << u(0xE7AD) << "9" << false
                                  << false;
    QTest::newRow("delete") << "a_del"
                            << "삭제"
                            << "Del"
                            << "삭제 (Del)" << false << u(0xE74D) << "삭" << false << false;
    QTest::newRow("edit") << "a_edit"
                          << "편집하기"
                          << "Ctrl+E"
                          << "편집하기 (Ctrl+E)" << true << u(0xE70F) << "편" << false << false;
    QTest::newRow("capture") << "a_capture"
                             << "캡처하기"
                             << "Ctrl+Shift+C"
                             << "캡처하기 (Ctrl+Shift+C)" << false << u(0xE722) << "캡" << false
                             << false;
    QTest::newRow("mosaic") << "a_mosaic"
                            << "모자이크"
                            << "Ctrl+M"
                            << "모자이크 (Ctrl+M)" << false << u(0xE8B3) << u(0x25A6) << false
                            << false;
    QTest::newRow("save as") << "a_saveas"
                             << "다른 이름 저장"
                             << "Ctrl+Shift+S"
                             << "다른 이름 저장 (Ctrl+Shift+S)" << false << u(0xE792) << "다"
                             << false << false;
    // Without a shortcut Qt shows the text itself.
    QTest::newRow("zoom out") << "a_zout"
                              << "축소"
                              << ""
                              << "축소" << false << u(0xE71F) << "축" << false << false;
    QTest::newRow("zoom in") << "a_zin"
                             << "확대"
                             << ""
                             << "확대" << false << u(0xE8A3) << "확" << false << false;
    // The glyph column holds ordinary text here, and this is the one row with plain set.
    QTest::newRow("actual size") << "a_actual"
                                 << "원본크기"
                                 << ""
                                 << "원본크기" << false << "1:1"
                                 << "원" << false << true;
    QTest::newRow("fit") << "a_fit"
                         << "창 맞춤"
                         << ""
                         << "창 맞춤" << false << u(0xE9A6) << u(0x25A3) << false << false;
    QTest::newRow("end editing") << "a_edit_close"
                                 << "편집 종료"
                                 << ""
                                 << "편집 종료" << false << u(0xE711) << "편" << false << false;
}

// Checks a single command against its row: texts first, then the icon, then how the shortcut is
// attached.
void TestShellWindow::actions() {
    QFETCH(QString, member);
    QFETCH(QString, text);
    QFETCH(QString, shortcut);
    QFETCH(QString, tooltip);
    QFETCH(bool, checkable);
    QFETCH(QString, glyph);
    QFETCH(QString, fallback);
    QFETCH(bool, mirror);
    QFETCH(bool, plain);
    // value() gives a null pointer for a name the map lacks, so a misspelt row fails at the next
    // line instead of crashing.
    QAction* a = toolbar_actions(*w).value(member);
    QVERIFY(a);
    QCOMPARE(a->text(), text);
    QCOMPARE(a->toolTip(), tooltip);
    QCOMPARE(a->isCheckable(), checkable);
    QVERIFY(!a->isChecked());
    QCOMPARE(a->parent(), w.get());
    QVERIFY(TA::startup_finished(*w));
    // Icons have no equality of their own, so the rendered pixels are compared. The icons of
    // hidden bars are made late, hence the wait for start-up before this line.
    QCOMPARE(a->icon().pixmap(64, 64).toImage(),
             glyph_pixmap(glyph, fallback, mirror, plain).toImage());
    // Added to the window so the shortcut works while the toolbars are hidden.
    QVERIFY(w->actions().contains(a));
    QCOMPARE(a->shortcutContext(), Qt::WindowShortcut);
    if (shortcut.isEmpty()) {
        QVERIFY(a->shortcuts().isEmpty());
    } else {
        // Exactly one key sequence, so that an extra one added to the action cannot slip in
        // unseen. The portable form keeps the text independent of platform and language.
        QCOMPARE(a->shortcuts().size(), 1);
        QCOMPARE(a->shortcut().toString(QKeySequence::PortableText), shortcut);
    }
}

// The three checks before the first click show that the marks come from the defaults while the
// store is still empty. Writing during construction would freeze today's default into the user's
// settings.
void TestShellWindow::stored_switches_write_on_every_toggle() {
    // Building the window mirrored the stored switches without writing them.
    QVERIFY(!app_settings()->contains(setting_key(Setting::CloseToTray)));
    QVERIFY(!app_settings()->contains(setting_key(Setting::UpdateNotify)));
    QVERIFY(TA::a_tray_close(*w)->isChecked());
    QVERIFY(TA::a_update_notify(*w)->isChecked());

    // The mark starts on, so the first trigger stores false and the second true. Reading the raw
    // key proves that a value was written, where the typed reader could be answering with its
    // default.
    TA::a_tray_close(*w)->trigger();
    QCOMPARE(app_settings()->value(setting_key(Setting::CloseToTray)).toBool(), false);
    TA::a_tray_close(*w)->trigger();
    QCOMPARE(app_settings()->value(setting_key(Setting::CloseToTray)).toBool(), true);

    // Code that changes the check mark writes too.
    TA::a_update_notify(*w)->setChecked(false);
    // setChecked() emits toggled but not triggered, so the write has to hang on toggled for this
    // to pass.
    QCOMPARE(app_settings()->value(setting_key(Setting::UpdateNotify)).toBool(), false);
}

// Checks the labels' parent and sizes before the window is shown, and their positions afterwards,
// when the layout has placed them.
void TestShellWindow::status_bar_layout() {
    QStatusBar* bar = w->statusBar();
    // Listed in the order expected on screen, as the loop further down compares each label with
    // its left neighbour.
    const QList<QLabel*> labels = {TA::lbl_index(*w), TA::lbl_dims(*w), TA::lbl_size(*w),
                                   TA::lbl_zoom(*w),  TA::lbl_pos(*w),  TA::swatch(*w),
                                   TA::lbl_rgb(*w)};
    for (QLabel* l : labels)
        QCOMPARE(l->parentWidget(), bar);
    // The minimum width keeps the fields from jumping as their texts change or become empty.
    for (QLabel* l : {TA::lbl_index(*w), TA::lbl_dims(*w), TA::lbl_size(*w), TA::lbl_zoom(*w)})
        QCOMPARE(l->minimumWidth(), 70);
    // Equal minimum and maximum fix the size. With no style sheet the swatch shows no colour until
    // the pointer is over a picture.
    QCOMPARE(TA::swatch(*w)->minimumSize(), QSize(14, 14));
    QCOMPARE(TA::swatch(*w)->maximumSize(), QSize(14, 14));
    QVERIFY(TA::swatch(*w)->styleSheet().isEmpty());

    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // Left to right; the last three at the right end.
    for (qsizetype i = 1; i < labels.size(); ++i)
        QVERIFY2(labels[i - 1]->geometry().right() < labels[i]->geometry().left(),
                 qPrintable(QString::number(i)));
    // The last label must end within 40 pixels of the bar's right edge, which leaves room for
    // margins and the size grip.
    QVERIFY(TA::lbl_rgb(*w)->geometry().right() > bar->width() - 40);
    // A temporary message covers the normal items only.
    bar->showMessage(QStringLiteral("잠깐"), 3000);
    QVERIFY(TA::lbl_index(*w)->isHidden());
    QVERIFY(TA::lbl_pos(*w)->isVisible());
    // Ends the message at once instead of waiting for its three seconds.
    bar->clearMessage();
    QVERIFY(TA::lbl_index(*w)->isVisible());
}

// Each row names a state for enabled_state to set up and the commands that should then be enabled;
// every command left out of the list is expected to be disabled.
void TestShellWindow::enabled_state_data() {
    // These need a decoded picture. The commands in path_cmds below need a file path instead, so
    // they stay enabled for a file that cannot be decoded.
    const QStringList image_cmds = {"a_rotl",   "a_rotr",   "a_zout", "a_zin",
                                    "a_actual", "a_fit",    "a_copy", "a_edit",
                                    "a_crop",   "a_mosaic", "a_blur", "a_saveas"};
    // Independent of what is open, the end-editing command included.
    const QStringList always = {"a_open", "a_list", "a_full", "a_capture", "a_edit_close"};
    const QStringList path_cmds = {"a_slide", "a_del", "a_rename"};
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QString>("index_text");
    QTest::addColumn<bool>("has_dims");
    QTest::addColumn<bool>("has_size");
    QTest::addColumn<QString>("title");

    // The index text is never empty in view mode: with no list it reads 0 / 0.
    QTest::newRow("nothing open") << "empty" << always << "0 / 0" << false << false
                                  << "Tavrik Glimra";
    // The folder holds two files, and the second counts in the index although it is no picture.
    QTest::newRow("image shown") << "image" << always + image_cmds + path_cmds << "1 / 2" << true
                                 << true << "Tavrik Glimra - p1.png";
    QTest::newRow("undecodable file")
        << "broken" << always + path_cmds << "2 / 2" << false << true << "Tavrik Glimra - p2.png";
    // Delete and rename are enabled here although nothing is open in the viewer, as in this mode
    // they belong to the browser. The empty index text is not compared, because enabled_state
    // returns early for this row.
    QTest::newRow("list mode, nothing open") << "list" << always + QStringList{"a_del", "a_rename"}
                                             << "" << false << false << "Tavrik Glimra";
    // Undo and save come with the first unsaved edit, together with the star in the title.
    QTest::newRow("after an edit")
        << "edited" << always + image_cmds + path_cmds + QStringList{"a_undo", "a_save"} << "1 / 2"
        << true << true << "Tavrik Glimra - p1.png *";
    // The edits are still in memory, so every command stays as it was, save included. Just the
    // size field empties, as it is read from the file.
    QTest::newRow("edits of a file that vanished")
        << "vanished" << always + image_cmds + path_cmds + QStringList{"a_undo", "a_save"}
        << "1 / 2" << true << false << "Tavrik Glimra - p1.png *";
}

// Builds the state named by the row from real files, then compares commands, title and labels in
// turn.
void TestShellWindow::enabled_state() {
    QFETCH(QString, state);
    QFETCH(QStringList, enabled);
    QFETCH(QString, index_text);
    QFETCH(bool, has_dims);
    QFETCH(bool, has_size);
    QFETCH(QString, title);

    // These states start from a folder with one good picture and one file that merely has a
    // picture's name, with the good one open. The states empty and list skip this and keep the
    // window as init left it.
    if (state != QLatin1String("empty") && state != QLatin1String("list")) {
        const QString first = write_images(1).first();
        test::write_bytes(dir->path(), QStringLiteral("p2.png"), QByteArray("not a picture"));
        w->open_path(first);
        QVERIFY(TA::settle(*w));
    }
    if (state == QLatin1String("broken"))
        w->load_index(1);
    // Loading runs in the background, so the command state is final only once this has settled.
    QVERIFY(TA::settle(*w));
    if (state == QLatin1String("list"))
        w->toggle_list(true);
    if (state == QLatin1String("edited") || state == QLatin1String("vanished")) {
        // QImage shares its pixels until one copy is changed. Inverting detaches this copy, and
        // the working image stays as it was until the push.
        QImage edited = TA::image(*w);
        edited.invertPixels();
        QVERIFY(TA::_history(*w).push(edited));
        if (state == QLatin1String("vanished"))
            QVERIFY(QFile::remove(w->current_path()));
        // The history was changed directly and the file removed behind the window's back, so
        // neither has caused a refresh; without this call the old state would be compared.
        TA::_update_ui(*w);
    }

    // enabled_actions returns a sorted list, and the rows are joined from groups in reading order.
    enabled.sort();
    QCOMPARE(enabled_actions(*w), enabled);
    QCOMPARE(w->windowTitle(), title);
    // In list mode the first three labels carry the browser's texts, so just the four viewer
    // labels are checked, and these must be hidden.
    if (state == QLatin1String("list")) {
        for (QLabel* l : {TA::lbl_zoom(*w), TA::lbl_pos(*w), TA::swatch(*w), TA::lbl_rgb(*w)})
            QVERIFY(l->isHidden());
        return;
    }
    // A temporary message (the undecodable file's) covers the zoom until it ends.
    w->statusBar()->clearMessage();
    // isHidden() works here although the window itself is never shown in this test; isVisible()
    // would be false in either case.
    for (QLabel* l : {TA::lbl_zoom(*w), TA::lbl_pos(*w), TA::swatch(*w), TA::lbl_rgb(*w)})
        QVERIFY(!l->isHidden());
    QCOMPARE(TA::lbl_index(*w)->text(), index_text);
    QCOMPARE(!TA::lbl_dims(*w)->text().isEmpty(), has_dims);
    QCOMPARE(!TA::lbl_size(*w)->text().isEmpty(), has_size);
    if (state == QLatin1String("empty"))
        QCOMPARE(TA::lbl_zoom(*w)->text(), QStringLiteral("100%"));
}

// Follows one file through the status bar and title: opened, edited, saved and finally deleted
// from disk.
void TestShellWindow::status_texts_of_a_photo() {
    // Third of twelve: a 1920 x 1080 JPEG without alpha, 1,234,567 bytes on disk.
    for (int i : {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12})
        test::write_image(dir->path(), QStringLiteral("img%1.png").arg(i), QSize(8, 8));
    const QString photo =
        test::write_image(dir->path(), QStringLiteral("img3.jpg"), QSize(1920, 1080), Qt::blue);
    {
        QFile f(photo);
        QVERIFY(f.open(QIODevice::Append));
        // Zero bytes after the end of a JPEG are ignored by the decoder, so the file can be
        // brought to an exact size without changing the picture. Closing the scope flushes them
        // before the size is read again.
        const qint64 pad = 1234567 - f.size();
        QVERIFY(pad > 0);
        f.write(QByteArray(pad, '\0'));
    }
    QCOMPARE(QFileInfo(photo).size(), qint64(1234567));

    w->open_path(photo);
    QVERIFY(TA::settle(*w));
    QCOMPARE(TA::files(*w).size(), 12);
    // Numbers in names count as numbers. In plain text order img10, img11 and img12 would come
    // before img2, and img3 would be the sixth of twelve.
    QCOMPARE(TA::lbl_index(*w)->text(), QStringLiteral("3 / 12"));
    QCOMPARE(TA::lbl_dims(*w)->text(), QStringLiteral("1920 x 1080 x 24"));
    // 1234567 / 1024 = 1205.6318, shown with two decimals.
    QCOMPARE(TA::lbl_size(*w)->text(), QStringLiteral("1,205.63KB"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Tavrik Glimra - img3.jpg"));

    // The pushed image equals the current one, yet it counts as an edit: the modified state
    // follows the history and not a comparison of pixels.
    QVERIFY(TA::_history(*w).push(TA::image(*w)));
    TA::_update_ui(*w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Tavrik Glimra - img3.jpg *"));
    // Marks the current step as the stored one, which removes the star while the image itself
    // stays.
    TA::_history(*w).saved();
    TA::_update_ui(*w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Tavrik Glimra - img3.jpg"));

    // Deleted behind the program's back: the size goes, nothing fails.
    QVERIFY(QFile::remove(photo));
    // The size is asked from the disk on every refresh, so it empties now. The file list is not
    // scanned again, and the index stays at 3 of 12.
    TA::_update_ui(*w);
    QCOMPARE(TA::lbl_size(*w)->text(), QString());
    QCOMPARE(TA::lbl_index(*w)->text(), QStringLiteral("3 / 12"));
}

// Expected depths by pixel format. The padding byte of the 32-bit formats without alpha does not
// count, so they read 24, while formats with alpha read 32.
void TestShellWindow::bits_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("bits");
    QTest::newRow("32-bit RGB") << int(QImage::Format_RGB32) << 24;
    QTest::newRow("32-bit RGBX") << int(QImage::Format_RGBX8888) << 24;
    QTest::newRow("32-bit ARGB") << int(QImage::Format_ARGB32) << 32;
    QTest::newRow("32-bit premultiplied") << int(QImage::Format_ARGB32_Premultiplied) << 32;
    QTest::newRow("24-bit RGB") << int(QImage::Format_RGB888) << 24;
    QTest::newRow("8-bit grayscale") << int(QImage::Format_Grayscale8) << 8;
    QTest::newRow("8-bit indexed") << int(QImage::Format_Indexed8) << 8;
    QTest::newRow("one bit") << int(QImage::Format_Mono) << 1;
    QTest::newRow("64-bit with alpha") << int(QImage::Format_RGBA64) << 64;
    // The 64-bit format keeps its full storage size although its fourth channel is unused, unlike
    // RGB32 and RGBX8888 above.
    QTest::newRow("64-bit without alpha") << int(QImage::Format_RGBX64) << 64;
    QTest::newRow("16-bit RGB") << int(QImage::Format_RGB16) << 16;
}

void TestShellWindow::bits() {
    QFETCH(int, format);
    QFETCH(int, bits);
    // The picture goes straight into the history, because a file decoder might deliver another
    // format than the one asked for. Its pixels are uninitialised, which does no harm as just
    // format and size are read.
    TA::_history(*w).load(QImage(4, 3, QImage::Format(format)));
    QCOMPARE(TA::_bits(*w), bits);
    TA::_update_ui(*w);
    QCOMPARE(TA::lbl_dims(*w)->text(), QStringLiteral("4 x 3 x %1").arg(bits));
}

// Emits the view's signal with image coordinates instead of moving a mouse, so neither the zoom
// nor the window's position plays a part.
void TestShellWindow::pixel_readout() {
    const QString path = write_images(1, QSize(5, 4)).first();
    {
        // Replaces the written file with one that has a single known pixel at (2, 1) on white. PNG
        // is lossless, so exactly this colour comes back from the decoder.
        QImage img(5, 4, QImage::Format_RGB32);
        img.fill(Qt::white);
        img.setPixelColor(2, 1, QColor(7, 128, 255));
        QVERIFY(img.save(path));
    }
    w->open_path(path);
    QVERIFY(TA::settle(*w));
    QVERIFY(!TA::image(*w).isNull());

    Q_EMIT TA::view(*w)->mouseInfo(2, 1);
    QCOMPARE(TA::lbl_pos(*w)->text(), QStringLiteral("X : 2, Y : 1"));
    QCOMPARE(TA::lbl_rgb(*w)->text(), QStringLiteral("007, 128, 255"));
    // The same colour in hexadecimal with two digits per channel: 7 is 07, 128 is 80 and 255 is
    // ff.
    QCOMPARE(TA::swatch(*w)->styleSheet(),
             QStringLiteral("background:#0780ff; border:1px solid #999;"));

    // The colour comes from the working image, edits included.
    QImage edited = TA::image(*w);
    edited.setPixelColor(2, 1, QColor(0, 10, 200));
    QVERIFY(TA::_history(*w).push(edited));
    Q_EMIT TA::view(*w)->mouseInfo(2, 1);
    QCOMPARE(TA::lbl_rgb(*w)->text(), QStringLiteral("000, 010, 200"));
    // 0, 10 and 200 become 00, 0a and c8; a single digit must be padded or the colour would be
    // read wrongly.
    QCOMPARE(TA::swatch(*w)->styleSheet(),
             QStringLiteral("background:#000ac8; border:1px solid #999;"));

    // Outside the picture, on every side, the fields empty.
    for (const QPoint p : {QPoint(-1, 0), QPoint(0, -1), QPoint(5, 0), QPoint(0, 4)}) {
        // Fills the fields again in each round, so that the emptiness checked below comes from the
        // point of this round and not from an earlier one.
        Q_EMIT TA::view(*w)->mouseInfo(2, 1);
        Q_EMIT TA::view(*w)->mouseInfo(p.x(), p.y());
        QCOMPARE(TA::lbl_pos(*w)->text(), QString());
        QCOMPARE(TA::lbl_rgb(*w)->text(), QString());
        QCOMPARE(TA::swatch(*w)->styleSheet(), QString());
    }
    // The last valid pixel of a 5 x 4 picture. Together with (5, 0) and (0, 4) above it fixes the
    // limit as below the width and height.
    Q_EMIT TA::view(*w)->mouseInfo(4, 3);
    QCOMPARE(TA::lbl_pos(*w)->text(), QStringLiteral("X : 4, Y : 3"));
    // Without an image even (0, 0) lies outside, so no pixel may be read.
    TA::_clear_image(*w);
    Q_EMIT TA::view(*w)->mouseInfo(0, 0);
    QCOMPARE(TA::lbl_pos(*w)->text(), QString());
    QCOMPARE(TA::swatch(*w)->styleSheet(), QString());
}

// The window is shown before the file is opened, since the fitted scale depends on the size of the
// viewport.
void TestShellWindow::zoom_label() {
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->open_path(write_images(1).first());
    QVERIFY(TA::settle(*w));
    const double s = TA::view(*w)->scale_factor();
    // Makes sure that the picture was really shrunk; at 1.0 the label could show its 100% without
    // having been updated.
    QVERIFY(s < 1.0);
    QCOMPARE(TA::lbl_zoom(*w)->text(), format_zoom(s));
    TA::a_zin(*w)->trigger();
    // One zoom step multiplies the scale by 1.25.
    QCOMPARE(TA::lbl_zoom(*w)->text(), format_zoom(s * 1.25));
    // Sends a scale the view does not have, which separates the label from the view: a later
    // rewrite from the view's real scale would show. 12.5 rounds to the even 12.
    Q_EMIT TA::view(*w)->zoomChanged(0.125);
    QCOMPARE(TA::lbl_zoom(*w)->text(), QStringLiteral("12%"));
    // _update_ui never rewrites the zoom text.
    TA::_update_ui(*w);
    QCOMPARE(TA::lbl_zoom(*w)->text(), QStringLiteral("12%"));
    // With no picture left the label returns to its starting text.
    TA::_clear_image(*w);
    QCOMPARE(TA::lbl_zoom(*w)->text(), QStringLiteral("100%"));
}

// The first three status fields have two writers, the viewer and the browser. This checks that the
// current mode decides which one is heard, and that the viewer's labels stay hidden or shown
// through temporary messages.
void TestShellWindow::browser_status_only_in_list_mode() {
    // The browser may still report while the viewer is in front, for example when its folder is
    // read late; the viewer's texts must stay.
    Q_EMIT TA::browser(*w)->statusChanged(QStringLiteral("a"), QStringLiteral("b"),
                                          QStringLiteral("c"));
    QCOMPARE(TA::lbl_index(*w)->text(), QStringLiteral("0 / 0"));
    QCOMPARE(TA::lbl_dims(*w)->text(), QString());
    w->toggle_list(true);
    Q_EMIT TA::browser(*w)->statusChanged(QStringLiteral("a"), QStringLiteral("b"),
                                          QStringLiteral("c"));
    QCOMPARE(TA::lbl_index(*w)->text(), QStringLiteral("a"));
    QCOMPARE(TA::lbl_dims(*w)->text(), QStringLiteral("b"));
    QCOMPARE(TA::lbl_size(*w)->text(), QStringLiteral("c"));

    // A temporary message ending in list mode does not bring the zoom back.
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QVERIFY(TA::lbl_zoom(*w)->isHidden());
    // The bar hides its normal items for a message and brings items back by itself afterwards,
    // which could undo what list mode has hidden.
    w->statusBar()->showMessage(QStringLiteral("잠깐"), 3000);
    QVERIFY(TA::lbl_index(*w)->isHidden());
    w->statusBar()->clearMessage();
    QVERIFY(!TA::lbl_index(*w)->isHidden());
    for (QLabel* l : {TA::lbl_zoom(*w), TA::lbl_pos(*w), TA::swatch(*w), TA::lbl_rgb(*w)})
        QVERIFY(l->isHidden());

    // The viewer writes its own texts again, so the a, b and c of the browser must be gone: with
    // nothing open this is 0 / 0 and two empty fields.
    w->toggle_list(false);
    QCOMPARE(TA::lbl_index(*w)->text(), QStringLiteral("0 / 0"));
    QCOMPARE(TA::lbl_size(*w)->text(), QString());
    for (QLabel* l : {TA::lbl_zoom(*w), TA::lbl_pos(*w), TA::swatch(*w), TA::lbl_rgb(*w)})
        QVERIFY(!l->isHidden());
    w->statusBar()->showMessage(QStringLiteral("잠깐"), 3000);
    QVERIFY(TA::lbl_zoom(*w)->isHidden());
    w->statusBar()->clearMessage();
    QVERIFY(!TA::lbl_zoom(*w)->isHidden());

    // Refreshing during a message leaves the message uncovered, in view mode
    // and on the way back from list mode, and the zoom returns when it ends.
    w->statusBar()->showMessage(QStringLiteral("잠깐"), 3000);
    TA::_update_ui(*w);
    // Setting the label visible during a refresh would draw it over the message, so the refresh
    // has to leave this to the end of the message.
    QVERIFY(TA::lbl_zoom(*w)->isHidden());
    w->toggle_list(true);
    w->statusBar()->showMessage(QStringLiteral("잠깐"), 3000);
    w->toggle_list(false);
    QVERIFY(TA::lbl_zoom(*w)->isHidden());
    QVERIFY(!TA::lbl_pos(*w)->isHidden());
    w->statusBar()->clearMessage();
    QVERIFY(!TA::lbl_zoom(*w)->isHidden());
}

// Each row combines a way of starting with something done before the event loop gets its first
// turn, when the delayed parts of the window do not exist yet.
void TestShellWindow::later_parts_of_startup_data() {
    QTest::addColumn<bool>("shown");
    // What the user does before the event loop has run once.
    QTest::addColumn<QString>("at_once");
    // The bus thread of a real launch still asks for a tray host meanwhile.
    QTest::addColumn<bool>("bus_thread");
    QTest::newRow("shown") << true << QString() << false;
    QTest::newRow("started for the tray") << false << QString() << false;
    QTest::newRow("list mode at once") << true << "list" << false;
    QTest::newRow("quit at once") << true << "quit" << false;
    QTest::newRow("shown, bus thread asking") << true << QString() << true;
    QTest::newRow("quit at once, bus thread asking") << true << "quit" << true;
}

// The window postpones part of its construction until after the first paint. This checks that the
// postponed parts arrive by themselves exactly once, whatever the user did in the meantime.
void TestShellWindow::later_parts_of_startup() {
    QFETCH(bool, shown);
    QFETCH(QString, at_once);
    QFETCH(bool, bus_thread);
    // Joins when it goes out of scope, so the thread may run during the whole test but cannot
    // outlive it. The other rows get an empty thread object, whose destructor does nothing.
    const std::jthread bus = bus_thread ? preload_session_bus() : std::jthread();
    // The window sets it itself: none made earlier in this run may have left it.
    QApplication::setWindowIcon(QIcon());
    if (shown)
        w->show();
    if (at_once == QLatin1String("list")) {
        w->toggle_list(true);
        QVERIFY(qobject_cast<Browser*>(TA::stack(*w)->currentWidget()));
    } else if (at_once == QLatin1String("quit")) {
        w->quit_app();
    }

    // Nobody asks for them: the window builds them on its own.
    QVERIFY(TA::startup_finished(*w));
    QVERIFY(TA::updater(*w));
    // The application icon was emptied above, so the sizes can only come from the window's own
    // icon. Sizes are compared because icons have no equality.
    QCOMPARE(w->windowIcon().availableSizes(), logo_icon().availableSizes());
    // A window that is quitting must not put an icon into the tray afterwards, even though the
    // postponed work still runs to its end.
    QCOMPARE(TA::tray(*w)->isVisible(), at_once != QLatin1String("quit"));
    QCOMPARE(w->findChildren<QSystemTrayIcon*>().size(), 1);
    // Start-up must not show a window that was started for the tray.
    QCOMPARE(w->isVisible(), shown);

    // List mode makes the browser once, whenever it first comes.
    QCOMPARE(TA::stack(*w)->currentIndex(), at_once == QLatin1String("list") ? 1 : 0);
    // Leaves and enters list mode once more in every row, including those that never had it, so
    // that a second browser or a third page would be noticed. Page 0 is the viewer and page 1 the
    // browser.
    w->toggle_list(false);
    w->toggle_list(true);
    QCOMPARE(w->findChildren<Browser*>().size(), 1);
    QCOMPARE(TA::stack(*w)->count(), 2);
    QCOMPARE(TA::stack(*w)->currentWidget(), w->findChild<Browser*>());
}

// Walks through entering and leaving list mode: from a modified picture in edit mode, by repeated
// calls, by shortcut, and with nothing open.
void TestShellWindow::list_mode() {
    show_active();
    const QStringList paths = write_images(2);
    w->open_path(paths[1]);
    QVERIFY(TA::settle(*w));
    w->toggle_edit(true);
    // Gives the window an unsaved edit, so that losing it on the mode change would show in
    // modified().
    QVERIFY(TA::_history(*w).push(TA::image(*w)));
    QVERIFY(TA::a_edit(*w)->isChecked());

    // The command passes its new check state; list mode leaves edit mode
    // without dropping the edits.
    QSignalSpy status(TA::browser(*w), &Browser::statusChanged);
    // Triggering a checkable action flips its mark first and then passes the new state on, so the
    // handler gets true here.
    TA::a_list(*w)->trigger();
    QCOMPARE(TA::stack(*w)->currentIndex(), 1);
    QVERIFY(TA::a_list(*w)->isChecked());
    QVERIFY(!TA::a_edit(*w)->isChecked());
    QVERIFY(!TA::view(*w)->edit_mode());
    QVERIFY(TA::edit_tb(*w)->isHidden());
    QVERIFY(TA::modified(*w));
    // The browser shows the open folder with the current image selected, the
    // grid has the keys, and the first three fields carry the browser's texts.
    QVERIFY(paths_equal_folded(TA::folder(TA::browser(*w)), TA::folder(*w)));
    QCOMPARE(TA::browser(*w)->current_path(), paths[1]);
    QCOMPARE(QApplication::focusWidget(), TA::grid(TA::browser(*w)));
    QVERIFY(!status.isEmpty());
    // The browser may report several times while it fills, so the labels are compared with the
    // last report and not the first.
    QCOMPARE(TA::lbl_index(*w)->text(), status.last().at(0).toString());
    QCOMPARE(TA::lbl_dims(*w)->text(), status.last().at(1).toString());
    QCOMPARE(TA::lbl_size(*w)->text(), status.last().at(2).toString());

    // Asking again keeps list mode.
    w->toggle_list(true);
    // Passing true sets the mode instead of flipping it, so a second call must neither leave list
    // mode nor clear the mark.
    QCOMPARE(TA::stack(*w)->currentIndex(), 1);
    QVERIFY(TA::a_list(*w)->isChecked());

    QTest::keyClick(w.get(), Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(TA::stack(*w)->currentIndex(), 0);
    QVERIFY(!TA::a_list(*w)->isChecked());
    // The focus has to leave the hidden grid, or the plain keys of view mode would not reach the
    // window.
    QCOMPARE(QApplication::focusWidget(), w.get());
    QCOMPARE(TA::lbl_index(*w)->text(), QStringLiteral("2 / 2"));

    // With nothing open, list mode shows the Pictures folder.
    TA::_clear_image(*w);
    // Clearing the image leaves the file list and the folder behind. Both are emptied as well, so
    // that the browser has no folder to fall back on.
    TA::files(*w).clear();
    TA::folder(*w).clear();
    // Without an argument the call flips the mode: the first one enters and the one further down
    // leaves.
    w->toggle_list();
    QCOMPARE(TA::stack(*w)->currentIndex(), 1);
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    QVERIFY(!pictures.isEmpty());
    // Both sides are brought into the program's own path form and compared without regard to case,
    // so spelling differences between Qt and the program do not matter.
    QVERIFY2(paths_equal_folded(TA::folder(TA::browser(*w)), normalize_path(pictures)),
             qPrintable(TA::folder(TA::browser(*w))));
    w->toggle_list();
    QCOMPARE(TA::stack(*w)->currentIndex(), 0);
    QVERIFY(!TA::a_list(*w)->isChecked());
}

// Covers both ways from a card to the viewer, the browser's signal and the Enter key, and what
// happens to thumbnails still being decoded at that moment.
void TestShellWindow::open_from_browser() {
    show_active();
    const QStringList paths = write_images(3);
    // A folder path leads to list mode instead of opening a picture.
    w->open_path(dir->path());
    QCOMPARE(TA::stack(*w)->currentIndex(), 1);
    QVERIFY(TA::a_list(*w)->isChecked());
    // Confirms that work is really under way; otherwise the pause checked after the activation
    // would prove nothing.
    QVERIFY(TA::loading(TA::browser(*w)));
    Q_EMIT TA::browser(*w)->imageActivated(paths[2]);
    QCOMPARE(TA::stack(*w)->currentIndex(), 0);
    // View mode has the event loop to itself: the thumbnails wait for list mode.
    QVERIFY(!TA::loading(TA::browser(*w)));
    QVERIFY(TA::settle(*w));
    QVERIFY(!TA::loading(TA::browser(*w)));
    // Cards waiting for their thumbnails: decoded meanwhile or not yet begun.
    QCOMPARE(TA::_pending(TA::browser(*w)).size() + TA::_queue(TA::browser(*w)).size(), 3);
    QVERIFY(!TA::a_list(*w)->isChecked());
    QCOMPARE(w->current_path(), paths[2]);
    QCOMPARE(TA::lbl_index(*w)->text(), QStringLiteral("3 / 3"));

    // Enter on a card opens it and nothing else: the key must not go on to
    // the window, where it means full screen.
    show_active();
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        w->toggle_list(true);
        QListWidget* grid = TA::grid(TA::browser(*w));
        QTRY_VERIFY(grid->hasFocus());
        // The grid ends with p1, p2 and p3, so the last but one is p2. Counting from the end
        // leaves out whatever precedes the pictures.
        grid->setCurrentRow(grid->count() - 2);
        QTest::keyClick(grid, Qt::Key(key),
                        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QCOMPARE(TA::stack(*w)->currentIndex(), 0);
        QCOMPARE(w->current_path(), paths[1]);
        QVERIFY(!w->isFullScreen());
        // Puts p3 in front again, so that finding p2 in the next round can only come from the key
        // pressed in that round.
        w->open_path(paths[2]);
    }
}

void TestShellWindow::enter_on_a_card_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("return") << int(Qt::Key_Return);
    QTest::newRow("keypad enter") << int(Qt::Key_Enter);
}

// Presses the key right after the folder was opened, without waiting for thumbnails or for a focus
// change: the cards and the focus must be there as soon as open_path returns.
void TestShellWindow::enter_on_a_card() {
    QFETCH(int, key);
    show_active();
    const QStringList paths = write_images(3);
    w->open_path(dir->path());
    QListWidget* grid = TA::grid(TA::browser(*w));
    // The last row is p3, the third of the written pictures.
    grid->setCurrentRow(grid->count() - 1);
    QCOMPARE(QApplication::focusWidget(), grid);
    QTest::keyClick(grid, Qt::Key(key));
    QCOMPARE(TA::stack(*w)->currentIndex(), 0);
    QCOMPARE(w->current_path(), paths[2]);
    // The key that opened the card goes no further.
    QVERIFY(!w->isFullScreen());
}

// Every row starts from the second of four pictures at twice the fitted scale and names what a
// single key press should leave behind.
void TestShellWindow::keys_in_view_mode_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("mods");
    QTest::addColumn<int>("index");     // after starting on the second of four
    QTest::addColumn<QString>("scale"); // what becomes of a zoom of 2 x fit
    QTest::addColumn<bool>("full");
    const int none = Qt::NoModifier;
    // From index 1 a step forward gives 2, a step back or Home gives 0, and End gives 3. For these
    // rows the scale column is not compared, because a newly shown picture is fitted again.
    QTest::newRow("right") << int(Qt::Key_Right) << none << 2 << "same" << false;
    QTest::newRow("down") << int(Qt::Key_Down) << none << 2 << "same" << false;
    QTest::newRow("page down") << int(Qt::Key_PageDown) << none << 2 << "same" << false;
    QTest::newRow("space") << int(Qt::Key_Space) << none << 2 << "same" << false;
    QTest::newRow("left") << int(Qt::Key_Left) << none << 0 << "same" << false;
    QTest::newRow("up") << int(Qt::Key_Up) << none << 0 << "same" << false;
    QTest::newRow("page up") << int(Qt::Key_PageUp) << none << 0 << "same" << false;
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << none << 0 << "same" << false;
    QTest::newRow("home") << int(Qt::Key_Home) << none << 0 << "same" << false;
    QTest::newRow("end") << int(Qt::Key_End) << none << 3 << "same" << false;
    QTest::newRow("plus") << int(Qt::Key_Plus) << none << 1 << "in" << false;
    // Keypad keys arrive with a modifier of their own, which must not keep them from being
    // recognised.
    QTest::newRow("keypad plus") << int(Qt::Key_Plus) << int(Qt::KeypadModifier) << 1 << "in"
                                 << false;
    QTest::newRow("equal") << int(Qt::Key_Equal) << none << 1 << "in" << false;
    QTest::newRow("minus") << int(Qt::Key_Minus) << none << 1 << "out" << false;
    QTest::newRow("underscore") << int(Qt::Key_Underscore) << none << 1 << "out" << false;
    QTest::newRow("asterisk") << int(Qt::Key_Asterisk) << none << 1 << "actual" << false;
    QTest::newRow("zero") << int(Qt::Key_0) << none << 1 << "actual" << false;
    QTest::newRow("slash") << int(Qt::Key_Slash) << none << 1 << "fit" << false;
    QTest::newRow("return") << int(Qt::Key_Return) << none << 1 << "same" << true;
    QTest::newRow("enter") << int(Qt::Key_Enter) << none << 1 << "same" << true;
    // The key code alone decides.
    QTest::newRow("shift right") << int(Qt::Key_Right) << int(Qt::ShiftModifier) << 2 << "same"
                                 << false;
    QTest::newRow("alt home") << int(Qt::Key_Home) << int(Qt::AltModifier) << 0 << "same" << false;
    // A key without a meaning changes neither picture nor zoom nor full screen.
    QTest::newRow("other key") << int(Qt::Key_A) << none << 1 << "same" << false;
    // While rotating is enabled its shortcut wins over stepping.
    QTest::newRow("ctrl left rotates")
        << int(Qt::Key_Left) << int(Qt::ControlModifier) << 1 << "any" << false;
}

// Prepares the same state for each row, sends the key to the window and compares index, full
// screen, rotation and scale, in this order.
void TestShellWindow::keys_in_view_mode() {
    QFETCH(int, key);
    QFETCH(int, mods);
    QFETCH(int, index);
    QFETCH(QString, scale);
    QFETCH(bool, full);

    show_active();
    const QStringList paths = write_images(4);
    w->open_path(paths[1]);
    QVERIFY(TA::settle(*w));
    QCOMPARE(TA::index(*w), 1);
    const double fit = fit_scale(TA::view(*w)->viewport()->size(), QSizeF(BIG));
    // The fitted scale must stay clear of 1.0, or the rows for actual size and for fitting would
    // expect the same value.
    QVERIFY(fit < 0.9);
    // Moves away from the fitted scale, so that a key that fits again can be told from one that
    // does nothing.
    TA::view(*w)->zoom(2.0);
    const double before = TA::view(*w)->scale_factor();
    QSignalSpy rotated(TA::a_rotl(*w), &QAction::triggered);

    QTest::keyClick(w.get(), Qt::Key(key), Qt::KeyboardModifiers(mods));
    QCOMPARE(TA::index(*w), index);
    QCOMPARE(w->isFullScreen(), full);
    // Just one row uses Ctrl. In the others a rotation would mean that a shortcut took the key.
    QCOMPARE(rotated.size(), mods == int(Qt::ControlModifier) ? 1 : 0);
    if (index != 1)
        return; // a new image was fitted
    // The steps in and out are reciprocal, 1.25 x 0.8 = 1, so one of each returns to the same
    // scale. The rotation row says any and matches none of the branches.
    const double s = TA::view(*w)->scale_factor();
    if (scale == QLatin1String("same"))
        QCOMPARE(s, before);
    else if (scale == QLatin1String("in"))
        QCOMPARE(s, before * 1.25);
    else if (scale == QLatin1String("out"))
        QCOMPARE(s, before * 0.8);
    else if (scale == QLatin1String("actual"))
        QCOMPARE(s, 1.0);
    else if (scale == QLatin1String("fit"))
        QCOMPARE(s, fit);
}

// In list mode the viewer's plain keys must do nothing to the hidden picture. The second half
// covers the opposite case, a shortcut that is disabled and so leaves its key to the window.
void TestShellWindow::keys_pass_through_in_list_mode() {
    show_active();
    const QStringList paths = write_images(3);
    w->open_path(paths[1]);
    QVERIFY(TA::settle(*w));
    // A scale other than the fitted one, so that the slash key, which fits, could not go
    // unnoticed.
    TA::view(*w)->zoom(2.0);
    const double before = TA::view(*w)->scale_factor();
    w->toggle_list(true);
    // Keys that reach the window itself; on the grid, Enter opens the card.
    w->setFocus();
    for (Qt::Key k : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Home, Qt::Key_End, Qt::Key_Plus,
                      Qt::Key_0, Qt::Key_Slash, Qt::Key_Return}) {
        // Sent by hand instead of with keyClick, because the accepted flag of the event is needed.
        // A key event starts out accepted, so the window must have ignored it explicitly.
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(w.get(), &press);
        QVERIFY(!press.isAccepted());
    }
    QCOMPARE(TA::index(*w), 1);
    QCOMPARE(TA::view(*w)->scale_factor(), before);
    QVERIFY(!w->isFullScreen());
    QCOMPARE(TA::stack(*w)->currentIndex(), 1);

    // With rotating disabled, Ctrl+Left falls through to stepping in view mode.
    w->toggle_list(false);
    // Overwrites the second picture with bytes that do not decode. Without an image the rotate
    // commands become disabled once the file is loaded again.
    test::write_bytes(dir->path(), QStringLiteral("p2.png"), "broken");
    w->load_index(1);
    QVERIFY(TA::settle(*w));
    QVERIFY(!TA::a_rotl(*w)->isEnabled());
    QSignalSpy rotated(TA::a_rotl(*w), &QAction::triggered);
    // A disabled action does not take its key, so the press arrives as an ordinary Left and steps
    // from index 1 to 0.
    QTest::keyClick(w.get(), Qt::Key_Left, Qt::ControlModifier);
    QCOMPARE(TA::index(*w), 0);
    QCOMPARE(rotated.size(), 0);
}

// The actions belong to the window and not just to the toolbars. So their shortcuts must work with
// the bars hidden and from the card grid, but not while an action is disabled.
void TestShellWindow::shortcuts_everywhere_and_only_when_enabled() {
    show_active();
    // Nothing open: the image commands are disabled and do not react.
    QSignalSpy copied(TA::a_copy(*w), &QAction::triggered);
    QSignalSpy edited(TA::a_edit(*w), &QAction::triggered);
    QTest::keyClick(w.get(), Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(w.get(), Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(copied.size(), 0);
    QCOMPARE(edited.size(), 0);

    w->open_path(write_images(2).first());
    QVERIFY(TA::settle(*w));
    // Full screen hides both toolbars, yet the shortcuts still work.
    QTest::keyClick(w.get(), Qt::Key_F11);
    QVERIFY(w->isFullScreen());
    QVERIFY(TA::main_tb(*w)->isHidden());
    QTest::keyClick(w.get(), Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(edited.size(), 1);
    QVERIFY(TA::a_edit(*w)->isChecked());
    QVERIFY(TA::view(*w)->edit_mode());
    // Edit mode is on, yet its toolbar waits until full screen ends.
    QVERIFY(TA::edit_tb(*w)->isHidden());

    // List mode while full screen, through its shortcut.
    QTest::keyClick(w.get(), Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(TA::stack(*w)->currentIndex(), 1);
    // Entering list mode by shortcut does not end full screen; the reverse case, starting full
    // screen from list mode, is covered by full_screen.
    QVERIFY(w->isFullScreen());
    // The card grid has the keys now; the window's shortcuts still reach it.
    QCOMPARE(QApplication::focusWidget(), TA::grid(TA::browser(*w)));
    QTest::keyClick(TA::grid(TA::browser(*w)), Qt::Key_F11);
    QVERIFY(!w->isFullScreen());
    // F11 pressed in the grid ended full screen but left the mode alone.
    QCOMPARE(TA::stack(*w)->currentIndex(), 1);
    // Escape from the grid leaves list mode.
    QTest::keyClick(TA::grid(TA::browser(*w)), Qt::Key_Escape);
    QCOMPARE(TA::stack(*w)->currentIndex(), 0);
}

// Escape undoes one thing at a time: full screen with its slideshow first, then edit mode or list
// mode. Each part below builds two layers and takes them off again.
void TestShellWindow::escape_priority() {
    show_active();
    // Starts maximized, so that leaving full screen has a state to restore other than the normal
    // one.
    w->showMaximized();
    QTRY_VERIFY(w->isMaximized());
    const QStringList paths = write_images(3);
    w->open_path(paths[0]);
    QVERIFY(TA::settle(*w));

    // One Escape ends a full-screen slideshow and full screen together.
    w->toggle_slideshow(true);
    // The slideshow switched to full screen by itself, which gives the single key press two things
    // to end.
    QVERIFY(TA::slide_timer(*w)->isActive());
    QVERIFY(w->isFullScreen());
    QTest::keyClick(w.get(), Qt::Key_Escape);
    QVERIFY(!TA::slide_timer(*w)->isActive());
    QVERIFY(!TA::a_slide(*w)->isChecked());
    QVERIFY(!w->isFullScreen());
    // showNormal() alone would lose the maximized state here.
    QVERIFY(w->isMaximized());

    // Full screen goes before edit mode; then edit mode goes.
    w->toggle_edit(true);
    w->toggle_fullscreen();
    QVERIFY(TA::edit_tb(*w)->isHidden());
    QTest::keyClick(w.get(), Qt::Key_Escape);
    QVERIFY(!w->isFullScreen());
    QVERIFY(TA::a_edit(*w)->isChecked());
    // The edit toolbar comes back because edit mode outlived full screen, and it is hidden for
    // good by the second key press.
    QVERIFY(!TA::edit_tb(*w)->isHidden());
    QTest::keyClick(w.get(), Qt::Key_Escape);
    QVERIFY(!TA::a_edit(*w)->isChecked());
    QVERIFY(!TA::view(*w)->edit_mode());
    QVERIFY(TA::edit_tb(*w)->isHidden());

    // Full screen goes before list mode; then list mode goes.
    w->toggle_fullscreen();
    // This order matters: going full screen from list mode would return to the viewer, so list
    // mode is entered second.
    w->toggle_list(true);
    QTest::keyClick(w.get(), Qt::Key_Escape);
    QVERIFY(!w->isFullScreen());
    QCOMPARE(TA::stack(*w)->currentIndex(), 1);
    // Sent directly so that the accepted flag can be read: the key that leaves list mode must
    // count as used.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w.get(), &esc);
    QVERIFY(esc.isAccepted());
    QCOMPARE(TA::stack(*w)->currentIndex(), 0);
    QVERIFY(!TA::a_list(*w)->isChecked());

    // With nothing left to leave, Escape is still consumed and changes nothing.
    QKeyEvent idle(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w.get(), &idle);
    QVERIFY(idle.isAccepted());
    QCOMPARE(TA::stack(*w)->currentIndex(), 0);
    QVERIFY(w->isMaximized());
}

// Switches back and forth from several starting states and checks the bars, the mode, the fitted
// or chosen zoom, and a message that spans the change.
void TestShellWindow::full_screen() {
    show_active();
    // The remembered state must be not maximized here; escape_priority covers the other one.
    w->showNormal();
    const QStringList paths = write_images(2);
    w->open_path(paths[0]);
    QVERIFY(TA::settle(*w));
    w->toggle_list(true);
    // Read while list mode is in front, as the reference for the return to the same window size.
    const double windowed_fit = TA::view(*w)->scale_factor();

    TA::a_full(*w)->trigger();
    QVERIFY(w->isFullScreen());
    QVERIFY(!TA::_was_maximized(*w));
    QVERIFY(TA::main_tb(*w)->isHidden());
    QVERIFY(TA::edit_tb(*w)->isHidden());
    QVERIFY(w->statusBar()->isHidden());
    // Full screen shows the picture, so starting it in list mode goes back to the viewer.
    QCOMPARE(TA::stack(*w)->currentIndex(), 0);
    QVERIFY(!TA::a_list(*w)->isChecked());
    // A fitted image is fitted again to the new size on the next pass.
    QTRY_COMPARE(TA::view(*w)->scale_factor(),
                 fit_scale(TA::view(*w)->viewport()->size(), QSizeF(BIG)));

    TA::a_full(*w)->trigger();
    QVERIFY(!w->isFullScreen());
    QVERIFY(!w->isMaximized());
    QVERIFY(!TA::main_tb(*w)->isHidden());
    QVERIFY(TA::edit_tb(*w)->isHidden());
    QVERIFY(!w->statusBar()->isHidden());
    // The refit waits for the new layout, hence the retry instead of a direct comparison.
    QTRY_COMPARE(TA::view(*w)->scale_factor(), windowed_fit);

    // A zoom survives the change.
    TA::view(*w)->zoom(1.25);
    const double zoomed = TA::view(*w)->scale_factor();
    w->toggle_fullscreen();
    QVERIFY(w->isFullScreen());
    // Zero-delay timers run in order: once this one has run, so has the refit.
    bool passed = false;
    // The comparison after this expects no change, so a retry would pass at once, even before a
    // wrong refit. Waiting for a timer started after the switch makes sure that the refit had its
    // turn.
    QTimer::singleShot(0, w.get(), [&] { passed = true; });
    QTRY_VERIFY(passed);
    QCOMPARE(TA::view(*w)->scale_factor(), zoomed);
    // Zooming ended fit mode, and the switch must not bring it back.
    QVERIFY(!TA::view(*w)->fit_mode());
    w->toggle_fullscreen();

    // A double-click on the canvas switches.
    Q_EMIT TA::view(*w)->doubleClicked();
    QVERIFY(w->isFullScreen());
    Q_EMIT TA::view(*w)->doubleClicked();
    QVERIFY(!w->isFullScreen());

    // A message that starts while the bar is hidden stays uncovered once the
    // bar is back, and the labels return when it ends.
    w->toggle_fullscreen();
    // The window is in full screen at this point, so the bar is hidden and its labels cannot be
    // hidden by the usual route.
    w->statusBar()->showMessage(QStringLiteral("잠깐"), 3000);
    w->toggle_fullscreen();
    QVERIFY(!w->statusBar()->isHidden());
    for (QLabel* l : {TA::lbl_index(*w), TA::lbl_dims(*w), TA::lbl_size(*w), TA::lbl_zoom(*w)})
        QVERIFY(!l->isVisible());
    // isVisible() is right here, unlike in the tests with an unshown window, since the window and
    // its bar are both on screen.
    w->statusBar()->clearMessage();
    for (QLabel* l : {TA::lbl_index(*w), TA::lbl_dims(*w), TA::lbl_size(*w), TA::lbl_zoom(*w)})
        QVERIFY(l->isVisible());
}

// Checks the real timer's settings first, then lets it run fast enough for a test and records the
// pictures it steps through.
void TestShellWindow::slideshow_order() {
    show_active();
    const QStringList paths = write_images(3, QSize(16, 16));
    w->open_path(paths[0]);
    QVERIFY(TA::settle(*w));
    QCOMPARE(TA::slide_timer(*w)->interval(), SLIDE_INTERVAL_MS);
    QVERIFY(!TA::slide_timer(*w)->isSingleShot());
    QVERIFY(!TA::slide_timer(*w)->isActive());

    // The real timer, shortened, drives the steps; record what each one showed.
    QList<int> shown{TA::index(*w) + 1};
    // Slots run in the order they were connected. The window connected its own when it was built,
    // so the step is already done when this one reads the index.
    connect(TA::slide_timer(*w), &QTimer::timeout, w.get(), [&] {
        // Stops recording at four entries, since the timer goes on ticking and a fifth would spoil
        // the comparison.
        if (shown.size() < 4)
            shown << TA::index(*w) + 1;
    });
    // Set before the start, which also shows that starting the slideshow uses the timer's own
    // interval and does not set it anew.
    TA::slide_timer(*w)->setInterval(5);
    TA::a_slide(*w)->trigger();
    QVERIFY(TA::a_slide(*w)->isChecked());
    QVERIFY(TA::slide_timer(*w)->isActive());
    QVERIFY(w->isFullScreen());
    QTRY_COMPARE(shown.size(), 4);
    // The starting picture, two steps, then the wrap from the last back to the first.
    QCOMPARE(shown, (QList<int>{1, 2, 3, 1}));
}

// Covers the slideshow switch from its outer conditions: nothing open, list mode in front, full
// screen ended separately, and repeated calls.
void TestShellWindow::slideshow_switch() {
    show_active();
    // Nothing to show: the slideshow stays off and unchecked.
    w->toggle_slideshow(true);
    QVERIFY(!TA::slide_timer(*w)->isActive());
    // The check mark must be taken back as well, or the command would look active with no timer
    // running.
    QVERIFY(!TA::a_slide(*w)->isChecked());
    QVERIFY(!w->isFullScreen());

    const QStringList paths = write_images(2, QSize(16, 16));
    w->open_path(paths[0]);
    QVERIFY(TA::settle(*w));
    w->toggle_list(true);
    QTest::keyClick(w.get(), Qt::Key_F5);
    QVERIFY(TA::slide_timer(*w)->isActive());
    QVERIFY(TA::a_slide(*w)->isChecked());
    // The slideshow needs the viewer, so starting it leaves list mode before going to full screen.
    QCOMPARE(TA::stack(*w)->currentIndex(), 0);
    QVERIFY(w->isFullScreen());

    // F11 leaves full screen while the slideshow goes on; F5 then stops it.
    QTest::keyClick(w.get(), Qt::Key_F11);
    QVERIFY(!w->isFullScreen());
    // Only Escape ends both together; F11 concerns the window state alone.
    QVERIFY(TA::slide_timer(*w)->isActive());
    QTest::keyClick(w.get(), Qt::Key_F5);
    QVERIFY(!TA::slide_timer(*w)->isActive());
    QVERIFY(!TA::a_slide(*w)->isChecked());
    QVERIFY(!w->isFullScreen());

    // Stopping in full screen stays in full screen; asking twice is harmless.
    w->toggle_slideshow(true);
    w->toggle_slideshow(true);
    // A second start must leave the timer running, not flip it off.
    QVERIFY(TA::slide_timer(*w)->isActive());
    w->toggle_slideshow(false);
    QVERIFY(!TA::slide_timer(*w)->isActive());
    QVERIFY(!TA::a_slide(*w)->isChecked());
    QVERIFY(w->isFullScreen());
    // Without an argument the current state is flipped, and it was off.
    w->toggle_slideshow();
    QVERIFY(TA::slide_timer(*w)->isActive());
    QVERIFY(TA::a_slide(*w)->isChecked());
}

// Drops go to child widgets, as a user would aim them, and must find their way to the window. The
// checks follow the opened path and the action reported back to the source.
void TestShellWindow::drops() {
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    const QStringList paths = write_images(3, QSize(16, 16));
    QDir(dir->path()).mkdir(QStringLiteral("sub"));
    // Qt's own form with forward slashes, to which the window's folder is converted before it is
    // compared below.
    const QString sub = QDir(dir->path()).absoluteFilePath(QStringLiteral("sub"));
    test::write_image(sub, QStringLiteral("s.png"), QSize(16, 16));

    // Several files over the canvas: only the first opens.
    QMimeData files;
    // The second picture comes first in the list, so opening the first URL cannot be confused with
    // opening the first file of the folder.
    files.setUrls({QUrl::fromLocalFile(paths[1]), QUrl::fromLocalFile(paths[0]),
                   QUrl::fromLocalFile(paths[2])});
    DropResult r = drag_and_drop(TA::view(*w)->viewport(), files);
    QVERIFY(r.entered);
    QCOMPARE(w->current_path(), paths[1]);
    // The other two are in the list because they share the folder, not because they were dropped.
    QCOMPARE(TA::files(*w).size(), 3);
    // The source must never take the drop for a move and delete its file.
    QVERIFY(r.dropped);
    QCOMPARE(r.action, Qt::CopyAction);
    // This source offers a move and nothing else. Refusing the drop is fine, and so is accepting
    // it with another answer; reporting a move is not.
    r = drag_and_drop(TA::view(*w)->viewport(), files, Qt::MoveAction);
    QVERIFY(!r.dropped || r.action != Qt::MoveAction);
    QCOMPARE(w->current_path(), paths[1]);
    // A source that proposes a move hears "copy" from the first stage on.
    {
        // Confirms that Shift really makes a move the proposed action on this platform; if it did
        // not, the copy answers checked next would prove nothing.
        QDragEnterEvent probe(QPoint(), Qt::CopyAction | Qt::MoveAction, &files, Qt::LeftButton,
                              Qt::ShiftModifier);
        QCOMPARE(probe.proposedAction(), Qt::MoveAction);
    }
    r = drag_and_drop(TA::view(*w)->viewport(), files, Qt::CopyAction | Qt::MoveAction,
                      Qt::ShiftModifier);
    QVERIFY(r.dropped);
    // Each stage is compared, since a source may act on an earlier answer than the final one.
    QCOMPARE(r.enter_action, Qt::CopyAction);
    QCOMPARE(r.move_action, Qt::CopyAction);
    QCOMPARE(r.action, Qt::CopyAction);

    // Web links first: the first local file still opens; only web links do nothing.
    QMimeData mixed;
    mixed.setUrls(
        {QUrl(QStringLiteral("https://example.com/a.png")), QUrl::fromLocalFile(paths[2])});
    drag_and_drop(TA::view(*w)->viewport(), mixed);
    QCOMPARE(w->current_path(), paths[2]);
    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.com/a.png"))});
    drag_and_drop(TA::view(*w)->viewport(), web);
    // Still the picture of the drop before: a remote URL is neither opened nor does it clear the
    // viewer.
    QCOMPARE(w->current_path(), paths[2]);

    // A folder, dropped on the status bar, opens in list mode.
    QMimeData folder;
    folder.setUrls({QUrl::fromLocalFile(sub)});
    r = drag_and_drop(w->statusBar(), folder);
    QVERIFY(r.entered);
    QCOMPARE(TA::stack(*w)->currentIndex(), 1);
    // The window may hold the path with the platform's separators, so it is converted back first.
    QCOMPARE(QDir::fromNativeSeparators(TA::folder(*w)), sub);
    // The card grid lets a dropped file through to the window too.
    QMimeData one;
    one.setUrls({QUrl::fromLocalFile(paths[0])});
    // List mode is still in front from the folder drop, so the grid is really on screen and could
    // have kept the drag for itself.
    r = drag_and_drop(TA::grid(TA::browser(*w))->viewport(), one);
    QVERIFY(r.entered);
    QCOMPARE(w->current_path(), paths[0]);

    // A drag without URLs is refused.
    QMimeData text;
    // A valid path, but as plain text: what counts is the kind of data, not whether it could be
    // read as a file name.
    text.setText(paths[0]);
    r = drag_and_drop(w.get(), text);
    QVERIFY(!r.entered);
    QVERIFY(!r.dropped);
}

void TestShellWindow::help_box() {
    // Has to exist before the entry is triggered, because the box is modal and trigger() does not
    // return until it is answered.
    test::ModalAnswerer answerer;
    const QList<QAction*> menu = TA::more_menu(*w)->actions();
    // Guards the fixed position: if entries move, the test fails here instead of opening some
    // other box.
    QCOMPARE(menu[8]->text(), QStringLiteral("단축키 도움말"));
    menu[8]->trigger();
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes[0].title, QStringLiteral("단축키"));
    QCOMPARE(answerer.boxes[0].text, help_text());
    QCOMPARE(answerer.boxes[0].icon, QMessageBox::Information);
}

// Looks first for keys claimed twice, which Qt would treat as ambiguous and answer with neither
// action, and then follows the two ways to leave with unsaved edits.
void TestShellWindow::quit_and_close_keys() {
#ifdef Q_OS_WIN
    QSKIP("the Linux desktop keys");
#else
    // No two actions of the window share a key.
    QMap<QString, int> uses;
    for (QAction* a : w->findChildren<QAction*>())
        for (const QKeySequence& k : a->shortcuts())
            ++uses[k.toString(QKeySequence::PortableText)];
    // The message is the key itself, so a failure names the doubled shortcut.
    for (auto it = uses.cbegin(); it != uses.cend(); ++it)
        QVERIFY2(it.value() == 1, qPrintable(it.key()));
    QCOMPARE(uses.value(QStringLiteral("Ctrl+Q")), 1);
    QCOMPARE(uses.value(QStringLiteral("Ctrl+W")), 1);

    // With unsaved edits each asks the one question; declining keeps the window.
    w->open_path(write_images(1).first());
    QVERIFY(TA::settle(*w));
    // Mirroring gives an unsaved edit, without which closing would ask nothing.
    QVERIFY(TA::_history(*w).push(TA::image(*w).mirrored()));
    QSignalSpy quits(TA::a_quit(*w), &QAction::triggered);
    QSignalSpy closes(TA::a_close_window(*w), &QAction::triggered);
    for (int key : {Qt::Key_Q, Qt::Key_W}) {
        // A new answerer for each key starts with an empty record, so exactly one title must
        // appear per round. It answers Cancel, which declines.
        test::ModalAnswerer answerer(QMessageBox::Cancel);
        show_active();
        QTest::keyClick(w.get(), Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(answerer.box_titles(), QStringList{QStringLiteral("Tavrik Glimra")});
        // The expected count is 1 in both rounds: Ctrl+Q triggers it in the first, and Ctrl+W must
        // not add to it in the second.
        QCOMPARE(quits.size(), 1);
        QCOMPARE(closes.size(), key == Qt::Key_W ? 1 : 0);
        QVERIFY(w->isVisible());
        // Declining has to take the quitting state back, or the next ordinary close would be
        // handled as a quit.
        QVERIFY(!TA::_quitting(*w));
    }
#endif
}

// Walks over all child widgets instead of a fixed list, so a new control without a name fails by
// itself, and the count at the end catches controls the walk missed.
void TestShellWindow::accessible_names() {
    // What a screen reader announces for every control a user can reach; the
    // hidden edit toolbar's are made once start-up has finished.
    QVERIFY(TA::startup_finished(*w));
    // Brings the browser in, so that its buttons, slider, tree and grid are among the children
    // searched below.
    w->toggle_list(true);
    int checked = 0;
    for (QWidget* c : w->findChildren<QWidget*>()) {
        // Scroll bars and header views derive from the same base classes but are parts of other
        // controls, so they are not asked for a name of their own.
        const bool control =
            qobject_cast<QAbstractButton*>(c) ||
            (qobject_cast<QAbstractSlider*>(c) && !qobject_cast<QScrollBar*>(c)) ||
            (qobject_cast<QAbstractItemView*>(c) && !qobject_cast<QHeaderView*>(c));
        if (!control)
            continue;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(c);
        QVERIFY(face);
        // The name is trimmed, so blanks do not count as one. The class and tooltip in the message
        // tell which control failed.
        QVERIFY2(!face->text(QAccessible::Name).trimmed().isEmpty(),
                 qPrintable(QStringLiteral("%1 %2").arg(
                     QString::fromLatin1(c->metaObject()->className()), c->toolTip())));
        ++checked;
    }
    // 22 is the number of commands in toolbar_actions, the 1 is the more button, and the sum is
    // 33. A change here means that controls were added or removed and the sum needs adjusting.
    QCOMPARE(checked, 22 + 1 + 5 + 3 + 2); // and the two toolbars' overflow buttons
    // The same lookup as in the loop, for a few controls whose exact wording matters and not just
    // its presence.
    auto name = [](QWidget* c) {
        return QAccessible::queryAccessibleInterface(c)->text(QAccessible::Name);
    };
    QCOMPARE(name(TA::b_up(TA::browser(*w))), QStringLiteral("상위 폴더 (Backspace)"));
    QCOMPARE(name(TA::slider(TA::browser(*w))), QStringLiteral("썸네일 크기"));
    QCOMPARE(name(TA::tree(TA::browser(*w))), QStringLiteral("폴더 트리"));
    QCOMPARE(name(TA::grid(TA::browser(*w))), QStringLiteral("썸네일 목록"));
    QCOMPARE(name(TA::main_tb(*w)->widgetForAction(TA::a_more(*w))), QStringLiteral("더보기"));
}

GLIMRA_TEST_MAIN(TestShellWindow)
#include "test_shell_window.moc"
