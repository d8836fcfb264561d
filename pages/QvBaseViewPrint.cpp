// Printing of a page view: one sheet with a header (title), the page scaled to the sheet with its
// image inverted, and a footer (page number and time).
#include "chartbase/PublicData.h"
#include "formula/FontItem.h"
#include "pages/QvBaseView.h"

namespace {

// Sends one page view to a printer context. OnPreparePrinting opens the printer, and OnPrint then
// does the work for the sheet: it measures the font and sheet into m_print through
// OnBeginPrinting, and draws the header, the page's bitmap and the footer, moving the window
// origin before each. The header and footer take their place from info->m_rectDraw, which OnPrint
// rewrites for them and puts back at the end. Fonts come from the shared settings, margins and
// title from GetPrintSettings.
constexpr int kPrintFont = 2016;   // "打印标题文本"
constexpr int kFooterFont = 2017;  // "打印页脚文本"
constexpr char kMeasure[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSATUVWXYZ";

// The font stays with the settings, so callers select it but never delete it. Null, for missing
// settings or item, leaves the context's current font in use.
CFont* SettingsFont(int id) {
  CPublicData* settings = GetPublicData();
  CFontItem* item = settings ? settings->GetFontItem(id) : nullptr;
  return item ? item->font : nullptr;
}

// A bold copy of the font (the caller deletes it); null without a font.
CFont* BoldCopy(CFont* font) {
  if (!font) return nullptr;
  LOGFONT lf{};
  font->GetLogFont(&lf);
  lf.lfWeight = 700;
  CFont* bold = new CFont;
  if (!bold->CreateFontIndirect(&lf)) {
    delete bold;
    return nullptr;
  }
  return bold;
}

}  // namespace

PrintSettings& GetPrintSettings() {
  static PrintSettings settings;
  return settings;
}

CString FormatPrintPageText(int page, int pages) {
  CString text;
  text.Format("第 %d 页,共 %d 页", page, pages);
  return text;
}

CString FormatPrintTime(const SYSTEMTIME& t) {
  CString text;
  text.Format("%04i/%02i/%02i-%02i:%02i:%02i", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
  return text;
}

BOOL CQvBaseView::OnPreparePrinting(CPrintInfo* pInfo) {
  if (!pInfo) return FALSE;
  pInfo->m_strPageDesc = "第 %u 页 \n第 %u 页-第 %u 页 \n";
  // Set before DoPreparePrinting so that the print dialog already knows the range is one page.
  pInfo->SetMaxPage(1);
  if (!DoPreparePrinting(pInfo)) return FALSE;
  if (!pInfo->m_pPD || !pInfo->m_pPD->m_pd.hDC) {
    AfxMessageBox("指定的打印机不能打开，请检查打印机安装是否正确！");
    return FALSE;
  }
  return TRUE;
}

void CQvBaseView::OnBeginPrinting(CDC* dc, CPrintInfo* info) {
  if (!dc) return;
  CFont* font = SettingsFont(kPrintFont);
  CFont* old = font ? dc->SelectObject(font) : nullptr;
  const CSize extent = dc->GetTextExtent(kMeasure, 52);
  if (old) dc->SelectObject(old);
  m_print.charWidth = extent.cx / 52;
  m_print.charHeight = extent.cy;
  const CRect draw = info ? info->m_rectDraw : CRect(0, 0, 0, 0);
  const int horz = max(1, dc->GetDeviceCaps(HORZRES)), vert = max(1, dc->GetDeviceCaps(VERTRES));
  // The window gets the sheet's proportions, so units are equally long both ways. A drawing 4000
  // wide with charWidth 10 gives windowX 4080; on a 4800 by 6800 device windowY is 4080 * 6800 /
  // 4800 = 5780.
  m_print.windowX = draw.right - draw.left + 8 * m_print.charWidth;
  m_print.windowY = ::MulDiv(m_print.windowX, vert, horz);
  m_print.viewportX = horz;
  m_print.viewportY = vert;
  // A page always prints on one sheet.
  if (info && info->m_pPD) {
    info->SetMaxPage(1);
    info->m_nCurPage = 1;
  }
}

int CQvBaseView::GetPrintTopMargin() { return GetPrintSettings().topMargin; }

// Takes the first non-empty window text, from this view up through its parents; empty when none
// has one.
CString CQvBaseView::GetPrintTitle() {
  for (CWnd* window = this; window; window = window->GetParent()) {
    CString text;
    window->GetWindowText(text);
    if (!text.IsEmpty()) return text;
  }
  return CString();
}

void CQvBaseView::PrintHeader(CDC* dc, CPrintInfo* info) {
  if (!dc || !info) return;
  const CRect rect = info->m_rectDraw;
  dc->SetBkMode(TRANSPARENT);
  CFont* font = SettingsFont(kPrintFont);
  CFont* old = font ? dc->SelectObject(font) : nullptr;
  const CString title = GetPrintSettings().title.IsEmpty() ? GetPrintTitle() : GetPrintSettings().title;
  CRect band = rect;
  dc->DrawText(title, &band, 0x825);
  CFont* bold = BoldCopy(font ? font : nullptr);
  if (bold) dc->SelectObject(bold);
  band = rect;
  dc->DrawText(GetPrintSubtitle(), &band, 0x826);
  // The bold font must leave the context before it is deleted.
  if (old) dc->SelectObject(old);
  delete bold;
  CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
  CPen* oldPen = dc->SelectObject(&pen);
  dc->MoveTo(rect.left, rect.bottom);
  dc->LineTo(rect.right, rect.bottom);
  dc->SelectObject(oldPen);
}

void CQvBaseView::PrintFooter(CDC* dc, CPrintInfo* info) {
  if (!dc || !info) return;
  CRect rect = info->m_rectDraw;
  CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
  CPen* oldPen = dc->SelectObject(&pen);
  dc->MoveTo(rect.left, rect.top);
  dc->LineTo(rect.right, rect.top);
  dc->SelectObject(oldPen);
  CFont* bold = BoldCopy(SettingsFont(kFooterFont));
  CFont* old = bold ? dc->SelectObject(bold) : nullptr;
  dc->SetBkMode(TRANSPARENT);
  // Moves only the texts down half a row, clear of the rule already drawn at the top. Needs
  // charHeight from OnBeginPrinting.
  rect.OffsetRect(0, m_print.charHeight / 2);
  const int pages = info->m_pPD ? (int)info->GetMaxPage() : 1;
  CRect band = rect;
  dc->DrawText(FormatPrintPageText((int)info->m_nCurPage, pages), &band, 0x924);
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  band = rect;
  dc->DrawText(FormatPrintTime(now), &band, 0x926);
  if (old) dc->SelectObject(old);
  delete bold;
}

void CQvBaseView::OnPrint(CDC* dc, CPrintInfo* info) {
  if (!dc || !info) return;
  const CRect kept = info->m_rectDraw;
  // Measured again here because the window extent depends on the m_rectDraw of this call.
  OnBeginPrinting(dc, info);
  const PrintSettings& settings = GetPrintSettings();
  CFont* font = SettingsFont(kPrintFont);
  CFont* oldFont = font ? dc->SelectObject(font) : nullptr;
  auto map = [&] {
    // The mode comes first: the extent calls are ignored in the fixed mapping modes.
    dc->SetMapMode(MM_ANISOTROPIC);
    dc->SetWindowExt(m_print.windowX, m_print.windowY);
    dc->SetViewportExt(m_print.viewportX, m_print.viewportY);
  };
  map();
  dc->SetWindowOrg(-settings.leftMargin - 4 * m_print.charWidth, 0);
  info->m_rectDraw = CRect(0, settings.topMargin, m_print.windowX - 4 * m_print.charWidth,
                           settings.topMargin + 2 * m_print.charHeight);
  PrintHeader(dc, info);
  const int headerBottom = info->m_rectDraw.bottom;

  // The page: drawn as on the screen into a bitmap, inverted so that a dark screen prints on white,
  // then stretched into the area below the header.
  CRect page;
  GetHostPageRect(&page);
  CRect target = kept;
  target.right -= 2 * settings.leftMargin;
  target.bottom -= 2 * settings.topMargin + 2 * m_print.charHeight;
  // The bitmap must be made compatible with the window's context; one made from the fresh memory
  // context would be monochrome.
  CClientDC screen(this);
  CDC memory;
  CRect device = page;
  LPtoDP(&device);
  if (device.Width() > 0 && device.Height() > 0 && memory.CreateCompatibleDC(&screen)) {
    CBitmap bitmap;
    if (bitmap.CreateCompatibleBitmap(&screen, device.Width(), device.Height())) {
      CBitmap* oldBitmap = memory.SelectObject(&bitmap);
      OnPrepareDC(&memory);
      // Follows OnPrepareDC so that this origin is the one in force: a page starting at pixel (10,
      // 30) lands at (0, 0) of the bitmap.
      memory.SetViewportOrg(-device.left, -device.top);
      memory.SetBkMode(TRANSPARENT);
      DrawBefore(&memory);
      DrawObjects(&memory, page);
      // Back to pixels, so that the inversion and the source rectangle of StretchBlt cover the
      // bitmap exactly.
      memory.SetMapMode(MM_TEXT);
      memory.SetViewportOrg(0, 0);
      memory.PatBlt(0, 0, device.Width(), device.Height(), DSTINVERT);
      dc->SetWindowOrg(-settings.leftMargin - 4 * m_print.charWidth, -headerBottom);
      // The lower limit of 1 keeps large margins from giving a negative size, which would mirror
      // the image.
      dc->StretchBlt(0, 0, max(1, target.Width()), max(1, target.Height() - headerBottom), &memory, 0, 0, device.Width(),
                     device.Height(), SRCCOPY);
      // Deselected before the bitmap's destructor runs at the end of this block.
      memory.SelectObject(oldBitmap);
    }
  }
  map();
  info->m_rectDraw = CRect(0, 0, m_print.windowX - 4 * m_print.charWidth, 2 * m_print.charHeight);
  // Puts y = 0 two text rows above the sheet's end: with windowY 5780 and charHeight 20, at 5740.
  dc->SetWindowOrg(-settings.leftMargin - 4 * m_print.charWidth, 2 * m_print.charHeight - m_print.windowY);
  PrintFooter(dc, info);
  dc->SetWindowOrg(0, 0);
  if (oldFont) dc->SelectObject(oldFont);
  info->m_rectDraw = kept;
}

LRESULT CQvBaseView::OnPrintMessage(WPARAM dc, LPARAM info) {
  // The parameters carry plain pointers, valid only within this process; OnPrint returns at once
  // if either is null.
  if (dc || info) OnPrint(reinterpret_cast<CDC*>(dc), reinterpret_cast<CPrintInfo*>(info));
  return 0;
}
