// The thread count a GUI or a match runner sets, seen from outside: the engine
// process runs one search thread per thread counted while it searches.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine_process.h"
#include "protocol/uci_fixture.h"

namespace {

const char* MIDDLEGAME = "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2PP1N2/PP3PPP/RNBQ1RK1 w - - 0 7";

std::filesystem::path tasksDirectory(const EngineProcess& engine) {
  return "/proc/" + std::to_string(engine.pid()) + "/task";
}

// The process's threads, the command loop's and any a sanitizer runs included.
long threadsOf(const EngineProcess& engine) {
  return std::distance(std::filesystem::directory_iterator(tasksDirectory(engine)),
                       std::filesystem::directory_iterator());
}

std::set<std::string> threadIdsOf(const EngineProcess& engine) {
  std::set<std::string> ids;
  for (const auto& entry : std::filesystem::directory_iterator(tasksDirectory(engine))) {
    ids.insert(entry.path().filename().string());
  }
  return ids;
}

// User and system clock ticks a thread has run, -1 once it has ended: fields 14 and
// 15 of its stat line, counted after the parenthesised name.
long processorTicksOf(const EngineProcess& engine, const std::string& id) {
  std::ifstream stat(tasksDirectory(engine) / id / "stat");
  std::string line;
  if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) return -1;
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  for (int i = 3; i < 14; ++i) fields >> field;
  long user = 0, system = 0;
  fields >> user >> system;
  return fields ? user + system : -1;
}

class UciThreads : public UciSession {
 protected:
  // A first search: ThreadSanitizer starts a thread of its own when the process
  // starts its first one, and it must not count as a searcher. Its thread is
  // joined before the next command is answered.
  void SetUp() override {
    UciSession::SetUp();
    engine.send("go depth 1");
    ASSERT_FALSE(engine.readUntil("bestmove").empty());
    engine.send("setoption name Clear Hash");
  }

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

// Eight searchers, each of them searching: the scheduler shares the processors
// fairly among threads that want them, so every searcher gathers processor time at
// about the rate of the busiest, and one that waited or had ended would fall far
// behind.
TEST_F(UciThreads, EightThreadsAllSearch) {
  engine.send("setoption name Threads value 8");
  engine.send("isready");
  ASSERT_FALSE(engine.readUntil("readyok").empty());
  const std::set<std::string> idle = threadIdsOf(engine);
  engine.send(std::string("position fen ") + MIDDLEGAME);
  engine.send("go infinite");
  engine.send("isready");
  ASSERT_FALSE(engine.readUntil("readyok").empty());
  std::vector<std::string> searchers;
  for (const std::string& id : threadIdsOf(engine)) {
    if (idle.count(id) == 0) searchers.push_back(id);
  }
  EXPECT_EQ(8u, searchers.size());

  // Until the busiest has run half a second at the usual 100 ticks a second; the
  // bound on the wait only keeps a broken engine from holding the test.
  constexpr long BUSIEST_TICKS = 50;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  std::vector<long> ticks(searchers.size(), 0);
  long busiest = 0;
  while (busiest < BUSIEST_TICKS && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (std::size_t i = 0; i < searchers.size(); ++i) {
      ticks[i] = processorTicksOf(engine, searchers[i]);
      busiest = std::max(busiest, ticks[i]);
    }
  }
  EXPECT_GE(busiest, BUSIEST_TICKS);
  for (std::size_t i = 0; i < searchers.size(); ++i) {
    EXPECT_GE(4 * ticks[i], busiest) << "searcher " << i << " of " << searchers.size();
  }

  engine.send("stop");
  const std::vector<std::string> lines = engine.readUntil("bestmove");
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(legalIn(MIDDLEGAME, bestMoveOf(lines).best));
}

}  // namespace
