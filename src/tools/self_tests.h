// The module self-tests ("-m"): each module's main operations driven once on fixed
// inputs, reported module by module; the test-suite module runs "moduletest.pgn".
#pragma once

inline constexpr const char* MODULE_TEST_SUITE = "moduletest.pgn";
// The game file of the "Pgn" module's test.
inline constexpr const char* MODULE_TEST_GAMES = "moduletest-games.pgn";

// What the command line asked for besides "-m": "-d" (the suite module only
// evaluates) and "-e" (the tablebase module probes the tables given there).
struct SelfTestSettings {
  bool evaluateOnly = false;
  bool tablebasesFromCommandLine = false;
};

// 0 when every module passed, -1 at the first failure (the later modules are not run).
int runSelfTests(const SelfTestSettings& settings);
