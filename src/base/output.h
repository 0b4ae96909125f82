// All text the engine writes: protocol lines, diagnostics, log messages, and the
// small formatters and growable text buffer the tools use. Board-level text
// (diagrams, piece letters) is in board/board_text.h.
#pragma once

#include <cstdint>
#include <cstddef>

#define VORANTIS_PRINTF(format_index) __attribute__((format(printf, format_index, format_index + 1)))

inline constexpr const char* LOG_FILE_NAME = "vorantis.log";

// Empties the log file (start-up step 3).
void initializeOutput();

// Protocol mode (the default): diagnostics go to the log only, so standard output
// carries nothing but protocol lines. Batch mode: diagnostics and log messages
// also reach the console. Set at start-up from the command line.
void setProtocolMode(bool on);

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

void formatClockTime(long seconds, char* output, std::size_t size);
void formatGroupedNumber(std::uint64_t value, char* output, std::size_t size);
void formatPawnScore(int score, char* output, std::size_t size);
// One progress line of a test-suite search; the score is shown from White's side.
void logSearchProgress(int depth, long milliseconds, const char* principalVariation, int score,
                       std::uint64_t nodes, bool blackToMove);
