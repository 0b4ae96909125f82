// The Makefile's build for testing frameworks: "make EXE=<name> [CXX=<compiler>]" in
// the repository root, as OpenBench's client runs it. Only the commands make would
// run are read ("make -n"); nothing is built.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The commands of "make -n" with the arguments in the source directory, with the
// environment's CXX removed so that only the arguments choose the compiler.
std::string dryRun(const std::string& arguments) {
  const std::string command =
      "env -u CXX -u ENGINE_CXX make --no-print-directory -n -C '" VORANTIS_SOURCE_DIR "' " + arguments + " 2>&1";
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    pclose(pipe);
  }
  return output;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(Makefile, ExeBuildsTheOptimisedEngineWithTheGivenCompilerAndCopiesIt) {
  struct Case {
    const char* arguments;
    const char* compiler;  // the one the engine is built with
    const char* configuration;
  };
  const Case cases[] = {
      {"EXE=vorantis-dev", "clang++", "build/clang++-pgo-lto"},
      {"-j EXE=vorantis-dev", "clang++", "build/clang++-pgo-lto"},
      {"EXE=vorantis-dev CXX=g++", "g++", "build/g++-pgo-lto"},
      {"-j EXE=vorantis-dev CXX=clang++", "clang++", "build/clang++-pgo-lto"},
  };
  for (const Case& c : cases) {
    const std::string commands = dryRun(c.arguments);
    SCOPED_TRACE(std::string(c.arguments) + ":\n" + commands);
    EXPECT_TRUE(has(commands, std::string("-DCMAKE_CXX_COMPILER=$(command -v ") + c.compiler + ")"));
    EXPECT_TRUE(has(commands, std::string("-B ") + c.configuration + "/profile-build "));  // the profile is taken
    EXPECT_TRUE(has(commands, std::string("-B ") + c.configuration + " "));
    EXPECT_TRUE(has(commands, "-DVORANTIS_LTO=ON -DVORANTIS_KEEP_RELOCATIONS=OFF -DVORANTIS_PGO=use"));
    EXPECT_TRUE(has(commands, "cp build/vorantis vorantis-dev\n"));
  }
  // Without EXE the engine stays in build/ alone.
  const std::string plain = dryRun("build");
  EXPECT_TRUE(has(plain, "-DCMAKE_CXX_COMPILER=$(command -v clang++)")) << plain;
  EXPECT_FALSE(has(plain, "cp build/vorantis ")) << plain;
}

}  // namespace
