// Syzygy endgame tablebases, read through Debian's libfathom (opened at run time,
// see syzygy_library.h): the directory list of the "SyzygyPath" option, the
// win/draw/loss probe of the search, its score, and the root filter that keeps
// only the moves that hold the tables' result under the fifty-move rule.
//
// Every call into the library is serialised by a spin lock of this module, and
// every probe checks under that lock that the tables of its material are loaded,
// so no probe reaches the library while it has none. A table is probed only
// where the tables of every ending its captures and promotions lead to are there
// as well (syzygy_files.h). The root probe uses the distance-to-zero (".rtbz")
// files where they are present and falls back on the win/draw/loss (".rtbw")
// files alone; the search probe reads only the latter.
#pragma once

#include "base/relaxed_atomic.h"
#include "board/types.h"
#include "movegen/move_list.h"

// Win/draw/loss for the side to move, with the fifty-move rule respected (unless
// setSyzygyLimits switches it off): a win that a fifty-move draw spoils ("cursed")
// is a draw, and so is a loss that it saves ("blessed").
inline constexpr int SYZYGY_LOSS = -1;
inline constexpr int SYZYGY_DRAW = 0;
inline constexpr int SYZYGY_WIN = 1;
// probeSyzygyWdl's answer when the tables cannot tell (never a result above).
inline constexpr int SYZYGY_NO_RESULT = 0x8000;

// A win found at ply 0 scores this; every ply from the root takes one off, so
// nearer wins score higher. Over the 66 plies of the ply stack a win stays
// between 28935 and 29000: above any evaluation (even nine queens stay near
// 12500, and the test-suite runner takes over 20000 as decided) and below the
// mate scores (MATE_THRESHOLD 29900) and every distance-to-mate table score.
inline constexpr int SYZYGY_WIN_SCORE = 29000;

// Set by the last initialisation that loaded at least one table; the search
// probes only while it is set.
extern RelaxedAtomic<bool> syzygyAvailable;
// Men (kings included) of the largest table probed; 0 while probing is off.
extern RelaxedAtomic<int> syzygyLargestMen;

// The most men a Syzygy table holds.
inline constexpr int SYZYGY_MOST_MEN = 7;

// "SyzygyProbeLimit" and "Syzygy50MoveRule": positions of more men than mostMen
// (0 to 7) are not probed, 0 switching probing off; without the fifty-move rule a
// cursed win counts as a win and a blessed loss as a loss, at the root and in the
// search. Call it only while no search runs.
void setSyzygyLimits(int mostMen, bool respectFiftyMoveRule);

// The probing library, loaded when the first non-empty list is set.
inline constexpr const char* SYZYGY_LIBRARY_FILE = "libfathom.so.1";

// initialiseSyzygy's answers other than a count of table files.
inline constexpr int SYZYGY_NONE_FOUND = -1;
inline constexpr int SYZYGY_NO_LIBRARY = -2;

// Loads the tables of the directories in the list, separated by "," or ";" as
// in "NalimovPath"; blanks around a name are dropped, blanks inside it kept.
// A name must not contain ":", the library's own separator. Probing is on
// afterwards only if this call loaded tables. An empty (or null) list turns
// probing off and returns 0 without loading the library. Otherwise returns the
// number of table files loaded: one for each table whose win/draw/loss file
// (".rtbw", named like "KQvK.rtbw") is in one of the directories, and one more
// where its distance-to-zero file (".rtbz") is there too; a table in two
// directories counts once, as the library reads only the first. When none was
// found: SYZYGY_NONE_FOUND, with "### No Syzygy tablebases found in <list> ###"
// in the log. When the library cannot be loaded: SYZYGY_NO_LIBRARY, with the
// loader's reason in the log. libraryFile is the library to load (tests name a
// missing one); it is loaded once and kept, and another name loads that one in
// its place. Call it only while no search runs.
int initialiseSyzygy(const char* pathList, const char* libraryFile = SYZYGY_LIBRARY_FILE);

// SYZYGY_WIN, SYZYGY_DRAW or SYZYGY_LOSS for the side to move, or
// SYZYGY_NO_RESULT: probing off, more men than the tables hold, a castling right
// left, a half-move clock other than 0 (the tables assume a fresh count), the
// side not to move in check, or no table for the material. Allocates nothing.
int probeSyzygyWdl(const Position& position);

// At the root: when the position is in the tables, removes from rootMoves the
// moves that do not keep the tables' result with the position's half-move clock
// counted: in a won position every move but the wins that reach the next
// capture, pawn move or mate soonest, in a drawn one every move that loses, in a
// lost one none. Without the distance-to-zero file of the material the
// win/draw/loss files decide alone, and the clock is not counted (those files
// assume a fresh one): a won position keeps its winning captures and pawn moves
// where it has any, else all its winning moves. The kept moves keep their order
// and their ordering values. verdict is set to SYZYGY_WIN, SYZYGY_DRAW or
// SYZYGY_LOSS. Returns 1 then; 0, with list and verdict untouched, when the
// tables cannot answer (or the list is empty).
//
// With several lines wanted, order is given and no move is removed: the moves the
// filter keeps come first, then the others from the best verdict down (wins,
// draws, losses), each group in its order; order gets the count of kept moves and
// every move's verdict in the new order.
struct SyzygyRootOrder {
  int keptCount;
  int verdict[MAX_MOVES];
};
int syzygyRootMoves(const Position& position, MoveList& rootMoves, int& verdict, SyzygyRootOrder* order = nullptr);

// The search score of a probe's result found ply plies from the root: a win
// SYZYGY_WIN_SCORE - ply, a loss its negation, a draw 0.
constexpr int syzygyScore(int wdl, int ply) {
  return wdl == SYZYGY_WIN ? SYZYGY_WIN_SCORE - ply : wdl == SYZYGY_LOSS ? ply - SYZYGY_WIN_SCORE : 0;
}
