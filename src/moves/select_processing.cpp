#include "model/printf_format.h"
#include "moves/select_processing.h"

#include <opencv2/imgproc.hpp>

#include "analysis/board_image.h"
#include "model/list_summary.h"

namespace kivo {

namespace {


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

ImageEntry entryAt(const Session& session, int index) {
    const std::optional<ImageEntry> entry = tryParseLine(session.imageList.text(index));
    return entry ? *entry : ImageEntry();
}

// The grey board of a line, or a message saying why there is none.
struct GreyOrError {
    cv::Mat grey;
    const IppParams* ipp = nullptr;
    std::string error;
};

GreyOrError greyOf(Session& session, const ImageEntry& entry) {
    GreyOrError result;
    result.ipp = session.ippTable.usable(entry.ippIndex);
    const PartialPhoto photo = session.photos.loadForBoard(session.photoFolder, entry.fileName,
                                                           result.ipp ? result.ipp->transform : cv::Mat());
    if (photo.empty()) {
        result.error = entry.fileName + " を読み込めないため、セレクト処理を中止しました";
    } else if (!result.ipp) {
        result.error = entry.fileName + " のIPP番号 " + std::to_string(entry.ippIndex) +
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

    const std::optional<ImageEntry> parsedFirst = tryParseLine(list.text(start));
    if (!parsedFirst) {
        // A line that cannot be parsed is never rewritten: it would come back empty.
        session.prompter.warn(printfFormat("%d 行目を解釈できないため、セレクト処理を中止しました", start + 1));
        counts.stopped = true;
        return counts;
    }
    const ImageEntry first = *parsedFirst;
    session.prefetchLinesAfter(start);
    const std::string before = list.text(start);
    setSelected(session, start, first, 1);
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
    for (int i = start + 1; i < list.count(); ++i) {
        ++counts.compared;
        const ImageEntry current = entryAt(session, i);
        session.prefetchLinesAfter(i);
        GreyOrError photo = greyOf(session, current);
        if (!photo.error.empty()) {
            session.prompter.warn(photo.error);
            counts.stopped = true;
            return counts;
        }
        session.modified = true;
        const SelectDecision decision = classifyPhotograph(reference.grey, photo.grey, *photo.ipp);
        setSelected(session, i, current, decision == SelectDecision::Sel ? 1 : 0);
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
            host.appendProgress(printfFormat("処理%d/全画像%d: SEL%d USL%d(SM%d IN%d)", counts.compared,
                                        counts.span, counts.sel, counts.sm + counts.in, counts.sm,
                                        counts.in));
        }
        host.pumpMessages();
        if (host.abortRequested()) {
            counts.stopped = true;
            return counts;
        }
    }
    host.appendProgress(printfFormat("SEL画像 %d", counts.compared - counts.sm - counts.in));
    host.appendProgress(printfFormat("USL画像 %d", counts.sm + counts.in));
    host.appendProgress(printfFormat("  (同一局面(SM) %d)", counts.sm));
    host.appendProgress(printfFormat("  (写り込み(IN) %d)", counts.in));
    host.appendProgress(printfFormat("全画像数 %d", counts.compared));
    return counts;
}

}  // namespace kivo
