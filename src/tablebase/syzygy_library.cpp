#include "tablebase/syzygy_library.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace {

// The library takes this whole path for "no tables" rather than for a directory.
constexpr const char* LIBRARY_EMPTY_PATH = "<empty>";

template <typename Function>
bool lookUp(void* handle, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(handle, name));
  return function != nullptr;
}

// Runs the call with standard error sent to /dev/null and restored afterwards.
template <typename Call>
void withoutStandardError(Call call) {
  std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  const bool muted = saved >= 0 && null >= 0 && dup2(null, STDERR_FILENO) >= 0;
  if (null >= 0) close(null);
  call();
  std::fflush(stderr);
  if (muted) dup2(saved, STDERR_FILENO);
  if (saved >= 0) close(saved);
}

}  // namespace

int openSyzygyLibrary(SyzygyLibrary& library, const char* file, std::string& error) {
  dlerror();
  void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    error = reason != nullptr ? reason : file;
    return -1;
  }
  SyzygyLibrary found;
  if (!lookUp(handle, "tb_init", found.initialise) || !lookUp(handle, "tb_probe_wdl_impl", found.probeWdl) ||
      !lookUp(handle, "tb_probe_root_impl", found.probeRoot) ||
      !lookUp(handle, "tb_probe_root_wdl", found.probeRootWdl) || !lookUp(handle, "TB_LARGEST", found.largest)) {
    const char* reason = dlerror();
    error = reason != nullptr ? reason : file;
    dlclose(handle);
    return -1;
  }
  // The handle stays open for the life of the process: the tables the library
  // maps and allocates belong to it.
  library = found;
  return 0;
}

int loadLibraryTables(const SyzygyLibrary& library, const std::string& path) {
  // The library leaves its count of men as it was when it loads nothing, so the
  // count is cleared first; and a directory that happens to be named like the
  // library's "no tables" word is given as ./<name>.
  const std::string given = path == LIBRARY_EMPTY_PATH ? std::string("./") + path : path;
  *library.largest = 0;
  bool loaded = false;
  withoutStandardError([&] { loaded = library.initialise(given.c_str()); });
  // The library says "info string" about an incomplete file on standard output.
  std::fflush(stdout);
  return loaded && !path.empty() ? static_cast<int>(*library.largest) : 0;
}
