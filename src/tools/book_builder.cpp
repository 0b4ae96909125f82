/*
 * Builds the book as two linked hash structures on disk. A position's key selects a bucket in the
 * positions file, colliding positions hang behind it in a chain, and each position record points
 * to a chain of move records in the moves file. The shared bookBuilder holds both files and the
 * next free record of each, so resetBookIndex has to run before buildBook. From there each game
 * passes through addGameToBook to addBookMove, which updates a known move in place or appends a
 * new one. Links are byte offsets, with -1 as the end.
 */
#include "tools/book_builder.h"

#include <cstring>

#include "base/output.h"
#include "board/legality.h"
#include "tools/game.h"
#include "tools/pgn_index.h"

// The state of the one build in progress. The read and write helpers below take their files from
// here, not as parameters.
BookBuilder bookBuilder;

namespace {

// The offsets in the records are 32-bit; a book that would outgrow them stops
// taking new records instead of wrapping around.
constexpr std::int32_t MAX_RECORDS = INT32_MAX / BOOK_RECORD_SIZE;

// The links are -1 and not 0 because offset 0 is a real record. A first move of -1 is what marks a
// bucket as free.
constexpr BookPositionRecord EMPTY_BUCKET = {0, 0, -1, -1};

// Low byte first whatever the machine's own order: 0x1234 is stored as 34 12.
void putUint16(unsigned char* bytes, std::uint16_t value) {
  bytes[0] = static_cast<unsigned char>(value);
  bytes[1] = static_cast<unsigned char>(value >> 8);
}

void putUint32(unsigned char* bytes, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

// The shift binds tighter than the |, so bytes 34 12 give 0x34 | 0x1200 = 0x1234.
std::uint16_t getUint16(const unsigned char* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

std::uint32_t getUint32(const unsigned char* bytes) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
  return value;
}

// A record that cannot be read (beyond the end of the file) reads as empty: all
// zero with both links -1.
bool readRecord(std::FILE* file, std::int32_t offset, unsigned char* bytes) {
  std::memset(bytes, 0, BOOK_RECORD_SIZE);
  // Both files are open for update, where C demands a repositioning between a write and a
  // following read. The seek before each access meets that as well as finding the record.
  if (file == nullptr || std::fseek(file, offset, SEEK_SET) != 0) return false;
  return std::fread(bytes, 1, BOOK_RECORD_SIZE, file) == BOOK_RECORD_SIZE;
}

void writeRecord(std::FILE* file, std::int32_t offset, const unsigned char* bytes) {
  if (file == nullptr || std::fseek(file, offset, SEEK_SET) != 0) return;
  std::fwrite(bytes, 1, BOOK_RECORD_SIZE, file);
}

// Layout: key low half at 0, high half at 4, next at 8, first move at 12. decodeBookPosition has
// to use the same offsets. A link of -1 is stored as four FF bytes.
void writeBookPosition(std::int32_t offset, const BookPositionRecord& record) {
  unsigned char bytes[BOOK_RECORD_SIZE];
  putUint32(bytes, record.keyLow);
  putUint32(bytes + 4, record.keyHigh);
  putUint32(bytes + 8, static_cast<std::uint32_t>(record.next));
  putUint32(bytes + 12, static_cast<std::uint32_t>(record.firstMoveRecord));
  writeRecord(bookBuilder.positionFile, offset, bytes);
}

void writeBookMove(std::int32_t offset, const BookMoveRecord& record) {
  // The zero fill covers bytes 6 to 11, which no field below writes.
  unsigned char bytes[BOOK_RECORD_SIZE] = {};
  putUint16(bytes, record.move);
  putUint16(bytes + 2, record.count);
  putUint16(bytes + 4, static_cast<std::uint16_t>(record.score));
  putUint32(bytes + 12, static_cast<std::uint32_t>(record.next));
  writeRecord(bookBuilder.moveFile, offset, bytes);
}

// The position is the one before the move, so its active colour is the side that played it. A win
// for that side adds 1, a loss takes 1 away and a draw raises the count alone: three wins, a draw
// and a loss give count 5 and score 2.
void updateBookMove(BookMoveRecord& record, const Position& position, int result) {
  if (record.count < 65535) record.count += 1;
  int change = 0;
  if (result == BOOK_WHITE_WON) change = position.activeColour == WHITE ? 1 : -1;
  if (result == BOOK_BLACK_WON) change = position.activeColour == BLACK ? 1 : -1;
  const int score = record.score + change;
  if (score >= -32767 && score <= 32767) record.score = static_cast<std::int16_t>(score);
}

}  // namespace

// The remainder is taken in 64 bits before the narrowing, so the result lies between 0 and 10006 *
// 16 = 160096. Key 10008 leaves remainder 1 and gives offset 16.
std::int32_t bookBucketOffset(std::uint64_t key) {
  return static_cast<std::int32_t>(key % static_cast<std::uint64_t>(BOOK_BUCKETS)) * BOOK_RECORD_SIZE;
}

std::uint64_t bookRecordKey(const BookPositionRecord& record) {
  return static_cast<std::uint64_t>(record.keyHigh) << 32 | record.keyLow;
}

BookPositionRecord decodeBookPosition(const unsigned char* bytes) {
  return {getUint32(bytes), getUint32(bytes + 4), static_cast<std::int32_t>(getUint32(bytes + 8)),
          static_cast<std::int32_t>(getUint32(bytes + 12))};
}

// The score goes through int16_t to regain its sign: bytes FF FF read as -1, not 65535.
BookMoveRecord decodeBookMove(const unsigned char* bytes) {
  return {getUint16(bytes), getUint16(bytes + 2), static_cast<std::int16_t>(getUint16(bytes + 4)),
          static_cast<std::int32_t>(getUint32(bytes + 12))};
}

BookPositionRecord readBookPosition(std::int32_t offset) {
  unsigned char bytes[BOOK_RECORD_SIZE];
  if (!readRecord(bookBuilder.positionFile, offset, bytes)) return EMPTY_BUCKET;
  return decodeBookPosition(bytes);
}

BookMoveRecord readBookMove(std::int32_t offset) {
  unsigned char bytes[BOOK_RECORD_SIZE];
  if (!readRecord(bookBuilder.moveFile, offset, bytes)) return {0, 0, 0, -1};
  return decodeBookMove(bytes);
}

// Files still open from an earlier build are closed first, because the pointers are about to be
// replaced. Mode "w+b" empties an existing file and allows reading back what the build writes.
int resetBookIndex() {
  closeBookFiles();
  bookBuilder.positionFile = std::fopen(BOOK_POSITION_FILE_NAME, "w+b");
  bookBuilder.moveFile = std::fopen(BOOK_MOVE_FILE_NAME, "w+b");
  // Overflow records start right behind the buckets, at offset 10007 * 16 = 160112, while the
  // moves file has no fixed part and starts at 0.
  bookBuilder.nextOverflowRecord = BOOK_BUCKETS;
  bookBuilder.nextMoveRecord = 0;
  if (bookBuilder.positionFile == nullptr || bookBuilder.moveFile == nullptr) {
    printDiagnostic("### Could not create the book files %s and %s ###\n", BOOK_POSITION_FILE_NAME,
                    BOOK_MOVE_FILE_NAME);
    // One of the two may have opened; closing resets both pointers, so a later buildBook returns
    // at once.
    closeBookFiles();
    return -1;
  }
  for (std::int32_t bucket = 0; bucket < BOOK_BUCKETS; ++bucket) {
    writeBookPosition(bucket * BOOK_RECORD_SIZE, EMPTY_BUCKET);
  }
  return 0;
}

// Clearing the pointers makes a second call harmless and lets buildBook see that there is no
// build.
void closeBookFiles() {
  if (bookBuilder.positionFile != nullptr) std::fclose(bookBuilder.positionFile);
  if (bookBuilder.moveFile != nullptr) std::fclose(bookBuilder.moveFile);
  bookBuilder.positionFile = nullptr;
  bookBuilder.moveFile = nullptr;
}

// Adds to whatever the files already hold, so several PGN files can go into one book after a
// single resetBookIndex. A game that cannot be loaded is passed over and the rest still count.
void buildBook(const char* pgnFileName) {
  if (bookBuilder.positionFile == nullptr || bookBuilder.moveFile == nullptr) return;
  PgnFile pgnFile;
  if (openPgnFile(pgnFile, pgnFileName) != 0) return;
  logMessage("\nProcessing book file '%s' [%ld game(s)]\n", pgnFileName, static_cast<long>(pgnFile.numberOfGames));
  for (long number = 1; number <= pgnFile.numberOfGames; ++number) {
    logMessage("Processing book game #%ld.\n", number);
    Game* game = loadGame(pgnFile, static_cast<int>(number));
    if (game == nullptr) continue;
    addGameToBook(*game);
    freeGame(game);
  }
  closePgnFile(pgnFile);
}

void addGameToBook(const Game& game) {
  const char* resultText = game.tags[TAG_RESULT];
  int result = 0;
  if (std::strcmp(resultText, "1-0") == 0) result = BOOK_WHITE_WON;
  if (std::strcmp(resultText, "1/2-1/2") == 0) result = BOOK_DRAW;
  if (std::strcmp(resultText, "0-1") == 0) result = BOOK_BLACK_WON;
  // A position the search cannot handle is never worth a book entry, whatever the
  // SetUp tag says.
  const bool unsearchable = game.firstMove != nullptr && !isSearchablePosition(game.firstMove->position);
  // A result still 0 matches none of the three texts, "*" for example, and gives nothing to score.
  if (result == 0 || std::strcmp(game.tags[TAG_SETUP], "1") == 0 || unsearchable) {
    printDiagnostic("Skipping book game %s-%s.\n", game.tags[TAG_WHITE], game.tags[TAG_BLACK]);
    return;
  }
  int ply = 0;
  // Follows next alone, so alternatives to the main line stay out of the book. Plies 0 to 49 are
  // taken.
  for (const GameMove* node = game.firstMove; node != nullptr && ply < BOOK_PLIES; node = node->next, ++ply) {
    addBookMove(gameMoveWord(*node), node->position, result);
  }
}

void addBookMove(Move move, const Position& position, int result) {
  const std::int32_t found = findBookMove(position.hashKey, move);
  if (found == -1) {
    // The new record starts with count 0 because updateBookMove counts this first game too. Its
    // next of -1 makes it a valid chain end when it is appended.
    BookMoveRecord record = {static_cast<std::uint16_t>(moveBits(move)), 0, 0, -1};
    updateBookMove(record, position, result);
    appendBookMove(position.hashKey, record);
    return;
  }
  BookMoveRecord record = readBookMove(found);
  updateBookMove(record, position, result);
  writeBookMove(found, record);
}

// Walks from the bucket through the overflow records until the key matches. The result is the
// offset of the position record, not of its moves.
std::int32_t findBookPosition(std::uint64_t key) {
  std::int32_t offset = bookBucketOffset(key);
  while (offset != -1) {
    const BookPositionRecord record = readBookPosition(offset);
    // An empty bucket holds key 0 and so matches a position whose key is 0. The missing first move
    // tells the two apart.
    if (bookRecordKey(record) == key) return record.firstMoveRecord == -1 ? -1 : offset;
    offset = record.next;
  }
  return -1;
}

std::int32_t findBookMove(std::uint64_t key, Move move) {
  const std::int32_t position = findBookPosition(key);
  if (position == -1) return -1;
  std::int32_t offset = readBookPosition(position).firstMoveRecord;
  while (offset != -1) {
    const BookMoveRecord record = readBookMove(offset);
    if (record.move == moveBits(move)) return offset;
    offset = record.next;
  }
  return -1;
}

// Expects a move that is not yet in the position's chain, which addBookMove has checked, and a
// record whose next is -1. Once the file is at its limit new moves are dropped, while known ones
// can still be updated in place.
void appendBookMove(std::uint64_t key, const BookMoveRecord& record) {
  if (bookBuilder.nextMoveRecord >= MAX_RECORDS) return;
  const std::int32_t offset = bookBuilder.nextMoveRecord * BOOK_RECORD_SIZE;
  bookBuilder.nextMoveRecord += 1;
  // Written before anything links to it, so a chain does not lead to a record that has yet to be
  // filled.
  writeBookMove(offset, record);

  const std::int32_t position = findBookPosition(key);
  if (position == -1) {
    insertBookPosition({static_cast<std::uint32_t>(key), static_cast<std::uint32_t>(key >> 32), -1, offset});
    return;
  }
  BookPositionRecord positionRecord = readBookPosition(position);
  if (positionRecord.firstMoveRecord == -1) {
    positionRecord.firstMoveRecord = offset;
    writeBookPosition(position, positionRecord);
    return;
  }
  // The new record goes to the end, which keeps a chain in the order the moves were first met.
  // Only the old last record has to be rewritten.
  std::int32_t last = positionRecord.firstMoveRecord;
  BookMoveRecord lastRecord = readBookMove(last);
  while (lastRecord.next != -1) {
    last = lastRecord.next;
    lastRecord = readBookMove(last);
  }
  lastRecord.next = offset;
  writeBookMove(last, lastRecord);
}

// Does not look for an existing record of the same key; appendBookMove calls it after
// findBookPosition has found none. A free bucket takes the record itself, otherwise it goes to the
// overflow area and is linked at the chain's end.
void insertBookPosition(const BookPositionRecord& record) {
  const std::int32_t bucket = bookBucketOffset(bookRecordKey(record));
  const BookPositionRecord bucketRecord = readBookPosition(bucket);
  if (bucketRecord.firstMoveRecord == -1) {
    writeBookPosition(bucket, record);
    return;
  }
  if (bookBuilder.nextOverflowRecord >= MAX_RECORDS) return;
  const std::int32_t offset = bookBuilder.nextOverflowRecord * BOOK_RECORD_SIZE;
  bookBuilder.nextOverflowRecord += 1;
  writeBookPosition(offset, record);
  std::int32_t last = bucket;
  // The walk starts from the bucket as read above. If its next is -1, the bucket itself is the
  // record that gets the new link.
  BookPositionRecord lastRecord = bucketRecord;
  while (lastRecord.next != -1) {
    last = lastRecord.next;
    lastRecord = readBookPosition(last);
  }
  lastRecord.next = offset;
  writeBookPosition(last, lastRecord);
}
