// Helpers for the evaluation tests: positions from FEN, per-test tables, a
// scratch record set up as the evaluation driver sets it up, and colour mirrors.
#pragma once

#include <memory>
#include <string>

#include "board/bitboard.h"
#include "board/position.h"
#include "eval/evaluate.h"
#include "eval/evaluation_tables.h"
#include "eval/king_safety.h"
#include "eval/pawn_structure.h"
#include "test_support.h"

namespace eval_test {

inline Position positionFromFen(const std::string& fen) { return contextFromFen(fen)->position; }

// One thread's pawn hash table and evaluation cache, empty.
struct EvaluationTablesForTest {
  std::unique_ptr<PawnHashEntry[]> pawnHashTable{new PawnHashEntry[PAWN_HASH_ENTRIES]};
  std::unique_ptr<EvaluationCache> evaluationCache{new EvaluationCache};
  EvaluationTablesForTest() { clear(); }
  void clear() { clearEvaluationTables(pawnHashTable.get(), evaluationCache.get()); }
  int evaluate(Position position, int alpha = -30000, int beta = 30000) {
    return evaluatePosition(position, alpha, beta, pawnHashTable.get(), evaluationCache.get());
  }
  EvaluationTrace trace(Position position, int alpha = -30000, int beta = 30000) {
    EvaluationTrace result;
    evaluatePositionTraced(position, alpha, beta, pawnHashTable.get(), evaluationCache.get(), result);
    return result;
  }
};

// The scratch record as the driver has it before the piece terms: pawn sets,
// notOwnPieces, king-safety set-up, and zero accumulators.
inline EvaluationScratch preparedScratch(const Position& position) {
  EvaluationScratch scratch{};
  analysePawns(position, scratch);
  for (int colour = WHITE; colour <= BLACK; ++colour) {
    scratch.notOwnPieces[colour] = ~position.piecesOfColour[colour];
    scratch.kingSafetyActive[colour] = kingSafetyActive(position, colour);
    if (scratch.kingSafetyActive[colour]) {
      scratch.kingZone[colour] = bitboards.pieceAttacks[KING][position.kingSquare[colour]];
      scratch.kingRecord[colour] = &evaluationTables.kingZoneRecord[position.kingSquare[colour]];
    }
  }
  return scratch;
}

// The same position with the colours exchanged and the board turned upside down.
inline Position mirrored(const Position& position) {
  Position result = position;
  for (Square square = 0; square < 64; ++square) {
    const Piece piece = position.board[square ^ 56];
    result.board[square] = piece == NO_PIECE ? NO_PIECE : piece ^ 1;
  }
  result.activeColour = 1 - position.activeColour;
  result.castlingRights = static_cast<std::uint8_t>(((position.castlingRights & 3) << 2) | (position.castlingRights >> 2));
  result.enPassantSquare = position.enPassantSquare == NO_SQUARE ? NO_SQUARE : position.enPassantSquare ^ 56;
  completePosition(result);
  return result;
}

}  // namespace eval_test
