// "bench": a fixed list of positions searched one after another to a fixed depth on
// one thread with cleared tables, so the node total identifies the search exactly.
#pragma once

#include <cstdint>

// Prints one line per position, then "Nodes searched: <total>" and
// "Nodes/second: <rate>" through the protocol channel. Returns the node total.
std::uint64_t runBench();
