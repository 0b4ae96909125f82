// A game: a starting position (the standard one or a FEN) and a tree of moves,
// each node keeping the complete position before its move.
#pragma once

#include "board/types.h"

struct SearchContext;

constexpr int NUMBER_OF_TAGS = 18;
constexpr int TAG_VALUE_SIZE = 256;

enum TagIndex {
  TAG_EVENT, TAG_SITE, TAG_DATE, TAG_ROUND, TAG_WHITE, TAG_BLACK, TAG_RESULT, TAG_SETUP, TAG_FEN,
  TAG_WHITE_TITLE, TAG_BLACK_TITLE, TAG_WHITE_ELO, TAG_BLACK_ELO, TAG_ECO, TAG_NIC, TAG_TIME_CONTROL,
  TAG_TERMINATION, TAG_VARIANT
};

inline constexpr const char* TAG_NAMES[NUMBER_OF_TAGS] = {
    "Event", "Site", "Date", "Round", "White", "Black", "Result", "SetUp", "FEN",
    "WhiteTitle", "BlackTitle", "WhiteElo", "BlackElo", "ECO", "NIC", "TimeControl", "Termination", "Variant"};

// The Variant value of a Chess960 game that the engine writes; it reads the other
// usual names too.
inline constexpr const char* CHESS960_VARIANT = "Chess960";

struct GameMove {
  int from = -1;
  int to = -1;
  int promotion = 0;
  Position position{};  // before this move
  GameMove* previous = nullptr;
  GameMove* next = nullptr;
  GameMove* alternative = nullptr;
  char* comment = nullptr;
  char* annotation = nullptr;
};

struct Game {
  char tags[NUMBER_OF_TAGS][TAG_VALUE_SIZE] = {};
  char* moveText = nullptr;
  GameMove* firstMove = nullptr;
  GameMove* lastMove = nullptr;
};

inline Move gameMoveWord(const GameMove& node) { return makeMoveWord(node.from, node.to, node.promotion); }

// Frees the move text and the move tree, empties the "FEN" and "SetUp" values.
void resetGame(Game& game);
// resetGame, then the record itself (allocated with new).
void freeGame(Game* game);
// Appends a legal move to the main line; -1 (game unchanged) when it is not legal.
int appendMove(Game& game, Move move);
// Whether the game is one of Chess960 by its Variant tag ("Chess960", "chess 960",
// "Fischerandom", "Fischer Random", in any letter case).
bool isChess960Game(const Game& game);
// Puts the position at the end of the main line into the context as a search root,
// with the keys of up to 100 earlier game positions for repetition tests.
void setUpFromGame(const Game& game, SearchContext& context);
// Frees a move tree: the next line, the alternatives, the texts, the node.
void freeMoveTree(GameMove* node);
