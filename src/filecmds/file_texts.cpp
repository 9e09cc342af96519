/*
 * Builds the Korean texts for the dialogs of the file commands; the functions only format their
 * arguments and keep no state.
 */
#include "filecmds/file_texts.h"

#include "app/texts.h"
#include "viewer/paths.h"

namespace glimra {

QString delete_question(const QStringList& paths) {
    // An empty list would take the counting branch and ask about 0 files, so delete_current
    // returns before calling this.
    const QString subject = paths.size() == 1
                                ? QStringLiteral("'%1' 파일을").arg(file_name_of(paths.first()))
                                : QStringLiteral("%1개 파일을").arg(paths.size());
    return subject + QStringLiteral(" 휴지통으로 보낼까요?");
}

QString not_deleted_text(const QStringList& names) {
    return QStringLiteral("삭제하지 못한 파일:\n") + names.join(QLatin1Char('\n'));
}

QString info_text(const FileFacts& facts) {
    return QStringList{
        QStringLiteral("이름: %1").arg(file_name_of(facts.path)),
        QStringLiteral("폴더: %1").arg(parent_path(facts.path)),
        QStringLiteral("크기: %1 x %2 px, %3bit")
            .arg(facts.width)
            .arg(facts.height)
            .arg(facts.bits),
        QStringLiteral("용량: %1 bytes").arg(group_thousands(facts.bytes)),
        QStringLiteral("수정한 날짜: %1")
            .arg(facts.modified.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))),
    }
        .join(QLatin1Char('\n'));
}

QString rename_error_text(int code, const QString& message, const QString& from,
                          const QString& to) {
    // The three strings go in through one arg call, so a "%3" inside a message or file name is not
    // taken for a placeholder, as it would be in a chain of calls.
    return QStringLiteral("[오류 %1] %2\n%3\n→ %4").arg(code).arg(message, from, to);
}

} // namespace glimra
