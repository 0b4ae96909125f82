// Search option values that the command loop sets and the search threads read.
#pragma once

#include "base/relaxed_atomic.h"

struct SearchParameters {
  // How far the static evaluation may lie above a failed null-move search before
  // the node counts as threatened ("Threat limit").
  RelaxedAtomic<int> threatLimit{90};
  // The least remaining depth at which the search probes the Syzygy tables
  // ("SyzygyProbeDepth").
  RelaxedAtomic<int> syzygyProbeDepth{1};
};

extern SearchParameters searchParameters;
