// A K-line page with moving averages, volume and MACD on the sample data, in a window:
//   klinedemo [DATADIR] [--png FILE] [--cost 1|2|3]
// The arrows move the cursor, Up and Down zoom, F8 changes the period, Page Up and Page Down the
// stock, Esc hides the cursor, C cycles the cost distribution schemes. With --png one picture is painted off-screen and the program ends.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "charts/kline/CutTechAnalysis.h"
#include "charts/kline/DrawTechKLine.h"
#include "charts/kline/tools/DefaultIndicators.h"
#include "chartbase/ChartPainter.h"
#include "chartbase/CostDistribution.h"
#include "chartbase/PublicData.h"
#include "chartbase/QvViewObj.h"
#include "display/Desktop.h"
#include "foundation/ProgramPaths.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/SampleData.h"
#include "market/CodeListFile.h"
#include "market/StockFind.h"
#include "mfc/Afx.h"
#include "mfc/GdiObject.h"
#include "win32/Paths.h"
#include "win32/RecordingDC.h"

namespace {

// The view's host: steps through the sample market's stocks.
class DemoHost : public CQvViewObj {
 public:
  // Finds the stock's place among the ten sample codes and steps round the ring. Adding 9 modulo
  // 10 is a step back that never goes negative: from 0 it gives 9. A stock outside the list leaves
  // the loop with the tenth code, so the tenth sample stock is returned.
  CStockInfo* StepStock(CStockInfo* stock, BYTE forward) override {
    CodeInfo code = SampleStockCode(0x1100, 0);
    for (int i = 0; i < 10; ++i) {
      code = SampleStockCode(0x1100, i);
      if (memcmp(&code, &stock->m_code, sizeof code) == 0) {
        const int next = forward ? (i + 1) % 10 : (i + 9) % 10;
        code = SampleStockCode(0x1100, next);
        return FindStockByCode(&code, FALSE);
      }
    }
    return FindStockByCode(&code, FALSE);
  }
};

// Shared by the window and the picture mode, so both show the same page. The background is filled
// first because DrawAll paints over it; without a colour setting it is black.
void PaintPage(CCutTechAnalysis& page, CDC* dc, RECT client) {
  ColorSetting* background = PainterColor(4);
  dc->FillSolidRect(&client, background ? background->color : RGB(0, 0, 0));
  page.DrawAll(dc);
}

class CKLineFrame : public CFrameWnd {
 public:
  CKLineFrame(CCutTechAnalysis* page) : m_page(page) {}

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_PAINT: {
        CPaintDC paint(this);
        CRect client;
        GetClientRect(&client);
        // Painted whole into a memory bitmap first: no flicker while the cursor moves.
        CDC memory;
        // The bitmap must be selected before painting, since a new memory DC has only a one-pixel
        // monochrome bitmap.
        memory.CreateCompatibleDC(&paint);
        CBitmap bitmap;
        bitmap.CreateCompatibleBitmap(&paint, client.Width(), client.Height());
        CBitmap* old = memory.SelectObject(&bitmap);
        PaintPage(*m_page, &memory, client);
        paint.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
        // The bitmap is destroyed before the DC, as it was declared later, so it has to be
        // deselected first: a bitmap still selected into a DC cannot be deleted properly.
        memory.SelectObject(old);
        return 0;
      }
      case WM_ERASEBKGND:
        // Claims the background as erased. WM_PAINT covers the whole client area, and a separate
        // erase would bring the flicker back.
        return 1;
      case WM_SIZE: {
        CRect client;
        GetClientRect(&client);
        // The page is laid out for the new size before the repaint is asked for, so the next
        // WM_PAINT draws with current rectangles.
        m_page->RecalcLayout(&client, nullptr, 0);
        Invalidate(FALSE);
        break;
      }
      case WM_KEYDOWN:
        // C cycles the cost distribution: off, plain, by days ago, by days within.
        if (wParam == 'C' || wParam == 'c') {
          CPublicData* settings = GetPublicData();
          const DWORD schemes = COST_SCHEME_PLAIN | COST_SCHEME_FIRE | COST_SCHEME_ACTIVE;
          const DWORD now = settings->m_switches[0] & (schemes | 0x400000);
          // The old scheme bits go before a new one is added, so at most one scheme is set. From
          // the last scheme no branch below applies and everything stays off: off, PLAIN, FIRE,
          // ACTIVE, off.
          settings->RemoveSwitches(schemes | 0x400000 | 0x200000, 0);
          if (!now) settings->AddSwitches(0x400000 | 0x200000 | COST_SCHEME_PLAIN, 0);
          else if (now & COST_SCHEME_PLAIN) settings->AddSwitches(0x400000 | 0x200000 | COST_SCHEME_FIRE, 0);
          else if (now & COST_SCHEME_FIRE) settings->AddSwitches(0x400000 | 0x200000 | COST_SCHEME_ACTIVE, 0);
          Invalidate(FALSE);
          return 0;
        }
        // 1..9 and 0 choose the periods, O overlays the next stock, T merges trend bars, D shows the
        // main figure alone and back.
        if (wParam >= '0' && wParam <= '9') {
          // Key 0 stands for period 10, so the ten digit keys reach periods 1 to 10.
          const INT_PTR period = wParam == '0' ? 10 : (INT_PTR)(wParam - '0');
          m_page->HandleKey(VK_F8, period, period);
        } else if (wParam == 'O') {
          // Starts at 1 because index 0 is the stock the page opens with. The static counter lives
          // across key presses, and the modulo brings it round to 0 after 9.
          static int next = 1;
          const CodeInfo code = SampleStockCode(0x1100, next++ % 10);
          m_page->AddOverlayStock(FindStockByCode(&code, FALSE));
        } else if (wParam == 'P') {
          // The percentage axis and back ("百分比线", "普通K线").
          m_page->OnCommand(m_page->GetMainFigure() && m_page->GetMainFigure()->IsPercentAxis() ? 28732 : 28733);
        } else if (wParam == 'T') {
          m_page->OnCommand(m_page->GetBarMode() == KLINE_BARS_TREND ? KLINE_BARS_ORDINARY : KLINE_BARS_TREND);
        } else if (wParam == 'D') {
          // Takes the page's own double-click path, at point 0,0, rather than a command.
          m_page->OnLButtonDblClk(0, 0, 0, this);
        } else if (!m_page->OnKeyDown((UINT)wParam, 0, 0, nullptr) && !m_page->HandleKey((UINT)wParam, 0, 0)) {
          return 0;
        }
        {
          UpdateTitle();
          Invalidate(FALSE);
        }
        return 0;
      case WM_LBUTTONDOWN:
        // The casts to short keep the sign: with the mouse captured, a position left of or above
        // the client area is negative and would otherwise read as a value near 65535.
        if (m_page->OnLButtonDown((UINT)wParam, (short)LOWORD(lParam), (short)HIWORD(lParam), this)) Invalidate(FALSE);
        return 0;
      case WM_LBUTTONUP:
        if (m_page->OnLButtonUp((UINT)wParam, (short)LOWORD(lParam), (short)HIWORD(lParam), this)) Invalidate(FALSE);
        return 0;
      case WM_MOUSEMOVE:
        if (m_page->OnMouseMove((UINT)wParam, (short)LOWORD(lParam), (short)HIWORD(lParam), this)) Invalidate(FALSE);
        return 0;
      case WM_DESTROY:
        // Posts WM_QUIT, which ends the message loop in main.
        PostQuitMessage(0);
        break;
    }
    return CFrameWnd::WindowProc(message, wParam, lParam);
  }

  void UpdateTitle() {
    CString title;
    CStockInfo* stock = m_page->GetStock();
    // The LPCSTR casts are required, since Format takes variable arguments and must receive plain
    // character pointers.
    title.Format("K线演示 - %s %s %s", stock ? (LPCSTR)stock->GetName() : "", (LPCSTR)m_page->GetPeriodName(),
                 (LPCSTR)m_page->GetCursorInfoText());
    SetWindowText(title);
  }

 private:
  // Borrowed, not owned: the page is a local of main that lives until the message loop has ended.
  CCutTechAnalysis* m_page;
};

}  // namespace

// The page of the picture mode answers its own questions: it compares on percentages.
class QuietPage : public CCutTechAnalysis {
 public:
  using CCutTechAnalysis::CCutTechAnalysis;
  // With quiet set no message box can hold up the unattended run: a question with the yes/no bit
  // is answered yes, anything else OK. Otherwise the base class asks the user.
  int AskUser(LPCSTR text, LPCSTR caption, UINT type) override {
    if (!quiet) return CCutTechAnalysis::AskUser(text, caption, type);
    return (type & MB_YESNO) ? IDYES : IDOK;
  }
  BOOL quiet = FALSE;
};

int main(int argc, char** argv) {
  std::string folder = "klinedemo-data", png;
  int cost = 0;  // 1 plain, 2 by days ago, 3 by days within
  int period = KPERIOD_DAY, overlays = 0;
  for (int i = 1; i < argc; ++i) {
    if (!strcmp(argv[i], "--png") && i + 1 < argc)
      png = argv[++i];
    else if (!strcmp(argv[i], "--cost") && i + 1 < argc)
      cost = atoi(argv[++i]);
    else if (!strcmp(argv[i], "--period") && i + 1 < argc)
      period = atoi(argv[++i]);
    else if (!strcmp(argv[i], "--overlays") && i + 1 < argc)
      overlays = atoi(argv[++i]);
    else
      folder = argv[i];
  }
  // The error_code overloads report failure without throwing.
  std::error_code error;
  const std::filesystem::path root = std::filesystem::absolute(folder, error);
  std::filesystem::create_directories(root, error);
  // The process is made to appear as a program inside the data folder, and the cached program
  // folders are dropped, before the sample data is written. Paths looked up earlier would
  // otherwise still point at the old place.
  platform::SetModuleFileName(platform::WindowsPathFromLinux(root.lexically_normal().string()) + "\\Merowlind.exe");
  ResetProgramDirCaches();
  InstallStockLookup();
  SampleDataSpec spec;
  // Must stay in step with the modulo 10 in StepStock and in the overlay key, which take indices 0
  // to 9 for granted.
  spec.stocksPerMarket = 10;
  if (!MakeSampleData(spec)) {
    std::fprintf(stderr, "klinedemo: the sample data could not be written below %s\n", root.string().c_str());
    return 1;
  }
  GetPublicData()->BuildDefaultItems();
  GetPublicData()->AddSwitches(2 | 4 | 8, 0);  // dotted grids, period separators, vertical grid lines
  kline_demo::InstallDefaultIndicators();
  // Values 1 to 3 index the table as 0 to 2; anything else, including text that atoi reads as 0,
  // leaves the distribution off.
  if (cost >= 1 && cost <= 3) {
    const DWORD schemes[] = {COST_SCHEME_PLAIN, COST_SCHEME_FIRE, COST_SCHEME_ACTIVE};
    GetPublicData()->AddSwitches(0x400000 | 0x200000 | schemes[cost - 1], 0);
  }

  const CodeInfo code = SampleStockCode(0x1100, 0);
  CStockInfo* stock = FindStockByCode(&code, FALSE);
  if (!stock) {
    std::fprintf(stderr, "klinedemo: no sample stock\n");
    return 1;
  }
  // Declared before the page so that it is destroyed after it, as the page holds its address. A
  // period outside 1 to 10 falls back to the daily one.
  DemoHost host;
  QuietPage page(&host, stock, 3, period >= 1 && period <= 10 ? period : KPERIOD_DAY);
  // Set before overlays are added, so that a question raised by AddOverlayStock is already
  // answered silently.
  page.quiet = !png.empty();

  if (!png.empty()) {
    const RECT client{0, 0, 1000, 640};
    // No WM_SIZE arrives in this mode, so the layout is done by hand before anything is painted.
    page.RecalcLayout(&client, nullptr, 0);
    // Overlaid stocks compared on the percentage axis.
    for (int i = 1; i <= overlays; ++i) {
      const CodeInfo other = SampleStockCode(0x1100, i);
      page.AddOverlayStock(FindStockByCode(&other, FALSE));
    }
    platform::RecordingDC surface(client.right, client.bottom, RGB(0, 0, 0));
    CDC* dc = CDC::FromHandle(surface.Handle());
    PaintPage(page, dc, client);
    // The exit code follows the save, so a script can tell a written picture from a failed one.
    const bool saved = platform::SavePng(surface.Pixels(), png.c_str());
    std::printf("%s %s\n", saved ? "written" : "failed", png.c_str());
    return saved ? 0 : 1;
  }

  platform::desktop::SetScreenSize(1024, 700);
  if (!platform::desktop::StartFromEnvironment())
    std::fprintf(stderr, "klinedemo: no window (QV_DISPLAY=sdl and a display show one); running headless\n");
  auto* frame = new CKLineFrame(&page);
  if (!frame->Create(nullptr, "K线演示", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 1000, 660))) return 1;
  frame->UpdateTitle();
  MSG msg;
  // GetMessage gives 0 for WM_QUIT and -1 on an error; testing for more than 0 stops the loop on
  // both.
  while (GetMessage(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return 0;
}
