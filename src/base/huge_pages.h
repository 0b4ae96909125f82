// Memory for the large tables that are probed at random (the transposition table,
// each thread's pawn hash and evaluation cache): on small pages nearly every probe
// would also miss the address-translation cache.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>

// Memory aligned to a huge page and rounded up to whole ones, which Linux is asked
// to back with huge pages before it is first touched; nullptr when the memory
// cannot be had. It is left untouched: its first writer faults the pages in.
void* allocateHugePages(std::size_t bytes);
void freeHugePages(void* memory);

struct FreeHugePages {
  void operator()(void* memory) const { freeHugePages(memory); }
};

// A table of count trivial entries on huge pages, not yet made: the caller clears
// every entry before reading it.
template <typename Entry>
using HugePageTable = std::unique_ptr<Entry[], FreeHugePages>;

template <typename Entry>
HugePageTable<Entry> allocateHugePageTable(std::size_t count) {
  static_assert(std::is_trivially_destructible_v<Entry>);
  void* memory = allocateHugePages(count * sizeof(Entry));
  if (memory == nullptr) throw std::bad_alloc();
  return HugePageTable<Entry>(static_cast<Entry*>(memory));
}
