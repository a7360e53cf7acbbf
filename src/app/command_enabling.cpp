/*
 * Decides whether a command is enabled by searching two fixed tables of command ids. Each table
 * stands for one condition on the document, and an id found in neither is enabled.
 */
#include "app/command_enabling.h"

#include <algorithm>
#include <array>

#include "command_ids.h"

namespace kivo {

namespace {

// The array size must match the entries: unfilled places would be zero, and command id 0 would
// then count as listed.
constexpr std::array<int, 16> kNeedBaseIpp = {
    ids::kAutoRecord,
    ids::kDeleteIpp,        ids::kSetStart,        ids::kClearStart,       ids::kJumpToStart,
    ids::kSetEnd,           ids::kClearEnd,        ids::kJumpToEnd,        ids::kExportSgf,
    ids::kSetAdditionalIpp, ids::kSelectProcessing, ids::kLastMove,        ids::kPreviousIpp,
    ids::kNextIpp,          ids::kDeleteAllMoves,  ids::kDeleteMovesFromHere};

constexpr std::array<int, 6> kNeedLines = {ids::kSetBaseIpp, ids::kGameInfo,  ids::kFirstImage,
                                           ids::kLastImage,  ids::kFileSave, ids::kFileSaveAs};

template <size_t N>
bool contains(const std::array<int, N>& commands, int id) {
    return std::find(commands.begin(), commands.end(), id) != commands.end();
}

}  // namespace

// The tables are tried in this order, so an id in both would follow the base rule alone.
bool isCommandEnabled(const Session& session, int commandId) {
    if (contains(kNeedBaseIpp, commandId)) {
        return session.document.ippTable.baseIsSet();
    }
    if (contains(kNeedLines, commandId)) {
        return !session.document.imageList.empty();
    }
    return true;
}

}  // namespace kivo
