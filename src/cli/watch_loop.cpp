/*
 * Turns SIGINT and SIGTERM into a flag that the loops poll between steps. The flag and the saved
 * handlers are shared by the whole process, so only one StopSignals may live at a time: a second
 * would clear the flag and save the first one's handler as the old one.
 */
#include "cli/watch_loop.h"

#include <csignal>

#include <atomic>
#include <chrono>
#include <thread>

namespace kivo::cli {

namespace {

std::atomic<bool> stopAsked{false};
struct sigaction oldInt {};
struct sigaction oldTerm {};

void askStop(int) { stopAsked = true; }

}  // namespace

StopSignals::StopSignals() {
    // Cleared before the handlers go in, so a signal that arrives just after is not lost.
    stopAsked = false;
    struct sigaction action {};
    action.sa_handler = askStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &oldInt);
    sigaction(SIGTERM, &action, &oldTerm);
}

StopSignals::~StopSignals() {
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGTERM, &oldTerm, nullptr);
}

bool StopSignals::asked() { return stopAsked; }

void StopSignals::pause(double seconds) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (!stopAsked && Clock::now() < end) {
        // Short slices, since a signal need not cut a sleep short; a stop is noticed after about
        // 50 ms.
        std::this_thread::sleep_for(std::min<Clock::duration>(end - Clock::now(), std::chrono::milliseconds(50)));
    }
}

void runWatchLoop(const WatchLoopOptions& options, const std::function<bool()>& look) {
    using Clock = std::chrono::steady_clock;
    const StopSignals signals;
    Clock::time_point lastNew = Clock::now();
    while (!StopSignals::asked()) {
        if (look()) lastNew = Clock::now();
        if (options.idleSeconds > 0 &&
            std::chrono::duration<double>(Clock::now() - lastNew).count() >= options.idleSeconds) {
            break;
        }
        StopSignals::pause(options.lookEverySeconds);
    }
}

}  // namespace kivo::cli
