// The dialog side of a long run over the photographs (select processing, the recording): its
// progress list, one turn of the message loop per photograph, and the user's confirmed wish
// to stop.
#pragma once

#include <string>
#include <vector>

namespace kivo {

class RunHost {
  public:
    virtual ~RunHost() = default;
    virtual void appendProgress(const std::string& line) = 0;
    virtual void pumpMessages() = 0;
    virtual bool abortRequested() const = 0;
};

// A progress line is written after every kProgressEvery photographs of a run.
constexpr int kProgressEvery = 50;
inline bool progressLineDue(int photographsDone) {
    return photographsDone % kProgressEvery == 0;
}

// "読み込めない画像 N 枚: " and the first names, for the end of a run's progress list.
std::string unreadableSummary(const std::vector<std::string>& names);

}  // namespace kivo
