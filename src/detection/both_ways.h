// Work done for the columns and for the rows at once, on two threads where there are two:
// each way reads the same inputs and writes its own results only.
#pragma once

#include <opencv2/core/utility.hpp>

namespace kivo {

// work(true) for the columns, work(false) for the rows.
template <class Work>
void forBothWays(const Work& work) {
    cv::parallel_for_(cv::Range(0, 2), [&](const cv::Range& range) {
        for (int way = range.start; way < range.end; ++way) work(way == 0);
    });
}

}  // namespace kivo
