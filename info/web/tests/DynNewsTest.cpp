// The news ticker: its settings record, its items from the user file, the notice list and quote
// answers, scrolling, hit tests and the actions of links.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "companions/RecvSend/CommNotice.h"
#include "foundation/InfoPaths.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "foundation/InfoItems.h"
#include "globals/Messages.h"
#include "info/web/DynNewsWnd.h"
#include "market/Records.h"
#include "testing/TempFolder.h"

namespace {

class DynNewsTest : public ::testing::Test {
 protected:
  // The program directory is moved to the temporary folder first, so the profile, the settings and
  // the ticker's files are looked up there. The settings record and the field ids are
  // process-wide, so both are put back to defaults before each test.
  DynNewsTest() : app("Merowlind") {
    ResetProgramDirCaches(folder.WindowsPath().c_str());
    folder.MakeFolder("Setting");
    // The profile name is released with free and replaced by a _strdup copy, because CWinApp
    // itself frees this pointer with free when it is destroyed.
    free((void*)app.m_pszProfileName);
    app.m_pszProfileName = _strdup(folder.Windows("Setting\\Merowlind.ini").c_str());
    host.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP | WS_VISIBLE, CRect(100, 100, 900, 140), nullptr, 0);
    ResetDynNewsSettings(GetDynNewsSettings());
    GetDynNewsFieldIds() = ParseDynNewsFieldList(GetDynNewsSettings());
  }
  // The tickers go before the host, which is their parent window, and the directory caches are
  // dropped last so that no later test looks into this folder.
  ~DynNewsTest() override {
    DestroyDynNewsWindows(nullptr);
    host.DestroyWindow();
    ResetProgramDirCaches();
  }
  CString Setting(const char* name) { return CString(folder.Windows(std::string("Setting\\") + name).c_str()); }
  // Call this before MakeTicker: the tests expect the items to be present as soon as the window
  // has been created.
  void UseUserFile(const std::string& text) {
    WriteProfileStringValue("ScollNew", "ScollNewFileName", "ticker.ini", Setting("Merowlind.ini"));
    folder.Write("Setting/ticker.ini", text);
  }
  // The flags are set first because creation already depends on them. The size is fixed at 600 by
  // 26 so that layout and hit tests do not depend on the host. The result can be null, which
  // callers assert against.
  CDynNewsWnd* MakeTicker(WORD flags) {
    GetDynNewsSettings().flags = flags;
    CDynNewsWnd* w = CreateDynNewsWindow(&host, &host, nullptr);
    if (w) w->MoveWindow(0, 0, 600, 26);
    return w;
  }
  // Describes a completely received packet, with the total equal to the received count. The notice
  // only points into the vector, so the packet must outlive it and must not be resized meanwhile.
  static CommNotice Notice(std::vector<BYTE>& packet) {
    CommNotice n{};
    n.nSize = COMMNOTICE_SIZE;
    n.nStage = 4;
    n.nTotal = n.nReceived = (int)packet.size();
    n.pData = packet.data();
    return n;
  }
  // Declared first and therefore destroyed last: the folder outlives the application object and
  // the host window.
  platform::TempFolder folder;
  CWinApp app;
  CWnd host;
};

// Builds a notice list answer: a 420-byte header, 16 bytes, then 256 bytes for each title. The
// length at 416 counts what follows the header, so 30 titles give 16 + 7680 = 7696. Each key packs
// date and time into one number, the date times 1000000 plus the time.
std::vector<BYTE> NoticeList(DWORD requester, const std::vector<std::pair<long long, std::string>>& titles) {
  std::vector<BYTE> p(420 + 16 + 256 * titles.size(), 0);
  const WORD type = 0x0502;
  memcpy(p.data(), &type, 2);
  memcpy(p.data() + 4, &requester, 4);
  const char link[] = "%s分时资讯路径;要闻;财经资讯;InfoTree.ini";
  memcpy(p.data() + 32, link, strlen(link));
  const DWORD length = (DWORD)(16 + 256 * titles.size());
  memcpy(p.data() + 416, &length, 4);
  for (size_t i = 0; i < titles.size(); ++i) {
    BYTE* t = p.data() + 436 + 256 * i;
    // 20240101090005 splits into the date 20240101 and the time 90005.
    const int date = (int)(titles[i].first / 1000000), time = (int)(titles[i].first % 1000000);
    // Offsets 3, 7 and 11 are not aligned for an int, hence memcpy instead of a cast.
    memcpy(t + 3, &date, 4);
    memcpy(t + 7, &time, 4);
    // At most 63 bytes are copied into zeroed memory, so even a longer title stays terminated.
    memcpy(t + 11, titles[i].second.data(), std::min<size_t>(titles[i].second.size(), 63));
  }
  return p;
}

// Link routines are plain function pointers without a context argument, so the call count and the
// last argument have to be kept in globals. Each use resets them first.
int g_calls = 0;
std::string g_argument;
void CountingRoutine(LPCSTR argument) {
  ++g_calls;
  g_argument = argument ? argument : "(null)";
}

TEST_F(DynNewsTest, FieldListsReadAndWriteWithinTheirArea) {
  DynNewsSettings s;
  ResetDynNewsSettings(s);
  EXPECT_EQ(ParseDynNewsFieldList(s), (std::vector<int>{10047, 10049, 10050, 10057, 10052, 10051, 10048}));
  StoreDynNewsFieldList(s, {10047, 10060, 10072});
  EXPECT_STREQ(s.fieldList, "10047;10060;10072;");
  // The stored list ends in a separator, and reading it back yields a closing 0 after the last id.
  EXPECT_EQ(ParseDynNewsFieldList(s), (std::vector<int>{10047, 10060, 10072, 0}));
  // More ids than slots: the record on the heap has no byte to spare, so an overrun would show.
  auto heap = std::make_unique<DynNewsSettings>();
  ResetDynNewsSettings(*heap);
  StoreDynNewsFieldList(*heap, std::vector<int>(40, 10047));
  EXPECT_EQ(ParseDynNewsFieldList(*heap).size(), 28u);
  // A stored area without any terminator is read within its size.
  memset(heap->fieldList, '1', sizeof heap->fieldList);
  // With no separator in the whole area, the digits form a single entry.
  EXPECT_EQ(ParseDynNewsFieldList(*heap).size(), 1u);
}

TEST_F(DynNewsTest, OnlyARecordOfTheRightSizeReplacesTheDefaults) {
  // The sizes just below and just above are refused and leave the default period of 80; 316 bytes
  // load the stored 33. The record is reset in each round, so an earlier round cannot supply the
  // expected value.
  for (int size : {315, 317, 316}) {
    ResetDynNewsSettings(GetDynNewsSettings());
    std::vector<BYTE> bytes(size, 0);
    DynNewsSettings stored;
    ResetDynNewsSettings(stored);
    stored.period = 33;
    // The copy is bounded by both sizes: the short buffer takes only part of the record, and in a
    // longer one the extra bytes stay zero.
    memcpy(bytes.data(), &stored, std::min<size_t>(size, sizeof stored));
    app.WriteProfileBinary("TevDynNews", "TevDynNews", bytes.data(), (UINT)size);
    EXPECT_EQ(CDynNewsWnd::LoadSettings(), size == 316 ? 1 : 0) << size;
    EXPECT_EQ(GetDynNewsSettings().period, size == 316 ? 33 : 80) << size;
  }
}

TEST_F(DynNewsTest, HashLinksOnlyRunRegisteredRoutines) {
  // The number after the last # selects the routine and the text between the two marks is its
  // argument, null when there is just one mark. 0 and 4198400 have no routine registered, and
  // 140737488355328 is 2 to the 47th, too large for 32 bits; none of them may run anything.
  RegisterDynNewsLinkRoutine(5, CountingRoutine);
  struct Case {
    const char* link;
    int ran;
    const char* argument;
  } cases[] = {
      {"#hello#5", 1, "hello"}, {"#5", 1, "(null)"}, {"#0", 0, ""}, {"#4198400", 0, ""}, {"#x#140737488355328", 0, ""},
      {"plain", 0, ""},
  };
  for (const Case& c : cases) {
    g_calls = 0;
    g_argument.clear();
    EXPECT_EQ(RunDynNewsLinkRoutine(c.link), c.ran) << c.link;
    EXPECT_EQ(g_calls, c.ran) << c.link;
    if (c.ran) { EXPECT_EQ(g_argument, c.argument) << c.link; }
  }
  // A file's "#" link goes the same road.
  DynNewsItem item;
  item.link = "#arg#5";
  g_calls = 0;
  EXPECT_EQ(item.Activate(nullptr), 0);
  EXPECT_EQ(g_calls, 1);
  // The registration outlives the test, so the slot is given back as null.
  RegisterDynNewsLinkRoutine(5, nullptr);
}

TEST_F(DynNewsTest, UserFileSectionsBecomeItemsLaidOutWithGaps) {
  // Section a has one value and gives no item. Two values are joined by a space into the text, and
  // a third becomes the link, so three sections leave two items.
  UseUserFile("[a]\r\nx=只有一个\r\n[b]\r\nx=第一\r\ny=第二\r\n[c]\r\nx=甲\r\ny=乙\r\nz=http://example/\r\n");
  CDynNewsWnd* w = MakeTicker(DYNNEWS_HORIZONTAL | DYNNEWS_FILE_LINES);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->GetItemCount(), 2);
  EXPECT_STREQ(w->GetItem(0)->text, "第一 第二");
  EXPECT_TRUE(w->GetItem(0)->link.IsEmpty());
  EXPECT_STREQ(w->GetItem(1)->text, "甲 乙");
  EXPECT_STREQ(w->GetItem(1)->link, "http://example/");
  const int gap = GetDynNewsSettings().gap;
  const CRect a = w->GetItem(0)->rect, b = w->GetItem(1)->rect;
  EXPECT_EQ(b.left, a.right + gap);
  EXPECT_GT(a.Width(), 16);
  // Every item is followed by a gap, the last one too, and 20 more pixels close the lap before the
  // content repeats.
  EXPECT_EQ(w->GetLength(), a.Width() + gap + b.Width() + gap + 20);
  // Hit tests find an item under its own rectangle, wrapped past the content's length too.
  w->SetOffset(0);
  const CRect content = w->GetContentRect();
  const int y = content.top + content.Height() / 2;
  // Item rectangles include the content's left edge, so it is taken off to get the x of the point;
  // 2 pixels inside the second item must find it.
  EXPECT_EQ(w->HitTestItem(CPoint(b.left - content.left + 2, y)), 1);
  EXPECT_EQ(w->HitTestItem(CPoint(b.right - content.left - gap + 1, y)), -1) << "in the gap";
  // Only 5 pixels of the lap remain, so the first item starts again 5 pixels into the content and
  // the point lies 2 pixels inside it.
  w->SetOffset(w->GetLength() - 5);
  EXPECT_EQ(w->HitTestItem(CPoint(5 + a.left - content.left + 2, y)), 0);
}

TEST_F(DynNewsTest, ScrollingWrapsBothWaysAndPausesAtAnEdge) {
  UseUserFile("[b]\r\nx=第一\r\ny=第二\r\n[c]\r\nx=甲\r\ny=乙\r\n");
  WritePrivateProfileString("PauseTimeSec", "PauseTimeSec", "1", Setting("Merowlind.ini"));
  CDynNewsWnd* w = MakeTicker(DYNNEWS_HORIZONTAL | DYNNEWS_FILE_LINES);
  ASSERT_NE(w, nullptr);
  DynNewsSettings& s = GetDynNewsSettings();
  const int length = w->GetLength();
  const int left = w->GetItem(1)->rect.left - w->GetContentRect().left;
  s.direction = 2;
  // One pixel a tick makes each expected offset exact.
  s.step = 1;
  // Two ticks from the second item's edge: the first moves the offset to left - 1, the second
  // meets the edge and starts the pause.
  w->SetOffset(left - 2);
  w->ScrollTick();
  EXPECT_EQ(w->GetOffset(), left - 1);
  w->ScrollTick();  // the item's edge is one step away: the content stops
  const int paused = w->GetOffset();
  w->ScrollTick();
  EXPECT_EQ(w->GetOffset(), paused) << "held for the pause";
  // After the pause it runs again; forward past the length gives 1.
  w->SendMessage(WM_TIMER, w->PauseTimerId());
  w->SetOffset(length);
  w->ScrollTick();
  EXPECT_EQ(w->GetOffset(), 1);
  s.direction = 3;
  w->ScrollTick();
  // Backwards from 1 the offset goes to the full length instead of 0, so both ends of the lap
  // mirror each other.
  EXPECT_EQ(w->GetOffset(), length);
}

TEST_F(DynNewsTest, TheServerNeverReplacesTheUsersFile) {
  const std::string mine = "[mine]\r\nx=我的\r\ny=条目\r\n";
  UseUserFile(mine);
  CDynNewsWnd* w = MakeTicker(DYNNEWS_HORIZONTAL | DYNNEWS_FILE_LINES);
  ASSERT_NE(w, nullptr);
  // Builds a file update: type at 0, file name at 224, text length at 416 and the text from 420.
  // The claimed length is a separate argument so that a packet can announce more than it carries.
  auto update = [](const std::string& name, const std::string& text, int claimed) {
    std::vector<BYTE> p(420 + text.size(), 0);
    const WORD type = 0x0505;
    memcpy(p.data(), &type, 2);
    memcpy(p.data() + 224, name.data(), name.size());
    const DWORD length = (DWORD)claimed;
    memcpy(p.data() + 416, &length, 4);
    memcpy(p.data() + 420, text.data(), text.size());
    return p;
  };
  const std::string server = "[s]\r\nx=服务器\r\ny=条目\r\n";
  // The first update names the user's file in capitals, the second begins with the user's own text
  // and only adds to it. Neither may change a file that already has content.
  for (auto p : {update("TICKER.INI", server, (int)server.size()), update("ticker.ini", mine + server, (int)(mine + server).size())}) {
    CommNotice n = Notice(p);
    // SendMessage returns after the ticker has handled the notice, so the packet may be a loop
    // variable and the file can be read at once.
    w->SendMessage(g_nMsgTevCommData, 0, (LPARAM)&n);
    EXPECT_EQ(folder.Read("Setting/ticker.ini"), mine);
  }
  // An empty file is filled; a length beyond the packet or another name changes nothing.
  folder.Write("Setting/ticker.ini", "");
  // The first claims 1048576 bytes although the packet holds only the short text.
  for (auto p : {update("ticker.ini", server, 1 << 20), update("other.ini", server, (int)server.size())}) {
    CommNotice n = Notice(p);
    w->SendMessage(g_nMsgTevCommData, 0, (LPARAM)&n);
    EXPECT_EQ(folder.Read("Setting/ticker.ini"), "");
  }
  auto fill = update("ticker.ini", server, (int)server.size());
  CommNotice n = Notice(fill);
  w->SendMessage(g_nMsgTevCommData, 0, (LPARAM)&n);
  EXPECT_EQ(folder.Read("Setting/ticker.ini"), server);
  ASSERT_EQ(w->GetItemCount(), 1);
  EXPECT_STREQ(w->GetItem(0)->text, "服务器 条目");
}

TEST_F(DynNewsTest, ANoticeListKeepsTheTwentyNewestWithTitles) {
  CDynNewsWnd* w = MakeTicker(DYNNEWS_HORIZONTAL | DYNNEWS_NOTICES);
  ASSERT_NE(w, nullptr);
  std::vector<std::pair<long long, std::string>> titles;
  // The days run from 1 to 28 January and then start over, so the order of arrival is not the
  // order of dates. The seconds grow with i, which keeps every key unique.
  for (int i = 0; i < 30; ++i) titles.push_back({(20240101LL + i % 28) * 1000000 + 90000 + i, i == 29 ? "" : "公告" + std::to_string(i)});
  // A list carrying another requester number must leave the ticker untouched; 1282 is the one it
  // takes.
  auto ignored = NoticeList(77, titles);
  CommNotice other = Notice(ignored);
  w->SendMessage(g_nMsgTevCommData, 0, (LPARAM)&other);
  EXPECT_EQ(w->GetPendingNoticeCount(), 0);
  auto list = NoticeList(1282, titles);
  CommNotice n = Notice(list);
  w->SendMessage(g_nMsgTevCommData, 0, (LPARAM)&n);
  // Newest first by date and time, computed plainly: sort the keys, take 20, drop the empty title.
  std::vector<std::pair<long long, std::string>> keys;
  for (auto& t : titles) keys.push_back({t.first, t.second});
  std::sort(keys.begin(), keys.end(), [](auto& a, auto& b) { return a.first > b.first; });
  std::vector<std::string> expected;
  // The twenty newest run from i = 27, dated 28 January, down to i = 8, dated 9 January.
  for (size_t i = 0; i < 20; ++i)
    if (!keys[i].second.empty()) expected.push_back(keys[i].second);
  ASSERT_EQ(w->GetPendingNoticeCount(), (int)expected.size());
  ASSERT_EQ(w->GetItemCount(), (int)expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(std::string(w->GetItem((int)i)->text), expected[i]) << i;
  EXPECT_EQ(w->GetItem(0)->kind, DYNNEWS_KIND_NOTICE);
  int count = 0;
  std::unique_ptr<InfoItemRecord[]> onDisk(LoadRecordFile520(&count, CDynNewsWnd::NoticeFilePath()));
  // The same notices must also be in the record file.
  EXPECT_EQ(count, (int)expected.size());
}

TEST_F(DynNewsTest, QuoteFieldsFollowTheirDefinitions) {
  CStockInfo stock;
  // The previous close is the base of the percentages: a rise of 50 on 1000 is 5.00 percent.
  stock.m_nPrevClose = 1000;
  BYTE unit[145] = {};
  // Writes a 4-byte value at a byte offset of the raw quote record, which is how the formatter
  // receives it.
  auto put = [&](int at, int v) { memcpy(unit + at, &v, 4); };
  put(44, 1050);   // last
  put(36, 1080);   // high
  put(40, 990);    // low
  put(48, 12345);  // volume
  for (int i = 0; i < 5; ++i) {
    put(60 + 8 * i, 100 * (i + 1));  // bid volumes
    put(100 + 8 * i, 50 * (i + 1));  // ask volumes
  }
  const int unitDivisor = 100, decimals = 2;
  struct Case {
    int id;
    double value;
    // The value that decides the sign. 0 marks a field that shows a minus or a blank but no plus,
    // so 1050 against 1000 reads +10.50 while the change of 50 reads 0.50 after a blank.
    double base;
    double divisor;
    int decimals;
  };
  // Bids add up to 1500 and asks to 750, so field 10071 is 750 * 10000 / 2250 = 3333 after
  // truncation, shown as 33.33.
  const double bids = 100 + 200 + 300 + 400 + 500, asks = 50 + 100 + 150 + 200 + 250;
  const Case cases[] = {
      {10049, 1050, 1000, unitDivisor, decimals},
      {10050, 1050 - 1000, 0, unitDivisor, decimals},
      {10057, (1050 - 1000) * 100, 0, 1000, decimals},
      {10070, (1080 - 990) * 100, 0, 1000, 2},
      {10071, (double)(long long)((bids - asks) * 10000 / (bids + asks)), 0, 100, 2},
      {10051, 12345, 0, 100, 0},
  };
  for (const Case& c : cases) {
    char expected[64];
    const char sign = c.value > c.base ? '+' : c.value < c.base ? '-' : ' ';
    // The number is printed from its absolute value because the sign already stands in the first
    // character; otherwise a fall would show two minus signs.
    snprintf(expected, sizeof expected, "%c%.*f", c.base == 0 ? (c.value < 0 ? '-' : ' ') : sign, c.decimals, std::abs(c.value) / c.divisor);
    std::string e = expected;
    while (!e.empty() && e.back() == ' ') e.pop_back();
    EXPECT_EQ(std::string(FormatDynNewsField(c.id, unit, &stock, unitDivisor, decimals)), e) << c.id;
  }
  put(44, 0);
  EXPECT_STREQ(FormatDynNewsField(10050, unit, &stock, unitDivisor, decimals), " -") << "no last price, no change";
}

}  // namespace
