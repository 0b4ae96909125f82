#include "eval/king_safety.h"

#include "board/bitboard.h"

namespace {

// The largest king distance from a pawn of the set to the target square (0 when empty).
int farthestPawnDistance(Bitboard pawns, Square target) {
  int farthest = 0;
  while (pawns) {
    const int distance = bitboards.squareDistance[popHighestSquare(pawns)][target];
    if (distance > farthest) farthest = distance;
  }
  return farthest;
}

// The smallest king distance from a pawn of the set to the target square (7 when empty).
int nearestPawnDistance(Bitboard pawns, Square target) {
  int nearest = 7;
  while (pawns) {
    const int distance = bitboards.squareDistance[popHighestSquare(pawns)][target];
    if (distance < nearest) nearest = distance;
  }
  return nearest;
}

}  // namespace

int shelterValue(const Position& position, int colour, Square kingSquare) {
  const Bitboard ownPawns = position.piecesOfType[PAWN | colour];
  const Bitboard enemyPawns = position.piecesOfType[PAWN | (1 - colour)];
  const int shelterRank = colour == WHITE ? 7 : 0;  // the own pawns are measured from here
  const int stormRank = colour == WHITE ? 0 : 7;    // and the enemy pawns from here

  // How closed the king's diagonals are by its own pawns.
  int openDiagonalSquares = getNumberOfSetSquares(bishopAttacks(kingSquare, ownPawns) & ~ownPawns);
  if (openDiagonalSquares > 6) openDiagonalSquares = 6;
  const int closed = 6 - openDiagonalSquares;

  const int file = fileOf(kingSquare);
  const Square top = squareAt(file, shelterRank);
  const int p = farthestPawnDistance(
      ownPawns & (bitboards.squareBit[kingSquare] | bitboards.squaresBetween[kingSquare][top]), top);
  int shelter = 72 - p * p - closed * closed;

  for (int neighbour : {file - 1, file + 1}) {
    if (neighbour < 0 || neighbour > 7) continue;
    const Square beside = squareAt(neighbour, rankOf(kingSquare));
    const Square neighbourTop = squareAt(neighbour, shelterRank);
    const int q = farthestPawnDistance(
        ownPawns & (bitboards.squareBit[beside] | bitboards.squaresBetween[beside][neighbourTop]), neighbourTop);
    shelter += 36 - q * q;
  }
  if (shelter == 0) shelter = 11;

  for (int stormFile = file - 1; stormFile <= file + 1; ++stormFile) {
    if (stormFile < 0 || stormFile > 7) continue;
    const int e = nearestPawnDistance(enemyPawns & bitboards.fileMask[stormFile], squareAt(stormFile, stormRank));
    shelter += evaluationTables.shelterStorm[e];
  }
  return shelter;
}

namespace {

// The king safety of one colour's king, with the colour known at compile time.
template <int KING_COLOUR>
inline void evaluateKingSafety(const Position& position, EvaluationScratch& scratch, EvaluationCache* evaluationCache) {
  constexpr int kingColour = KING_COLOUR;
  constexpr int attacker = 1 - kingColour;
  const Square king = position.kingSquare[kingColour];
  const KingZoneRecord& record = *scratch.kingRecord[kingColour];

  // Attackers of the zone: pieces found by the piece terms, plus enemy pawns that
  // hit it, except the one blocking the king's own file.
  Bitboard pawnReach = kingColour == WHITE ? record.blackPawnReach : record.whitePawnReach;
  const Square front = kingColour == WHITE ? king + 8 : king - 8;
  if (front >= 0 && front < 64) pawnReach &= ~bitboards.squareBit[front];
  const int attackers =
      scratch.kingAttackers[attacker] + getNumberOfSetSquares(position.piecesOfType[PAWN | attacker] & pawnReach);
  const int scale = evaluationTables.kingAttackScale[attackers < 16 ? attackers : 16];
  const int scaleOneMore = evaluationTables.kingAttackScale[attackers + 1 < 16 ? attackers + 1 : 16];
  // Both penalties are never negative, so their divisions are shifts.
  const int attackPenalty = static_cast<int>(static_cast<unsigned>(scale * scratch.kingAttackWeight[attacker]) / 256);

  // A defending queen far from its king counts against it.
  int queenDistance = 15;
  Bitboard queens = position.piecesOfType[QUEEN | kingColour];
  while (queens) {
    const int distance = bitboards.taxicabDistance[popHighestSquare(queens)][king];
    if (distance < queenDistance) queenDistance = distance;
  }
  const int queenPenalty = static_cast<int>(static_cast<unsigned>(scaleOneMore * queenDistance * 8) / 256);

  // Shelter, averaged with the best shelter a castling move could still reach.
  const std::uint64_t key = shelterCacheKey(position, kingColour);
  EvaluationCacheEntry& entry = shelterCacheEntry(evaluationCache, key);
  int shelter;
  if (entry.key == key && key != 0) {
    shelter = entry.shelterValue;
  } else {
    const int here = shelterValue(position, kingColour, king);
    int best = here;
    const std::uint8_t kingside = kingColour == WHITE ? CASTLE_WHITE_KINGSIDE : CASTLE_BLACK_KINGSIDE;
    const std::uint8_t queenside = kingColour == WHITE ? CASTLE_WHITE_QUEENSIDE : CASTLE_BLACK_QUEENSIDE;
    if (position.castlingRights & kingside) {
      const int castled = shelterValue(position, kingColour, kingColour == WHITE ? G1 : G8);
      if (castled < best) best = castled;
    }
    if (position.castlingRights & queenside) {
      const int castled = shelterValue(position, kingColour, kingColour == WHITE ? C1 : C8);
      if (castled < best) best = castled;
    }
    shelter = (here + best) / 2;
    entry.key = key;
    entry.shelterValue = shelter;
  }

  scratch.openingScore[kingColour] -= attackPenalty + queenPenalty + shelter;
}

}  // namespace

void evaluateActiveKingsSafety(const Position& position, EvaluationScratch& scratch, EvaluationCache* evaluationCache) {
  if (scratch.kingSafetyActive[WHITE]) evaluateKingSafety<WHITE>(position, scratch, evaluationCache);
  if (scratch.kingSafetyActive[BLACK]) evaluateKingSafety<BLACK>(position, scratch, evaluationCache);
}
