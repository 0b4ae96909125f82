// King safety: attacks on the king zone gathered by the piece terms, the distance
// of the king's own queen, and the pawn shelter and storm, cached per pawn
// structure, king square and castling rights in the evaluation cache.
#pragma once

#include "board/types.h"
#include "eval/evaluation_cache.h"
#include "eval/evaluation_scratch.h"
#include "eval/piece_square.h"

// Whether the king of this colour is evaluated for safety: the opponent has a
// queen and at least one more piece.
inline bool kingSafetyActive(const Position& position, int kingColour) {
  const int opponent = 1 - kingColour;
  return position.piecesOfType[QUEEN | opponent] != 0 && kingAndPieces(position, opponent) >= 3;
}

// The pawn shelter and storm value of a king of the colour standing on the
// square; 0 or more, larger is worse.
int shelterValue(const Position& position, int colour, Square kingSquare);

// Lowers the opening score of each king's side whose kingSafetyActive flag is set,
// White's first, by the attack, queen-distance and shelter terms; the shelters go
// through the cache's shelter table.
void evaluateActiveKingsSafety(const Position& position, EvaluationScratch& scratch, EvaluationCache* evaluationCache);
