#include "base/output.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>


namespace {

// Protocol mode keeps standard output for protocol lines alone.
bool protocolMode = true;

// A log that cannot be written is told on the console in batch mode. In protocol
// mode the GUI reads standard output as protocol lines (the text would run into the
// next one, "...'.readyok"), and a GUI may start the engine anywhere, so the log is
// then simply left out.
void reportLogFailure(const char* format) {
  if (protocolMode) return;
  std::printf(format, LOG_FILE_NAME);
  std::fflush(stdout);
}

void writeLog(const char* text) {
  FILE* file = std::fopen(LOG_FILE_NAME, "a");
  if (!protocolMode) {
    std::fputs(text, stdout);
    std::fflush(stdout);
  }
  if (file == nullptr) {
    reportLogFailure("Could not open file '%s'.");
    return;
  }
  std::fputs(text, file);
  if (std::fclose(file) != 0) reportLogFailure("Could not close file '%s'.");
}

}  // namespace

void setProtocolMode(bool on) { protocolMode = on; }

void initializeOutput() {
  if (FILE* file = std::fopen(LOG_FILE_NAME, "w")) std::fclose(file);
}

namespace {

enum class Channel { PROTOCOL, DIAGNOSTIC, LOG };

// One message of a channel: protocol lines are formatted into 4096 bytes, log
// messages and diagnostics into 1024.
void emit(Channel channel, const char* format, va_list arguments) {
  char text[4096];
  std::vsnprintf(text, channel == Channel::PROTOCOL ? sizeof text : 1024, format, arguments);
  if (channel == Channel::PROTOCOL) {
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  } else if (channel == Channel::LOG || protocolMode) {
    writeLog(text);
  } else {
    std::fputs(text, stdout);
    std::fflush(stdout);
  }
}

}  // namespace

void sendProtocolLine(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  emit(Channel::PROTOCOL, format, arguments);
  va_end(arguments);
}

void logMessage(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  emit(Channel::LOG, format, arguments);
  va_end(arguments);
}

void printDiagnostic(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  emit(Channel::DIAGNOSTIC, format, arguments);
  va_end(arguments);
}

TextBuffer createTextBuffer() {
  TextBuffer buffer;
  buffer.capacity = 256;
  buffer.start = static_cast<char*>(std::malloc(buffer.capacity));
  if (buffer.start == nullptr) std::abort();
  buffer.start[0] = '\0';
  buffer.end = buffer.start;
  return buffer;
}

void freeTextBuffer(TextBuffer& buffer) {
  std::free(buffer.start);
  buffer.start = buffer.end = nullptr;
  buffer.capacity = 0;
}

void appendFormatted(TextBuffer& buffer, const char* format, ...) {
  char text[8192];
  va_list arguments;
  va_start(arguments, format);
  va_list again;
  va_copy(again, arguments);
  const int written = std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  if (written < 0) {
    va_end(again);
    return;
  }
  // Move texts and comments can be longer than the formatting buffer; such a text
  // is formatted a second time into a block of its own size instead of being cut.
  char* formatted = text;
  if (static_cast<std::size_t>(written) >= sizeof text) {
    formatted = static_cast<char*>(std::malloc(static_cast<std::size_t>(written) + 1));
    if (formatted == nullptr) std::abort();
    std::vsnprintf(formatted, static_cast<std::size_t>(written) + 1, format, again);
  }
  va_end(again);
  const std::size_t length = std::strlen(formatted);
  const std::size_t used = static_cast<std::size_t>(buffer.end - buffer.start);
  const std::size_t required = used + length + 1;
  if (buffer.capacity < required) {
    char* grown = static_cast<char*>(std::realloc(buffer.start, 2 * required));
    if (grown == nullptr) std::abort();
    buffer.start = grown;
    buffer.end = grown + used;
    buffer.capacity = 2 * required;
  }
  std::memcpy(buffer.end, formatted, length + 1);
  buffer.end += length;
  if (formatted != text) std::free(formatted);
}

void haltForReturn() {
  printDiagnostic("\nProgram halted. Hit RETURN to continue.");
  std::getchar();
}



void formatClockTime(long seconds, char* output, std::size_t size) {
  std::snprintf(output, size, "%02ld:%02ld:%02ld", (seconds / 3600) % 60, (seconds / 60) % 60, seconds % 60);
}

void formatGroupedNumber(std::uint64_t value, char* output, std::size_t size) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(value));
  const std::size_t count = std::strlen(digits);
  char grouped[40];
  char* out = grouped;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0 && (count - i) % 3 == 0) *out++ = ',';
    *out++ = digits[i];
  }
  *out = '\0';
  std::snprintf(output, size, "%s", grouped);
}

void formatPawnScore(int score, char* output, std::size_t size) {
  if (score >= -20000 && score <= 20000) {
    std::snprintf(output, size, "%.2f", score / 100.0);
  } else if (score <= 0) {
    std::snprintf(output, size, "-#%d", (score + 30000) / 2);
  } else {
    std::snprintf(output, size, "#%d", (30001 - score) / 2);
  }
}


void logSearchProgress(int depth, long milliseconds, const char* principalVariation, int score,
                       std::uint64_t nodes, bool blackToMove) {
  char clock[32], scoreText[32], nodeText[40];
  formatClockTime(milliseconds / 1000, clock, sizeof clock);
  int whiteScore = score;
  if (blackToMove) whiteScore = score > 20000 ? 1 - score : -score;
  formatPawnScore(whiteScore, scoreText, sizeof scoreText);
  formatGroupedNumber(nodes, nodeText, sizeof nodeText);
  logMessage("%d: %s %s (%s) %s\n", depth, clock, principalVariation, scoreText, nodeText);
}
