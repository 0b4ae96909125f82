// Static exchange: the material balance of a capture (or move) when both sides keep
// recapturing on the target square with their least valuable attacker.
#pragma once

#include "board/types.h"

// Both colours' attackers of a square with the position's occupancy.
void computeAttackers(const Position& position, Square square, Bitboard attackers[2]);

// The exchange value of the move for the side making it, never below the floor.
// attackers holds both colours' attackers of the target square, the mover included.
// Changes the target square of the board, allPieces and enPassantSquare, and the
// attacker pair: the caller saves and restores those three position fields.
int staticExchange(Position& position, Move move, Bitboard attackers[2], int floor);

// The value of staticExchange with floor -30000 and the attackers of the position,
// the mover included; the position is left as it is.
int staticExchangeOfMove(Position& position, Move move);

// Whether staticExchangeOfMove(position, move) >= 0, from only as many of the
// captures as decide it.
bool staticExchangeIsNotLosing(const Position& position, Move move);
