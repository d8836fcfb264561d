// The joint analysis against the sample tree's companies: the stock file read section by section,
// the column file's bytes, the share ratios against the finance values, the prices from a quote
// answer with the dialog's serial, the column commands and the sort by text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "chartbase/QvBase.h"
#include "chartbase/RequestBatch.h"
#include "companions/RecvSend/CommNotice.h"
#include "display/Desktop.h"
#include "localdata/MarketIntraday.h"
#include "localdata/tests/SampleTreeFixture.h"
#include "market/CurrentFinance.h"
#include "market/FieldValues.h"
#include "market/MarketTable.h"
#include "market/StockFind.h"
#include "tools/DlgUniteAnalysis.h"

namespace {

class UniteAnalysisTest : public SampleStoreTest {
 protected:
  // Keeps the company file's exact bytes, read in binary so that line ends survive, because cases
  // overwrite it in the shared tree.
  void SetUp() override {
    SampleStoreTest::SetUp();
    std::ifstream in(SettingPath("UniteAnalyseStock.ini"), std::ios::binary);
    companies.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // GoogleTest calls this after a failed assertion too, so a case that stops early cannot leave
  // its companies behind. The temporary stream closes at the end of the statement, and the base
  // class is torn down last, once the window is gone.
  void TearDown() override {
    // The suite's tree is shared: the companies go back as they were.
    std::ofstream(SettingPath("UniteAnalyseStock.ini"), std::ios::binary) << companies;
    if (dialog && ::IsWindow(dialog->m_hWnd)) dialog->DestroyWindow();
    platform::desktop::Pump();
    SampleStoreTest::TearDown();
  }
  // The constructor creates the window itself, so a case must write its company file before
  // calling this. A failed assertion here leaves only Open, not the calling case.
  void Open() {
    dialog = new CDlgUniteAnalysis(nullptr);
    ASSERT_TRUE(::IsWindow(dialog->m_hWnd));
  }
  std::string SettingPath(const char* name) const { return Folder().LinuxPath() + "/Setting/" + name; }
  CDlgUniteAnalysis* dialog = nullptr;
  std::string companies;
};

TEST_F(UniteAnalysisTest, CompaniesAreReadSectionBySectionUntilOneHasNoMember) {
  Open();
  // The sample file's four companies; the first has an A and an H share but no B share, which
  // later cases rely on.
  ASSERT_EQ(dialog->GetItemCount(), 4);
  const UniteStockItem* first = dialog->GetItem(0);
  ASSERT_TRUE(first->A && first->H);
  EXPECT_EQ(first->B, nullptr);
  EXPECT_EQ(GetStockCodeText(first->A), CString("600000"));
  EXPECT_EQ(GetStockCodeText(first->H).Left(5), CString("00005"));
  dialog->DestroyWindow();

  // [0] has a type without its code: nothing is read, even with a full [1].
  std::ofstream(SettingPath("UniteAnalyseStock.ini"), std::ios::binary)
      << "[0]\r\nA-Type=4353\r\nA-Code=\r\n[1]\r\nA-Type=4353\r\nA-Code=600001\r\n";
  Open();
  EXPECT_EQ(dialog->GetItemCount(), 0);
  EXPECT_EQ(dialog->GetList().GetItemCount(), 0);
  dialog->DestroyWindow();
  // A code no market has gives the default stock.
  std::ofstream(SettingPath("UniteAnalyseStock.ini"), std::ios::binary) << "[0]\r\nB-Type=4354\r\nB-Code=900999  \r\n";
  Open();
  // A B share alone is enough to make a company, and an unknown code does not end the reading.
  ASSERT_EQ(dialog->GetItemCount(), 1);
  ASSERT_NE(dialog->GetItem(0)->B, nullptr);
  EXPECT_EQ(GetStockCodeText(dialog->GetItem(0)->B), CString("000001"));
}

TEST_F(UniteAnalysisTest, EveryRunStartsFromTheTwelveDefaultColumnsWrittenAsAnArchive) {
  Open();
  ASSERT_EQ(dialog->GetColumnCount(), 12);
  std::ifstream in(SettingPath("UniteAnalyseColName.def"), std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The least the checks below need: a 4-byte count, a 2-byte id, a length byte and seven bytes of
  // title.
  ASSERT_GE(bytes.size(), 4u + 2 + 1 + 7);
  int n;
  memcpy(&n, bytes.data(), 4);
  EXPECT_EQ(n, 12);
  SHORT id;
  memcpy(&id, &bytes[4], 2);
  EXPECT_EQ(id, 11224);
  // One byte for the letter and two for each of the three characters: 1 + 3 x 2 = 7. The literal
  // below matches only while the compiler stores strings in GBK.
  EXPECT_EQ(bytes[6], 7);  // "A股名称" in GBK
  EXPECT_EQ(std::string(&bytes[7], 7), std::string("A股名称"));
  // A deleted column is saved at the close, and the next run has all twelve again.
  dialog->SetCurrentColumn(0);
  dialog->OnColumnCommand(UNITE_COLUMN_DELETE);
  EXPECT_EQ(dialog->GetColumnCount(), 11);
  // Cancelling saves the columns and hides the window but does not destroy it, hence the
  // DestroyWindow after the file is read.
  dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
  EXPECT_FALSE(dialog->IsWindowVisible());
  std::ifstream saved(SettingPath("UniteAnalyseColName.def"), std::ios::binary);
  saved.read(reinterpret_cast<char*>(&n), 4);
  EXPECT_EQ(n, 11);
  dialog->DestroyWindow();
  // The file now holds eleven columns, so twelve here shows that the saved set is not taken over.
  Open();
  EXPECT_EQ(dialog->GetColumnCount(), 12);
}

TEST_F(UniteAnalysisTest, ShareRatiosAndCapitalComeFromTheAShareFinanceValues) {
  Open();
  // Columns are looked up by id, so the case does not depend on their default positions.
  int ratioColumn = -1, totalColumn = -1, nameColumn = -1;
  for (int c = 0; c < dialog->GetColumnCount(); ++c) {
    if (dialog->GetColumn(c)->id == 11228) ratioColumn = c;
    if (dialog->GetColumn(c)->id == UNITE_TOTAL_SHARES) totalColumn = c;
    if (dialog->GetColumn(c)->id == 11252) nameColumn = c;
  }
  ASSERT_GE(ratioColumn, 0);
  for (int r = 0; r < dialog->GetItemCount(); ++r) {
    const UniteStockItem* item = dialog->GetItem(r);
    CodeInfo code;
    CopyCodeOfStock(&code, item->A);
    const CurrentFinance* finance = FindFinanceRecordOfCode(&code);
    // Checked before the finance record is looked at: the H share's name must be there even when
    // the A share has no record.
    EXPECT_EQ(dialog->GetRow(r)->texts[nameColumn], GetStockNameText(item->H));
    // Missing finance values leave the cell blank; 0.00% is for a record whose total is zero.
    if (!finance) {
      EXPECT_TRUE(dialog->GetRow(r)->texts[ratioColumn].IsEmpty());
      continue;
    }
    // The ratio is tradable over total shares: 25 of 100 would show as "25.00%".
    const double total = GetExtraFieldValue(finance, 11151), tradable = GetExtraFieldValue(finance, 11157);
    CString want;
    want.Format("%2.2f%%", total > 0 ? tradable / total * 100 : 0.0);
    EXPECT_EQ(dialog->GetRow(r)->texts[ratioColumn], want);
    want.Format("%f", total);
    EXPECT_EQ(dialog->GetRow(r)->texts[totalColumn], want);
    // The row's stored text and the cell in the list control must agree.
    EXPECT_EQ(dialog->GetList().GetItemText(r, ratioColumn), dialog->GetRow(r)->texts[ratioColumn]);
  }
}

TEST_F(UniteAnalysisTest, PricesComeFromTheAnswerToItsOwnRequest) {
  Open();
  CByteArray request;
  dialog->BuildQuoteRequest(request);
  const int n = dialog->GetItemCount();
  // Each company takes three 8-byte codes in the order A, B, H, so four companies give 28 + 96 =
  // 124 bytes. A missing member keeps its place as zeros and is still counted, hence 3 * n below.
  ASSERT_EQ(request.GetSize(), 28 + 24 * n);
  SHORT count;
  memcpy(&count, request.GetData() + 16, 2);
  EXPECT_EQ(count, 3 * n);
  EXPECT_EQ(memcmp(request.GetData() + 20 + 8, std::vector<BYTE>(8, 0).data(), 8), 0);  // no B share
  // An answer of the A and H shares of the first company, priced in their own units.
  const UniteStockItem* item = dialog->GetItem(0);
  // The answer's head is 20 bytes: type at 0, serial at 2, record count at 16. The records follow
  // it without gaps.
  std::vector<BYTE> answer(20, 0);
  const WORD type = 0x0201;
  memcpy(answer.data(), &type, 2);
  answer[2] = 0x55;
  const double prices[] = {12.5, 48.25};
  CStockInfo* members[] = {item->A, item->H};
  for (int k = 0; k < 2; ++k) {
    BYTE probe[8];
    CopyCodeOfStock(reinterpret_cast<CodeInfo*>(probe), members[k]);
    // The record size depends on the stock's code; it must reach 48 for the 4-byte price at 44 to
    // fit.
    std::vector<BYTE> record(GetQuoteRecordSize(probe), 0);
    ASSERT_GE(record.size(), 48u);
    memcpy(record.data(), probe, 8);
    // Prices travel as whole numbers of the stock's own unit: with a unit of 100, 12.5 becomes
    // 1250. Adding 0.5 rounds to nearest, which works for positive prices.
    const int latest = (int)(prices[k] * GetPriceUnitOfCode(reinterpret_cast<CodeInfo*>(probe)) + 0.5);
    memcpy(&record[44], &latest, 4);
    answer.insert(answer.end(), record.begin(), record.end());
  }
  const int records = 2;
  memcpy(&answer[16], &records, 4);
  // Filled in after the last insert, because growing the vector may move its bytes. The later
  // change of answer[2] is made in place, so the same notice carries it.
  CommNotice notice{};
  notice.nStage = 4;
  notice.nTotal = notice.nReceived = (int)answer.size();
  notice.pData = answer.data();
  EXPECT_EQ(dialog->OnCommData(0, (LPARAM)&notice), 0);  // not the dialog's serial
  dialog->RequestQuotes();
  // Taken right after RequestQuotes, so it is the serial the dialog is now waiting for.
  answer[2] = (BYTE)NextRequestSerial(0);
  EXPECT_EQ(dialog->OnCommData(0, (LPARAM)&notice), 1);
  // Gives a column's position by id. The -1 for an absent id is no valid index into texts, so only
  // ids among the columns shown may be asked for.
  auto column = [&](int id) {
    for (int c = 0; c < dialog->GetColumnCount(); ++c)
      if (dialog->GetColumn(c)->id == id) return c;
    return -1;
  };
  EXPECT_EQ(dialog->GetRow(0)->texts[column(11225)], CString("12.50"));
  EXPECT_EQ(dialog->GetRow(0)->texts[column(11253)], CString("48.25"));
  CString ratio;
  // The plain quotient of both prices, without any currency conversion: 12.5 / 48.25 gives
  // "0.259".
  ratio.Format("%.3f", 12.5 / 48.25);
  EXPECT_EQ(dialog->GetRow(0)->texts[column(UNITE_A_OVER_H)], ratio);
  EXPECT_TRUE(dialog->GetRow(0)->texts[column(UNITE_A_OVER_B)].IsEmpty());  // no B share
}

TEST_F(UniteAnalysisTest, ColumnCommandsReplaceAppendAndDeleteAndHeadersSortByText) {
  Open();
  dialog->SetCurrentColumn(0);
  dialog->OnColumnCommand(11223);  // A股代码 in place of the A name
  EXPECT_EQ(dialog->GetColumn(0)->id, 11223);
  EXPECT_EQ(dialog->GetList().GetItemText(0, 0), CString("600000"));
  // An index equal to the column count stands past the last column, so the command appends instead
  // of replacing.
  dialog->SetCurrentColumn(dialog->GetColumnCount());
  dialog->OnColumnCommand(11251);  // appended: H股代码
  ASSERT_EQ(dialog->GetColumnCount(), 13);
  EXPECT_EQ(dialog->GetColumn(12)->title, CString("H股代码"));
  EXPECT_EQ(dialog->GetRow(1)->texts[12].Left(5), CString("00941"));
  dialog->SetCurrentColumn(1);
  dialog->OnColumnCommand(11224);  // a price column becomes the name: names are computed
  EXPECT_EQ(dialog->GetRow(0)->texts[1], GetStockNameText(dialog->GetItem(0)->A));

  // Three clicks on the code column: descending, ascending, descending by text.
  auto order = [&]() {
    // Read from the list control, since the order on display is what is tested.
    std::vector<std::string> codes;
    for (int r = 0; r < dialog->GetList().GetItemCount(); ++r) codes.push_back((LPCSTR)dialog->GetList().GetItemText(r, 0));
    return codes;
  };
  // Stands in for a real header click: the control's handle and id, the notification code and, in
  // iSubItem, the clicked column.
  NMLISTVIEW click{};
  click.hdr.hwndFrom = dialog->GetList().m_hWnd;
  click.hdr.idFrom = IDC_UNITE_LIST;
  click.hdr.code = LVN_COLUMNCLICK;
  click.iSubItem = 0;
  for (bool descending : {true, false, true}) {
    dialog->SendMessage(WM_NOTIFY, IDC_UNITE_LIST, (LPARAM)&click);
    std::vector<std::string> codes = order(), sorted = codes;
    // Codes are compared as text; expecting exact equality also catches a row lost or doubled by
    // sorting.
    std::sort(sorted.begin(), sorted.end());
    if (descending) std::reverse(sorted.begin(), sorted.end());
    EXPECT_EQ(codes, sorted);
  }
  // Deleting every column leaves an empty list.
  while (dialog->GetColumnCount() > 0) {
    // The remaining columns move down after each deletion, so column 0 is there until none is
    // left.
    dialog->SetCurrentColumn(0);
    dialog->OnColumnCommand(UNITE_COLUMN_DELETE);
  }
  EXPECT_EQ(dialog->GetList().GetItemCount(), 0);
}

// The ids run in groups of 14 for A, B and H from 11223, 11237 and 11251. So 11242 is the B
// group's start plus 5, just as 11228 is the A ratio at 11223 + 5, and 11264 ends the H group. The
// joint columns follow, then the delete command; the id after it has an empty name.
TEST(UniteColumnNames, FollowTheClassPrefixAndTheColumnOfItsGroup) {
  const struct {
    int id;
    const char* name;
  } cases[] = {{11223, "A股代码"},     {11242, "B股流通盘比例"}, {11264, "H股流通盘市值"}, {11265, "A股/B股价格"},
               {11270, "净资产收益率%"}, {11271, "删除..."},       {11272, ""}};
  for (const auto& c : cases) EXPECT_EQ(UniteColumnName(c.id), CString(c.name)) << c.id;
}

}  // namespace
