// The sector report's saved results: the bytes of the file, its strings, what a damaged file does
// and when saved results are still good.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/FileRoutines.h"
#include "rightgrids/BlockReportFile.h"
#include "testing/TempFolder.h"

namespace {

// The file as the format lays it out, written field by field.
struct Bytes {
  std::vector<BYTE> v;
  template <class T>
  Bytes& Put(T value) {
    // Fields go in with the machine's own byte order and no padding between them, so the explicit
    // type argument decides the width: 4 bytes for int, 2 for SHORT, 1 for BYTE.
    const BYTE* p = reinterpret_cast<const BYTE*>(&value);
    v.insert(v.end(), p, p + sizeof value);
    return *this;
  }
  Bytes& Text(const std::string& text) {
    // A single length byte is enough only up to 254; from 255 on the format uses a longer prefix.
    v.push_back((BYTE)text.size());
    v.insert(v.end(), text.begin(), text.end());
    return *this;
  }
};

// One row with two cells, holding the same values as OneSectorBytes; a change to one must be made
// in the other. The version and the reserved words keep their defaults.
BlockReportState OneSector() {
  BlockReportState state;
  state.date = 20241231;
  state.time = 102000;
  BlockReportRow& row = state.rows["880001"];
  row.market = 0x1401;
  row.code = "880001";
  row.name = "银行板块";
  row.text = "银行";
  row.cells[11364].mark = 0;
  row.cells[11364].first = "+1.25";
  row.cells[11371].mark = 1;
  row.cells[11371].first = "浦发银行";
  row.cells[11371].second = "";
  return state;
}

Bytes OneSectorBytes() {
  Bytes b;
  // The head is five ints: version, date, time and two reserved words, 20 bytes in all.
  for (int word : {1001, 20241231, 102000, 0, 0}) b.Put<int>(word);
  // The kept array's count is at offset 20 and the row count at 24, so the first row starts at 28.
  b.Put<int>(0).Put<int>(1);
  b.Put<SHORT>(0x1401).Text("880001").Text("银行板块");
  std::string text("银行");
  // The row's text is padded with zero bytes to 16, and the padding counts in its length byte;
  // read back as a C string it ends at the first zero.
  text.resize(16, '\0');
  b.Text(text);
  b.Put<int>(2);
  b.Put<int>(11364).Put<BYTE>(0).Text("+1.25").Text("");
  b.Put<int>(11371).Put<BYTE>(1).Text("浦发银行").Text("");
  return b;
}

}  // namespace

TEST(BlockReportFile, WritesTheLayoutAndReadsItBack) {
  const std::vector<BYTE> bytes = EncodeBlockReport(OneSector());
  // Comparing with hand-built bytes catches a layout change that encoder and decoder share, which
  // a round trip alone would miss.
  EXPECT_EQ(bytes, OneSectorBytes().v);
  BlockReportState read;
  ASSERT_TRUE(DecodeBlockReport(bytes.data(), bytes.size(), read));
  ASSERT_EQ(read.rows.size(), 1u);
  const BlockReportRow& row = read.rows.at("880001");
  EXPECT_EQ(row.market, 0x1401);
  EXPECT_STREQ(row.name, "银行板块");
  EXPECT_STREQ(row.text, "银行");
  EXPECT_STREQ(row.cells.at(11364).first, "+1.25");
  EXPECT_EQ(row.cells.at(11371).mark, 1);
  EXPECT_EQ(read.date, 20241231);
  EXPECT_EQ(read.time, 102000);
}

TEST(BlockReportFile, StringLengthsTakeOneThreeOrSevenBytes) {
  // The lengths sit on both sides of each switch. 255 needs the 0xFF marker and a two-byte length;
  // 0xFFFE needs 0xFF, then 0xFFFF, then a four-byte length, low byte first.
  const struct {
    int length;
    std::vector<BYTE> prefix;
  } cases[] = {
      {0, {0x00}},
      {254, {0xFE}},
      {255, {0xFF, 0xFF, 0x00}},
      {0xFFFD, {0xFF, 0xFD, 0xFF}},
      {0xFFFE, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
  };
  for (const auto& c : cases) {
    std::vector<BYTE> out;
    AppendReportString(out, CString('x', c.length));
    ASSERT_EQ(out.size(), c.prefix.size() + (size_t)c.length) << c.length;
    EXPECT_TRUE(std::equal(c.prefix.begin(), c.prefix.end(), out.begin())) << c.length;
    // And a long text survives the round trip in a cell.
    BlockReportState state = OneSector();
    state.rows["880001"].cells[11364].first = CString('x', c.length);
    const std::vector<BYTE> file = EncodeBlockReport(state);
    BlockReportState read;
    ASSERT_TRUE(DecodeBlockReport(file.data(), file.size(), read)) << c.length;
    EXPECT_EQ(read.rows.at("880001").cells.at(11364).first.GetLength(), c.length);
  }
}

TEST(BlockReportFile, DamagedFilesAreRefusedAndLeftOnDisk) {
  const std::vector<BYTE> good = OneSectorBytes().v;
  auto patched = [&](size_t at, std::vector<BYTE> with) {
    std::vector<BYTE> v = good;
    // Bytes are overwritten, not inserted, so the file keeps its size and later offsets stay true.
    std::copy(with.begin(), with.end(), v.begin() + (long)at);
    return v;
  };
  // After the row count come the market (2), code (1+6), name (1+8) and text (1+16), which puts
  // the cell count at offset 63.
  const size_t rowsAt = 24, cellsAt = 24 + 4 + 2 + 7 + 9 + 17;  // the name is 8 GBK bytes
  const struct {
    const char* what;
    std::vector<BYTE> bytes;
  } cases[] = {
      {"kept array larger than the file", patched(20, {0xFF, 0xFF, 0xFF, 0x0F})},
      {"negative kept array", patched(20, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"two billion rows", patched(rowsAt, {0x00, 0x00, 0x00, 0x7F})},
      {"negative rows", patched(rowsAt, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"a million cells", patched(cellsAt, {0x40, 0x42, 0x0F, 0x00})},
      {"a code longer than the file", patched(rowsAt + 4 + 2, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F})},
      {"cut in the head", std::vector<BYTE>(good.begin(), good.begin() + 10)},
      {"cut in a cell", std::vector<BYTE>(good.begin(), good.end() - 5)},
      {"empty", {}},
  };
  // Proves the offset by finding the low byte of the cell count, 2; a wrong sum would damage some
  // other field.
  ASSERT_EQ(good[cellsAt], 2);
  platform::TempFolder folder;
  for (const auto& c : cases) {
    // The state starts with a row, so the empty check below shows that a failed decode clears old
    // rows.
    BlockReportState state = OneSector();
    EXPECT_FALSE(DecodeBlockReport(c.bytes.data(), c.bytes.size(), state)) << c.what;
    EXPECT_TRUE(state.rows.empty()) << c.what;
    const CString path = folder.Windows("BlockReport.dat").c_str();
    ASSERT_TRUE(WriteFileWhole(path, c.bytes.data(), c.bytes.size()));
    EXPECT_FALSE(LoadBlockReportFile(path, state)) << c.what;
    std::vector<BYTE> still;
    ASSERT_TRUE(ReadWholeFile(path, still));
    EXPECT_EQ(still, c.bytes) << c.what;
  }
}

TEST(BlockReportFile, SavedResultsServeWithinTheHourOfTheSameDay) {
  // The limit works on hhmm digits: 1119 - 1020 = 99 still serves, 1120 - 1020 = 100 does not.
  const struct {
    int version, fifth, date, now;
    bool rows, valid;
  } cases[] = {
      {1001, 0, 20241231, 111900, true, true},    // 10:20 saved, 11:19 now
      {1001, 0, 20241231, 112000, true, false},   // 11:20: an hour in the hhmm digits
      {1001, 0, 20241230, 102100, true, false},   // another day
      {1002, 0, 20241231, 102100, true, false},   // a newer version is read but not used
      {1001, -1, 20241231, 102100, true, false},  // a negative fifth word
      {1001, 0, 20241231, 102100, false, false},  // no rows
  };
  for (const auto& c : cases) {
    BlockReportState state = OneSector();
    state.version = c.version;
    // The second reserved word is the fifth int of the head.
    state.reserved[1] = c.fifth;
    state.date = c.date;
    if (!c.rows) state.rows.clear();
    EXPECT_EQ(state.IsValid(20241231, c.now), c.valid) << c.version << " " << c.date << " " << c.now;
  }
}

TEST(BlockReportFile, ASaveReplacesTheFileWhole) {
  platform::TempFolder folder;
  const CString path = folder.Windows("BlockReport.dat").c_str();
  ASSERT_TRUE(SaveBlockReportFile(path, OneSector()));
  BlockReportState bigger = OneSector();
  // Only the code is set; the row's other fields stay at their defaults and it has no cells.
  bigger.rows["880002"].code = "880002";
  ASSERT_TRUE(SaveBlockReportFile(path, bigger));
  BlockReportState read;
  ASSERT_TRUE(LoadBlockReportFile(path, read));
  EXPECT_EQ(read.rows.size(), 2u);
}
