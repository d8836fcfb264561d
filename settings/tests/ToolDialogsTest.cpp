// The A/H comparison, the arbitrage formula and the server bar editor on small fixtures: which
// lines of the comparison file count, the request the list sends, prices taken from a quote
// answer and the differences against a plain computation; the formula text of each method and
// data item and the refused expressions; the edited bar's numbers and the refused texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "chartbase/QvBase.h"
#include "display/Desktop.h"
#include "market/tests/MarketFixture.h"
#include "settings/Stock2HKDlg.h"
#include "settings/TLFXdlg.h"
#include "settings/UpdatePanHouData.h"
#include "formula/Expression.h"
#include "settings/tests/DialogFixture.h"
#include "settings/tests/ModalSteps.h"

namespace {

// Tests three tools at two levels: their plain functions are called directly, and the dialogs are
// run modally with scripted clicks. The comparison tests follow one path, from the text of code
// pairs to pair records, from those to a quote request, and from an answer back into the prices of
// the pairs. This fixture supplies the two small markets in which the codes are looked up, so a
// code missing here is unknown to the parser. The formula and bar functions need no market and are
// tested without a fixture.
struct AHComparisonTest : MarketTest {
  void SetUp() override {
    MarketTest::SetUp();
    // 600005 is a known stock that ends up in no pair. It stands in a line whose other code is
    // unknown, and in a quote record that must match nothing.
    AddTestMarket(0x1100, {MakeTypeEntry("A股", 0x1101, 0, 3)},
                  {{0x1101, "600000", "浦发银行", "PFYH", 0}, {0x1101, "600003", "东北高速", "DBGS", 0},
                   {0x1101, "600005", "武钢股份", "WGGF", 0}});
    AddTestMarket(0x2100, {MakeTypeEntry("主板", 0x2101, 0, 2)},
                  {{0x2101, "00005", "汇丰控股", "HFKG", 0}, {0x2101, "00388", "香港交易所", "XGJYS", 0}});
  }
};

// The dialog's pairs, reachable for the answer walk without a page frame.
struct OpenAHDialog : CStock2HKDlg {
  using CStock2HKDlg::m_pairs;
};

TEST_F(AHComparisonTest, OnlyLinesWithTwoKnownCodesBecomeRows) {
  std::vector<AHPairRecord> pairs;
  // The first two lines count, the second in spite of the blanks round its comma. The others fall
  // out: 00700 is in no market here, 600009 has no partner, one line is empty and the last has no
  // first code.
  const int kept = ParseHACompareText("600000,00005\r\n600003 , 00388\r\n600005,00700\r\n600009\r\n\r\n,00005\r\n", pairs);
  ASSERT_EQ(kept, 2);
  EXPECT_EQ(GetCodeText(&pairs[0].a.m_code).Trim(), "600000");
  EXPECT_EQ(GetCodeText(&pairs[0].h.m_code).Trim(), "00005");
  // The text holds bare codes; the market type is filled in from the market where the code was
  // found, the first column giving the A side.
  EXPECT_EQ(pairs[0].a.m_code.wMarketType, 0x1101);
  EXPECT_EQ(pairs[1].h.m_code.wMarketType, 0x2101);
  EXPECT_EQ(pairs[1].a.GetName(), "东北高速");
  // A price of 0 means not known yet, and FormatAHDifference shows nothing for it.
  EXPECT_EQ(pairs[0].aPrice, 0.0f);
}

TEST_F(AHComparisonTest, TheQuoteRequestsNameOneSideEach) {
  std::vector<AHPairRecord> pairs;
  ASSERT_EQ(ParseHACompareText("600000,00005\r\n600003,00388\r\n", pairs), 2);
  for (BOOL hSide : {FALSE, TRUE}) {
    const std::vector<BYTE> request = BuildAHQuoteRequest(pairs, hSide, 0x5A, 0x01020304);
    // The codes start at byte 20 with 8 bytes each, and 8 more bytes close the request: 20 + 2 * 8
    // + 8 = 44 for two pairs.
    ASSERT_EQ(request.size(), 28u + 8 * 2);
    WORD type;
    DWORD requester;
    SHORT count;
    memcpy(&type, request.data(), 2);
    memcpy(&requester, request.data() + 4, 4);
    memcpy(&count, request.data() + 16, 2);
    EXPECT_EQ(type, 0x0201);
    EXPECT_EQ(request[2], 0x5A);
    EXPECT_EQ(requester, 0x01020304u);
    EXPECT_EQ(count, 2);
    for (int i = 0; i < 2; ++i) {
      // Both requests go through the pairs in the same order and differ just in the side they
      // name.
      const CodeInfo& want = hSide ? pairs[i].h.m_code : pairs[i].a.m_code;
      EXPECT_EQ(memcmp(request.data() + 20 + 8 * i, &want, 8), 0) << hSide << i;
    }
    // The closing 8 bytes, 36 to 43 here, must be zero.
    for (size_t at = request.size() - 8; at < request.size(); ++at) EXPECT_EQ(request[at], 0) << at;
  }
}

TEST_F(AHComparisonTest, AnswerPricesFillTheirSideAndTheDifferencesFollow) {
  OpenAHDialog dialog;
  // The pairs are parsed straight into the dialog object; no window is created, as the answer walk
  // works on the records alone.
  ASSERT_EQ(ParseHACompareText("600000,00005\r\n600003,00388\r\n", dialog.m_pairs), 2);
  // A quote answer: four records, one of a stock that is in no pair.
  struct Quote {
    WORD type;
    const char* code;
    int price;
  } const quotes[] = {{0x1101, "600000", 10250}, {0x2101, "00005", 66400}, {0x1101, "600005", 5000},
                      {0x2101, "00388", 290000}};
  // Of the 20 header bytes just the kind at 0 and the count at 16 are set; the records follow
  // directly.
  std::vector<BYTE> answer(20, 0);
  const WORD kind = 0x0201;
  memcpy(answer.data(), &kind, 2);
  const int count = (int)std::size(quotes);
  memcpy(answer.data() + 16, &count, 4);
  for (const Quote& q : quotes) {
    CodeInfo code;
    FillCode(code, q.type, q.code);
    std::vector<BYTE> record(44 + 4, 0);
    memcpy(record.data(), &code, sizeof code);
    // The length of a record is worked out from the code at its start, so the code is copied in
    // before the size is asked for, and the price goes in after the resize.
    record.resize((size_t)GetQuoteRecordSize(record.data()), 0);
    memcpy(record.data() + 44, &q.price, 4);
    answer.insert(answer.end(), record.begin(), record.end());
  }
  // Four records give three hits, because 600005 belongs to no pair. Prices arrive in thousandths:
  // 10250 becomes 10.25.
  EXPECT_EQ(dialog.ApplyQuoteAnswer(answer.data(), (int)answer.size()), 3);
  EXPECT_FLOAT_EQ(dialog.m_pairs[0].aPrice, 10.25f);
  EXPECT_FLOAT_EQ(dialog.m_pairs[0].hPrice, 66.4f);
  EXPECT_FLOAT_EQ(dialog.m_pairs[1].aPrice, 0.0f);  // no A price yet
  EXPECT_FLOAT_EQ(dialog.m_pairs[1].hPrice, 290.0f);
  // A record cut short ends the walk without reading past the bytes received.
  AHPairRecord& second = dialog.m_pairs[1];
  // Ten bytes less leave the last record, that of 00388, incomplete while the count in the header
  // still says four.
  std::vector<BYTE> cut(answer.begin(), answer.end() - 10);
  // Cleared first, so that a price found afterwards could come from this second walk alone.
  second.hPrice = 0;
  dialog.ApplyQuoteAnswer(cut.data(), (int)cut.size());
  EXPECT_FLOAT_EQ(second.hPrice, 0.0f);
}

// With no pair to show (no page frame, so no file read) the list stays empty and the line under it
// says why, naming the file the pairs come from.
TEST_F(AHComparisonTest, AnEmptyListSaysWhyInWords) {
  // The modal loop idles through its owner, where the steps run.
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                             CRect(0, 0, 400, 300), nullptr, 0));
  CStock2HKDlg dialog(&owner, nullptr);
  CString note;
  // Starts at -1, so that the 0 expected below must have come from the list itself.
  int rows = -1;
  ModalSteps<CStock2HKDlg>().Run(dialog, {[&](CStock2HKDlg& d) {
                                   d.GetDlgItemText(IDC_STOCK_2HK_NOTE, note);
                                   rows = (int)d.SendDlgItemMessage(IDC_STOCK_2HK_LIST, LVM_GETITEMCOUNT, 0, 0);
                                 }});
  owner.DestroyWindow();
  EXPECT_EQ(rows, 0);
  // The file name is all that is looked for; the wording round it is free to change.
  EXPECT_NE(note.Find("HACompare.txt"), -1) << (LPCSTR)note;
}

TEST(AHDifference, BothPricesGiveTheDifferenceAndItsPercentOfTheAPrice) {
  const struct {
    float a, h;
  } cases[] = {{10.0f, 12.5f}, {8.0f, 6.0f}, {3.33f, 3.33f}, {0.0f, 5.0f}, {5.0f, 0.0f}};
  for (const auto& c : cases) {
    CString difference, percent;
    const BOOL shown = FormatAHDifference(c.a, c.h, difference, percent);
    // Zero on either side means no price, and then both texts must be empty. Otherwise 10 and 12.5
    // give 2.50 and 25.00, and 8 and 6 give -2.00 and -25.00.
    if (c.a == 0 || c.h == 0) {
      EXPECT_FALSE(shown);
      EXPECT_TRUE(difference.IsEmpty() && percent.IsEmpty());
      continue;
    }
    char wantDifference[32], wantPercent[32];
    // The floats are widened to double before the subtraction; rounding a float difference instead
    // could change the last digit shown.
    std::snprintf(wantDifference, sizeof wantDifference, "%.2f", (double)c.h - (double)c.a);
    std::snprintf(wantPercent, sizeof wantPercent, "%.2f", ((double)c.h - (double)c.a) * 100.0 / (double)c.a);
    EXPECT_TRUE(shown);
    EXPECT_EQ(difference, wantDifference) << c.a << " " << c.h;
    EXPECT_EQ(percent, wantPercent) << c.a << " " << c.h;
  }
}

TEST(ArbitrageFormula, TheMethodPutsTheDrawingStyleOnTheInstrumentsOrOnTheResult) {
  ArbitrageFormulaInput input;
  input.code1 = "600000";
  input.code2 = "600003";
  // An untouched input means the close price, the operator "-" and the bare expressions d1 and d2.
  // The style number then follows each instrument's line.
  EXPECT_EQ(BuildArbitrageFormula(input, nullptr),
            "d1:\"600000$close\",1073807360;\r\nd2:\"600003$close\",1073807360;\r\n计算结果:d1-d2;\r\n");
  // With overlay set the style number moves from the two instrument lines to the result line.
  // Expression, operator and second expression are joined as they stand, giving d1*100/d2.
  input.overlay = TRUE;
  input.item = 2;
  input.op = "/";
  input.expression1 = "d1*100";
  EXPECT_EQ(BuildArbitrageFormula(input, nullptr),
            "d1:\"600000$HIGH\";\r\nd2:\"600003$HIGH\";\r\n计算结果:d1*100/d2,1073807360;\r\n");
  const struct {
    int item;
    const char* word;
  } items[] = {{0, "open"}, {1, "close"}, {2, "HIGH"}, {3, "low"}};
  // The search is case sensitive, so HIGH must stay in capitals and the other three words in small
  // letters.
  for (const auto& i : items) {
    input.item = i.item;
    EXPECT_NE(BuildArbitrageFormula(input, nullptr).Find(CString("600000$") + i.word), -1) << i.word;
  }
}

TEST(ArbitrageFormula, AnExpressionWithoutItsVariableIsRefused) {
  ArbitrageFormulaInput input;
  input.code1 = "600000";
  input.code2 = "600003";
  const struct {
    const char* e1;
    const char* e2;
    const char* error;
  } cases[] = {{"x1", "d2", "请使用默认的变量名d1！"}, {"d1", "d1", "请使用默认的变量名d2！"}, {"2*d1", "d2/2", ""}};
  // The variable may stand anywhere in its expression, so 2*d1 and d2/2 pass. The text is empty
  // exactly when an error is expected, and the error is empty on success.
  for (const auto& c : cases) {
    input.expression1 = c.e1;
    input.expression2 = c.e2;
    CString error;
    const CString text = BuildArbitrageFormula(input, &error);
    EXPECT_EQ(text.IsEmpty(), *c.error != 0) << c.e1 << " " << c.e2;
    EXPECT_EQ(error, c.error) << c.e1 << " " << c.e2;
  }
}

TEST(ServerBarEdit, TheEditedTextsBecomeOneBarInPriceUnits) {
  // The order is fixed: day, open, high, low, close, volume, amount.
  const CString texts[7] = {"20060412", "12.34", "12.5", "12.01", "12.40", "120000", "1234567.8"};
  KLineRecord bar;
  ASSERT_TRUE(ParseEditedBar(texts, 1000, bar, nullptr));
  EXPECT_EQ(bar.nTime, 20060412);
  // Prices in thousandths, rounded as a person reads 12.34 (not 12339).
  EXPECT_EQ(bar.nOpen, (int)std::llround(12.34 * 1000));
  EXPECT_EQ(bar.nOpen, 12340);
  EXPECT_EQ(bar.nHigh, 12500);
  EXPECT_EQ(bar.nLow, 12010);
  EXPECT_EQ(bar.nClose, 12400);
  EXPECT_EQ(bar.nVolume, 120000u);
  // The amount is kept in thousands and rounded: 1234567.8 becomes 1234.5678 and then 1235.
  EXPECT_EQ(bar.nAmount, (int)std::llround(1234567.8 * 0.001));
  EXPECT_EQ(bar.nNetValue, 0);
  // The second argument is the number of price units in 1.00, so with 100 the same 12.34 becomes
  // 1234.
  ASSERT_TRUE(ParseEditedBar(texts, 100, bar, nullptr));
  EXPECT_EQ(bar.nOpen, 1234);
}

TEST(ServerBarEdit, ATextThatIsNoDayOrNoNumberNamesItsEdit) {
  const struct {
    // This is the index into the seven texts, so each row pairs the spoiled text with the control
    // expected to be named.
    int field;
    const char* text;
    UINT control;
  } cases[] = {{0, "20060231", IDC_PANHOU_DATE}, {0, "2006041", IDC_PANHOU_DATE}, {0, "", IDC_PANHOU_DATE},
               {2, "12,5", IDC_PANHOU_HIGH},     {4, "-1", IDC_PANHOU_CLOSE},   {5, "1e30", IDC_PANHOU_VOLUME},
               {6, "abc", IDC_PANHOU_AMOUNT}};
  for (const auto& c : cases) {
    // Every case starts from texts that parse, with a real leap day, and spoils just one. The
    // control reported can then be for no other reason.
    CString texts[7] = {"20080229", "1", "1", "1", "1", "1", "1"};
    KLineRecord bar;
    ASSERT_TRUE(ParseEditedBar(texts, 1000, bar, nullptr));
    texts[c.field] = c.text;
    UINT bad = 0;
    EXPECT_FALSE(ParseEditedBar(texts, 1000, bar, &bad)) << c.text;
    EXPECT_EQ(bad, c.control) << c.text;
  }
}

using ServerBarEditTest = ColumnDialogTest;
using PanHouSteps = ModalSteps<CUpdatePanHouData>;

TEST_F(ServerBarEditTest, SendingWithoutAStockOnlyMovesTheFocusAndClearEmptiesEveryEdit) {
  CUpdatePanHouData dialog(nullptr, 111, &owner);
  bool focusOnCode = false, stayed = false;
  CString date;
  // A refused Send leaves the window open, so the same step can go on to try Clear. IDCANCEL comes
  // from the end of the run, not from Send.
  const INT_PTR result = PanHouSteps().Run(dialog, {[&](CUpdatePanHouData& d) {
                                                      d.SetDlgItemText(IDC_PANHOU_DATE, "20060412");
                                                      // A picture of the editor for the eye, where the run keeps them.
                                                      if (const char* out = std::getenv("QV_TEST_OUTPUT"))
                                                        platform::desktop::SaveWindowPng(
                                                            d.m_hWnd, (std::string(out) + "/server-bar-edit.png").c_str());
                                                      // The focus is put elsewhere first, so that finding
                                                      // it on the code edit proves Send moved it there.
                                                      d.GetDlgItem(IDC_PANHOU_OPEN)->SetFocus();
                                                      PanHouSteps::Click(d, IDC_PANHOU_SEND);
                                                      focusOnCode = ::GetFocus() == d.GetDlgItem(IDC_PANHOU_CODE)->m_hWnd;
                                                      stayed = ::IsWindow(d.m_hWnd) != FALSE;
                                                      PanHouSteps::Click(d, IDC_PANHOU_CLEAR);
                                                      // The date is the edit filled at the start of the
                                                      // step, so an empty text here is the work of Clear.
                                                      d.GetDlgItemText(IDC_PANHOU_DATE, date);
                                                    }});
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_TRUE(focusOnCode);
  EXPECT_TRUE(stayed);
  EXPECT_TRUE(date.IsEmpty());
  EXPECT_EQ(dialog.GetKind(), 111);
}

using ArbitrageDialogTest = ColumnDialogTest;
using TLFXSteps = ModalSteps<CTLFXdlg>;

TEST_F(ArbitrageDialogTest, OkAsksForBothInstrumentsThenForTheFormula) {
  CTLFXdlg dialog(&owner);
  CString op, expression1;
  bool closeChecked = false, arbitrageChecked = false;
  // One step can press OK twice because both refusals keep the dialog open: the first stops at the
  // missing codes, the second gets past them to the formula lookup.
  const INT_PTR result = TLFXSteps().Run(dialog, {[&](CTLFXdlg& d) {
                                                   d.GetDlgItemText(IDC_TLFX_OPERATOR, op);
                                                   d.GetDlgItemText(IDC_TLFX_EXPRESSION1, expression1);
                                                   closeChecked = d.IsDlgButtonChecked(IDC_TLFX_CLOSE) == BST_CHECKED;
                                                   arbitrageChecked = d.IsDlgButtonChecked(IDC_TLFX_ARBITRAGE) == BST_CHECKED;
                                                   TLFXSteps::Click(d, IDOK);
                                                   // The records are zeroed first, since memcpy brings
                                                   // just the six characters of the code and no
                                                   // terminator.
                                                   CodeInfo a{}, b{};
                                                   a.wMarketType = b.wMarketType = 0x1101;
                                                   memcpy(a.szCode, "600000", 6);
                                                   memcpy(b.szCode, "600003", 6);
                                                   d.SetInstrument(0, a);
                                                   d.SetInstrument(1, b);
                                                   TLFXSteps::Click(d, IDOK);
                                                 }});
  // Neither OK closed the dialog; an accepted one would have ended it with something other than
  // IDCANCEL.
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(op, "-");
  EXPECT_EQ(expression1, "d1");
  EXPECT_TRUE(closeChecked);
  EXPECT_TRUE(arbitrageChecked);
  // Without the formula "TLFX" in the library the dialog says so and stays.
  ASSERT_EQ(host.asked.size(), 2u);
  EXPECT_EQ(host.asked[0], "必须选择代码！");
  EXPECT_EQ(host.asked[1], "套利分析公式没有定义！");
}

}  // namespace
