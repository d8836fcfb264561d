// Printing the grid: the visible columns scaled to the paper's width, a title band, the column
// headings on every page, as many rows a page as fit and a footer with the page number and time.
#include <algorithm>
#include <memory>
#include <vector>

#include "grid/ctrl/GridLook.h"
#include "grid/ctrl/QvGridCtrl.h"
#include "grid/table/ColumnCatalogue.h"
#include "mfc/PrintInfo.h"
#include "uikit/TevPrintWnd.h"

namespace {

// Print metrics of the last job, kept until the next one.
struct PrintMetrics {
  // Sizes are logical units except pageWidth and pageHeight, which are device pixels. All start at
  // 1 and OnBeginPrinting clamps them to at least 1, so no division or mapping extent sees a zero.
  int charWidth = 1;
  int charHeight = 1;
  int pageWidth = 1;
  int pageHeight = 1;
  int logicalWidth = 1;
  int logicalHeight = 1;
  int rowsArea = 1;
  // Where each page starts: a data row and how far into that row (a row taller than the rows
  // area is split over pages of its own rather than dropped).
  std::vector<std::pair<int, int>> starts;
};
// Shared by the whole file, so it describes one job at a time: OnBeginPrinting fills it, while
// OnPrint, PrintFooter and GetPrintPageCount read it.
PrintMetrics g_print;

// OnBeginPrinting passes a fixed count of 52, so the text must keep at least that many characters.
const char kMeasureText[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSATUVWXYZ";

CFont* PrintFont() { return GridFont("打印标题文本"); }

// The font of an item in bold; owned by the caller.
std::unique_ptr<CFont> BoldOf(CFont* font) {
  // Copies the font's description and changes only the weight. A null result means no bold font
  // could be made, and callers then draw with the plain one.
  LOGFONT lf{};
  if (font == nullptr || !font->GetLogFont(&lf)) return nullptr;
  lf.lfWeight = 700;
  auto bold = std::make_unique<CFont>();
  if (!bold->CreateFontIndirect(&lf)) return nullptr;
  return bold;
}

// LineTo leaves out the end point, which is why neighbouring grid lines below start one unit early
// to join up.
void PrintLine(CDC* dc, int x0, int y0, int x1, int y1) {
  dc->MoveTo(x0, y0);
  dc->LineTo(x1, y1);
}

}  // namespace

void CQvGridCtrl::Print() {
  CPrintDialog dialog(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE | PD_NOSELECTION,
                      this);
  if (dialog.DoModal() != IDOK) return;
  HDC handle = dialog.GetPrinterDC();
  if (handle == nullptr) {
    AfxMessageBox("装入打印机失败！");
    return;
  }
  // The CDC only borrows the handle. Detach has to come before DeleteDC, otherwise the CDC
  // destructor would delete the same handle again.
  CDC dc;
  dc.Attach(handle);
  PrintTo(&dc, dialog);
  dc.Detach();
  ::DeleteDC(handle);
  // The dialog still holds the deleted handle, so it is cleared before anything can reach it.
  dialog.m_pd.hDC = nullptr;
}

// Runs one job on a device context that stays the caller's. A null output prints to the device,
// otherwise it names the output file. FALSE means StartDoc or the end of a page failed.
BOOL CQvGridCtrl::PrintTo(CDC* dc, CPrintDialog& dialog, LPCSTR output) {
  dc->m_bPrinting = TRUE;
  CString title = AfxGetAppName() ? CString(AfxGetAppName()) : CString("报价表");
  DOCINFO info{};
  info.cbSize = sizeof info;
  info.lpszDocName = title;
  info.lpszOutput = output;
  if (dc->StartDoc(&info) <= 0) return FALSE;
  CPrintInfo printInfo;
  printInfo.m_pPD->m_pd = dialog.m_pd;
  // The copied dialog data must not carry the device context, because CPrintInfo deletes one it
  // finds there on destruction.
  printInfo.m_pPD->m_pd.hDC = nullptr;
  // Without data rows the page count stays unset: one page of title and headings.
  printInfo.SetMinPage(1);
  printInfo.SetMaxPage(1);
  printInfo.m_rectDraw.SetRect(0, 0, dc->GetDeviceCaps(HORZRES), dc->GetDeviceCaps(VERTRES));
  OnBeginPrinting(dc, &printInfo);
  bool ok = true;
  // The last page is read after OnBeginPrinting, which replaces the 1 set above with the real
  // count when there are data rows.
  for (UINT page = printInfo.GetMinPage(); page <= printInfo.GetMaxPage() && ok; ++page) {
    dc->StartPage();
    printInfo.m_nCurPage = page;
    // OnPrint reuses m_rectDraw for its bands, so the full page is restored before every page.
    printInfo.m_rectDraw.SetRect(0, 0, dc->GetDeviceCaps(HORZRES), dc->GetDeviceCaps(VERTRES));
    OnPrint(dc, &printInfo);
    if (dc->EndPage() <= 0) ok = false;
  }
  OnEndPrinting(dc, &printInfo);
  if (ok)
    dc->EndDoc();
  else
    dc->AbortDoc();
  return ok;
}

int CQvGridCtrl::GetPrintPageCount() { return (int)g_print.starts.size(); }

// Works out the scale and the page breaks once per job, before any page is drawn. Returning early
// leaves the page count as PrintTo set it.
void CQvGridCtrl::OnBeginPrinting(CDC* dc, CPrintInfo* info) {
  if (dc == nullptr || info == nullptr || m_nRows <= m_nFixedRows || !::IsWindow(m_hWnd)) return;
  CDC* window = GetDC();
  if (window == nullptr) return;
  CFont* old = dc->SelectObject(PrintFont());
  const CSize extent = dc->GetTextExtent(kMeasureText, 52);
  g_print.charWidth = std::max<int>(extent.cx / 52, 1);
  g_print.charHeight = std::max<int>(extent.cy, 1);
  g_print.pageWidth = std::max(dc->GetDeviceCaps(HORZRES), 1);
  g_print.pageHeight = std::max(dc->GetDeviceCaps(VERTRES), 1);
  CQvCellRange range;
  CRect visible;
  GetVisibleNonFixedRange(range, &visible);
  // The extra eight character widths are side margins. With visible.right 800 and charWidth 7 the
  // width is 856, and a 4800 by 6800 pixel page then gives a logical height of 1213, the same
  // scale both ways.
  g_print.logicalWidth = std::max<int>(visible.right + 8 * g_print.charWidth, 1);
  g_print.logicalHeight = std::max(::MulDiv(g_print.logicalWidth, g_print.pageHeight, g_print.pageWidth), 1);
  // Six text lines are reserved: two for the title, one gap, one gap below the rows and two for
  // the footer. With height 1213, charHeight 15 and headings of 20, the rows get 1103.
  g_print.rowsArea = std::max(g_print.logicalHeight - 6 * g_print.charHeight - GetFixedRowHeight(), 1);
  dc->SelectObject(old);
  ReleaseDC(window);

  g_print.starts.clear();
  g_print.starts.emplace_back(m_nFixedRows, 0);
  int sum = 0;
  // With a rows area of 100 and rows 1 to 4 of heights 60, 30, 250 and 40, starts becomes (1,0),
  // (3,0), (3,100), (3,200). Row 4 shares the last page with the remaining 50 of row 3.
  for (int r = m_nFixedRows; r < m_nRows; ++r) {
    const int height = GetRowHeight(r);
    // The test for sum > 0 keeps a tall row that is already at the top of a page from leaving an
    // empty page before it.
    if (sum > 0 && sum + height > g_print.rowsArea) {
      g_print.starts.emplace_back(r, 0);
      sum = 0;
    }
    // A row taller than the rows area continues on pages of its own.
    int offset = 0;
    // Ends because rowsArea is at least 1. A piece that fits exactly starts no further page.
    while (height - offset > g_print.rowsArea) {
      offset += g_print.rowsArea;
      g_print.starts.emplace_back(r, offset);
    }
    sum += height - offset;
  }
  info->SetMaxPage((UINT)g_print.starts.size());
  info->m_nCurPage = 1;
}

// The metrics are kept, so GetPrintPageCount still answers after the job.
void CQvGridCtrl::OnEndPrinting(CDC*, CPrintInfo*) {}

void CQvGridCtrl::OnPrint(CDC* dc, CPrintInfo* info) {
  if (dc == nullptr || info == nullptr) return;
  CQvCellRange range;
  CRect visible;
  GetVisibleNonFixedRange(range, &visible);
  if (visible.Width() > info->m_rectDraw.Width()) visible.right = visible.left + info->m_rectDraw.Width();
  CFont* old = dc->SelectObject(PrintFont());
  // The mapping mode must come first, since window and viewport extents are ignored in the
  // fixed-scale modes.
  dc->SetMapMode(MM_ANISOTROPIC);
  dc->SetWindowExt(g_print.logicalWidth, g_print.logicalHeight);
  dc->SetViewportExt(g_print.pageWidth, g_print.pageHeight);
  PrintPageLayout* layout = GetPrintPageLayout();
  const int offset = (layout ? layout->left : 0) + 4 * g_print.charWidth;
  const int top = layout ? layout->top : 0;
  // A negative origin moves the drawing right, so x = 0 falls just inside the left margin.
  dc->SetWindowOrg(-offset, 0);

  info->m_rectDraw.SetRect(0, top, g_print.logicalWidth - 4 * g_print.charWidth, top + 2 * g_print.charHeight);
  PrintHeader(dc, info);

  const int headingsTop = 3 * g_print.charHeight;
  // Moving the origin lets PrintColumnHeadings, and later the rows, draw from y = 0.
  dc->SetWindowOrg(-offset, -headingsTop);
  info->m_rectDraw.bottom = GetFixedRowHeight();
  PrintColumnHeadings(dc, info);
  dc->SetWindowOrg(-offset, -(headingsTop + GetFixedRowHeight()));

  const int page = (int)info->m_nCurPage - 1;
  // OnBeginPrinting leaves starts untouched when there are no data rows, so the row count is
  // tested as well.
  if (page >= 0 && page < (int)g_print.starts.size() && m_nRows > m_nFixedRows) {
    const auto [firstRow, firstOffset] = g_print.starts[page];
    const auto next = page + 1 < (int)g_print.starts.size() ? g_print.starts[page + 1]
                                                             : std::pair<int, int>(m_nRows, 0);
    std::unique_ptr<CPen> black(new CPen(PS_SOLID, 1, RGB(0, 0, 0)));
    CPen* oldPen = dc->SelectObject(black.get());
    CFont* fixedFont = GetGridFont(1);
    CFont* dataFont = GetGridFont(2);
    const DWORD mode = m_dwStyle;
    const bool hLines = (mode & (GS_HLINES | GS_BOTH_LINES)) != 0;
    const bool vLines = (mode & (GS_VLINES | GS_BOTH_LINES)) != 0;
    // Rows of a split page are clipped to the rows area.
    dc->SaveDC();
    dc->IntersectClipRect(CRect(-offset, 0, g_print.logicalWidth, g_print.rowsArea));
    // On a continuation page the part already printed lies above the clip: a start of (3,100) puts
    // row 3 at y = -100.
    int y = -firstOffset;
    // The next page's first row is drawn here too if that page starts partway into it. Between
    // (3,0) and (3,100) row 3 is drawn, but between (1,0) and (3,0) only rows 1 and 2 are.
    for (int r = firstRow; r < m_nRows && (r < next.first || (r == next.first && next.second > 0)); ++r) {
      const int height = GetRowHeight(r);
      const bool firstOnPage = r == firstRow;
      int x = 0;
      for (int c = 0; c < m_nFixedCols; ++c) {
        if (x + offset > visible.right) break;
        const int w = GetColumnWidth(c);
        CQvGridColumn* column = GetColumnRecord(c);
        // The rectangle stops one unit short of the cell, leaving its last column and row for the
        // grid lines.
        CRect rect(x, y, x + w - 1, y + height - 1);
        DrawCell(dc, r, c, rect, FALSE, CELL_PLAIN, column, column ? column->GetDefinition() : nullptr, fixedFont,
                 nullptr);
        if (hLines) PrintLine(dc, c == 0 ? x : x - 1, y + height - 1, x + w - 1, y + height - 1);
        if (vLines) {
          PrintLine(dc, x + w - 1, firstOnPage ? y : y - 1, x + w - 1, y + height - 1);
          if (c == 0) PrintLine(dc, x, firstOnPage ? y : y - 1, x, y + height - 1);
        }
        x += w;
      }
      // Every visible column, the last one included.
      for (int c = range.minCol; c <= range.maxCol && c < m_nCols; ++c) {
        const int w = GetColumnWidth(c);
        CQvGridColumn* column = GetColumnRecord(c);
        CRect rect(x, y, x + w - 1, y + height - 1);
        DrawDataCell(dc, r, c, rect, 1.0f, 1.0f, FALSE, CELL_PLAIN, column,
                     column ? column->GetDefinition() : nullptr, dataFont, nullptr, nullptr);
        if (hLines) PrintLine(dc, c == 0 ? x : x - 1, y + height - 1, x + w - 1, y + height - 1);
        if (vLines) {
          PrintLine(dc, x + w - 1, firstOnPage ? y : y - 1, x + w - 1, y + height - 1);
          if (c == 0) PrintLine(dc, x, firstOnPage ? y : y - 1, x, y + height - 1);
        }
        x += w;
      }
      y += height;
      if (y >= g_print.rowsArea) break;
    }
    // Lifts the clip, which would otherwise cut off the footer.
    dc->RestoreDC(-1);
    dc->SelectObject(oldPen);
  }

  info->m_rectDraw.SetRect(0, 0, g_print.logicalWidth - 4 * g_print.charWidth, 2 * g_print.charHeight);
  // Puts y = 0 two text lines above the bottom edge, at 1183 for a height of 1213 and charHeight
  // 15.
  dc->SetWindowOrg(-offset, 2 * g_print.charHeight - g_print.logicalHeight);
  PrintFooter(dc, info);
  dc->SetWindowOrg(0, 0);
  dc->SelectObject(old);
}

// Draws from y = 0, so the caller must set the window origin first. Columns are walked in the same
// order as in OnPrint to line up with the data below.
void CQvGridCtrl::PrintColumnHeadings(CDC* dc, CPrintInfo*) {
  CQvCellRange range;
  GetVisibleNonFixedRange(range);
  CFont* old = dc->SelectObject(PrintFont());
  CPen black(PS_SOLID, 1, RGB(0, 0, 0));
  CPen* oldPen = dc->SelectObject(&black);
  const bool hLines = (m_dwStyle & (GS_HLINES | GS_BOTH_LINES)) != 0;
  const bool vLines = (m_dwStyle & (GS_VLINES | GS_BOTH_LINES)) != 0;
  int y = 0;
  for (int r = 0; r < m_nFixedRows; ++r) {
    const int height = GetRowHeight(r);
    int x = 0;
    auto cell = [&](int c) {
      const int w = GetColumnWidth(c);
      CQvGridColumn* column = GetColumnRecord(c);
      DrawCell(dc, r, c, CRect(x, y, x + w - 1, y + height - 1), FALSE, CELL_PLAIN, column,
               column ? column->GetDefinition() : nullptr, PrintFont(), nullptr);
      if (hLines) {
        PrintLine(dc, c == 0 ? x : x - 1, y + height - 1, x + w - 1, y + height - 1);
        // Only the first heading row needs a top line; later ones share the bottom line of the row
        // above.
        if (r == 0) PrintLine(dc, c == 0 ? x : x - 1, y, x + w - 1, y);
      }
      if (vLines) {
        PrintLine(dc, x + w - 1, r == 0 ? y : y - 1, x + w - 1, y + height - 1);
        if (c == 0) PrintLine(dc, x, r == 0 ? y : y - 1, x, y + height - 1);
      }
      x += w;
    };
    for (int c = 0; c < m_nFixedCols; ++c) cell(c);
    for (int c = range.minCol; c <= range.maxCol && c < m_nCols; ++c) cell(c);
    y += height;
  }
  dc->SelectObject(oldPen);
  dc->SelectObject(old);
}

void CQvGridCtrl::PrintHeader(CDC* dc, CPrintInfo* info) {
  CRect rect(info->m_rectDraw);
  dc->SetBkMode(TRANSPARENT);
  PrintPageLayout* layout = GetPrintPageLayout();
  // A title in the page layout takes precedence over the grid's own.
  const CString title = layout && !layout->title.IsEmpty() ? layout->title : GetTitleText();
  CFont* font = PrintFont();
  CFont* old = dc->SelectObject(font);
  dc->SetTextColor(RGB(0, 0, 0));
  dc->DrawText(title, rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  std::unique_ptr<CFont> bold = BoldOf(font);
  if (bold) dc->SelectObject(bold.get());
  dc->DrawText(GetHeaderRightText(), rect, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  // The old font goes back before bold is destroyed, as a selected GDI font must not be deleted.
  dc->SelectObject(old);
  CPen black(PS_SOLID, 1, RGB(0, 0, 0));
  CPen* oldPen = dc->SelectObject(&black);
  PrintLine(dc, rect.left, rect.bottom, rect.right, rect.bottom);
  dc->SelectObject(oldPen);
}

void CQvGridCtrl::PrintFooter(CDC* dc, CPrintInfo* info) {
  CRect rect(info->m_rectDraw);
  CPen black(PS_SOLID, 1, RGB(0, 0, 0));
  CPen* oldPen = dc->SelectObject(&black);
  PrintLine(dc, rect.left, rect.top, rect.right, rect.top);
  dc->SelectObject(oldPen);
  dc->SetBkMode(TRANSPARENT);
  // Drops the text half a line below the rule; DT_NOCLIP lets it draw beyond the rectangle.
  rect.OffsetRect(0, g_print.charHeight / 2);
  std::unique_ptr<CFont> bold = BoldOf(GridFont("打印页脚文本"));
  CFont* old = dc->SelectObject(bold ? bold.get() : GridFont("打印页脚文本"));
  dc->SetTextColor(RGB(0, 0, 0));
  CString text;
  text.Format("第 %d 页,共 %d 页", (int)info->m_nCurPage, (int)g_print.starts.size());
  dc->DrawText(text, rect, DT_NOPREFIX | DT_NOCLIP | DT_SINGLELINE | DT_VCENTER);
  // Read again for each page, so the pages of a long job can show different times.
  const CTime now = CTime::GetCurrentTime();
  text.Format("%04i/%02i/%02i-%02i:%02i:%02i", now.GetYear(), now.GetMonth(), now.GetDay(), now.GetHour(),
              now.GetMinute(), now.GetSecond());
  dc->DrawText(text, rect, DT_NOPREFIX | DT_NOCLIP | DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
  dc->SelectObject(old);
}
