/*
 * One table of option definitions serves both directions of the option protocol: sendOptionLines
 * prints each entry as a declaration, and setOption uses the same entry to convert, clamp and
 * store a value. parseSetOptionLine yields the name and value that setOption takes, and it
 * consults the table too, because the text of a string option is cut differently from a number.
 * Most entries store into the caller's OptionValues, while a few write straight to
 * evaluationOptions or searchParameters. The OptionChange that comes back tells the caller what
 * work is left after the store.
 */
#include "protocol/options.h"

#include <cctype>
#include <string>

#include "base/output.h"
#include "protocol/uci_text.h"
#include "search/multi_pv.h"
#include "search/search_parameters.h"
#include "search/search_threads.h"

namespace {

// The type decides the form of the declaration, how setOption converts the text, and whether a
// line without "value" is accepted.
enum class OptionType { SPIN, COMBO, CHECK, STRING, BUTTON };

// Which ends of its range a value is held to.
enum class Clamp { BOTH, MINIMUM_ONLY, NONE };

using StoreValue = void (*)(OptionValues& values, int number, std::string_view text);

// One option: its "uci" declaration (the range is also what a value is clamped to)
// and where a value goes.
struct OptionDefinition {
  const char* name;
  OptionType type;
  // A check option keeps false and true here as 0 and 1. String and button entries hold zeros,
  // since neither their declaration nor setOption reads these fields.
  int defaultValue, minimum, maximum;
  Clamp clamp;
  // Handed back by setOption once the value is stored; NONE means that storing was all there was
  // to do.
  OptionChange change;
  // Called for each type with both forms of the value, so every entry needs a function here, even
  // one that keeps nothing. Numeric options read the number and string options the text.
  StoreValue store;
};

// The member pointer is a template argument, so each material option gets its own plain function
// that fits StoreValue, and one body serves all ten.
template <int MaterialValues::*field>
void storeMaterial(OptionValues& values, int number, std::string_view) {
  values.materialValues.*field = number;
}

// For options that are declared and accepted but keep no value: "Ponder", and "Clear Hash", whose
// whole effect lies in the OptionChange returned.
void storeNothing(OptionValues&, int, std::string_view) {}

constexpr OptionType SPIN = OptionType::SPIN;

// In the order of the "uci" answer: the classic eighteen first, then the others.
const OptionDefinition OPTIONS[] = {
    {"Hash", SPIN, 16, 8, 4096, Clamp::MINIMUM_ONLY, OptionChange::HASH,
     [](OptionValues& v, int number, std::string_view) { v.hashMegabytes = number; }},
    {"NalimovPath", OptionType::STRING, 0, 0, 0, Clamp::NONE, OptionChange::NALIMOV_PATH,
     [](OptionValues& v, int, std::string_view text) { v.nalimovPath = std::string(text); }},
    {"NalimovCache", SPIN, 4, 1, 64, Clamp::NONE, OptionChange::NALIMOV_CACHE,
     [](OptionValues& v, int number, std::string_view) { v.nalimovCacheMegabytes = number; }},
    {"Ponder", OptionType::CHECK, 1, 0, 1, Clamp::NONE, OptionChange::NONE, storeNothing},
    {"Number Of Threads", OptionType::COMBO, 1, 1, 4, Clamp::BOTH, OptionChange::THREADS,
     [](OptionValues& v, int number, std::string_view) { v.threadCount = number; }},
    {"value Pawn opening", SPIN, 75, 60, 120, Clamp::BOTH, OptionChange::MATERIAL,
     storeMaterial<&MaterialValues::pawnOpening>},
    {"value Pawn endgame", SPIN, 90, 60, 120, Clamp::BOTH, OptionChange::MATERIAL,
     storeMaterial<&MaterialValues::pawnEndgame>},
    {"value Knight opening", SPIN, 330, 300, 350, Clamp::BOTH, OptionChange::MATERIAL,
     storeMaterial<&MaterialValues::knightOpening>},
    {"value Knight endgame", SPIN, 325, 300, 350, Clamp::BOTH, OptionChange::MATERIAL,
     storeMaterial<&MaterialValues::knightEndgame>},
    {"value Bishop opening", SPIN, 330, 300, 350, Clamp::BOTH, OptionChange::MATERIAL,
     storeMaterial<&MaterialValues::bishopOpening>},
    {"value Bishop endgame", SPIN, 325, 300, 350, Clamp::BOTH, OptionChange::MATERIAL,
     storeMaterial<&MaterialValues::bishopEndgame>},
    {"value Rook opening", SPIN, 490, 450, 550, Clamp::BOTH, OptionChange::MATERIAL,
     storeMaterial<&MaterialValues::rookOpening>},
    {"value Rook endgame", SPIN, 500, 450, 550, Clamp::BOTH, OptionChange::MATERIAL,
     storeMaterial<&MaterialValues::rookEndgame>},
    {"value Queen opening", SPIN, 975, 900, 1100, Clamp::BOTH, OptionChange::MATERIAL,
     storeMaterial<&MaterialValues::queenOpening>},
    {"value Queen endgame", SPIN, 975, 900, 1100, Clamp::BOTH, OptionChange::MATERIAL,
     storeMaterial<&MaterialValues::queenEndgame>},
    {"value Bishop pair opening", SPIN, 50, 0, 100, Clamp::BOTH, OptionChange::NONE,
     [](OptionValues&, int number, std::string_view) { evaluationOptions.bishopPairOpening = number; }},
    {"value Bishop pair endgame", SPIN, 60, 0, 100, Clamp::BOTH, OptionChange::NONE,
     [](OptionValues&, int number, std::string_view) { evaluationOptions.bishopPairEndgame = number; }},
    {"Threat limit", SPIN, 90, 1, 1100, Clamp::BOTH, OptionChange::NONE,
     [](OptionValues&, int number, std::string_view) { searchParameters.threatLimit = number; }},
    // Options beyond the classic eighteen.
    {"MultiPV", SPIN, 1, 1, MAX_MULTI_PV, Clamp::BOTH, OptionChange::NONE,
     [](OptionValues& v, int number, std::string_view) { v.multiPv = number; }},
    {"SyzygyPath", OptionType::STRING, 0, 0, 0, Clamp::NONE, OptionChange::SYZYGY_PATH,
     [](OptionValues& v, int, std::string_view text) { v.syzygyPath = std::string(text); }},
    {"SyzygyProbeDepth", SPIN, 1, 1, 100, Clamp::BOTH, OptionChange::NONE,
     [](OptionValues&, int number, std::string_view) { searchParameters.syzygyProbeDepth = number; }},
    {"Move Overhead", SPIN, 0, 0, 5000, Clamp::BOTH, OptionChange::NONE,
     [](OptionValues& v, int number, std::string_view) { v.moveOverhead = number; }},
    {"Clear Hash", OptionType::BUTTON, 0, 0, 0, Clamp::NONE, OptionChange::CLEAR_HASH, storeNothing},
    {"SyzygyProbeLimit", SPIN, 7, 0, 7, Clamp::BOTH, OptionChange::SYZYGY_LIMITS,
     [](OptionValues& v, int number, std::string_view) { v.syzygyProbeLimit = number; }},
    {"Syzygy50MoveRule", OptionType::CHECK, 1, 0, 1, Clamp::NONE, OptionChange::SYZYGY_LIMITS,
     [](OptionValues& v, int number, std::string_view) { v.syzygyFiftyMoveRule = number != 0; }},
    {"OwnBook", OptionType::CHECK, 0, 0, 1, Clamp::NONE, OptionChange::OWN_BOOK,
     [](OptionValues& v, int number, std::string_view) { v.ownBook = number != 0; }},
    {"Book File", OptionType::STRING, 0, 0, 0, Clamp::NONE, OptionChange::BOOK_FILE,
     [](OptionValues& v, int, std::string_view text) { v.bookFile = std::string(text); }},
    {"Book Best Move", OptionType::CHECK, 0, 0, 1, Clamp::NONE, OptionChange::NONE,
     [](OptionValues& v, int number, std::string_view) { v.bookBestMove = number != 0; }},
    {"UCI_ShowWDL", OptionType::CHECK, 0, 0, 1, Clamp::NONE, OptionChange::NONE,
     [](OptionValues& v, int number, std::string_view) { v.showWinDrawLoss = number != 0; }},
    {"UCI_LimitStrength", OptionType::CHECK, 0, 0, 1, Clamp::NONE, OptionChange::NONE,
     [](OptionValues& v, int number, std::string_view) { v.limitStrength = number != 0; }},
    {"UCI_Elo", SPIN, WEAKEST_ELO, WEAKEST_ELO, FULL_STRENGTH_ELO, Clamp::BOTH, OptionChange::NONE,
     [](OptionValues& v, int number, std::string_view) { v.elo = number; }},
    {"UCI_Chess960", OptionType::CHECK, 0, 0, 1, Clamp::NONE, OptionChange::NONE,
     [](OptionValues& v, int number, std::string_view) { v.chess960 = number != 0; }},
    // The name match runners and testing frameworks set; the same count as
    // "Number Of Threads", whichever was set last.
    {"Threads", SPIN, 1, 1, MAX_THREADS, Clamp::BOTH, OptionChange::THREADS,
     [](OptionValues& v, int number, std::string_view) { v.threadCount = number; }},
};

// The UCI protocol matches option names without regard to case.
bool sameName(std::string_view a, std::string_view b) {
  // Without this check the loop could read past the end of b, or take a mere prefix for a match.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The casts are needed because std::tolower is undefined for negative values, which a plain
    // char can hold for bytes above 127.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// Returns a pointer into the static table, so it stays valid for the whole run, or null for an
// unknown name. The scan is linear and the first match wins, so two names must not differ in
// letter case alone.
const OptionDefinition* findOption(std::string_view name) {
  for (const OptionDefinition& option : OPTIONS) {
    if (sameName(name, option.name)) return &option;
  }
  return nullptr;
}

// Tells whether a line without the word "value" is complete for this option. Null gives false, so
// the result of findOption can be passed in unchecked.
bool takesNoValue(const OptionDefinition* option) {
  return option != nullptr && (option->type == OptionType::BUTTON || option->type == OptionType::STRING);
}

std::string_view trimmedText(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Holds a number only to the ends its entry asks for. "Threat limit" 5000 becomes 1100, "Hash" 4
// becomes 8 but "Hash" 8192 stays, and "NalimovCache" 100 passes unchanged although 64 is declared
// as its maximum.
int clamped(const OptionDefinition& option, int value) {
  if (option.clamp != Clamp::NONE && value < option.minimum) return option.minimum;
  if (option.clamp == Clamp::BOTH && value > option.maximum) return option.maximum;
  return value;
}

void sendDeclaration(const OptionDefinition& option) {
  switch (option.type) {
    case OptionType::SPIN:
      sendProtocolLine("option name %s type spin default %d min %d max %d", option.name, option.defaultValue,
                       option.minimum, option.maximum);
      break;
    case OptionType::COMBO: {
      std::string choices;
      // A combo lists each choice instead of a range: 1 to 4 becomes " var 1 var 2 var 3 var 4".
      // The leading blank of each part separates it from the default before it.
      for (int value = option.minimum; value <= option.maximum; ++value) choices += " var " + std::to_string(value);
      sendProtocolLine("option name %s type combo default %d%s", option.name, option.defaultValue, choices.c_str());
      break;
    }
    case OptionType::CHECK:
      sendProtocolLine("option name %s type check default %s", option.name, option.defaultValue ? "true" : "false");
      break;
    // An empty default is spelled "<empty>"; setOption turns the same word back into an empty
    // string, so the two must stay in step.
    case OptionType::STRING: sendProtocolLine("option name %s type string default <empty>", option.name); break;
    case OptionType::BUTTON: sendProtocolLine("option name %s type button", option.name); break;
  }
}

}  // namespace

void sendOptionLines() {
  for (const OptionDefinition& option : OPTIONS) sendDeclaration(option);
}

void parseSetOptionLine(std::string_view line, std::string& name, std::string& value) {
  // Both outputs are cleared first, so each early return below leaves them empty, and an empty
  // name matches no option.
  name.clear();
  value.clear();
  const std::size_t nameAt = findKeyword(line, "name");
  if (nameAt == std::string_view::npos) return;
  // The keyword "value" is looked for only after the name's first word, so that
  // names that begin with the word "value" ("value Pawn opening") can be set.
  std::size_t afterFirstWord = nameAt + 4;
  // Moves afterFirstWord to just behind the first word of the name. A line that ends after "name"
  // has nothing to set.
  if (nextToken(line, afterFirstWord).empty()) return;
  const std::size_t valueInRest = findKeyword(line.substr(afterFirstWord), "value");
  if (valueInRest == std::string_view::npos) {
    // With no "value", everything after "name" is taken as the name: "setoption name Clear Hash"
    // gives "Clear Hash". Spin, combo, check and unknown options fall through with both outputs
    // empty.
    const std::string_view rest = trimmedText(line.substr(nameAt + 4));
    if (takesNoValue(findOption(rest))) name = std::string(rest);
    return;
  }
  // findKeyword searched a substring, so its result is shifted back to a position in the whole
  // line.
  const std::size_t valueAt = afterFirstWord + valueInRest;
  // Skips "name" and one blank, and stops before the blank in front of "value". In "setoption name
  // Hash value 32" nameAt is 10 and valueAt 20, so 4 characters from position 15 give "Hash". The
  // length cannot go below zero, because the name's first word and a blank lie in between.
  name = std::string(line.substr(nameAt + 5, valueAt - 1 - (nameAt + 5)));
  // Steps over "value" and the blank after it. When the line ends with "value" that would lie
  // beyond the end, where substr throws, so the cursor stops at the line's size and the value
  // comes out empty.
  std::size_t cursor = valueAt + 6 > line.size() ? line.size() : valueAt + 6;
  const OptionDefinition* option = findOption(name);
  if (option != nullptr && option->type == OptionType::STRING) {
    // A path may contain blanks, so the whole rest of the line is kept; for other types the first
    // token is enough and later words are ignored.
    value = std::string(trimmedText(line.substr(cursor)));
  } else {
    value = nextToken(line, cursor);
  }
}

// Converts the text by the option's type, stores the result and returns the kind of change. An
// unknown name returns UNKNOWN before anything is written.
OptionChange setOption(std::string_view name, std::string_view value, OptionValues& values) {
  const OptionDefinition* option = findOption(name);
  if (option == nullptr) return OptionChange::UNKNOWN;
  int number = 0;
  switch (option->type) {
    case OptionType::SPIN:
    // Text that is not a number reads as 0 and is then clamped like any other value, so "Hash" set
    // to "abc" stores 8.
    case OptionType::COMBO: number = clamped(*option, textToInteger(value)); break;
    // Anything other than "true", in any letter case, counts as false, including an empty value.
    case OptionType::CHECK: number = sameName(value, "true") ? 1 : 0; break;
    case OptionType::STRING:
      // GUIs send back the advertised default "<empty>" for no value.
      if (value == "<empty>") value = std::string_view();
      break;
    case OptionType::BUTTON: break;
  }
  // Runs before the return, so the caller already finds the new value in place when it acts on the
  // change.
  option->store(values, number, value);
  return option->change;
}
