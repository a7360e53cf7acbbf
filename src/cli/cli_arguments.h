// Command-line parsing for kivo-cli: options with values, and the value formats.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace kivo::cli {

// Wrong usage: exit status 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A refused operation or bad input: exit status 1.
class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Arguments {
public:
    // valueOptions take one value (--corners takes four); flags take none.
    Arguments(const std::vector<std::string>& args, const std::set<std::string>& valueOptions,
              const std::set<std::string>& flags);

    const std::vector<std::string>& positional() const { return positional_; }
    std::string positional(size_t index, const char* name) const;
    bool flag(const std::string& name) const { return flags_.count(name) > 0; }
    std::optional<std::string> value(const std::string& name) const;
    const std::vector<std::string>& corners() const { return corners_; }

private:
    std::vector<std::string> positional_;
    std::map<std::string, std::string> values_;
    std::set<std::string> flags_;
    std::vector<std::string> corners_;
};

int parseInt(const std::string& text, const std::string& what);
// Seconds from 0.01 to 3600 ("2", "0.5"); a UsageError otherwise.
double parseSeconds(const std::string& text);
std::vector<int> parseInts(const std::string& text, size_t count, const std::string& what);
std::array<cv::Point2f, 4> parseCorners(const std::vector<std::string>& texts);
// "X,Y X,Y X,Y X,Y" to a tenth of a pixel, as --corners takes them.
std::string formatCorners(const std::array<cv::Point2f, 4>& corners);

}  // namespace kivo::cli
