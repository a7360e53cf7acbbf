// The game range: the start marker '{' and the end marker '}' on the first and last
// photograph of the game, and the deletion of recorded moves.
#pragma once

#include "session/session.h"

namespace kivo {

void setGameStart(Session& session);
void clearGameStart(Session& session);
void jumpToStart(Session& session);
void setGameEnd(Session& session);
void clearGameEnd(Session& session);
void jumpToEnd(Session& session);
void deleteAllMoves(Session& session);
void deleteMovesFromHere(Session& session);

}  // namespace kivo
