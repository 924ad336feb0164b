// The streams of the list modes: input read in large blocks and cut into
// records, output gathered in blocks of whole rows, messages likewise,
// all through a byte source and sink (descriptors for the program, memory
// for a page or a test). What is pending goes out before a read that would
// wait, the first failed write stops everything, and an exit signal lets
// the block in hand finish.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "books/list_io_records.hpp"
#include "text/text_encoding.hpp"

namespace velmorantis {

// Blocks read and written: 64 KiB.
inline constexpr std::size_t kListBlock = 1 << 16;
// Bytes past the end of a block read that may be read (not used): the
// quick ways copy and scan short texts in whole words.
inline constexpr std::size_t kBlockSlack = 32;

// What a read of the source gave, beside a count of bytes (0 at the end).
inline constexpr long kReadFailed = -1;     // with why
inline constexpr long kReadWouldWait = -2;  // only when it was not to wait
inline constexpr long kReadEnding = -3;     // an exit signal came: the list ends

// How a write to the sink went.
enum class Written { kAll, kFailed, kEnding };

// Where the bytes of a list come from and go: a plain record of the
// source's and sink's procedures over a context of their own.
struct ByteStreams {
  void* context = nullptr;
  // Up to size bytes into buffer: their count, 0 at the end, or one of the
  // kRead codes; kReadWouldWait instead of waiting when mayWait is false.
  long (*read)(void* context, char* buffer, std::size_t size, bool mayWait, std::string& why);
  // All of data to the output (rows) or to the errors (messages); kFailed
  // with why, kEnding when an exit signal came and the rest did not go.
  Written (*write)(void* context, bool rows, std::string_view data, std::string& why);
  // Ends the program as the exit signal that came would have; never
  // called by a list whose source and sink have no signals.
  void (*end)(void* context);
};

// Streams in memory: the input given whole, the output and errors kept.
struct MemoryStreams {
  std::string_view input{};
  std::size_t at = 0;  // of input, what the next read gives
  std::string output{};
  std::string errors{};
};
ByteStreams memoryStreams(MemoryStreams& memory);

// Rows made in place, for the modes' quick ways, would otherwise go out
// in writes of a block for a block read, while they are several times the
// bytes of their lines: they go out in writes of this many.
inline constexpr std::size_t kRowSpaceBlock = 4 * kListBlock;

// Rows made in place in a block of their own, for the modes' quick ways,
// which would otherwise append each row to a string: they go out after
// ListIo's rows, with them.
class RowSpace {
 public:
  // Room for a row of up to mostRow bytes, with kBlockSlack more past its
  // end, whenever the rows held are less than kRowSpaceBlock.
  void open(std::size_t mostRow) {
    bytes_ = std::make_unique<char[]>(kRowSpaceBlock + mostRow + kBlockSlack);
    end_ = bytes_.get();
    fill_ = kRowSpaceBlock;
  }
  // The rows held, with ListIo's, that go out in one write.
  std::size_t fill() const { return fill_; }
  // Where the next row is made.
  char* end() { return end_; }
  // A row made up to at.
  void made(char* at) { end_ = at; }
  std::size_t size() const { return static_cast<std::size_t>(end_ - bytes_.get()); }
  std::string_view rows() const { return {bytes_.get(), size()}; }
  void clear() { end_ = bytes_.get(); }

 private:
  std::unique_ptr<char[]> bytes_;
  char* end_ = nullptr;
  std::size_t fill_ = kListBlock;
};

struct ListIo {
  explicit ListIo(const ByteStreams& byteStreams) : streams(byteStreams) {
    rows.reserve(2 * kListBlock);
  }
  ByteStreams streams;
  std::string rows;  // whole rows not yet written
  // Whole rows not yet written, after those of rows: nothing is added to
  // rows while it holds any (passRows first).
  RowSpace space;
  std::string messages;  // whole lines for the standard error
  bool failed = false;   // a write of the rows failed: nothing more is read
  bool anyBad = false;   // a bad line or record was reported
  // Where set, the input is read in its encoding and the rows written back
  // in it (the list and register modes); else bytes pass as they are.
  TextCodec* codec = nullptr;
  std::string decoded;        // input decoded and not yet handed out
  std::size_t decodedAt = 0;  // how much of it was
  bool inputEnded = false;
  std::string encoded;  // the rows in the input's encoding
};

// A report of a bad line or record: "riga N: message", shown visibly.
void reportLine(ListIo& io, long line, std::string_view message);

// A program message ("velmorantis: ...") for the standard error.
void reportProgram(ListIo& io, std::string_view message);

// A program message about a line of the input that ends the run:
// "velmorantis: standard input: riga N: message".
void reportInputLine(ListIo& io, long line, std::string_view message);

// Writes the rows gathered; false once a write has failed (the message
// is queued).
bool writeRowsNow(ListIo& io);

// Writes the rows gathered when they fill a block (or the space's
// fill); false once a write has failed. Inline: a list asks after every row.
inline bool rowsWritten(ListIo& io) {
  if (io.rows.size() + io.space.size() >= io.space.fill()) return writeRowsNow(io);
  return !io.failed;
}

// The rows of io.space moved to the end of io.rows, before anything else
// is added there.
inline void passRows(ListIo& io) {
  if (io.space.size() == 0) return;
  io.rows.append(io.space.rows());
  io.space.clear();
}

// The next block of input into buffer: its size, 0 at the end, -1 when the
// read failed (the message is queued). Whatever is pending is written
// first when the read would wait; an exit signal ends the program here,
// after what is pending.
long readBlock(ListIo& io, char* buffer, std::size_t size);

// Writes everything pending; the exit status of the list.
int finishList(ListIo& io);

// Whether text lies in block: then its bytes stay valid with the block's,
// and kBlockSlack more may be read after them.
inline bool inBlock(std::string_view text, std::string_view block) {
  const std::less<const char*> before;
  return !before(text.data(), block.data()) && before(text.data(), block.data() + block.size());
}

// Reads the input to its end in blocks and hands each record to
// take(record, block), block being the bytes just read, which stay valid
// until endOfBlock() has run, with kBlockSlack bytes after them; it stops when either returns
// false, a read fails or a write of the rows fails. first() runs once the first read has succeeded.
template <typename First, typename Take, typename EndOfBlock>
void readRecords(ListIo& io, RecordReader& reader, First&& first, Take&& take,
                 EndOfBlock&& endOfBlock) {
  std::string block(kListBlock + kBlockSlack, '\0');
  bool started = false;
  for (;;) {
    const long n = readBlock(io, block.data(), kListBlock);
    if (n < 0) return;
    if (!started) first();
    started = true;
    const std::string_view bytes(block.data(), static_cast<std::size_t>(n));
    bool going = true;
    feedRecords(reader, bytes, n == 0, [&](const Record& record) {
      if (going) going = take(record, bytes) && rowsWritten(io);
    });
    if (!going || !endOfBlock() || n == 0) return;
  }
}

}  // namespace velmorantis
