/*
 * Walks the list from the current line to its end and marks photographs SEL or USL by comparing
 * grey boards. Each line is loaded into a grey board, an unreadable flag or an error that ends the
 * run; two boards then give a decision, which is written to the line and counted. The reference
 * board moves forward during the run, so each decision depends on those before it. Lines are
 * rewritten as the run proceeds, and an early stop keeps the decisions already made.
 */
#include "moves/select_processing.h"

#include <opencv2/imgproc.hpp>

#include "analysis/board_image.h"
#include "model/list_summary.h"
#include "model/printf_format.h"

namespace kivo {

namespace {


// Counts the intersections whose cell fails the mean test on the thresholded difference, and gives
// up once the count passes stopAbove. The result is exact up to stopAbove, and stopAbove + 1 means
// "more than that", which is enough for both callers.
int countChangedAtMost(const cv::Mat& diff, int level, const IppParams& ipp, int stopAbove) {
    cv::Mat mask;
    // Pixels that differ by more than level become 255 and the others 0, so a cell's mean reflects
    // the share of its pixels that changed. A difference equal to level counts as unchanged.
    cv::threshold(diff, mask, level, 255.0, cv::THRESH_BINARY);
    int changed = 0;
    for (int j = 0; j < kIntersections; ++j) {
        if (!ipp.cellMeanAtMost(mask, j, ipp.blackLevel) && ++changed > stopAbove) {
            break;
        }
    }
    return changed;
}

ImageEntry entryOrEmpty(const Document& document, int index) {
    const std::optional<ImageEntry> entry = document.entryAt(index);
    return entry ? *entry : ImageEntry();
}

// The grey board of a line, or a message saying why there is none.
struct GreyOrError {
    cv::Mat grey;
    const IppParams* ipp = nullptr;
    bool unreadable = false;  // the photograph cannot be read; the run goes on without it
    std::string error;        // the run cannot go on
};

GreyOrError greyOf(Document& document, const ImageEntry& entry) {
    GreyOrError result;
    result.ipp = document.ippTable.usable(entry.ippIndex);
    const PartialPhoto photo = document.photos.loadForBoard(document.photoFolder, entry.fileName,
                                                           result.ipp ? result.ipp->transform : cv::Mat());
    // Tested before the missing IPP, so a photograph that cannot be read is merely left out even
    // when its IPP number is not usable either. A readable one without a usable IPP ends the run.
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

void setSelected(Document& document, int index, ImageEntry entry, int selected) {
    entry.selected = selected;
    document.imageList.replace(index, entry.formatLine());
}

// Leaves a photograph that cannot be read out of the run: USL, and named at the end. A line
// that cannot be parsed is named by its number and never rewritten: it would come back empty.
void leaveOut(Document& document, int index, SelectCounts& counts) {
    const std::optional<ImageEntry> entry = document.entryAt(index);
    if (!entry) {
        counts.unreadable.push_back(printfFormat("%d 行目", index + 1));
        return;
    }
    counts.unreadable.push_back(entry->fileName);
    setSelected(document, index, *entry, 0);
}

}  // namespace

SelectDecision classifyPhotograph(const cv::Mat& reference, const cv::Mat& grey, const IppParams& ipp) {
    cv::Mat diff;
    cv::absdiff(reference, grey, diff);
    // The intrusion test comes first because a board with that many changes could also pass the
    // test for a new position. With an intrusionCount of 4, five changed intersections give In,
    // while four go on to the second test.
    if (countChangedAtMost(diff, ipp.intrusionLevel, ipp, ipp.intrusionCount) > ipp.intrusionCount) {
        return SelectDecision::In;
    }
    return countChangedAtMost(diff, ipp.changeLevel, ipp, 1) >= 1 ? SelectDecision::Sel
                                                                   : SelectDecision::Sm;
}

SelectCounts runSelectProcessing(Document& document, Prompter& prompter, RunHost& host) {
    SelectCounts counts;
    LineList& list = document.imageList;
    if (list.count() <= 1) {
        prompter.warn("画像が1枚だけ");
        return counts;
    }
    // Without a current line the index is negative and the run starts at the top.
    const int start = std::max(list.current(), 0);
    counts.span = list.count() - start;

    const std::optional<ImageEntry> parsedFirst = document.entryAt(start);
    if (!parsedFirst) {
        // A line that cannot be parsed is never rewritten: it would come back empty.
        prompter.warn(printfFormat("%d 行目を解釈できないため、セレクト処理を中止しました", start + 1));
        counts.stopped = true;
        return counts;
    }
    document.prefetchLinesAfter(start);
    // Kept to tell later whether the starting line was really altered, since setting an already
    // selected line may leave the text as it was.
    const std::string before = list.text(start);
    list.select(start);
    // The reference is the first photograph of the run that can be read; those before it
    // are USL.
    int first = start;
    GreyOrError reference = greyOf(document, *parsedFirst);
    // Ends at the first readable photograph or on the last line. In the second case unreadable is
    // still set and becomes the error below, while the lines passed over stay USL.
    while (reference.unreadable && first + 1 < list.count()) {
        leaveOut(document, first, counts);
        document.markModified();
        ++first;
        document.prefetchLinesAfter(first);
        reference = greyOf(document, entryOrEmpty(document, first));
    }
    if (reference.unreadable) {
        const std::optional<ImageEntry> last = document.entryAt(first);
        reference.error = (last ? last->fileName : printfFormat("%d 行目", first + 1)) +
                          " を読み込めないため、セレクト処理を中止しました";
    }
    if (!reference.error.empty()) {
        prompter.warn(reference.error);
        counts.stopped = true;
        return counts;
    }
    setSelected(document, first, entryOrEmpty(document, first), 1);
    // The starting line may have changed without any photograph being compared.
    if (list.text(start) != before || first != start) document.markModified();

    int progress = 0;
    // Lines left out before the reference count as compared, but the reference itself does not.
    // Starting at index 2 with the reference at index 5 gives 3.
    counts.compared = first - start;
    for (int i = first + 1; i < list.count(); ++i) {
        ++counts.compared;
        const ImageEntry current = entryOrEmpty(document, i);
        // Requested before this line is loaded, so that the following photograph can be prepared
        // while this one is being worked on.
        document.prefetchLinesAfter(i);
        GreyOrError photo = greyOf(document, current);
        // Returns before line i is rewritten, so this line and those after it keep their old
        // flags, although compared already includes it.
        if (!photo.error.empty()) {
            prompter.warn(photo.error);
            counts.stopped = true;
            return counts;
        }
        document.markModified();
        if (photo.unreadable) {
            leaveOut(document, i, counts);
        } else {
            const SelectDecision decision = classifyPhotograph(reference.grey, photo.grey, *photo.ipp);
            setSelected(document, i, current, decision == SelectDecision::Sel ? 1 : 0);
            switch (decision) {
                case SelectDecision::Sel: ++counts.sel; break;
                case SelectDecision::Sm: ++counts.sm; break;
                case SelectDecision::In: ++counts.in; break;
            }
            // An intrusion must not become the reference, or the next clear board would be
            // compared with the covered one. A board in the same position does replace it, so
            // gradual differences are measured from one accepted photograph to the next and do not
            // add up over the run.
            if (decision != SelectDecision::In) {
                reference.grey = photo.grey;
            }
        }
        if (progressLineDue(++progress)) {
            host.appendProgress(printfFormat("処理%d/全画像%d: SEL%d USL%d(SM%d IN%d)", counts.compared,
                                        counts.span, counts.sel, counts.sm + counts.in, counts.sm,
                                        counts.in));
        }
        host.pumpMessages();
        // Checked after the line has been decided and written, so a cancelled run leaves no line
        // half done. The closing totals are then not reported.
        if (host.abortRequested()) {
            counts.stopped = true;
            return counts;
        }
    }
    const int unreadable = static_cast<int>(counts.unreadable.size());
    // What remains after the USL kinds are taken away is the number of new positions found: 10
    // compared with 3 SM, 2 IN and 1 unreadable leave 4. The first reference is SEL as well but is
    // not part of compared.
    host.appendProgress(printfFormat("SEL画像 %d", counts.compared - counts.sm - counts.in - unreadable));
    host.appendProgress(printfFormat("USL画像 %d", counts.sm + counts.in + unreadable));
    host.appendProgress(printfFormat("  (同一局面(SM) %d)", counts.sm));
    host.appendProgress(printfFormat("  (写り込み(IN) %d)", counts.in));
    host.appendProgress(printfFormat("全画像数 %d", counts.compared));
    if (unreadable > 0) host.appendProgress(unreadableSummary(counts.unreadable));
    return counts;
}

}  // namespace kivo
