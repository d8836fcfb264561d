// The quote report on the sample data tree, for a person to look at (QV_DISPLAY=sdl shows it in a
// real window):   griddemo [program folder] [market type, hex] [report|ticks|spread|bars]
// The last three show the tick detail, the price distribution or the daily bars of 600000.
// The sample tree answers the report's quote requests as a quote server would; sorted pages are
// ranked here from the same quotes.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "chartbase/PublicData.h"
#include "chartbase/RequestBatch.h"
#include "companions/RecvSend/CommNotice.h"
#include "display/Desktop.h"
#include "foundation/ProgramPaths.h"
#include "grid/reports/GridDetail.h"
#include "grid/reports/GridTableReport.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/LocalDiskLink.h"
#include "localdata/SampleData.h"
#include "market/MarketTable.h"
#include "market/StockFind.h"
#include "mfc/Afx.h"
#include "win32/Paths.h"
#include "globals/Messages.h"
#include "companions/RecvSend/PacketTypes.h"

namespace {

UINT CommData() {
  return g_nMsgTevCommData;
}

// Hands one finished answer to the table as a single complete notice: stage 4, with total and
// received both set to the whole size. SendMessage returns after the table has handled it, so the
// notice on the stack and the answer's bytes need to live no longer than this call.
void Deliver(CWnd* table, std::vector<BYTE>& answer) {
  CommNotice notice{};
  notice.nSize = COMMNOTICE_SIZE;
  notice.nEvent = 32;
  notice.nStage = 4;
  notice.nTotal = notice.nReceived = (int)answer.size();
  notice.pData = answer.data();
  table->SendMessage(CommData(), 0, (LPARAM)&notice);
}

// Copies the four bytes out instead of casting the pointer, because a field in a byte record need
// not be aligned for an int.
int Field(const BYTE* record, int offset) {
  int v;
  memcpy(&v, record + offset, 4);
  return v;
}

// The value a server ranks a stock record by, for the columns the demo knows.
double RankValue(const BYTE* record, int column, int prevClose) {
  // The quote body follows a 32-byte record head, the same 32 that SortedPage adds when it steps
  // from record to record.
  const BYTE* body = record + 32;
  const int last = Field(body, 12), high = Field(body, 4), low = Field(body, 8);
  // This field holds a float, so its bits are copied into one; Field would give the same bits read
  // as an integer.
  float amount;
  memcpy(&amount, body + 0x14, 4);
  switch (column) {
    case 10048: return Field(body, 0);
    case 10049: return last;
    // A stock without a last price ranks as unchanged, not as fallen by its whole previous close.
    case 10050: return last ? last - prevClose : 0;
    // Taken as unsigned so that a value past the int range ranks high instead of negative.
    case 10051: return (DWORD)Field(body, 0x10);
    case 10053: return high;
    case 10054: return low;
    case 10055: return Field(body, 0x18);
    case 10056: return Field(body, 0x40);
    case 10059: return prevClose;
    case 10067: return amount;
    case 10070: return prevClose ? (high - low) * 100.0 / prevClose : 0;
    // Other columns rank by percentage change: last 1050 on a previous close of 1000 gives 5.0.
    // When either price is missing, -1e9 puts the stock last in a descending page and first in an
    // ascending one.
    default: return prevClose && last ? (last - prevClose) * 100.0 / prevClose : -1e9;
  }
}

// A sorted page (0x0203) from the quotes of every stock of the market type.
std::vector<BYTE> SortedPage(const BYTE* request) {
  // The request's fields are read up to byte 31 (market type at 20, first row at 22, row count at
  // 24, direction at 26, column at 28), so the packet must hold at least 32 bytes.
  WORD type;
  SHORT first, rows;
  int column;
  memcpy(&type, request + 20, 2);
  memcpy(&first, request + 22, 2);
  memcpy(&rows, request + 24, 2);
  memcpy(&column, request + 28, 4);
  const bool descending = request[26] == 1;
  CPtrArray stocks;
  ReportScope scope;
  scope.code.wMarketType = type;
  ReportMarketScopeStocks(scope, &stocks, nullptr);
  // A 20-byte head and one 8-byte slot more than there are stocks. The first slot stays zero and
  // is counted in n, and the codes start at byte 28: three stocks give 52 bytes, a count of 4 and
  // codes at 28, 36 and 44.
  std::vector<BYTE> ask(20 + 8 * (stocks.GetSize() + 1), 0);
  const WORD quote = 0x0201;
  memcpy(ask.data(), &quote, 2);
  const SHORT n = (SHORT)(stocks.GetSize() + 1);
  memcpy(ask.data() + 16, &n, 2);
  for (INT_PTR i = 0; i < stocks.GetSize(); ++i)
    memcpy(ask.data() + 28 + 8 * i, &static_cast<CStockInfo*>(stocks[i])->m_code, 8);
  // A row points into the quote answer instead of copying it, so `answers` must stay alive and
  // unchanged until the page has been built.
  struct Row {
    const BYTE* record;
    int length;
    double key;
  };
  std::vector<Row> ranked;
  auto answers = ServeFromLocalStore(ask.data(), (int)ask.size());
  if (answers.empty()) return {};
  const std::vector<BYTE>& all = answers.front();
  // Records differ in length by market type. An unknown type or a record cut off by the end of the
  // answer stops the walk, and the rows found before it are still ranked.
  for (size_t at = 20; at + 32 <= all.size();) {
    CodeInfo code;
    memcpy(&code, all.data() + at, 8);
    const int size = QuotePartSize(code.wMarketType);
    if (size == 0 || at + 32 + size > all.size()) break;
    CStockInfo* stock = FindStockByCode(&code, FALSE);
    ranked.push_back({all.data() + at, 32 + size, RankValue(all.data() + at, column, stock ? stock->m_nPrevClose : 0)});
    at += 32 + size;
  }
  // The stable sort keeps stocks with equal keys in the order of the quote answer, so ties do not
  // shuffle between two pages of the same ranking.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [descending](const Row& a, const Row& b) { return descending ? a.key > b.key : a.key < b.key; });
  // The answer's head repeats the first 16 bytes of the request, then carries the rows in this
  // page at 16 and the size of the whole ranking at 18. With 25 stocks, first 20 and rows 10, the
  // page holds 5 rows and reports a total of 25.
  std::vector<BYTE> page(20, 0);
  memcpy(page.data(), request, 16);
  SHORT count = 0;
  for (int i = std::max<int>(first, 0); i < (int)ranked.size() && count < rows; ++i, ++count)
    page.insert(page.end(), ranked[i].record, ranked[i].record + ranked[i].length);
  const SHORT total = (SHORT)ranked.size();
  memcpy(page.data() + 16, &count, 2);
  memcpy(page.data() + 18, &total, 2);
  return page;
}

// Serves as the table's request sender. The answers are all built before the first is delivered,
// because Deliver runs the table's own handler at once; from then on the packets are no longer
// read.
void DemoServer(CWnd* table, BYTE, CPtrArray* packets, CShortArray* lengths, CPtrArray*, int) {
  std::vector<std::vector<BYTE>> answers;
  for (INT_PTR i = 0; i < packets->GetSize(); ++i) {
    const auto* packet = static_cast<const BYTE*>(packets->GetAt(i));
    WORD type;
    memcpy(&type, packet, 2);
    if (type == PACKET_SORTED_PAGE) {
      answers.push_back(SortedPage(packet));
    } else {
      for (auto& answer : ServeFromLocalStore(packet, lengths->GetAt(i))) answers.push_back(std::move(answer));
    }
  }
  for (auto& answer : answers)
    if (!answer.empty()) Deliver(table, answer);
}

// The window that holds the report and gives it its whole client area.
class CDemoFrame : public CWnd {
 public:
  // Null until main has made the report, so the sizes that arrive while the frame itself is being
  // created are not passed on.
  IReportTable* report = nullptr;
  void OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    if (report && report->GetTableWnd()->m_hWnd) report->GetTableWnd()->MoveWindow(0, 0, cx, cy);
  }
  // Ends the message loop in main. The frame lives on main's stack, so it must not delete itself
  // here.
  void PostNcDestroy() override { ::PostQuitMessage(0); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDemoFrame, CWnd)
  ON_WM_SIZE()
END_MESSAGE_MAP()

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : "/tmp/griddemo";
  const WORD market = argc > 2 ? (WORD)strtol(argv[2], nullptr, 16) : 0x1101;
  const std::string kind = argc > 3 ? argv[3] : "report";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  const std::string windows =
      platform::WindowsPathFromLinux(std::filesystem::absolute(folder).lexically_normal().string());
  // The program path has to point into the demo folder, and cached folders have to be dropped,
  // before the sample files are written and the data roots are set up below.
  platform::SetModuleFileName(windows + "\\Merowlind.exe");
  ResetProgramDirCaches();
  InstallStockLookup();
  SampleDataSpec spec;
  spec.firstDate = 20241001;
  if (!MakeSampleData(spec)) std::fprintf(stderr, "griddemo: some sample files could not be written\n");
  InitLocalDataRoots();

  const int width = 1920, height = 1080;
  platform::desktop::SetScreenSize(width, height);
  if (!platform::desktop::StartFromEnvironment())
    std::fprintf(stderr, "griddemo: no window (QV_DISPLAY=sdl and a display show one); running headless\n");
  CPublicData* settings = GetPublicData();
  if (settings->GetColorItems()->GetSize() == 0) settings->BuildDefaultItems();

  // Installed before a table exists, so that the first request already goes to DemoServer.
  CQvGridTable::SetRequestSender(DemoServer);
  CDemoFrame frame;
  frame.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), "griddemo", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
                 nullptr);
  const char* className = kind == "ticks"    ? "CGridTrendDetail"
                          : kind == "spread" ? "CGridSpread"
                          : kind == "bars"   ? "CGridTechDetail"
                                             : "CGridTableReport";
  IReportTable* report = CreateReportTable(className);
  if (report == nullptr) {
    std::fprintf(stderr, "griddemo: no report class\n");
    return 1;
  }
  if (!report->CreateTable(&frame, CRect(0, 0, width, height), 100)) {
    std::fprintf(stderr, "griddemo: the report window could not be made\n");
    return 1;
  }
  frame.report = report;
  ReportScope scope;
  scope.first = REPORT_SCOPE_MARKET;
  scope.kind = 0x100;
  scope.code.wMarketType = market;
  // The detail tables show one stock, so their scope names a code. The low byte of the market type
  // is cleared for it: 0x1101 becomes 0x1100. The report takes the whole market type instead.
  if (auto* detail = dynamic_cast<CGridTableDetailBase*>(report->GetTableWnd())) {
    scope.first = 0;
    scope.kind = 6;
    scope.code = SampleStockCode(market & 0xFF00, 0);
    detail->SetScopeAndColumns(scope, 0);
  } else {
    report->SetScope(scope, 0);
  }
  // What the page frame's collection pass does: the table asks for the rows it shows.
  report->GetTableWnd()->PostMessage(WM_USER + 100, 1, 0);
  report->GetTableWnd()->SetFocus();
  MSG msg;
  // GetMessage gives 0 for the quit message and -1 on an error; the comparison ends the loop on
  // both.
  while (::GetMessage(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
  platform::desktop::StopSdl();
  return 0;
}
