// The loops of kivo-cli watch and live: they run until SIGINT or SIGTERM, or until nothing
// new came for a while. A signal ends a loop after the step in hand, so the photograph being
// taken in is finished and saved.
#pragma once

#include <functional>

namespace kivo::cli {

// SIGINT and SIGTERM are noted, not obeyed, while one lives; handed back as they were after.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    static bool asked();
    // Sleeps up to seconds, less when a signal comes.
    static void pause(double seconds);
};

struct WatchLoopOptions {
    double lookEverySeconds = 0.2;
    double idleSeconds = 0.0;  // 0: no limit
};

// Calls look() until a signal or the idle time; look returns true when something new came.
// Exceptions from look pass through, with the signal handlers as they were.
void runWatchLoop(const WatchLoopOptions& options, const std::function<bool()>& look);

}  // namespace kivo::cli
