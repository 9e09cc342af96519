// Commands, toolbars and the more menu.
#include "app/main_window.h"

#include "app/settings.h"
#include "app/texts.h"
#include "branding/icons.h"
#include "branding/theme_icons.h"
#include "browser/browser.h"
#include "integration/default_viewer.h"
#include "viewer/image_view.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <utility>

namespace glimra {

namespace {

// How a command's button and action behave, named where the table lists them.
enum CommandOption : unsigned {
    // Each option is a bit of its own, so a table row can join several with | and the code tests
    // them with &.
    NoOptions = 0,
    Checkable = 1,
    // The glyph drawn mirrored (the font has one rotate arrow for both ways).
    Mirrored = 2,
    // The glyph is ordinary text, drawn in the text font whatever icon font exists.
    TextGlyph = 4,
    // Shown only on the edit toolbar, which starts hidden: its icon is painted
    // after the window's first paint.
    OnEditBar = 8,
};

QString glyph(char16_t code_point) {
    return QString(QChar(code_point));
}

} // namespace

// One command of the toolbars: the member that keeps it, what it shows and
// what it runs. An empty fallback means the text's first letter.
struct MainWindow::Command {
    // A pointer to member rather than to an action: the table is static and is also read before
    // the actions exist. _add_command stores the new action through it.
    QAction* MainWindow::*action;
    QString text;
    QString glyph;
    QString fallback;
    QStringList shortcuts;
    unsigned options;
    // A plain function pointer, so the table's lambdas can capture nothing; they get the window as
    // an argument.
    void (*run)(MainWindow& w, bool checked);
};

namespace {

GlyphLook command_glyph(const QString& text, const QString& glyph, const QString& fallback,
                        unsigned options) {
    GlyphLook look;
    look.glyph = glyph;
    // For example, "원본크기" has an empty fallback in the table and gets "원".
    look.text_fallback = fallback.isEmpty() ? text.left(1) : fallback;
    look.mirror = options & Mirrored;
    look.plain_text = options & TextGlyph;
    return look;
}

GlyphLook more_glyph() {
    return {glyph(0xE712), glyph(0x2026)};
}

} // namespace

// Works from the command table because no action exists yet. The looks come from the same
// command_glyph() call that _add_command makes later, so what is painted here is what it will ask
// for; a look built differently there would not match.
void MainWindow::_paint_glyphs_ahead() {
    QList<GlyphLook> shown;
    for (const Command& c : _command_table())
        if (!(c.options & OnEditBar))
            shown << command_glyph(c.text, c.glyph, c.fallback, c.options);
    shown << more_glyph();
    // List mode may be the first page shown.
    shown << browser_glyphs();
    paint_glyphs_ahead(shown);
}

// Makes the action for one table row and stores it in the row's member. Icons of the main toolbar
// are set at once, as the first frame shows them; those of the edit toolbar go to _later_icons as
// closures.
void MainWindow::_add_command(const Command& c) {
    auto* a = new QAction(c.text, this);
    // The look is captured by value: `c` belongs to a table that is gone once _build_actions has
    // looped over it, while a later icon is painted long after.
    auto paint_icon = [a, look = command_glyph(c.text, c.glyph, c.fallback, c.options)] {
        a->setIcon(glyph_icon(look));
    };
    if (c.options & OnEditBar)
        _later_icons << paint_icon;
    else
        paint_icon();
    a->setCheckable(c.options & Checkable);
    // `run` is copied for the same reason as the look above. `checked` is the state after the
    // click, which the checkable commands pass on as the wanted mode.
    connect(a, &QAction::triggered, this, [this, run = c.run](bool checked) {
        // A shortcut pressed during start-up may open a dialog with theme
        // icons before the icon thread is done; the icon loader is not shared.
        wait_for_icon_theme_indexes();
        run(*this, checked);
    });
    if (!c.shortcuts.isEmpty()) {
        QList<QKeySequence> keys;
        for (const QString& s : c.shortcuts)
            keys << QKeySequence(s);
        a->setShortcuts(keys);
        // The tooltip names the first shortcut, though all of them work. A command without
        // shortcuts keeps the tooltip Qt derives from its text.
        a->setToolTip(action_tooltip(c.text, c.shortcuts.first()));
    }
    // Adding the action to the window itself lets its shortcut work while the toolbar that shows
    // it is hidden or not built yet, as with the edit toolbar.
    addAction(a);
    this->*c.action = a;
}

// Does at once what _startup_step spreads over several turns. Each part notes what is already
// done, through edit_tb, _stale_glyphs_corrected and the shrinking _later_icons, so this may run
// before, between or after those turns without doubling anything. The actions must exist by then.
void MainWindow::_build_hidden_parts() {
    if (!edit_tb)
        _build_edit_toolbar();
    _correct_stale_glyphs();
    while (_paint_later_icon()) {
    }
}

void MainWindow::_correct_stale_glyphs() {
    // The main toolbar's glyphs came from the last launch's cache; when the
    // theme has changed since, they are put right now that the thread is done.
    if (_stale_glyphs_corrected || !glyphs_served_stale())
        return;
    // Repainting happens once; later calls return at the check above.
    _stale_glyphs_corrected = true;
    // Edit toolbar icons are left out because they are painted after this step, both here at
    // start-up and in _build_hidden_parts.
    for (const Command& c : _command_table())
        if (!(c.options & OnEditBar))
            (this->*c.action)
                ->setIcon(glyph_icon(command_glyph(c.text, c.glyph, c.fallback, c.options)));
    a_more->setIcon(glyph_icon(more_glyph()));
    // Null until list mode has first been used.
    if (browser)
        browser->renew_glyphs();
}

// Paints one icon per call so that start-up can return to the event loop in between.
// _build_actions queues eight, seven edit commands and the about entry: the first seven calls
// return true, the eighth paints the last and returns false. An empty list also gives false, so
// callers can stop on it.
bool MainWindow::_paint_later_icon() {
    if (_later_icons.isEmpty())
        return false;
    // Taken off the list before it runs, so no icon is painted twice.
    _later_icons.takeFirst()();
    return !_later_icons.isEmpty();
}

// Built anew on each call; _paint_glyphs_ahead, _add_command's loop and _correct_stale_glyphs all
// rely on it giving the same rows. The order here does not place the buttons: _build_toolbars and
// _build_edit_toolbar do. A new row therefore needs a QAction member and a place in one of those
// two, and OnEditBar must agree with the toolbar chosen, since it decides when the icon is
// painted.
QList<MainWindow::Command> MainWindow::_command_table() {
    using W = MainWindow;
    return {
        {&W::a_open,
         QStringLiteral("열기"),
         glyph(0xE838),
         QStringLiteral("열"),
         {QStringLiteral("Ctrl+O")},
         NoOptions,
         [](W& w, bool) { w.open_dialog(); }},
        {&W::a_list,
         QStringLiteral("목록보기"),
         glyph(0xE8A9),
         QStringLiteral("목"),
         {QStringLiteral("Ctrl+L")},
         Checkable,
         [](W& w, bool on) { w.toggle_list(on); }},
        {&W::a_full,
         QStringLiteral("전체화면"),
         glyph(0xE740),
         QStringLiteral("전"),
         {QStringLiteral("F11")},
         NoOptions,
         [](W& w, bool) { w.toggle_fullscreen(); }},
        {&W::a_slide,
         QStringLiteral("연속보기"),
         glyph(0xE768),
         QStringLiteral("연"),
         {QStringLiteral("F5")},
         Checkable,
         [](W& w, bool on) { w.toggle_slideshow(on); }},
        {&W::a_rotl,
         QStringLiteral("-90° 회전"),
         glyph(0xE7AD),
         QStringLiteral("-"),
         {QStringLiteral("Ctrl+Left")},
         Mirrored,
         [](W& w, bool) { w.transform_image(QTransform().rotate(-90)); }},
        {&W::a_rotr,
         QStringLiteral("90° 회전"),
         glyph(0xE7AD),
         QStringLiteral("9"),
         {QStringLiteral("Ctrl+Right")},
         NoOptions,
         [](W& w, bool) { w.transform_image(QTransform().rotate(90)); }},
        {&W::a_zout,
         QStringLiteral("축소"),
         glyph(0xE71F),
         QStringLiteral("축"),
         {},
         NoOptions,
         [](W& w, bool) { w.view->zoom(ZOOM_OUT_STEP); }},
        {&W::a_zin,
         QStringLiteral("확대"),
         glyph(0xE8A3),
         QStringLiteral("확"),
         {},
         NoOptions,
         [](W& w, bool) { w.view->zoom(ZOOM_IN_STEP); }},
        {&W::a_actual,
         QStringLiteral("원본크기"),
         QStringLiteral("1:1"),
         {},
         {},
         TextGlyph,
         [](W& w, bool) {
             // The canvas may still show a reduced picture, whose pixels are not the file's own;
             // 1:1 needs the full image in first.
             w._ensure_full();
             w.view->actual_size();
         }},
        {&W::a_fit,
         QStringLiteral("창 맞춤"),
         glyph(0xE9A6),
         glyph(0x25A3),
         {},
         NoOptions,
         [](W& w, bool) { w.view->fit(); }},
        {&W::a_copy,
         QStringLiteral("복사"),
         glyph(0xE8C8),
         QStringLiteral("복"),
         {QStringLiteral("Ctrl+C")},
         NoOptions,
         [](W& w, bool) { w.copy_image(); }},
        {&W::a_del,
         QStringLiteral("삭제"),
         glyph(0xE74D),
         QStringLiteral("삭"),
         {QStringLiteral("Delete")},
         NoOptions,
         [](W& w, bool) { w.delete_current(); }},
        {&W::a_rename,
         QStringLiteral("이름변경"),
         glyph(0xE8AC),
         QStringLiteral("이"),
         {QStringLiteral("F2")},
         NoOptions,
         [](W& w, bool) { w.rename_current(); }},
        {&W::a_edit,
         QStringLiteral("편집하기"),
         glyph(0xE70F),
         QStringLiteral("편"),
         {QStringLiteral("Ctrl+E")},
         Checkable,
         [](W& w, bool on) { w.toggle_edit(on); }},
        {&W::a_capture,
         QStringLiteral("캡처하기"),
         glyph(0xE722),
         QStringLiteral("캡"),
         {QStringLiteral("Ctrl+Shift+C")},
         NoOptions,
         [](W& w, bool) { w.capture_screen(); }},
        {&W::a_crop,
         QStringLiteral("자르기"),
         glyph(0xE7A8),
         QStringLiteral("자"),
         {QStringLiteral("Ctrl+X")},
         OnEditBar,
         [](W& w, bool) { w.crop_selection(); }},
        {&W::a_mosaic,
         QStringLiteral("모자이크"),
         glyph(0xE8B3),
         glyph(0x25A6),
         {QStringLiteral("Ctrl+M")},
         OnEditBar,
         [](W& w, bool) { w.mosaic_selection(); }},
        {&W::a_blur,
         QStringLiteral("흐리게"),
         glyph(0xE81E),
         glyph(0x25CC),
         {QStringLiteral("Ctrl+B")},
         OnEditBar,
         [](W& w, bool) { w.blur_selection(); }},
        {&W::a_undo,
         QStringLiteral("이전"),
         glyph(0xE7A7),
         QStringLiteral("이"),
         {QStringLiteral("Ctrl+Z")},
         OnEditBar,
         [](W& w, bool) { w.undo(); }},
        {&W::a_save,
         QStringLiteral("저장"),
         glyph(0xE74E),
         QStringLiteral("저"),
         {QStringLiteral("Ctrl+S")},
         OnEditBar,
         [](W& w, bool) { w.save(); }},
        {&W::a_saveas,
         QStringLiteral("다른 이름 저장"),
         glyph(0xE792),
         QStringLiteral("다"),
         {QStringLiteral("Ctrl+Shift+S")},
         OnEditBar,
         [](W& w, bool) { w.save_as(); }},
        {&W::a_edit_close,
         QStringLiteral("편집 종료"),
         glyph(0xE711),
         QStringLiteral("편"),
         {},
         OnEditBar,
         [](W& w, bool) { w.toggle_edit(false); }},
    };
}

// Must run before either toolbar is built, because they place the actions by the pointers filled
// in here. Commands found only in the menu are made directly, without a table row, and have no
// shortcut.
void MainWindow::_build_actions() {
    for (const Command& c : _command_table())
        _add_command(c);

    more_menu = new QMenu(this);
    more_menu->addAction(QStringLiteral("폴더 열기..."), this, [this] { open_folder_dialog(); });
    more_menu->addSeparator();
    // Scaling x by -1 and y by 1 mirrors left to right: a point at (3, 2) goes to (-3, 2). The
    // next entry negates y instead, giving (3, -2).
    more_menu->addAction(QStringLiteral("좌우 반전"), this,
                         [this] { transform_image(QTransform::fromScale(-1, 1)); });
    more_menu->addAction(QStringLiteral("상하 반전"), this,
                         [this] { transform_image(QTransform::fromScale(1, -1)); });
    more_menu->addAction(QStringLiteral("흑백으로"), this, [this] { grayscale(); });
    more_menu->addSeparator();
    more_menu->addAction(reveal_menu_text(), this, [this] { reveal_in_explorer(); });
    more_menu->addAction(QStringLiteral("파일 정보"), this, [this] { show_info(); });
    more_menu->addAction(QStringLiteral("단축키 도움말"), this, [this] { show_help(); });
    more_menu->addSeparator();
    more_menu->addAction(QStringLiteral("기본 이미지 뷰어로 설정..."), this,
                         [] { open_default_apps_settings(); });
    a_autostart = more_menu->addAction(autostart_menu_text());
    a_autostart->setCheckable(true);
    // toggled() also fires when code changes the mark with setChecked(), not just on a click.
    // Whoever sets the three marks below from stored settings runs these slots too, unless signals
    // are blocked meanwhile.
    connect(a_autostart, &QAction::toggled, this, &MainWindow::_toggle_autostart);
    a_tray_close = more_menu->addAction(QStringLiteral("닫으면 트레이에서 계속 실행"));
    a_tray_close->setCheckable(true);
    connect(a_tray_close, &QAction::toggled, this,
            [](bool on) { write_setting(Setting::CloseToTray, on); });
    a_update_notify = more_menu->addAction(QStringLiteral("새 버전 알림 받기"));
    a_update_notify->setCheckable(true);
    connect(a_update_notify, &QAction::toggled, this,
            [](bool on) { write_setting(Setting::UpdateNotify, on); });
    more_menu->addAction(QStringLiteral("업데이트 확인"), this, [this] { check_update(true); });
    more_menu->addSeparator();
    // The menu owns this action and the window owns the menu, so the pointer captured below stays
    // good until the icon is painted.
    QAction* about = more_menu->addAction(about_title(), this, [this] { show_about(); });
    // The menu is closed at start.
    _later_icons << [about] { about->setIcon(logo_icon()); };

    // Not in the table, since it opens a menu instead of running a command. That is why
    // _paint_glyphs_ahead and _correct_stale_glyphs each handle its glyph separately.
    a_more = new QAction(glyph_icon(more_glyph()), QStringLiteral("더보기"), this);
    a_more->setMenu(more_menu);

#ifndef Q_OS_WIN
    // The keys every Linux desktop program answers; no command above takes them.
    a_quit = new QAction(QStringLiteral("종료"), this);
    a_quit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    connect(a_quit, &QAction::triggered, this, [this] { quit_app(); });
    // No toolbar or menu shows this action; being added to the window is what makes its key work.
    addAction(a_quit);
    a_close_window = new QAction(QStringLiteral("창 닫기"), this);
    a_close_window->setShortcut(QKeySequence(QStringLiteral("Ctrl+W")));
    // Takes the same way as the title bar's close button, through closeEvent(), whereas Ctrl+Q
    // calls quit_app().
    connect(a_close_window, &QAction::triggered, this, [this] { close(); });
    addAction(a_close_window);
#endif
}

void MainWindow::_build_toolbars() {
    main_tb = new QToolBar(QStringLiteral("메인"), this);
    main_tb->setObjectName(QStringLiteral("main"));
    main_tb->setMovable(false);
    main_tb->setIconSize(QSize(26, 26));
    main_tb->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    const QList<QList<QAction*>> groups = {
        {a_open},
        {a_list, a_full, a_slide},
        {a_rotl, a_rotr},
        {a_zout, a_zin, a_actual, a_fit},
        {a_copy, a_del, a_rename},
        {a_edit, a_capture},
        {a_more},
    };
    // A separator goes before every group but the first, so the seven groups get six.
    for (qsizetype g = 0; g < groups.size(); ++g) {
        if (g > 0)
            main_tb->addSeparator();
        main_tb->addActions(groups[g]);
    }
    // The button exists only once its action is on the toolbar, hence after the loop. InstantPopup
    // opens the menu on a plain click, which a_more needs as nothing is connected to its trigger.
    if (auto* more = qobject_cast<QToolButton*>(main_tb->widgetForAction(a_more)))
        more->setPopupMode(QToolButton::InstantPopup);
    addToolBar(Qt::TopToolBarArea, main_tb);
    // The break gives the edit toolbar, added to the same area later, a row of its own below this
    // one.
    addToolBarBreak(Qt::TopToolBarArea);
    _name_extension_button(main_tb);
}

// Callers check that edit_tb is null first; a second call would add a second toolbar. The actions
// are the ones _build_actions made, so their icons may arrive after the buttons and show up by
// themselves.
void MainWindow::_build_edit_toolbar() {
    edit_tb = new QToolBar(QStringLiteral("편집"), this);
    edit_tb->setObjectName(QStringLiteral("edit"));
    edit_tb->setMovable(false);
    edit_tb->setIconSize(QSize(22, 22));
    edit_tb->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    edit_tb->addAction(a_undo);
    edit_tb->addSeparator();
    edit_tb->addActions({a_crop, a_mosaic, a_blur});
    edit_tb->addSeparator();
    edit_tb->addActions({a_save, a_saveas});
    edit_tb->addSeparator();
    edit_tb->addAction(a_edit_close);
    auto* hint = new QLabel(
        QStringLiteral("  마우스로 드래그해서 영역을 선택한 뒤 자르기/모자이크/흐리게를 누르세요"));
    hint->setObjectName(QStringLiteral("hint"));
    // The toolbar becomes the label's parent and deletes it.
    edit_tb->addWidget(hint);
    // Hidden before it joins the shown window, which would otherwise show it.
    edit_tb->hide();
    addToolBar(Qt::TopToolBarArea, edit_tb);
    _name_extension_button(edit_tb);
}

// Gives the overflow button a name for screen readers. It is found by the object name Qt uses
// internally, so where Qt has no such button nothing happens.
void MainWindow::_name_extension_button(QToolBar* tb) {
    // Qt's button for the commands a narrow window cannot show carries no text.
    if (auto* ext = tb->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        ext->setAccessibleName(QStringLiteral("나머지 도구"));
}

} // namespace glimra
