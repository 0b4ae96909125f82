// "bench": a fixed list of positions searched one after another to a fixed depth
// with cleared tables. On one thread the node total identifies the search exactly;
// on several it varies from run to run, as the threads' timing does.
#pragma once

#include <cstdint>

// Prints one line per position, then "Nodes searched: <total>" and
// "Nodes/second: <rate>" through the protocol channel, searching with the given
// number of threads; the thread count set before comes back afterwards. Returns
// the node total.
std::uint64_t runBench(int threads = 1);
