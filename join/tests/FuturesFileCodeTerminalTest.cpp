// A futures contract's bars in the running terminal's local store: the store keeps them under the
// month code that the download subsystem's mapping gives, reads them back from there, and still
// reads a contract whose bars an older tree kept under its own code.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "join/tests/TerminalTest.h"
#include "localdata/AnswerSaver.h"
#include "localdata/FuturesFileCode.h"
#include "localdata/HisDataBase.h"
#include "localdata/KLineFile.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/Records.h"

namespace {

CodeInfo Code(WORD market, const char* text) {
  CodeInfo code{};
  code.wMarketType = market;
  memcpy(code.szCode, text, strnlen(text, sizeof code.szCode));
  return code;
}

std::vector<KLineRecord> Bars(int count, int base) {
  std::vector<KLineRecord> bars(count);
  for (int i = 0; i < count; ++i) {
    KLineRecord& bar = bars[i];
    bar = KLineRecord{};
    bar.nTime = 20250102 + i;
    bar.nOpen = base + i;
    bar.nHigh = base + i + 10;
    bar.nLow = base + i - 10;
    bar.nClose = base + i + 5;
    bar.nVolume = 1000u + (DWORD)i;
  }
  return bars;
}

CString DayFile(const CodeInfo& code) {
  SHORT one = 1;
  return GetLocalDataFileName(&code, 16, NAME_NORMAL, "", &one);
}

bool Exists(const CString& path) { return ::GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES; }

// The closes the store's reader gives for the code's day bars; empty when it gives none.
std::vector<int> ClosesRead(const CodeInfo& code) {
  KLineRequest request{};
  request.head.wType = PACKET_KLINE;
  request.nCount = 3;
  memcpy(reinterpret_cast<BYTE*>(&request.head) + 20, &code, sizeof code);
  std::vector<int> closes;
  if (KLineHolder* holder = ReadLocalKLines(&request.head, 0))
    for (int i = 0; i < holder->nCount; ++i) closes.push_back(holder->pRecords[i].nClose);
  return closes;
}

std::vector<int> ClosesOf(const std::vector<KLineRecord>& bars) {
  std::vector<int> closes;
  for (const KLineRecord& bar : bars) closes.push_back(bar.nClose);
  return closes;
}

struct FuturesFileCodeTerminalTest : terminal_testing::TerminalTest {
  FuturesFileCodeTerminalTest() : TerminalTest(4, terminal_testing::kSampleDayAfternoon) {}
};

TEST_F(FuturesFileCodeTerminalTest, ContractBarsAreKeptAndReadUnderTheMonthCode) {
  ASSERT_NE(GetFuturesFileCodeMap(), nullptr) << "the terminal's start-up binds the mapping";
  struct Case {
    WORD market;
    const char* contract;
    const char* fileCode;  // the code whose file holds the bars
  } const cases[] = {
      {0x4501, "IF2501", "IF01"},   // index futures: characters 1-2 and 5-6
      {0x4302, "SR405", "SR05A"},   // 0x4300: characters 1-2 and 4-5, "A" for an even year digit
      {0x4302, "SR505", "SR05"},    // an odd year digit adds nothing
      {0x4101, "A2507", "A07"},     // 0x4100: the letter and characters 4-6
      {0x4101, "A2407", "A07A"},    // "A" of an even year gets its own file
      {0x1101, "600000", "600000"}, // not a futures contract: its own code
      {0x4401, "CU2505", "CU2505"}, // 0x4400 of kind 1 has no month code
  };
  int base = 3000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contract);
    const CodeInfo contract = Code(c.market, c.contract);
    const CodeInfo fileCode = Code(c.market, c.fileCode);
    const std::vector<KLineRecord> bars = Bars(5, base += 100);
    KLinePeriodBlock block{};
    block.nMultiplier = 1;
    block.wPeriodCode = 16;
    block.code = contract;
    ASSERT_EQ(SaveAfterHoursData(&block, bars.data(), (int)bars.size()), 1);
    std::vector<KLineRecord> kept;
    ASSERT_TRUE(ReadKLineFile(DayFile(fileCode), kept));
    EXPECT_EQ(ClosesOf(kept), ClosesOf(bars));
    if (std::string(c.contract) != c.fileCode) { EXPECT_FALSE(Exists(DayFile(contract))); }
    EXPECT_EQ(ClosesRead(contract), ClosesOf(bars));
  }
}

TEST_F(FuturesFileCodeTerminalTest, AContractKeptUnderItsOwnCodeIsStillRead) {
  const CodeInfo contract = Code(0x4501, "IF2506");
  const std::vector<KLineRecord> own = Bars(4, 3900);
  ASSERT_TRUE(WriteKLineFile(DayFile(contract), own.data(), (int)own.size()));
  EXPECT_EQ(ClosesRead(contract), ClosesOf(own));
  // Once bars arrive for it, the month code's file is the one read.
  const std::vector<KLineRecord> saved = Bars(3, 4100);
  KLinePeriodBlock block{};
  block.nMultiplier = 1;
  block.wPeriodCode = 16;
  block.code = contract;
  ASSERT_EQ(SaveAfterHoursData(&block, saved.data(), (int)saved.size()), 1);
  EXPECT_EQ(ClosesRead(contract), ClosesOf(saved));
}

}  // namespace
