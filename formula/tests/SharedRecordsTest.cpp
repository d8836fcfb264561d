/*
 * Checks the small records that formulas and charts share: their archive bytes, defaults,
 * ownership and joined texts. The archive tests compare Store's output with bytes built by hand in
 * SampleBytes, then feed such bytes to LoadThenMarker. An int appended after the record must come
 * back intact, which shows that loading consumed exactly the record's own bytes. The page-file
 * format is a process-wide setting that decides whether market types are read, so the fixture puts
 * it back after each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "FormulaTestSupport.h"
#include "formula/ColorSetting.h"
#include "formula/FontItem.h"
#include "formula/FormulaLine.h"
#include "formula/SharedRecords.h"
#include "formula/StockItemInfo.h"
#include "mfc/Archive.h"
#include "mfc/Exceptions.h"
#include "mfc/GdiObject.h"

namespace {

using Bytes = std::vector<BYTE>;

Bytes Store(StockItemInfo& info) {
  MemoryStream stream;
  {
    // CArchive buffers its output, so it has to be closed before the stream's bytes are taken.
    CArchive ar(&stream, CArchive::store);
    info.Serialize(ar);
    ar.Close();
  }
  return stream.bytes;
}

// Loads the record from the bytes and answers the int that follows it in the stream.
int LoadThenMarker(StockItemInfo& info, const Bytes& bytes) {
  MemoryStream stream;
  stream.bytes = bytes;
  CArchive ar(&stream, CArchive::load);
  info.Serialize(ar);
  int marker = 0;
  // One byte too many or too few read by the record would garble this value.
  ar >> marker;
  return marker;
}

// Writes the low byte first: 0x1101 in two bytes becomes 01 11.
void PutInt(Bytes& b, DWORD v, int size) {
  for (int i = 0; i < size; ++i) b.push_back((BYTE)(v >> (8 * i)));
}

// Restores the page-file format the process had when a test ends.
class StockItemInfoTest : public ::testing::Test {
 protected:
  void TearDown() override { SetPageFileFormat(saved_); }
  // Taken when the fixture is constructed, before a test body can change the format.
  WORD saved_ = GetPageFileFormat();

  static StockItemInfo Sample() {
    StockItemInfo info;
    info.category = 0x01020304;
    info.flags = 0x8100;
    info.code.wMarketType = 0x1101;
    std::memcpy(info.code.szCode, "600000", 6);
    std::strcpy(info.name, "浦发银行");
    // Twelve different values, so a swapped or shifted entry cannot go unnoticed.
    for (int i = 0; i < 12; ++i) info.marketTypes[i] = (WORD)(0x1100 + i);
    return info;
  }
  // The record as laid out in the archive: 4 bytes of category, 4 of flags, 2 of market type, a
  // length byte with 6 characters, 32 of name and 24 of market types, 73 bytes in all. Without the
  // market types it ends after 49.
  static Bytes SampleBytes(bool withMarketTypes) {
    Bytes b;
    PutInt(b, 0x01020304, 4);
    PutInt(b, 0x8100, 4);
    PutInt(b, 0x1101, 2);
    b.push_back(6);
    for (char c : std::string("600000")) b.push_back((BYTE)c);
    const char name[] = "浦发银行";
    // The name always takes its full 32 bytes, filled up with zeros.
    Bytes raw(32, 0);
    std::memcpy(raw.data(), name, std::strlen(name));
    b.insert(b.end(), raw.begin(), raw.end());
    if (withMarketTypes)
      for (int i = 0; i < 12; ++i) PutInt(b, 0x1100 + i, 2);
    return b;
  }
};

TEST_F(StockItemInfoTest, ArchiveBytesBothWays) {
  StockItemInfo info = Sample();
  Bytes bytes = Store(info);
  EXPECT_EQ(SampleBytes(true), bytes);

  // Loading with format 4 expects the market types that the stored bytes contain.
  SetPageFileFormat(4);
  PutInt(bytes, 0x7A7A7A7A, 4);
  StockItemInfo loaded;
  EXPECT_EQ(0x7A7A7A7A, LoadThenMarker(loaded, bytes));
  EXPECT_EQ(0, std::memcmp(&info, &loaded, sizeof(info)));
  EXPECT_STREQ("浦发银行", (LPCSTR)loaded.GetName());
}

TEST_F(StockItemInfoTest, OldPageFileLeavesMarketTypes) {
  // Format 0 files end the record after the name; the market types keep what they held.
  SetPageFileFormat(0);
  Bytes bytes = SampleBytes(false);
  PutInt(bytes, 0x7A7A7A7A, 4);
  StockItemInfo loaded;
  // A filler that no file supplies shows whether loading touched the field.
  for (WORD& type : loaded.marketTypes) type = 0xBEEF;
  EXPECT_EQ(0x7A7A7A7A, LoadThenMarker(loaded, bytes));
  EXPECT_EQ(0x01020304, loaded.category);
  EXPECT_EQ(0x1101, loaded.code.wMarketType);
  for (WORD type : loaded.marketTypes) EXPECT_EQ(0xBEEF, type);
}

// A longer code is cut to six characters, yet all of its bytes must be consumed or the marker
// would be wrong. A shorter one is filled with zeros.
TEST_F(StockItemInfoTest, LoadedCodeKeepsSixCharacters) {
  struct Case {
    const char* text;
    const char expected[6];
  } cases[] = {
      {"1234567", {'1', '2', '3', '4', '5', '6'}},
      {"AB", {'A', 'B', 0, 0, 0, 0}},
      {"", {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Bytes b;
    // Zeros for category, flags and market type; the name and the market types follow the code in
    // the same way.
    b.insert(b.end(), 4 + 4 + 2, 0);
    b.push_back((BYTE)std::strlen(c.text));
    for (const char* p = c.text; *p; ++p) b.push_back((BYTE)*p);
    b.insert(b.end(), 32 + 24, 0);
    PutInt(b, 0x7A7A7A7A, 4);
    StockItemInfo loaded;
    // Old contents that must not survive behind a short code such as "AB".
    std::memset(loaded.code.szCode, 'x', 6);
    EXPECT_EQ(0x7A7A7A7A, LoadThenMarker(loaded, b)) << c.text;
    EXPECT_EQ(0, std::memcmp(c.expected, loaded.code.szCode, 6)) << c.text;
  }
}

TEST_F(StockItemInfoTest, TruncatedRecordThrows) {
  Bytes bytes = SampleBytes(true);
  // The cuts fall inside the category, right after the code, inside the name and one byte before
  // the end.
  for (size_t keep : {size_t(3), size_t(17), size_t(30), bytes.size() - 1}) {
    Bytes part(bytes.begin(), bytes.begin() + keep);
    StockItemInfo loaded;
    MemoryStream stream;
    stream.bytes = part;
    CArchive ar(&stream, CArchive::load);
    bool thrown = false;
    try {
      loaded.Serialize(ar);
    } catch (CArchiveException* e) {
      // The cause has to be read before Delete, which frees the exception; MFC throws it by
      // pointer and leaves that to the catcher.
      thrown = e->m_cause == CArchiveException::endOfFile;
      e->Delete();
    }
    EXPECT_TRUE(thrown) << keep;
  }
}

TEST_F(StockItemInfoTest, FullNameAndClear) {
  StockItemInfo info = Sample();
  // Fills the name to its last byte with no terminator, so the text must stop at the field's size
  // of 32.
  std::memset(info.name, 'N', sizeof(info.name));
  EXPECT_EQ(32, info.GetName().GetLength());
  EXPECT_STREQ("600000", (LPCSTR)GetCodeAt8(&info));
  ClearRecord(&info);
  EXPECT_EQ(0, info.category);
  EXPECT_TRUE(info.GetName().IsEmpty());
  EXPECT_TRUE(GetCodeAt8(&info).IsEmpty());
  // The record was just emptied, so it is filled again to give Clear something to remove.
  info = Sample();
  info.Clear();
  const StockItemInfo zero{};
  EXPECT_EQ(0, std::memcmp(&zero, &info, sizeof(info)));
}

// Copying from a null pointer does not equal the empty constructor: it gives color 0xFFFF00 with
// pen style and width 1, against 0xFFFFFF with 0 and 0.
TEST(ColorSettingTest, ConstructorDefaults) {
  const ColorSetting custom(7, 0x123456, "K线", 2, 3);
  struct Case {
    const char* what;
    ColorSetting item;
    short id;
    COLORREF color;
    int penStyle;
    int penWidth;
    const char* name;
  } cases[] = {
      {"empty", ColorSetting(), -1, 0xFFFFFF, 0, 0, ""},
      {"values", custom, 7, 0x123456, 2, 3, "K线"},
      {"pen only", ColorSetting(0x0000FF, 2, 1), -1, 0x0000FF, 2, 1, ""},
      {"copy", ColorSetting(custom), 7, 0x123456, 2, 3, "K线"},
      {"copy of null", ColorSetting(static_cast<const ColorSetting*>(nullptr)), -1, 0xFFFF00, 1, 1, ""},
      {"copy of item", ColorSetting(&custom), 7, 0x123456, 2, 3, "K线"},
      {"line pen", FormulaLine().pen, -1, 0xFFFFFF, 0, 0, ""},
      {"label pen", ChartLabelInfo().pen, -1, 0xFFFFFF, 0, 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.id, c.item.id) << c.what;
    EXPECT_EQ(c.color, c.item.color) << c.what;
    EXPECT_EQ(c.penStyle, c.item.penStyle) << c.what;
    EXPECT_EQ(c.penWidth, c.item.penWidth) << c.what;
    EXPECT_STREQ(c.name, (LPCSTR)c.item.name) << c.what;
  }
}

TEST(FontItemTest, OwnsItsFont) {
  // The leak checker fails this when the item does not delete its font.
  CFontItem item(2001, new CFont, "标题");
  EXPECT_EQ(2001, item.id);
  EXPECT_STREQ("标题", (LPCSTR)item.name);
  // Holds no font, so destroying it covers the case with nothing to delete.
  const CFontItem empty;
  EXPECT_EQ(-1, empty.id);
  EXPECT_EQ(nullptr, empty.font);
  EXPECT_TRUE(empty.name.IsEmpty());
}

// Items without an object and objects with an empty text add nothing, so all five give two texts.
// A count of zero or less, or a null array, gives an empty text.
TEST(JoinItemTextsTest, JoinsTheObjectsTextsInOrderSkippingItemsWithout) {
  const ListTextObject a{1, 2, "上证"}, b{0, 0, ""}, c{3, 4, "A股"};
  const ListTextItem items[] = {{0, 0, &a}, {5, 6, nullptr}, {0, 0, &b}, {7, 8, &c}, {0, 0, nullptr}};
  struct Case {
    int count;
    const char* joined;
  } const cases[] = {{5, "上证A股"}, {2, "上证"}, {1, "上证"}, {0, ""}, {-1, ""}};
  for (const Case& k : cases) EXPECT_STREQ((LPCSTR)JoinItemTexts(items, k.count), k.joined) << k.count;
  EXPECT_TRUE(JoinItemTexts(nullptr, 3).IsEmpty());
}

}  // namespace
