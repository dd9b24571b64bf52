#include "interrupt_pump.h"

#include "platform/platform_error.h"

#include <atomic>
#include <csignal>
#include <utility>

namespace brassmoor {

namespace {

// Written by the signal handler, which may run on any of the program's threads.
std::atomic<int> g_pendingStops{0};
std::atomic<int> g_signals{0};
std::atomic<int> g_lastSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

struct sigaction g_previousInt;
struct sigaction g_previousTerm;

constexpr int kSignalsThatEndAtOnce = 3;

void onStopSignal(int signal) {
    g_lastSignal.store(signal);
    if (g_signals.fetch_add(1) + 1 >= kSignalsThatEndAtOnce) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    g_pendingStops.fetch_add(1);
}

} // namespace

InterruptPump::InterruptPump() {
    g_pendingStops = 0;
    g_signals = 0;
    g_lastSignal = 0;
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // System calls go on after the handler: the stop is seen at the next yield.
    action.sa_flags = SA_RESTART;
    // A signal the program was started ignoring (a job started in the
    // background of a shell script ignores Ctrl-C) stays ignored.
    for (auto [signal, previous] :
         {std::pair{SIGINT, &g_previousInt}, {SIGTERM, &g_previousTerm}}) {
        sigaction(signal, nullptr, previous);
        if (previous->sa_handler != SIG_IGN)
            sigaction(signal, &action, nullptr);
    }
}

InterruptPump::~InterruptPump() {
    sigaction(SIGINT, &g_previousInt, nullptr);
    sigaction(SIGTERM, &g_previousTerm, nullptr);
}

void InterruptPump::yield() {
    int pending = g_pendingStops.load();
    while (pending > 0) {
        if (g_pendingStops.compare_exchange_weak(pending, pending - 1))
            throw CommandStopped();
    }
}

bool InterruptPump::willRun() const {
    return g_pendingStops.load() > 0;
}

int InterruptPump::stoppedBy() const {
    return g_lastSignal.load();
}

} // namespace brassmoor
