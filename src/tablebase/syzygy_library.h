// Debian's libfathom, the Syzygy probing library, opened at run time: the engine
// starts and plays without it, and only a non-empty "SyzygyPath" looks for it.
// Opened privately (RTLD_LOCAL), its tb_init never meets the Gaviota library's
// function of the same name. The header is used for the types and the result
// macros alone; its inline wrappers are not called.
//
// The library keeps one set of tables per process and takes no locks of its own;
// the caller serialises every call. Two of its habits are handled here: it writes
// a "munmap:" line to standard error for each table it unmaps, though the
// unmapping worked, and its tb_free frees memory that a later tb_init uses again
// (and calls tb_init by a name that Gaviota's library takes), so tables are only
// ever replaced by tb_init and tb_free is never called.
#pragma once

#include <tbprobe.h>

#include <string>

// The library's entry points; all null while it is not loaded.
struct SyzygyLibrary {
  decltype(&tb_init) initialise = nullptr;
  decltype(&tb_probe_wdl_impl) probeWdl = nullptr;
  decltype(&tb_probe_root_impl) probeRoot = nullptr;
  decltype(&tb_probe_root_wdl) probeRootWdl = nullptr;
  unsigned* largest = nullptr;  // TB_LARGEST: men of the largest table loaded
};

// Loads the shared library file (searched for as dlopen does) and looks up every
// entry point. Returns 0; or -1 with the library untouched and the loader's reason
// in error when the file cannot be loaded or lacks one of them.
int openSyzygyLibrary(SyzygyLibrary& library, const char* file, std::string& error);

// Replaces the library's tables by those in the path (directories joined by ':';
// empty: none) with nothing written to standard error meanwhile. Returns the men
// of the largest table this call loaded, 0 when it loaded none.
int loadLibraryTables(const SyzygyLibrary& library, const std::string& path);
