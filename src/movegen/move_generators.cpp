#include "movegen/move_generators.h"

#include <cstring>

#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/legality.h"
#include "board/ply_record.h"
#include "board/position.h"
#include "movegen/history.h"
#include "movegen/static_exchange.h"

namespace {

inline Bitboard bitOf(Square square) { return Bitboard{1} << square; }

// Insert by value: before the first entry of lower value, so equal values keep the
// order of generation. Ignored when the list is full. The entries of lower value are
// moved up one by one from the end: they are few, and a call of memmove costs more.
inline void insertSorted(Move* moves, int& count, Move move) {
  if (count >= MAX_MOVES) return;
  // A word read as signed is below the move's value with zero low bits exactly when
  // its own value is lower: no value needs extracting in the loop.
  const std::int32_t bound = static_cast<std::int32_t>(move & 0xFFFF0000u);
  int at = count;
  while (at > 0 && static_cast<std::int32_t>(moves[at - 1]) < bound) {
    moves[at] = moves[at - 1];
    at -= 1;
  }
  moves[at] = move;
  count += 1;
}

// A stage's moves being generated, with the count held locally (the stores into the
// move array would otherwise force it back to memory after every move).
struct SortedMoves {
  Move* moves;
  int count = 0;

  explicit SortedMoves(MoveList& list) : moves(list.moves) {}
  void insert(Move move) { insertSorted(moves, count, move); }
  void remove(Move move) {
    for (int i = 0; i < count; ++i) {
      if (!sameMove(moves[i], move)) continue;
      std::memmove(moves + i, moves + i + 1, static_cast<std::size_t>(count - i - 1) * sizeof(Move));
      count -= 1;
      return;
    }
  }
};

inline int forwardStep(int colour) { return colour == WHITE ? 8 : -8; }

inline int captureValue(Piece victim, Piece mover) { return 6 * pieceRank[victim] - pieceRank[mover]; }

inline void appendBadCapture(MoveList& list, Move move) {
  if (list.numberOfBadCaptures < MAX_MOVES) list.badCaptures[list.numberOfBadCaptures++] = move;
}

inline void recordTargets(MoveList& list, Square square, Bitboard targets) {
  if (list.numberOfPieceTargets < 16) {
    list.pieceTargets[list.numberOfPieceTargets].square = square;
    list.pieceTargets[list.numberOfPieceTargets].targets = targets;
    list.numberOfPieceTargets += 1;
  }
}

// Own pawns (not on the seventh rank) whose push square is empty.
inline Bitboard pushablePawns(const Position& position, int colour) {
  const Bitboard pawns = position.piecesOfType[PAWN | colour] & ~bitboards.promotionRank[colour];
  const Bitboard empty = ~position.allPieces;
  return colour == WHITE ? pawns & (empty >> 8) : pawns & (empty << 8);
}

// Both steps of every pawn of the set at once (pawns whose push square is empty): the
// double step from the starting rank over two empty squares.
struct PawnSteps {
  Bitboard singles;
  Bitboard doubles;
};

inline PawnSteps pawnSteps(const Position& position, int colour, Bitboard pawns) {
  const Bitboard empty = ~position.allPieces;
  const Bitboard singles = colour == WHITE ? pawns << 8 : pawns >> 8;
  const Bitboard doubles = colour == WHITE ? ((singles & bitboards.rankMask[2]) << 8) & empty
                                           : ((singles & bitboards.rankMask[5]) >> 8) & empty;
  return {singles, doubles};
}

// Adds a pieceTargets entry with the pushes of every pushable pawn, highest square first.
void recordPawnPushes(MoveList& list) {
  const Position& position = *list.position;
  const int colour = position.activeColour;
  const Square hashFrom = moveFrom(list.hashMove);
  const Bitboard hashTo = bitOf(moveTo(list.hashMove));
  Bitboard pawns = pushablePawns(position, colour);
  const Bitboard doubles = pawnSteps(position, colour, pawns).doubles;
  while (pawns != 0) {
    const Square from = popHighestSquare(pawns);
    const Square single = from + forwardStep(colour);
    Bitboard targets = bitOf(single) | (doubles & bitOf(single + forwardStep(colour)));
    if (from == hashFrom) targets &= ~hashTo;
    recordTargets(list, from, targets);
  }
}

// The killers the killer stage handed out, as (from, to) pairs.
int takenKillers(const MoveList& list, Square from[4], Square to[4]) {
  if (list.plyRecord == nullptr) return 0;
  const PlyRecord& record = *list.plyRecord;
  const std::int32_t words[4] = {record.killerMove[0], record.killerMove[1], record.inheritedKiller[0],
                                 record.inheritedKiller[1]};
  int count = 0;
  for (int i = 0; i < 4; ++i) {
    if (list.killerTaken[i] == 0) continue;
    from[count] = moveFrom(static_cast<Move>(words[i]));
    to[count] = moveTo(static_cast<Move>(words[i]));
    count += 1;
  }
  return count;
}

inline Bitboard withoutKillers(Bitboard targets, Square square, int killerCount, const Square killerFrom[4],
                               const Square killerTo[4]) {
  for (int k = 0; k < killerCount; ++k) {
    if (killerFrom[k] == square) targets &= ~bitOf(killerTo[k]);
  }
  return targets;
}

void addPromotions(MoveList& list, SortedMoves& sorted, Square from, Square to, Piece victim) {
  const int base = 6 * pieceRank[victim];
  sorted.insert(withOrderingValue(makeMoveWord(from, to, QUEEN), base + promotionValue[QUEEN]));
  appendBadCapture(list, withOrderingValue(makeMoveWord(from, to, ROOK), base + promotionValue[ROOK]));
  appendBadCapture(list, withOrderingValue(makeMoveWord(from, to, BISHOP), base + promotionValue[BISHOP]));
  appendBadCapture(list, withOrderingValue(makeMoveWord(from, to, KNIGHT), base + promotionValue[KNIGHT]));
}

template <bool RECORD_TARGETS>
void generateCaptureMoves(MoveList& list) {
  list.numberOfMoves = 0;
  list.numberOfBadCaptures = 0;
  list.nextMove = 0;
  list.numberOfPieceTargets = 0;
  SortedMoves sorted(list);

  const Position& position = *list.position;
  const int colour = position.activeColour;
  const Bitboard own = position.piecesOfColour[colour];
  const Bitboard enemies = position.piecesOfColour[1 - colour];
  const Bitboard occupancy = position.allPieces;
  const Square hashFrom = moveFrom(list.hashMove);
  const Bitboard hashTo = bitOf(moveTo(list.hashMove));
  const Bitboard pawns = position.piecesOfType[PAWN | colour];
  const Bitboard* pawnAttacks = bitboards.pieceAttacks[PAWN | colour];

  // Promotions: the queen into the list, the others deferred. A promoting hash
  // move is taken out again afterwards (its under-promotions stay).
  Bitboard promoting = pawns & bitboards.promotionRank[colour];
  while (promoting != 0) {
    const Square from = popHighestSquare(promoting);
    Bitboard targets = (pawnAttacks[from] & enemies) | (bitOf(from + forwardStep(colour)) & ~occupancy);
    while (targets != 0) {
      const Square to = popHighestSquare(targets);
      addPromotions(list, sorted, from, to, position.board[to]);
    }
    if (from == hashFrom) sorted.remove(list.hashMove);
  }

  // Pawn captures, en passant included (valued -1: the target square is empty).
  Bitboard victims = enemies;
  if (position.enPassantSquare != NO_SQUARE) victims |= bitOf(position.enPassantSquare);
  // The squares from which a pawn of the colour takes one: those an enemy pawn there attacks.
  const Bitboard capturers = squaresAttackedByPawns(victims, 1 - colour);
  Bitboard capturingPawns = pawns & ~bitboards.promotionRank[colour] & capturers;
  while (capturingPawns != 0) {
    const Square from = popHighestSquare(capturingPawns);
    Bitboard targets = pawnAttacks[from] & victims;
    if (from == hashFrom) targets &= ~hashTo;
    while (targets != 0) {
      const Square to = popHighestSquare(targets);
      sorted.insert(withOrderingValue(makeMoveWord(from, to), captureValue(position.board[to], PAWN)));
    }
  }

  // Knights, bishops, rooks and queens: the queen's set is the rook's and the bishop's.
  Bitboard pieces = own & ~pawns & ~position.piecesOfType[KING | colour];
  while (pieces != 0) {
    const Square from = popHighestSquare(pieces);
    const Piece piece = position.board[from];
    const Piece kind = kindOf(piece);
    Bitboard targets;
    if (kind == KNIGHT) {
      targets = bitboards.pieceAttacks[KNIGHT][from];
    } else {
      targets = kind != BISHOP ? rookAttacks(from, occupancy) : 0;
      if (kind != ROOK) targets |= bishopAttacks(from, occupancy);
    }
    if (from == hashFrom) targets &= ~hashTo;
    if constexpr (RECORD_TARGETS) recordTargets(list, from, targets);
    Bitboard captures = targets & enemies;
    while (captures != 0) {
      const Square to = popHighestSquare(captures);
      sorted.insert(withOrderingValue(makeMoveWord(from, to), captureValue(position.board[to], piece)));
    }
  }

  // The king, with its castling targets for the quiet stages.
  Bitboard kings = position.piecesOfType[KING | colour];
  while (kings != 0) {
    const Square from = popHighestSquare(kings);
    Bitboard targets = bitboards.pieceAttacks[KING][from];
    if constexpr (RECORD_TARGETS) {
      const std::uint8_t rights = position.castlingRights;
      if ((rights & castlingRightsOfColour[colour]) != 0 && from == (colour == WHITE ? E1 : E8)) {
        targets |= castlingTargetsOf(position, colour);
      }
    }
    if (from == hashFrom) targets &= ~hashTo;
    if constexpr (RECORD_TARGETS) recordTargets(list, from, targets);
    Bitboard captures = targets & enemies;
    while (captures != 0) {
      const Square to = popHighestSquare(captures);
      sorted.insert(withOrderingValue(makeMoveWord(from, to), captureValue(position.board[to], KING | colour)));
    }
  }
  list.numberOfMoves = sorted.count;
}

// An evasion with its value; the hash move goes first whatever its value was.
inline void addEvasion(MoveList& list, Move move, int value) {
  if (sameMove(move, list.hashMove)) value = HASH_EVASION_VALUE;
  insertMove(list, withOrderingValue(move, value));
}

// Pawn moves onto the last rank among the evasions: the queen, minus a penalty when
// it is lost; the under-promotions deferred.
void addEvasionPromotions(MoveList& list, Square from, Square to) {
  Position& position = *list.position;
  const int base = 6 * pieceRank[position.board[to]];
  const Move queen = makeMoveWord(from, to, QUEEN);
  int value = base + promotionValue[QUEEN];
  if (!staticExchangeAtLeast(position, queen, 0)) value -= LOSING_PROMOTION_PENALTY;
  addEvasion(list, queen, value);
  for (Piece promotion : {ROOK, BISHOP, KNIGHT}) {
    const Move move = makeMoveWord(from, to, promotion);
    appendBadCapture(list, withOrderingValue(move, sameMove(move, list.hashMove) ? HASH_EVASION_VALUE
                                                                                    : base + promotionValue[promotion]));
  }
}

// A non-king move onto the square between a sliding checker and the king.
void addInterposition(MoveList& list, Square from, Square to, int historyOffset) {
  Position& position = *list.position;
  const Move move = makeMoveWord(from, to);
  const Piece mover = position.board[from];
  int value = list.historyValue[historyPieceOffset[mover] + historyOffset + to] - QUIET_MOVE_OFFSET;
  if (!staticExchangeAtLeast(position, move, 0)) value = -pieceRank[mover] - LOSING_EVASION_PENALTY;
  addEvasion(list, move, value);
}

}  // namespace

void insertMove(MoveList& list, Move move) {
  int count = list.numberOfMoves;
  insertSorted(list.moves, count, move);
  list.numberOfMoves = count;
}

namespace {

Bitboard pawnPushesOver(Bitboard empty, Square square, int colour) {
  if (colour == WHITE) {
    if (square >= 56) return 0;
    const Bitboard single = bitOf(square + 8) & empty;
    if (single != 0 && rankOf(square) == 1) return single | (bitOf(square + 16) & empty);
    return single;
  }
  if (square < 8) return 0;
  const Bitboard single = bitOf(square - 8) & empty;
  if (single != 0 && rankOf(square) == 6) return single | (bitOf(square - 16) & empty);
  return single;
}

}  // namespace

Bitboard pawnPushTargets(const Position& position, Square square, int colour) {
  return pawnPushesOver(~position.allPieces, square, colour);
}

Bitboard pieceTargetSet(const Position& position, Piece piece, Square square, Bitboard occupancy) {
  (void)position;
  if (kindOf(piece) == PAWN) {
    return pawnPushesOver(~occupancy, square, colourOf(piece)) | (bitboards.pieceAttacks[piece][square] & occupancy);
  }
  return pieceAttacksFrom(piece, square, occupancy);
}

void generateCaptures(MoveList& list) { generateCaptureMoves<true>(list); }

void generateQuiescenceCaptures(MoveList& list) { generateCaptureMoves<false>(list); }

namespace {

// Chess960 castling moves, the king onto its own rook: no target set holds them.
void addChess960Castlings(const MoveList& list, SortedMoves& sorted) {
  const Position& position = *list.position;
  const int colour = position.activeColour;
  const Square king = position.kingSquare[colour];
  Bitboard rooks = castlingTargetsOf(position, colour);
  if (king == moveFrom(list.hashMove)) rooks &= ~bitOf(moveTo(list.hashMove));
  const std::uint16_t* kingHistory =
      list.historyValue + historyPieceOffset[KING | colour] + historyPositionOffset(position);
  while (rooks != 0) {
    const Square to = popHighestSquare(rooks);
    sorted.insert(withOrderingValue(makeMoveWord(king, to), kingHistory[to] - QUIET_MOVE_OFFSET));
  }
}

}  // namespace

void generateQuietMoves(MoveList& list) {
  list.numberOfMoves = 0;
  list.nextMove = 0;
  recordPawnPushes(list);

  const Position& position = *list.position;
  const Bitboard empty = ~position.allPieces;
  Square killerFrom[4], killerTo[4];
  const int killerCount = takenKillers(list, killerFrom, killerTo);
  const std::uint16_t* history = list.historyValue;
  const int positionOffset = historyPositionOffset(position);
  SortedMoves sorted(list);

  const int entries = list.numberOfPieceTargets;
  for (int i = 0; i < entries; ++i) {
    const Square from = list.pieceTargets[i].square;
    Bitboard targets = list.pieceTargets[i].targets & empty;
    if (killerCount != 0) targets = withoutKillers(targets, from, killerCount, killerFrom, killerTo);
    const std::uint16_t* pieceHistory = history + historyPieceOffset[position.board[from]] + positionOffset;
    while (targets != 0) {
      const Square to = popHighestSquare(targets);
      sorted.insert(withOrderingValue(makeMoveWord(from, to), pieceHistory[to] - QUIET_MOVE_OFFSET));
    }
  }
  if (position.castling.chess960 != 0 && (position.castlingRights & castlingRightsOfColour[position.activeColour]) != 0)
      [[unlikely]] {
    addChess960Castlings(list, sorted);
  }
  list.numberOfMoves = sorted.count;
}

void generateEvasions(MoveList& list) {
  list.numberOfMoves = 0;
  list.numberOfBadCaptures = 0;
  list.nextMove = 0;
  list.numberOfPieceTargets = 0;

  Position& position = *list.position;
  const int colour = position.activeColour;
  const int opponent = 1 - colour;
  const Bitboard own = position.piecesOfColour[colour];
  const Bitboard occupancy = position.allPieces;
  const Bitboard ownKings = position.piecesOfType[KING | colour];
  if (ownKings == 0) return;
  const Square king = position.kingSquare[colour];
  const int historyOffset = historyPositionOffset(position);

  const Bitboard checkers = attackersOf(position, king, occupancy, opponent);

  // King moves to squares that stay unattacked once the king has left its square.
  const Bitboard withoutKing = occupancy & ~bitOf(king);
  Bitboard kingTargets = bitboards.pieceAttacks[KING][king] & ~own;
  while (kingTargets != 0) {
    const Square to = popHighestSquare(kingTargets);
    if (isSquareAttacked(position, to, opponent, withoutKing)) continue;
    const Piece victim = position.board[to];
    const int value = victim != NO_PIECE
                          ? captureValue(victim, KING)
                          : list.historyValue[historyPieceOffset[KING | colour] + historyOffset + to] - QUIET_MOVE_OFFSET;
    addEvasion(list, makeMoveWord(king, to), value);
  }

  // Against two checkers only the king can move.
  if (checkers != 0 && (checkers & (checkers - 1)) == 0) {
    Bitboard remaining = checkers;
    const Square checkerSquare = popHighestSquare(remaining);
    const Piece checker = position.board[checkerSquare];
    const Bitboard lastRank = colour == WHITE ? bitboards.rankMask[7] : bitboards.rankMask[0];

    // Captures of the checker by any piece but the king.
    Bitboard capturers = attackersOf(position, checkerSquare, occupancy, colour) & ~ownKings;
    while (capturers != 0) {
      const Square from = popHighestSquare(capturers);
      const Piece mover = position.board[from];
      if (kindOf(mover) == PAWN && (bitOf(checkerSquare) & lastRank) != 0) {
        addEvasionPromotions(list, from, checkerSquare);
        continue;
      }
      const Move move = makeMoveWord(from, checkerSquare);
      int value = captureValue(checker, mover);
      // Even a capture by a lesser piece can lose: the recapture may promote.
      if (!staticExchangeAtLeast(position, move, 0)) value -= LOSING_EVASION_PENALTY;
      addEvasion(list, move, value);
    }

    // En passant, when the checker is the pawn that has just made a double step.
    const Square enPassant = position.enPassantSquare;
    if (enPassant != NO_SQUARE && kindOf(checker) == PAWN && checkerSquare == enPassant - forwardStep(colour)) {
      Bitboard takers = bitboards.pieceAttacks[PAWN | opponent][enPassant] & position.piecesOfType[PAWN | colour];
      while (takers != 0) {
        const Square from = popHighestSquare(takers);
        const Move move = makeMoveWord(from, enPassant);
        int value = captureValue(NO_PIECE, PAWN);
        if (!staticExchangeAtLeast(position, move, 0)) value -= LOSING_EVASION_PENALTY;
        addEvasion(list, move, value);
      }
    }

    // Interpositions against a sliding checker.
    const Piece checkerKind = kindOf(checker);
    if (checkerKind == ROOK || checkerKind == BISHOP || checkerKind == QUEEN) {
      const Piece ownPawn = PAWN | colour;
      const int step = forwardStep(colour);
      const int doubleStepRank = colour == WHITE ? 3 : 4;
      // A pawn's attack is no interposition (its pushes are below), nor the king's.
      const Bitboard blockingPieces = own & ~position.piecesOfType[ownPawn] & ~ownKings;
      Bitboard between = bitboards.squaresBetween[king][checkerSquare];
      while (between != 0) {
        const Square to = popHighestSquare(between);
        Bitboard blockers = attackersOf(position, to, occupancy, colour) & blockingPieces;
        while (blockers != 0) addInterposition(list, popHighestSquare(blockers), to, historyOffset);

        const Square single = to - step;
        if (single < 0 || single > 63) continue;
        if (position.board[single] == ownPawn) {
          if ((bitOf(to) & lastRank) != 0) {
            addEvasionPromotions(list, single, to);
          } else {
            addInterposition(list, single, to, historyOffset);
          }
        } else if (position.board[single] == NO_PIECE && rankOf(to) == doubleStepRank &&
                   position.board[single - step] == ownPawn) {
          addInterposition(list, single - step, to, historyOffset);
        }
      }
    }
  }
  // insertMove kept the list sorted by value throughout.
}

namespace {

// A piece's checking moves into the stage's list, valued by history, without the
// hash move and the killers already handed out; returns them. Out of line, with the
// killers and the history row found here, because most calls of the check generator
// find no checking move at all; the profiled clang build (make build) would inline it.
[[gnu::noinline]] Bitboard addCheckingMoves(MoveList& list, SortedMoves& sorted, Square from, Bitboard chosen) {
  const Position& position = *list.position;
  if (from == moveFrom(list.hashMove)) chosen &= ~bitOf(moveTo(list.hashMove));
  Square killerFrom[4], killerTo[4];
  const int killerCount = takenKillers(list, killerFrom, killerTo);
  if (killerCount != 0) chosen = withoutKillers(chosen, from, killerCount, killerFrom, killerTo);

  const Bitboard added = chosen;
  const std::uint16_t* pieceHistory =
      list.historyValue + historyPieceOffset[position.board[from]] + historyPositionOffset(position);
  while (chosen != 0) {
    const Square to = popHighestSquare(chosen);
    sorted.insert(withOrderingValue(makeMoveWord(from, to), pieceHistory[to] - QUIET_MOVE_OFFSET));
  }
  return added;
}

}  // namespace

void generateChecks(MoveList& list, int includeCaptures) {
  list.numberOfMoves = 0;
  list.nextMove = 0;

  const Position& position = *list.position;
  const int colour = position.activeColour;
  const int opponent = 1 - colour;
  if (position.piecesOfType[KING | opponent] == 0) return;
  const Bitboard own = position.piecesOfColour[colour];
  const Bitboard occupancy = position.allPieces;
  const Square enemyKing = position.kingSquare[opponent];
  // The side's own sets, indexed from its colour (the piece codes are kind | colour).
  const Bitboard* ownPieces = position.piecesOfType + colour;

  const Bitboard rookLines = rookAttacks(enemyKing, occupancy);
  const Bitboard bishopLines = bishopAttacks(enemyKing, occupancy);
  // Check squares by kind / 2 (a king gives no direct check).
  const Bitboard checkSquares[8] = {0, 0, 0, rookLines, bitboards.pieceAttacks[KNIGHT][enemyKing], bishopLines,
                                    bitboards.pieceAttacks[PAWN | opponent][enemyKing], rookLines | bishopLines};
  const Bitboard rookSliders = ownPieces[ROOK] | ownPieces[QUEEN];
  const Bitboard bishopSliders = ownPieces[BISHOP] | ownPieces[QUEEN];
  const Bitboard allowed = includeCaptures != 0 ? ~own : ~occupancy;

  SortedMoves sorted(list);

  // Adds the checking moves among a piece's targets; returns them.
  auto addChecks = [&](Square from, Bitboard targets) {
    const Piece piece = position.board[from];
    const Bitboard fromBit = bitOf(from);

    // A discovering piece is the first one seen from the enemy king, with an own
    // slider of the matching kind right behind it.
    Bitboard discoverer = 0;
    if ((rookLines & fromBit) != 0) {
      discoverer = rookAttacks(from, occupancy) & bitboards.squaresBehind[from][enemyKing] & occupancy & rookSliders;
    } else if ((bishopLines & fromBit) != 0) {
      discoverer = bishopAttacks(from, occupancy) & bitboards.squaresBehind[from][enemyKing] & occupancy & bishopSliders;
    }
    Bitboard chosen;
    if (discoverer != 0) {
      Bitboard slider = discoverer;
      chosen = targets & ~bitboards.squaresBetween[enemyKing][popHighestSquare(slider)];
    } else {
      chosen = targets & checkSquares[kindOf(piece) >> 1];
    }
    // Most pieces have no checking move at all.
    if (chosen == 0) return chosen;
    return addCheckingMoves(list, sorted, from, chosen);
  };

  for (int i = 0; i < list.numberOfPieceTargets; ++i) {
    PieceTargets& entry = list.pieceTargets[i];
    entry.targets &= ~addChecks(entry.square, entry.targets & allowed);
  }

  // The pawn pushes after the pieces, highest square first, as if recorded in the
  // sets (no later stage reads them): only the pawns that can check are looked at,
  // those pushing onto a check square and those on the enemy king's lines.
  Bitboard pawns = pushablePawns(position, colour);
  const int room = 16 - list.numberOfPieceTargets;
  for (int excess = getNumberOfSetSquares(pawns) - room; excess > 0; --excess) pawns &= pawns - 1;
  const auto [singles, doubles] = pawnSteps(position, colour, pawns);
  const Bitboard pawnChecks = checkSquares[PAWN >> 1];
  Bitboard checkingPawns = pawns & (rookLines | bishopLines);
  checkingPawns |= colour == WHITE ? ((singles & pawnChecks) >> 8) | ((doubles & pawnChecks) >> 16)
                                   : ((singles & pawnChecks) << 8) | ((doubles & pawnChecks) << 16);
  while (checkingPawns != 0) {
    const Square from = popHighestSquare(checkingPawns);
    const Square single = from + forwardStep(colour);
    addChecks(from, bitOf(single) | (doubles & bitOf(single + forwardStep(colour))));
  }
  list.numberOfMoves = sorted.count;
}

void generatePawnPushesToSeventh(MoveList& list) {
  list.numberOfMoves = 0;
  list.nextMove = 0;
  const Position& position = *list.position;
  const int colour = position.activeColour;
  const int step = forwardStep(colour);
  const std::uint16_t* pawnHistory =
      list.historyValue + historyPieceOffset[PAWN | colour] + historyPositionOffset(position);
  Bitboard pawns = position.piecesOfType[PAWN | colour] & bitboards.rankMask[colour == WHITE ? 5 : 2];
  while (pawns != 0) {
    const Square from = popHighestSquare(pawns);
    const Square to = from + step;
    if (position.board[to] != NO_PIECE) continue;
    const Move move = makeMoveWord(from, to);
    if (sameMove(move, list.hashMove)) continue;
    insertMove(list, withOrderingValue(move, pawnHistory[to] - QUIET_MOVE_OFFSET));
  }
}
