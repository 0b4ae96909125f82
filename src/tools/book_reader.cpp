/*
 * Looks up a key in a finished pair of book files without relying on their contents being well
 * formed. bookFilesProblem measures both files first, and the record counts it yields are the
 * bounds against which readBookMoves tests each link. The files are passed in, so the builder's
 * global state is not touched.
 */
#include "tools/book_reader.h"

namespace {

// Leaves the file at its end, which does no harm because readRecord seeks before it reads. An
// empty file counts as 0 records.
long recordCount(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  const long size = std::ftell(file);
  return size < 0 || size % BOOK_RECORD_SIZE != 0 ? -1 : size / BOOK_RECORD_SIZE;
}

// A link is -1 (the end) or the offset of a whole record inside the file.
bool validLink(std::int32_t offset, long records) {
  // With 10007 records the last valid offset is 160096; 160112 gives record 10007 and is refused.
  return offset == -1 || (offset >= 0 && offset % BOOK_RECORD_SIZE == 0 && offset / BOOK_RECORD_SIZE < records);
}

bool readRecord(std::FILE* file, std::int32_t offset, unsigned char* bytes) {
  return std::fseek(file, offset, SEEK_SET) == 0 && std::fread(bytes, 1, BOOK_RECORD_SIZE, file) == BOOK_RECORD_SIZE;
}

}  // namespace

const char* bookFilesProblem(std::FILE* positions, std::FILE* moves, long& positionRecords, long& moveRecords) {
  positionRecords = recordCount(positions);
  moveRecords = recordCount(moves);
  if (positionRecords < 0 || moveRecords < 0) return "is no book of this engine: its size is not a multiple of 16 bytes";
  // With fewer records a key's bucket could lie outside the file.
  if (positionRecords < BOOK_BUCKETS) return "is no book of this engine: it has fewer than 10007 position records";
  return nullptr;
}

bool readBookMoves(std::FILE* positions, long positionRecords, std::FILE* moves, long moveRecords, std::uint64_t key,
                   std::vector<BookMoveRecord>& found) {
  unsigned char bytes[BOOK_RECORD_SIZE];
  // A chain longer than its file has records goes round a loop.
  long steps = 0;
  for (std::int32_t offset = bookBucketOffset(key); offset != -1;) {
    if (!validLink(offset, positionRecords) || ++steps > positionRecords) return false;
    if (!readRecord(positions, offset, bytes)) return false;
    const BookPositionRecord position = decodeBookPosition(bytes);
    if (bookRecordKey(position) != key) {
      offset = position.next;
      continue;
    }
    // The move chain is measured against its own file, so the count starts again.
    steps = 0;
    for (std::int32_t move = position.firstMoveRecord; move != -1;) {
      if (!validLink(move, moveRecords) || ++steps > moveRecords) return false;
      if (!readRecord(moves, move, bytes)) return false;
      const BookMoveRecord record = decodeBookMove(bytes);
      // Records appended before a later link proves bad stay in found, though the result is false.
      found.push_back(record);
      move = record.next;
    }
    return true;
  }
  // A key the book does not hold is no error: true, with nothing appended.
  return true;
}
