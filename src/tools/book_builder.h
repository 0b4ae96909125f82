// The opening-book builder: the moves played in the first 50 plies of the games
// of a PGN file, with how often and how well, in an on-disk hash of two files of
// 16-byte little-endian records.
#pragma once

#include <cstdint>
#include <cstdio>

#include "board/types.h"

struct Game;

constexpr std::int32_t BOOK_BUCKETS = 10007;
constexpr std::int32_t BOOK_RECORD_SIZE = 16;
constexpr int BOOK_PLIES = 50;

inline constexpr const char* BOOK_POSITION_FILE_NAME = "vorantis_book_positions.bin";
inline constexpr const char* BOOK_MOVE_FILE_NAME = "vorantis_book_moves.bin";

// Results as the builder counts them.
constexpr int BOOK_WHITE_WON = 1;
constexpr int BOOK_DRAW = 2;
constexpr int BOOK_BLACK_WON = 3;

// A position: the key, the next record of its bucket chain and its first move
// (byte offsets, -1 for none).
struct BookPositionRecord {
  std::uint32_t keyLow;
  std::uint32_t keyHigh;
  std::int32_t next;
  std::int32_t firstMoveRecord;
};

// A move played in a position; six reserved bytes between score and next are
// written as zero.
struct BookMoveRecord {
  std::uint16_t move;
  std::uint16_t count;  // saturates at 65535
  std::int16_t score;   // wins minus losses of the side that played it, saturating
  std::int32_t next;
};

// The two open files and the counters of the build.
struct BookBuilder {
  std::FILE* positionFile = nullptr;
  std::FILE* moveFile = nullptr;
  std::int32_t nextOverflowRecord = BOOK_BUCKETS;
  std::int32_t nextMoveRecord = 0;
};

extern BookBuilder bookBuilder;

// Creates (or empties) both files in the current directory and writes the 10007
// empty buckets. -1 when a file cannot be created ("###" message).
int resetBookIndex();
// Adds the games of a PGN file; nothing happens when it cannot be opened.
void buildBook(const char* pgnFileName);
// Closes the files that are open.
void closeBookFiles();

// The byte offset of a key's bucket record in the positions file.
std::int32_t bookBucketOffset(std::uint64_t key);
// The 64-bit key a position record holds.
std::uint64_t bookRecordKey(const BookPositionRecord& record);
// The records from their 16 bytes on disk.
BookPositionRecord decodeBookPosition(const unsigned char* bytes);
BookMoveRecord decodeBookMove(const unsigned char* bytes);

// The steps of a build, for the tests.
void addGameToBook(const Game& game);
void addBookMove(Move move, const Position& position, int result);
std::int32_t findBookPosition(std::uint64_t key);
std::int32_t findBookMove(std::uint64_t key, Move move);
void insertBookPosition(const BookPositionRecord& record);
void appendBookMove(std::uint64_t key, const BookMoveRecord& record);
BookPositionRecord readBookPosition(std::int32_t offset);
BookMoveRecord readBookMove(std::int32_t offset);
