// The tablebase access kit: the seven operations the engine's tablebase module
// calls, served by the Gaviota probing library (Debian's libgaviotatb) and its
// ".gtb" table files.
//
// Gaviota knows neither table identifiers nor position indices, so the kit
// defines both itself:
// - A table identifier is 1 + the place of the material in the kit's list of
//   registered tables (sorted by material). It is valid until the next
//   kitInitialise or kitCloseFiles.
// - A position index is a packing of the men's squares (6 bits each, in the
//   table's own order: the stored White's pawns, knights, bishops, rooks,
//   queens and king, then the stored Black's) above a 7-bit en-passant field
//   (0..63, or KIT_NO_EN_PASSANT). kitProbe unpacks it and asks Gaviota.
//
// Gaviota keeps one file per material holding both sides to move, and its own
// block cache of the size handed to kitSetCache. Nothing here writes to
// standard output. None of the operations is safe for concurrent calls.
#pragma once

#include <cstddef>
#include <cstdint>

// kitProbe's answer when the table cannot tell.
inline constexpr int KIT_NO_INFORMATION = 32767;
// The en-passant argument of kitIndex when no capture en passant is possible.
inline constexpr int KIT_NO_EN_PASSANT = 127;
// Blocks below this size are refused by kitSetCache.
inline constexpr std::size_t KIT_MINIMUM_CACHE_BYTES = 32;

// Registers the tables found in the directories of the list (separated by ","
// or ";", blanks around a name ignored), replacing every earlier registration.
// The compression scheme is read from the file names ("krk.gtb.cp4" is scheme 4,
// "krk.gtb" uncompressed); when the list mixes schemes, the one most used in the
// first directory that holds tables wins and files of other schemes are ignored.
// Returns the largest number of men of a registered table, 0 if none was found.
int kitInitialise(const char* directoryList);

// Gives the kit a cache of size bytes. Returns non-zero on success; fails for
// blocks under KIT_MINIMUM_CACHE_BYTES or larger than the machine's memory, and
// when Gaviota cannot allocate its cache (the previous cache then stays in use).
// Gaviota allocates its cache itself: the block only stands for the memory the
// engine set aside for it and is never read or written.
int kitSetCache(void* block, std::size_t size);

// The machine's memory in bytes (SIZE_MAX when the system does not tell): no
// cache may be larger.
std::size_t physicalMemoryBytes();

// Closes all table files and forgets the registration.
void kitCloseFiles();

// counters: white pawns, knights, bishops, rooks, queens, then black's.
// Returns a positive identifier when the table stores the material with the
// colours as they are, a negative one when it stores it with colours exchanged,
// and 0 when no registered table holds the material.
int kitFindTable(const int counters[10]);

// Whether the table's file for that side to move is registered.
bool kitIsRegistered(int table, int side);

// The index of a position in a table. The square lists hold three slots per
// piece kind (pawns, knights, bishops, rooks, queens) and then the king; with
// exchanged set the lists are already swapped (the white list holds the pieces
// the table stores as White) and the kit mirrors the board top to bottom, the
// en-passant square included. side is the side to move as the table sees it;
// the index does not depend on it (one file holds both sides).
std::uint64_t kitIndex(int table, int side, const int whiteSquares[16], const int blackSquares[16],
                       int enPassantSquare, bool exchanged);

// The distance to mate stored for the position: 0 a draw, 32767 - n a win in n
// moves for the side to move, -32766 + n a loss in n moves (n = 0: checkmated),
// KIT_NO_INFORMATION when the table cannot tell.
int kitProbe(int table, int side, std::uint64_t index);
