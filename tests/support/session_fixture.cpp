/*
 * Wires a Session to the in-memory doubles and fills its photo folder, line list and base IPP on
 * request.
 */
#include "support/session_fixture.h"

namespace kivo::testing_support {

// Members are built in the order of the header, so list exists before document, and session comes
// last.
SessionFixture::SessionFixture() : folder("session"), document(list), session(document, prompter, windows, surface) {
    session.document.photoFolder = folder.path();
    session.document.photoFolderCopy = folder.path();
}

void SessionFixture::photo(const std::string& name, const Stones& stones) {
    writeFlatBoardPhoto(folder.path() / name, stones);
}

void SessionFixture::lines(const std::vector<std::string>& texts) {
    list.clear();
    for (const std::string& text : texts) list.append(text);
    if (!texts.empty()) list.select(0);
}

void SessionFixture::setBaseIpp() { session.document.ippTable.at(0) = identityIpp(); }

}  // namespace kivo::testing_support
