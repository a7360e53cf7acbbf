// The IPP commands: set or change the base IPP, set or change an additional IPP from the
// current photograph on, give a stretch back to the IPP above it, and jump between the
// photographs where additional IPPs begin.
#pragma once


#include "session/session.h"

namespace kivo {

enum class IppDialogMode { NewBase = 0, ChangeBase = 1, NewAdditional = 2, ChangeAdditional = 3 };

const char* ippDialogTitle(int mode);

// The settings dialog as the commands see it: it edits session.ippEditing.workIpp and answers OK
// (true) or cancel.
class IppDialog {
public:
    virtual ~IppDialog() = default;
    virtual bool run(Session& session, IppDialogMode mode) = 0;
};

void setBaseIpp(Session& session, IppDialog& dialog);

void setAdditionalIpp(Session& session, IppDialog& dialog);
void deleteIpp(Session& session);
void nextIppStart(Session& session);
void previousIppStart(Session& session);

}  // namespace kivo
