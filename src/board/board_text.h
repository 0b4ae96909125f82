// Text of board-level things for logs and people: piece letters, board diagrams
// and moves written with a dash.
#pragma once

#include <cstddef>

#include "board/types.h"

// "*" for an empty square, then "K", "k", "R", "r", ... for the codes 4..15.
inline constexpr char pieceCharacter[16] = {'*', ' ', ' ', ' ', 'K', 'k', 'R', 'r',
                                            'N', 'n', 'B', 'b', 'P', 'p', 'Q', 'q'};
// "K", "R", "N", "B", "P", "Q" at the white codes; promotion letters in move text.
inline constexpr char pieceKindLetter[16] = {0, 0, 0, 0, 'K', 0, 'R', 0, 'N', 0, 'B', 0, 'P', 0, 'Q', 0};

// Eight lines of pieceCharacter, rank 8 first, then "White to move" or "Black to move".
void formatBoardDiagram(const Position& position, char* output, std::size_t size);
// The diagram, written to the log.
void logBoard(const Position& position);

// "e2-e4", "e7-e8=N".
void formatMoveWithDash(Move move, char* output, std::size_t size);
