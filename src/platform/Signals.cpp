// SIGINT, SIGTERM and SIGHUP as a request to stop the game, delivered on the GUI thread.
//
// A self-pipe rather than signalfd: signalfd only works when the signals are blocked in every
// thread, and Qt, SDL's audio thread and the run thread all start threads of their own. A
// QSocketNotifier on the pipe wakes the event loop at once, without the idle wake-ups and
// latency of a polling timer, and it fires inside the nested loops of modal dialogs too.
#include "platform/Signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <iterator>
#include <utility>

#include "platform/StopFlag.h"

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

int pipeRead = -1;
int pipeWrite = -1;
// Lock-free, so safe in a handler, and one test-and-set even when two threads take a signal
// at the same moment.
std::atomic_flag stopping;
struct sigaction previous[std::size(kSignals)];

// Only async-signal-safe calls here: the handler may run on any thread, at any point.
void OnSignal(int signal) {
    if (stopping.test_and_set()) _exit(128 + signal);
    // Code running on the GUI thread keeps its event loop from seeing the pipe: it gives up
    // at its next loop pass instead.
    RaiseStop();
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    // The pipe is non-blocking and never holds more than a byte: this cannot hang.
    [[maybe_unused]] ssize_t n = write(pipeWrite, &byte, 1);
    errno = savedErrno;
}

}  // namespace

SignalStop::SignalStop(std::function<void(int)> onStop) : onStop_(std::move(onStop)) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    pipeRead = fds[0];
    pipeWrite = fds[1];
    stopping.clear();
    notifier_ = std::make_unique<QSocketNotifier>(pipeRead, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Drain(); });

    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &previous[i]);
}

SignalStop::~SignalStop() {
    if (!notifier_) return;
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &previous[i], nullptr);
    notifier_.reset();
    close(pipeRead);
    close(pipeWrite);
    pipeRead = pipeWrite = -1;
}

void SignalStop::Drain() {
    unsigned char byte = 0;
    if (read(pipeRead, &byte, 1) != 1) return;
    // The object is still "stopping": a second signal from now on ends the process.
    notifier_->setEnabled(false);
    if (onStop_) onStop_(byte);
}
