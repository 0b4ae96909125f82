#include "base/huge_pages.h"

#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

constexpr std::size_t HUGE_PAGE = std::size_t{2} << 20;

}  // namespace

// Only the whole huge pages within the bytes asked for are given huge pages: a
// table a few entries longer than a power of two keeps its tail on a small page
// instead of a huge page of its own.
void* allocateHugePages(std::size_t bytes) {
  const std::size_t rounded = (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
  void* memory = std::aligned_alloc(HUGE_PAGE, rounded > 0 ? rounded : HUGE_PAGE);
  if (memory == nullptr) return nullptr;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (bytes >= HUGE_PAGE) madvise(memory, bytes / HUGE_PAGE * HUGE_PAGE, MADV_HUGEPAGE);
#endif
  return memory;
}

void freeHugePages(void* memory) { std::free(memory); }
