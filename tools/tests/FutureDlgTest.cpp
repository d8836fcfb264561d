// The future-bar dialog: bar dates one period on, the nearest bar, the amount's units, percentage
// steps, and a run over a two-bar chart where values and percentages follow each other and
// "下一天" appends the next trading day's bar. Figures are checked against plain arithmetic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "chartbase/PublicData.h"
#include "localdata/tests/SampleTreeFixture.h"
#include "market/MarketTable.h"
#include "market/StockFind.h"
#include "tools/FutureDlg.h"

namespace {

TEST(FutureBarDates, OnePeriodOnByKind) {
  struct Case {
    int kind;
    UINT date, next;
  } cases[] = {
      {6, 20260109, 20260112},          // Friday -> Monday
      {9, 20260105, 20260106},          // multi-day steps a trading day
      {7, 20260109, 20260116},          // a week
      {8, 20260115, 20260215},          // a month, the same day
      {4, 3601091100u, 3601091300u},    // 30 minutes: the morning's last bar, then 13:00
      {4, 3601091500u, 3601121000u},    // the day's last bar on a Friday: Monday's first
      {2, 3601091125u, 3601091300u},    // five minutes across the midday break
      {10, 3601091100u, 3601091100u},   // no rule for 180 minutes: unchanged
  };
  for (const Case& c : cases) EXPECT_EQ(NextBarDate(c.kind, c.date), c.next) << c.kind << " " << c.date;
  EXPECT_EQ(FormatBarDate(4, 3601091305u), CString("2026/1/9 13:05"));
  EXPECT_EQ(FormatBarDate(6, 20260109), CString("2026年1月9日"));
  EXPECT_EQ(FormatBarDate(10, 20260109), CString(""));
}

TEST(FutureBarDates, NearestBarIsTheSmallestDistanceAndTheEarlierOnATie) {
  std::mt19937 random(5);
  for (int round = 0; round < 50; ++round) {
    std::vector<KLineRecord> bars(1 + random() % 20);
    UINT date = 20200101;
    for (KLineRecord& b : bars) b.nTime = (int)(date += 1 + random() % 5);
    const UINT wanted = 20200101 + random() % 120;
    int expected = -1;
    UINT best = 0;
    for (size_t i = 0; i < bars.size(); ++i) {
      const UINT d = (UINT)bars[i].nTime, distance = d > wanted ? d - wanted : wanted - d;
      if (expected < 0 || distance < best) expected = (int)i, best = distance;
    }
    EXPECT_EQ(FindNearestBar(bars.data(), (int)bars.size(), wanted), expected);
  }
  EXPECT_EQ(FindNearestBar(nullptr, 0, 20200101), -1);
}

TEST(FutureBarNumbers, AmountUnitsAndPercentageSteps) {
  EXPECT_EQ(AmountUnitOf(123456789).factor, 100000000);
  EXPECT_STREQ(AmountUnitOf(123456789).label, "千亿");
  EXPECT_STREQ(AmountUnitOf(100000).label, "亿");
  EXPECT_STREQ(AmountUnitOf(99999).label, "万");
  EXPECT_STREQ(AmountUnitOf(9).label, "千");
  EXPECT_EQ(AmountLabelFactor("亿"), 100000);
  EXPECT_EQ(AmountLabelFactor("万元"), 1);
  struct Case {
    const char* text;
    BOOL up;
    const char* result;
  } cases[] = {{"5", TRUE, "5.1"}, {"12", TRUE, "12.10"}, {"+25.00", TRUE, "25.10"},
               {"0.00", FALSE, "-0.10"}, {"", TRUE, "0"}};
  for (const Case& c : cases) EXPECT_EQ(StepPercentText(c.text, c.up), CString(c.result)) << c.text;
}

// A chart's bars as the page keeps them: a bar of a known date replaces it, a later one follows.
class FakeHolder : public CFutureBarHolder {
 public:
  FakeHolder(CodeInfo code, int kind, std::vector<KLineRecord> bars) : code(code), kind(kind), bars(std::move(bars)) {}
  const CodeInfo& GetCode() const override { return code; }
  int GetPeriodKind() const override { return kind; }
  const KLineRecord* GetBars(int* count) const override {
    *count = (int)bars.size();
    return bars.data();
  }
  BOOL PutBar(const KLineRecord& bar) override {
    ++stores;
    for (KLineRecord& b : bars)
      if (b.nTime == bar.nTime) return b = bar, TRUE;
    if (bar.nTime == 0 || (!bars.empty() && (UINT)bar.nTime < (UINT)bars.back().nTime)) return FALSE;
    bars.push_back(bar);
    return TRUE;
  }
  CodeInfo code;
  int kind;
  std::vector<KLineRecord> bars;
  int stores = 0;
};

class FutureDlgTest : public SampleStoreTest {
 protected:
  void SetUp() override {
    SampleStoreTest::SetUp();
    GetPublicData()->BuildDefaultItems();
    code = SampleStockCode(0x1100, 0);
    ASSERT_NE(FindStockByCode(&code, FALSE), nullptr);
    unit = GetPriceUnitOfCode(&code);
    decimals = GetPriceDecimals(&code);
  }
  void TearDown() override {
    if (dialog && dialog->m_hWnd) dialog->DestroyWindow();
    dialog.reset();
    SampleStoreTest::TearDown();
  }
  KLineRecord Bar(int date, double close, DWORD volume, int amount) const {
    KLineRecord r{};
    r.nTime = date;
    r.nOpen = r.nHigh = r.nLow = r.nClose = (int)(close * unit + 0.5);
    r.nVolume = volume;
    r.nAmount = amount;
    r.nReserved2 = 77;
    return r;
  }
  void Open(std::vector<CFutureBarHolder*> holders) {
    dialog = std::make_unique<CFutureDlg>(holders, nullptr);
    ASSERT_TRUE(dialog->Create(IDD_FUTURE_BARS, nullptr));
  }
  // The text of an edit; a value equal to its base shows a blank in the sign's place.
  CString Text(int id) const {
    CString text;
    dialog->GetDlgItemText(id, text);
    text.TrimLeft();
    return text;
  }
  void Type(int id, LPCSTR text) { dialog->SetDlgItemText(id, text); }
  // The price text the dialog shows for a price in units.
  CString Price(int value) const {
    CString text;
    text.Format("%.*f", decimals, (double)value / unit);
    return text;
  }

  CodeInfo code{};
  int unit = 1000, decimals = 2;
  std::unique_ptr<CFutureDlg> dialog;
};

TEST_F(FutureDlgTest, ValuesAndPercentagesFollowEachOtherAgainstTheBarBefore) {
  FakeHolder chart(code, 6, {Bar(20260108, 8.00, 1000, 5000), Bar(20260109, 9.00, 1500, 123456789)});
  FakeHolder twin(code, 6, {Bar(20260109, 1.00, 1, 1)});
  Open({&chart, &twin});
  EXPECT_EQ(dialog->GetStockCount(), 1);  // the second chart of the stock is not listed
  ASSERT_EQ(dialog->GetHolder(), &chart);
  EXPECT_EQ(Text(IDC_FUTURE_DATE), CString("2026年1月9日"));
  // The amount in 千亿 with the price decimals: 123456789 / 10^8.
  EXPECT_EQ(Text(IDC_FUTURE_AMOUNT_UNIT), CString("千亿"));
  CString amount;
  amount.Format("%.*f", decimals, 123456789 / 1e8);
  EXPECT_EQ(Text(IDC_FUTURE_VALUE_FIRST + (int)FUTURE_AMOUNT), amount);
  // 9.00 against 8.00: +12.50 %.
  CString percent;
  percent.Format("+%.*f", decimals, (9.0 - 8.0) * 100 / 8.0);
  EXPECT_EQ(Text(IDC_FUTURE_PERCENT_FIRST + (int)FUTURE_CLOSE), percent);

  // Typing 10 into the close: +25.00 %; one step up: 25.10 % and the close (25.10 / 100 + 1) x 8.
  Type(IDC_FUTURE_VALUE_FIRST + (int)FUTURE_CLOSE, "10");
  percent.Format("+%.*f", decimals, 25.0);
  EXPECT_EQ(Text(IDC_FUTURE_PERCENT_FIRST + (int)FUTURE_CLOSE), percent);
  NMUPDOWN step{};
  step.hdr.hwndFrom = dialog->GetDlgItem(IDC_FUTURE_SPIN_FIRST + (int)FUTURE_CLOSE)->m_hWnd;
  step.hdr.idFrom = IDC_FUTURE_SPIN_FIRST + (int)FUTURE_CLOSE;
  step.hdr.code = UDN_DELTAPOS;
  step.iDelta = 1;
  dialog->SendMessage(WM_NOTIFY, step.hdr.idFrom, (LPARAM)&step);
  CString stepped;
  stepped.Format("%.*f", decimals, 25.1);
  EXPECT_EQ(Text(IDC_FUTURE_PERCENT_FIRST + (int)FUTURE_CLOSE), stepped);
  const int close = (int)((25.1 * 0.01 + 1) * (8 * unit) + 0.5);
  EXPECT_EQ(Text(IDC_FUTURE_VALUE_FIRST + (int)FUTURE_CLOSE), Price(close));

  // Typing 2 with the label 千亿 stores 2 x 10^8; "应用" puts the bar read from the edits.
  Type(IDC_FUTURE_VALUE_FIRST + (int)FUTURE_AMOUNT, "2");
  // The bar is read from the texts as shown.
  const int shownClose = (int)(atof(Text(IDC_FUTURE_VALUE_FIRST + (int)FUTURE_CLOSE)) * unit + 0.5);
  dialog->OnApply();
  ASSERT_EQ(chart.bars.size(), 2u);
  EXPECT_EQ(chart.bars[1].nAmount, 200000000);
  EXPECT_EQ(chart.bars[1].nClose, shownClose);
  EXPECT_EQ(chart.bars[1].nReserved2, 77);  // the further fields are carried
  EXPECT_FALSE(dialog->IsModified());
}

TEST_F(FutureDlgTest, NextBarOnTheLastBarAppendsTheNextTradingDay) {
  FakeHolder chart(code, 6, {Bar(20260108, 8.00, 1000, 5000), Bar(20260109, 9.00, 1500, 7000)});
  Open({&chart});
  const KLineRecord friday = chart.bars[1];
  dialog->OnNextBar();
  ASSERT_EQ(chart.bars.size(), 3u);
  const KLineRecord& monday = chart.bars[2];
  EXPECT_EQ(monday.nTime, 20260112);
  for (int price : {monday.nOpen, monday.nHigh, monday.nLow, monday.nClose}) EXPECT_EQ(price, friday.nClose);
  EXPECT_EQ(monday.nVolume, friday.nVolume);
  EXPECT_EQ(monday.nAmount, friday.nAmount);
  // The bar before is now Friday: every percentage 0.00.
  for (int f = 0; f < FUTURE_FIELDS; ++f) EXPECT_EQ(Text(IDC_FUTURE_PERCENT_FIRST + f), CString("0.00")) << f;
}

TEST_F(FutureDlgTest, ALoneBarIsItsOwnReferenceAndTheBarBeforeCannotBeReached) {
  FakeHolder chart(code, 6, {Bar(20260109, 9.00, 1500, 7000)});
  Open({&chart});
  for (int f = 0; f < FUTURE_FIELDS; ++f) EXPECT_EQ(Text(IDC_FUTURE_PERCENT_FIRST + f), CString("0.00")) << f;
  dialog->OnPrevBar();
  EXPECT_FALSE(dialog->GetDlgItem(IDC_FUTURE_PREV)->IsWindowEnabled());
  // A bar dated before the last one, not in the series, is refused: the chart keeps its order.
  KLineRecord early = Bar(20260101, 1.0, 1, 1);
  EXPECT_FALSE(dialog->StoreBar(early));
  ASSERT_EQ(chart.bars.size(), 1u);
}

}  // namespace
