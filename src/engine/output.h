// All text the engine writes: protocol lines, diagnostics, log messages, and the
// small formatters and growable text buffer the tools use.
#pragma once

#include <cstdint>
#include <cstddef>

#include "board/types.h"

#define VORANTIS_PRINTF(format_index) __attribute__((format(printf, format_index, format_index + 1)))

inline constexpr const char* LOG_FILE_NAME = "vorantis.log";

// "*" for an empty square, then "K", "k", "R", "r", ... for the codes 4..15.
extern const char (&pieceCharacter)[16];
// "K", "R", "N", "B", "P", "Q" at the white codes; promotion letters in move text.
extern const char (&pieceKindLetter)[16];

// Fills the character tables and empties the log file (start-up step 3).
void initializeOutput();

// A line for the user interface on standard output, flushed. Never logged.
void sendProtocolLine(const char* format, ...) VORANTIS_PRINTF(1);
// To the log in protocol mode; to the console (not the log) in batch mode.
void printDiagnostic(const char* format, ...) VORANTIS_PRINTF(1);
// Appended to the log file; in batch mode also printed to the console.
void logMessage(const char* format, ...) VORANTIS_PRINTF(1);

// A zero-terminated text on the heap that grows as it is appended to.
struct TextBuffer {
  char* start;
  char* end;  // the terminating zero
  std::size_t capacity;
};

TextBuffer createTextBuffer();
void freeTextBuffer(TextBuffer& buffer);
void appendFormatted(TextBuffer& buffer, const char* format, ...) VORANTIS_PRINTF(2);

void haltForReturn();

// Eight lines of pieceCharacter, rank 8 first, then "White to move" or "Black to move".
void formatBoardDiagram(const Position& position, char* output, std::size_t size);
void logBoard(const Position& position);

void formatClockTime(long seconds, char* output, std::size_t size);
void formatGroupedNumber(std::uint64_t value, char* output, std::size_t size);
void formatPawnScore(int score, char* output, std::size_t size);
void formatMoveWithDash(Move move, char* output, std::size_t size);
void logSearchProgress(int depth, long milliseconds, const char* principalVariation, int score,
                       std::uint64_t nodes, int sideToMove);
