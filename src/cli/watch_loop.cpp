#include "cli/watch_loop.h"

#include <csignal>

#include <atomic>
#include <chrono>
#include <thread>

namespace kivo::cli {

namespace {

std::atomic<bool> stopAsked{false};

void askStop(int) { stopAsked = true; }

// SIGINT and SIGTERM set the flag while it lives, and are handed back as they were after.
class StopSignals {
public:
    StopSignals() {
        stopAsked = false;
        struct sigaction action {};
        action.sa_handler = askStop;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &oldInt_);
        sigaction(SIGTERM, &action, &oldTerm_);
    }
    ~StopSignals() {
        sigaction(SIGINT, &oldInt_, nullptr);
        sigaction(SIGTERM, &oldTerm_, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    struct sigaction oldInt_ {};
    struct sigaction oldTerm_ {};
};

}  // namespace

void runWatchLoop(const WatchLoopOptions& options, const std::function<bool()>& look) {
    using Clock = std::chrono::steady_clock;
    const StopSignals signals;
    Clock::time_point lastNew = Clock::now();
    const auto pause = std::chrono::duration<double>(options.lookEverySeconds);
    while (!stopAsked) {
        if (look()) lastNew = Clock::now();
        if (stopAsked) break;
        if (options.idleSeconds > 0 &&
            std::chrono::duration<double>(Clock::now() - lastNew).count() >= options.idleSeconds) {
            break;
        }
        std::this_thread::sleep_for(pause);
    }
}

}  // namespace kivo::cli
