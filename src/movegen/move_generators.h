// The generators behind the staged move picker. Each fills the MoveList for one
// stage with pseudo-legal moves (the search rejects those that leave the king
// attacked) and writes an ordering value into the upper 16 bits of every word.
#pragma once

#include <cstdint>

#include "board/types.h"
#include "movegen/move_list.h"

// Ordering rank of the piece codes: empty 0, pawn 1, knight 2, bishop 3, rook 4,
// queen 5, king 6 (both colours).
inline constexpr std::int32_t pieceRank[16] = {0, 0, 0, 0, 6, 6, 4, 4, 2, 2, 3, 3, 1, 1, 5, 5};

// Ordering value of a promotion by its colourless piece: the queen goes to the
// front, the under-promotions behind everything else.
inline constexpr std::int32_t promotionValue[16] = {0, 0, 0, 0, 0, 0, -27996, 0, -27998, 0, -27997, 0, 0, 0, 4000, 0};

// Quiet moves are valued history - QUIET_MOVE_OFFSET, which keeps them below every capture.
constexpr int QUIET_MOVE_OFFSET = 24000;
// What a losing evasion loses in value: captures and interpositions, and queen promotions.
constexpr int LOSING_EVASION_PENALTY = 28000;
constexpr int LOSING_PROMOTION_PENALTY = 32000;
// The hash move among the evasions.
constexpr int HASH_EVASION_VALUE = 32000;

// Puts the move into `moves` before the first entry of lower value; equal values
// keep the order in which they were generated. Ignored when the list is full.
void insertMove(MoveList& list, Move move);

// One step onto an empty square, and two from the starting rank over two empty squares.
Bitboard pawnPushTargets(const Position& position, Square square, int colour);

// Squares a piece code reaches from a square for an occupancy: pawns their pushes
// and their captures of occupied squares, sliders up to the first blocker, the king
// its attacks only (no castling). The position is not read.
Bitboard pieceTargetSet(const Position& position, Piece piece, Square square, Bitboard occupancy);

// GOOD_CAPTURES: captures, en passant and promotions, each piece's attack set recorded
// in pieceTargets for the later quiet and checking stages. Resets the list first.
void generateCaptures(MoveList& list);

// QUIESCENCE_CAPTURES: the same moves with the same values, no pieceTargets recorded.
void generateQuiescenceCaptures(MoveList& list);

// QUIET_MOVES: every non-capture from the recorded target sets plus the pawn pushes,
// without the hash move and the killers already handed out.
void generateQuietMoves(MoveList& list);

// EVASIONS: king moves to unattacked squares and, against a single checker, its
// captures and the interpositions; the hash move first, losing moves last.
void generateEvasions(MoveList& list);

// CHECKS (includeCaptures 1) and QUIET_CHECKS (0): the moves of the recorded target
// sets that give check directly or by discovery, then the checking pawn pushes; the
// moves of the sets are taken out of them (no pawn entries are added).
void generateChecks(MoveList& list, int includeCaptures);

// PAWN_PUSHES_TO_SEVENTH: pushes from the sixth rank onto an empty seventh-rank square.
void generatePawnPushesToSeventh(MoveList& list);
