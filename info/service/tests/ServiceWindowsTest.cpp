// The windows of the broker service on the off-screen desktop: the prompt list's ring, the report
// page's rows, the contact checks of the reservation, and the names taken from the server.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/ProgramPaths.h"
#include "info/service/DlgDownloadAttachFile.h"
#include "info/service/DlgVRZiXunInfo.h"
#include "info/service/PakPrompList.h"
#include "info/service/PakStockYjbg.h"
#include "info/service/ServiceHub.h"
#include "testing/ModalWatch.h"
#include "testing/TempFolder.h"

namespace {

class ServiceWindowsTest : public ::testing::Test {
 protected:
  // The cached program folders are dropped both before and after each test, so a test neither
  // starts on folders remembered from an earlier one nor leaves its own temporary folder
  // remembered for the next.
  void SetUp() override { ResetProgramDirCaches(); }
  void TearDown() override { ResetProgramDirCaches(); }
  platform::TempFolder folder;
};

// Builds a zeroed record whose number also sets its order: Item(3) has the time 90003 and the
// title "消息03", so it counts as newer than Item(2).
PushedInfoRecord Item(int number) {
  PushedInfoRecord record{};
  record.nItemNo = number;
  record.nDate = 20241231;
  record.nTime = 90000 + number;  // later items are newer
  snprintf(record.szPath, sizeof record.szPath, "Info\\Push\\item%d.txt", number);
  snprintf(record.szTitle, sizeof record.szTitle, "消息%02d", number);
  return record;
}

// A modal's idle goes to its owner: the list runs over a window of its own.
std::vector<std::string> ListedTitles(const CString& path) {
  CWnd owner;
  owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0);
  std::vector<std::string> titles;
  platform::ModalWatch watch(platform::ModalWatch::Ending::Close);
  // DoModal does not return until the list is closed, so the rows are read from inside the modal
  // loop. A modal of another class gives a null cast and adds no titles.
  watch.step = [&](HWND modal, const std::string&, int) {
    auto* list = dynamic_cast<CPakPrompList*>(CWnd::FromHandlePermanent(modal));
    for (int i = 0; list && i < list->List().GetItemCount(); ++i) {
      const CString text = list->List().GetItemText(i, 0);
      // The first column holds the title after two blanks; what stands before them is cut off so
      // that only titles are compared.
      titles.emplace_back((LPCSTR)text.Mid(text.Find("  ") + 2));
    }
    return false;
  };
  {
    // The inner scope ends the list's life before its owner window is destroyed.
    CPakPrompList list(&owner);
    list.SetFilePath(path);
    list.DoModal();
  }
  owner.DestroyWindow();
  return titles;
}

TEST_F(ServiceWindowsTest, ThePromptListShowsTheRingNewestFirstButTheSlotToBeWritten) {
  const CString path = folder.Windows("PrompList.dat").c_str();
  EXPECT_TRUE(ListedTitles(path).empty());
  for (int i = 1; i <= 3; ++i) ASSERT_TRUE(StorePushedRecord(path, Item(i)));
  EXPECT_EQ(ListedTitles(path), (std::vector<std::string>{"消息03", "消息02", "消息01"}));
  // After 25 stores LIST stands at 5, as 25 wraps round a ring of twenty. Titles 25 down to 7 are
  // expected, nineteen in all: item 6 is still in the ring, but its slot is the next to be
  // overwritten and is left out.
  for (int i = 4; i <= 25; ++i) ASSERT_TRUE(StorePushedRecord(path, Item(i)));
  EXPECT_EQ(GetPrivateProfileInt("PROMP", "LIST", -1, path), 5u);
  std::vector<std::string> expected;
  for (int i = 25; i >= 7; --i) expected.push_back(i < 10 ? "消息0" + std::to_string(i) : "消息" + std::to_string(i));
  EXPECT_EQ(ListedTitles(path), expected);
  // A slot cut short by hand is skipped, not read past its end.
  WritePrivateProfileString("PROMP", "10", "ABAB", path);
  EXPECT_EQ(ListedTitles(path).size(), expected.size() - 1);
}

TEST_F(ServiceWindowsTest, PushedPathsNameOnlyAnItem) {
  // Only the last path part counts, its extension goes, and punctuation is dropped from the rest:
  // "c.d.e" loses ".e" and then its dot, giving "cd", and "[sec]=v;%s" becomes "secvs". A path of
  // dots alone leaves an empty name.
  struct Case {
    const char* path;
    const char* name;
  } cases[] = {
      {"Info\\Push\\晨会纪要.txt", "晨会纪要"},
      {"Info\\Push\\..\\..\\evil.txt", "evil"},
      {"a/b/c.d.e", "cd"},
      {"x\\[sec]=v;%s.txt", "secvs"},
      {"..", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CPakPrompList::ItemNameOfPath(c.path), c.name) << c.path;
  // Unlike the item name, a file name keeps its extension. Folders and a leading dot are removed,
  // and a path with nothing left gets the stand-by name "附件".
  EXPECT_EQ(CDlgDownloadAttachFile::SafeFileName("..\\..\\Windows\\A1001.pdf"), "A1001.pdf");
  EXPECT_EQ(CDlgDownloadAttachFile::SafeFileName("/etc/.profile"), "profile");
  EXPECT_EQ(CDlgDownloadAttachFile::SafeFileName("..\\"), "附件");
}

TEST_F(ServiceWindowsTest, ReservationContactChecks) {
  struct Case {
    const char* text;
    BOOL valid;
  } telephones[] = {{"123-4567", TRUE}, {"12345", FALSE}, {"1234567a", FALSE}, {"021 5555 0000", TRUE}, {"", FALSE}},
    mails[] = {{"ab@c.cn", TRUE}, {"a@bc.cn", FALSE}, {"ab@c.c", TRUE}, {"ab@cn", FALSE}, {"ab@c.cn@d", FALSE},
               {"", FALSE}};
  for (const Case& c : telephones) EXPECT_EQ(CDlgVRZiXunInfo::IsValidTelephone(c.text), c.valid) << c.text;
  for (const Case& c : mails) EXPECT_EQ(CDlgVRZiXunInfo::IsValidMail(c.text), c.valid) << c.text;
}

// The contact labels are whole in their column and stop before their edits ("邮箱地址(EMail)" lost
// its "(EMail)").
TEST_F(ServiceWindowsTest, TheReservationLabelsAreWholeBesideTheirEdits) {
  CDlgVRZiXunInfo dialog;
  ASSERT_TRUE(dialog.Create(IDD_RESERVATION, nullptr));
  const struct {
    UINT label, edit;
  } rows[] = {{10441, IDC_RESERVATION_TEL}, {10442, IDC_RESERVATION_NAME}, {10443, IDC_RESERVATION_MAIL}};
  CClientDC dc(&dialog);
  for (const auto& row : rows) {
    CWnd* label = dialog.GetDlgItem(row.label);
    CWnd* edit = dialog.GetDlgItem(row.edit);
    ASSERT_NE(label, nullptr);
    ASSERT_NE(edit, nullptr);
    CString text;
    label->GetWindowText(text);
    // The text is measured in the label's own font, since the device context's default font would
    // give another width. The old font goes back before the context is released.
    CFont* old = dc.SelectObject(label->GetFont());
    const int width = dc.GetTextExtent(text).cx;
    dc.SelectObject(old);
    CRect labelRect, editRect;
    // Both rectangles are in screen coordinates, so their edges can be compared directly.
    label->GetWindowRect(&labelRect);
    edit->GetWindowRect(&editRect);
    EXPECT_GE(labelRect.Width(), width) << (LPCSTR)text;
    EXPECT_LE(labelRect.right, editRect.left) << (LPCSTR)text;
  }
  dialog.DestroyWindow();
}

TEST_F(ServiceWindowsTest, ReportRowsAlternateEscapeAndJoinSplitRecords) {
  folder.MakeFolder("Setting");
  // The four row fragments are written before the window is created, so they are in place whenever
  // it reads them.
  folder.Write("Setting/Style_HTML.dat",
               "[TABLE_TR]<tr c=@@@CLASS@@@>@@@CODE@@@</tr>[END][TABLE_TITLETD]<th>@@@CODE@@@</th>[END]"
               "[TABLE_CODETD]<td>@@@CODE@@@</td>[END][TABLE_HREFTD]<a h=\"@@@HREFADDRESS@@@\">@@@CODE@@@</a>[END]");
  // The window deletes itself once destroyed.
  CPakStockYjbg& window = *new CPakStockYjbg(nullptr, nullptr, 1, SW_HIDE);
  ASSERT_TRUE(window.Create(IDD_STOCK_YJBG, nullptr));
  // One record for each hard case: R1 has a quoted comma and doubled quotes, R2 breaks off and
  // goes on in the next line, R3 has an empty title, and R&4 has an id that needs encoding.
  const CString list =
      "WJ,BT,CC,PJ\r\n"
      "R1,\"a, \"\"b\"\"\",研究所,买入\r\n"
      "R2,<script>x</script>\r\n"
      ",研究所,买入\r\n"
      "R3,,x,y\r\n"
      "R&4,third,z,w\r\n";
  const CString rows = window.BuildTableRows("http://h/f?wjs=[WJ]", "", list);
  const std::string text = (LPCSTR)rows;
  // The header row has no cell for the file id and keeps its class placeholder as it is.
  EXPECT_EQ(text.find("<tr c=@@@CLASS@@@><th>标题</th>\r\n<th>出处</th>\r\n<th>评级</th>\r\n</tr>"), 0u) << text;
  // Row classes alternate by rows made, not by records read: R1 gets lb5, R2 lb6, and R&4 lb5
  // again because R3 gives no row.
  EXPECT_NE(text.find("<tr c=lb5><a h=\"http://h/f?wjs=R1&amp;ZEZOZUZIZOD&amp;R1&amp;0\">a, &quot;b&quot;</a>"), std::string::npos) << text;
  // The record split over two lines is one row; its markup is shown as text.
  EXPECT_NE(text.find("<tr c=lb6><a h=\"http://h/f?wjs=R2&amp;ZEZOZUZIZOD&amp;R2&amp;0\">&lt;script&gt;x&lt;/script&gt;</a><td>研究所</td><td>买入</td>"),
            std::string::npos) << text;
  EXPECT_EQ(text.find("<script>"), std::string::npos);
  // A record without a title gives no row; a file id is encoded into its link.
  EXPECT_NE(text.find("<tr c=lb5><a h=\"http://h/f?wjs=R%264&amp;ZEZOZUZIZOD&amp;R%264&amp;0\">third</a>"), std::string::npos) << text;
  EXPECT_EQ(window.GetRowCount(), 3);
  // The list lacks the rating column here and the title column below; either way no table is
  // built, not even a partial one.
  EXPECT_EQ(window.BuildTableRows("u", "", "WJ,BT,CC\r\nR1,t,c\r\n"), "");
  EXPECT_EQ(window.GetStatusText(), "没有相应的标题数据！");
  EXPECT_EQ(window.BuildTableRows("u", "", "WJ,CC,PJ,ZZ\r\nR1,t,c,d\r\n"), "");
  window.DestroyWindow();
}

TEST_F(ServiceWindowsTest, AReportFetchWithoutASiteSaysSo) {
  // The window deletes itself once destroyed.
  CPakStockYjbg& window = *new CPakStockYjbg(nullptr, nullptr, 1, SW_HIDE);
  ASSERT_TRUE(window.Create(IDD_STOCK_YJBG, nullptr));
  EXPECT_EQ(window.FetchReportPage(folder.Windows("page.html").c_str(), "600000,"), "");
  EXPECT_EQ(window.GetStatusText(), "获取URL失败！");
  // No site is set here either, yet the message is about the stock list: the empty list is found
  // before the address is looked up.
  EXPECT_EQ(window.FetchReportPage(folder.Windows("page.html").c_str(), ""), "");
  EXPECT_EQ(window.GetStatusText(), "获取股票列表失败！");
  window.DestroyWindow();
}

TEST_F(ServiceWindowsTest, AttachTempPathsStayInsideTheProgramFolder) {
  EXPECT_EQ(MakeAttachTempPath(0, "u"), "");
  EXPECT_EQ(MakeAttachTempPath(2, ""), "");
  // Refused arguments must leave nothing on disk, so this is checked before the first valid call
  // makes the folder.
  EXPECT_FALSE(folder.Exists("Temp"));
  // The backslashes of the user name turn into underscores, so "..\..\x" becomes the single folder
  // name ".._.._x" and cannot climb out of Temp.
  const CString path = MakeAttachTempPath(2, "..\\..\\x");
  EXPECT_EQ(path, CString(folder.Windows("Temp\\.._.._x\\2\\").c_str()));
  EXPECT_TRUE(folder.Exists("Temp/.._.._x/2"));
}

}  // namespace
