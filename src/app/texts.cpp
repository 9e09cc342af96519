/*
 * Builds the strings the user reads: tooltips, sizes, zoom, window titles, help and command-line
 * output. The functions keep no state and don't depend on call order; each makes a new QString
 * from its arguments and the application constants. Numbers are formatted by hand rather than by
 * locale, so the output is the same on every system. The size text builds on the thousands
 * grouping.
 */
#include "app/texts.h"

#include "app/settings.h"
#include "viewer/paths.h"

#include <QKeySequence>
#include <QStringList>

#include <cmath>

namespace glimra {

// Both values go in through one arg() call, so a "%2" inside the text is not taken for a
// placeholder.
QString action_tooltip(const QString& text, const QString& primary_shortcut) {
    if (primary_shortcut.isEmpty())
        return {};
    return QStringLiteral("%1 (%2)").arg(
        text, QKeySequence(primary_shortcut).toString(QKeySequence::PortableText));
}

QString group_thousands(qint64 n) {
    QString digits = QString::number(n);
    const qsizetype first = n < 0 ? 1 : 0;
    // Working from the right keeps the positions still to visit valid after an insert. Stopping
    // above `first` avoids a leading comma: "-123456" gets one at 4, then i is 1 and the loop ends
    // with "-123,456".
    for (qsizetype i = digits.size() - 3; i > first; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return digits;
}

QString format_kb(qint64 bytes) {
    // Integer arithmetic keeps the tie rule exact: hundredths = bytes * 100 / 1024.
    const qint64 num = bytes * 100;
    qint64 hundredths = num / 1024;
    const qint64 rem = num % 1024;
    // Above half rounds up; exactly half only from an odd value. 128 bytes give 12 remainder 512
    // and stay "0.12KB"; 384 give 37 remainder 512 and become "0.38KB".
    if (rem * 2 > 1024 || (rem * 2 == 1024 && hundredths % 2 == 1))
        ++hundredths;
    return QStringLiteral("%1.%2KB")
        .arg(group_thousands(hundredths / 100))
        .arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

// The integer cast keeps large factors out of exponent notation: 10000.0 gives "1000000%".
QString format_zoom(double factor) {
    // nearbyint follows the default rounding mode, which is to nearest, ties to even.
    return QString::number(static_cast<qint64>(std::nearbyint(factor * 100.0))) + QLatin1Char('%');
}

// `index` counts from zero, so 0 of 5 reads "1 / 5".
QString index_text(int index, qsizetype count) {
    if (count == 0)
        return QStringLiteral("0 / 0");
    return QStringLiteral("%1 / %2").arg(index + 1).arg(count);
}

QString window_title(const QString& current_path, bool modified) {
    QString title = QString::fromLatin1(APP_NAME);
    // Without a path, `modified` is ignored.
    if (current_path.isEmpty())
        return title;
    title += QStringLiteral(" - ") + file_name_of(current_path);
    if (modified)
        title += QStringLiteral(" *");
    return title;
}

// Zero padding keeps the length constant for channels 0 to 255.
QString rgb_text(int r, int g, int b) {
    return QStringLiteral("%1, %2, %3")
        .arg(r, 3, 10, QLatin1Char('0'))
        .arg(g, 3, 10, QLatin1Char('0'))
        .arg(b, 3, 10, QLatin1Char('0'));
}

QString about_title() {
    return QString::fromLatin1(APP_NAME) + QStringLiteral(" 정보");
}

// This is rich text, and the name and version go in unescaped.
QString about_text() {
    return QStringLiteral(
               "<b style='font-size:15pt'>%1</b> &nbsp;v%2<br>Tavrik Snapra 패밀리 이미지 뷰어")
        .arg(QString::fromLatin1(APP_NAME), QString::fromLatin1(APP_VERSION));
}

QString help_text() {
    const QString gap = QStringLiteral("     ");
    const QStringList lines = {
        QStringLiteral("←/→, PgUp/PgDn, Space/Backspace, 마우스 휠 : 이전/다음 이미지"),
        QStringLiteral("Home / End : 처음 / 마지막"),
        QStringLiteral("Ctrl+휠, + / - : 확대 / 축소"),
        QStringLiteral("* 또는 0 : 원본 크기") + gap + QStringLiteral("/ : 창 맞춤"),
        QStringLiteral("Enter, F11, 더블클릭 : 전체화면") + gap + QStringLiteral("Esc : 나가기"),
        QStringLiteral("F5 : 연속보기") + gap + QStringLiteral("Ctrl+L : 목록보기"),
        QStringLiteral("Ctrl+←/→ : 회전") + gap + QStringLiteral("Ctrl+C : 복사") + gap +
            QStringLiteral("Del : 삭제") + gap + QStringLiteral("F2 : 이름변경"),
        QStringLiteral("Ctrl+E : 편집") + gap + QStringLiteral("Ctrl+Z : 이전") + gap +
            QStringLiteral("Ctrl+S : 저장"),
        QStringLiteral("Ctrl+Shift+C : 화면 캡처"),
    };
    return lines.join(QLatin1Char('\n'));
}

// Ends with its own newline because the caller prints it as is; version_text() leaves that to the
// caller.
QString usage_text() {
    return QStringLiteral("사용법: tavrik-glimra [옵션] [파일 또는 폴더]\n"
                          "\n"
                          "이미지 파일이나 폴더를 엽니다. 이미 실행 중이면 그 창에서 엽니다.\n"
                          "\n"
                          "옵션:\n"
                          "  --tray          창을 띄우지 않고 트레이에서 시작합니다\n"
                          "  --set-default   기본 앱 설정을 열고 끝냅니다\n"
                          "  --help          이 도움말을 보여 주고 끝냅니다\n"
                          "  --version       버전을 보여 주고 끝냅니다\n");
}

QString version_text() {
    return QString::fromLatin1(APP_NAME) + QLatin1Char(' ') + QString::fromLatin1(APP_VERSION);
}

// The wording is chosen at compile time.
QString reveal_menu_text() {
#ifdef Q_OS_WIN
    return QStringLiteral("탐색기에서 보기");
#else
    return QStringLiteral("파일 관리자에서 보기");
#endif
}

QString autostart_menu_text() {
#ifdef Q_OS_WIN
    return QStringLiteral("윈도우 시작 시 자동 실행");
#else
    return QStringLiteral("로그인 시 자동 실행");
#endif
}

} // namespace glimra
