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
  if (io.failed) {
    io.space.clear();  // nothing more goes out: room for the rows that still come
    return false;
  }
  // The rows made in place go out from where they are, unless rows come
  // before them.
  if (io.space.size() > 0 && !io.rows.empty()) passRows(io);
  std::string_view rows = io.space.size() > 0 ? io.space.rows() : std::string_view(io.rows);
  if (io.codec != nullptr && transcodes(*io.codec)) {
    io.encoded.clear();
    encodeOutput(*io.codec, rows, io.encoded);
    rows = io.encoded;
  }
  std::string why;
  const Written written = io.streams.write(io.streams.context, true, rows, why);
  io.rows.clear();
  io.space.clear();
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

bool writeRowsNow(ListIo& io) { return writeRows(io); }

namespace {

// The next block of the source's bytes as they are.
long readRawBlock(ListIo& io, char* buffer, std::size_t size) {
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

}  // namespace

long readBlock(ListIo& io, char* buffer, std::size_t size) {
  TextCodec* codec = io.codec;
  const bool drained = io.decodedAt == io.decoded.size();
  if (codec == nullptr || (codec->decided && !transcodes(*codec) && drained))
    return readRawBlock(io, buffer, size);
  // Decoded, the input may take more room than it did: it is handed out
  // from a buffer of its own, block by block.
  while (io.decodedAt == io.decoded.size() && !io.inputEnded) {
    io.decoded.clear();
    io.decodedAt = 0;
    const long n = readRawBlock(io, buffer, size);
    if (n < 0) return n;
    io.inputEnded = n == 0;
    std::string why;
    if (!decodeInput(*codec, {buffer, static_cast<std::size_t>(n)}, n == 0, io.decoded, why)) {
      io.anyBad = true;
      reportProgram(io, "l'ingresso " + why);
      io.decoded.clear();
      return -1;
    }
  }
  const std::size_t count = std::min(size, io.decoded.size() - io.decodedAt);
  io.decoded.copy(buffer, count, io.decodedAt);
  io.decodedAt += count;
  return static_cast<long>(count);
}

int finishList(ListIo& io) {
  writePending(io);
  if (io.failed) return kStatusFailed;
  return io.anyBad ? kStatusFailed : kStatusDone;
}

}  // namespace velmorantis
