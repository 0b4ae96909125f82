#include "eval/pieces.h"

#include "board/bitboard.h"
#include "eval/piece_square.h"

namespace {

constexpr int MAX_OUTPOST_QUALITY = 127;

Bitboard bit(Square square) { return bitboards.squareBit[square]; }

// The outpost parts that knights, bishops and rooks share: out of reach of enemy
// pawns, and enemy holes on or around the square.
inline int commonOutpostQuality(const Position& position, const EvaluationScratch& scratch, int colour, Square square,
                                Bitboard attacks) {
  const int opponent = 1 - colour;
  int quality = 0;
  if ((evaluationTables.attackFrontSpan[colour][square] & position.piecesOfType[PAWN | opponent]) == 0) quality += 5;
  const Bitboard holesInReach = scratch.holes[opponent] & attacks;
  if (holesInReach == 0) {
    if (scratch.holes[opponent] & bit(square)) quality += 5;
  } else {
    quality += 5 * getNumberOfSetSquares(holesInReach);
  }
  return quality;
}

// factor * mobility * weight / 1024: never negative, so the division is a shift.
inline int mobilityValue(int factor, int mobility, int weight) {
  return static_cast<int>(static_cast<unsigned>(factor * mobility * weight) / 1024);
}

inline int cappedQuality(int quality) { return quality > MAX_OUTPOST_QUALITY ? MAX_OUTPOST_QUALITY : quality; }

inline void addKingAttack(EvaluationScratch& scratch, int colour, Bitboard attacks, int weight) {
  const int opponent = 1 - colour;
  if (scratch.kingSafetyActive[opponent] && (attacks & scratch.kingZone[opponent])) {
    scratch.kingAttackers[colour] += 1;
    scratch.kingAttackWeight[colour] += weight;
  }
}

Bitboard seventhRank(int colour) { return bitboards.rankMask[colour == WHITE ? 6 : 1]; }

// On the seventh rank with enemy pawns on it or the enemy king shut in behind it.
inline bool onStrongSeventh(const Position& position, int colour, Square square) {
  if ((seventhRank(colour) & bit(square)) == 0) return false;
  const int opponent = 1 - colour;
  const int beyond = rankOf(square) + (colour == WHITE ? 1 : -1);
  return (position.piecesOfType[PAWN | opponent] & seventhRank(colour)) != 0 ||
         rankOf(position.kingSquare[opponent]) == beyond;
}

constexpr int PASSER_FILE_PENALTY[8] = {12, 8, 5, 3, 3, 5, 8, 12};
constexpr int BLOCKED_DIAGONAL_PENALTY[3] = {0, 8, 20};

// The terms of one piece, for each colour on its own so that every colour test folds away.
template <int COLOUR>
inline void evaluateKnight(const Position& position, EvaluationScratch& scratch, Square square) {
  constexpr int colour = COLOUR;
  constexpr int opponent = 1 - colour;
  const Bitboard attacks = bitboards.pieceAttacks[KNIGHT][square];
  const int mobility = getNumberOfSetSquares(attacks & scratch.notOwnPieces[colour]);

  int quality = commonOutpostQuality(position, scratch, colour, square, attacks);
  if (scratch.pawnAttacks[colour] & bit(square)) {
    quality += 10 * getNumberOfSetSquares(bitboards.pieceAttacks[PAWN | opponent][square] &
                                          position.piecesOfType[PAWN | colour]);
  }
  const Bitboard enemyBishops = position.piecesOfType[BISHOP | opponent];
  if (position.piecesOfType[KNIGHT | opponent] == 0 && enemyBishops != 0 &&
      (enemyBishops & squaresOfColourOf(square)) == 0) {
    quality += 5;
  }
  quality = cappedQuality(quality);

  const int value = mobilityValue(evaluationTables.mobilityFactor[quality], mobility, 4) - 16;
  scratch.openingScore[colour] += value;
  scratch.endgameScore[colour] += value;

  addKingAttack(scratch, colour, attacks, 20);

  // Knights are poor at stopping passed pawns, the more so far from their own king.
  const Square king = position.kingSquare[colour];
  Bitboard passers = scratch.passedPawns[opponent];
  while (passers) {
    const Square pawn = popHighestSquare(passers);
    const bool kingBehind = colour == WHITE ? rankOf(king) > rankOf(pawn) : rankOf(king) < rankOf(pawn);
    const int distance = kingBehind ? bitboards.squareDistance[king][pawn] : bitboards.fileDistance[king][pawn];
    scratch.endgameScore[colour] -= PASSER_FILE_PENALTY[fileOf(pawn)] + distance;
  }
}

template <int COLOUR>
inline void evaluateBishop(const Position& position, EvaluationScratch& scratch, Square square) {
  constexpr int colour = COLOUR;
  constexpr int opponent = 1 - colour;
  const Bitboard attacks = bishopAttacks(square, position.allPieces);
  const int mobility = getNumberOfSetSquares(attacks & scratch.notOwnPieces[colour]);

  int openingQuality = commonOutpostQuality(position, scratch, colour, square, attacks);
  if (scratch.pawnAttacks[colour] & bit(square)) openingQuality += 5;
  int endgameQuality = openingQuality;

  // Pins of enemy knights that no pawn can ever chase away, against king, queen or rook.
  const Bitboard pinTargets = position.piecesOfType[KING | opponent] | position.piecesOfType[QUEEN | opponent] |
                              position.piecesOfType[ROOK | opponent];
  Bitboard knights = attacks & position.piecesOfType[KNIGHT | opponent];
  while (knights) {
    const Square knight = popHighestSquare(knights);
    if (evaluationTables.attackFrontSpan[colour][knight] & position.piecesOfType[PAWN | opponent]) continue;
    if (bishopAttacks(knight, position.allPieces) & bitboards.squaresBehind[knight][square] & pinTargets) {
      openingQuality += 10;
      endgameQuality += 5;
    }
  }
  openingQuality = cappedQuality(openingQuality);
  endgameQuality = cappedQuality(endgameQuality);

  scratch.openingScore[colour] += mobilityValue(evaluationTables.mobilityFactor[openingQuality], mobility, 5) - 30;
  scratch.endgameScore[colour] += mobilityValue(evaluationTables.mobilityFactor[endgameQuality], mobility, 5) - 30;

  if (scratch.kingSafetyActive[opponent] && (scratch.kingRecord[opponent]->bishopLines & bit(square))) {
    // Own queens on the diagonal count as a battery, not as a blocker; lifting pieces
    // that block none of the bishop's lines leaves its attacks as they are.
    const Bitboard ownQueens = position.piecesOfType[QUEEN | colour];
    const Bitboard xray = (attacks & ownQueens) ? bishopAttacks(square, position.allPieces & ~ownQueens) : attacks;
    addKingAttack(scratch, colour, xray, 20);
  }

  const Bitboard blockers = attacks & evaluationTables.ranksAhead[colour][square] &
                            (position.piecesOfType[PAWN | colour] |
                             (position.piecesOfType[PAWN | opponent] & scratch.pawnAttacks[opponent]));
  int blocked = getNumberOfSetSquares(blockers);
  if (blocked > 2) blocked = 2;  // two forward rays end at one blocker each
  scratch.openingScore[colour] -= BLOCKED_DIAGONAL_PENALTY[blocked];
  scratch.endgameScore[colour] -= BLOCKED_DIAGONAL_PENALTY[blocked];
}

template <int COLOUR>
inline void evaluateRook(const Position& position, EvaluationScratch& scratch, Square square) {
  constexpr int colour = COLOUR;
  constexpr int opponent = 1 - colour;
  const Bitboard attacks = rookAttacks(square, position.allPieces);
  const int mobility = getNumberOfSetSquares(attacks & scratch.notOwnPieces[colour]);
  const int quality = cappedQuality(commonOutpostQuality(position, scratch, colour, square, attacks));
  const int factor = evaluationTables.mobilityFactor[quality];
  scratch.openingScore[colour] += mobilityValue(factor, mobility, 2) - 14;
  scratch.endgameScore[colour] += mobilityValue(factor, mobility, 4) - 28;

  const Bitboard ownPawns = position.piecesOfType[PAWN | colour];
  const Bitboard enemyPawns = position.piecesOfType[PAWN | opponent];
  const Bitboard file = bitboards.fileMask[fileOf(square)];
  const Square enemyKing = position.kingSquare[opponent];

  // Open and half-open files, more so when they lead to the enemy king.
  if ((ownPawns & file) == 0) {
    const int bonus = (enemyPawns & file) == 0 ? 20 : 10;
    scratch.openingScore[colour] += bonus;
    scratch.endgameScore[colour] += bonus;
    if (scratch.kingSafetyActive[opponent]) {
      const int files = bitboards.fileDistance[square][enemyKing];
      if (files == 0) {
        scratch.openingScore[colour] += 20;
      } else if (files == 1) {
        scratch.openingScore[colour] += 10;
      }
    }
  }

  // A corner rook that its own king or pawns lock in.
  if ((evaluationTables.rookTrapSquares[colour] & bit(square)) && (attacks & evaluationTables.centreFiles) == 0 &&
      getNumberOfSetSquares(attacks & scratch.notOwnPieces[colour] & bitboards.rankMask[rankOf(square)]) <= 1) {
    const Bitboard lockers = position.piecesOfType[KING | colour] | ownPawns;
    const int penalty = (evaluationTables.rookTrapBlockers[square] & lockers) ? 48 : 12;
    scratch.openingScore[colour] -= penalty;
    scratch.endgameScore[colour] -= penalty;
  }

  if (onStrongSeventh(position, colour, square)) {
    scratch.openingScore[colour] += 20;
    scratch.endgameScore[colour] += 40;
  }

  if (scratch.kingSafetyActive[opponent] && (scratch.kingRecord[opponent]->rookLines & bit(square))) {
    const Bitboard batteries = position.piecesOfType[QUEEN | colour] | position.piecesOfType[ROOK | colour];
    const Bitboard xray = (attacks & batteries) ? rookAttacks(square, position.allPieces & ~batteries) : attacks;
    addKingAttack(scratch, colour, xray, 40);
  }

  // A lone rook in front of its own passed pawn, with the enemy rook behind it.
  if (kingAndPieces(position, colour) == 2 && rankOf(square) == (colour == WHITE ? 7 : 0)) {
    const Square behind = colour == WHITE ? square - 8 : square + 8;
    if ((scratch.passedPawns[colour] & bit(behind)) &&
        (position.piecesOfType[ROOK | opponent] & file & evaluationTables.ranksBehind[colour][square]) &&
        ((ownPawns | enemyPawns) & evaluationTables.neighbourFiles[square]) == 0) {
      scratch.endgameScore[colour] -= 90;
    }
  }

  if (evaluationTables.enemyHalf[colour] & bit(square)) scratch.invasionCount[colour] += 1;

  if (position.piecesOfType[ROOK | opponent] == 0 && ownPawns != 0) {
    if (scratch.passedPawns[colour]) {
      scratch.openingScore[colour] += 25;
      scratch.endgameScore[colour] += 50;
    } else {
      scratch.openingScore[colour] += 15;
      scratch.endgameScore[colour] += 30;
    }
  }
}

template <int COLOUR>
inline void evaluateQueen(const Position& position, EvaluationScratch& scratch, Square square) {
  constexpr int colour = COLOUR;
  constexpr int opponent = 1 - colour;

  const int tropism = 10 - bitboards.taxicabDistance[square][position.kingSquare[opponent]];
  scratch.openingScore[colour] += tropism;
  scratch.endgameScore[colour] += tropism;

  const Bitboard attacks = queenAttacks(square, position.allPieces);
  if (onStrongSeventh(position, colour, square)) {
    scratch.openingScore[colour] += 10;
    scratch.endgameScore[colour] += 20;
  }
  addKingAttack(scratch, colour, attacks, 80);
  scratch.openingScore[colour] += getNumberOfSetSquares(attacks & scratch.holes[opponent]);
  if (evaluationTables.enemyHalf[colour] & bit(square)) scratch.invasionCount[colour] += 3;
}

// Every knight, bishop, rook and queen of the colour on the squares; the terms only
// add up, so the order of the pieces does not matter.
template <int COLOUR>
void evaluatePiecesOf(const Position& position, EvaluationScratch& scratch, Bitboard squares) {
  for (Bitboard knights = position.piecesOfType[KNIGHT | COLOUR] & squares; knights;) {
    evaluateKnight<COLOUR>(position, scratch, popHighestSquare(knights));
  }
  for (Bitboard bishops = position.piecesOfType[BISHOP | COLOUR] & squares; bishops;) {
    evaluateBishop<COLOUR>(position, scratch, popHighestSquare(bishops));
  }
  for (Bitboard rooks = position.piecesOfType[ROOK | COLOUR] & squares; rooks;) {
    evaluateRook<COLOUR>(position, scratch, popHighestSquare(rooks));
  }
  for (Bitboard queens = position.piecesOfType[QUEEN | COLOUR] & squares; queens;) {
    evaluateQueen<COLOUR>(position, scratch, popHighestSquare(queens));
  }
}

}  // namespace

void evaluatePieces(const Position& position, EvaluationScratch& scratch, Bitboard squares) {
  evaluatePiecesOf<WHITE>(position, scratch, squares);
  evaluatePiecesOf<BLACK>(position, scratch, squares);
}

namespace {

struct BishopTrap {
  Square bishop;
  Square pawn;       // the blocking pawn
  Square obstacle;   // any piece here completes the pattern; NO_SQUARE when not needed
};

struct BishopTrapGroup {
  BishopTrap traps[4];
  int count;
  bool ownPawn;  // the blocking pawn is the bishop's own
  int penalty;
};

// White's groups; Black's are the same squares mirrored.
constexpr BishopTrapGroup WHITE_BISHOP_TRAPS[3] = {
    {{{A7, B6, NO_SQUARE}, {B8, C7, NO_SQUARE}, {H7, G6, NO_SQUARE}, {G8, F7, NO_SQUARE}}, 4, false, 100},
    {{{A6, B5, NO_SQUARE}, {H6, G5, NO_SQUARE}}, 2, false, 50},
    {{{C1, D2, D3}, {F1, E2, E3}}, 2, true, 50},
};

// The squares of one group's bishops, by colour.
constexpr Bitboard groupSquaresOf(const BishopTrapGroup& group, int colour) {
  Bitboard squares = 0;
  for (int i = 0; i < group.count; ++i) squares |= Bitboard{1} << (group.traps[i].bishop ^ (colour == WHITE ? 0 : 56));
  return squares;
}
constexpr Bitboard GROUP_SQUARES[2][3] = {
    {groupSquaresOf(WHITE_BISHOP_TRAPS[0], WHITE), groupSquaresOf(WHITE_BISHOP_TRAPS[1], WHITE),
     groupSquaresOf(WHITE_BISHOP_TRAPS[2], WHITE)},
    {groupSquaresOf(WHITE_BISHOP_TRAPS[0], BLACK), groupSquaresOf(WHITE_BISHOP_TRAPS[1], BLACK),
     groupSquaresOf(WHITE_BISHOP_TRAPS[2], BLACK)},
};

// The squares of the patterns' bishops, by colour: a bishop elsewhere matches none.
constexpr Bitboard TRAP_SQUARES[2] = {GROUP_SQUARES[WHITE][0] | GROUP_SQUARES[WHITE][1] | GROUP_SQUARES[WHITE][2],
                                      GROUP_SQUARES[BLACK][0] | GROUP_SQUARES[BLACK][1] | GROUP_SQUARES[BLACK][2]};

void evaluateTrappedBishopsOf(const Position& position, EvaluationScratch& scratch, int colour) {
  const Piece bishop = BISHOP | colour;
  const int flip = colour == WHITE ? 0 : 56;
  const Bitboard bishops = position.piecesOfType[bishop];
  for (int g = 0; g < 3; ++g) {
    // Bishops at home stand on the last group's squares in most positions: the
    // other groups are skipped without reading the board.
    if ((bishops & GROUP_SQUARES[colour][g]) == 0) continue;
    const BishopTrapGroup& group = WHITE_BISHOP_TRAPS[g];
    const Piece pawn = PAWN | (group.ownPawn ? colour : 1 - colour);
    for (int i = 0; i < group.count; ++i) {
      const BishopTrap& trap = group.traps[i];
      if (position.board[trap.bishop ^ flip] != bishop || position.board[trap.pawn ^ flip] != pawn) continue;
      if (trap.obstacle != NO_SQUARE && position.board[trap.obstacle ^ flip] == NO_PIECE) continue;
      scratch.openingScore[colour] -= group.penalty;
      scratch.endgameScore[colour] -= group.penalty;
      break;
    }
  }
}

}  // namespace

void evaluateTrappedBishops(const Position& position, EvaluationScratch& scratch) {
  if (position.piecesOfType[WHITE_BISHOP] & TRAP_SQUARES[WHITE]) evaluateTrappedBishopsOf(position, scratch, WHITE);
  if (position.piecesOfType[BLACK_BISHOP] & TRAP_SQUARES[BLACK]) evaluateTrappedBishopsOf(position, scratch, BLACK);
}
