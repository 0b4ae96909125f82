#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/legality.h"
#include "board/position.h"
#include "eval/evaluate.h"
#include "eval/evaluation_tables.h"
#include "eval/piece_square.h"
#include "movegen/history.h"
#include "movegen/move_picker.h"
#include "search/search.h"
#include "search/search_node.h"
#include "search/search_parameters.h"
#include "search/transposition_table.h"
#include "tablebase/syzygy.h"
#include "tablebase/tablebase.h"

namespace {

constexpr int FUTILITY_MARGIN[7] = {0, 150, 150, 350, 350, 550, 550};

inline bool isQuietMove(const Position& position, Move move) {
  const Square to = moveTo(move);
  return position.board[to] == NO_PIECE && movePromotion(move) == 0 &&
         !(kindOf(position.board[moveFrom(move)]) == PAWN && to == position.enPassantSquare);
}

// A pawn move with no enemy pawn ahead of its target on its own or a neighbouring file.
inline bool isPassedPawnMove(const Position& position, Move move) {
  const Piece piece = position.board[moveFrom(move)];
  if (kindOf(piece) != PAWN) return false;
  const int colour = colourOf(piece);
  const Square to = moveTo(move);
  const Bitboard front = evaluationTables.squaresAhead[colour][to] | evaluationTables.attackFrontSpan[colour][to];
  return (front & position.piecesOfType[PAWN | (1 - colour)]) == 0;
}

// The null move needs some mobility of the pieces that are not pinned: without it
// a zugzwang is likely.
bool nullMoveMobilityGuard(const Position& position) {
  const int us = position.activeColour;
  const Bitboard own = position.piecesOfColour[us];
  Bitboard movers = own & ~position.piecesOfType[PAWN | us] & ~position.piecesOfType[KING | us] &
                    ~pinnedPieces(position, us);
  int mobility = 0;
  while (movers != 0) {
    const Square square = popHighestSquare(movers);
    mobility += getNumberOfSetSquares(pieceAttacksFrom(position.board[square], square, position.allPieces) & ~own);
    if (mobility >= 6) return true;
  }
  return false;
}

// The material-level score of the position for the side to move, without the
// pawn structure: the lazy estimate of futility pruning.
int quickEstimate(const Position& position) {
  int opening = position.openingValue[WHITE] - position.openingValue[BLACK];
  int endgame = position.endgameValue[WHITE] - position.endgameValue[BLACK];
  addMaterialBase(position, opening, endgame);
  const int estimate = blendScores(opening, endgame, phaseWeight(position));
  return position.activeColour == WHITE ? estimate : -estimate;
}

inline int evaluate(SearchContext& context, int alpha, int beta) {
  return evaluatePosition(context.position, alpha, beta, context.pawnHashTable, context.evaluationCache);
}

// Steps 18-19 of mainSearch: a quiet best move's history value and killer, and at a
// cut-off the tries of the quiet moves searched and its success; then the table.
int storeAndReturn(SearchContext& context, int ply, int depth, int best, Move bestMove, int alphaAtEntry, int beta,
                   const int* quietIndices, int quietCount) {
  const Position& position = context.position;
  if (bestMove != NO_MOVE && isQuietMove(position, bestMove)) {
    const int bestIndex = historyIndex(position, bestMove);
    addHistoryValue(context.historyValue, bestIndex, depth);
    recordKiller(context.plyRecords[ply], killerWord(position, bestMove));
    if (best >= beta) countCutOff(context.historyTried, context.historySuccess, quietIndices, quietCount, bestIndex);
  }
  const int bound = best <= alphaAtEntry ? BOUND_UPPER : best >= beta ? BOUND_LOWER : BOUND_EXACT;
  storeEntry(*context.transpositionTable, position.hashKey, valueToTable(best, ply), depth, bestMove, bound);
  return best;
}

// Starts loading the bucket that the child of a move probes first. Taken for the next
// move while the present one is searched, the load has that whole subtree's time to
// arrive: at the make it would come too late.
inline void prefetchChildBucket(const SearchContext& context, Move move) {
  prefetchEntry(*context.transpositionTable, keyAfterMove(context.position, move));
}

// Step 1 of mainSearch.
inline void startNode(SearchContext& context, int ply, PrincipalVariation& pv) {
  if (context.selectiveDepth < ply + 1) context.selectiveDepth = ply + 1;
  context.plyRecords[ply].quietMove = 0;
  pv.length = 0;
}

// mainSearch for a child: at the horizon its steps 1-2 are taken here, so that the
// many children that go straight to the quiescence search skip its large frame.
inline int searchChild(SearchContext& context, int alpha, int beta, int ply, int depth, bool pvNode, bool reduced,
                       PrincipalVariation& pv) {
  if (depth > 0) return mainSearch(context, alpha, beta, ply, depth, pvNode, reduced, pv);
  startNode(context, ply, pv);
  return quiescence(context, alpha, beta, ply, 0, pvNode, pv);
}

}  // namespace

int mainSearch(SearchContext& context, int alpha, int beta, int ply, int depth, bool pvNode, bool reduced,
               PrincipalVariation& pv) {
  Position& position = context.position;
  // 1. Selective depth, quiet flag and variation.
  startNode(context, ply, pv);
  PlyRecord& record = context.plyRecords[ply];

  // 2. The quiescence search takes over at the horizon.
  if (depth <= 0) return quiescence(context, alpha, beta, ply, 0, pvNode, pv);

  // 3. Node entry.
  if (enterNode(context)) return 0;
  const int side = position.activeColour;

  // 4-5. Fifty-move rule and repetition.
  if (position.halfMoveClock >= 100) return context.drawScore[side];
  if (isRepetition(context, ply)) return context.drawScore[side];

  // 6. Tablebases: distances to mate first, in the reporting thread only, then
  // the Syzygy win/draw/loss, in every thread, where those give no answer.
  if (ply >= 2) {
    const int men = position.numberOfPieces[WHITE] + position.numberOfPieces[BLACK];
    if (context.callback != nullptr && (depth >= 6 || pvNode) && men <= 5 && tablebasesAvailable) {
      const int result = probeTablebase(position);
      if (result != TB_NO_RESULT) {
        context.tablebaseHits += 1;
        if (result == 0) return context.drawScore[side];
        return result > 0 ? result - ply : result + ply;
      }
    }
    if (syzygyAvailable && position.halfMoveClock == 0 && position.castlingRights == 0 && men <= syzygyLargestMen &&
        depth >= searchParameters.syzygyProbeDepth) {
      const int result = probeSyzygyWdl(position);
      if (result != SYZYGY_NO_RESULT) {
        context.tablebaseHits += 1;
        return result == SYZYGY_DRAW ? context.drawScore[side] : syzygyScore(result, ply);
      }
    }
  }

  // 7. Transposition table: hash move and cut-off.
  Move hashMove = NO_MOVE;
  HashEntryData entry;
  if (probeTable(*context.transpositionTable, position.hashKey, entry)) {
    if (entry.move != NO_MOVE && isPseudoLegalMove(position, entry.move)) {
      hashMove = entry.move;
      if (context.callback != nullptr) {
        pv.moves[0] = static_cast<std::uint16_t>(hashMove);
        pv.length = 1;
      }
    }
    if (entry.depth >= depth && !pvNode) {
      const int value = valueFromTable(entry.value, ply);
      if (entry.bound == BOUND_LOWER && value >= beta) return value;
      if (entry.bound == BOUND_UPPER && value <= alpha) return value;
      if (entry.bound == BOUND_EXACT) return value;
    }
  }

  // 8. The ply stack ends here.
  if (ply >= 64) return evaluate(context, alpha, beta);

  // 9. Mate-distance bounds.
  const bool inCheck = context.plyRecords[ply - 1].givesCheck != 0;
  if (alpha < ply - MATE_SCORE && !inCheck) {
    if (ply - MATE_SCORE >= beta) return ply - MATE_SCORE;
    alpha = ply - MATE_SCORE;
  }
  if (beta > MATE_SCORE + 1 - ply) {
    if (alpha >= MATE_SCORE + 1 - ply) return MATE_SCORE + 1 - ply;
    beta = MATE_SCORE + 1 - ply;
  }

  // 10. The undo fields shared by all moves of the node.
  saveNodeState(context);

  const int alphaAtEntry = alpha;
  int best = -MATE_SCORE;
  Move bestMove = NO_MOVE;
  int quietIndices[MAX_MOVES];
  int quietCount = 0;
  bool threat = false;
  PrincipalVariation childPv;

  // 11. Null move, with the mobility guard, the verification search and the threat test.
  if (depth >= 2 && !inCheck && !pvNode && position.numberOfPieces[side] - position.numberOfPawns[side] >= 2 &&
      nullMoveMobilityGuard(position)) {
    makeMoveInSearch(context, NULL_MOVE, depth - 4 > 0);
    record.givesCheck = 0;
    const int value = -searchChild(context, -beta, -beta + 1, ply + 1, depth - 4, false, false, childPv);
    unmakeMove(context);
    if (stopPending(context)) return 0;
    if (value >= beta && depth <= 5) {
      best = value < MATE_THRESHOLD ? value : MATE_THRESHOLD;
      return storeAndReturn(context, ply, depth, best, NO_MOVE, alphaAtEntry, beta, quietIndices, 0);
    }
    bool verified = false;
    if (value >= beta) {
      const int verifiedValue = verificationSearch(context, alpha, beta, ply, depth - 5, false, hashMove, childPv);
      if (stopPending(context)) return 0;
      if (verifiedValue >= beta) {
        verified = true;
        best = verifiedValue;
        bestMove = childPv.length > 0 ? childPv.moves[0] : NO_MOVE;
        pv = childPv;
        if (bestMove != NO_MOVE && isQuietMove(position, bestMove)) {
          quietIndices[0] = historyIndex(position, bestMove);
          quietCount = 1;
        }
        return storeAndReturn(context, ply, depth, best, bestMove, alphaAtEntry, beta, quietIndices, quietCount);
      }
    }
    if (!verified && reduced) {
      threat = evaluate(context, alpha, beta) - value >= searchParameters.threatLimit;
    }
  }

  // 12. Internal iterative deepening for a PV node without a hash move.
  if (depth >= 3 && hashMove == NO_MOVE && pvNode) {
    int value = mainSearch(context, alpha, beta, ply, depth - 2, true, false, childPv);
    if (stopPending(context)) return 0;
    if (value <= alpha) {
      value = mainSearch(context, -MATE_SCORE, beta, ply, depth - 2, true, false, childPv);
      if (stopPending(context)) return 0;
    }
    if (childPv.length > 0 && isPseudoLegalMove(position, childPv.moves[0])) hashMove = childPv.moves[0];
  }

  // 13. Futility, with the lazy estimate first.
  bool futile = false;
  const Bitboard ownSeventhPawns = position.piecesOfType[PAWN | side] & bitboards.promotionRank[side];
  if (!pvNode && !inCheck && ownSeventhPawns == 0 && depth <= 6) {
    const int threshold = alpha - FUTILITY_MARGIN[depth];
    if (quickEstimate(position) < threshold) {
      const int value = evaluate(context, threshold, beta);
      if (value < threshold) {
        best = value;
        futile = true;
      }
    }
  }

  // 14. Killers inherited from two plies up.
  inheritKillers(context, ply);

  // 15. The move list.
  MoveList list;
  startMoveList(list, position, record, hashMove, context.historyValue,
                inCheck ? STAGE_LIST_EVASIONS : futile ? STAGE_LIST_FUTILE : STAGE_LIST_NORMAL, true);

  // 16. The moves.
  const PlyRecord& parent = context.plyRecords[ply - 1];
  const Square parentTarget = moveTo(parent.currentMove);
  const bool parentWasNullMove = moveFrom(parent.currentMove) == parentTarget;
  const int historyOffset = historyPositionOffset(position);
  // Late-move pruning's conditions that hold for the whole node.
  const bool lateMovePruning = !inCheck && !pvNode && depth <= 6;
  const int lateQuietCount = depth + (depth % 2);
  const int lateMoveThreshold = lateMovePruning ? 60 / ((depth + 1) / 2) : 0;
  int movesSearched = 0;
  const bool childrenProbe = depth > 1 && context.transpositionTable->entries != nullptr;
  for (Move move = pickNextMove(list); move != NO_MOVE; move = pickNextMove(list)) {
    if (childrenProbe) {
      const Move nextMove = peekNextMove(list);
      if (nextMove != NO_MOVE) prefetchChildBucket(context, nextMove);
    }
    const Square from = moveFrom(move), to = moveTo(move);
    const Piece mover = position.board[from];
    const Piece victim = position.board[to];
    const bool quiet = isQuietMove(position, move);
    const bool stageIsGoodCaptures = currentStage(list) == GOOD_CAPTURES;
    const bool passedPawnMove = isPassedPawnMove(position, move);
    const int quietIndex = quiet ? historyPieceOffset[mover] + historyOffset + to : 0;

    // 16.1 Late-move pruning by the success rate of the move's history entry.
    if (quiet && lateMovePruning && quietCount >= lateQuietCount && !stageIsGoodCaptures && !passedPawnMove &&
        historySuccessRateBelow(context.historyTried, context.historySuccess, quietIndex, lateMoveThreshold) &&
        !moveGivesCheck(position, move)) {
      continue;
    }

    const bool capturesPiece = victim != NO_PIECE && kindOf(victim) != PAWN;
    const bool recapture =
        to == parentTarget && !parentWasNullMove &&
        ((victim != NO_PIECE && parent.capturedPiece != NO_PIECE) ||
         (parent.capturedPiece == NO_PIECE && parent.enPassantSquare == to && kindOf(victim) == PAWN &&
          victim != NO_PIECE));
    const bool pieceRecapture = recapture && capturesPiece && kindOf(parent.capturedPiece) != PAWN;

    // 16.2-16.4 Make the move; an illegal one is taken back at once. At depth 1 only
    // an extended move's node probes the table (the others go to the quiescence search).
    const MadeMoveTests tests = madeMoveTests(position, move, inCheck);
    record.quietMove = quiet;
    if (makeMoveInSearch(context, move, childrenProbe) != 0 || leavesKingAttacked(position, side, from, tests)) {
      unmakeMove(context);
      continue;
    }
    const bool givesCheck = givesCheckAfterMove(position, side, move, tests);
    record.givesCheck = givesCheck;

    // 16.5 Extensions.
    const int relativeRank = side == WHITE ? rankOf(to) : 7 - rankOf(to);
    const bool singleReply = inCheck && list.numberOfMoves <= 1 && (ply <= context.iteration || pvNode);
    const int piecesWhite = position.numberOfPieces[WHITE] - position.numberOfPawns[WHITE];
    const int piecesBlack = position.numberOfPieces[BLACK] - position.numberOfPawns[BLACK];
    const bool extended =
        givesCheck || (pieceRecapture && ply <= context.iteration) ||
        (pvNode && kindOf(mover) == PAWN && (relativeRank >= 5 || passedPawnMove)) || (pvNode && recapture) ||
        (pvNode && capturesPiece && (depth >= 6 || (piecesWhite == piecesBlack && piecesWhite <= 2))) ||
        singleReply;
    int childDepth = extended ? depth : depth - 1;
    if (depth == 1 && extended && context.transpositionTable->entries != nullptr) {
      prefetchEntry(*context.transpositionTable, position.hashKey);
    }

    // 16.6 Late-move reduction.
    bool childReduced = false;
    if (!inCheck && !extended && movesSearched >= 3 && depth >= 3 && !stageIsGoodCaptures && !passedPawnMove &&
        !pvNode && !threat) {
      childDepth -= 1;
      childReduced = true;
    }

    // 16.7 Search: principal variation search in PV nodes.
    int value;
    if (pvNode) {
      if (best == -MATE_SCORE) {
        value = -searchChild(context, -beta, -alpha, ply + 1, childDepth, true, false, childPv);
      } else {
        value = -searchChild(context, -alpha - 1, -alpha, ply + 1, childDepth, false, false, childPv);
        if (value > alpha) value = -searchChild(context, -beta, -alpha, ply + 1, childDepth, true, false, childPv);
      }
    } else {
      value = -searchChild(context, -beta, -alpha, ply + 1, childDepth, false, childReduced, childPv);
      if (childReduced && value > alpha) {
        value = -searchChild(context, -beta, -alpha, ply + 1, depth - 1, false, false, childPv);
      }
    }

    // 16.8-16.10 Take back, count, and keep the best.
    unmakeMove(context);
    movesSearched += 1;
    if (quiet) quietIndices[quietCount++] = quietIndex;
    if (stopPending(context)) return 0;
    if (value > best) {
      best = value;
      if (context.callback != nullptr) extendVariation(pv, move, childPv);
      if (value > alpha) {
        bestMove = move & 0xFFFF;
        if (value >= beta) break;
        alpha = value;
      }
    }
  }

  // 17. No legal move: mate or stalemate.
  if (best == -MATE_SCORE) best = inCheck ? ply - MATE_SCORE : context.drawScore[side];

  // 18-19. History, killers and the table.
  return storeAndReturn(context, ply, depth, best, bestMove, alphaAtEntry, beta, quietIndices, quietCount);
}

int verificationSearch(SearchContext& context, int alpha, int beta, int ply, int depth, bool childPvNode,
                       Move hashMove, PrincipalVariation& pv) {
  Position& position = context.position;
  PlyRecord& record = context.plyRecords[ply];
  record.quietMove = 0;
  pv.length = 0;
  if (enterNode(context)) return 0;
  const int side = position.activeColour;
  if (isRepetition(context, ply)) return context.drawScore[side];

  saveNodeState(context);
  const bool inCheck = context.plyRecords[ply - 1].givesCheck != 0;
  MoveList list;
  startMoveList(list, position, record, hashMove, context.historyValue,
                inCheck ? STAGE_LIST_EVASIONS : STAGE_LIST_NORMAL, true);
  int best = -MATE_SCORE;
  PrincipalVariation childPv;
  for (Move move = pickNextMove(list); move != NO_MOVE; move = pickNextMove(list)) {
    const MadeMoveTests tests = madeMoveTests(position, move, inCheck);
    if (makeMoveInSearch(context, move, CHILD_PROBES_TABLE) != 0 ||
        leavesKingAttacked(position, side, moveFrom(move), tests)) {
      unmakeMove(context);
      continue;
    }
    const bool givesCheck = givesCheckAfterMove(position, side, move, tests);
    record.givesCheck = givesCheck;
    const int value =
        -searchChild(context, -beta, -alpha, ply + 1, givesCheck ? depth : depth - 1, childPvNode, false, childPv);
    unmakeMove(context);
    if (stopPending(context)) return 0;
    if (value > best) {
      best = value;
      if (context.callback != nullptr) extendVariation(pv, move, childPv);
      if (value > alpha) {
        if (value >= beta) return value;
        alpha = value;
      }
    }
  }
  return best == -MATE_SCORE ? context.drawScore[side] : best;
}
