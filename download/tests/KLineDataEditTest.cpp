// The K-line data editor's texts and records: bar dates by period, the month codes futures files
// are kept under, and the upload record and packet of edited bars.
#include "download/KLineDataEdit.h"

#include <gtest/gtest.h>

#include <string>

#include "localdata/PacketField.h"
#include "localdata/Records.h"

namespace {
// Copies at most six bytes over a zeroed struct, so WS605 ends in a zero byte while A0605X would
// be cut. A full six-byte code such as CU0505 has no terminator, so szCode must be read with a
// bound.
CodeInfo Code(WORD market, const char* text) {
  CodeInfo code{};
  code.wMarketType = market;
  memcpy(code.szCode, text, std::min<size_t>(strlen(text), 6));
  return code;
}
}  // namespace

// Minute times pack a two-digit year counted from 1990: 1503010930 splits into 15, 03, 01, 09 and
// 30, and 1990 + 15 gives 2005. Day times are plain YYYYMMDD. A kind that is neither gives an
// empty text.
TEST(KLineDataEdit, BarDatesByPeriodKind) {
  EXPECT_EQ(std::string((LPCSTR)FormatBarDate(1503010930, EDIT_PERIOD_MIN1)), "2005年03月01日-09:30");
  EXPECT_EQ(std::string((LPCSTR)FormatBarDate(1503010935, EDIT_PERIOD_MIN5)), "2005年03月01日-09:35");
  EXPECT_EQ(std::string((LPCSTR)FormatBarDate(20050301, EDIT_PERIOD_DAY)), "2005年03月01日");
  EXPECT_TRUE(FormatBarDate(20050301, 7).IsEmpty());
}

// The year goes and the month stays: CU0505 becomes CU05. Some codes gain a closing A that depends
// on product and year: A0605 gives A05A but A0505 gives A05, and of two codes of market 0x4301
// only WS605 gains it.
TEST(KLineDataEdit, FuturesMonthCodes) {
  const struct {
    WORD market;
    const char* code;
    const char* month;  // null: no month code
  } cases[] = {
      {0x4101, "A0605", "A05A"}, {0x4101, "A0505", "A05"},   {0x4201, "CU0505", "CU05"}, {0x4301, "WS605", "WS05A"},
      {0x4301, "CF605", "CF05"}, {0x4611, "AB0605", "AB05"}, {0x4401, "IF0606", nullptr}, {0x4101, "ABCDEF", nullptr},
      {0x1101, "600000", nullptr}, {0x4700, "X0601", nullptr}, {0x4501, "AU0606", "AU06"},
  };
  for (const auto& c : cases) {
    CodeInfo month{};
    const int made = GetMonthContractCode(Code(c.market, c.code), &month);
    EXPECT_EQ(made, c.month ? 1 : 0) << c.code;
    if (!c.month) continue;
    EXPECT_EQ(month.wMarketType, c.market);
    EXPECT_EQ(std::string(month.szCode, strnlen(month.szCode, 6)), c.month) << c.code;
  }
  EXPECT_EQ(CountNonLetters(Code(0x4201, "CU0505")), 4);
  EXPECT_EQ(std::string((LPCSTR)StripContractYear("AB0605")), "AB05");
}

// The record is 20 head bytes plus three bars of 40, or 140. The packet has a 20-byte head of its
// own and rounds the record up to a multiple of eight: 139 / 8 * 8 is 136, plus 28 is 164, which
// leaves four bytes after the record.
TEST(KLineDataEdit, UploadRecordAndPacket) {
  KLineRecord bars[3] = {};
  for (int i = 0; i < 3; ++i) bars[i].nTime = 20050301 + i, bars[i].nClose = 1000 + i;
  const CodeInfo code = Code(0x1101, "600000");
  const std::vector<BYTE> record = BuildUploadRecord(code, 0x10, bars, 3);
  ASSERT_EQ(record.size(), 20u + 120u);
  EXPECT_EQ(Field<int>(record.data(), 0), 0);
  EXPECT_EQ(Field<WORD>(record.data(), 8), 3);
  EXPECT_EQ(Field<WORD>(record.data(), 10), 0x10);
  EXPECT_EQ(memcmp(record.data() + 12, &code, 8), 0);
  EXPECT_EQ(memcmp(record.data() + 20, bars, 120), 0);
  const std::vector<BYTE> packet = BuildUploadPacket(PACKET_BAR_UPLOAD, record.data(), (int)record.size(), 4);
  const size_t length = record.size();
  ASSERT_EQ(packet.size(), ((length - 1) / 8 * 8) + 28);
  ASSERT_GE(packet.size(), 20 + length);
  EXPECT_EQ(Field<WORD>(packet.data(), 0), 0x0C01);
  EXPECT_EQ(Field<DWORD>(packet.data(), 4), length);
  EXPECT_EQ(Field<WORD>(packet.data(), 16), 0xFFFF);
  EXPECT_EQ(Field<WORD>(packet.data(), 18), 4);
  EXPECT_EQ(memcmp(packet.data() + 20, record.data(), length), 0);
  EXPECT_TRUE(BuildUploadPacket(PACKET_BAR_UPLOAD, record.data(), 0, 4).empty());
  // Without a page frame nothing goes.
  EXPECT_EQ(SendUploadPacket(PACKET_BAR_UPLOAD, record.data(), (int)record.size(), 4), 0);
}
