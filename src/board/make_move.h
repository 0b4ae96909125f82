// Making and unmaking moves in place on a search context's position, keeping
// every derived field (bitboards, counts, signature, piece-square sums, keys) exact.
#pragma once

#include "board/types.h"

struct SearchContext;

// Makes a pseudo-legal move and saves all undo information in the ply record.
// Returns 1 when a castling king started on or crossed an attacked square (the
// move is made completely all the same and the caller must unmake it), else 0.
int makeMove(SearchContext& context, Move move);

// Same effect, but leaves out the undo fields that all moves of a node share;
// the caller saves those once per node with saveNodeState first.
int makeMoveInSearch(SearchContext& context, Move move);

// makeMoveInSearch for a move whose node the quiescence search takes: that node
// does not probe the transposition table, so its bucket is not loaded.
int makeMoveBeforeQuiescence(SearchContext& context, Move move);

// Takes back the last move made in this context by either variant.
void unmakeMove(SearchContext& context);

// The node-entry save that makeMoveInSearch relies on.
void saveNodeState(SearchContext& context);
