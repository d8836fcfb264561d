// The information browser on the headless desktop: lists filled and sorted, read marks, news
// text, answers checked against what was received, attachments kept for saving, item files, and
// the search's result names and run.
#include "info/browse/DlgZarnetDataBrowse.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "chartbase/RequestBatch.h"
#include "companions/QuoteServer/LoopbackHttp.h"
#include "companions/RecvSend/CommNotice.h"
#include "display/Desktop.h"
#include "foundation/InfoItems.h"
#include "foundation/InfoPaths.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RequesterIds.h"
#include "globals/Messages.h"
#include "info/browse/DlgInfoSearch.h"
#include "info/browse/InfoPageView.h"
#include "info/browse/InfoTitles.h"
#include "market/tests/MarketFixture.h"

namespace {

// Packs the local calendar date into one decimal number, so 15 December 2026 becomes 2026 * 10000
// + 12 * 100 + 15 = 20261215. Title records hold nDate in the same form, which lets a test build
// items dated today, whose row icons differ from those of older items.
int Today() {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  return now.wYear * 10000 + now.wMonth * 100 + now.wDay;
}

// Builds a title record that counts as an HTML page: kind 127 with format 0. The author and source
// fields are copied as exactly 8 and 12 bytes with no terminator, so callers must pass literals
// padded with blanks to those widths. For example 王明 takes 4 bytes and needs four blanks behind
// it; a shorter literal would be read past its end.
InfoTitle Page(int date, int time, const char* title, const char* author, const char* source, int service = 7) {
  InfoTitle t{};
  t.byKind = 127;
  t.byFormat = 0;
  t.nDate = date;
  t.nTime = time;
  // Copying one byte less than the field holds keeps the last byte zero, because the record was
  // cleared first; a longer title is cut but stays terminated.
  strncpy(t.szTitle, title, sizeof t.szTitle - 1);
  strncpy(t.szPath, "news\\a.txt", sizeof t.szPath - 1);
  memcpy(t.author, author, 8);
  memcpy(t.source, source, 12);
  t.nService = service;
  return t;
}

class InfoBrowserTest : public MarketTest {
 protected:
  void SetUp() override {
    MarketTest::SetUp();
    // One information server, so read marks have a folder.
    WriteProfileStringValue("SrvA", "要闻", "x", GetSpecialPath(SF_SETTING) + "infopath.ini");
    // The selected server's name is also the name of the folder that takes the read marks. Tests
    // that pass an empty server name to MarkItemRead therefore find their file under
    // GetInfoTempFolder(7, "SrvA").
    SaveInfoServerSelection("SrvA", FALSE);
  }
  // Both windows are reached through global getters, so one left open would be met by the next
  // test. They are destroyed and the pending messages are run before the server selection is
  // cleared and the base fixture is taken down.
  void TearDown() override {
    if (CDlgInfoSearch* search = GetInfoSearch()) search->DestroyWindow();
    if (CDlgZarnetDataBrowse* browser = GetInfoBrowser()) browser->DestroyWindow();
    platform::desktop::Pump();
    SaveInfoServerSelection("", FALSE);
    MarketTest::TearDown();
  }
  // Opens the browser on a list of titles held in memory. The array takes the addresses of the
  // vector's own elements, so the vector must not be resized while the array is in use. The source
  // name, file and key are the same three values that the search test later finds in the parts of
  // a stored link.
  CDlgZarnetDataBrowse* ShowTitles(std::vector<InfoTitle>& titles) {
    CPtrArray array;
    for (InfoTitle& t : titles) array.Add(&t);
    InfoListSource list;
    list.sourceName = "%s特色资讯路径";
    list.titles = &array;
    list.sourceFile = "要闻";
    list.sourceKey = "财经资讯";
    list.treeFile = "InfoTree.ini";
    return ShowInfoBrowserDialog(nullptr, list);
  }
  static std::string Row(CDlgZarnetDataBrowse* b, int row, int column = 0) {
    return (LPCSTR)b->GetTitleList().GetItemText(row, column);
  }
  // Returns the icon index of a row. GetItem fills in just the fields named by the mask, so
  // LVIF_IMAGE has to be set before the call.
  static int Image(CDlgZarnetDataBrowse* b, int row) {
    LVITEM item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    b->GetTitleList().GetItem(&item);
    return item.iImage;
  }
  // A complete answer of the current serial to the browser: the request echoed, then the body.
  static LRESULT Answer(CDlgZarnetDataBrowse* b, WORD type, const std::string& body, int claimed = -1,
                        BYTE serial = (BYTE)NextRequestSerial(0)) {
    // The answer starts with an echo of the request: the type in bytes 0 and 1, the serial in byte
    // 2 and the requester id from byte 4. The body length and the body follow at their named
    // offsets. Bytes not written stay zero.
    std::vector<BYTE> bytes(INFO_ANSWER_BODY_AT + body.size(), 0);
    memcpy(bytes.data(), &type, 2);
    // The default serial is worked out anew at each call of this helper, not once for the class,
    // so an answer sent without a serial carries the one current at that moment, cut to its low
    // byte.
    bytes[2] = serial;
    const DWORD id = GetRequesterId(b);
    memcpy(bytes.data() + 4, &id, 4);
    // A negative claim means the true body size. A test passes a larger number to make the header
    // promise more bytes than the buffer holds.
    const int length = claimed >= 0 ? claimed : (int)body.size();
    memcpy(bytes.data() + INFO_ANSWER_LENGTH_AT, &length, 4);
    memcpy(bytes.data() + INFO_ANSWER_BODY_AT, body.data(), body.size());
    CommNotice notice{};
    notice.nSize = COMMNOTICE_SIZE;
    notice.nEvent = 32;
    notice.nStage = 4;
    notice.pData = bytes.data();
    // Total and received are equal, so the notice itself reports a finished transfer. A false
    // length in the header is then the only sign that the body is short.
    notice.nTotal = notice.nReceived = (int)bytes.size();
    // SendMessage returns after the window has handled the notice, so the local buffer and notice
    // outlive their use. A posted message would leave the window with pointers to freed memory.
    return b->SendMessage(g_nMsgTevCommData, 0, (LPARAM)&notice);
  }
};

TEST_F(InfoBrowserTest, TitlesSortNewestFirstThenByColumnClicksAndShowReadMarks) {
  const int today = Today();
  std::vector<InfoTitle> titles = {Page(today, 93000, "乙公司公告", "王明    ", "证券日报    "),
                                   Page(20200101, 100000, "甲公司公告", "李华    ", "财经时报    "),
                                   Page(today, 150000, "丙公司公告", "张强    ", "本站编辑    ")};
  // The mark has to exist before the window opens, as the row icons are checked without a reload.
  // Its key is the row text made by FormatInfoTitle, so the text passed here must match that of
  // the row.
  ASSERT_EQ(MarkItemRead(FormatInfoTitle(&titles[0]), 7, CString()), 1);
  CDlgZarnetDataBrowse* b = ShowTitles(titles);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->GetTitleList().GetItemCount(), 3);
  // Title keys start with the date: newest first.
  EXPECT_NE(Row(b, 0).find("丙公司公告"), std::string::npos);
  EXPECT_NE(Row(b, 1).find("乙公司公告"), std::string::npos);
  EXPECT_NE(Row(b, 2).find("甲公司公告"), std::string::npos);
  EXPECT_EQ(Row(b, 0, 1), "张强    ");
  EXPECT_EQ(Row(b, 0, 2), "本站编辑    ");
  // Read of today 3 (the first row, opened as the list selects it, and a kept mark), unread older 4.
  EXPECT_EQ(Image(b, 0), 3);
  EXPECT_EQ(Image(b, 1), 3);
  EXPECT_EQ(Image(b, 2), 4);
  // Author: ascending, then descending; then title ascending.
  NMLISTVIEW click{};
  click.hdr.code = LVN_COLUMNCLICK;
  click.hdr.idFrom = IDC_INFO_TITLE_LIST;
  click.hdr.hwndFrom = b->GetTitleList().m_hWnd;
  click.iSubItem = 1;
  // Sends the notification that a list sends its parent when a column header is clicked, so the
  // browser's own handler does the sorting. The lambda changes the shared click structure by
  // reference.
  auto clickColumn = [&](int column) {
    click.iSubItem = column;
    b->SendMessage(WM_NOTIFY, IDC_INFO_TITLE_LIST, (LPARAM)&click);
  };
  clickColumn(1);
  std::vector<std::string> authors;
  for (int r = 0; r < 3; ++r) authors.push_back(Row(b, r, 1));
  // The first click on a new column sorts upwards, and a second click on the same column turns the
  // order round.
  EXPECT_TRUE(std::is_sorted(authors.begin(), authors.end()));
  clickColumn(1);
  authors.clear();
  for (int r = 0; r < 3; ++r) authors.push_back(Row(b, r, 1));
  // Reading the authors from last to first must give an ascending run, which is the same as a
  // descending list.
  EXPECT_TRUE(std::is_sorted(authors.rbegin(), authors.rend()));
  clickColumn(0);
  // Upwards by title key means by date first, so the item of 20200101 leads although it was last
  // when the window opened.
  EXPECT_NE(Row(b, 0).find("甲公司公告"), std::string::npos);
}

// The result of MarkItemRead tells three cases apart: 0 for an empty key, -1 for service number 0,
// and 1 when the key is marked. Marking a key that is already in the file also gives 1.
TEST_F(InfoBrowserTest, ReadMarksAreAppendedOnceAndALastLineWithoutLineEndCounts) {
  EXPECT_EQ(MarkItemRead("", 7, CString()), 0);
  EXPECT_EQ(MarkItemRead("key", 0, CString()), -1);
  EXPECT_EQ(MarkItemRead("a", 7, CString()), 1);
  EXPECT_EQ(MarkItemRead("a", 7, CString()), 1);
  const CString file = GetInfoTempFolder(7, "SrvA") + "7.dat";
  CFile f;
  ASSERT_TRUE(f.Open(file, CFile::modeReadWrite));
  // Two calls with the same key left one line: the letter and a line end of two characters, 3
  // bytes in all. A second line would make it 6.
  EXPECT_EQ(f.GetLength(), 3u);
  f.SeekToEnd();
  // Adds a second key with no line end behind it. The loader must count it as well, giving two
  // marks.
  f.Write("b", 1);
  f.Close();
  CMapStringToPtr marks;
  EXPECT_EQ(LoadReadMarks(marks, 7, CString()), 2);
  // A server name that would leave the program's folder gives no folder.
  EXPECT_TRUE(GetInfoTempFolder(7, "..\\..\\x").IsEmpty());
}

TEST_F(InfoBrowserTest, NewsTextRowsHoldTheirBodiesAndAnItemWithoutMarkerIsIgnored) {
  InfoListSource list;
  list.mode = INFO_MODE_NEWS_TEXT;
  // Each item is a 14-digit time stamp, a title and a body, closed by the NewsEnd marker. Only the
  // first two semicolons separate fields, so the one inside the first body belongs to the text.
  // The third item has no marker, which is why two rows are expected from three stamps.
  list.sourceKey = "20261215093000;早间新闻;正文一;有分号<!--NewsEnd-->\r\n"
                   "20261215100000;午间新闻;正文二<!--NewsEnd-->\r\n"
                   "20261215110000;没有结尾;正文三";
  CDlgZarnetDataBrowse* b = ShowInfoBrowserDialog(nullptr, list);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->GetTitleList().GetItemCount(), 2);
  // The first row is the 09:30 item, the earlier of the two, whereas a list of title records opens
  // with the newest on top.
  EXPECT_EQ(Row(b, 0), "2026年12月15日 09:30:00   早间新闻");
  b->OpenRow(1);
  // Starts as TRUE so that the FALSE checked below can come only from the call.
  BOOL html = TRUE;
  EXPECT_EQ(b->GetPageView()->GetPageText(&html), CString("正文二"));
  EXPECT_FALSE(html);
  EXPECT_EQ(b->GetCaptionText(), CString("  午间新闻"));
  b->OpenRow(0);
  EXPECT_EQ(b->GetPageView()->GetPageText(nullptr), CString("正文一;有分号"));
}

TEST_F(InfoBrowserTest, NewsOfAnAddressIsFetchedOnAWorkerOneAtATime) {
  companions::LoopbackHttp http;
  // Port 0 leaves the choice of a free port to the system, so the address can be built from Port()
  // only once the server has started. Paths other than /news get status 404 and an empty body.
  ASSERT_TRUE(http.Start(0, [](const std::string& path, int* status) -> std::string {
    *status = path == "/news" ? 200 : 404;
    return path == "/news" ? "20261215093000;早间新闻;正文一<!--NewsEnd-->\r\n20261215100000;午间新闻;正文二<!--NewsEnd-->\r\n"
                           : std::string();
  }));
  const std::string base = "http://127.0.0.1:" + std::to_string(http.Port());
  // Shows an address, at once asks the same window for a second one, and then waits for the first
  // fetch to end. The address check in between proves that the second request did not replace the
  // running one.
  auto fetchAndWait = [&](const std::string& address) {
    InfoListSource list;
    list.sourceName = address.c_str();
    list.mode = INFO_MODE_NEWS_ADDRESS;
    CDlgZarnetDataBrowse* shown = ShowInfoBrowserDialog(nullptr, list);
    // A second address while the first is fetched changes nothing.
    InfoListSource other = list;
    other.sourceName = (base + "/other").c_str();
    if (shown) shown->ShowInfoList(other);
    EXPECT_EQ(shown ? shown->GetNewsAddress() : CString(), CString(address.c_str()));
    // The window empties its address when the fetch is over, whether it succeeded or not, and the
    // loop polls for that. Messages must be pumped meanwhile, as the window lives on this thread.
    // The limit of 2000 rounds of 10 ms, about 20 seconds, turns a hang into a failed test.
    for (int i = 0; i < 2000 && shown && !shown->GetNewsAddress().IsEmpty(); ++i) {
      platform::desktop::Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return shown;
  };
  CDlgZarnetDataBrowse* b = fetchAndWait(base + "/news");
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(b->GetNewsAddress().IsEmpty()) << "the fetch never ended";
  ASSERT_EQ(b->GetTitleList().GetItemCount(), 2);
  EXPECT_EQ(Row(b, 1), "2026年12月15日 10:00:00   午间新闻");
  b->OpenRow(0);
  EXPECT_EQ(b->GetPageView()->GetPageText(nullptr), CString("正文一"));
  // A missing page leaves the list empty, and the next fetch may start.
  b = fetchAndWait(base + "/missing");
  ASSERT_TRUE(b->GetNewsAddress().IsEmpty());
  // The two rows of the first fetch must be gone too: a failed fetch does not leave old news under
  // a new address.
  EXPECT_EQ(b->GetTitleList().GetItemCount(), 0);
  b->DestroyWindow();
}

TEST_F(InfoBrowserTest, AnswersAreTakenOnlyWholeAndCurrentAndAttachmentsAreNeverOpened) {
  std::vector<InfoTitle> titles = {Page(20261214, 90000, "带附件的公告", "王明    ", "证券日报    ")};
  titles[0].nIndex = 120;
  titles[0].nParts[0] = 2;
  CDlgZarnetDataBrowse* b = ShowTitles(titles);
  ASSERT_NE(b, nullptr);
  b->m_bQuietAttachments = TRUE;
  b->OpenRow(0);
  ASSERT_NE(b->GetCurrentItem(), nullptr);
  std::string body = "<html><body><p>公告正文</p></body></html>";
  // The attachment names follow the page text as fixed fields of 82 bytes each. The two rows of
  // this array lie next to each other, so 164 bytes read from the first row cover both names with
  // their zero padding.
  char trailer[2][82] = {};
  strcpy(trailer[0], "..\\..\\Setting\\evil.exe");
  strcpy(trailer[1], "b.pdf");
  // A body longer than what arrived is refused: nothing shows.
  EXPECT_EQ(Answer(b, INFO_TEXT, body + std::string(trailer[0], 164), 100000), 1);
  EXPECT_EQ(b->GetAttachmentCount(), 0);
  // An answer of an older serial is dropped.
  Answer(b, INFO_TEXT, body, -1, (BYTE)(NextRequestSerial(0) + 1));
  // The serial sent is the current one plus one within a byte. It differs from the current one
  // even at 255, where it wraps to 0.
  EXPECT_EQ(b->GetAttachmentCount(), 0);
  // The whole answer: the text shows as a page file and two attachments are named.
  Answer(b, INFO_TEXT, body + std::string(trailer[0], 164));
  EXPECT_EQ(b->GetAttachmentCount(), 2);
  BOOL html = FALSE;
  // Find gives the position of the text or -1, so zero or more means that the body reached the
  // page.
  EXPECT_GE(b->GetPageView()->GetPageText(&html).Find("公告正文"), 0);
  EXPECT_TRUE(html);
  // The first attachment's data: kept under its bare name, never written beside the program.
  b->RequestAttachment(0, 1);
  // The serial for this answer is read after RequestAttachment has run, so it fits that request
  // even if the request took a new number.
  Answer(b, INFO_ATTACHMENT, "MZ-not-run");
  // The name in the answer was ..\..\Setting\evil.exe. Its folder parts must be dropped before the
  // name is kept, or saving under it could leave the chosen folder.
  EXPECT_EQ(b->GetLastAttachmentName(), CString("evil.exe"));
  EXPECT_EQ(b->GetLastAttachmentData().GetSize(), 10);
  EXPECT_EQ(::GetFileAttributes(GetSpecialPath(SF_SETTING) + "evil.exe"), INVALID_FILE_ATTRIBUTES);
  // An attachment number past the item's attachments asks for nothing.
  EXPECT_EQ(b->RequestAttachment(0, 5), 0);
  // Page commands: the attachment command needs its number.
  EXPECT_EQ(b->SendMessage(g_nMsgHtmlClickUrl, 0, (LPARAM) "zarnetattatch"), 0);
  // The command is found without regard to capitals and behind an address, and the 2 after the
  // ampersand names the attachment. The bare command above has no number and gives 0.
  EXPECT_EQ(b->SendMessage(g_nMsgHtmlClickUrl, 0, (LPARAM) "http://x/ZarnetAttatch&2"), 1);
}

TEST_F(InfoBrowserTest, DeletingSelectedRowsKeepsTheOthersInOrderInTheItemFile) {
  const CString path = GetFavoritesFile();
  for (int i = 0; i < 4; ++i) {
    InfoTitle t = Page(20261201 + i, 0, ("条目" + std::to_string(i + 1)).c_str(), "a       ", "b           ");
    ASSERT_TRUE(AppendInfoItem(AsInfoItem(&t), nullptr, "n", "f", "k", "t", path));
  }
  int count = 0;
  InfoItemRecord* records = LoadRecordFile520(&count, path);
  ASSERT_EQ(count, 4);
  InfoListSource list;
  list.sourceFile = path;
  // The cast treats the loaded records as the browser's record type, so the two structures must
  // keep the same layout.
  list.records = reinterpret_cast<const InfoFileRecord*>(records);
  list.recordCount = count;
  CDlgZarnetDataBrowse* b = ShowInfoBrowserDialog(nullptr, list);
  // The array is freed as soon as the window is up. The checks and the deletion below therefore
  // need rows that do not depend on the caller's memory.
  delete[] records;
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->GetTitleList().GetItemCount(), 4);
  // Rows 0 and 2 are chosen and the others explicitly cleared, since opening a list can select a
  // row. The choice is not adjacent on purpose: removing 条目1 moves the later records up, and 条目3
  // must still be the second one to go, which leaves 条目2 and 条目4.
  for (int r = 0; r < 4; ++r) b->GetTitleList().SetItemState(r, (r == 0 || r == 2) ? LVIS_SELECTED : 0, LVIS_SELECTED);
  ASSERT_EQ(b->DeleteFileRows(1), 1);
  records = LoadRecordFile520(&count, path);
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(records[0].item.szTitle, "条目2");
  EXPECT_STREQ(records[1].item.szTitle, "条目4");
  delete[] records;
  EXPECT_EQ(b->GetTitleList().GetItemCount(), 2);
}

TEST_F(InfoBrowserTest, SearchResultNamesStayInsideTheSearchFolder) {
  struct Case { std::vector<const char*> words; int from, to; const char* name; };
  const Case cases[] = {
      {{"A", "B"}, 0, 0, "A+B"},
      {{"", "A"}, 0, 0, "+A"},
      {{"..\\..\\Setting\\x"}, 0, 0, "______Setting_x"},
      {{"a/b:c*d?e\"f<g>h|i"}, 0, 0, "a_b_c_d_e_f_g_h_i"},
      {{}, 20261101, 20261130, "时间查找：从20261101到20261130"},
  };
  for (const Case& c : cases) {
    CStringArray words;
    for (const char* w : c.words) words.Add(w);
    EXPECT_EQ(CDlgInfoSearch::ResultName(words, c.from, c.to), CString(c.name)) << c.name;
  }
  CStringArray longWord;
  longWord.Add(CString('x', 400));
  // Long names are cut to 120 characters, here from 400, which leaves room for the folder and the
  // extension in a path.
  EXPECT_EQ(CDlgInfoSearch::ResultName(longWord, 0, 0).GetLength(), 120);
}

TEST_F(InfoBrowserTest, SearchFindsTitlesHoldingEveryWordAndShowsThemInTheBrowser) {
  // One column on disk: [要闻] 财经资讯 names a list in InfoData\要闻\财经资讯.
  WriteProfileStringValue("要闻", "财经资讯", "news/y.lst;news/%s;html", GetSpecialPath(SF_SETTING) + "InfoTree.ini");
  const CString folder = GetSpecialPath(SF_INFODATA) + "要闻\\财经资讯\\";
  ASSERT_TRUE(CreatePathFolders(folder, TRUE));
  std::vector<InfoTitle> items = {Page(20261201, 0, "甲公司回购股份", "a       ", "b           "),
                                  Page(20261202, 0, "乙公司回购进展", "a       ", "b           "),
                                  Page(20261203, 0, "丙公司年报", "a       ", "b           ")};
  CFile list;
  ASSERT_TRUE(list.Open(folder + "y.lst", CFile::modeCreate | CFile::modeWrite));
  // The list file is the bare run of title records with no head, so its length is a multiple of
  // the record size, here three records.
  list.Write(items.data(), (UINT)(items.size() * sizeof(InfoTitle)));
  list.Close();
  CDlgInfoSearch* search = OpenInfoSearch(nullptr);
  ASSERT_NE(search, nullptr);
  // The plus sign parts the words, and a title must hold both. 甲公司回购股份 and 乙公司回购进展 do; 丙公司年报 has
  // only 公司, so two results are expected.
  search->SetDlgItemText(IDC_SEARCH_KEYWORDS, "回购+公司");
  ASSERT_TRUE(search->StartSearch());
  // The search closes its own window once it has results, and the getter then gives null. Messages
  // are pumped so that the search can go on, for at most 2000 rounds of 5 ms.
  for (int i = 0; i < 2000 && GetInfoSearch(); ++i) {
    platform::desktop::Pump();
    ::Sleep(5);
  }
  ASSERT_EQ(GetInfoSearch(), nullptr) << "the search window stays after a search with results";
  CDlgZarnetDataBrowse* b = GetInfoBrowser();
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->GetTitleList().GetItemCount(), 2);
  int count = 0;
  // The results are also stored as an item file named after the words, the same name ResultName
  // makes, with .fav added.
  InfoItemRecord* records = LoadRecordFile520(&count, GetSearchFolder() + "回购+公司.fav");
  ASSERT_EQ(count, 2);
  CString p0, p1, p2, p3;
  // The stored link has to lead back to the list the title came from, so its first three parts are
  // compared with the source name, file and key of that list.
  ParseInfoLink(records[0].szLink, p0, p1, p2, p3);
  EXPECT_EQ(p0, CString("%s特色资讯路径"));
  EXPECT_EQ(p1, CString("要闻"));
  EXPECT_EQ(p2, CString("财经资讯"));
  delete[] records;
}

}  // namespace
