// The information manager's item files, the index page's lines, the commentary settings page and
// the external library page.
#include <gtest/gtest.h>

#include <string>

#include "foundation/IniAccess.h"
#include "foundation/InfoRecords.h"
#include "foundation/ProgramPaths.h"
#include "info/browse/DlgInfoManage.h"
#include "info/browse/DlgRealTimeInfoSetting.h"
#include "info/browse/ViewExternDllPage.h"
#include "info/browse/ViewInfoIndex.h"
#include "testing/TempFolder.h"
#include "foundation/TextRoutines.h"

namespace {

// Gives the raw bytes of one item as they lie in a file, 256 of them, so that tests can join items
// into a file image. The time goes into nKey2.
std::string Title(int date, int time, const char* title) {
  InfoItem item{};
  item.nDate = date;
  item.nKey2 = time;
  CopyZeroPadded(item.szTitle, title, sizeof item.szTitle);
  return std::string(reinterpret_cast<const char*>(&item), sizeof item);
}

// Gives the raw bytes of the longer record, which adds a security code and a link to the item. The
// code is copied as 6 bytes without a terminator.
std::string Record(int date, const char* title) {
  InfoItemRecord record{};
  record.item.nDate = date;
  strncpy(record.item.szTitle, title, sizeof record.item.szTitle);
  record.code.wMarketType = 0x1101;
  memcpy(record.code.szCode, "600000", 6);
  strcpy(record.szLink, "a;b;c;d");
  return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

class InfoWindowsTest : public ::testing::Test {
 protected:
  InfoWindowsTest() : app("Merowlind") {
    // The program folder is moved to the temporary one before any settings path is built, so the
    // tests do not touch the real settings.
    ResetProgramDirCaches(folder.WindowsPath().c_str());
    folder.MakeFolder("Setting");
    // CWinApp frees its profile name when it is destroyed, so the old name is freed here and the
    // new one must come from _strdup, not from a literal.
    free((void*)app.m_pszProfileName);
    app.m_pszProfileName = _strdup(folder.Windows("Setting\\Merowlind.ini").c_str());
    parent.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, CRect(0, 0, 800, 600), nullptr, 0);
  }
  // The window is destroyed in the destructor's body, while the application object and the folder
  // still exist; members go only after the body has run.
  ~InfoWindowsTest() override { parent.DestroyWindow(); }
  platform::TempFolder folder;
  CWinApp app;
  CWnd parent;
};

TEST_F(InfoWindowsTest, TheManagerReadsEachItemFileLayoutByItsLength) {
  // A file is told apart by its length alone. Three items behind a 16-byte head make 784 bytes and
  // come back as separate titles, with no item block. The 32 full records come back as one block.
  // A length of 300 fits neither layout and gives nothing, but the file stays, while an empty file
  // is removed.
  struct Case {
    const char* name;
    std::string bytes;
    int count;
    bool items;
    bool kept;
  } cases[] = {
      {"head.dat", std::string(16, 'H') + Title(20240105, 0, "a") + Title(20240107, 93000, "b") + Title(0, 0, "c"), 3,
       false, true},
      {"items.fav", [] {
         std::string all;
         for (int i = 0; i < 32; ++i) all += Record(20240101 + i, "r");
         return all;
       }(),
       32, true, true},
      {"odd.dat", std::string(300, 'x'), 0, false, true},
      {"empty.fav", "", 0, false, false},
  };
  for (const Case& c : cases) {
    folder.Write(c.name, c.bytes);
    // Starts at -1 so that a count of 0 shows that the reader set it.
    int count = -1;
    CPtrArray titles;
    BYTE* items = CDlgInfoManage::ReadItemFile(folder.Windows(c.name).c_str(), &count, &titles);
    EXPECT_EQ(count, c.count) << c.name;
    EXPECT_EQ(items != nullptr, c.items) << c.name;
    EXPECT_EQ(folder.Exists(c.name), c.kept) << c.name;
    if (!c.items) { EXPECT_EQ(titles.GetSize(), c.count) << c.name; }
    delete[] items;
    // The caller owns what the reader gives back: the block, if there is one, and each title as
    // its own byte array.
    for (INT_PTR i = 0; i < titles.GetSize(); ++i) delete[] static_cast<BYTE*>(titles[i]);
  }
}

TEST_F(InfoWindowsTest, TheManagerListsTitlesNewestFirstAndDeletesChosenRowsFromTheFile) {
  // Four titles, 1024 bytes: no multiple of the item size.
  const std::string file = Title(20240105, 0, "五日") + Title(20240107, 93000, "七日") +
                           Title(0, 0, "无日") + Title(20240106, 0, "六日");
  folder.Write("list.dat", file);
  CDlgInfoManage manager(&parent);
  manager.m_strItemFile = folder.Windows("list.dat").c_str();
  ASSERT_TRUE(manager.Create(IDD_INFO_MANAGE, &parent));
  CTevListCtrlBase& list = manager.GetList();
  ASSERT_EQ(list.GetItemCount(), 4);
  // Dates run downwards and the undated item comes last. A time of 0 is left out of the row, as
  // the next line shows.
  EXPECT_EQ(list.GetItemText(0, 0), "2024年01月07日09:30:00   七日");
  EXPECT_EQ(list.GetItemText(1, 0), "2024年01月06日   六日");
  EXPECT_EQ(list.GetItemText(3, 0), "无日");
  // Rows 1 and 3 chosen: the file keeps rows 2 and 4, without the head, in that order.
  for (int row = 0; row < 4; ++row) list.SetItemState(row, row % 2 == 0 ? LVIS_SELECTED : 0, LVIS_SELECTED);
  list.SetSelectionMark(0);
  manager.SendMessage(WM_COMMAND, ID_MANAGE_DELETE, 0);
  EXPECT_EQ(list.GetItemCount(), 2);
  const std::string left = folder.Read("list.dat");
  ASSERT_EQ(left.size(), 512u);
  // The file is rewritten in the order of the list. 六日 now stands before 无日, although it came
  // after it in the original bytes.
  EXPECT_EQ(left, Title(20240106, 0, "六日") + Title(0, 0, "无日"));
  manager.DestroyWindow();
}

TEST_F(InfoWindowsTest, IndexLinesShowDateTimeAndTitleOrTheTitleAlone) {
  // The date decides the form: without one the time is dropped as well, so 0 with 93000 gives the
  // bare title.
  struct Case {
    int date, time;
    const char* text;
  } cases[] = {{20240105, 0, "2024年01月05日    标题"}, {20240105, 143000, "2024年01月05日 14:30:00   标题"}, {0, 0, "标题"}, {0, 93000, "标题"}};
  for (const Case& c : cases) EXPECT_EQ(CViewInfoIndex::FormatIndexLine(c.date, c.time, "标题"), c.text) << c.date;
}

TEST_F(InfoWindowsTest, CommentaryCategoriesListInClassOrderAndSaveTheHiddenOnes) {
  folder.Write("Setting/serversetting.ini",
               "[实时解盘-266]\r\n11=大盘;x\r\n12=个股\r\n[实时解盘-263]\r\n21=港股\r\n");
  // The stored value lists the hidden categories. Number 99 belongs to no category in the server's
  // file, and saving must drop it.
  WriteProfileStringValue("UserData", "实时解盘", " 12 ;99", app.m_pszProfileName);
  CDlgRealTimeInfoSetting page(&parent);
  ASSERT_TRUE(page.Create(IDD_REALTIME_INFO_SETTING, &parent));
  CTevListCtrlBase& list = page.m_categories;
  // Each row goes in at its class's index: the first class's second, the second class's, the first.
  ASSERT_EQ(list.GetItemCount(), 3);
  // The first class inserts at index 0, so 大盘 goes in first and 个股 then pushes it down. The second
  // class inserts 港股 at index 1, between the two.
  EXPECT_EQ(list.GetItemText(0, 0), "个股");
  EXPECT_EQ(list.GetItemText(1, 0), "港股");
  EXPECT_EQ(list.GetItemText(2, 0), "大盘");
  EXPECT_EQ(list.GetItemText(1, 1), "未知");
  // The row's icon is its tick: 1 for shown and 0 for hidden.
  auto image = [&](int row) {
    LVITEM item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    list.GetItem(&item);
    return item.iImage;
  };
  EXPECT_EQ(image(0), 0);  // " 12 " hides it, blanks and all
  EXPECT_EQ(image(1), 1);
  // The stored master switch stays as it was when the sheet is confirmed.
  EXPECT_FALSE(page.IsDlgButtonChecked(IDC_REALTIME_QUIET));
  page.OnOK();
  EXPECT_EQ(ReadProfileStringCopy("UserData", "实时解盘", "", app.m_pszProfileName), "12");
  // The fallback of -5 is a value that is not expected in the file, so a key that was never
  // written cannot pass for a stored 0 or 1.
  EXPECT_EQ(ReadProfileIntDefault("UserData", "RealtimeInfoOpen", -5, app.m_pszProfileName), 1);
  EXPECT_EQ(ReadProfileIntDefault("UserData", "NewsExpressInfoOpen", -5, app.m_pszProfileName), 0);
  // Every row unticked switches the window off.
  for (int row = 0; row < 3; ++row) {
    LVITEM item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    item.iImage = 0;
    list.SetItem(&item);
  }
  page.OnOK();
  // The hidden numbers are written in the order of the rows: 个股 is 12, 港股 21 and 大盘 11.
  EXPECT_EQ(ReadProfileStringCopy("UserData", "实时解盘", "", app.m_pszProfileName), "12;21;11");
  EXPECT_EQ(ReadProfileIntDefault("UserData", "RealtimeInfoOpen", -5, app.m_pszProfileName), 0);
  page.DestroyWindow();
}

int g_closeCalls = 0;
// Stands in for the library's own close routine and counts its calls. The counter is global
// because a plain function pointer carries no state.
int CloseHosted(void*) { return ++g_closeCalls; }

TEST_F(InfoWindowsTest, TheExternalPageClosesItsHostedWindowOnceAndAsksForNothing) {
  auto* page = new CViewExternDllPage;
  ASSERT_TRUE(page->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 200), &parent, 1, nullptr));
  // A starting value other than 0 shows that the page sets the length itself.
  SHORT length = 5;
  EXPECT_EQ(page->BuildRequests(nullptr, 1, &length, nullptr, nullptr), nullptr);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(page->DispatchAnswer(0, nullptr), 0);
  g_closeCalls = 0;
  page->SetHostedWindow(nullptr, CloseHosted, nullptr);
  page->SendMessage(WM_EXTERN_CLOSE_HOSTED, 0, 0);
  page->SendMessage(WM_EXTERN_CLOSE_HOSTED, 0, 0);
  // The first message uses up the close routine, so the second finds nothing to call.
  EXPECT_EQ(g_closeCalls, 1);
  // A path that names no file keeps the library the page had (none).
  EXPECT_EQ(page->LoadExternDll(), nullptr);
  page->DestroyWindow();
  // Destroying the page must not close the hosted window again after the messages already did.
  EXPECT_EQ(g_closeCalls, 1);
}

}  // namespace
