#include "protocol/options.h"

#include "base/output.h"
#include "protocol/uci_text.h"
#include "search/multi_pv.h"
#include "search/search_parameters.h"

namespace {

struct SpinOption {
  const char* name;
  int defaultValue, minimum, maximum;
  int MaterialValues::*material;  // the stored material value, or null
};

const SpinOption MATERIAL_OPTIONS[] = {
    {"value Pawn opening", 75, 60, 120, &MaterialValues::pawnOpening},
    {"value Pawn endgame", 90, 60, 120, &MaterialValues::pawnEndgame},
    {"value Knight opening", 330, 300, 350, &MaterialValues::knightOpening},
    {"value Knight endgame", 325, 300, 350, &MaterialValues::knightEndgame},
    {"value Bishop opening", 330, 300, 350, &MaterialValues::bishopOpening},
    {"value Bishop endgame", 325, 300, 350, &MaterialValues::bishopEndgame},
    {"value Rook opening", 490, 450, 550, &MaterialValues::rookOpening},
    {"value Rook endgame", 500, 450, 550, &MaterialValues::rookEndgame},
    {"value Queen opening", 975, 900, 1100, &MaterialValues::queenOpening},
    {"value Queen endgame", 975, 900, 1100, &MaterialValues::queenEndgame},
};

// Options without a value, which act when they are set.
bool isButton(std::string_view name) { return name == "Clear Hash"; }

std::string_view trimmedText(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

int clamp(int value, int minimum, int maximum) {
  return value < minimum ? minimum : value > maximum ? maximum : value;
}

}  // namespace

void sendOptionLines() {
  sendProtocolLine("option name Hash type spin default 16 min 8 max 4096");
  sendProtocolLine("option name NalimovPath type string default <empty>");
  sendProtocolLine("option name NalimovCache type spin default 4 min 1 max 64");
  sendProtocolLine("option name Ponder type check default true");
  sendProtocolLine("option name Number Of Threads type combo default 1 var 1 var 2 var 3 var 4");
  for (const SpinOption& option : MATERIAL_OPTIONS) {
    sendProtocolLine("option name %s type spin default %d min %d max %d", option.name, option.defaultValue,
                     option.minimum, option.maximum);
  }
  sendProtocolLine("option name value Bishop pair opening type spin default 50 min 0 max 100");
  sendProtocolLine("option name value Bishop pair endgame type spin default 60 min 0 max 100");
  sendProtocolLine("option name Threat limit type spin default 90 min 1 max 1100");
  // Options beyond the classic eighteen.
  sendProtocolLine("option name MultiPV type spin default 1 min 1 max %d", MAX_MULTI_PV);
  sendProtocolLine("option name SyzygyPath type string default <empty>");
  sendProtocolLine("option name SyzygyProbeDepth type spin default 1 min 1 max 100");
  sendProtocolLine("option name Move Overhead type spin default 0 min 0 max 5000");
  sendProtocolLine("option name Clear Hash type button");
}

void parseSetOptionLine(std::string_view line, std::string& name, std::string& value) {
  name.clear();
  value.clear();
  const std::size_t nameAt = findKeyword(line, "name");
  if (nameAt == std::string_view::npos) return;
  // The keyword "value" is looked for only after the name's first word, so that
  // names that begin with the word "value" ("value Pawn opening") can be set.
  std::size_t afterFirstWord = nameAt + 4;
  if (nextToken(line, afterFirstWord).empty()) return;
  const std::size_t valueInRest = findKeyword(line.substr(afterFirstWord), "value");
  if (valueInRest == std::string_view::npos) {
    const std::string_view rest = trimmedText(line.substr(nameAt + 4));
    if (isButton(rest)) name = std::string(rest);
    return;
  }
  const std::size_t valueAt = afterFirstWord + valueInRest;
  name = std::string(line.substr(nameAt + 5, valueAt - 1 - (nameAt + 5)));
  std::size_t cursor = valueAt + 6 > line.size() ? line.size() : valueAt + 6;
  value = nextToken(line, cursor);
  // A directory list may hold blanks: the string option takes the rest of the line.
  if (name == "NalimovPath" || name == "SyzygyPath") {
    std::size_t start = valueAt + 6 > line.size() ? line.size() : valueAt + 6;
    value = std::string(trimmedText(line.substr(start)));
  }
}

OptionChange setOption(std::string_view name, std::string_view value, OptionValues& values) {
  const int number = textToInteger(value);
  if (name == "Hash") {
    values.hashMegabytes = number < 8 ? 8 : number;
    return OptionChange::HASH;
  }
  if (name == "NalimovPath") {
    values.nalimovPath = std::string(value);
    return OptionChange::NALIMOV_PATH;
  }
  if (name == "NalimovCache") {
    values.nalimovCacheMegabytes = number;
    return OptionChange::NALIMOV_CACHE;
  }
  if (name == "Ponder") return OptionChange::NONE;
  if (name == "Number Of Threads") {
    values.threadCount = clamp(number, 1, 4);
    return OptionChange::THREADS;
  }
  for (const SpinOption& option : MATERIAL_OPTIONS) {
    if (name == option.name) {
      values.materialValues.*option.material = clamp(number, option.minimum, option.maximum);
      return OptionChange::MATERIAL;
    }
  }
  if (name == "value Bishop pair opening") {
    evaluationOptions.bishopPairOpening = clamp(number, 0, 100);
    return OptionChange::NONE;
  }
  if (name == "value Bishop pair endgame") {
    evaluationOptions.bishopPairEndgame = clamp(number, 0, 100);
    return OptionChange::NONE;
  }
  if (name == "Threat limit") {
    searchParameters.threatLimit = clamp(number, 1, 1100);
    return OptionChange::NONE;
  }
  if (name == "MultiPV") {
    values.multiPv = clamp(number, 1, MAX_MULTI_PV);
    return OptionChange::NONE;
  }
  if (name == "SyzygyPath") {
    values.syzygyPath = std::string(value);
    return OptionChange::SYZYGY_PATH;
  }
  if (name == "SyzygyProbeDepth") {
    searchParameters.syzygyProbeDepth = clamp(number, 1, 100);
    return OptionChange::NONE;
  }
  if (name == "Move Overhead") {
    values.moveOverhead = clamp(number, 0, 5000);
    return OptionChange::NONE;
  }
  if (name == "Clear Hash") return OptionChange::CLEAR_HASH;
  return OptionChange::UNKNOWN;
}
