/*
 * Keeps the photograph lines as text and parses one afresh whenever it is asked about, so the list
 * stays the single copy. Edits go through rewriteLine, which parses, changes, formats and stores a
 * line. A line's ippIndex names a slot of ippTable: 0 is the base IPP, higher slots are additional
 * ones. Prefetching joins a line's file name with its slot's transform.
 */
#include "document/document.h"

#include "model/list_summary.h"

namespace kivo {

Document::Document(LineList& list) : imageList(list) {}

// Leaves gameInfo and the modified flag as they are.
void Document::clearForProject() {
    missingOnOpen = 0;
    listCutOnOpen = false;
    reviewList.clear();
    ippTable.reset();
    imageList.clear();
    photoFolderCopy = photoFolder;
    photos.clear();
}

std::optional<ImageEntry> Document::entryAt(int index) const {
    return tryParseLine(imageList.text(index));
}

int Document::nearestSelAbove(int index) const {
    for (int i = index - 1; i >= 0; --i) {
        if (isSelLine(imageList.text(i)))
            return i;
    }
    return -1;
}

int Document::firstSelBelow(int index) const {
    for (int i = index + 1; i < imageList.count(); ++i) {
        if (isSelLine(imageList.text(i)))
            return i;
    }
    return -1;
}

bool Document::rewriteLine(int index, const std::function<void(ImageEntry&)>& change) {
    std::optional<ImageEntry> entry = entryAt(index);
    if (!entry) {
        return false;
    }
    change(*entry);
    const std::string line = entry->formatLine();
    // Compared before the replace, while the list still holds the old text.
    if (line != imageList.text(index))
        markModified();
    imageList.replace(index, line);
    return true;
}

std::optional<int> Document::freeAdditionalSlot() const {
    // Slot 0 belongs to the base IPP, so the search starts at 1.
    for (int i = 1; i < kIppCount; ++i) {
        if (ippTable.at(i).isUnset())
            return i;
    }
    return std::nullopt;
}

std::optional<int> Document::startAdditionalIpp(int line, const IppParams& ipp) {
    const std::optional<int> slot = freeAdditionalSlot();
    if (!slot)
        return std::nullopt;
    ipp.copyInto(ippTable.at(*slot));
    for (int j = line; j < imageList.count(); ++j) {
        const std::optional<ImageEntry> below = entryAt(j);
        if (below && below->ippStart && j != line)
            break;
        rewriteLine(j, [&](ImageEntry& e) {
            e.ippIndex = *slot;
            e.ippStart = j == line;
        });
    }
    markModified();
    return slot;
}

void Document::prefetchLine(int index) {
    if (const std::optional<ImageEntry> entry = entryAt(index)) {
        const IppParams* ipp = ippTable.usable(entry->ippIndex);
        photos.prefetch(photoFolder, entry->fileName, ipp ? ipp->transform : cv::Mat());
    }
}

void Document::prefetchLinesAfter(int index) {
    constexpr int kDecodeAhead = 2;
    for (int j = index + 1; j <= index + kDecodeAhead && j < imageList.count(); ++j)
        prefetchLine(j);
}

const char* const kNoBaseIppMessage = "先にベースIPP設定を行う必要あり";

bool requireBaseIpp(const Document& document, Prompter& prompter) {
    if (document.ippTable.baseIsSet())
        return true;
    prompter.warn(kNoBaseIppMessage);
    return false;
}

}  // namespace kivo
