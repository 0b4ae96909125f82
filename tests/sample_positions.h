// Varied positions for the evaluation and move generation tests and the evaluation
// benchmark: a set of start positions, each followed by random legal moves from a
// fixed seed.
// Header-only so that the benchmark can use it too.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/legality.h"
#include "board/make_move.h"
#include "search/search_context.h"

namespace sample_positions {

// Openings, middlegames and endgames of every kind.
inline const std::vector<std::string>& builtInFens() {
  static const std::vector<std::string> fens = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
      "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
      "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
      "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8",
      "2r2rk1/pp1bqppp/2n1pn2/3p4/3P4/2PBPN2/P1Q2PPP/R1B2RK1 b - - 3 13",
      "r2q1rk1/1b1nbppp/p2ppn2/1p6/3NP3/1BN1BP2/PPPQ2PP/2KR3R w - - 0 12",
      "6k1/5pp1/7p/8/8/7P/5PP1/6K1 w - - 0 40",
      "8/8/4k3/3p4/3P4/4K3/8/8 w - - 0 50",
      "8/5pk1/6p1/8/8/6P1/5PK1/3R3r w - - 0 45",
      "8/8/1k6/8/8/8/5PPP/3B2K1 w - - 0 60",
      "4k3/8/8/3b4/8/8/3PP3/2B1K3 w - - 0 50",
      "2kr4/ppp2ppp/8/8/8/8/PPP2PPP/2KR4 b - - 0 30",
      "r1b2rk1/ppq2ppp/2n1p3/3pP3/3P4/P1PB1N2/5PPP/R2QK2R b KQ - 2 14",
      "8/P7/8/8/8/8/6pk/K7 w - - 0 70",
      "3q2k1/5ppp/8/8/8/8/5PPP/3Q2K1 w - - 0 40",
      "4r1k1/pp3ppp/2n5/2b5/8/2N1B3/PP3PPP/3R2K1 w - - 0 25",
      "1k6/1p6/1P6/2K5/8/8/8/8 w - - 0 60",
      "8/1p3k2/p1p3p1/P1P1p1Pp/1P2P2P/5K2/8/8 w - - 0 45",
      "rnbqk2r/ppp1bppp/4pn2/3p4/2PP4/2N2N2/PP2PPPP/R1BQKB1R w KQkq - 2 5",
      "r3kb1r/1p1n1ppp/p2pbn2/q3p3/4P3/1NN1BP2/PPPQ2PP/R3KB1R w KQkq - 3 10",
  };
  return fens;
}

// The FEN part of each line of an EPD file (the text before the first ';').
inline std::vector<std::string> readEpdFens(const std::string& path) {
  std::vector<std::string> fens;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t end = line.find(';');
    std::string fen = line.substr(0, end);
    while (!fen.empty() && (fen.back() == ' ' || fen.back() == '\r')) fen.pop_back();
    if (!fen.empty()) fens.push_back(fen);
  }
  return fens;
}

// Every legal move, found by trying every from/to/promotion word.
inline std::vector<Move> legalMoves(const Position& position) {
  std::vector<Move> moves;
  for (Square from = 0; from < 64; ++from) {
    const Piece piece = position.board[from];
    if (piece == NO_PIECE || colourOf(piece) != position.activeColour) continue;
    for (Square to = 0; to < 64; ++to) {
      for (Piece promotion : {0, QUEEN, ROOK, BISHOP, KNIGHT}) {
        const Move move = makeMoveWord(from, to, promotion);
        if (isLegalMove(position, move)) moves.push_back(move);
      }
    }
  }
  return moves;
}

// Each start position, then the positions reached after every `stride` random
// legal moves, up to `length` moves per walk (walks end at mate or stalemate).
// Needs the engine's start-up tables.
inline std::vector<Position> randomWalks(const std::vector<std::string>& fens, int walksPerFen, int length, int stride,
                                         std::uint32_t seed) {
  std::vector<Position> positions;
  std::mt19937 random(seed);
  auto context = std::make_unique<SearchContext>();
  for (const std::string& fen : fens) {
    for (int walk = 0; walk < walksPerFen; ++walk) {
      setUpFromFen(*context, fen.c_str());
      if (walk == 0) positions.push_back(context->position);
      for (int ply = 1; ply <= length; ++ply) {
        const std::vector<Move> moves = legalMoves(context->position);
        if (moves.empty()) break;
        makeMove(*context, moves[random() % moves.size()]);
        context->ply = 0;  // never unmade: keep the ply stack from growing
        if (ply % stride == 0) positions.push_back(context->position);
      }
    }
  }
  return positions;
}

}  // namespace sample_positions
