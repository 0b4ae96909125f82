// A value shared between the command loop and the search threads that each side
// reads and writes with plain (relaxed) loads and stores. Unlike std::atomic it can
// be copied, so records holding it can still be copied whole.
#pragma once

#include <atomic>

template <typename T>
class RelaxedAtomic {
 public:
  RelaxedAtomic() : value_(T{}) {}
  RelaxedAtomic(T value) : value_(value) {}
  RelaxedAtomic(const RelaxedAtomic& other) : value_(other.load()) {}
  RelaxedAtomic& operator=(const RelaxedAtomic& other) {
    store(other.load());
    return *this;
  }
  RelaxedAtomic& operator=(T value) {
    store(value);
    return *this;
  }

  T load() const { return value_.load(std::memory_order_relaxed); }
  void store(T value) { value_.store(value, std::memory_order_relaxed); }
  operator T() const { return load(); }

  // Only the owning thread increments (a load and a store, no locked instruction);
  // other threads merely read.
  RelaxedAtomic& operator+=(T delta) {
    store(load() + delta);
    return *this;
  }
  RelaxedAtomic& operator++() { return *this += T{1}; }

 private:
  std::atomic<T> value_;
};
