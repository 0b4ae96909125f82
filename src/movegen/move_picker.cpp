/*
 * Hands out a node's moves lazily: a MoveList walks along one run of stage codes in stageTable,
 * and each step fills its moves array with the next stage's moves. startMoveList must come first,
 * and initializeMovePicker before any picking. The inline pickNextMove serves moves below
 * numberOfUnfilteredMoves directly and otherwise calls pickNextMoveFromStages, which filters moves
 * and changes stage. Losing captures are parked in badCaptures until a later stage copies them
 * back. getLegalMoves drains such a picker into a second list, keeping the legal moves.
 */
#include "movegen/move_picker.h"

#include <cstring>

#include "board/bitboard.h"
#include "board/legality.h"
#include "board/position.h"
#include "movegen/history.h"
#include "movegen/move_generators.h"
#include "movegen/static_exchange.h"
#include "board/ply_record.h"

namespace {

// All entries are 0, which is LIST_MOVES, until initializeMovePicker runs, so a picker started
// earlier would find no END to stop at.
std::int32_t stageTableStorage[STAGE_TABLE_SIZE];

// What a list without history tables reads: never written.
std::uint16_t zeroHistory[HISTORY_SIZE];

bool validPromotion(Piece promotion) {
  return promotion == QUEEN || promotion == ROOK || promotion == BISHOP || promotion == KNIGHT;
}

// Whether a killer word can be played here as the quiet move it was: the same piece
// on its from-square, an empty to-square it reaches, and not the hash move.
bool usableKiller(const MoveList& list, std::int32_t word, bool testPseudoLegality) {
  const Position& position = *list.position;
  const Move move = moveBits(static_cast<Move>(word));
  const Square from = moveFrom(move);
  const Square to = moveTo(move);
  if (from == to || sameMove(move, list.hashMove)) return false;
  const Piece piece = position.board[from];
  if (piece == NO_PIECE || colourOf(piece) != position.activeColour) return false;
  // A killer word carries its piece code in the upper 16 bits, where list moves carry an ordering
  // value. If a bishop now stands where the killer's knight stood, the codes differ and the killer
  // is refused.
  if (static_cast<std::uint32_t>(word) >> 16 != static_cast<std::uint32_t>(piece)) return false;
  if (position.board[to] != NO_PIECE) return false;

  const Piece promotion = movePromotion(move);
  if (kindOf(piece) == PAWN) {
    // En passant also lands on an empty square, but it belongs to the capture stages.
    if (to == position.enPassantSquare) return false;
    if ((pawnPushTargets(position, from, colourOf(piece)) & (Bitboard{1} << to)) == 0) return false;
    // A pawn about to promote needs one of the four promotion pieces in the word; any other pawn
    // move must have none.
    const bool onSeventh = ((bitboards.promotionRank[colourOf(piece)] >> from) & 1) != 0;
    if (onSeventh ? !validPromotion(promotion) : promotion != 0) return false;
  } else {
    if (promotion != 0) return false;
    // The king's set holds its attacks only, so a castling killer fails here.
    if ((pieceTargetSet(position, piece, from, position.allPieces) & (Bitboard{1} << to)) == 0) return false;
  }
  return !testPseudoLegality || isPseudoLegalMove(position, move);
}

void addKiller(MoveList& list, std::int32_t word, int value, int slot) {
  // The ordering value replaces the piece code in the upper half of the word.
  list.moves[list.numberOfMoves++] = withOrderingValue(static_cast<Move>(word), value);
  list.killerTaken[slot] = 1;
}

// The killers of the node's own ply first; the inherited ones only when neither fits.
void selectKillers(MoveList& list) {
  list.numberOfMoves = 0;
  list.nextMove = 0;
  // The quiet stage leaves out the killers handed out, so the flags must describe this node only.
  std::memset(list.killerTaken, 0, sizeof list.killerTaken);
  if (list.plyRecord == nullptr) return;
  const PlyRecord& record = *list.plyRecord;
  if (usableKiller(list, record.killerMove[0], false)) addKiller(list, record.killerMove[0], 4, 0);
  if (usableKiller(list, record.killerMove[1], false)) addKiller(list, record.killerMove[1], 3, 1);
  if (list.numberOfMoves > 0) return;
  // Inherited killers come from outside this node's own record slots, so they must also pass
  // isPseudoLegalMove.
  if (usableKiller(list, record.inheritedKiller[0], true)) addKiller(list, record.inheritedKiller[0], 2, 2);
  if (usableKiller(list, record.inheritedKiller[1], true)) addKiller(list, record.inheritedKiller[1], 1, 3);
}

void copyBadCaptures(MoveList& list) {
  // Overwriting moves is fine because the previous stage is exhausted by now. The captures keep
  // the order in which they were deferred.
  std::memcpy(list.moves, list.badCaptures, static_cast<std::size_t>(list.numberOfBadCaptures) * sizeof(Move));
  list.numberOfMoves = list.numberOfBadCaptures;
  list.nextMove = 0;
}

inline void deferCapture(MoveList& list, Move move) {
  if (list.numberOfBadCaptures < MAX_MOVES) list.badCaptures[list.numberOfBadCaptures++] = move;
}

// Highest ordering value first; equal values keep their order.
}  // namespace

// Other code reads the table through this const reference; writing goes through stageTableStorage.
const std::int32_t (&stageTable)[STAGE_TABLE_SIZE] = stageTableStorage;

void sortByValue(Move* moves, int count) {
  for (int i = 1; i < count; ++i) {
    const Move move = moves[i];
    const int value = orderingValue(move);
    int j = i;
    // The strict comparison keeps equal values in order: for 5, 7a, 7b the first 7 passes the 5,
    // then 7b passes the 5 but stops behind 7a.
    for (; j > 0 && orderingValue(moves[j - 1]) < value; --j) moves[j] = moves[j - 1];
    moves[j] = move;
  }
}

void initializeMovePicker() {
  // GOOD_CAPTURES must precede QUIET_MOVES, CHECKS and QUIET_CHECKS in a list, because those read
  // the pieceTargets it records.
  static constexpr std::int32_t LISTS[STAGE_TABLE_SIZE] = {
      // normal
      LIST_MOVES, GOOD_CAPTURES, KILLERS, QUIET_MOVES, BAD_CAPTURES, END,
      // evasions
      LIST_MOVES, EVASIONS, END,
      // quiescence with checks
      LIST_MOVES, GOOD_CAPTURES, QUIET_CHECKS, END,
      // quiescence
      LIST_MOVES, QUIESCENCE_CAPTURES, END,
      // futile
      LIST_MOVES, GOOD_CAPTURES, KILLERS, CHECKS, PAWN_PUSHES_TO_SEVENTH, BAD_CAPTURES, END,
      // mate
      LIST_MOVES, GOOD_CAPTURES, CHECKS, END,
  };
  // These checks tie the StageList constants to the layout: each start index must hold LIST_MOVES
  // directly after the previous list's END, so inserting a stage without moving the later
  // constants fails to compile.
  static_assert(LISTS[STAGE_LIST_EVASIONS] == LIST_MOVES && LISTS[STAGE_LIST_EVASIONS - 1] == END);
  static_assert(LISTS[STAGE_LIST_QUIESCENCE_CHECKS] == LIST_MOVES && LISTS[STAGE_LIST_QUIESCENCE_CHECKS - 1] == END);
  static_assert(LISTS[STAGE_LIST_QUIESCENCE] == LIST_MOVES && LISTS[STAGE_LIST_QUIESCENCE - 1] == END);
  static_assert(LISTS[STAGE_LIST_FUTILE] == LIST_MOVES && LISTS[STAGE_LIST_FUTILE - 1] == END);
  static_assert(LISTS[STAGE_LIST_MATE] == LIST_MOVES && LISTS[STAGE_LIST_MATE - 1] == END);
  static_assert(LISTS[STAGE_TABLE_SIZE - 1] == END);
  std::memcpy(stageTableStorage, LISTS, sizeof LISTS);
}

void startMoveList(MoveList& list, Position& position, PlyRecord& plyRecord, Move hashMove,
                   std::uint16_t* historyValue, int stageList, bool hashMoveFirst) {
  list.position = &position;
  list.plyRecord = &plyRecord;
  list.hashMove = hashMove;
  // The shared zero table lets generators read history without a null test.
  list.historyValue = historyValue != nullptr ? historyValue : zeroHistory;
  list.numberOfMoves = 0;
  list.numberOfBadCaptures = 0;
  list.nextMove = 0;
  list.numberOfPieceTargets = 0;
  // This is an index into stageTable, not a stage code; currentStage translates it.
  list.stage = stageList;
  std::memset(list.killerTaken, 0, sizeof list.killerTaken);
  if (hashMoveFirst && !sameMove(hashMove, NO_MOVE) && stageList != STAGE_LIST_EVASIONS) {
    list.moves[0] = hashMove;
    list.numberOfMoves = 1;
  }
  // Either 1, so that the hash move goes out through the fast path, or 0, so that the first pick
  // goes straight to the stages.
  list.numberOfUnfilteredMoves = list.numberOfMoves;
}

Move pickNextMoveFromStages(MoveList& list) {
  // Repeats until a move survives or END is reached, so empty stages and stages whose moves are
  // all filtered out are passed over within one call.
  for (;;) {
    const std::int32_t stage = stageTable[list.stage];
    while (list.nextMove < list.numberOfMoves) {
      const Move move = list.moves[list.nextMove++];
      if (stage == GOOD_CAPTURES || stage == QUIESCENCE_CAPTURES) {
        // A capture by a piece worth no more than the one taken goes without the exchange.
        const Position& position = *list.position;
        const int moverValue = positionTables.pieceValue[position.board[moveFrom(move)]];
        // A knight taking a rook returns here, while a queen taking a pawn has to pass the
        // exchange test first.
        if (moverValue <= positionTables.pieceValue[position.board[moveTo(move)]]) return move;
        if (staticExchangeAtLeast(position, move, 0)) return move;
        deferCapture(list, move);
        continue;
      }
      // A losing check is dropped rather than deferred, as the list with this stage has no
      // BAD_CAPTURES.
      if (stage == QUIET_CHECKS) {
        if (staticExchangeAtLeast(*list.position, move, 0)) return move;
        continue;
      }
      return move;
    }
    // An exhausted list stays exhausted.
    if (stage == END) return NO_MOVE;

    // The filtered stages leave every move to the loop above.
    list.stage += 1;
    // Cases that end in continue leave this at 0, which makes pickNextMove come back here for
    // every move; those that break set it to the full count below.
    list.numberOfUnfilteredMoves = 0;
    switch (stageTable[list.stage]) {
      case GOOD_CAPTURES: generateCaptures(list); continue;
      case QUIESCENCE_CAPTURES: generateQuiescenceCaptures(list); continue;
      case KILLERS: selectKillers(list); break;
      case QUIET_MOVES: generateQuietMoves(list); break;
      case BAD_CAPTURES: copyBadCaptures(list); break;
      case EVASIONS: generateEvasions(list); break;
      case CHECKS: generateChecks(list, 1); break;
      case QUIET_CHECKS: generateChecks(list, 0); continue;
      case PAWN_PUSHES_TO_SEVENTH: generatePawnPushesToSeventh(list); break;
      case END: return NO_MOVE;
      // A code without a generator empties the list, and the loop goes on to the next stage.
      default: list.numberOfMoves = list.nextMove = 0; break;
    }
    list.numberOfUnfilteredMoves = list.numberOfMoves;
  }
}

void getLegalMoves(Position& position, PlyRecord& plyRecord, std::uint16_t* historyValue, MoveList& list) {
  // A killer left here would enter the list with selectKillers' 4 or 3 instead of its history
  // value.
  plyRecord.killerMove[0] = plyRecord.killerMove[1] = NO_MOVE;
  startMoveList(list, position, plyRecord, NO_MOVE, historyValue, STAGE_LIST_NORMAL, false);
  // Index 5 holds END, so once the moves are used up the picker returns NO_MOVE and runs no
  // generator on this list.
  list.stage = STAGE_LIST_EVASIONS - 1;  // the normal list's END

  // A second list is needed because each stage overwrites the picker's moves array while the
  // result is still growing.
  MoveList picker;
  startMoveList(picker, position, plyRecord, NO_MOVE, historyValue, STAGE_LIST_NORMAL, false);
  for (Move move = pickNextMove(picker); move != NO_MOVE; move = pickNextMove(picker)) {
    if (list.numberOfMoves < MAX_MOVES && isLegalMove(position, move)) list.moves[list.numberOfMoves++] = move;
  }
  // The picker's order is by stage: bad captures arrive after the quiet moves, and sorting by
  // value brings them back ahead.
  sortByValue(list.moves, list.numberOfMoves);
  list.numberOfUnfilteredMoves = list.numberOfMoves;
}
