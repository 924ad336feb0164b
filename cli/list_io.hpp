// The streams of the list modes: input read in large blocks straight from
// a descriptor and cut into records, output gathered in blocks of whole
// rows written with write(2), messages likewise. What is pending goes out
// before a read that would wait, the first failed write stops everything,
// and an exit signal lets the block in hand finish.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "cli/list_io_records.hpp"

namespace velmorantis {

// Blocks read and written: 64 KiB.
inline constexpr std::size_t kListBlock = 1 << 16;

struct ListIo {
  ListIo(int input, int output, int errors) : in(input), out(output), err(errors) {
    rows.reserve(2 * kListBlock);
  }
  int in = 0;
  int out = 1;
  int err = 2;
  std::string rows;      // whole rows not yet written
  std::string messages;  // whole lines for the standard error
  bool failed = false;   // a write of the rows failed: nothing more is read
  bool anyBad = false;   // a bad line or record was reported
};

// A report of a bad line or record: "riga N: message", shown visibly.
void reportLine(ListIo& io, long line, std::string_view message);

// A program message ("velmorantis: ...") for the standard error.
void reportProgram(ListIo& io, std::string_view message);

// A program message about a line of the input that ends the run:
// "velmorantis: standard input: riga N: message".
void reportInputLine(ListIo& io, long line, std::string_view message);

// Writes the rows gathered when they fill a block; false once a write
// has failed (the message is queued).
bool rowsWritten(ListIo& io);

// The next block of input into buffer: its size, 0 at the end, -1 when the
// read failed (the message is queued). Whatever is pending is written
// first when the read would wait; an exit signal ends the program here,
// after what is pending.
long readBlock(ListIo& io, char* buffer, std::size_t size);

// Writes everything pending; the exit status of the list.
int finishList(ListIo& io);

// While it lives, SIGINT, SIGTERM and SIGHUP only mark that they came
// (unless they were ignored), so that a list ends between two blocks.
struct ListSignals {
  ListSignals();
  ~ListSignals();
  ListSignals(const ListSignals&) = delete;
  ListSignals& operator=(const ListSignals&) = delete;
};

// Reads the input to its end in blocks and hands each record to
// take(record, block), block being the bytes just read, which stay valid
// until endOfBlock() has run; it stops when either returns false, a read
// fails or a write of the rows fails. first() runs once the first read has
// succeeded.
template <typename First, typename Take, typename EndOfBlock>
void readRecords(ListIo& io, RecordReader& reader, First&& first, Take&& take,
                 EndOfBlock&& endOfBlock) {
  std::string block(kListBlock, '\0');
  bool started = false;
  for (;;) {
    const long n = readBlock(io, block.data(), block.size());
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
