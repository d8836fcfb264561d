// The stock intraday page's part of the page file: the ticked ETF lines and the formulas of its
// data figures come back as saved; a damaged record is refused whole and leaves the page alone.
#include <gtest/gtest.h>

#include <vector>

#include "charts/trend/CutMajorIndexTrend.h"
#include "charts/trend/CutStockTrend.h"
#include "charts/trend/tests/TrendPageFixture.h"
#include "formula/StockItemInfo.h"
#include "mfc/Archive.h"
#include "mfc/File.h"
#include "docking/tests/ArchiveBytes.h"

namespace {

class TrendPageFileTest : public TrendPageFixture {
 protected:
  void TearDown() override {
    SetPageFileFormat(m_format);
    TrendPageFixture::TearDown();
  }
  // The base's part of a page record as a page writes it, then what `write` adds.
  template <class Write>
  static std::string Record(CCutStockTrend& page, Write write) {
    struct Writer {
      CCutStockTrend& page;
      Write& write;
      void Serialize(CArchive& ar) {
        page.CCutBase::Serialize(ar);
        write(ar);
      }
    } writer{page, write};
    return StoreToBytes(writer);
  }
  static std::vector<SHORT> Ids(const CCutStockTrend& page) {
    SHORT ids[64];
    const int n = page.GetEtfLines().GetLineIds(ids, 64);
    return std::vector<SHORT>(ids, ids + n);
  }
  WORD m_format = GetPageFileFormat();
};

TEST_F(TrendPageFileTest, TheTickedEtfLinesAndTheFiguresFormulasComeBack) {
  CStockInfo* stock = Stock(3);
  ASSERT_NE(stock, nullptr);
  SetPageFileFormat(3);
  CCutStockTrend saved(nullptr, stock);
  Open(saved);
  saved.ToggleEtfLine(5);
  saved.ToggleEtfLine(12);
  const std::vector<SHORT> ticked = Ids(saved);
  ASSERT_EQ(std::count(ticked.begin(), ticked.end(), 5), 1);
  CCutStockTrend loaded(nullptr, stock);
  ASSERT_TRUE(LoadFromBytes(StoreToBytes(saved), loaded));
  EXPECT_EQ(Ids(loaded), ticked);
  // A record of version 3 naming the volume figure's formula: kept and written back as it came.
  const std::string withFormula = Record(saved, [](CArchive& ar) {
    ar << 1 << (WORD)7;
    ar << 0 << 1 << CString("VOL-TDX") << 2 << 0 << 0 << 0;
  });
  CCutStockTrend named(nullptr, stock);
  ASSERT_TRUE(LoadFromBytes(withFormula, named));
  EXPECT_EQ(named.GetFigureFormula(1), "VOL-TDX");
  EXPECT_TRUE(named.GetFigureFormula(0).IsEmpty());
  EXPECT_TRUE(named.GetEtfLines().HasLine(7));
  // Written back: the page's lines (its defaults beside the loaded one) and the same formula.
  const std::vector<SHORT> lines = Ids(named);
  EXPECT_EQ(StoreToBytes(named), Record(named, [&](CArchive& ar) {
              ar << (int)lines.size();
              for (SHORT id : lines) ar << (WORD)id;
              ar << 0 << 1 << CString("VOL-TDX") << 2 << 0 << 0 << 0;
            }));
  // Before version 3 the record ends after the lines.
  SetPageFileFormat(2);
  const std::string old = Record(saved, [](CArchive& ar) { ar << 1 << (WORD)9; });
  CCutStockTrend older(nullptr, stock);
  ASSERT_TRUE(LoadFromBytes(old, older));
  EXPECT_TRUE(older.GetEtfLines().HasLine(9));
  EXPECT_EQ(StoreToBytes(older).size(), old.size() + 2 * (Ids(older).size() - 1));
}

TEST_F(TrendPageFileTest, ADamagedRecordIsRefusedAndThePageKeepsItsLines) {
  CStockInfo* stock = Stock(3);
  SetPageFileFormat(3);
  CCutStockTrend page(nullptr, stock);
  Open(page);
  const std::vector<SHORT> before = Ids(page);
  struct Case {
    const char* what;
    void (*write)(CArchive&);
  } const cases[] = {
      {"a wild line count", [](CArchive& ar) { ar << 100000; }},
      {"a negative line count", [](CArchive& ar) { ar << -1; }},
      {"a record cut inside the lines", [](CArchive& ar) { ar << 3 << (WORD)5; }},
      {"a formula name with a separator", [](CArchive& ar) { ar << 1 << (WORD)5 << 1 << CString("A;B") << 0; }},
      {"a record cut inside the formulas", [](CArchive& ar) { ar << 0 << 0 << 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(LoadFromBytes(Record(page, c.write), page));
    EXPECT_EQ(Ids(page), before);
    EXPECT_FALSE(page.GetEtfLines().HasLine(5) && std::count(before.begin(), before.end(), 5) == 0);
  }
}

TEST_F(TrendPageFileTest, AnIndexPageKeepsOnlyItsStock) {
  const CodeInfo code = SampleIndexCode(0x1200);
  CStockInfo* index = FindStockByCode(&code, FALSE);
  ASSERT_NE(index, nullptr);
  CCutMajorIndexTrend page(nullptr, index, FALSE);
  EXPECT_EQ(StoreToBytes(page), Record(page, [](CArchive&) {}));
}

}  // namespace
