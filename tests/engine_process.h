// Drives the real engine executable over its standard input and output.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

class EngineProcess {
 public:
  // Starts the engine with the arguments in a fresh scratch directory that holds
  // the given files (name, content). Its standard error is the test's own, or with
  // captureErrors a file that errorText reads.
  explicit EngineProcess(std::vector<std::string> arguments = {},
                         const std::vector<std::pair<std::string, std::string>>& files = {},
                         bool captureErrors = false);
  ~EngineProcess();
  EngineProcess(const EngineProcess&) = delete;
  EngineProcess& operator=(const EngineProcess&) = delete;

  void send(const std::string& line);
  void closeInput();

  // The next output line, or false when none arrives in time or the output ends.
  bool readLine(std::string& line, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Lines up to and including the first one that starts with the prefix; empty if
  // it does not come in time.
  std::vector<std::string> readUntil(const std::string& prefix,
                                     std::chrono::milliseconds timeout = std::chrono::seconds(30));
  // Waits for the process to end; its exit status, or -1000 on a time-out or a signal.
  int waitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(10));

  const std::filesystem::path& directory() const { return directory_; }
  int pid() const { return pid_; }
  std::string logText() const;
  // What the engine wrote to standard error so far (with captureErrors).
  std::string errorText() const;

 private:
  std::filesystem::path directory_;
  int pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string pending_;
  bool exited_ = false;
  int status_ = 0;
};

// Builds the engine's opening book from a PGN file through its batch mode (a
// one-position test suite with "-b" and the games) and copies the two book files
// into the directory. False when the run or the copy failed.
bool buildBookWithEngine(const std::filesystem::path& pgnFile, const std::filesystem::path& directory);
