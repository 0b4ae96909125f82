/*
 * Fills the lookup tables that move generation and attack tests read through the constant
 * reference at the bottom of the setup helpers. The distances have to be built first, because the
 * king, knight and line tables use them to reject steps that wrap around the board edge. The main
 * build then goes from single-square bits to file and rank masks, empty-board attacks, the lines
 * between and behind squares, the magic slider blocks and last the castling targets, each stage
 * reading what earlier ones stored.
 */
#include "board/bitboard.h"

#include <cstdlib>

namespace {

BitboardTables tables;
bool bitboardsBuilt = false;

// Multipliers for per-square shifts (64 minus the square's mask bits), so each square
// owns exactly 2^bits entries of one packed 841 KB array (2.3 MB before). Found offline by a
// throwaway program: fixed-seed mt19937_64, candidates the AND of three draws (sparse),
// kept once every occupancy subset of the mask maps to a slot holding its own attacks.
constexpr std::uint64_t ROOK_MAGICS[64] = {
    0x00800021c0081280ULL, 0x0840021002482002ULL, 0x5a00100882022040ULL, 0x1080100004800802ULL,
    0x2080080004008002ULL, 0x0a00040600104811ULL, 0x0480020000802100ULL, 0x410001000080402aULL,
    0x0002800082400020ULL, 0x4868400020100040ULL, 0x9082001080204204ULL, 0x2004800801801000ULL,
    0x0201000802041100ULL, 0x0202000408020190ULL, 0xd314000408010210ULL, 0xc422800080204900ULL,
    0x9100a28001400080ULL, 0x0010810040002100ULL, 0x1201010040102000ULL, 0x0018008008100280ULL,
    0x0002020004081021ULL, 0xd000808004000200ULL, 0x8405140042081021ULL, 0x0920020004008041ULL,
    0x002190248004c000ULL, 0x0000200040005001ULL, 0x2010001080200085ULL, 0x0020100080080080ULL,
    0x0448008080040008ULL, 0x0202000200080410ULL, 0x0092001200184409ULL, 0x8480802080034d00ULL,
    0x0800400022800090ULL, 0x1030002000404001ULL, 0x0020104101002001ULL, 0x8100401202000822ULL,
    0x1028800800800400ULL, 0x0030800400800200ULL, 0x000c811004000802ULL, 0x0254040082000061ULL,
    0x9801008000410020ULL, 0x012020005008c001ULL, 0xc90c200104410010ULL, 0x0210000804004040ULL,
    0x0c38020004004040ULL, 0x2844010002004040ULL, 0x9000100208040001ULL, 0x4480008120420004ULL,
    0x0080784002800080ULL, 0x0410002000400040ULL, 0x1006402001001100ULL, 0x01050108a2100100ULL,
    0x0084080005011100ULL, 0x0812000400800280ULL, 0x2020083110120400ULL, 0x0000004081040200ULL,
    0x1202401021890202ULL, 0x2c02001500842442ULL, 0x0002004008108022ULL, 0x4004850010006009ULL,
    0x0031001002080005ULL, 0x0081000400020801ULL, 0x0800104088220104ULL, 0x4810002401084882ULL,
};
// Indexed by square. A multiplier holds only for its own square's mask, so entries cannot be
// reordered, and a changed mask needs a newly found multiplier.
constexpr std::uint64_t BISHOP_MAGICS[64] = {
    0x00a0410404918204ULL, 0x2008012410820011ULL, 0x0410210849014000ULL, 0x0210909201000400ULL,
    0x6804042010001010ULL, 0x220e0104222000c0ULL, 0x142c0202a2604200ULL, 0x142280c446104001ULL,
    0x080608104440a404ULL, 0x2000100200842080ULL, 0x0000100100411022ULL, 0x0010040408804004ULL,
    0x0840040420004002ULL, 0x6000409004200610ULL, 0x08000c0104022080ULL, 0x811306028088098aULL,
    0x1004402004040814ULL, 0x023400081004c204ULL, 0x2010000800404008ULL, 0x8025030801410080ULL,
    0x0002000420211020ULL, 0x0802000020842000ULL, 0x0818408108225050ULL, 0x840b040421084200ULL,
    0x8062aa4040080800ULL, 0x4001042010040808ULL, 0x0800481010082040ULL, 0x0044004084090100ULL,
    0x0001080405004002ULL, 0x0010010000804110ULL, 0x10010402244c0422ULL, 0x00a2218002048081ULL,
    0x0022602180048800ULL, 0x80440202ea481000ULL, 0x0000105002081080ULL, 0x4004200800610104ULL,
    0x8002100240140040ULL, 0x0c082a0820041001ULL, 0x10282820900304a0ULL, 0x22c8010022030480ULL,
    0x0004246208214000ULL, 0x00204a0230242000ULL, 0x020a010048000100ULL, 0x0000244200800804ULL,
    0x00082010a0822404ULL, 0x0028101080200200ULL, 0x480210410102c200ULL, 0x822a640106000620ULL,
    0x0014088405200408ULL, 0x0062050088440000ULL, 0x880c408058083000ULL, 0x1406140020880410ULL,
    0x4010004042920010ULL, 0x8000610242820004ULL, 0x00d0200818a48140ULL, 0x0020981101042000ULL,
    0x2001040d00880410ULL, 0x0180010401040200ULL, 0x0008200822011000ULL, 0x000000c000420884ULL,
    0x2101002440105100ULL, 0x0020022004101081ULL, 0x0400408208010100ULL, 0x0040104082048020ULL,
};

// Sum over the squares of 2^(mask bits): 102400 rook entries, 5248 bishop entries.
constexpr int ROOK_ATTACK_ENTRIES = 102400;
// By mask size: 4 corners of 64, 44 squares of 32, 12 of 128 and the 4 centre squares of 512 make
// 256 + 1408 + 1536 + 2048 = 5248.
constexpr int BISHOP_ATTACK_ENTRIES = 5248;
Bitboard slidingAttackStorage[ROOK_ATTACK_ENTRIES + BISHOP_ATTACK_ENTRIES];

// File and rank are tested apart because a square number alone would run from the h-file into the
// next rank's a-file.
bool onBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

// Walks the four rays of a slider against an occupancy, up to and including the first blocker.
Bitboard slidingAttacks(Square square, Bitboard occupancy, const int (*directions)[2]) {
  Bitboard attacks = 0;
  for (int d = 0; d < 4; ++d) {
    int file = fileOf(square) + directions[d][0];
    int rank = rankOf(square) + directions[d][1];
    while (onBoard(file, rank)) {
      const Square target = squareAt(file, rank);
      attacks |= tables.squareBit[target];
      // The target was added before this test, so a blocker of either colour counts as attacked:
      // from a1 with a piece on a3, the upward ray gives a2 and a3.
      if (occupancy & tables.squareBit[target]) break;
      file += directions[d][0];
      rank += directions[d][1];
    }
  }
  return attacks;
}

constexpr int ROOK_DIRECTIONS[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr int BISHOP_DIRECTIONS[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

// The board edges the square does not stand on. A ray ends at such an edge whether or not a piece
// is there, so those squares need no mask bit. For a1 this gives the h-file and the eighth rank,
// leaving a2 to a7 and b1 to g1 in the rook mask.
Bitboard edgesOffLine(Square square) {
  const Bitboard squareBit = tables.squareBit[square];
  Bitboard edges = 0;
  for (Bitboard edge : {tables.fileMask[0], tables.fileMask[7], tables.rankMask[0], tables.rankMask[7]}) {
    if ((edge & squareBit) == 0) edges |= edge;
  }
  return edges;
}

// Fills one square's entry and its block, which starts at storage; returns the block's size.
int fillMagic(MagicEntry& entry, Bitboard* storage, Square square, Bitboard emptyBoardAttacks,
              std::uint64_t magic, const int (*directions)[2]) {
  entry.mask = emptyBoardAttacks & ~edgesOffLine(square);
  entry.magic = magic;
  entry.attacks = storage;
  // Twelve is the largest mask: a rook in a corner, six squares along each line.
  Square maskSquares[12];
  int count = 0;
  for (Bitboard mask = entry.mask; mask != 0;) maskSquares[count++] = popHighestSquare(mask);
  // The shift keeps the top count bits of the 64-bit product, so the index stays below 2^count,
  // the size of this block.
  entry.shift = 64 - count;
  // Bit i of subset stands for maskSquares[i], so counting up to 2^count goes through each
  // possible occupancy of the mask once.
  for (int subset = 0; subset < (1 << count); ++subset) {
    Bitboard occupancy = 0;
    for (int i = 0; i < count; ++i) {
      if (subset & (1 << i)) occupancy |= tables.squareBit[maskSquares[i]];
    }
    // Two occupancies may land on the same slot only when their attacks are equal, which the
    // multipliers guarantee. A lookup must mask the occupancy first and then use the same product
    // and shift.
    storage[(occupancy * magic) >> entry.shift] = slidingAttacks(square, occupancy, directions);
  }
  return 1 << count;
}

}  // namespace

const BitboardTables& bitboards = tables;

// Must run before initializeBitboards: with squareDistance still zero, king attacks would stay
// empty and the line step would divide by zero. From a1 to c2, files is 2 and ranks 1, so the
// taxicab distance is 3 and the square distance, a king's move count, is 2.
void initializeDistances() {
  for (Square a = 0; a < 64; ++a) {
    for (Square b = 0; b < 64; ++b) {
      const int files = std::abs(fileOf(a) - fileOf(b));
      const int ranks = std::abs(rankOf(a) - rankOf(b));
      tables.fileDistance[a][b] = files;
      tables.rankDistance[a][b] = ranks;
      tables.taxicabDistance[a][b] = files + ranks;
      tables.squareDistance[a][b] = files > ranks ? files : ranks;
    }
  }
}

void initializeBitboards() {
  // A repeated call returns here, leaving the finished tables untouched.
  if (bitboardsBuilt) return;
  bitboardsBuilt = true;

  for (Square square = 0; square < 64; ++square) {
    tables.squareBit[square] = Bitboard{1} << square;
    tables.squareClear[square] = ~tables.squareBit[square];
  }
  for (int line = 0; line < 8; ++line) {
    tables.fileMask[line] = 0;
    tables.rankMask[line] = 0;
  }
  tables.darkSquares = 0;
  for (Square square = 0; square < 64; ++square) {
    tables.fileMask[fileOf(square)] |= tables.squareBit[square];
    tables.rankMask[rankOf(square)] |= tables.squareBit[square];
    if ((fileOf(square) + rankOf(square)) % 2 == 0) tables.darkSquares |= tables.squareBit[square];
  }
  tables.lightSquares = ~tables.darkSquares;
  tables.notFileA = ~tables.fileMask[0];
  tables.notFileH = ~tables.fileMask[7];
  // The rank a pawn promotes from, not the one it promotes on: the seventh for White, the second
  // for Black.
  tables.promotionRank[WHITE] = tables.rankMask[6];
  tables.promotionRank[BLACK] = tables.rankMask[1];

  for (Square square = 0; square < 64; ++square) {
    Bitboard king = 0, knight = 0, whitePawn = 0, blackPawn = 0;
    for (int offset : {-9, -8, -7, -1, 1, 7, 8, 9}) {
      const Square target = square + offset;
      // The distance test drops wrapped steps: h1 is 7, and 7 + 1 is a2, seven files away.
      if (target >= 0 && target < 64 && tables.squareDistance[square][target] == 1) {
        king |= tables.squareBit[target];
      }
    }
    for (int offset : {-17, -15, -10, -6, 6, 10, 15, 17}) {
      const Square target = square + offset;
      // A true knight jump has distance 2, while a wrapped offset lands much farther off: a1 + 6
      // is g1, at distance 6.
      if (target >= 0 && target < 64 && tables.squareDistance[square][target] <= 2) {
        knight |= tables.squareBit[target];
      }
    }
    // Pawns get entries on the first and last ranks too, because attackersOf looks backwards from
    // the target: black pawns on d2 and f2 that attack e1 are found through the white pawn entry
    // of e1.
    if (fileOf(square) != 0 && square + 7 < 64) whitePawn |= tables.squareBit[square + 7];
    if (fileOf(square) != 7 && square + 9 < 64) whitePawn |= tables.squareBit[square + 9];
    if (fileOf(square) != 0 && square - 9 >= 0) blackPawn |= tables.squareBit[square - 9];
    if (fileOf(square) != 7 && square - 7 >= 0) blackPawn |= tables.squareBit[square - 7];
    tables.pieceAttacks[KING][square] = king;
    tables.pieceAttacks[KNIGHT][square] = knight;
    tables.pieceAttacks[WHITE_PAWN][square] = whitePawn;
    tables.pieceAttacks[BLACK_PAWN][square] = blackPawn;
    tables.pieceAttacks[ROOK][square] = slidingAttacks(square, 0, ROOK_DIRECTIONS);
    tables.pieceAttacks[BISHOP][square] = slidingAttacks(square, 0, BISHOP_DIRECTIONS);
    tables.pieceAttacks[QUEEN][square] =
        tables.pieceAttacks[ROOK][square] | tables.pieceAttacks[BISHOP][square];
  }

  for (Square origin = 0; origin < 64; ++origin) {
    for (Square target = 0; target < 64; ++target) {
      tables.squaresBetween[origin][target] = 0;
      tables.squaresBehind[target][origin] = 0;
      // Pairs not on a common line keep empty sets. This also skips origin equal to target, whose
      // distance of 0 would be a divisor below.
      if ((tables.pieceAttacks[QUEEN][origin] & tables.squareBit[target]) == 0) continue;
      // The step from one square to the next along the line. From c1 (2) to f4 (29) it is 27 / 3 =
      // 9, so d2 and e3 lie between, and g5 and h6 behind.
      const int step = (target - origin) / tables.squareDistance[origin][target];
      for (Square square = origin + step; square != target; square += step) {
        tables.squaresBetween[origin][target] |= tables.squareBit[square];
      }
      // The range checks come first so that the distance table is not read out of bounds. The
      // distance check stops at the side edges: h6 + 9 is a8, seven files away.
      for (Square square = target; square + step >= 0 && square + step < 64 &&
                                    tables.squareDistance[square][square + step] == 1;
           square += step) {
        tables.squaresBehind[target][origin] |= tables.squareBit[square + step];
      }
    }
  }

  // Blocks are packed without gaps, rooks before bishops; fillMagic returns the size of its block,
  // which is where the next one starts.
  Bitboard* nextBlock = slidingAttackStorage;
  for (Square square = 0; square < 64; ++square) {
    nextBlock += fillMagic(tables.rookMagic[square], nextBlock, square, tables.pieceAttacks[ROOK][square],
                           ROOK_MAGICS[square], ROOK_DIRECTIONS);
  }
  for (Square square = 0; square < 64; ++square) {
    nextBlock += fillMagic(tables.bishopMagic[square], nextBlock, square,
                           tables.pieceAttacks[BISHOP][square], BISHOP_MAGICS[square], BISHOP_DIRECTIONS);
  }
  // The entry counts above are the masks' sums; a mismatch means the array was overrun.
  if (nextBlock != slidingAttackStorage + ROOK_ATTACK_ENTRIES + BISHOP_ATTACK_ENTRIES) std::abort();

  for (int rights = 0; rights < 16; ++rights) {
    // Bit 0 of backRank is the a-file, for either colour's own back rank. With only king and rooks
    // at home it is 0x91 and both wings are open; a knight on b1 makes it 0x93 and closes the
    // queenside, though the king never crosses b1.
    for (int backRank = 0; backRank < 256; ++backRank) {
      const bool kingsidePathEmpty = (backRank & 0x60) == 0;   // files f and g
      const bool queensidePathEmpty = (backRank & 0x0E) == 0;  // files b, c and d
      Bitboard white = 0, black = 0;
      // Only rights and empty squares count here; whether the king's path is attacked is not part
      // of the entry.
      if ((rights & CASTLE_WHITE_KINGSIDE) && kingsidePathEmpty) white |= tables.squareBit[G1];
      if ((rights & CASTLE_WHITE_QUEENSIDE) && queensidePathEmpty) white |= tables.squareBit[C1];
      if ((rights & CASTLE_BLACK_KINGSIDE) && kingsidePathEmpty) black |= tables.squareBit[G8];
      if ((rights & CASTLE_BLACK_QUEENSIDE) && queensidePathEmpty) black |= tables.squareBit[C8];
      // Each colour's entry ignores the other's rights, so the full four-bit rights value can
      // serve as the index.
      tables.castlingTargets[WHITE][rights][backRank] = white;
      tables.castlingTargets[BLACK][rights][backRank] = black;
    }
  }
}
