// The loop of kivo-cli watch: a look at the folder a few times a second until SIGINT or
// SIGTERM, or until nothing new came for a while. A signal ends the loop after the look in
// hand, so the photograph being taken in is finished and saved.
#pragma once

#include <functional>

namespace kivo::cli {

struct WatchLoopOptions {
    double lookEverySeconds = 0.2;
    double idleSeconds = 0.0;  // 0: no limit
};

// Calls look() until a signal or the idle time; look returns true when something new came.
// Exceptions from look pass through, with the signal handlers as they were.
void runWatchLoop(const WatchLoopOptions& options, const std::function<bool()>& look);

}  // namespace kivo::cli
