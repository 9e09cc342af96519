// The hand-off attempt every first launch makes before it starts for real,
// beside that start (building the main window). It has to stay under 5 ms.
#include "app/main_window.h"
#include "app/single_instance.h"
#include "bench_sandbox.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#endif

using namespace glimra;

namespace {

const QStringList ARGS = {QStringLiteral("--tray"), QStringLiteral("/home/user/사진/바다.jpg")};

void BM_HandOffNoInstance(benchmark::State& state) {
    static bench::Sandbox sandbox;
    QFile::remove(instance_server_name());
    for (auto _ : state)
        benchmark::DoNotOptimize(send_instance_message(ARGS));
}
BENCHMARK(BM_HandOffNoInstance)->Unit(benchmark::kMillisecond);

#ifdef Q_OS_UNIX
// After a crash the socket file stays behind and a connection is refused.
void BM_HandOffStaleSocket(benchmark::State& state) {
    static bench::Sandbox sandbox;
    const QByteArray path = QFile::encodeName(instance_server_name());
    QFile::remove(QString::fromLocal8Bit(path));
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        state.SkipWithError("could not leave a stale socket behind");
        return;
    }
    ::close(fd);
    for (auto _ : state)
        benchmark::DoNotOptimize(send_instance_message(ARGS));
    QFile::remove(QString::fromLocal8Bit(path));
}
BENCHMARK(BM_HandOffStaleSocket)->Unit(benchmark::kMillisecond);
#endif

// The reference: the start-up that follows a failed hand-off.
void BM_BareStartup(benchmark::State& state) {
    static bench::Sandbox sandbox;
    for (auto _ : state) {
        MainWindow w;
        benchmark::DoNotOptimize(&w);
    }
}
BENCHMARK(BM_BareStartup)->Unit(benchmark::kMillisecond);

} // namespace
