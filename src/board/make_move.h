// Making and unmaking moves in place on a position, keeping every derived field
// (bitboards, counts, signature, piece-square sums, keys) exact, with the undo
// information in the ply record of the node the move is made from.
#pragma once

#include <cstdint>
#include <cstring>

#include "board/castling.h"
#include "board/ply_record.h"
#include "board/position.h"
#include "board/types.h"
#include "board/zobrist.h"

// The hash key of the position a pseudo-legal move (or the null move) leads to. The
// make stores it; the search loads the child's table bucket by it before the move is
// made, even a move ahead.
inline std::uint64_t keyAfterMove(const Position& position, Move move) {
  std::uint64_t key = ~position.hashKey;
  if (position.enPassantSquare != NO_SQUARE) key ^= zobristKeys[0][position.enPassantSquare];
  const Square from = moveFrom(move), to = moveTo(move);
  if (from == to) return key;  // the null move
  const Piece piece = position.board[from];
  const Piece captured = position.board[to];
  key ^= zobristKeys[piece][from] ^ zobristKeys[piece][to];
  if (captured != NO_PIECE) key ^= zobristKeys[captured][to];
  const std::uint8_t rights = position.castlingRights;
  if (rights != 0) {
    // Unchanged rights cancel out.
    const std::uint8_t newRights = rights & position.castling.mask[from] & position.castling.mask[to];
    key ^= zobristKeys[0][rights] ^ zobristKeys[0][newRights];
  }
  const Piece kind = kindOf(piece);
  if (kind == PAWN) {
    if ((from ^ to) == 16) return key ^ zobristKeys[0][(from + to) / 2];  // the double step's en-passant square
    if (to == position.enPassantSquare) return key ^ zobristKeys[piece ^ 1][squareAt(fileOf(to), rankOf(from))];
    const Piece promotion = movePromotion(move);
    if (promotion != 0) key ^= zobristKeys[piece][to] ^ zobristKeys[promotion | colourOf(piece)][to];
  } else if (kind == KING) {
    if (captured != NO_PIECE && colourOf(captured) == colourOf(piece)) {
      // Chess960 castling, the king taking its own rook: both go on to their squares.
      const CastlingDestinations destinations = chess960CastlingDestinations(from, to);
      key ^= zobristKeys[piece][to] ^ zobristKeys[piece][destinations.king] ^ zobristKeys[captured][destinations.rook];
    } else if (to - from == 2 || from - to == 2) {
      const Piece rook = ROOK | colourOf(piece);
      key ^= zobristKeys[rook][positionTables.castlingRookSquare[to]] ^ zobristKeys[rook][(from + to) / 2];
    }
  }
  return key;
}

// Saves the undo fields that all moves of a node share, the node state: every field
// of the position but the board and the piece sets. The search saves it once per
// node, before the node's first make.
inline void saveNodeState(const Position& position, PlyRecord& record) {
  const auto* fields = reinterpret_cast<const std::uint8_t*>(&position);
  auto* saved = reinterpret_cast<std::uint8_t*>(&record);
  std::memcpy(saved + NODE_STATE_FIRST_IN_RECORD, fields + NODE_STATE_FIRST, NODE_STATE_FIRST_SIZE);
  std::memcpy(saved + NODE_STATE_SECOND_IN_RECORD, fields + NODE_STATE_SECOND, NODE_STATE_SECOND_SIZE);
}

// Makes a pseudo-legal move (or the null move) and writes the rest of its undo
// information into the record of the node it is made from, which holds the node
// state of this position. keyAfter is keyAfterMove(position, move), which the
// search has at hand. Returns 1 when a castling king started on or crossed an
// attacked square (the move is made completely all the same and the caller must
// unmake it), else 0.
int makeMove(Position& position, PlyRecord& record, Move move, std::uint64_t keyAfter);

// Takes back the move made from the record.
void unmakeMove(Position& position, PlyRecord& record);
