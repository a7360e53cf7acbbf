// A Session over in-memory platform doubles and a temporary photo folder.
#pragma once

#include <string>
#include <vector>

#include "session/session.h"
#include "support/board_photos.h"
#include "support/test_paths.h"

namespace kivo::testing_support {

class SessionFixture {
public:
    SessionFixture();

    // Writes a flat board photograph into the photo folder.
    void photo(const std::string& name, const Stones& stones);
    void lines(const std::vector<std::string>& texts);
    // Sets the base IPP to the identity perspective of the flat photographs.
    void setBaseIpp();
    std::string line(int index) const { return list.text(index); }

    TempFolder folder;
    MemoryLineList list;
    Document document;
    ScriptedPrompter prompter;
    MemoryBoardWindows windows;
    MemoryViewSurface surface;
    Session session;
};

}  // namespace kivo::testing_support
