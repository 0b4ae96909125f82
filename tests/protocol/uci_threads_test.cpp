// The thread count a GUI or a match runner sets, seen from outside: the engine
// process runs one search thread per thread counted while it searches.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "engine_process.h"
#include "protocol/uci_fixture.h"

namespace {

const char* MIDDLEGAME = "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2PP1N2/PP3PPP/RNBQ1RK1 w - - 0 7";

// The process's threads, the command loop's and any a sanitizer runs included.
long threadsOf(const EngineProcess& engine) {
  const std::filesystem::path tasks = "/proc/" + std::to_string(engine.pid()) + "/task";
  return std::distance(std::filesystem::directory_iterator(tasks), std::filesystem::directory_iterator());
}

class UciThreads : public UciSession {
 protected:
  // The threads an infinite search adds to the idle process. Every search thread
  // has been started once the next command is answered; none ends before "stop".
  long searchThreadsOfASearch() {
    engine.send("isready");
    EXPECT_FALSE(engine.readUntil("readyok").empty());
    const long idle = threadsOf(engine);
    engine.send(std::string("position fen ") + MIDDLEGAME);
    engine.send("go infinite");
    engine.send("isready");
    EXPECT_FALSE(engine.readUntil("readyok").empty());
    const long searching = threadsOf(engine);
    engine.send("stop");
    const std::vector<std::string> lines = engine.readUntil("bestmove");
    EXPECT_TRUE(!lines.empty() && legalIn(MIDDLEGAME, bestMoveOf(lines).best));
    // The stopped threads are joined before the next search or command needs it.
    engine.send("setoption name Clear Hash");
    return searching - idle;
  }
};

TEST_F(UciThreads, ThreadsAndNumberOfThreadsSetOneCountTheLaterCounting) {
  EXPECT_EQ(1, searchThreadsOfASearch());
  engine.send("setoption name Threads value 8");
  EXPECT_EQ(8, searchThreadsOfASearch());
  engine.send("setoption name Number Of Threads value 3");
  EXPECT_EQ(3, searchThreadsOfASearch());
  engine.send("setoption name threads value 6");  // any letter case
  EXPECT_EQ(6, searchThreadsOfASearch());
  engine.send("setoption name Number Of Threads value 9");  // its own range ends at four
  EXPECT_EQ(4, searchThreadsOfASearch());
  engine.send("setoption name Threads value 0");
  EXPECT_EQ(1, searchThreadsOfASearch());
}

}  // namespace
