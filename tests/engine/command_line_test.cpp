/*
 * Feeds argument lists to parseCommandLine and checks the options that come back, above all at the
 * edges: missing values, repeated switches, near matches and numbers out of range. Each call goes
 * through parse, which keeps the strings alive for the whole run.
 */
#include "engine/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

CommandLineOptions parse(std::vector<std::string> arguments) {
  static std::vector<std::vector<std::string>> keep;  // the options point into the arguments
  // When keep grows, the inner vectors are moved and their strings stay at the same addresses, so
  // options from earlier calls remain valid.
  keep.push_back(arguments);
  std::vector<char*> argv;
  for (std::string& argument : keep.back()) argv.push_back(argument.data());
  return parseCommandLine(static_cast<int>(argv.size()), argv.data());
}

TEST(CommandLine, SwitchesAndTheirValues) {
  const CommandLineOptions none = parse({"vorantis"});
  EXPECT_TRUE(none.protocolMode);
  EXPECT_FALSE(none.runModuleTests);

  const CommandLineOptions all = parse({"vorantis", "-m", "-d", "-t", "suite.pgn", "-e", "/tb", "-b", "games.pgn"});
  EXPECT_TRUE(all.runModuleTests);
  EXPECT_FALSE(all.protocolMode);
  EXPECT_TRUE(all.evaluateOnly);
  EXPECT_STREQ("suite.pgn", all.testSuiteFile);
  EXPECT_STREQ("/tb", all.tablebasePath);
  EXPECT_STREQ("games.pgn", all.bookFile);

  const CommandLineOptions lastSwitch = parse({"vorantis", "-t"});
  EXPECT_TRUE(lastSwitch.protocolMode);
  // A switch that lacks its value at the end is ignored, so the mode stays as if it had not been
  // given.
  EXPECT_EQ(nullptr, lastSwitch.testSuiteFile);

  const CommandLineOptions bookOnly = parse({"vorantis", "-b", "games.pgn"});
  EXPECT_TRUE(bookOnly.protocolMode);

  const CommandLineOptions consumed = parse({"vorantis", "-t", "-m"});  // "-m" is the suite's file name
  EXPECT_STREQ("-m", consumed.testSuiteFile);
  EXPECT_FALSE(consumed.runModuleTests);

  const CommandLineOptions prefixes = parse({"vorantis", "-mx", "-tsuite"});
  // A switch has to match the whole argument; neither of these counts as "-m" or "-t".
  EXPECT_TRUE(prefixes.protocolMode);
  EXPECT_FALSE(prefixes.runModuleTests);

  const CommandLineOptions repeated = parse({"vorantis", "-e", "a", "-e", "b"});
  EXPECT_STREQ("b", repeated.tablebasePath);

  EXPECT_EQ(4, parse({"vorantis", "-p", "4"}).searchThreads);
  EXPECT_EQ(99, parse({"vorantis", "-p", "99"}).searchThreads);
  // Too large even for 32 bits, so this covers both the overflow and the cap of 256.
  EXPECT_EQ(256, parse({"vorantis", "-p", "99999999999"}).searchThreads);
  EXPECT_EQ(1, parse({"vorantis", "-p", "x"}).searchThreads);
  EXPECT_EQ(1, parse({"vorantis", "-p"}).searchThreads);

  EXPECT_TRUE(parse({"vorantis", "bench"}).runBench);
  EXPECT_EQ(1, parse({"vorantis", "bench"}).benchThreads);
  EXPECT_TRUE(parse({"vorantis", "bench", "8"}).runBench);
  EXPECT_EQ(8, parse({"vorantis", "bench", "8"}).benchThreads);
  EXPECT_EQ(1, parse({"vorantis", "bench", "0"}).benchThreads);
  // The word counts only with nothing or a single number after it.
  EXPECT_FALSE(parse({"vorantis", "bench", "x"}).runBench);
  EXPECT_FALSE(parse({"vorantis", "bench", "8", "x"}).runBench);
}

}  // namespace
