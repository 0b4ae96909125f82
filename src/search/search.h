// The search functions: iterative deepening, the root search, the main alpha-beta
// search with its verification companion, the quiescence search and the mate search.
#pragma once

#include "board/types.h"
#include "movegen/move_list.h"
#include "search/search_context.h"

// Runs iterations of depth 1, 2, ... until time, a mate within the depth, the
// depth or node limit, depth 64 or a stop ends it. With solutions (a test position),
// also stops once a solution holds. Returns bestMove (score in the upper 16 bits).
Move iterativeDeepening(SearchContext& context, const MoveList* solutions);

// Builds the root list: every legal move, restricted to the allowed ones when the
// list of allowed moves is not empty ("go searchmoves").
void buildRootList(SearchContext& context, MoveList& rootList);
// Whether "go searchmoves" lets the root search this move (every move when it
// listed none).
bool isAllowedRootMove(const SearchContext& context, Move move);

// One iteration over the root list.
void rootSearch(SearchContext& context, MoveList& rootList);

// One iteration that finds the context's multiPv best root moves, one pass over
// the remaining moves per line, each as the single-line iteration searches all of
// them (multi_pv.cpp). A stopped iteration keeps the lines it completed.
void multiPvRootSearch(SearchContext& context, MoveList& rootList);
// Whether a score is a mate within the depth searched, on which a search ends.
inline bool isMateWithin(int score, int depth) { return score <= depth - MATE_SCORE || score >= MATE_SCORE - depth; }
// Whether several lines let the search end on mates: every one has a mate within
// its depth.
bool everyLineMates(const MultiPvLines& lines);

// Root search steps both iteration kinds share. makeRootMove makes a root move,
// reports it as the current one and returns the depth to search it to (one more
// when it gives check). newBestRootMove records a new best root move with its
// score and variation and reports it; nothing while a stop is pending.
int makeRootMove(SearchContext& context, Move rootMove);
void newBestRootMove(SearchContext& context, int score, Move& rootMove, const PrincipalVariation& childPv);
// Searches a made root move in a window around the centre that widens on each
// failure (to the full window after the fifth); its exact score, or -30000 when it
// is no better than the limit. A fail-high is recorded at once as the new best
// root move when recordFailHigh is set.
int aspirationSearch(SearchContext& context, int centre, Move& rootMove, PrincipalVariation& childPv, int limit,
                     int depth, bool recordFailHigh);

int mainSearch(SearchContext& context, int alpha, int beta, int ply, int depth, bool pvNode, bool reduced,
               PrincipalVariation& pv);

int verificationSearch(SearchContext& context, int alpha, int beta, int ply, int depth, bool childPvNode,
                       Move hashMove, PrincipalVariation& pv);

int quiescence(SearchContext& context, int alpha, int beta, int ply, int quiescenceDepth, bool pvNode,
               PrincipalVariation& pv);

// Proves mates in up to mateLength moves; fills mateMoves with the mating first moves.
void mateSearch(SearchContext& context, MoveList& mateMoves, int mateLength);
