// The main window's commands, status bar, view modes, keys and drops.
#include "test_support.h"

#include "app/main_window.h"
#include "app/settings.h"
#include "app/texts.h"
#include "branding/icons.h"
#include "browser/browser.h"
#include "viewer/image_view.h"
#include "viewer/paths.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <memory>

using namespace glimra;

namespace {

// Big enough that fitting shrinks it in the default window.
const QSize BIG(1600, 1200);

QMap<QString, QAction*> toolbar_actions(MainWindow& w) {
    return {
        {"a_open", w.a_open},       {"a_list", w.a_list},
        {"a_full", w.a_full},       {"a_slide", w.a_slide},
        {"a_rotl", w.a_rotl},       {"a_rotr", w.a_rotr},
        {"a_zout", w.a_zout},       {"a_zin", w.a_zin},
        {"a_actual", w.a_actual},   {"a_fit", w.a_fit},
        {"a_copy", w.a_copy},       {"a_del", w.a_del},
        {"a_rename", w.a_rename},   {"a_edit", w.a_edit},
        {"a_capture", w.a_capture}, {"a_crop", w.a_crop},
        {"a_mosaic", w.a_mosaic},   {"a_blur", w.a_blur},
        {"a_undo", w.a_undo},       {"a_save", w.a_save},
        {"a_saveas", w.a_saveas},   {"a_edit_close", w.a_edit_close},
    };
}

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
    bool entered = false;
    bool dropped = false;
    Qt::DropAction action = Qt::IgnoreAction;
};

DropResult drag_and_drop(QWidget* target, const QMimeData& data,
                         Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction) {
    DropResult r;
    const QPoint pos = target->rect().center();
    QDragEnterEvent enter(pos, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    r.entered = enter.isAccepted();
    if (!r.entered)
        return r;
    QDragMoveEvent move(pos, actions, &data, Qt::LeftButton, Qt::NoModifier);
    move.setDropAction(enter.dropAction());
    move.setAccepted(true);
    QApplication::sendEvent(target, &move);
    if (!move.isAccepted())
        return r;
    QDropEvent drop(pos, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    r.dropped = drop.isAccepted();
    r.action = drop.dropAction();
    return r;
}

} // namespace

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

    void list_mode();
    void open_from_browser();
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

private:
    QStringList write_images(int n, QSize size = BIG);
    void show_active();

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<MainWindow> w;
};

void TestShellWindow::init() {
    app_settings()->clear();
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    w = std::make_unique<MainWindow>();
}

void TestShellWindow::cleanup() {
    w.reset();
    dir.reset();
}

QStringList TestShellWindow::write_images(int n, QSize size) {
    QStringList paths;
    for (int i = 1; i <= n; ++i)
        paths << test::write_image(dir->path(), QStringLiteral("p%1.png").arg(i), size,
                                   QColor::fromHsv(i * 40 % 360, 200, 200));
    return paths;
}

void TestShellWindow::show_active() {
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
}

void TestShellWindow::toolbars_and_menu() {
    // The main toolbar: seven groups, six separators, none at either end.
    const QList<QAction*> expected_main = {
        w->a_open, nullptr,      w->a_list, w->a_full, w->a_slide,  nullptr,
        w->a_rotl, w->a_rotr,    nullptr,   w->a_zout, w->a_zin,    w->a_actual,
        w->a_fit,  nullptr,      w->a_copy, w->a_del,  w->a_rename, nullptr,
        w->a_edit, w->a_capture, nullptr,   w->a_more,
    };
    const QList<QAction*> main = w->main_tb->actions();
    QCOMPARE(main.size(), expected_main.size());
    for (qsizetype i = 0; i < main.size(); ++i) {
        if (expected_main[i])
            QCOMPARE(main[i], expected_main[i]);
        else
            QVERIFY2(main[i]->isSeparator(), qPrintable(QString::number(i)));
    }
    QCOMPARE(w->main_tb->objectName(), QStringLiteral("main"));
    QCOMPARE(w->main_tb->windowTitle(), QStringLiteral("메인"));
    QVERIFY(!w->main_tb->isMovable());
    QCOMPARE(w->main_tb->iconSize(), QSize(26, 26));
    QCOMPARE(w->main_tb->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    QCOMPARE(w->toolBarArea(w->main_tb), Qt::TopToolBarArea);

    auto* more = qobject_cast<QToolButton*>(w->main_tb->widgetForAction(w->a_more));
    QVERIFY(more);
    QCOMPARE(more->popupMode(), QToolButton::InstantPopup);
    QCOMPARE(w->a_more->menu(), w->more_menu);
    QCOMPARE(w->a_more->text(), QStringLiteral("더보기"));
    QVERIFY(!w->actions().contains(w->a_more));
    QVERIFY(w->a_more->shortcuts().isEmpty());

    // The edit toolbar: its own row, hidden until edit mode.
    const QList<QAction*> edit = w->edit_tb->actions();
    QCOMPARE(edit.size(), 11);
    const QList<QAction*> expected_edit = {w->a_undo, nullptr,        w->a_crop, w->a_mosaic,
                                           w->a_blur, nullptr,        w->a_save, w->a_saveas,
                                           nullptr,   w->a_edit_close};
    for (qsizetype i = 0; i < expected_edit.size(); ++i) {
        if (expected_edit[i])
            QCOMPARE(edit[i], expected_edit[i]);
        else
            QVERIFY(edit[i]->isSeparator());
    }
    auto* hint = qobject_cast<QLabel*>(w->edit_tb->widgetForAction(edit.last()));
    QVERIFY(hint);
    QCOMPARE(hint->objectName(), QStringLiteral("hint"));
    QCOMPARE(
        hint->text(),
        QStringLiteral("  마우스로 드래그해서 영역을 선택한 뒤 자르기/모자이크/흐리게를 누르세요"));
    QCOMPARE(w->edit_tb->objectName(), QStringLiteral("edit"));
    QCOMPARE(w->edit_tb->windowTitle(), QStringLiteral("편집"));
    QVERIFY(!w->edit_tb->isMovable());
    QCOMPARE(w->edit_tb->iconSize(), QSize(22, 22));
    QCOMPARE(w->edit_tb->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    QCOMPARE(w->toolBarArea(w->edit_tb), Qt::TopToolBarArea);
    QVERIFY(w->toolBarBreak(w->edit_tb));
    QVERIFY(w->edit_tb->isHidden());

    // The more menu: 13 entries and 4 separators, the plain ones owned by the menu.
    QStringList entries;
    for (QAction* a : w->more_menu->actions())
        entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(entries, (QStringList{"폴더 열기...", "-", "좌우 반전", "상하 반전", "흑백으로", "-",
                                   "탐색기에서 보기", "파일 정보", "단축키 도움말", "-",
                                   "기본 이미지 뷰어로 설정...", "윈도우 시작 시 자동 실행",
                                   "닫으면 트레이에서 계속 실행", "새 버전 알림 받기",
                                   "업데이트 확인", "-", "Tavrik Glimra 정보"}));
    const QList<QAction*> menu = w->more_menu->actions();
    QCOMPARE(menu[11], w->a_autostart);
    QCOMPARE(menu[12], w->a_tray_close);
    QCOMPARE(menu[13], w->a_update_notify);
    for (QAction* a : menu) {
        const bool stored = a == w->a_autostart || a == w->a_tray_close || a == w->a_update_notify;
        QCOMPARE(a->isCheckable(), stored);
        QVERIFY(a->shortcuts().isEmpty());
        QVERIFY(a->isEnabled());
        if (!a->isSeparator() && !stored)
            QCOMPARE(a->parent(), w->more_menu);
        QCOMPARE(a->icon().isNull(), a != menu.last());
    }
    QVERIFY(!w->a_autostart->isChecked());

    // Menu entries with nothing to act on change nothing.
    for (int i : {2, 3, 4})
        menu[i]->trigger();
    QVERIFY(w->image.isNull());
    QVERIFY(!w->modified);
}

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
    QAction* a = toolbar_actions(*w).value(member);
    QVERIFY(a);
    QCOMPARE(a->text(), text);
    QCOMPARE(a->toolTip(), tooltip);
    QCOMPARE(a->isCheckable(), checkable);
    QVERIFY(!a->isChecked());
    QCOMPARE(a->parent(), w.get());
    QCOMPARE(a->icon().pixmap(64, 64).toImage(),
             glyph_pixmap(glyph, fallback, mirror, plain).toImage());
    // Added to the window so the shortcut works while the toolbars are hidden.
    QVERIFY(w->actions().contains(a));
    QCOMPARE(a->shortcutContext(), Qt::WindowShortcut);
    if (shortcut.isEmpty()) {
        QVERIFY(a->shortcuts().isEmpty());
    } else {
        QCOMPARE(a->shortcuts().size(), 1);
        QCOMPARE(a->shortcut().toString(QKeySequence::PortableText), shortcut);
    }
}

void TestShellWindow::stored_switches_write_on_every_toggle() {
    // Building the window mirrored the stored switches without writing them.
    QVERIFY(!app_settings()->contains(setting_key(Setting::CloseToTray)));
    QVERIFY(!app_settings()->contains(setting_key(Setting::UpdateNotify)));
    QVERIFY(w->a_tray_close->isChecked());
    QVERIFY(w->a_update_notify->isChecked());

    w->a_tray_close->trigger();
    QCOMPARE(app_settings()->value(setting_key(Setting::CloseToTray)).toBool(), false);
    w->a_tray_close->trigger();
    QCOMPARE(app_settings()->value(setting_key(Setting::CloseToTray)).toBool(), true);

    // Code that changes the check mark writes too.
    w->a_update_notify->setChecked(false);
    QCOMPARE(app_settings()->value(setting_key(Setting::UpdateNotify)).toBool(), false);
}

void TestShellWindow::status_bar_layout() {
    QStatusBar* bar = w->statusBar();
    const QList<QLabel*> labels = {w->lbl_index, w->lbl_dims, w->lbl_size, w->lbl_zoom,
                                   w->lbl_pos,   w->swatch,   w->lbl_rgb};
    for (QLabel* l : labels)
        QCOMPARE(l->parentWidget(), bar);
    for (QLabel* l : {w->lbl_index, w->lbl_dims, w->lbl_size, w->lbl_zoom})
        QCOMPARE(l->minimumWidth(), 70);
    QCOMPARE(w->swatch->minimumSize(), QSize(14, 14));
    QCOMPARE(w->swatch->maximumSize(), QSize(14, 14));
    QVERIFY(w->swatch->styleSheet().isEmpty());

    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // Left to right; the last three at the right end.
    for (qsizetype i = 1; i < labels.size(); ++i)
        QVERIFY2(labels[i - 1]->geometry().right() < labels[i]->geometry().left(),
                 qPrintable(QString::number(i)));
    QVERIFY(w->lbl_rgb->geometry().right() > bar->width() - 40);
    // A temporary message covers the normal items only.
    bar->showMessage(QStringLiteral("잠깐"), 3000);
    QVERIFY(w->lbl_index->isHidden());
    QVERIFY(w->lbl_pos->isVisible());
    bar->clearMessage();
    QVERIFY(w->lbl_index->isVisible());
}

void TestShellWindow::enabled_state_data() {
    const QStringList image_cmds = {"a_rotl",   "a_rotr",   "a_zout", "a_zin",
                                    "a_actual", "a_fit",    "a_copy", "a_edit",
                                    "a_crop",   "a_mosaic", "a_blur", "a_saveas"};
    const QStringList always = {"a_open", "a_list", "a_full", "a_capture", "a_edit_close"};
    const QStringList path_cmds = {"a_slide", "a_del", "a_rename"};
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QString>("index_text");
    QTest::addColumn<bool>("has_dims");
    QTest::addColumn<bool>("has_size");
    QTest::addColumn<QString>("title");

    QTest::newRow("nothing open") << "empty" << always << "0 / 0" << false << false
                                  << "Tavrik Glimra";
    QTest::newRow("image shown") << "image" << always + image_cmds + path_cmds << "1 / 2" << true
                                 << true << "Tavrik Glimra - p1.png";
    QTest::newRow("undecodable file")
        << "broken" << always + path_cmds << "2 / 2" << false << true << "Tavrik Glimra - p2.png";
    QTest::newRow("list mode, nothing open") << "list" << always + QStringList{"a_del", "a_rename"}
                                             << "" << false << false << "Tavrik Glimra";
    QTest::newRow("after an edit")
        << "edited" << always + image_cmds + path_cmds + QStringList{"a_undo", "a_save"} << "1 / 2"
        << true << true << "Tavrik Glimra - p1.png *";
    QTest::newRow("edits of a file that vanished")
        << "vanished" << always + image_cmds + path_cmds + QStringList{"a_undo", "a_save"}
        << "1 / 2" << true << false << "Tavrik Glimra - p1.png *";
}

void TestShellWindow::enabled_state() {
    QFETCH(QString, state);
    QFETCH(QStringList, enabled);
    QFETCH(QString, index_text);
    QFETCH(bool, has_dims);
    QFETCH(bool, has_size);
    QFETCH(QString, title);

    if (state != QLatin1String("empty") && state != QLatin1String("list")) {
        const QString first = write_images(1).first();
        test::write_bytes(dir->path(), QStringLiteral("p2.png"), QByteArray("not a picture"));
        w->open_path(first);
    }
    if (state == QLatin1String("broken"))
        w->load_index(1);
    if (state == QLatin1String("list"))
        w->toggle_list(true);
    if (state == QLatin1String("edited") || state == QLatin1String("vanished")) {
        w->undo_stack << w->image;
        w->image.invertPixels();
        w->modified = true;
        if (state == QLatin1String("vanished"))
            QVERIFY(QFile::remove(w->current_path()));
        w->_update_ui();
    }

    enabled.sort();
    QCOMPARE(enabled_actions(*w), enabled);
    QCOMPARE(w->windowTitle(), title);
    if (state == QLatin1String("list")) {
        for (QLabel* l : {w->lbl_zoom, w->lbl_pos, w->swatch, w->lbl_rgb})
            QVERIFY(l->isHidden());
        return;
    }
    // A temporary message (the undecodable file's) covers the zoom until it ends.
    w->statusBar()->clearMessage();
    for (QLabel* l : {w->lbl_zoom, w->lbl_pos, w->swatch, w->lbl_rgb})
        QVERIFY(!l->isHidden());
    QCOMPARE(w->lbl_index->text(), index_text);
    QCOMPARE(!w->lbl_dims->text().isEmpty(), has_dims);
    QCOMPARE(!w->lbl_size->text().isEmpty(), has_size);
    if (state == QLatin1String("empty"))
        QCOMPARE(w->lbl_zoom->text(), QStringLiteral("100%"));
}

void TestShellWindow::status_texts_of_a_photo() {
    // Third of twelve: a 1920 x 1080 JPEG without alpha, 1,234,567 bytes on disk.
    for (int i : {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12})
        test::write_image(dir->path(), QStringLiteral("img%1.png").arg(i), QSize(8, 8));
    const QString photo =
        test::write_image(dir->path(), QStringLiteral("img3.jpg"), QSize(1920, 1080), Qt::blue);
    {
        QFile f(photo);
        QVERIFY(f.open(QIODevice::Append));
        const qint64 pad = 1234567 - f.size();
        QVERIFY(pad > 0);
        f.write(QByteArray(pad, '\0'));
    }
    QCOMPARE(QFileInfo(photo).size(), qint64(1234567));

    w->open_path(photo);
    QCOMPARE(w->files.size(), 12);
    QCOMPARE(w->lbl_index->text(), QStringLiteral("3 / 12"));
    QCOMPARE(w->lbl_dims->text(), QStringLiteral("1920 x 1080 x 24"));
    QCOMPARE(w->lbl_size->text(), QStringLiteral("1,205.63KB"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Tavrik Glimra - img3.jpg"));

    w->modified = true;
    w->_update_ui();
    QCOMPARE(w->windowTitle(), QStringLiteral("Tavrik Glimra - img3.jpg *"));
    w->modified = false;
    w->_update_ui();
    QCOMPARE(w->windowTitle(), QStringLiteral("Tavrik Glimra - img3.jpg"));

    // Deleted behind the program's back: the size goes, nothing fails.
    QVERIFY(QFile::remove(photo));
    w->_update_ui();
    QCOMPARE(w->lbl_size->text(), QString());
    QCOMPARE(w->lbl_index->text(), QStringLiteral("3 / 12"));
}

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
    QTest::newRow("64-bit without alpha") << int(QImage::Format_RGBX64) << 64;
    QTest::newRow("16-bit RGB") << int(QImage::Format_RGB16) << 16;
}

void TestShellWindow::bits() {
    QFETCH(int, format);
    QFETCH(int, bits);
    w->image = QImage(4, 3, QImage::Format(format));
    QCOMPARE(w->_bits(), bits);
    w->_update_ui();
    QCOMPARE(w->lbl_dims->text(), QStringLiteral("4 x 3 x %1").arg(bits));
}

void TestShellWindow::pixel_readout() {
    const QString path = write_images(1, QSize(5, 4)).first();
    {
        QImage img(5, 4, QImage::Format_RGB32);
        img.fill(Qt::white);
        img.setPixelColor(2, 1, QColor(7, 128, 255));
        QVERIFY(img.save(path));
    }
    w->open_path(path);
    QVERIFY(!w->image.isNull());

    Q_EMIT w->view->mouseInfo(2, 1);
    QCOMPARE(w->lbl_pos->text(), QStringLiteral("X : 2, Y : 1"));
    QCOMPARE(w->lbl_rgb->text(), QStringLiteral("007, 128, 255"));
    QCOMPARE(w->swatch->styleSheet(), QStringLiteral("background:#0780ff; border:1px solid #999;"));

    // The colour comes from the working image, edits included.
    w->image.setPixelColor(2, 1, QColor(0, 10, 200));
    Q_EMIT w->view->mouseInfo(2, 1);
    QCOMPARE(w->lbl_rgb->text(), QStringLiteral("000, 010, 200"));
    QCOMPARE(w->swatch->styleSheet(), QStringLiteral("background:#000ac8; border:1px solid #999;"));

    // Outside the picture, on every side, the fields empty.
    for (const QPoint p : {QPoint(-1, 0), QPoint(0, -1), QPoint(5, 0), QPoint(0, 4)}) {
        Q_EMIT w->view->mouseInfo(2, 1);
        Q_EMIT w->view->mouseInfo(p.x(), p.y());
        QCOMPARE(w->lbl_pos->text(), QString());
        QCOMPARE(w->lbl_rgb->text(), QString());
        QCOMPARE(w->swatch->styleSheet(), QString());
    }
    Q_EMIT w->view->mouseInfo(4, 3);
    QCOMPARE(w->lbl_pos->text(), QStringLiteral("X : 4, Y : 3"));
    w->_clear_image();
    Q_EMIT w->view->mouseInfo(0, 0);
    QCOMPARE(w->lbl_pos->text(), QString());
    QCOMPARE(w->swatch->styleSheet(), QString());
}

void TestShellWindow::zoom_label() {
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->open_path(write_images(1).first());
    const double s = w->view->scale_factor();
    QVERIFY(s < 1.0);
    QCOMPARE(w->lbl_zoom->text(), format_zoom(s));
    w->a_zin->trigger();
    QCOMPARE(w->lbl_zoom->text(), format_zoom(s * 1.25));
    Q_EMIT w->view->zoomChanged(0.125);
    QCOMPARE(w->lbl_zoom->text(), QStringLiteral("12%"));
    // _update_ui never rewrites the zoom text.
    w->_update_ui();
    QCOMPARE(w->lbl_zoom->text(), QStringLiteral("12%"));
    w->_clear_image();
    QCOMPARE(w->lbl_zoom->text(), QStringLiteral("100%"));
}

void TestShellWindow::browser_status_only_in_list_mode() {
    Q_EMIT w->browser->statusChanged(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"));
    QCOMPARE(w->lbl_index->text(), QStringLiteral("0 / 0"));
    QCOMPARE(w->lbl_dims->text(), QString());
    w->toggle_list(true);
    Q_EMIT w->browser->statusChanged(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"));
    QCOMPARE(w->lbl_index->text(), QStringLiteral("a"));
    QCOMPARE(w->lbl_dims->text(), QStringLiteral("b"));
    QCOMPARE(w->lbl_size->text(), QStringLiteral("c"));

    // A temporary message ending in list mode does not bring the zoom back.
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QVERIFY(w->lbl_zoom->isHidden());
    w->statusBar()->showMessage(QStringLiteral("잠깐"), 3000);
    QVERIFY(w->lbl_index->isHidden());
    w->statusBar()->clearMessage();
    QVERIFY(!w->lbl_index->isHidden());
    for (QLabel* l : {w->lbl_zoom, w->lbl_pos, w->swatch, w->lbl_rgb})
        QVERIFY(l->isHidden());

    w->toggle_list(false);
    QCOMPARE(w->lbl_index->text(), QStringLiteral("0 / 0"));
    QCOMPARE(w->lbl_size->text(), QString());
    for (QLabel* l : {w->lbl_zoom, w->lbl_pos, w->swatch, w->lbl_rgb})
        QVERIFY(!l->isHidden());
    w->statusBar()->showMessage(QStringLiteral("잠깐"), 3000);
    QVERIFY(w->lbl_zoom->isHidden());
    w->statusBar()->clearMessage();
    QVERIFY(!w->lbl_zoom->isHidden());

    // Refreshing during a message leaves the message uncovered, in view mode
    // and on the way back from list mode, and the zoom returns when it ends.
    w->statusBar()->showMessage(QStringLiteral("잠깐"), 3000);
    w->_update_ui();
    QVERIFY(w->lbl_zoom->isHidden());
    w->toggle_list(true);
    w->statusBar()->showMessage(QStringLiteral("잠깐"), 3000);
    w->toggle_list(false);
    QVERIFY(w->lbl_zoom->isHidden());
    QVERIFY(!w->lbl_pos->isHidden());
    w->statusBar()->clearMessage();
    QVERIFY(!w->lbl_zoom->isHidden());
}

void TestShellWindow::list_mode() {
    show_active();
    const QStringList paths = write_images(2);
    w->open_path(paths[1]);
    w->toggle_edit(true);
    w->modified = true;
    QVERIFY(w->a_edit->isChecked());

    // The command passes its new check state; list mode leaves edit mode
    // without dropping the edits.
    QSignalSpy status(w->browser, &Browser::statusChanged);
    w->a_list->trigger();
    QCOMPARE(w->stack->currentIndex(), 1);
    QVERIFY(w->a_list->isChecked());
    QVERIFY(!w->a_edit->isChecked());
    QVERIFY(!w->view->edit_mode);
    QVERIFY(w->edit_tb->isHidden());
    QVERIFY(w->modified);
    // The browser shows the open folder with the current image selected, the
    // grid has the keys, and the first three fields carry the browser's texts.
    QVERIFY(paths_equal_folded(w->browser->folder, w->folder));
    QCOMPARE(w->browser->current_path(), paths[1]);
    QCOMPARE(QApplication::focusWidget(), w->browser->grid);
    QVERIFY(!status.isEmpty());
    QCOMPARE(w->lbl_index->text(), status.last().at(0).toString());
    QCOMPARE(w->lbl_dims->text(), status.last().at(1).toString());
    QCOMPARE(w->lbl_size->text(), status.last().at(2).toString());

    // Asking again keeps list mode.
    w->toggle_list(true);
    QCOMPARE(w->stack->currentIndex(), 1);
    QVERIFY(w->a_list->isChecked());

    QTest::keyClick(w.get(), Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(w->stack->currentIndex(), 0);
    QVERIFY(!w->a_list->isChecked());
    QCOMPARE(QApplication::focusWidget(), w.get());
    QCOMPARE(w->lbl_index->text(), QStringLiteral("2 / 2"));

    // With nothing open, list mode shows the Pictures folder.
    w->_clear_image();
    w->files.clear();
    w->folder.clear();
    w->toggle_list();
    QCOMPARE(w->stack->currentIndex(), 1);
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    QVERIFY(!pictures.isEmpty());
    QVERIFY2(paths_equal_folded(w->browser->folder, normalize_path(pictures)),
             qPrintable(w->browser->folder));
    w->toggle_list();
    QCOMPARE(w->stack->currentIndex(), 0);
    QVERIFY(!w->a_list->isChecked());
}

void TestShellWindow::open_from_browser() {
    const QStringList paths = write_images(3);
    w->open_path(dir->path());
    QCOMPARE(w->stack->currentIndex(), 1);
    QVERIFY(w->a_list->isChecked());
    Q_EMIT w->browser->imageActivated(paths[2]);
    QCOMPARE(w->stack->currentIndex(), 0);
    QVERIFY(!w->a_list->isChecked());
    QCOMPARE(w->current_path(), paths[2]);
    QCOMPARE(w->lbl_index->text(), QStringLiteral("3 / 3"));
}

void TestShellWindow::keys_in_view_mode_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("mods");
    QTest::addColumn<int>("index");     // after starting on the second of four
    QTest::addColumn<QString>("scale"); // what becomes of a zoom of 2 x fit
    QTest::addColumn<bool>("full");
    const int none = Qt::NoModifier;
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
    QTest::newRow("other key") << int(Qt::Key_A) << none << 1 << "same" << false;
    // While rotating is enabled its shortcut wins over stepping.
    QTest::newRow("ctrl left rotates")
        << int(Qt::Key_Left) << int(Qt::ControlModifier) << 1 << "any" << false;
}

void TestShellWindow::keys_in_view_mode() {
    QFETCH(int, key);
    QFETCH(int, mods);
    QFETCH(int, index);
    QFETCH(QString, scale);
    QFETCH(bool, full);

    show_active();
    const QStringList paths = write_images(4);
    w->open_path(paths[1]);
    QCOMPARE(w->index, 1);
    const double fit = fit_scale(w->view->viewport()->size(), QSizeF(BIG));
    QVERIFY(fit < 0.9);
    w->view->zoom(2.0);
    const double before = w->view->scale_factor();
    QSignalSpy rotated(w->a_rotl, &QAction::triggered);

    QTest::keyClick(w.get(), Qt::Key(key), Qt::KeyboardModifiers(mods));
    QCOMPARE(w->index, index);
    QCOMPARE(w->isFullScreen(), full);
    QCOMPARE(rotated.size(), mods == int(Qt::ControlModifier) ? 1 : 0);
    if (index != 1)
        return; // a new image was fitted
    const double s = w->view->scale_factor();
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

void TestShellWindow::keys_pass_through_in_list_mode() {
    show_active();
    const QStringList paths = write_images(3);
    w->open_path(paths[1]);
    w->view->zoom(2.0);
    const double before = w->view->scale_factor();
    w->toggle_list(true);
    for (Qt::Key k : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Home, Qt::Key_End, Qt::Key_Plus,
                      Qt::Key_0, Qt::Key_Slash, Qt::Key_Return}) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(w.get(), &press);
        QVERIFY(!press.isAccepted());
    }
    QCOMPARE(w->index, 1);
    QCOMPARE(w->view->scale_factor(), before);
    QVERIFY(!w->isFullScreen());
    QCOMPARE(w->stack->currentIndex(), 1);

    // With rotating disabled, Ctrl+Left falls through to stepping in view mode.
    w->toggle_list(false);
    test::write_bytes(dir->path(), QStringLiteral("p2.png"), "broken");
    w->load_index(1);
    QVERIFY(!w->a_rotl->isEnabled());
    QSignalSpy rotated(w->a_rotl, &QAction::triggered);
    QTest::keyClick(w.get(), Qt::Key_Left, Qt::ControlModifier);
    QCOMPARE(w->index, 0);
    QCOMPARE(rotated.size(), 0);
}

void TestShellWindow::shortcuts_everywhere_and_only_when_enabled() {
    show_active();
    // Nothing open: the image commands are disabled and do not react.
    QSignalSpy copied(w->a_copy, &QAction::triggered);
    QSignalSpy edited(w->a_edit, &QAction::triggered);
    QTest::keyClick(w.get(), Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(w.get(), Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(copied.size(), 0);
    QCOMPARE(edited.size(), 0);

    w->open_path(write_images(2).first());
    // Full screen hides both toolbars, yet the shortcuts still work.
    QTest::keyClick(w.get(), Qt::Key_F11);
    QVERIFY(w->isFullScreen());
    QVERIFY(w->main_tb->isHidden());
    QTest::keyClick(w.get(), Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(edited.size(), 1);
    QVERIFY(w->a_edit->isChecked());
    QVERIFY(w->view->edit_mode);
    QVERIFY(w->edit_tb->isHidden());

    // List mode while full screen, through its shortcut.
    QTest::keyClick(w.get(), Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(w->stack->currentIndex(), 1);
    QVERIFY(w->isFullScreen());
    // The card grid has the keys now; the window's shortcuts still reach it.
    QCOMPARE(QApplication::focusWidget(), w->browser->grid);
    QTest::keyClick(w->browser->grid, Qt::Key_F11);
    QVERIFY(!w->isFullScreen());
    QCOMPARE(w->stack->currentIndex(), 1);
    // Escape from the grid leaves list mode.
    QTest::keyClick(w->browser->grid, Qt::Key_Escape);
    QCOMPARE(w->stack->currentIndex(), 0);
}

void TestShellWindow::escape_priority() {
    show_active();
    w->showMaximized();
    QTRY_VERIFY(w->isMaximized());
    const QStringList paths = write_images(3);
    w->open_path(paths[0]);

    // One Escape ends a full-screen slideshow and full screen together.
    w->toggle_slideshow(true);
    QVERIFY(w->slide_timer->isActive());
    QVERIFY(w->isFullScreen());
    QTest::keyClick(w.get(), Qt::Key_Escape);
    QVERIFY(!w->slide_timer->isActive());
    QVERIFY(!w->a_slide->isChecked());
    QVERIFY(!w->isFullScreen());
    QVERIFY(w->isMaximized());

    // Full screen goes before edit mode; then edit mode goes.
    w->toggle_edit(true);
    w->toggle_fullscreen();
    QVERIFY(w->edit_tb->isHidden());
    QTest::keyClick(w.get(), Qt::Key_Escape);
    QVERIFY(!w->isFullScreen());
    QVERIFY(w->a_edit->isChecked());
    QVERIFY(!w->edit_tb->isHidden());
    QTest::keyClick(w.get(), Qt::Key_Escape);
    QVERIFY(!w->a_edit->isChecked());
    QVERIFY(!w->view->edit_mode);
    QVERIFY(w->edit_tb->isHidden());

    // Full screen goes before list mode; then list mode goes.
    w->toggle_fullscreen();
    w->toggle_list(true);
    QTest::keyClick(w.get(), Qt::Key_Escape);
    QVERIFY(!w->isFullScreen());
    QCOMPARE(w->stack->currentIndex(), 1);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w.get(), &esc);
    QVERIFY(esc.isAccepted());
    QCOMPARE(w->stack->currentIndex(), 0);
    QVERIFY(!w->a_list->isChecked());

    // With nothing left to leave, Escape is still consumed and changes nothing.
    QKeyEvent idle(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w.get(), &idle);
    QVERIFY(idle.isAccepted());
    QCOMPARE(w->stack->currentIndex(), 0);
    QVERIFY(w->isMaximized());
}

void TestShellWindow::full_screen() {
    show_active();
    w->showNormal();
    const QStringList paths = write_images(2);
    w->open_path(paths[0]);
    w->toggle_list(true);
    const double windowed_fit = w->view->scale_factor();

    w->a_full->trigger();
    QVERIFY(w->isFullScreen());
    QVERIFY(!w->_was_maximized);
    QVERIFY(w->main_tb->isHidden());
    QVERIFY(w->edit_tb->isHidden());
    QVERIFY(w->statusBar()->isHidden());
    QCOMPARE(w->stack->currentIndex(), 0);
    QVERIFY(!w->a_list->isChecked());
    // A fitted image is fitted again to the new size on the next pass.
    QTRY_COMPARE(w->view->scale_factor(), fit_scale(w->view->viewport()->size(), QSizeF(BIG)));

    w->a_full->trigger();
    QVERIFY(!w->isFullScreen());
    QVERIFY(!w->isMaximized());
    QVERIFY(!w->main_tb->isHidden());
    QVERIFY(w->edit_tb->isHidden());
    QVERIFY(!w->statusBar()->isHidden());
    QTRY_COMPARE(w->view->scale_factor(), windowed_fit);

    // A zoom survives the change.
    w->view->zoom(1.25);
    const double zoomed = w->view->scale_factor();
    w->toggle_fullscreen();
    QVERIFY(w->isFullScreen());
    // Zero-delay timers run in order: once this one has run, so has the refit.
    bool passed = false;
    QTimer::singleShot(0, w.get(), [&] { passed = true; });
    QTRY_VERIFY(passed);
    QCOMPARE(w->view->scale_factor(), zoomed);
    QVERIFY(!w->view->fit_mode);
    w->toggle_fullscreen();

    // A double-click on the canvas switches.
    Q_EMIT w->view->doubleClicked();
    QVERIFY(w->isFullScreen());
    Q_EMIT w->view->doubleClicked();
    QVERIFY(!w->isFullScreen());
}

void TestShellWindow::slideshow_order() {
    show_active();
    const QStringList paths = write_images(3, QSize(16, 16));
    w->open_path(paths[0]);
    QCOMPARE(w->slide_timer->interval(), SLIDE_INTERVAL_MS);
    QVERIFY(!w->slide_timer->isSingleShot());
    QVERIFY(!w->slide_timer->isActive());

    // The real timer, shortened, drives the steps; record what each one showed.
    QList<int> shown{w->index + 1};
    connect(w->slide_timer, &QTimer::timeout, w.get(), [&] {
        if (shown.size() < 4)
            shown << w->index + 1;
    });
    w->slide_timer->setInterval(5);
    w->a_slide->trigger();
    QVERIFY(w->a_slide->isChecked());
    QVERIFY(w->slide_timer->isActive());
    QVERIFY(w->isFullScreen());
    QTRY_COMPARE(shown.size(), 4);
    QCOMPARE(shown, (QList<int>{1, 2, 3, 1}));
}

void TestShellWindow::slideshow_switch() {
    show_active();
    // Nothing to show: the slideshow stays off and unchecked.
    w->toggle_slideshow(true);
    QVERIFY(!w->slide_timer->isActive());
    QVERIFY(!w->a_slide->isChecked());
    QVERIFY(!w->isFullScreen());

    const QStringList paths = write_images(2, QSize(16, 16));
    w->open_path(paths[0]);
    w->toggle_list(true);
    QTest::keyClick(w.get(), Qt::Key_F5);
    QVERIFY(w->slide_timer->isActive());
    QVERIFY(w->a_slide->isChecked());
    QCOMPARE(w->stack->currentIndex(), 0);
    QVERIFY(w->isFullScreen());

    // F11 leaves full screen while the slideshow goes on; F5 then stops it.
    QTest::keyClick(w.get(), Qt::Key_F11);
    QVERIFY(!w->isFullScreen());
    QVERIFY(w->slide_timer->isActive());
    QTest::keyClick(w.get(), Qt::Key_F5);
    QVERIFY(!w->slide_timer->isActive());
    QVERIFY(!w->a_slide->isChecked());
    QVERIFY(!w->isFullScreen());

    // Stopping in full screen stays in full screen; asking twice is harmless.
    w->toggle_slideshow(true);
    w->toggle_slideshow(true);
    QVERIFY(w->slide_timer->isActive());
    w->toggle_slideshow(false);
    QVERIFY(!w->slide_timer->isActive());
    QVERIFY(!w->a_slide->isChecked());
    QVERIFY(w->isFullScreen());
    w->toggle_slideshow();
    QVERIFY(w->slide_timer->isActive());
    QVERIFY(w->a_slide->isChecked());
}

void TestShellWindow::drops() {
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    const QStringList paths = write_images(3, QSize(16, 16));
    QDir(dir->path()).mkdir(QStringLiteral("sub"));
    const QString sub = QDir(dir->path()).absoluteFilePath(QStringLiteral("sub"));
    test::write_image(sub, QStringLiteral("s.png"), QSize(16, 16));

    // Several files over the canvas: only the first opens.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(paths[1]), QUrl::fromLocalFile(paths[0]),
                   QUrl::fromLocalFile(paths[2])});
    DropResult r = drag_and_drop(w->view->viewport(), files);
    QVERIFY(r.entered);
    QCOMPARE(w->current_path(), paths[1]);
    QCOMPARE(w->files.size(), 3);
    // The source must never take the drop for a move and delete its file.
    QVERIFY(r.dropped);
    QCOMPARE(r.action, Qt::CopyAction);
    r = drag_and_drop(w->view->viewport(), files, Qt::MoveAction);
    QVERIFY(!r.dropped || r.action != Qt::MoveAction);
    QCOMPARE(w->current_path(), paths[1]);

    // Web links first: the first local file still opens; only web links do nothing.
    QMimeData mixed;
    mixed.setUrls(
        {QUrl(QStringLiteral("https://example.com/a.png")), QUrl::fromLocalFile(paths[2])});
    drag_and_drop(w->view->viewport(), mixed);
    QCOMPARE(w->current_path(), paths[2]);
    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.com/a.png"))});
    drag_and_drop(w->view->viewport(), web);
    QCOMPARE(w->current_path(), paths[2]);

    // A folder, dropped on the status bar, opens in list mode.
    QMimeData folder;
    folder.setUrls({QUrl::fromLocalFile(sub)});
    r = drag_and_drop(w->statusBar(), folder);
    QVERIFY(r.entered);
    QCOMPARE(w->stack->currentIndex(), 1);
    QCOMPARE(QDir::fromNativeSeparators(w->folder), sub);
    // The card grid lets a dropped file through to the window too.
    QMimeData one;
    one.setUrls({QUrl::fromLocalFile(paths[0])});
    r = drag_and_drop(w->browser->grid->viewport(), one);
    QVERIFY(r.entered);
    QCOMPARE(w->current_path(), paths[0]);

    // A drag without URLs is refused.
    QMimeData text;
    text.setText(paths[0]);
    r = drag_and_drop(w.get(), text);
    QVERIFY(!r.entered);
    QVERIFY(!r.dropped);
}

void TestShellWindow::help_box() {
    int seen = 0;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer::singleShot(0, this, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(top);
            if (!box || !box->isVisible())
                continue;
            ++seen;
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            box->accept();
        }
    });
    const QList<QAction*> menu = w->more_menu->actions();
    QCOMPARE(menu[8]->text(), QStringLiteral("단축키 도움말"));
    menu[8]->trigger();
    QCOMPARE(seen, 1);
    QCOMPARE(title, QStringLiteral("단축키"));
    QCOMPARE(text, help_text());
    QCOMPARE(icon, QMessageBox::Information);
}

GLIMRA_TEST_MAIN(TestShellWindow)
#include "test_shell_window.moc"
