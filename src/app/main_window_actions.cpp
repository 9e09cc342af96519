// Commands, toolbars and the more menu.
#include "app/main_window.h"

#include "app/settings.h"
#include "app/texts.h"
#include "branding/icons.h"
#include "integration/default_viewer.h"
#include "viewer/image_view.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace glimra {

QAction* MainWindow::_act(const QString& text, const QString& glyph, std::function<void(bool)> slot,
                          const QStringList& shortcut, const QString& fallback, bool mirror,
                          bool plain_text, const QString& color) {
    const QString fb = fallback.isEmpty() ? text.left(1) : fallback;
    const QIcon icon = color.isEmpty() ? glyph_icon(glyph, fb, mirror, plain_text)
                                       : glyph_icon(glyph, fb, mirror, plain_text, color);
    auto* a = new QAction(icon, text, this);
    connect(a, &QAction::triggered, this, std::move(slot));
    if (!shortcut.isEmpty()) {
        QList<QKeySequence> keys;
        for (const QString& s : shortcut)
            keys << QKeySequence(s);
        a->setShortcuts(keys);
        a->setToolTip(action_tooltip(text, shortcut.first()));
    }
    addAction(a);
    return a;
}

void MainWindow::_build_actions() {
    auto u = [](char16_t cp) { return QString(QChar(cp)); };
    auto plain = [](auto f) { return [f](bool) { f(); }; };

    a_open = _act(QStringLiteral("열기"), u(0xE838), plain([this] { open_dialog(); }),
                  {QStringLiteral("Ctrl+O")}, QStringLiteral("열"));
    a_list = _act(
        QStringLiteral("목록보기"), u(0xE8A9), [this](bool on) { toggle_list(on); },
        {QStringLiteral("Ctrl+L")}, QStringLiteral("목"));
    a_list->setCheckable(true);
    a_full = _act(QStringLiteral("전체화면"), u(0xE740), plain([this] { toggle_fullscreen(); }),
                  {QStringLiteral("F11")}, QStringLiteral("전"));
    a_slide = _act(
        QStringLiteral("연속보기"), u(0xE768), [this](bool on) { toggle_slideshow(on); },
        {QStringLiteral("F5")}, QStringLiteral("연"));
    a_slide->setCheckable(true);
    a_rotl = _act(QStringLiteral("-90° 회전"), u(0xE7AD),
                  plain([this] { transform_image(QTransform().rotate(-90)); }),
                  {QStringLiteral("Ctrl+Left")}, QStringLiteral("-"), true);
    a_rotr = _act(QStringLiteral("90° 회전"), u(0xE7AD),
                  plain([this] { transform_image(QTransform().rotate(90)); }),
                  {QStringLiteral("Ctrl+Right")}, QStringLiteral("9"));
    a_zout = _act(QStringLiteral("축소"), u(0xE71F), plain([this] { view->zoom(0.8); }), {},
                  QStringLiteral("축"));
    a_zin = _act(QStringLiteral("확대"), u(0xE8A3), plain([this] { view->zoom(1.25); }), {},
                 QStringLiteral("확"));
    a_actual = _act(QStringLiteral("원본크기"), QStringLiteral("1:1"),
                    plain([this] { view->actual_size(); }), {}, {}, false, true);
    a_fit =
        _act(QStringLiteral("창 맞춤"), u(0xE9A6), plain([this] { view->fit(); }), {}, u(0x25A3));
    a_copy = _act(QStringLiteral("복사"), u(0xE8C8), plain([this] { copy_image(); }),
                  {QStringLiteral("Ctrl+C")}, QStringLiteral("복"));
    a_del = _act(QStringLiteral("삭제"), u(0xE74D), plain([this] { delete_current(); }),
                 {QStringLiteral("Delete")}, QStringLiteral("삭"));
    a_rename = _act(QStringLiteral("이름변경"), u(0xE8AC), plain([this] { rename_current(); }),
                    {QStringLiteral("F2")}, QStringLiteral("이"));
    a_edit = _act(
        QStringLiteral("편집하기"), u(0xE70F), [this](bool on) { toggle_edit(on); },
        {QStringLiteral("Ctrl+E")}, QStringLiteral("편"));
    a_edit->setCheckable(true);
    a_capture = _act(QStringLiteral("캡처하기"), u(0xE722), plain([this] { capture_screen(); }),
                     {QStringLiteral("Ctrl+Shift+C")}, QStringLiteral("캡"));
    a_crop = _act(QStringLiteral("자르기"), u(0xE7A8), plain([this] { crop_selection(); }),
                  {QStringLiteral("Ctrl+X")}, QStringLiteral("자"));
    a_mosaic = _act(QStringLiteral("모자이크"), u(0xE8B3), plain([this] { mosaic_selection(); }),
                    {QStringLiteral("Ctrl+M")}, u(0x25A6));
    a_blur = _act(QStringLiteral("흐리게"), u(0xE81E), plain([this] { blur_selection(); }),
                  {QStringLiteral("Ctrl+B")}, u(0x25CC));
    a_undo = _act(QStringLiteral("이전"), u(0xE7A7), plain([this] { undo(); }),
                  {QStringLiteral("Ctrl+Z")}, QStringLiteral("이"));
    a_save = _act(QStringLiteral("저장"), u(0xE74E), plain([this] { save(); }),
                  {QStringLiteral("Ctrl+S")}, QStringLiteral("저"));
    a_saveas = _act(QStringLiteral("다른 이름 저장"), u(0xE792), plain([this] { save_as(); }),
                    {QStringLiteral("Ctrl+Shift+S")}, QStringLiteral("다"));
    a_edit_close = _act(QStringLiteral("편집 종료"), u(0xE711),
                        plain([this] { toggle_edit(false); }), {}, QStringLiteral("편"));

    more_menu = new QMenu(this);
    more_menu->addAction(QStringLiteral("폴더 열기..."), this, [this] { open_folder_dialog(); });
    more_menu->addSeparator();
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
    more_menu->addAction(logo_icon(), about_title(), this, [this] { show_about(); });

    a_more = new QAction(glyph_icon(u(0xE712), u(0x2026)), QStringLiteral("더보기"), this);
    a_more->setMenu(more_menu);

#ifndef Q_OS_WIN
    // The keys every Linux desktop program answers; no command above takes them.
    a_quit = new QAction(QStringLiteral("종료"), this);
    a_quit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    connect(a_quit, &QAction::triggered, this, [this] { quit_app(); });
    addAction(a_quit);
    a_close_window = new QAction(QStringLiteral("창 닫기"), this);
    a_close_window->setShortcut(QKeySequence(QStringLiteral("Ctrl+W")));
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
    for (qsizetype g = 0; g < groups.size(); ++g) {
        if (g > 0)
            main_tb->addSeparator();
        main_tb->addActions(groups[g]);
    }
    if (auto* more = qobject_cast<QToolButton*>(main_tb->widgetForAction(a_more)))
        more->setPopupMode(QToolButton::InstantPopup);
    addToolBar(Qt::TopToolBarArea, main_tb);
    addToolBarBreak(Qt::TopToolBarArea);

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
    edit_tb->addWidget(hint);
    addToolBar(Qt::TopToolBarArea, edit_tb);
    edit_tb->hide();
}

} // namespace glimra
