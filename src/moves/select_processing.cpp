#include "moves/select_processing.h"

#include <opencv2/imgproc.hpp>

#include "analysis/board_image.h"
#include "model/list_summary.h"
#include "model/name_list.h"
#include "model/printf_format.h"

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
    bool unreadable = false;  // the photograph cannot be read; the run goes on without it
    std::string error;        // the run cannot go on
};

GreyOrError greyOf(Session& session, const ImageEntry& entry) {
    GreyOrError result;
    result.ipp = session.ippTable.usable(entry.ippIndex);
    const PartialPhoto photo = session.photos.loadForBoard(session.photoFolder, entry.fileName,
                                                           result.ipp ? result.ipp->transform : cv::Mat());
    if (photo.empty()) {
        result.unreadable = true;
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

// Leaves a photograph that cannot be read out of the run: USL, and named at the end. A line
// that cannot be parsed is named by its number and never rewritten: it would come back empty.
void leaveOut(Session& session, int index, SelectCounts& counts) {
    const std::optional<ImageEntry> entry = tryParseLine(session.imageList.text(index));
    if (!entry) {
        counts.unreadable.push_back(printfFormat("%d 行目", index + 1));
        return;
    }
    counts.unreadable.push_back(entry->fileName);
    setSelected(session, index, *entry, 0);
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
    session.prefetchLinesAfter(start);
    const std::string before = list.text(start);
    list.select(start);
    // The reference is the first photograph of the run that can be read; those before it
    // are USL.
    int first = start;
    GreyOrError reference = greyOf(session, *parsedFirst);
    while (reference.unreadable && first + 1 < list.count()) {
        leaveOut(session, first, counts);
        session.modified = true;
        ++first;
        session.prefetchLinesAfter(first);
        reference = greyOf(session, entryAt(session, first));
    }
    if (reference.unreadable) {
        const std::optional<ImageEntry> last = tryParseLine(list.text(first));
        reference.error = (last ? last->fileName : printfFormat("%d 行目", first + 1)) +
                          " を読み込めないため、セレクト処理を中止しました";
    }
    if (!reference.error.empty()) {
        session.prompter.warn(reference.error);
        counts.stopped = true;
        return counts;
    }
    setSelected(session, first, entryAt(session, first), 1);
    // The starting line may have changed without any photograph being compared.
    session.modified = session.modified || list.text(start) != before || first != start;

    int progress = 0;
    counts.compared = first - start;
    for (int i = first + 1; i < list.count(); ++i) {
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
        if (photo.unreadable) {
            leaveOut(session, i, counts);
        } else {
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
    const int unreadable = static_cast<int>(counts.unreadable.size());
    host.appendProgress(printfFormat("SEL画像 %d", counts.compared - counts.sm - counts.in - unreadable));
    host.appendProgress(printfFormat("USL画像 %d", counts.sm + counts.in + unreadable));
    host.appendProgress(printfFormat("  (同一局面(SM) %d)", counts.sm));
    host.appendProgress(printfFormat("  (写り込み(IN) %d)", counts.in));
    host.appendProgress(printfFormat("全画像数 %d", counts.compared));
    if (unreadable > 0) host.appendProgress(unreadableSummary(counts.unreadable));
    return counts;
}

std::string unreadableSummary(const std::vector<std::string>& names) {
    return printfFormat("読み込めない画像 %d 枚: ", static_cast<int>(names.size())) + firstNames(names);
}

}  // namespace kivo
