#pragma once

#include <QApplication>
#include <QColor>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

namespace glimra::test {

// Points the settings store and the standard folders at a private, empty place,
// so no test reads or writes the user's own settings.
void isolate_environment();

// Writes a solid image file and returns its absolute path.
QString write_image(const QString& dir, const QString& name, QSize size = QSize(40, 30),
                    QColor color = Qt::red, const char* format = nullptr);

// Writes raw bytes and returns the absolute path.
QString write_bytes(const QString& dir, const QString& name, const QByteArray& bytes);

bool running_as_root();

#ifdef Q_OS_UNIX
// While alive, writes past `bytes` fail as on a full disk, for root as well.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool active() const { return _active; }

private:
    bool _active = false;
    qint64 _old_cur = 0;
    void (*_old_handler)(int) = nullptr;
};
#endif

} // namespace glimra::test

#define GLIMRA_TEST_MAIN(TestClass)                                                                \
    int main(int argc, char** argv) {                                                              \
        glimra::test::isolate_environment();                                                       \
        QApplication app(argc, argv);                                                              \
        TestClass tc;                                                                              \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
