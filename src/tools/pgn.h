// PGN files: the game index, the reader, SAN and the writer.
#pragma once

#include "tools/pgn_index.h"
#include "tools/pgn_reader.h"
#include "tools/pgn_writer.h"
#include "tools/san.h"
