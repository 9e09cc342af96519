/*
 * Hands BrandDialog the wording and buttons of the default-viewer question; each button's lambda
 * closes the dialog itself, through accept() or reject().
 */
#include "integration/default_viewer_dialog.h"

#include "app/settings.h"
#include "integration/default_viewer.h"

namespace glimra {

DefaultViewerDialog::DefaultViewerDialog(QWidget* parent)
    : BrandDialog(
          QString::fromLatin1(APP_NAME),
          QStringLiteral("Tavrik Glimra를 기본 이미지 뷰어로 쓸까요?"),
          QStringLiteral("jpg·png·gif·webp 같은 사진을 더블클릭하면 Tavrik Glimra로 열려요."),
          QStringLiteral("설정 화면이 열리면 <b>Tavrik Glimra</b>를 고르거나 '기본값 설정'을 "
                         "누르세요."),
          {{QStringLiteral("다시 묻지 않기"),
            [this] {
                // Stored before closing: maybe_ask_default_viewer() reads this flag and stops
                // asking, whereas the plain reject() button stores nothing, so the question can
                // return.
                write_setting(Setting::DefaultPromptNever, true);
                reject();
            }}},
          {{QStringLiteral("나중에"), [this] { reject(); }},
           {QStringLiteral("기본 앱 설정 열기"),
            [this] {
                open_default_apps_settings();
                accept();
            }}},
          parent) {}

} // namespace glimra
