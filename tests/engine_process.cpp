/*
 * Runs the engine as a child process joined by two pipes, one for its input and one for its
 * output. The constructor makes a scratch directory, forks and executes the engine there; send
 * writes lines, and readLine and readUntil take them back through the buffer pending_. waitForExit
 * reaps the child once and remembers the status, which the destructor relies on before it kills
 * anything. The directory is deleted with the object, so files the engine made must be read or
 * copied before that.
 */
#include "engine_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <csignal>
#include <random>
#include <stdexcept>
#include <thread>

#include "test_support.h"

namespace {

constexpr const char* ERROR_FILE_NAME = "engine-stderr.txt";

}  // namespace

EngineProcess::EngineProcess(std::vector<std::string> arguments,
                             const std::vector<std::pair<std::string, std::string>>& files, bool captureErrors) {
  // With the signal ignored, writing to an engine that has already ended makes write fail in send;
  // by default it would end the whole test program.
  std::signal(SIGPIPE, SIG_IGN);
  std::random_device random;
  directory_ = std::filesystem::temp_directory_path() /
               ("vorantis-engine-" + std::to_string(random()) + "-" + std::to_string(random()));
  std::filesystem::create_directories(directory_);
  for (const auto& [name, content] : files) std::ofstream(directory_ / name, std::ios::binary) << content;

  int toEngine[2], fromEngine[2];
  if (pipe(toEngine) != 0 || pipe(fromEngine) != 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    dup2(toEngine[0], STDIN_FILENO);
    dup2(fromEngine[1], STDOUT_FILENO);
    // If the child kept the write end of its own input, it would never see end of input after
    // closeInput.
    close(toEngine[1]);
    close(fromEngine[0]);
    // The engine's relative file names, such as its log, now land in the scratch directory.
    // Failures in the child leave through _exit(127), which skips the test program's exit handlers
    // and shows up as status 127.
    if (chdir(directory_.c_str()) != 0) _exit(127);
    if (captureErrors) {
      const int errors = open(ERROR_FILE_NAME, O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (errors < 0 || dup2(errors, STDERR_FILENO) < 0) _exit(127);
      close(errors);
    }
    std::vector<char*> argv;
    std::string program = VORANTIS_EXECUTABLE;
    argv.push_back(program.data());
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(toEngine[0]);
  // Only the engine may hold the write end of its output, or readLine would not see the output end
  // when the engine exits.
  close(fromEngine[1]);
  input_ = toEngine[1];
  output_ = fromEngine[0];
}

EngineProcess::~EngineProcess() {
  closeInput();
  // -1000 can also mean that a signal ended the engine, in which case it is already reaped and its
  // pid may belong to another process. The second look at exited_ keeps kill from being sent then.
  if (!exited_ && waitForExit(std::chrono::seconds(5)) == -1000 && !exited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (output_ >= 0) close(output_);
  // The overload with an error code reports failure without throwing, as a destructor needs.
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

void EngineProcess::send(const std::string& line) {
  const std::string text = line + "\n";
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = write(input_, text.data() + written, text.size() - written);
    // A pipe may take only part of the text, hence the loop. On failure the rest of the line is
    // dropped silently.
    if (n <= 0) return;
    written += static_cast<std::size_t>(n);
  }
}

void EngineProcess::closeInput() {
  if (input_ >= 0) close(input_);
  input_ = -1;
}

bool EngineProcess::readLine(std::string& line, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // One read can bring several lines or half of one, so buffered text is used up before the pipe
    // is polled. Text without a final newline is not returned when the output ends.
    const std::size_t newline = pending_.find('\n');
    if (newline != std::string::npos) {
      line = pending_.substr(0, newline);
      pending_.erase(0, newline + 1);
      return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd descriptor{output_, POLLIN, 0};
    const int ready = poll(&descriptor, 1, static_cast<int>(left.count()));
    // After an interruption the remaining time is worked out afresh, so the deadline does not
    // move.
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char buffer[4096];
    const ssize_t n = read(output_, buffer, sizeof buffer);
    if (n <= 0) return false;
    pending_.append(buffer, static_cast<std::size_t>(n));
  }
}

std::vector<std::string> EngineProcess::readUntil(const std::string& prefix, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::vector<std::string> lines;
  std::string line;
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // One deadline covers all the lines; on a time-out those already read are lost to the caller.
    if (left.count() <= 0 || !readLine(line, left)) return {};
    lines.push_back(line);
    if (line.rfind(prefix, 0) == 0) return lines;
  }
}

int EngineProcess::waitForExit(std::chrono::milliseconds timeout) {
  // A child can be reaped only once, so later calls answer from the stored status.
  if (exited_) return status_;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      exited_ = true;
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
      return status_;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return -1000;
}

std::string EngineProcess::logText() const { return readFile(directory_ / "vorantis.log"); }

std::string EngineProcess::errorText() const { return readFile(directory_ / ERROR_FILE_NAME); }

bool buildBookWithEngine(const std::filesystem::path& pgnFile, const std::filesystem::path& directory) {
  // "-b" builds only in batch mode, after a test suite: here one mate in one.
  const std::string suite =
      "[White \"book\"]\n[Black \"suite\"]\n[Result \"*\"]\n[SetUp \"1\"]\n"
      "[FEN \"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1\"]\n\n1. Ra8+ *\n";
  // The engine opens the path from its scratch directory, so pgnFile has to be absolute.
  EngineProcess engine({"-t", "suite.pgn", "-b", pgnFile.string()}, {{"suite.pgn", suite}});
  std::string line;
  // Reading to the end keeps the output pipe from filling up and blocking the engine.
  while (engine.readLine(line, std::chrono::seconds(60))) {
  }
  if (engine.waitForExit(std::chrono::seconds(60)) != 0) return false;
  for (const char* name : {"vorantis_book_positions.bin", "vorantis_book_moves.bin"}) {
    std::error_code error;
    std::filesystem::copy_file(engine.directory() / name, directory / name,
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error) return false;
  }
  return true;
}
