/*
 * Creates and removes the tests' temporary folders.
 */
#include "support/test_paths.h"

#include <unistd.h>

#include <atomic>

namespace kivo::testing_support {

TempFolder::TempFolder(const std::string& name) {
    static std::atomic<int> counter{0};
    // Process id and counter keep parallel processes and repeated names apart.
    path_ = std::filesystem::temp_directory_path() /
            ("kivo_" + name + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
    // The error_code overload does not throw on a file system error, as a destructor must not.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace kivo::testing_support
