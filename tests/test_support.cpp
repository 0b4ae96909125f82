#include "test_support.h"

#include <fstream>
#include <random>
#include <sstream>

#include "board/fen.h"
#include "engine/startup.h"

void initializeEngineForTests() {
  static const bool initialized = [] {
    ScopedTempDirectory directory;  // start-up empties vorantis.log in the current directory
    initializeModules();
    return true;
  }();
  (void)initialized;
}

ScopedTempDirectory::ScopedTempDirectory() {
  std::random_device random;
  path_ = std::filesystem::temp_directory_path() /
          ("vorantis-test-" + std::to_string(random()) + "-" + std::to_string(random()));
  std::filesystem::create_directories(path_);
  previous_ = std::filesystem::current_path();
  std::filesystem::current_path(path_);
}

ScopedTempDirectory::~ScopedTempDirectory() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::unique_ptr<SearchContext> contextFromFen(const std::string& fen) {
  initializeEngineForTests();
  auto context = std::make_unique<SearchContext>();
  setUpFromFen(*context, fen.c_str());
  return context;
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}
