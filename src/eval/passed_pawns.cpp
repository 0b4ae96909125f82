#include "eval/passed_pawns.h"

#include <array>

#include "board/bitboard.h"
#include "eval/piece_square.h"

namespace {

// The opening term of a passer by its rank, taken from the weights once and for all.
constexpr auto OPENING_BONUS = [] {
  std::array<int, 8> bonus{};
  for (int rank = 0; rank < 8; ++rank) bonus[rank] = (RANK_WEIGHT[rank] * 60 + 128) / 256 + 10;
  return bonus;
}();
constexpr int UNSTOPPABLE = 920;

Bitboard bit(Square square) { return bitboards.squareBit[square]; }

// The tests that make the pawn queen by force when the enemy has only king and pawns.
bool isUnstoppable(const Position& position, const EvaluationScratch& scratch, int colour, Square pawn) {
  const int opponent = 1 - colour;
  const Square ownKing = position.kingSquare[colour];
  const Square enemyKing = position.kingSquare[opponent];
  const int forward = colour == WHITE ? 8 : -8;
  const int rank = relativeRank(colour, pawn);

  // Rule of the square.
  const Square raceSquare = position.activeColour == colour ? pawn : pawn - forward;
  if ((evaluationTables.pawnSquare[colour][raceSquare] & bit(enemyKing)) == 0 &&
      (evaluationTables.squaresAhead[colour][pawn] & position.piecesOfColour[colour]) == 0) {
    return true;
  }

  // King escort: the own king beside the pawn and next to the promotion square.
  const Square promotion = squareAt(fileOf(pawn), colour == WHITE ? 7 : 0);
  const bool rookFile = fileOf(pawn) == 0 || fileOf(pawn) == 7;
  if (bitboards.squareDistance[pawn][ownKing] == 1 && !(fileOf(ownKing) == fileOf(pawn) && rookFile) &&
      bitboards.squareDistance[ownKing][promotion] <= 1) {
    return true;
  }

  // Key squares, when the enemy has no counter-chances of its own.
  if (scratch.passerPotential[opponent] == 0) {
    const int kingRank = relativeRank(colour, ownKing);
    const int kingDistance = bitboards.squareDistance[ownKing][pawn];
    const int files = bitboards.fileDistance[ownKing][pawn];
    const bool tempo = position.activeColour == colour || kingDistance == 1 ||
                       bitboards.squareDistance[enemyKing][pawn] > 1;
    if (!rookFile) {
      if ((kingRank == 5 || kingRank == 6) && kingRank > rank && files <= 1 && kingDistance <= 2 && tempo) return true;
    } else {
      if ((kingRank == 6 || kingRank == 7) && files == 1 && kingDistance <= 2 && tempo) return true;
    }
  }
  return false;
}

// The passed pawns of one colour; the terms only add up, so each colour's pawns may be
// taken on their own, with every colour test folded away and the material read once.
template <int COLOUR>
void passedPawnsOf(const Position& position, EvaluationScratch& scratch) {
  constexpr int colour = COLOUR;
  constexpr int opponent = 1 - colour;
  const Square ownKing = position.kingSquare[colour];
  const Square enemyKing = position.kingSquare[opponent];
  const Bitboard ownBishops = position.piecesOfType[BISHOP | colour];
  const Bitboard enemyBishops = position.piecesOfType[BISHOP | opponent];
  const int ownCount = kingAndPieces(position, colour);
  const int enemyCount = kingAndPieces(position, opponent);
  const bool enemyHeavy = (position.piecesOfType[ROOK | opponent] | position.piecesOfType[QUEEN | opponent]) != 0;
  const bool ownHeavy = (position.piecesOfType[ROOK | colour] | position.piecesOfType[QUEEN | colour]) != 0;
  const auto& kingDistanceValue = evaluationTables.passerKingDistance[position.activeColour + 2 * colour];

  for (Bitboard passers = scratch.passedPawns[colour]; passers;) {
    const Square pawn = popHighestSquare(passers);
    const int rank = relativeRank(colour, pawn);
    const Square stop = colour == WHITE ? pawn + 8 : pawn - 8;
    const Bitboard stopColour = squaresOfColourOf(stop);
    const bool ownBishop = (ownBishops & stopColour) != 0;
    const bool enemyBishop = (enemyBishops & stopColour) != 0;

    scratch.openingScore[colour] += OPENING_BONUS[rank];
    int value = 120;
    bool heldBack = true;

    if (enemyCount == 1 && isUnstoppable(position, scratch, colour, pawn)) value = UNSTOPPABLE;

    if (position.board[stop] == NO_PIECE && value < 800 && pawnStepIsSafe<colour>(position, pawn)) {
      value += 60;
      heldBack = false;
    }

    scratch.endgameScore[colour] += 20;

    value += kingDistanceValue[pawn][enemyKing] - 5 * bitboards.squareDistance[stop][ownKing];

    if (ownCount <= enemyCount) {
      if (!enemyHeavy || ownHeavy) {
        if (ownCount < enemyCount) value -= 10;
      } else {
        value -= 10;
      }
      if (enemyBishop) value -= ownBishop ? 5 : 20;
    }

    if (heldBack && ownCount <= enemyCount && ownBishops != 0 && !ownBishop) value -= 10;

    // Connected passers.
    if (scratch.passedPawns[colour] & evaluationTables.passerNeighbourhood[pawn]) {
      const int lead = bitboards.squareDistance[pawn][enemyKing] - bitboards.squareDistance[pawn][ownKing];
      if (lead > 0) value += 5 * lead;
      if (enemyBishop) {
        if (ownBishop) {
          value += 10;
        } else if (position.piecesOfType[KNIGHT | colour]) {
          value += 5;
        }
      } else {
        value += 20;
      }
    }

    // value is positive here, so the division is a shift.
    if (value > 0) {
      scratch.endgameScore[colour] += static_cast<int>(static_cast<unsigned>(RANK_WEIGHT[rank] * value + 128) / 256);
    }
  }
}

}  // namespace

void evaluatePassedPawns(const Position& position, EvaluationScratch& scratch) {
  // Mostly one side has passers: the other's material set-up is not worth reading.
  if (scratch.passedPawns[WHITE]) passedPawnsOf<WHITE>(position, scratch);
  if (scratch.passedPawns[BLACK]) passedPawnsOf<BLACK>(position, scratch);
}
