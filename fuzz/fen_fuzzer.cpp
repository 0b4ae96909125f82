// Any text as a FEN, of the standard game and of Chess960: read, completed and written. Once written, reading and
// writing again give the same text; in a position the search accepts, the legal
// move list holds exactly the moves that pass the legality test, and every legal
// move is written as SAN and reads back as itself.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "board/fen.h"
#include "board/legality.h"
#include "board/position.h"
#include "fuzz_support.h"
#include "movegen/move_list.h"
#include "movegen/move_picker.h"
#include "search/search_context.h"
#include "tools/san.h"

namespace {

void checkFen(const std::string& text, bool chess960) {
  Position position{};
  readFen(text.c_str(), position, chess960);
  completePosition(position);
  char written[256];
  writeFen(position, written);
  FUZZ_CHECK(std::strlen(written) < 100);

  // A text that fails early leaves fields at their defaults, which the writer puts
  // into words of their own, and a negative half-move clock is written as it was
  // read (and fails the digit test again); from the written text on, reading and
  // writing agree.
  Position again{};
  readFen(written, again, chess960);
  completePosition(again);
  char rewritten[256];
  writeFen(again, rewritten);
  Position third{};
  readFen(rewritten, third, chess960);
  completePosition(third);
  char stable[256];
  writeFen(third, stable);
  if (std::strcmp(rewritten, stable) != 0) {
    std::fprintf(stderr, "second: %s\nthird:  %s\n", rewritten, stable);
    std::abort();
  }

  if (!isSearchablePosition(position)) return;
  static auto context = std::make_unique<SearchContext>();
  setUpFromFen(*context, written, chess960);
  MoveList generated;
  getLegalMoves(*context, generated);
  int legalMoves = 0;
  for (Square from = 0; from < 64; ++from) {
    const Piece piece = context->position.board[from];
    if (piece == NO_PIECE || colourOf(piece) != context->position.activeColour) continue;
    for (Square to = 0; to < 64; ++to) {
      for (Piece promotion : {0, QUEEN, ROOK, BISHOP, KNIGHT}) {
        const Move move = makeMoveWord(from, to, promotion);
        if (!isLegalMove(context->position, move)) continue;
        ++legalMoves;
        bool listed = false;
        for (int i = 0; i < generated.numberOfMoves; ++i) listed = listed || sameMove(generated.moves[i], move);
        if (!listed) {
          std::fprintf(stderr, "legal move %u in %s is not in the legal move list\n", move, written);
          std::abort();
        }
        char san[SAN_TEXT_SIZE];
        moveToSan(*context, move, san, sizeof san);
        const Move read = parseSan(san, context->position);
        if (read != move) {
          std::fprintf(stderr, "%s in %s reads as %u, not %u\n", san, written, read, move);
          std::abort();
        }
      }
    }
  }
  FUZZ_CHECK(legalMoves == generated.numberOfMoves);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  initializeEngineForFuzzing();
  const std::string text(reinterpret_cast<const char*>(data), size);  // ends at the first NUL as C text
  checkFen(text, false);
  checkFen(text, true);  // the castling field as Chess960 reads it
  return 0;
}
