#include "board/bitboard.h"

#include <cstdlib>

namespace {

BitboardTables tables;
bool bitboardsBuilt = false;

// Collision-free multipliers for the fixed shifts 52 (rooks) and 55 (bishops).
constexpr std::uint64_t ROOK_MAGICS[64] = {
    0x2080001040002480ULL, 0x5200400020820100ULL, 0x000a000810601442ULL, 0x4200081014320002ULL,
    0x1840018200400400ULL, 0x0280081181040002ULL, 0x8940400080004100ULL, 0x2280002100004880ULL,
    0x04014000c0200039ULL, 0x1000489880080200ULL, 0x0000a00400a02000ULL, 0x4280500c03081410ULL,
    0x0880800800040002ULL, 0x0090440008010118ULL, 0x0081300a00004080ULL, 0x0402004082340100ULL,
    0x8011200880012044ULL, 0x0064002010002400ULL, 0x4000940100040020ULL, 0x0181808310420100ULL,
    0x40008d1074001001ULL, 0x0020008080044100ULL, 0x0008084032010080ULL, 0x0150042002410088ULL,
    0x20201001a0022000ULL, 0x098008001810c060ULL, 0x0890004082022400ULL, 0x0600200410004380ULL,
    0x4021427004000401ULL, 0x6120380082c20100ULL, 0x000c221180242011ULL, 0x0040004100058432ULL,
    0x0001080010021080ULL, 0x0802101800400020ULL, 0x1088001400900010ULL, 0x0200280150080200ULL,
    0x0100112a06080040ULL, 0x1204000841820031ULL, 0x0000808040182002ULL, 0x2084040022000041ULL,
    0x80a1001200200800ULL, 0x0224400091080802ULL, 0x0030002010090800ULL, 0x805102848c808004ULL,
    0x8308021040180082ULL, 0x0001204014216038ULL, 0x0000050408408001ULL, 0x000800c448204012ULL,
    0x0084102180002010ULL, 0x0040000800140088ULL, 0xc024044801012850ULL, 0x0210084200200a00ULL,
    0x0014024021081240ULL, 0x0080890402880200ULL, 0x080002c001420100ULL, 0x0000022001809008ULL,
    0x2201508000244301ULL, 0x1208c84081210032ULL, 0x020200082004a012ULL, 0x0000489020034202ULL,
    0x00400520414a0002ULL, 0x0d00100200810602ULL, 0x2200110808408406ULL, 0x020001004080340aULL,
};
constexpr std::uint64_t BISHOP_MAGICS[64] = {
    0x0008200801504244ULL, 0x004a040304000802ULL, 0x1010641050200002ULL, 0x2085004240090052ULL,
    0x1480202110000121ULL, 0x0000510221000000ULL, 0x2000201100884001ULL, 0x0a00053281210150ULL,
    0x1000091010005044ULL, 0x2000888044200820ULL, 0x2440041820800404ULL, 0x8a01002112040401ULL,
    0x2000020210100410ULL, 0x0500250a80820100ULL, 0x0420808205112100ULL, 0x0200080300885090ULL,
    0x8601080071020080ULL, 0x0800201400420c14ULL, 0x0288400040124082ULL, 0x1080222012001a00ULL,
    0x0000800104808001ULL, 0x0008600600100840ULL, 0x002044020a008020ULL, 0x0000200082402120ULL,
    0x00c04c2015040480ULL, 0x0044020000484102ULL, 0x64044810b0000840ULL, 0x0000404104010200ULL,
    0x000102000c008420ULL, 0x0200130040202008ULL, 0xa020296800080160ULL, 0x000268800c021104ULL,
    0x3490002040030402ULL, 0x20004880504035a1ULL, 0x0000121001180240ULL, 0x8000020080080080ULL,
    0x0044010010040040ULL, 0x0990204200005082ULL, 0xc004181204008082ULL, 0x0002104140408704ULL,
    0x100138040b000040ULL, 0x2cf0241045004401ULL, 0x0000412010100100ULL, 0x2000000c00201080ULL,
    0x942008020c000010ULL, 0x0020069210220011ULL, 0x0438030018226008ULL, 0x900a001040101200ULL,
    0x8000442804020200ULL, 0x82e104008080a400ULL, 0x04a080030802a280ULL, 0xc07a028004c40410ULL,
    0x2008800802781500ULL, 0x8028082110120801ULL, 0x2002202202200844ULL, 0x0001021c49000400ULL,
    0x4420808801002040ULL, 0x0880001c0008c088ULL, 0x0060008003088100ULL, 0x0002f02010060080ULL,
    0x0000000081030400ULL, 0x0282c00129010502ULL, 0x0200020441100c08ULL, 0x6944010061040080ULL,
};

Bitboard rookAttackStorage[64][4096];
Bitboard bishopAttackStorage[64][512];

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
      if (occupancy & tables.squareBit[target]) break;
      file += directions[d][0];
      rank += directions[d][1];
    }
  }
  return attacks;
}

constexpr int ROOK_DIRECTIONS[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr int BISHOP_DIRECTIONS[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

Bitboard edgesOffLine(Square square) {
  const Bitboard squareBit = tables.squareBit[square];
  Bitboard edges = 0;
  for (Bitboard edge : {tables.fileMask[0], tables.fileMask[7], tables.rankMask[0], tables.rankMask[7]}) {
    if ((edge & squareBit) == 0) edges |= edge;
  }
  return edges;
}

void fillMagic(MagicEntry& entry, Bitboard* storage, Square square, Bitboard emptyBoardAttacks,
               std::uint64_t magic, int shift, const int (*directions)[2]) {
  entry.mask = emptyBoardAttacks & ~edgesOffLine(square);
  entry.magic = magic;
  entry.attacks = storage;
  Square maskSquares[12];
  int count = 0;
  for (Bitboard mask = entry.mask; mask != 0;) maskSquares[count++] = popHighestSquare(mask);
  for (int subset = 0; subset < (1 << count); ++subset) {
    Bitboard occupancy = 0;
    for (int i = 0; i < count; ++i) {
      if (subset & (1 << i)) occupancy |= tables.squareBit[maskSquares[i]];
    }
    storage[(occupancy * magic) >> shift] = slidingAttacks(square, occupancy, directions);
  }
}

}  // namespace

const BitboardTables& bitboards = tables;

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
  if (bitboardsBuilt) return;
  bitboardsBuilt = true;

  for (Square square = 0; square < 64; ++square) {
    tables.squareBit[square] = Bitboard{1} << square;
    tables.squareClear[square] = ~tables.squareBit[square];
  }
  for (int value = 1; value < 65536; ++value) {
    tables.bitCount16[value] = static_cast<std::uint8_t>(std::popcount(static_cast<unsigned>(value)));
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
  tables.promotionRank[WHITE] = tables.rankMask[6];
  tables.promotionRank[BLACK] = tables.rankMask[1];

  for (Square square = 0; square < 64; ++square) {
    Bitboard king = 0, knight = 0, whitePawn = 0, blackPawn = 0;
    for (int offset : {-9, -8, -7, -1, 1, 7, 8, 9}) {
      const Square target = square + offset;
      if (target >= 0 && target < 64 && tables.squareDistance[square][target] == 1) {
        king |= tables.squareBit[target];
      }
    }
    for (int offset : {-17, -15, -10, -6, 6, 10, 15, 17}) {
      const Square target = square + offset;
      if (target >= 0 && target < 64 && tables.squareDistance[square][target] <= 2) {
        knight |= tables.squareBit[target];
      }
    }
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
      if ((tables.pieceAttacks[QUEEN][origin] & tables.squareBit[target]) == 0) continue;
      const int step = (target - origin) / tables.squareDistance[origin][target];
      for (Square square = origin + step; square != target; square += step) {
        tables.squaresBetween[origin][target] |= tables.squareBit[square];
      }
      for (Square square = target; square + step >= 0 && square + step < 64 &&
                                    tables.squareDistance[square][square + step] == 1;
           square += step) {
        tables.squaresBehind[target][origin] |= tables.squareBit[square + step];
      }
    }
  }

  for (Square square = 0; square < 64; ++square) {
    fillMagic(tables.rookMagic[square], rookAttackStorage[square], square,
              tables.pieceAttacks[ROOK][square], ROOK_MAGICS[square], 52, ROOK_DIRECTIONS);
    fillMagic(tables.bishopMagic[square], bishopAttackStorage[square], square,
              tables.pieceAttacks[BISHOP][square], BISHOP_MAGICS[square], 55, BISHOP_DIRECTIONS);
  }

  for (int rights = 0; rights < 16; ++rights) {
    for (int backRank = 0; backRank < 256; ++backRank) {
      const bool kingsidePathEmpty = (backRank & 0x60) == 0;   // files f and g
      const bool queensidePathEmpty = (backRank & 0x0E) == 0;  // files b, c and d
      Bitboard white = 0, black = 0;
      if ((rights & CASTLE_WHITE_KINGSIDE) && kingsidePathEmpty) white |= tables.squareBit[G1];
      if ((rights & CASTLE_WHITE_QUEENSIDE) && queensidePathEmpty) white |= tables.squareBit[C1];
      if ((rights & CASTLE_BLACK_KINGSIDE) && kingsidePathEmpty) black |= tables.squareBit[G8];
      if ((rights & CASTLE_BLACK_QUEENSIDE) && queensidePathEmpty) black |= tables.squareBit[C8];
      tables.castlingTargets[WHITE][rights][backRank] = white;
      tables.castlingTargets[BLACK][rights][backRank] = black;
    }
  }

  for (int chunk = 0; chunk < 4; ++chunk) {
    for (int value = 0; value < 65536; ++value) {
      SquareListEntry& entry = tables.squareList[chunk][value];
      entry.count = 0;
      for (int bit = 15; bit >= 0; --bit) {
        if (value & (1 << bit)) entry.squares[entry.count++] = static_cast<std::uint8_t>(16 * chunk + bit);
      }
    }
  }
}
