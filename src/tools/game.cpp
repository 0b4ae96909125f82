#include "tools/game.h"

#include <cctype>
#include <cstdlib>
#include <memory>
#include <string>

#include "board/fen.h"
#include "board/legality.h"
#include "board/make_move.h"
#include "board/position.h"
#include "search/search_context.h"

void freeMoveTree(GameMove* node) {
  // Neither the main line nor the alternative chains are followed by recursion:
  // both can be as long as a hostile file makes them. A node that still has an
  // alternative is rotated behind it: the alternative takes its place, the node
  // becomes the alternative's next and inherits the alternative's old next as its
  // own alternative. Every node is thus reached once with no alternative left.
  while (node != nullptr) {
    if (GameMove* alternative = node->alternative; alternative != nullptr) {
      node->alternative = alternative->next;
      alternative->next = node;
      node = alternative;
      continue;
    }
    GameMove* next = node->next;
    std::free(node->comment);
    std::free(node->annotation);
    delete node;
    node = next;
  }
}

void resetGame(Game& game) {
  std::free(game.moveText);
  game.moveText = nullptr;
  freeMoveTree(game.firstMove);
  game.firstMove = game.lastMove = nullptr;
  game.tags[TAG_FEN][0] = '\0';
  game.tags[TAG_SETUP][0] = '\0';
}

void freeGame(Game* game) {
  if (game == nullptr) return;
  resetGame(*game);
  delete game;
}

int appendMove(Game& game, Move move) {
  auto scratch = std::make_unique<SearchContext>();
  setUpFromGame(game, *scratch);
  if (!isLegalMove(scratch->position, move)) return -1;
  auto* node = new GameMove;
  node->from = moveFrom(move);
  node->to = moveTo(move);
  node->promotion = movePromotion(move);
  node->position = scratch->position;
  node->previous = game.lastMove;
  if (game.lastMove != nullptr) {
    game.lastMove->next = node;
  } else {
    game.firstMove = node;
  }
  game.lastMove = node;
  return 0;
}

bool isChess960Game(const Game& game) {
  std::string variant;
  for (const char* c = game.tags[TAG_VARIANT]; *c != '\0'; ++c) {
    if (*c != ' ') variant += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  }
  return variant == "chess960" || variant == "fischerandom" || variant == "fischerrandom";
}

void setUpFromGame(const Game& game, SearchContext& context) {
  const GameMove* last = game.lastMove;
  if (last == nullptr) {
    setUpFromFen(context, game.tags[TAG_SETUP][0] == '\0' ? START_FEN : game.tags[TAG_FEN], isChess960Game(game));
    return;
  }
  context.ply = 0;
  context.position = last->position;
  context.rootPosition = last->position;
  makeMove(context, gameMoveWord(*last));
  if (context.position.activeColour == WHITE) context.position.moveNumber += 1;
  context.ply = 0;
  initializeContext(context);
  context.rootPosition = context.position;

  int slot = 99;
  for (const GameMove* node = last; node != nullptr && slot >= 0; node = node->previous) {
    context.keyHistory[slot--] = node->position.hashKey;
  }
}
