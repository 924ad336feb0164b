#include "books/list_io.hpp"

#include <algorithm>

#include "text/program_messages.hpp"

namespace velmorantis {

namespace {

void writeMessages(ListIo& io) {
  // A closed standard error has no one to tell.
  std::string why;
  const Written written = io.streams.write(io.streams.context, false, io.messages, why);
  io.messages.clear();
  if (written == Written::kEnding) io.streams.end(io.streams.context);
}

bool writeRows(ListIo& io) {
  if (io.failed) return false;
  std::string why;
  const Written written = io.streams.write(io.streams.context, true, io.rows, why);
  io.rows.clear();
  if (written == Written::kEnding) {
    writeMessages(io);
    io.streams.end(io.streams.context);
    io.failed = true;  // a sink whose end goes on has taken nothing more
    return false;
  }
  if (written == Written::kFailed) {
    io.failed = true;
    reportProgram(io, "scrittura dell'uscita non riuscita: " + why);
    return false;
  }
  return true;
}

void writePending(ListIo& io) {
  writeRows(io);
  writeMessages(io);
}

long readMemory(void* context, char* buffer, std::size_t size, bool, std::string&) {
  MemoryStreams& memory = *static_cast<MemoryStreams*>(context);
  const std::string_view rest = memory.input.substr(memory.at);
  const std::size_t n = std::min(size, rest.size());
  rest.copy(buffer, n);
  memory.at += n;
  return static_cast<long>(n);
}

Written writeMemory(void* context, bool rows, std::string_view data, std::string&) {
  MemoryStreams& memory = *static_cast<MemoryStreams*>(context);
  (rows ? memory.output : memory.errors).append(data);
  return Written::kAll;
}

void endMemory(void*) {}

}  // namespace

ByteStreams memoryStreams(MemoryStreams& memory) {
  return {.context = &memory, .read = readMemory, .write = writeMemory, .end = endMemory};
}

void reportLine(ListIo& io, long line, std::string_view message) {
  io.anyBad = true;
  io.messages += "riga ";
  io.messages += std::to_string(line);
  io.messages += ": ";
  io.messages += visibleText(message);
  io.messages += '\n';
  if (io.messages.size() >= kListBlock) writeMessages(io);
}

void reportProgram(ListIo& io, std::string_view message) { io.messages += programMessage(message); }

void reportInputLine(ListIo& io, long line, std::string_view message) {
  reportProgram(io, "standard input: riga " + std::to_string(line) + ": " + std::string(message));
}

bool rowsWritten(ListIo& io) {
  if (io.rows.size() >= kListBlock) return writeRows(io);
  return !io.failed;
}

long readBlock(ListIo& io, char* buffer, std::size_t size) {
  bool mayWait = false;  // until what is pending has gone out
  for (;;) {
    std::string why;
    const long n = io.streams.read(io.streams.context, buffer, size, mayWait, why);
    if (n >= 0) return n;
    if (n == kReadWouldWait) {
      writePending(io);
      mayWait = true;
      continue;
    }
    if (n == kReadEnding) {
      writePending(io);
      io.streams.end(io.streams.context);
      return -1;
    }
    io.anyBad = true;
    reportProgram(io, "lettura dell'ingresso non riuscita: " + why);
    return -1;
  }
}

int finishList(ListIo& io) {
  writePending(io);
  if (io.failed) return kStatusFailed;
  return io.anyBad ? kStatusFailed : kStatusDone;
}

}  // namespace velmorantis
