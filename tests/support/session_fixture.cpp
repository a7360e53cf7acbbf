#include "support/session_fixture.h"

namespace kivo::testing_support {

SessionFixture::SessionFixture() : folder("session"), session(list, prompter, windows, surface) {
    session.photoFolder = folder.path();
    session.photoFolderCopy = folder.path();
}

void SessionFixture::photo(const std::string& name, const Stones& stones) {
    writeFlatBoardPhoto(folder.path() / name, stones);
}

void SessionFixture::lines(const std::vector<std::string>& texts) {
    list.clear();
    for (const std::string& text : texts) list.append(text);
    if (!texts.empty()) list.select(0);
}

void SessionFixture::setBaseIpp() { session.ippTable.at(0) = identityIpp(); }

}  // namespace kivo::testing_support
