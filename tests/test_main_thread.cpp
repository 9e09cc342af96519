// The start-up's helper threads make Qt objects while the application object
// is still to come; the thread that makes that object must stay Qt's main one.
#include "test_support.h"

#include "app/startup.h"

#include <QAbstractEventDispatcher>
#include <QThread>

#include <latch>
#include <thread>

namespace {

QStringList warnings_while_made;

void keep_warning(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtDebugMsg && type != QtInfoMsg)
        warnings_while_made << text;
}

} // namespace

class TestMainThread : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void the_application_runs_on_qts_main_thread();
};

void TestMainThread::the_application_runs_on_qts_main_thread() {
    QVERIFY2(warnings_while_made.isEmpty(), qPrintable(warnings_while_made.join('\n')));
    // Other threads wake the window's event loop through this one, the display's
    // event reader among them.
    QAbstractEventDispatcher* dispatcher = QCoreApplication::eventDispatcher();
    QVERIFY(dispatcher);
    QCOMPARE(dispatcher, QThread::currentThread()->eventDispatcher());
    QCOMPARE(QCoreApplication::instance()->thread(), QThread::currentThread());
}

int main(int argc, char** argv) {
    glimra::claim_main_thread();
    glimra::test::isolate_environment();
    // A helper like the start-up's: it makes a Qt object first and is still
    // running when the application object is made.
    std::latch made(1);
    std::latch done(1);
    std::thread helper([&] {
        {
            QObject early;
            made.count_down();
        }
        done.wait();
    });
    made.wait();
    const QtMessageHandler previous = qInstallMessageHandler(keep_warning);
    int status = 1;
    {
        QApplication app(argc, argv);
        qInstallMessageHandler(previous);
        TestMainThread tc;
        status = QTest::qExec(&tc, argc, argv);
    }
    done.count_down();
    helper.join();
    return status;
}

#include "test_main_thread.moc"
