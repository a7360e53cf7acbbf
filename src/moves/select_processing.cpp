#include "moves/select_processing.h"

#include <cstdio>
#include <future>
#include <opencv2/imgproc.hpp>

#include "analysis/board_image.h"
#include "model/list_summary.h"

namespace kivo {

namespace {

template <typename... Values>
std::string printed(const char* format, Values... values) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, values...);
    return buffer;
}

int countChangedAtMost(const cv::Mat& diff, int level, const IppParams& ipp, int stopAbove) {
    cv::Mat mask;
    cv::threshold(diff, mask, level, 255.0, cv::THRESH_BINARY);
    int changed = 0;
    for (int j = 0; j < kIntersections; ++j) {
        if (!ipp.cellMeanAtMost(mask, j, ipp.blackLevel) && ++changed > stopAbove) {
            break;
        }
    }
    return changed;
}

// One photograph's line, decoded ahead on a worker thread.
struct PendingPhoto {
    ImageEntry entry;
    std::future<cv::Mat> photo;
};

PendingPhoto startLoading(const Session& session, int index) {
    PendingPhoto pending;
    if (const std::optional<ImageEntry> entry = tryParseLine(session.imageList.text(index))) {
        pending.entry = *entry;
    }
    pending.photo = std::async(std::launch::async, loadPhoto, session.photoFolder,
                               pending.entry.fileName);
    return pending;
}

// The grey board of a line, or a message saying why there is none.
struct GreyOrError {
    cv::Mat grey;
    const IppParams* ipp = nullptr;
    std::string error;
};

GreyOrError greyOf(const Session& session, PendingPhoto& pending) {
    GreyOrError result;
    const cv::Mat photo = pending.photo.get();
    result.ipp = session.ippTable.usable(pending.entry.ippIndex);
    if (photo.empty()) {
        result.error = pending.entry.fileName + " を読み込めないため、セレクト処理を中止しました";
    } else if (!result.ipp) {
        result.error = pending.entry.fileName + " のIPP番号 " +
                       std::to_string(pending.entry.ippIndex) +
                       " は設定されていないため、セレクト処理を中止しました";
    } else {
        result.grey = greyBoardOf(photo, *result.ipp);
    }
    return result;
}

void setSelected(Session& session, int index, ImageEntry entry, int selected) {
    entry.selected = selected;
    session.imageList.replace(index, entry.formatLine());
}

}  // namespace

SelectDecision classifyPhotograph(const cv::Mat& reference, const cv::Mat& grey, const IppParams& ipp) {
    cv::Mat diff;
    cv::absdiff(reference, grey, diff);
    if (countChangedAtMost(diff, ipp.intrusionLevel, ipp, ipp.intrusionCount) > ipp.intrusionCount) {
        return SelectDecision::In;
    }
    return countChangedAtMost(diff, ipp.changeLevel, ipp, 1) >= 1 ? SelectDecision::Sel
                                                                   : SelectDecision::Sm;
}

SelectCounts runSelectProcessing(Session& session, SelectRunHost& host) {
    SelectCounts counts;
    LineList& list = session.imageList;
    if (list.count() <= 1) {
        session.prompter.warn("画像が1枚だけ");
        return counts;
    }
    const int start = std::max(list.current(), 0);
    counts.span = list.count() - start;

    PendingPhoto first = startLoading(session, start);
    const std::string before = list.text(start);
    setSelected(session, start, first.entry, 1);
    // The starting line may have changed without any photograph being compared.
    session.modified = session.modified || list.text(start) != before;
    list.select(start);
    GreyOrError reference = greyOf(session, first);
    if (!reference.error.empty()) {
        session.prompter.warn(reference.error);
        counts.stopped = true;
        return counts;
    }

    int progress = 0;
    PendingPhoto next;
    if (start + 1 < list.count()) next = startLoading(session, start + 1);
    for (int i = start + 1; i < list.count(); ++i) {
        ++counts.compared;
        PendingPhoto current = std::move(next);
        if (i + 1 < list.count()) next = startLoading(session, i + 1);
        GreyOrError photo = greyOf(session, current);
        if (!photo.error.empty()) {
            session.prompter.warn(photo.error);
            counts.stopped = true;
            return counts;
        }
        session.modified = true;
        const SelectDecision decision = classifyPhotograph(reference.grey, photo.grey, *photo.ipp);
        setSelected(session, i, current.entry, decision == SelectDecision::Sel ? 1 : 0);
        switch (decision) {
            case SelectDecision::Sel: ++counts.sel; break;
            case SelectDecision::Sm: ++counts.sm; break;
            case SelectDecision::In: ++counts.in; break;
        }
        if (decision != SelectDecision::In) {
            reference.grey = photo.grey;
        }
        if (++progress == 50) {
            progress = 0;
            host.appendProgress(printed("処理%d/全画像%d: SEL%d USL%d(SM%d IN%d)", counts.compared,
                                        counts.span, counts.sel, counts.sm + counts.in, counts.sm,
                                        counts.in));
        }
        host.pumpMessages();
        if (host.abortRequested()) {
            counts.stopped = true;
            return counts;
        }
    }
    host.appendProgress(printed("SEL画像 %d", counts.compared - counts.sm - counts.in));
    host.appendProgress(printed("USL画像 %d", counts.sm + counts.in));
    host.appendProgress(printed("  (同一局面(SM) %d)", counts.sm));
    host.appendProgress(printed("  (写り込み(IN) %d)", counts.in));
    host.appendProgress(printed("全画像数 %d", counts.compared));
    return counts;
}

}  // namespace kivo
