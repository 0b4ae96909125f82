/*
 * Defines the new-game flag and the option values search threads share.
 */
#include "search/search_task.h"

#include "search/search_parameters.h"

std::atomic<bool> newGamePending{false};
SearchParameters searchParameters;
