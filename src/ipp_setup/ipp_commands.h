// The IPP commands: set or change the base IPP, set or change an additional IPP from the
// current photograph on, give a stretch back to the IPP above it, and jump between the
// photographs where additional IPPs begin.
#pragma once

#include <optional>

#include "platform/session.h"

namespace kivo {

enum class IppDialogMode { NewBase = 0, ChangeBase = 1, NewAdditional = 2, ChangeAdditional = 3 };

const char* ippDialogTitle(int mode);

// The settings dialog as the commands see it: it edits session.workIpp and answers OK
// (true) or cancel.
class IppDialog {
public:
    virtual ~IppDialog() = default;
    virtual bool run(Session& session, IppDialogMode mode) = 0;
};

void setBaseIpp(Session& session, IppDialog& dialog);

// The first unused slot for an additional IPP; nothing when the table is full.
std::optional<int> freeAdditionalSlot(const IppTable& table);
// A new additional IPP from line on, without a dialog: ipp goes into the first free slot,
// line begins its stretch ("=") and the lines below take it up to the next one that begins
// a stretch. The slot, or nothing when the table is full.
std::optional<int> startAdditionalIpp(Session& session, int line, const IppParams& ipp);
void setAdditionalIpp(Session& session, IppDialog& dialog);
void deleteIpp(Session& session);
void nextIppStart(Session& session);
void previousIppStart(Session& session);

}  // namespace kivo
