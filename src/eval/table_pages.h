// The memory under the evaluation's per-thread tables (pawn hash, evaluation cache).
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

// Asks Linux to back the whole huge pages within a table with huge pages, and drops
// the small pages there so that the clearing that follows faults the huge ones in.
// The tables are probed at random, and on small pages nearly every probe would also
// miss the address-translation cache. Whatever the table held there is gone (the
// caller clears every entry afterwards); elsewhere this does nothing.
inline void backWithHugePages(void* table, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t HUGE_PAGE = std::uintptr_t{2} << 20;
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(table);
  const std::uintptr_t first = (start + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
  const std::uintptr_t last = (start + bytes) & ~(HUGE_PAGE - 1);
  if (first >= last) return;
  void* region = reinterpret_cast<void*>(first);
  if (madvise(region, last - first, MADV_HUGEPAGE) == 0) madvise(region, last - first, MADV_DONTNEED);
#else
  (void)table;
  (void)bytes;
#endif
}
