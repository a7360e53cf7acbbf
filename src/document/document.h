// What a project file holds and the photographs it names: the list of photograph lines, the
// IPP table, the game information, the photo folders and the decoded photographs, the review
// list kept beside it, and whether it has changed since it was last saved. The desktop's
// document and the batch tool each own one; every command reaches it through its Session.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "analysis/photo_loader.h"
#include "model/game_info.h"
#include "model/image_entry.h"
#include "model/ipp_params.h"
#include "model/review_list.h"
#include "platform/line_list.h"
#include "platform/prompter.h"

namespace kivo {

class Document {
  public:
    // The list's lines live in list (the screen's list box or a memory list).
    explicit Document(LineList& list);
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    LineList& imageList;
    IppTable ippTable;
    GameInfo gameInfo;
    std::filesystem::path photoFolder;      // "" before the first New or Open
    std::filesystem::path photoFolderCopy;  // taken at the last New or Open
    // Photographs of the opened project's lines that were not found and were left out: a save
    // would lose their lines for good.
    int missingOnOpen = 0;
    // The opened project file broke off inside its list: its last line may be cut short.
    bool listCutOnOpen = false;
    // What the recordings asked the user to look at; saved beside the project.
    std::vector<ReviewEntry> reviewList;
    PhotoLoader photos;  // decoded photographs shared by display, selection and derivation

    // Changed since the last New, Open or Save.
    bool modified() const { return modified_; }
    void markModified() { modified_ = true; }
    void markSaved() { modified_ = false; }

    // Empties the document for New and Open: no lines, no IPP, nothing to review or decoded;
    // the photo folder as it is now becomes the copy to fall back on.
    void clearForProject();

    // Line index parsed; nothing when it is not a photograph line.
    std::optional<ImageEntry> entryAt(int index) const;
    // The nearest SEL line above index (second character not 'x'), or -1.
    int nearestSelAbove(int index) const;
    // The nearest SEL line below index, or -1.
    int firstSelBelow(int index) const;
    // Parses line index, changes it and writes it back in canonical form, marking the
    // document modified when the text changed; false (and nothing written) when the line
    // cannot be parsed.
    bool rewriteLine(int index, const std::function<void(ImageEntry&)>& change);

    // The first unused slot for an additional IPP; nothing when the table is full.
    std::optional<int> freeAdditionalSlot() const;
    // A new additional IPP from line on: ipp goes into the first free slot, line begins its
    // stretch ("=") and the lines below take it up to the next one that begins a stretch.
    // The slot, or nothing when the table is full.
    std::optional<int> startAdditionalIpp(int line, const IppParams& ipp);

    // Starts decoding the photograph of line index: the part its IPP straightens, or the
    // whole photograph when its IPP is not set.
    void prefetchLine(int index);
    // Starts decoding the photographs of the two lines after index, so that with two cores
    // they are ready when a batch run reaches them.
    void prefetchLinesAfter(int index);

  private:
    bool modified_ = false;
};

// What a command that needs the base IPP says when it is not set.
extern const char* const kNoBaseIppMessage;

// True when the base IPP of document is set; otherwise tells the user to set it first.
bool requireBaseIpp(const Document& document, Prompter& prompter);

}  // namespace kivo
