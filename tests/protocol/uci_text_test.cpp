/*
 * Checks how UCI text becomes settings, by direct calls and without an engine process. A command
 * line is first cut into words, keywords and numbers; a setoption line is split by
 * parseSetOptionLine into a name and a value. That pair goes to setOption, which writes the
 * accepted value into an OptionValues and returns an OptionChange saying what was affected. The
 * same OptionValues is used through a test, so later calls see what earlier ones stored.
 */
#include "protocol/uci_text.h"

#include <gtest/gtest.h>

#include "protocol/options.h"

namespace {

TEST(UciText, CommandWordsAndKeywords) {
  EXPECT_EQ("position", commandWord("position startpos moves e2e4"));
  // Blanks inside the braces do not end the command word.
  EXPECT_EQ("go{ x y }", commandWord("go{ x y } depth 3"));
  EXPECT_EQ("", commandWord(""));
  // "position " takes indexes 0 to 8, so the keyword starts at 9. Only whole words match:
  // "startposition" is no "startpos", and "xmoves" is passed over for the word at 7.
  EXPECT_EQ(9u, findKeyword("position startpos moves e2e4", "startpos"));
  EXPECT_EQ(std::string::npos, findKeyword("position startposition", "startpos"));
  EXPECT_EQ(7u, findKeyword("xmoves moves a", "moves"));
  EXPECT_EQ(std::string::npos, findKeyword("go", "depth"));
  EXPECT_EQ(std::string::npos, findKeyword("", "depth"));
  // The last argument is returned only when the keyword is absent. A keyword followed by no
  // number, or by nothing, gives 0.
  EXPECT_EQ(6, keywordNumber("go depth 6", "depth", 1));
  EXPECT_EQ(0, keywordNumber("go depth six", "depth", 1));
  EXPECT_EQ(1, keywordNumber("go movetime 5", "depth", 1));
  EXPECT_EQ(0, keywordNumber("go depth", "depth", 1));
  // Numbers too large for an int stop at its limits instead of wrapping round. The lowest is
  // written as a subtraction because 2147483648 does not fit in an int.
  EXPECT_EQ(2147483647, keywordNumber("go wtime 99999999999999999999", "wtime", 0));
  EXPECT_EQ(-2147483647 - 1, keywordNumber("go wtime -99999999999999999999", "wtime", 0));
}

TEST(UciText, SetOptionLinesAndClamping) {
  std::string name, value;
  parseSetOptionLine("setoption name Number Of Threads value 9", name, value);
  EXPECT_EQ("Number Of Threads", name);
  EXPECT_EQ("9", value);
  // The name left over from the call before must be cleared, so a line that cannot be used gives
  // an empty name.
  parseSetOptionLine("setoption value 9 name Hash", name, value);
  EXPECT_EQ("", name);
  parseSetOptionLine("setoption name value 3", name, value);
  EXPECT_EQ("", name);
  parseSetOptionLine("setoption name NalimovPath value /my tables;/more", name, value);
  EXPECT_EQ("/my tables;/more", value);
  // Names that begin with the word "value", and a button without a value.
  parseSetOptionLine("setoption name value Bishop pair opening value 0", name, value);
  // A "value" directly after "name" belongs to the name; the later one separates the two.
  EXPECT_EQ("value Bishop pair opening", name);
  EXPECT_EQ("0", value);
  parseSetOptionLine("setoption name  Clear Hash ", name, value);
  EXPECT_EQ("Clear Hash", name);
  EXPECT_EQ("", value);
  parseSetOptionLine("setoption name Hash", name, value);
  // Hash needs a value, unlike the button above, so without one the line is not accepted.
  EXPECT_EQ("", name);
  const std::string longName(5000, 'n');
  parseSetOptionLine("setoption name " + longName + " value 1", name, value);
  EXPECT_EQ(longName, name);

  OptionValues values;
  EXPECT_EQ(OptionChange::THREADS, setOption("Number Of Threads", "9", values));
  // The two thread options store into the same field with different upper limits: 9 becomes 4
  // here, while 300 under "Threads" becomes 256.
  EXPECT_EQ(4, values.threadCount);
  setOption("Number Of Threads", "zero", values);
  EXPECT_EQ(1, values.threadCount);
  EXPECT_EQ(OptionChange::THREADS, setOption("Threads", "300", values));
  EXPECT_EQ(256, values.threadCount);
  EXPECT_EQ(OptionChange::HASH, setOption("Hash", "3", values));
  EXPECT_EQ(8, values.hashMegabytes);
  setOption("value Queen opening", "2000", values);
  EXPECT_EQ(1100, values.materialValues.queenOpening);
  setOption("value Pawn endgame", "abc", values);
  EXPECT_EQ(60, values.materialValues.pawnEndgame);
  // NONE marks a known option that calls for no action, apart from UNKNOWN for a name that is not
  // in the list.
  EXPECT_EQ(OptionChange::NONE, setOption("Ponder", "false", values));
  EXPECT_EQ(OptionChange::UNKNOWN, setOption("Hash Size", "32", values));
}

// GUIs write option names in their own letter case (Scid sends "MultiPv"), echo the
// default "<empty>" of a string option back, and may keep blanks in a directory.
TEST(UciText, SetOptionAsGuisSendIt) {
  struct Case {
    const char* line;
    const char* name;
    const char* value;
  };
  // A numeric value ends at the first blank, so "3 4" gives "3" and "100 ms" gives "100". A path
  // keeps its inner blanks and loses only those around it, and it may be left out altogether.
  const Case cases[] = {
      {"setoption name MultiPv value 3", "MultiPv", "3"},
      {"setoption name multipv value 3 4", "multipv", "3"},
      {"setoption name SYZYGYPATH value /home/me/My Tables", "SYZYGYPATH", "/home/me/My Tables"},
      {"setoption name SyzygyPath value   /a b/c ; /d  ", "SyzygyPath", "/a b/c ; /d"},
      {"setoption name SyzygyPath value", "SyzygyPath", ""},
      {"setoption name NalimovPath", "NalimovPath", ""},
      {"setoption name clear hash", "clear hash", ""},
      {"setoption name Move Overhead value 100 ms", "Move Overhead", "100"},
  };
  for (const Case& c : cases) {
    std::string name, value;
    parseSetOptionLine(c.line, name, value);
    EXPECT_EQ(c.name, name) << c.line;
    EXPECT_EQ(c.value, value) << c.line;
  }

  OptionValues values;
  EXPECT_EQ(OptionChange::HASH, setOption("hash", "32", values));
  EXPECT_EQ(32, values.hashMegabytes);
  setOption("MultiPv", "3", values);
  EXPECT_EQ(3, values.multiPv);
  setOption("move overhead", "9999", values);
  EXPECT_EQ(5000, values.moveOverhead);
  EXPECT_EQ(OptionChange::CLEAR_HASH, setOption("CLEAR HASH", "", values));
  EXPECT_EQ(OptionChange::SYZYGY_PATH, setOption("syzygypath", "/my tables", values));
  EXPECT_EQ("/my tables", values.syzygyPath);
  setOption("SyzygyPath", "<empty>", values);
  EXPECT_EQ("", values.syzygyPath);
  // Set beforehand, so that the check below shows the old path being cleared.
  values.nalimovPath = "/old";
  EXPECT_EQ(OptionChange::NALIMOV_PATH, setOption("NalimovPath", "<empty>", values));
  EXPECT_EQ("", values.nalimovPath);
}

}  // namespace
