// The engine options a GUI sees in the "uci" answer and sets with "setoption".
#pragma once

#include <string>
#include <string_view>

#include "eval/piece_square.h"

struct OptionValues {
  int hashMegabytes = 16;
  std::string nalimovPath;
  int nalimovCacheMegabytes = 4;
  int threadCount = 1;
  MaterialValues materialValues;
  int multiPv = 1;
  std::string syzygyPath;
  int moveOverhead = 0;  // "Move Overhead", ms
  int syzygyProbeLimit = 7;
  bool syzygyFiftyMoveRule = true;
  bool ownBook = false;
  std::string bookFile;
  bool bookBestMove = false;
};

// The "option name ..." lines, in the order the GUI is shown them.
void sendOptionLines();

// Applies one "setoption": finds the option by its name in any letter case, clamps
// the value to the option's range and stores it; the caller acts on the options
// whose effect is more than a stored value (see OptionChange). A string option set
// to "<empty>" holds the empty string.
enum class OptionChange {
  NONE, HASH, THREADS, NALIMOV_PATH, NALIMOV_CACHE, MATERIAL, SYZYGY_PATH, SYZYGY_LIMITS, CLEAR_HASH, OWN_BOOK, BOOK_FILE, UNKNOWN
};
OptionChange setOption(std::string_view name, std::string_view value, OptionValues& values);

// Splits a "setoption" line into name and value: the name runs from after "name"
// to the first word "value" after the name's first word; the value of a string
// option is the rest of the line (a directory may hold blanks), of any other option
// the next token. A button ("Clear Hash"), or a string option without "value", has
// a name and an empty value. Otherwise both are empty when "name" or "value" is
// missing or in the wrong order.
void parseSetOptionLine(std::string_view line, std::string& name, std::string& value);
