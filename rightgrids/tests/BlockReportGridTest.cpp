// The sector report grid on the sample's sectors: its rows, the refresh worker, the guard against
// endless refreshes, the quote snapshot with its log, and results kept in the report file.
#include <algorithm>
#include "chartbase/RequestBatch.h"
#include <chrono>
#include <map>
#include <set>
#include <thread>

#include "RightGridFixture.h"
#include "chartbase/SectorLists.h"
#include "foundation/FileRoutines.h"
#include "grid/ctrl/GridLook.h"
#include "grid/table/ColumnCatalogue.h"
#include "rightgrids/GridBlockReport.h"
#include "win32/RecordingDC.h"

using namespace rightgridtest;

namespace {

CWnd* g_frame = nullptr;
BOOL g_online = FALSE;
std::vector<std::vector<BYTE>> g_sent;
const char* const kSampleSectors[] = {"银行", "地产", "科技", "新能源", "消费", "低价股"};

// Counts what the grid posts to the page frame.
struct Frame : CWnd {
  int runs = 0;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == g_nMsgCompileData && wParam == ID_BLOCK_REPORT_RUN) ++runs;
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

template <class Done>
bool PumpUntil(Done done) {
  for (int i = 0; i < 20000; ++i) {
    platform::desktop::Pump();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// The member codes of a sector file, read here byte by byte.
std::vector<CodeInfo> Members(const char* sector) {
  std::vector<BYTE> bytes;
  if (!ReadWholeFile(GetSpecialPath(SF_BLOCK) + sector + ".blk", bytes) || bytes.size() < 4) return {};
  std::vector<CodeInfo> codes((bytes.size() - 4) / 8);
  memcpy(codes.data(), bytes.data() + 4, codes.size() * 8);
  return codes;
}

struct BlockReportTest : RightGridFixture {
  Frame frame;
  std::vector<std::unique_ptr<CGridBlockReport>> grids;

  void SetUp() override {
    RightGridFixture::SetUp();
    if (GetMarketList(0x1400) == nullptr) CreateSpecialStockLists();
    ASSERT_GT(LoadBlockIndexData(TRUE), 0);
    ASSERT_TRUE(frame.CreateEx(0, AfxRegisterWndClass(0), "f", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    g_frame = &frame;
    g_online = FALSE;
    g_sent.clear();
    auto& env = CGridBlockReport::GetEnvironment();
    env.today = [] { return 20241231; };
    env.now = [] { return 102000; };
    env.online = [] { return g_online; };
    env.frame = [] { return g_frame; };
    CQvGridTable::SetRequestSender([](CWnd*, BYTE, CPtrArray* packets, CShortArray* lengths, CPtrArray*, int) {
      for (INT_PTR i = 0; i < packets->GetSize(); ++i) {
        const BYTE* p = static_cast<const BYTE*>(packets->GetAt(i));
        g_sent.emplace_back(p, p + lengths->GetAt(i));
      }
    });
    // The snapshot goes to the page frame's sender itself, not through the grid's batch.
    SetRequestLinkSender([](const BYTE* buffer, int size, int, int) {
      g_sent.emplace_back(buffer, buffer + size);
      return 1;
    });
  }
  void TearDown() override {
    PumpUntil([] { return GetBlockReportModule().refreshRunning.load() == 0; });
    for (auto& grid : grids)
      if (::IsWindow(grid->m_hWnd)) grid->DestroyWindow();
    grids.clear();
    CGridBlockReport::GetEnvironment() = {};
    SetRequestLinkSender(nullptr);
    if (::IsWindow(frame.m_hWnd)) frame.DestroyWindow();
    g_frame = nullptr;
    RightGridFixture::TearDown();
  }
  CGridBlockReport* Make() {
    auto* grid = new CGridBlockReport;
    EXPECT_TRUE(grid->CreateTable(&parent, CRect(0, 0, 400, 600), 300));
    grids.emplace_back(grid);
    return grid;
  }
  // The sectors refreshed and the rows shown, offline.
  CGridBlockReport* Refreshed() {
    CGridBlockReport* grid = Make();
    grid->SendMessage(g_nMsgCompileData, ID_BLOCK_REPORT_RUN, (LPARAM)-1);
    EXPECT_TRUE(PumpUntil([&] { return !grid->GetGroups().empty(); }));
    return grid;
  }
  // One row of the sector report job: the sector's values and its leading stock.
  static void ReportRow(CGridBlockReport* grid, CStockInfo* sector, std::initializer_list<std::pair<int, double>> values,
                        LPCSTR leader) {
    CalcOutput output;
    for (const auto& [id, value] : values) output.values.SetAt(id, value);
    if (leader) output.texts.SetAt(BLOCK_COL_LEADER, leader);
    CPtrArray outputs;
    outputs.Add(&output);
    CalcStockResult result{&outputs, sector};
    CalcProgress record{6, 1, &result};
    grid->SendMessage(g_nMsgCompileData, 4, (LPARAM)&record);
  }
  static std::set<std::string> RowNames(CGridBlockReport* grid) {
    std::set<std::string> names;
    const int col = grid->FindColumnById(COLID_NAME);
    for (int r = grid->GetFixedRowCount(); r < grid->GetRowCount(); ++r) names.insert((LPCSTR)grid->GetItemText(r, col));
    return names;
  }
};

TEST_F(BlockReportTest, TheDefaultGroupListsEverySystemSectorWithItsMembers) {
  CGridBlockReport* grid = Refreshed();
  std::set<std::string> expected;
  for (const char* name : kSampleSectors)
    if (CStockInfo* index = FindSectorIndex(name, 2)) expected.insert((LPCSTR)index->GetName());
  ASSERT_EQ(expected.size(), 6u);
  EXPECT_EQ(RowNames(grid), expected);
  EXPECT_EQ(grid->GetChosenGroup(), CString(BLOCK_GROUP_ALL));
  // The worker's sectors hold the members of their files.
  const auto& sectors = GetBlockReportModule().sectors;
  ASSERT_EQ(sectors.size(), 6u);
  for (const auto& sector : sectors) {
    const std::vector<CodeInfo> members = Members(sector->key);
    ASSERT_EQ(sector->members.size(), members.size()) << (LPCSTR)sector->key;
    EXPECT_EQ(memcmp(sector->members.data(), members.data(), members.size() * 8), 0);
  }
  // The groups: everything first, then the definition file's sections.
  std::vector<std::string> groups;
  for (const auto& g : grid->GetGroups()) groups.push_back((LPCSTR)g.name);
  ASSERT_FALSE(groups.empty());
  EXPECT_EQ(groups[0], BLOCK_GROUP_ALL);
  for (const char* section : {"行业", "概念"}) EXPECT_EQ(std::count(groups.begin(), groups.end(), section), 1) << section;
  // A group's rows are its sectors only.
  grid->SetChosenGroup("概念");
  grid->RefreshReport();
  EXPECT_EQ(RowNames(grid).size(), 3u);
  EXPECT_EQ(grid->GetReportTitle(), CString("股票:概念"));
}

// Offline, without results of the hour, the title strip says the rows are being worked out from
// the local store (saved results of another hour are not shown as current); results of the hour
// are shown with their count.
TEST_F(BlockReportTest, OfflineTheTitleSaysWhereTheRowsComeFrom) {
  ::DeleteFile(GetBlockReportPath());
  CGridBlockReport* none = Refreshed();
  EXPECT_STREQ(none->GetTitleTextOf(10225), "正在按本地数据计算...");
  BlockReportState state;
  state.date = 20241230;
  state.time = 143005;
  CStockInfo* bank = FindSectorIndex("银行", 2);
  ASSERT_NE(bank, nullptr);
  BlockReportRow row;
  row.market = bank->m_code.wMarketType;
  row.code = bank->GetCode();
  row.name = row.text = bank->GetName();
  row.cells[BLOCK_COL_RISE] = ByteTwoTexts{};
  state.rows[row.code] = row;
  const struct {
    int date, time;
    const char* note;
  } cases[] = {
      {20241230, 143005, "正在按本地数据计算..."},  // yesterday's
      {20241231, 81500, "正在按本地数据计算..."},   // over an hour ago
      {20241231, 100000, "共 6 个板块。"},          // current
  };
  for (const auto& c : cases) {
    state.date = c.date, state.time = c.time;
    ASSERT_TRUE(SaveBlockReportFile(nullptr, state));
    CGridBlockReport* grid = Refreshed();
    EXPECT_STREQ(grid->GetTitleTextOf(10225), c.note) << c.date << " " << c.time;
  }
  ::DeleteFile(GetBlockReportPath());
}

TEST_F(BlockReportTest, AGroupNoRefreshProducesAsksForOneRefreshOnly) {
  CGridBlockReport* grid = Refreshed();
  // The sector type dialog's "all sectors" is the default group.
  grid->SetChosenGroup("全部板块股");
  EXPECT_EQ(grid->GetChosenGroup(), CString(BLOCK_GROUP_ALL));
  g_online = TRUE;
  grid->SetChosenGroup("没有这组");
  grid->RefreshReport();
  // The refresh it asked for runs and ends in another initialization that finds no group again;
  // no second refresh follows however long the messages run.
  // Whether the worker is still running when the ask is seen depends on the machine's load: only
  // the ask is waited for.
  ASSERT_TRUE(PumpUntil([&] { return grid->GetRefreshAsks() == 1; }));
  ASSERT_TRUE(PumpUntil([&] { return GetBlockReportModule().refreshRunning.load() == 0; }));
  for (int i = 0; i < 200; ++i) platform::desktop::Pump();
  EXPECT_EQ(grid->GetRefreshAsks(), 1);
  EXPECT_EQ(GetBlockReportModule().refreshRunning.load(), 0);
  EXPECT_EQ(grid->GetRowCount(), grid->GetFixedRowCount());
  // Choosing another group may ask once more.
  grid->SetChosenGroup("另一个没有的组");
  grid->RefreshReport();
  for (int i = 0; i < 50; ++i) platform::desktop::Pump();
  EXPECT_EQ(grid->GetRefreshAsks(), 2);
}

// The worker builds its own lists and the grid takes them in its last message: whenever the worker
// waits in a message, the sector list is the one the user-interface thread saw after its last one.
TEST_F(BlockReportTest, TheRefreshNeverChangesTheSectorListWhileTheUserInterfaceReadsIt) {
  CGridBlockReport* grid = Refreshed();
  const BlockReportModule& module = GetBlockReportModule();
  auto list = [&] { return std::make_pair(module.sectors.size(), module.sectors.empty() ? nullptr : module.sectors[0].get()); };
  const auto before = list();
  grid->SendMessage(g_nMsgCompileData, ID_BLOCK_REPORT_RUN, (LPARAM)-1);
  ASSERT_EQ(module.refreshRunning.load(), 1);
  auto seen = list();
  int handled = 0;
  for (long spins = 0; spins < 50000000 && !(seen != before && module.refreshRunning.load() == 0); ++spins) {
    if (!(GetQueueStatus(QS_SENDMESSAGE) & QS_SENDMESSAGE)) {
      std::this_thread::yield();
      continue;
    }
    ASSERT_EQ(list(), seen) << "changed outside the grid's messages, after " << handled;
    MSG msg;
    PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);  // serves the one waiting send
    seen = list();
    ++handled;
  }
  EXPECT_NE(seen, before);
  EXPECT_EQ(seen.first, 6u);
  EXPECT_EQ(RowNames(grid).size(), 6u);
}

TEST_F(BlockReportTest, TheSnapshotAsksForEveryMemberOnceAndItsAnswerIsLogged) {
  CGridBlockReport* grid = Refreshed();
  g_online = TRUE;
  g_sent.clear();
  grid->SendMessage(g_nMsgCompileData, ID_BLOCK_REPORT_RECALC, (LPARAM)-1);
  ASSERT_TRUE(PumpUntil([&] { return !g_sent.empty() && grid->IsQuotePending(); }));
  ASSERT_EQ(g_sent.size(), 1u);
  EXPECT_FALSE(grid->IsLocalSnapshot());
  // The distinct members of all sectors, in sector order.
  std::vector<std::string> wanted;
  for (const char* name : kSampleSectors)
    for (const CodeInfo& code : Members(name)) {
      const std::string text(code.szCode, strnlen(code.szCode, 6));
      if (std::find(wanted.begin(), wanted.end(), text) == wanted.end()) wanted.push_back(text);
    }
  Packet sent(g_sent[0].size());
  sent.bytes = g_sent[0];
  const int n = (int)wanted.size();
  ASSERT_EQ((int)sent.bytes.size(), 8 * n + 36);
  EXPECT_EQ(sent.Get<WORD>(0), 0x0202);
  EXPECT_EQ(sent.Get<BYTE>(3) & 4, 4);
  EXPECT_EQ(sent.Get<SHORT>(16), n + 2);
  EXPECT_EQ(sent.Get<int>(20), 57);
  EXPECT_EQ(sent.Get<WORD>(28), 0x800);
  EXPECT_EQ(sent.Get<SHORT>(30), n);
  for (int i = 0; i < n; ++i) {
    const CodeInfo code = sent.Get<CodeInfo>(32 + 8 * (size_t)i);
    EXPECT_EQ(std::string(code.szCode, strnlen(code.szCode, 6)), wanted[(size_t)i]) << i;
  }
  // The answer: two records, the first part only re-arms the wait.
  const DWORD requester = sent.Get<DWORD>(4);
  Packet answer = Answer(0x0202, sent.Get<BYTE>(2), requester, CodeInfo{}, 28 + 2 * 24);
  answer.Put<int>(24, 2 * 24);
  const CodeInfo first = sent.Get<CodeInfo>(32), second = sent.Get<CodeInfo>(40);
  answer.Put<CodeInfo>(28, first).Put<int>(36, 10500).Put<int>(40, 10650).Put<int>(44, 12000).Put<float>(48, 1.5e6f);
  answer.Put<CodeInfo>(52, second).Put<int>(60, 8000).Put<int>(64, 7900).Put<int>(68, 300).Put<float>(72, 2.25e5f);
  CommNotice part{};
  part.nStage = 1;
  part.nTotal = (int)answer.bytes.size();
  part.nReceived = 30;
  part.pData = answer.bytes.data();
  grid->SendMessage(g_nMsgTevCommData, 0, (LPARAM)&part);
  EXPECT_TRUE(grid->IsQuotePending());
  Deliver(grid, answer);
  EXPECT_FALSE(grid->IsQuotePending());
  const auto& quotes = GetBlockReportModule().quotes;
  ASSERT_EQ(quotes.size(), 2u);
  const QuoteSnapshotRecord& q = quotes.at(CString(wanted[0].c_str()));
  EXPECT_EQ(q.open, 10500);
  EXPECT_EQ(q.latest, 10650);
  EXPECT_EQ(q.volume, 12000);
  EXPECT_FLOAT_EQ(q.amount, 1.5e6f);
  char expected[512];
  std::snprintf(expected, sizeof expected,
                "代码:%s \t最新价: %d \t开盘价: %d \t金额: %.3f \t总手: %d\r\n"
                "代码:%s \t最新价: %d \t开盘价: %d \t金额: %.3f \t总手: %d\r\n",
                wanted[0].c_str(), 10650, 10500, 1500000.0, 12000, wanted[1].c_str(), 7900, 8000, 225000.0, 300);
  std::vector<BYTE> log;
  ASSERT_TRUE(ReadWholeFile(GetSpecialPath(SF_SETTING) + "TextHq.dat", log));
  EXPECT_EQ(std::string(log.begin(), log.end()), expected);
  // The job is asked for through the page frame.
  EXPECT_TRUE(PumpUntil([&] { return frame.runs == 1; }));
}

TEST_F(BlockReportTest, SnapshotAnswersClaimingMoreThanTheyCarryReadOnlyWhatCame) {
  CGridBlockReport* grid = Make();
  Packet answer = Answer(0x0202, 0, 0, CodeInfo{}, 28 + 24 + 10);
  answer.Put<int>(24, 0x7FFFFFF0);
  EXPECT_EQ(grid->CopyNowData(answer.bytes.data(), (int)answer.bytes.size()), 1);
  answer.Put<int>(24, -24);
  EXPECT_EQ(grid->CopyNowData(answer.bytes.data(), (int)answer.bytes.size()), -1);
  EXPECT_EQ(grid->CopyNowData(answer.bytes.data(), 20), -1);
}

TEST_F(BlockReportTest, AnOfflineRunAsksTheLocalStoreAndKeepsTheStationsFile) {
  // Offline, a report without results of the hour asks for its snapshot all the same: the page
  // frame answers it from the local store. Its rows are shown but not saved.
  CGridBlockReport* grid = Refreshed();
  ASSERT_TRUE(PumpUntil([&] { return !g_sent.empty() && grid->IsQuotePending(); }));
  EXPECT_TRUE(grid->IsLocalSnapshot());
  CStockInfo* bank = FindSectorIndex("银行", 2);
  ASSERT_NE(bank, nullptr);
  ReportRow(grid, bank, {{BLOCK_COL_RISE, 1.5}}, "乙股");
  grid->SendMessage(g_nMsgCompileData, 5, 0x2000);
  EXPECT_EQ(grid->GetResultCount(), 1);
  BlockReportState file;
  EXPECT_FALSE(LoadBlockReportFile(nullptr, file));
}

TEST_F(BlockReportTest, JobRowsAreSavedAndShownAgainWithinTheHour) {
  g_online = TRUE;
  CGridBlockReport* grid = Refreshed();
  CStockInfo* bank = FindSectorIndex("银行", 2);
  CStockInfo* tech = FindSectorIndex("科技", 2);
  ASSERT_TRUE(bank && tech);
  auto report = [&](CStockInfo* sector, double rise, LPCSTR leader) {
    ReportRow(grid, sector, {{BLOCK_COL_RISE, rise}}, leader);
  };
  report(bank, 1.5, "乙股");
  report(tech, -2.25, "甲股");
  report(bank, 3.0, "丙股");  // a second row of a sector replaces its cells
  grid->SendMessage(g_nMsgCompileData, 5, 0x2000);
  const BlockReportState& saved = grid->GetReportState();
  ASSERT_EQ(saved.rows.size(), 2u);
  BlockReportState file;
  ASSERT_TRUE(LoadBlockReportFile(nullptr, file));
  ASSERT_EQ(file.rows.size(), 2u);
  EXPECT_EQ(file.date, 20241231);
  EXPECT_EQ(file.time, 102000);
  EXPECT_STREQ(file.rows.at(bank->GetCode()).cells.at(BLOCK_COL_LEADER).first, "丙股");
  EXPECT_STREQ(file.rows.at(bank->GetCode()).cells.at(BLOCK_COL_RISE).first, "+3.00");
  // The frame's end of a run that never started saves nothing over them.
  grid->ResetReport();
  grid->SendMessage(g_nMsgCompileData, 5, 0);
  ASSERT_TRUE(LoadBlockReportFile(nullptr, file));
  EXPECT_EQ(file.rows.size(), 2u);
  // A new grid within the hour shows the saved rows without asking for quotes, even online.
  g_online = TRUE;
  g_sent.clear();
  CGridBlockReport* again = Make();
  again->SendMessage(g_nMsgCompileData, ID_BLOCK_REPORT_RUN, (LPARAM)-1);
  ASSERT_TRUE(PumpUntil([&] { return !again->GetGroups().empty() && again->GetRowCount() > 1; }));
  EXPECT_TRUE(g_sent.empty());
  EXPECT_FALSE(again->IsQuotePending());
  const int col = again->FindColumnById(BLOCK_COL_LEADER);
  std::set<std::string> leaders;
  for (int r = again->GetFixedRowCount(); r < again->GetRowCount(); ++r) leaders.insert((LPCSTR)again->GetItemText(r, col));
  EXPECT_TRUE(leaders.count("丙股"));
  EXPECT_TRUE(leaders.count("甲股"));
  // Sorting by the leading stock orders by its name's bytes.
  again->SortByColumn(BLOCK_COL_LEADER);
  std::vector<std::string> order;
  for (int r = again->GetFixedRowCount(); r < again->GetRowCount(); ++r) {
    const std::string text = (LPCSTR)again->GetItemText(r, col);
    if (!text.empty()) order.push_back(text);
  }
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0] < order[1], again->GetSortAscending() != FALSE);
}

// 涨幅(%) and 权涨幅(%) take the look of the quote report's 涨幅%: the sign is kept in the text and a
// fall is drawn in the falling colour, a rise in the rising one, whichever column holds it.
TEST_F(BlockReportTest, RiseColumnsKeepTheirSignAndTakeTheColourOfTheirMove) {
  CGridBlockReport* grid = Refreshed();
  CStockInfo* bank = FindSectorIndex("银行", 2);
  CStockInfo* tech = FindSectorIndex("科技", 2);
  ASSERT_TRUE(bank && tech);
  ReportRow(grid, bank, {{BLOCK_COL_RISE, -0.0934}, {BLOCK_COL_WEIGHTED_RISE, 0.0517}}, "乙股");
  ReportRow(grid, tech, {{BLOCK_COL_RISE, 1.25}, {BLOCK_COL_WEIGHTED_RISE, -2.5}}, "甲股");
  grid->SendMessage(g_nMsgCompileData, 5, 0x2000);
  const int rise = grid->FindColumnById(BLOCK_COL_RISE), weighted = grid->FindColumnById(BLOCK_COL_WEIGHTED_RISE);
  const int name = grid->FindColumnById(COLID_NAME);
  ASSERT_GE(rise, 0);
  ASSERT_GE(weighted, 0);
  std::map<std::string, std::pair<std::string, std::string>> shown;
  for (int r = grid->GetFixedRowCount(); r < grid->GetRowCount(); ++r)
    shown[(LPCSTR)grid->GetItemText(r, name)] = {(LPCSTR)grid->GetItemText(r, rise), (LPCSTR)grid->GetItemText(r, weighted)};
  EXPECT_EQ(shown["银行"], std::make_pair(std::string("-0.09"), std::string("+0.05")));
  EXPECT_EQ(shown["科技"], std::make_pair(std::string("+1.25"), std::string("-2.50")));

  // Drawn: each value with its sign (its whole part, then its decimals in the number font), in the
  // colour of its move.
  grid->MoveWindow(0, 0, 1200, 300);
  platform::RecordingDC picture(1200, 300);
  platform::DrawRecorder recorder;
  grid->OnDraw(CDC::FromHandle(picture.Handle()));
  std::map<std::string, COLORREF> colours;
  for (const auto& call : recorder.Calls(platform::DrawKind::Text)) colours[call.text] = call.textColor;
  const struct {
    const char* whole;
    const char* decimals;
    const char* colour;
  } kDrawn[] = {{"-0", "09", "下跌"}, {"+0", "05", "上涨"}, {"+1", "25", "上涨"}, {"-2", "50", "下跌"}};
  for (const auto& drawn : kDrawn)
    for (const char* part : {drawn.whole, drawn.decimals}) {
      ASSERT_TRUE(colours.count(part)) << part;
      EXPECT_EQ(colours[part], GridColor(drawn.colour)) << part;
    }
}

}  // namespace
