// The books' streams through their seam: what is pending goes out before
// a read that would wait, and a failed read or write, or an exit signal,
// ends a list as the program must end it.
#include "books/list_io.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "books/amount_list.hpp"

namespace velmorantis {
namespace {

// A source and sink that follow a script: each read gives the next step,
// and each write of the rows the next answer (kAll once they run out).
struct ScriptedStreams {
  struct Read {
    std::string bytes;
    long code = 0;  // 0: the bytes; else a kRead code
  };
  std::vector<Read> reads;
  std::vector<Written> rowWrites;
  std::size_t nextRead = 0;
  std::size_t nextWrite = 0;
  std::string output;
  std::string errors;
  std::vector<std::string> outputAtEachRead;  // what had gone out when each read came
  std::vector<bool> mayWaitAtEachRead;
  int ends = 0;
};

long scriptedRead(void* context, char* buffer, std::size_t size, bool mayWait, std::string& why) {
  ScriptedStreams& s = *static_cast<ScriptedStreams*>(context);
  s.outputAtEachRead.push_back(s.output);
  s.mayWaitAtEachRead.push_back(mayWait);
  if (s.nextRead == s.reads.size()) return 0;
  const ScriptedStreams::Read& step = s.reads[s.nextRead++];
  if (step.code == kReadFailed) why = "guasto";
  if (step.code != 0) return step.code;
  EXPECT_LE(step.bytes.size(), size);
  step.bytes.copy(buffer, step.bytes.size());
  return static_cast<long>(step.bytes.size());
}

Written scriptedWrite(void* context, bool rows, std::string_view data, std::string& why) {
  ScriptedStreams& s = *static_cast<ScriptedStreams*>(context);
  if (!rows) {
    s.errors.append(data);
    return Written::kAll;
  }
  const Written answer =
      s.nextWrite < s.rowWrites.size() ? s.rowWrites[s.nextWrite++] : Written::kAll;
  if (answer == Written::kAll) s.output.append(data);
  if (answer == Written::kFailed) why = "disco pieno";
  return answer;
}

void scriptedEnd(void* context) { ++static_cast<ScriptedStreams*>(context)->ends; }

int listOf(ScriptedStreams& script) {
  ListIo io({.context = &script, .read = scriptedRead, .write = scriptedWrite, .end = scriptedEnd});
  return keepList({.currency = Currency::kEuro, .rate = 2200, .markChoice = "--decimale"}, io);
}

constexpr std::string_view kHeader = "importo;imponibile;iva;totale\n";
constexpr std::string_view kRow122 = "122;100,00;22,00;122,00\n";

TEST(ListStreams, WhatIsPendingGoesOutBeforeAReadThatWaits) {
  ScriptedStreams script;
  script.reads = {{"122\n"}, {"", kReadWouldWait}, {"122\n"}};
  EXPECT_EQ(listOf(script), 0);
  // The first read may not wait; the one after "would wait" may, once
  // the answer to the first line is out, as a live pipe needs it.
  ASSERT_EQ(script.mayWaitAtEachRead, (std::vector<bool>{false, false, true, false}));
  EXPECT_EQ(script.outputAtEachRead[1], "");
  EXPECT_EQ(script.outputAtEachRead[2], std::string(kHeader) + std::string(kRow122));
  EXPECT_EQ(script.output, std::string(kHeader) + std::string(kRow122) + std::string(kRow122));
  EXPECT_EQ(script.errors, "");
}

TEST(ListStreams, AFailedReadOrWriteOrAnExitSignalEndsTheList) {
  struct Row {
    const char* name;
    std::vector<ScriptedStreams::Read> reads;
    std::vector<Written> rowWrites;
    int status;
    std::string output;
    std::string errors;
    int ends;
    std::size_t readsMade;
  };
  const std::string answered = std::string(kHeader) + std::string(kRow122);
  const Row rows[] = {
      {"read failed",
       {{"122\n"}, {"", kReadFailed}},
       {},
       1,
       answered,
       "velmorantis: lettura dell'ingresso non riuscita: guasto\n",
       0,
       2},
      // A failed write stops the reading after the block in hand.
      {"write failed",
       {{"122\n"}, {"", kReadWouldWait}, {"122\n"}, {"122\n"}},
       {Written::kFailed},
       1,
       "",
       "velmorantis: scrittura dell'uscita non riuscita: disco pieno\n",
       0,
       3},
      // An exit signal: the rows in hand go out, then the end.
      {"signal", {{"122\n"}, {"", kReadEnding}}, {}, 0, answered, "", 1, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScriptedStreams script;
    script.reads = row.reads;
    script.rowWrites = row.rowWrites;
    const int status = listOf(script);
    if (row.ends == 0) {
      EXPECT_EQ(status, row.status);
    }
    EXPECT_EQ(script.output, row.output);
    EXPECT_EQ(script.errors, row.errors);
    EXPECT_EQ(script.ends, row.ends);
    EXPECT_EQ(script.nextRead, row.readsMade);
  }
}

}  // namespace
}  // namespace velmorantis
