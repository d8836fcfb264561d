/*
 * Draws a status bar with index quotes, market breadth, connection icons and a clock, and answers
 * the mouse on it. A quote goes through UpdateIndexPanel into a shared array of text items, and
 * the invalidated window then paints them. Painting also measures: DrawStatusTextItems stores
 * where each group ends in g_bounds, and RecalcLayout places the other boxes from those numbers,
 * so layout and painting depend on each other. One timer drives the clock and the connection
 * check, another rotates the index steps. The index settings object is created by the constructor
 * when there is none, and is saved and deleted in OnDestroy, so code that uses it tests for null.
 */
#include "app/QvStatusWnd.h"

#include <algorithm>
#include <cmath>

#include "app/BarServices.h"
#include "app/DlgToolBarBase.h"
#include "app/UiControlBarTev.h"
#include "chartbase/DrawingUtilities.h"
#include "chartbase/MainDataObject.h"
#include "chartbase/NumberText.h"
#include "chartbase/PublicData.h"
#include "chartbase/RequestBatch.h"
#include "chartbase/SettingsFiles.h"
#include "foundation/ProgramPaths.h"
#include "globals/Messages.h"
#include "market/CommDataManager.h"
#include "market/MarketTable.h"
#include "market/StockFind.h"
#include "uikit/AnimatedPicture.h"
#include "uikit/TevButton.h"
#include "uikit/XPMenuLook.h"

BEGIN_MESSAGE_MAP(CQvStatusWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_TIMER()
  ON_WM_DESTROY()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_RBUTTONDOWN()
  ON_WM_GETDLGCODE()
  ON_WM_INITMENUPOPUP()
  ON_WM_MENUCHAR()
  ON_WM_MEASUREITEM()
  ON_WM_DRAWITEM()
  ON_REGISTERED_MESSAGE(g_nMsgCompileData, OnCompileData)
END_MESSAGE_MAP()

namespace {

// Four groups of five items: name, price, change, percentage and amount. Group g begins at item 5
// * g, and the drawing and hit-test code relies on this layout.
constexpr int kItemCount = 20;
constexpr UINT IDB_TREND_CELLS = 10043;
const char kFilterMenu[] = "FilterMenu.cfg";
const char kHyperKey[] = "是否使用超文本状态条_资讯浏览";
const char kHyperMaxKey[] = "是否使用超文本状态条_资讯浏览_MAX";

StatusTextItem* g_items = nullptr;
// Client x positions from the last drawing pass. Layout and hit tests read them, so they are only
// as fresh as the last paint.
StatusGroupBounds g_bounds;
CString g_titlePostfix;
CString g_captionText;
CAnimatedPicture* g_homePicture = nullptr;
// The market class last seen by the clock timer, kept so that the page frame hears of changes and
// not of every tick.
int g_lastMarketClass = 0;
CQvStatusWnd* g_statusWindow = nullptr;

CString FilterMenuPath() { return GetSpecialPath(SF_SETTING) + kFilterMenu; }

// The file is asked on each call and a missing key reads as 0, so an option written by a click
// takes effect at the next paint or layout.
int ReadFilterOption(LPCSTR key) { return (int)::GetPrivateProfileInt("选项", key, 0, FilterMenuPath()); }

CFont* StatusFont() {
  CFontItem* item = GetPublicData()->GetFontItem(2001);
  return item ? item->font : nullptr;
}

ColorSetting* StatusTextColorItem() { return GetPublicData()->GetColorItem(75); }

COLORREF StatusTextColor() {
  ColorSetting* item = StatusTextColorItem();
  return item ? item->color : RGB(0, 0, 0);
}

COLORREF BackgroundColor() { return ::GetSysColor(COLOR_BTNFACE); }

void FrameBox(CDC* dc, const CRect& r) {
  if (r.IsRectEmpty()) return;
  CBrush brush(::GetSysColor(COLOR_BTNSHADOW));
  dc->FrameRect(&r, &brush);
}

// The trend cells: six 6 x 6 glyphs side by side, from the resource when it is there.
CBitmap* TrendCells(CDC* dc) {
  // Made once and kept for the process, because every paint of the breadth panel needs it.
  static CBitmap* cells = nullptr;
  if (cells) return cells;
  cells = new CBitmap;
  // A missing resource gives a null handle, Attach fails, and the cells are drawn by hand below.
  if (cells->Attach(::LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(IDB_TREND_CELLS)))) return cells;
  // Made compatible with the window's DC: a bitmap made from the fresh memory DC would be
  // monochrome.
  cells->CreateCompatibleBitmap(dc, 36, 6);
  CDC mem;
  mem.CreateCompatibleDC(dc);
  CBitmap* old = mem.SelectObject(cells);
  mem.FillSolidRect(0, 0, 36, 6, RGB(0, 0, 0));
  const COLORREF colours[6] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(192, 192, 192),
                               RGB(0, 160, 0), RGB(255, 128, 128), RGB(255, 255, 0)};
  // Cell c is the picture for trend code c + 1, so the order of colours and shapes must agree with
  // TrendCodeOf.
  for (int c = 0; c < 6; ++c) {
    const int x = c * 6;
    switch (c) {
      case 0:  // rising: an up triangle
      case 4:
        // Rows 1 to 3 are 1, 3 and 5 pixels wide and centred on x + 2; the line after the loop
        // repeats the 5-pixel base on row 4.
        for (int i = 0; i < 3; ++i) mem.FillSolidRect(x + 2 - i, 1 + i, 1 + 2 * i, 1, colours[c]);
        mem.FillSolidRect(x, 4, 5, 1, colours[c]);
        break;
      case 1:  // falling: a down triangle
      case 3:
        mem.FillSolidRect(x, 1, 5, 1, colours[c]);
        for (int i = 0; i < 3; ++i) mem.FillSolidRect(x + i, 2 + i, 5 - 2 * i, 1, colours[c]);
        break;
      default: mem.FillSolidRect(x + 1, 1, 4, 4, colours[c]); break;
    }
  }
  // A bitmap can be selected into only one DC at a time, so it must be released here before
  // DrawBreadthPanel selects it.
  mem.SelectObject(old);
  return cells;
}

CString SignedText(LPCSTR format, double value, char sign) {
  CString text;
  text.Format(format, value);
  if (!text.IsEmpty()) text.SetAt(0, sign);
  return text;
}

// The value texts of a group that has no quote yet.
void SetDashTexts(StatusTextItem* group) {
  // The dash texts start with a space, so drawing takes them for neither a rise nor a fall. The
  // name in group[0] is left to the caller.
  group[1].text = "     —";
  group[2].text = "    —";
  group[2].marker = 1;
  group[4].text = "    —";
  group[4].color = StatusTextColorItem();
  group[3].text = "   —%";
}

}  // namespace

StatusGroupBounds& GetStatusGroupBounds() { return g_bounds; }
CQvStatusWnd* GetStatusWindow() { return g_statusWindow; }

StatusTextItem* GetStatusTextItems() {
  if (g_items == nullptr) g_items = new StatusTextItem[kItemCount];
  return g_items;
}

// Clears every item and then gives each group the name stored for that step, with dashes for
// values. A step out of range leaves a blank name.
void BuildStatusTextItems(int step) {
  StatusTextItem* items = GetStatusTextItems();
  for (int i = 0; i < kItemCount; ++i) {
    items[i].text.Empty();
    items[i].marker = 0;
    items[i].color = nullptr;
  }
  CUserDefineIndex* settings = GetUserDefineIndex();
  for (int g = 0; g < CUserDefineIndex::kPanels; ++g) {
    StatusTextItem* group = items + 5 * g;
    group[0].text = " ";
    if (settings && step >= 0 && step < CUserDefineIndex::kSteps) {
      const IndexPanelRecord& r = settings->Record(g, step);
      group[0].stock = r.stock;
      group[0].text += r.stock.GetName();
    }
    SetDashTexts(group);
  }
}

// Prices are whole numbers of 1/unit. With unit 1000, price 3123450 and previous close 3100000,
// the texts are "+3123.45 " for the price and "+23.45" for the change.
void FormatIndexTexts(const CStockInfo& stock, const IndexQuote& quote, int unit, CString texts[5]) {
  if (unit < 1) unit = 1000;
  const int price = quote.price;
  const int prev = stock.m_nPrevClose;
  // With either price missing the change is 0, so the sign is '=' and not a huge false fall.
  const double d = (price > 0 && prev > 0) ? (double)(price - prev) / unit : 0.0;
  const char sign = d < 0 ? '-' : d == 0 ? '=' : '+';
  CString name = stock.GetName();
  if (name.IsEmpty()) name = stock.GetCode();
  texts[0] = " " + name;

  const WORD type = stock.m_code.wMarketType;
  if ((type & 0xF000) == 0x8000) {
    const int whole = price / unit;
    // Keeps about five significant digits: 1234.56 shows one decimal, 12.3456 shows three, and
    // from 10000 on there are none. The format built for one decimal is "+%.1lf ".
    const int decimals = whole >= 10000 ? 0 : whole >= 1000 ? 1 : whole >= 100 ? 2 : whole >= 10 ? 3 : 4;
    CString format;
    format.Format("+%%.%dlf ", decimals);
    texts[1] = SignedText(format, (double)price / unit, sign);
  } else {
    texts[1] = SignedText("+%.2lf ", (double)price / unit, sign);
  }
  texts[2] = SignedText("+%.2lf", std::fabs(d), sign);

  const WORD kind = type & 0xF000;
  if (kind == 0x1000 || kind == 0x2000) {
    // The two kinds scale the amount differently: 250000000 for an exchange index shows as
    // 250.00亿, while 250000 for another security shows as 25.00万.
    if (IsExchangeIndexType(type))
      texts[4].Format(" %.2lf亿", quote.amount * 1e-6);
    else
      texts[4].Format(" %.2lf万", quote.amount * 1e-4);
  } else {
    texts[4] = " ";
  }

  // The change in hundredths of a percent, kept inside 32 bits for the formatter.
  char buffer[64];
  // Widened before the multiplication, since a difference above about 21 million times 100 would
  // overflow 32 bits.
  const long long change = prev > 0 ? ((long long)price - prev) * 100 : 0;
  const int value = (int)std::clamp<long long>(change, INT_MIN / 2, INT_MAX / 2);
  // Without a previous close the change is already 0, and 1 stands in so that the divisor is not
  // zero.
  FormatLongText(value, 0, prev > 0 ? prev : 1, 2, buffer);
  texts[3] = buffer;
  if (!texts[3].IsEmpty()) texts[3].SetAt(0, sign);
}

// A null quote means "show what is stored", which is how ShowCurrentStep uses it. A code that is
// unknown or in no panel leaves the texts as they are.
void UpdateIndexPanel(const CodeInfo* code, const IndexQuote* quote) {
  if (code == nullptr || code->wMarketType == 0) return;
  StatusTextItem* items = GetStatusTextItems();
  CUserDefineIndex* settings = GetUserDefineIndex();
  if (settings == nullptr) return;
  CStockInfo* stock = FindStockByCode(code, FALSE);
  if (stock == nullptr) return;
  IndexPanelRecord* record = nullptr;
  const int first = settings->FindIndexSlotByCode(code, &record);
  if (first < 0 || record == nullptr) return;
  // Stored in the record first, so that the quote can be shown again when the rotation returns to
  // this step.
  if (quote) record->quote = *quote;
  StatusTextItem* group = items + first;
  group[0].stock = *stock;
  if (record->quote.price <= 0) {
    // No quote came for it yet (a rotation step shown before its answer): its name and dashes,
    // not a price of zero.
    CString name = stock->GetName();
    group[0].text = " " + (name.IsEmpty() ? stock->GetCode() : name);
    SetDashTexts(group);
  } else {
    CString texts[5];
    FormatIndexTexts(*stock, record->quote, GetPriceUnitOfCode(code), texts);
    for (int i = 0; i < 5; ++i) group[i].text = texts[i];
  }
  // The texts are updated even when there is no window yet; only the repaint needs one.
  if (CQvStatusWnd* status = GetStatusWindow(); status && ::IsWindow(AfxHwndOf(status)))
    status->InvalidateRect(status->GetIndexArea(), FALSE);
}

// Returns the 1-based cell of TrendCells. While A is below B the move of C decides, otherwise the
// move of B. For A 10, B 20 and C going from 3 to 5 the result is 5, the light red up triangle.
// Equal values give the squares 3 and 6.
int TrendCodeOf(int newA, int newB, int newC, int oldB, int oldC) {
  if (newA < newB) return oldC < newC ? 5 : newC < oldC ? 4 : 6;
  return oldB < newB ? 1 : oldB == newB ? 3 : 2;
}

// Appends a deep copy of source to target. Popup wrappers put into `created` belong to the caller,
// who must delete them. Texts, ids and submenus are copied, but not the grey or check state of
// items.
void CopyMenuItems(CMenu* target, CMenu* source, BOOL keepFutures, CPtrArray* created, BOOL clearCreated) {
  if (created && clearCreated) created->RemoveAll();
  if (target == nullptr || source == nullptr) return;
  const bool tevSource = source->IsKindOf(RUNTIME_CLASS(CTevMenu));
  const int count = source->GetMenuItemCount();
  for (int i = 0; i < count; ++i) {
    CString text;
    source->GetMenuString(i, text, MF_BYPOSITION);
    if (text.GetLength() > 1024) text = text.Left(1024);
    const UINT id = source->GetMenuItemID(i);
    const UINT state = source->GetMenuState(i, MF_BYPOSITION);
    // Skipping the entry also drops any submenu below it. Menus of other classes keep their
    // futures entries whatever the flag says.
    if (tevSource && !keepFutures && text.Find("期货") >= 0) continue;
    // Submenus must be tested before separators: for a popup GetMenuState returns the item count
    // in the high byte, so one with eight items would show the MF_SEPARATOR bit.
    if (CMenu* sub = source->GetSubMenu(i)) {
      CMenu* copy = new CMenu;
      copy->CreatePopupMenu();
      if (created) created->Add(copy);
      // FALSE keeps the wrappers already collected; only the outermost call may clear the list.
      CopyMenuItems(copy, sub, keepFutures, created, FALSE);
      if (tevSource)
        target->InsertMenu(target->GetMenuItemCount(), MF_BYPOSITION | MF_POPUP, (UINT_PTR)copy->m_hMenu, text);
      else
        target->AppendMenu(MF_POPUP, (UINT_PTR)copy->m_hMenu, text);
      // The menu handle now belongs to the target. Deleting the wrapper without Detach would
      // destroy the popup just inserted.
      if (!created) copy->Detach(), delete copy;
    } else if (state & MF_SEPARATOR) {
      if (tevSource)
        target->InsertMenu(target->GetMenuItemCount(), MF_BYPOSITION | MF_SEPARATOR | MF_OWNERDRAW, 0, (LPCSTR) nullptr);
      else
        target->AppendMenu(MF_SEPARATOR);
    } else if (tevSource) {
      target->InsertMenu(target->GetMenuItemCount(), MF_BYPOSITION | MF_STRING, id, text);
    } else {
      target->AppendMenu(MF_STRING, id, text);
    }
  }
}

CQvStatusWnd::CQvStatusWnd(BYTE mode) : m_mode(mode) {
  // Code 3 is the grey "unchanged" square, so the history looks neutral until answers arrive.
  for (int i = 0; i < 8; ++i) m_trend1[i] = m_trend2[i] = 3;
  if (GetUserDefineIndex() == nullptr) SetUserDefineIndex(new CUserDefineIndex);
  m_indexArea.SetRectEmpty();
  g_statusWindow = this;
}

CQvStatusWnd::~CQvStatusWnd() {
  // A newer status window may have taken the pointer over, and its entry must survive.
  if (g_statusWindow == this) g_statusWindow = nullptr;
}

int CQvStatusWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  CXPMenuLook::SetXPLook(this, true);
  SetWindowText("离线状态");
  // Other modes are plain bars: they get no timers, caption, home picture or toggle bitmaps.
  if (m_mode != 1) return 0;
  m_clockTimer = SetTimer(kClockTimer, 1000, nullptr);
  m_clockText = CTime::GetCurrentTime().Format("%H:%M:%S");
  const CString profile = GetProfileIniPath();
  if (g_titlePostfix.IsEmpty()) {
    char buffer[512] = {};
    ::GetPrivateProfileString("CLIENT_TITLE", "POSTFIX_TITLE", "", buffer, sizeof buffer, profile);
    g_titlePostfix = buffer;
    if (g_titlePostfix.IsEmpty()) g_titlePostfix = "证券分析系统";
  }
  if (g_captionText.IsEmpty()) {
    char buffer[512] = {};
    ::GetPrivateProfileString("CLIENT_TITLE", "状态条", "", buffer, sizeof buffer, profile);
    g_captionText = buffer;
  }
  CUserDefineIndex* settings = GetUserDefineIndex();
  if (settings) {
    // An interval of 1 to 999 ms is raised to 2000, and 0 means no rotation, so no timer is
    // started.
    if (settings->m_interval > 0 && settings->m_interval < 1000) settings->m_interval = 2000;
    if (settings->m_interval != 0) m_rotationTimer = SetTimer(kRotationTimer, settings->m_interval, nullptr);
  }
  const CString home = GetSpecialPath(SF_SETTING) + "home.gif";
  // While this picture's window exists it takes the left end of the bar, and DrawInfoToggle draws
  // neither toggle nor caption.
  if (::GetFileAttributes(home) != INVALID_FILE_ATTRIBUTES && g_homePicture == nullptr) {
    CClientDC dc(this);
    CFont* old = StatusFont() ? dc.SelectObject(StatusFont()) : nullptr;
    const int w = dc.GetTextExtent("A").cx;
    if (old) dc.SelectObject(old);
    CRect client;
    GetClientRect(client);
    g_homePicture = new CAnimatedPicture;
    CRect r(client.left + 2, client.top + 5, 7 * w + 4, client.bottom + 1);
    if (g_homePicture->Create(nullptr, WS_CHILD | WS_VISIBLE | 7, r, this, 0xFFFF) && g_homePicture->LoadFromFile(home))
      g_homePicture->StartAnimation();
  }
  const CString setting = GetSpecialPath(SF_SETTING);
  HBITMAP bitmap = nullptr;
  // Attach hands the bitmap to the member object. The local handle is cleared afterwards so that
  // the second load does not start from the first bitmap's handle.
  if (LoadBitmapFile(bitmap, setting + "status_InfoMax.bmp", nullptr)) m_toggleMax.Attach(bitmap);
  bitmap = nullptr;
  if (LoadBitmapFile(bitmap, setting + "status_InfoMin.bmp", nullptr)) m_toggleMin.Attach(bitmap);
  return 0;
}

void CQvStatusWnd::OnSize(UINT, int, int) { RecalcLayout(); }

int CQvStatusWnd::TextWidth(CDC* dc, LPCSTR text) { return dc->GetTextExtent(text).cx; }

// The ticker counts as shown only as a visible child of this bar, and only while the third and
// fourth index groups are off, because they need its room.
BOOL CQvStatusWnd::IsTickerShown() {
  CWnd* ticker = GetBarServices().newsTicker ? GetBarServices().newsTicker() : nullptr;
  CUserDefineIndex* settings = GetUserDefineIndex();
  const bool thirdOrFourth = settings && (settings->m_show[2] || settings->m_show[3]);
  return ticker && ::IsWindow(AfxHwndOf(ticker)) && ticker->GetParent() == this && ticker->IsWindowVisible() &&
         !thirdOrFourth;
}

// Places the boxes from the left (toggle, caption, index groups) and from the right (clock,
// icons), and gives the ticker what lies between. It depends on g_bounds from the last paint and
// ends by asking for a new one.
void CQvStatusWnd::RecalcLayout() {
  if (!::IsWindow(m_hWnd)) return;
  CRect r;
  GetClientRect(r);
  r.top += 2;
  r.bottom += 1;
  CClientDC dc(this);
  CFont* old = StatusFont() ? dc.SelectObject(StatusFont()) : nullptr;
  // The width of "A" in the status font is the unit for the caption and clock boxes.
  const int w = TextWidth(&dc, "A");
  if (old) dc.SelectObject(old);
  const BOOL ticker = IsTickerShown();
  const int hyper = ReadFilterOption(kHyperKey);
  CUserDefineIndex* settings = GetUserDefineIndex();

  m_captionBox = r;
  m_toggleRect.SetRectEmpty();
  if (!g_captionText.IsEmpty()) {
    // With r.left 0, a caption of length 10, w = 7 and the toggle on, the right edge is 70 + 52 +
    // 4 = 126. The caption box then starts at 52, after the toggle.
    m_captionBox.right = r.left + g_captionText.GetLength() * w + (hyper ? 52 : 0) + 4;
    if (hyper) {
      m_toggleRect.SetRect(r.left, r.top, r.left + 52, r.bottom);
      m_captionBox.left = m_toggleRect.right;
    }
  } else {
    m_captionBox.right = m_captionBox.left;
    if (hyper) m_toggleRect.SetRect(r.left, r.top, r.left + 52, r.bottom);
  }
  const int leftEdge = r.left + m_captionBox.Width() + m_toggleRect.Width();
  // The maximum keeps the rectangle from turning inside out when the last measured end lies left
  // of the edge, as it can before the first paint.
  m_indexArea.SetRect(leftEdge, r.top - 2, std::max<int>(leftEdge, g_bounds.end), r.bottom);
  if (ticker)
    m_breadthRect.SetRectEmpty();
  else
    m_breadthRect.SetRect(g_bounds.end, r.top + 3, g_bounds.end + m_breadthWidth + 1, r.bottom);
  // Nine units hold the eight characters of "HH:MM:SS" with a little to spare.
  m_clockBox.SetRect(r.right - 9 * w, r.top - 3, r.right, r.bottom);
  // Room for the three hot spots (connection, prompt, alarm), 19 pixels apart.
  m_iconArea.SetRect(m_clockBox.left - 60, r.top + 1, m_clockBox.left - 1, r.bottom - 1);
  const int tickerLeft = (settings && settings->m_show[0]) ? g_bounds.end : leftEdge;
  m_tickerSlot.SetRect(tickerLeft, 4, m_iconArea.left - 2, r.bottom - 5);
  // A lost connection is said in words beside the icons even while the ticker runs: the ticker
  // gives up their room.
  if (ticker && m_bConnectionLost) {
    old = StatusFont() ? dc.SelectObject(StatusFont()) : nullptr;
    const int words = TextWidth(&dc, ConnectionLostText()) + 8;
    if (old) dc.SelectObject(old);
    // Never left of the slot's own start, so a narrow bar gives an empty ticker and not a negative
    // width.
    m_tickerSlot.right = std::max<int>(m_tickerSlot.left, m_tickerSlot.right - words);
  }
  if (CWnd* tickerWnd = GetBarServices().newsTicker ? GetBarServices().newsTicker() : nullptr;
      tickerWnd && ::IsWindow(AfxHwndOf(tickerWnd)) && tickerWnd->GetParent() == this) {
    // Moved even when IsTickerShown says no, as long as it is a child of this bar, so that its
    // place is right when it shows again.
    tickerWnd->MoveWindow(m_tickerSlot);
    tickerWnd->Invalidate();
  }
  Invalidate(TRUE);
}

// Draws or only measures the items from left to right and returns the x after the last one. A
// measuring pass leaves g_bounds alone. With the first group off nothing is drawn and the old end
// comes back.
int CQvStatusWnd::DrawStatusTextItems(CDC* dc, int left, int top, int bottom, int rightLimit, BOOL measureOnly) {
  CUserDefineIndex* settings = GetUserDefineIndex();
  StatusTextItem* items = GetStatusTextItems();
  if (settings == nullptr || !settings->m_show[0]) return g_bounds.end;
  // The flags work as a chain: a group shows only when the ones before it do, so the fourth flag
  // alone adds nothing.
  int count = kItemCount;
  if (!settings->m_show[1])
    count = 5;
  else if (!settings->m_show[2])
    count = 10;
  else if (!settings->m_show[3])
    count = 15;
  int x = left + 3;
  const int y = top - 2;
  CPublicData* pd = GetPublicData();
  StatusGroupBounds bounds = g_bounds;
  for (int i = 0; i < count; ++i) {
    if (i % 5 == 3) continue;  // the percentage is kept for the tip, not drawn
    const StatusTextItem& item = items[i];
    COLORREF color = (COLORREF)-1;
    if (!item.text.IsEmpty()) {
      const char first = item.text[0];
      // The minus sign is tested before the item's own colour, so a fall is green even for an item
      // that has one; a rise is red only without one.
      if (first == '-')
        color = RGB(0, 128, 0);
      else if (item.color)
        color = item.color->color;
      else if (first == '+')
        color = RGB(255, 0, 0);
      else
        color = RGB(0, 0, 0);
    }
    int width = 0;
    if (!item.text.IsEmpty())
      width = pd->DrawTextWithMark(dc, item.text, x, y, color == (COLORREF)-1 ? StatusTextColor() : color,
                                   item.marker, !measureOnly, FALSE, FALSE, rightLimit, bottom,
                                   DT_SINGLELINE | DT_VCENTER | DT_LEFT, (COLORREF)-1);
    // With left 126 the first text starts at 129. Widths of 40, 60, 50 and 70 move x to 171, 238,
    // 295 and 372. So start1 becomes 372, and the next group's text begins 3 pixels further on.
    x += width + (i % 5 == 0 ? 2 : 7);
    if (i == 4 || i == 9 || i == 14) {
      if (!measureOnly) (i == 4 ? bounds.start1 : i == 9 ? bounds.start2 : bounds.start3) = (SHORT)x;
      x += 3;
    }
  }
  if (!measureOnly) {
    const bool changed = bounds.end != (SHORT)x;
    bounds.end = (SHORT)x;
    g_bounds = bounds;
    // Called only when the end moved. RecalcLayout invalidates the window, so doing this on every
    // paint would keep it repainting for ever.
    if (changed) RecalcLayout();
  }
  return x;
}

void CQvStatusWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(client);
  dc.FillSolidRect(client, BackgroundColor());
  dc.SetBkMode(TRANSPARENT);
  CFont* old = StatusFont() ? dc.SelectObject(StatusFont()) : nullptr;
  CUserDefineIndex* settings = GetUserDefineIndex();
  const bool thirdOrFourth = settings && (settings->m_show[2] || settings->m_show[3]);

  const int right = m_breadthRect.right > 0 ? m_breadthRect.right - 2 : m_indexArea.right;
  // Must come before the frames, which are drawn from the g_bounds values this call brings up to
  // date.
  DrawStatusTextItems(&dc, m_indexArea.left, m_indexArea.top + 2, m_indexArea.bottom, right, FALSE);

  if (settings && settings->m_show[0]) {
    int starts[4] = {m_indexArea.left, g_bounds.start1, g_bounds.start2, g_bounds.start3};
    int groups = settings->m_show[1] ? (settings->m_show[2] ? (settings->m_show[3] ? 4 : 3) : 2) : 1;
    for (int g = 0; g < groups; ++g) {
      const int end = g + 1 < groups ? starts[g + 1] : g_bounds.end;
      FrameBox(&dc, CRect(starts[g], 3, end - 1, m_indexArea.bottom - 4));
    }
  }
  const BOOL ticker = IsTickerShown();
  // The free room between the groups and the icons. Unless the third or fourth group is on, 125
  // pixels are held back for the breadth panel.
  CRect rest(g_bounds.end + 1, 3, m_iconArea.left - 1 - (thirdOrFourth ? 0 : 125), m_indexArea.bottom - 4);
  if (ticker) rest.left -= 2;
  if (rest.right > rest.left) FrameBox(&dc, rest);
  // The icon alone is easy to miss: a lost connection is said in words beside it.
  m_lostTextBox.SetRectEmpty();
  if (m_bConnectionLost && (ticker || rest.right > rest.left)) {
    const COLORREF oldColor = dc.SetTextColor(RGB(255, 0, 0));
    m_lostTextBox = ticker ? CRect(m_tickerSlot.right + 2, rest.top + 1, m_iconArea.left - 2, rest.bottom)
                           : CRect(rest.left + 2, rest.top + 1, rest.right - 4, rest.bottom);
    dc.DrawText(ConnectionLostText(), -1, m_lostTextBox, DT_RIGHT | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    dc.SetTextColor(oldColor);
  }

  if (!thirdOrFourth && !m_breadthRect.IsRectEmpty() && m_breadthRect.right > g_bounds.start2) {
    // RecalcLayout puts the panel right after the groups; here it moves to its drawn place, 129
    // pixels left of the icons.
    m_breadthRect.left = m_iconArea.left - 129;
    m_breadthRect.right = m_breadthRect.left + m_breadthWidth + 1;
    DrawBreadthPanel(&dc);
    FrameBox(&dc, CRect(m_breadthRect.left, 3, m_breadthRect.right, m_indexArea.bottom - 4));
  }
  DrawIcons(&dc);
  FrameBox(&dc, m_iconArea);
  DrawClockPanel(&dc);
  FrameBox(&dc, m_clockBox);
  DrawInfoToggle(&dc);
  if (!m_captionBox.IsRectEmpty()) FrameBox(&dc, CRect(m_captionBox.left, 3, m_captionBox.right, m_indexArea.bottom - 4));
  if (old) dc.SelectObject(old);
}

// Draws two bars side by side, one for each reference index, with its last eight trend glyphs
// beneath. Every value comes from what UpdateBreadth stored.
void CQvStatusWnd::DrawBreadthPanel(CDC* dc) {
  const int left = m_breadthRect.left, top = m_breadthRect.top;
  const int half = (m_breadthWidth - 12) / 2;
  const CRect bars[2] = {CRect(left + 4, top, left + 4 + half - 2, top + 5),
                         CRect(left + 4 + half - 2 + 6, top, left + 4 + half - 2 + 6 + half, top + 5)};
  const SHORT* stats[2] = {m_stats1, m_stats2};
  const SHORT* trends[2] = {m_trend1, m_trend2};
  CBitmap* cells = TrendCells(dc);
  CDC mem;
  mem.CreateCompatibleDC(dc);
  CBitmap* oldBitmap = mem.SelectObject(cells);
  for (int k = 0; k < 2; ++k) {
    const CRect& bar = bars[k];
    CRect back = bar;
    back.InflateRect(2, 1);
    dc->FillSolidRect(back, RGB(0, 0, 0));
    const int width = bar.Width();
    const int rising = stats[k][0], falling = stats[k][1], total = stats[k][5];
    // For a 50-pixel bar with 60 rising and 30 falling out of 100, red gets 30 pixels, white 5 and
    // green the remaining 15. Green is taken as the remainder, so rounding leaves no gap.
    int red = total ? width * rising / total : 0;
    int white = total ? width * (total - falling - rising) / total : 0;
    if (red & 0x8000 || red < 0) red = 0;
    if (white & 0x8000 || white < 0) white = 0;
    // The counts come from an answer and need not add up, so each part is cut to the room still
    // left in the bar.
    red = std::min(red, width);
    white = std::min(white, width - red);
    const int green = std::max(0, width - red - white);
    dc->FillSolidRect(bar.left, bar.top, red, bar.Height(), RGB(255, 0, 0));
    dc->FillSolidRect(bar.left + red, bar.top, white, bar.Height(), RGB(255, 255, 255));
    dc->FillSolidRect(bar.left + red + white, bar.top, green, bar.Height(), RGB(0, 255, 0));
    for (int i = 0; i < 8; ++i) {
      // The clamp keeps the source inside the six cells: code 4 copies from x = 18. Glyphs stand 7
      // pixels apart with the oldest on the left.
      const int code = std::clamp<int>(trends[k][i], 1, 6);
      dc->BitBlt(bar.left + i * 7, bar.bottom + 2, 6, 6, &mem, (code - 1) * 6, 0, SRCCOPY);
    }
  }
  mem.SelectObject(oldBitmap);
}

void CQvStatusWnd::DrawIcons(CDC* dc) {
  CImageList* images = GetPublicData()->GetImageList();
  if (images == nullptr || AfxHandleOf(images) == nullptr) return;
  int others = 0;
  const int sites = GetCommDataManager().CountSites(&others);
  int image;
  // With no site the icon is 73. While progress runs, 72 and 71 alternate by tenths, so 0.42 shows
  // 72 and 0.34 shows 71. Otherwise it depends on the second count from CountSites.
  if (sites == 0)
    image = 73;
  else if (m_progress > 0 && m_progress != 1.0f)
    image = ((int)(m_progress * 10) % 2 == 0) ? 72 : 71;
  else
    image = others ? 104 : 71;
  const int y = m_iconArea.top + (m_iconArea.Height() - 16) / 2;
  // Offsets 2 and 21 keep the 19-pixel spacing that the click and tip code divides by.
  DrawImageListItem(images, dc, image, m_iconArea.left + 2, y, 0, CRect(0, 0, 0, 0));
  DrawImageListItem(images, dc, 9, m_iconArea.left + 2 + 19, y, 0, CRect(0, 0, 0, 0));
}

void CQvStatusWnd::CheckConnection() {
  const BOOL connected = GetCommDataManager().CountSites(nullptr) > 0;
  // Lost means that there was a connection before, so a program that has not connected yet does
  // not report a loss.
  const BOOL lost = !connected && m_bWasConnected;
  if (connected) m_bWasConnected = TRUE;
  // This runs every second; without the early return the whole bar would be repainted each time.
  if (lost == m_bConnectionLost) return;
  m_bConnectionLost = lost;
  if (IsTickerShown()) RecalcLayout();  // the ticker makes or gives back the words' room
  Invalidate(FALSE);
}

void CQvStatusWnd::DrawClockPanel(CDC* dc) {
  CBrush white(RGB(255, 255, 255));
  CBrush* oldBrush = dc->SelectObject(&white);
  dc->Rectangle(m_clockBox);
  // A negative progress draws no bar. The cap at 1.0 keeps the grey part inside the clock box.
  if (m_progress >= 0) {
    CBrush grey(RGB(0x81, 0x81, 0x81));
    dc->SelectObject(&grey);
    CRect part = m_clockBox;
    part.right = part.left + (int)(std::min(m_progress, 1.0f) * m_clockBox.Width());
    dc->Rectangle(part);
    // The grey brush is destroyed at the end of this block and must not be selected in the DC at
    // that moment.
    dc->SelectObject(&white);
  }
  dc->SelectObject(oldBrush);
  const COLORREF oldColor = dc->SetTextColor(RGB(0, 0, 0));
  CRect box = m_clockBox;
  dc->DrawText(m_clockText, box, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
  dc->SetTextColor(oldColor);
}

void CQvStatusWnd::DrawInfoToggle(CDC* dc) {
  if (g_homePicture && ::IsWindow(AfxHwndOf(g_homePicture))) return;
  CImageList* images = GetPublicData()->GetImageList();
  if (!m_toggleRect.IsRectEmpty() && images && AfxHandleOf(images)) {
    // Both bitmaps must have loaded, since a click switches between them; otherwise one image from
    // the list serves both states.
    if (m_toggleMax.GetSafeHandle() && m_toggleMin.GetSafeHandle()) {
      CBitmap* bitmap = ReadFilterOption(kHyperMaxKey) ? &m_toggleMax : &m_toggleMin;
      BITMAP info{};
      bitmap->GetBitmap(&info);
      CDC mem;
      mem.CreateCompatibleDC(dc);
      CBitmap* old = mem.SelectObject(bitmap);
      dc->BitBlt(m_toggleRect.left + (m_toggleRect.Width() - info.bmWidth) / 2,
                 m_toggleRect.top + (m_toggleRect.Height() - info.bmHeight) / 2, info.bmWidth, info.bmHeight, &mem, 0,
                 0, SRCCOPY);
      mem.SelectObject(old);
    } else {
      DrawImageListItem(images, dc, 56, m_toggleRect.left + (m_toggleRect.Width() - 16) / 2,
                        m_toggleRect.top + (m_toggleRect.Height() - 16) / 2, 0, CRect(0, 0, 0, 0));
    }
  }
  if (!m_captionBox.IsRectEmpty() && !g_captionText.IsEmpty()) {
    CRect box = m_captionBox;
    box.InflateRect(0, 5);
    const COLORREF old = dc->SetTextColor(StatusTextColor());
    dc->DrawText(g_captionText, box, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    dc->SetTextColor(old);
  }
}

void CQvStatusWnd::SetProgress(float progress) {
  const float old = m_progress;
  m_progress = progress;
  // A report of 0 after 0 changes nothing on screen and is not worth a repaint.
  if (old == 0 && progress == 0) return;
  if (!::IsWindow(m_hWnd)) return;
  CRect icons = m_iconArea;
  // The area is 59 pixels wide, so a third is 19, just the connection spot; the other icons do not
  // depend on progress.
  icons.right = icons.left + icons.Width() / 3;
  InvalidateRect(icons, FALSE);
  InvalidateRect(m_clockBox, FALSE);
}

// Takes the figures of two reference indices out of an answer packet. Both must be found or
// nothing changes, so the two bars come from the same answer. A null answer only asks for a
// repaint.
void CQvStatusWnd::UpdateBreadth(const BYTE* answer, int length) {
  if (answer == nullptr) {
    if (::IsWindow(m_hWnd)) InvalidateRect(m_indexArea, FALSE);
    return;
  }
  if (length < INDEX_ANSWER_ENTRIES_OFFSET) return;
  SHORT count = 0;
  memcpy(&count, answer + INDEX_ANSWER_COUNT_OFFSET, sizeof count);
  // The entries must lie inside the answer that came.
  const int fits = (length - INDEX_ANSWER_ENTRIES_OFFSET) / (int)sizeof(IndexQuoteEntry);
  // The count is part of the received data: if it says 50 and the length has room for 20, only 20
  // entries are read.
  const int n = std::clamp<int>(count, 0, fits);
  CStockInfo* refs[2] = {GetReferenceIndexStock(18), GetReferenceIndexStock(27)};
  IndexQuote found[2];
  for (int k = 0; k < 2; ++k) {
    if (refs[k] == nullptr) return;
    const CString code = refs[k]->GetCode();
    int hit = -1;
    for (int i = 0; i < n && hit < 0; ++i) {
      IndexQuoteEntry entry;
      // Copied out with memcpy because the packet does not promise an aligned entry.
      memcpy(&entry, answer + INDEX_ANSWER_ENTRIES_OFFSET + i * sizeof(IndexQuoteEntry), sizeof entry);
      if (IsSameCodeText(entry.code.szCode, code)) {
        hit = i;
        found[k] = entry.quote;
      }
    }
    if (hit < 0) return;
  }
  SHORT* stats[2] = {m_stats1, m_stats2};
  SHORT* trends[2] = {m_trend1, m_trend2};
  auto same = [](const SHORT* s, const IndexQuote& q) {
    return s[0] == q.rising && s[1] == q.falling && s[2] == q.statA && s[3] == q.statB && s[4] == q.statC;
  };
  // Repeated figures add no glyph, so the history shows changes and not answers. When only one
  // index changed both rows still shift, which keeps them in step.
  if (same(stats[0], found[0]) && same(stats[1], found[1])) return;
  for (int k = 0; k < 2; ++k) {
    SHORT* s = stats[k];
    const IndexQuote& q = found[k];
    // Saved before the new figures overwrite them, because TrendCodeOf compares old with new.
    const SHORT oldB = s[3], oldC = s[4];
    s[6] = oldB;
    s[7] = oldC;
    s[0] = q.rising;
    s[1] = q.falling;
    s[2] = q.statA;
    s[3] = q.statB;
    s[4] = q.statC;
    s[5] = q.total;
    // The oldest glyph drops out at index 0 and the newest goes in at 7. The ranges overlap, hence
    // memmove.
    memmove(trends[k], trends[k] + 1, 7 * sizeof(SHORT));
    trends[k][7] = (SHORT)TrendCodeOf(q.statA, q.statB, q.statC, oldB, oldC);
  }
  if (::IsWindow(m_hWnd)) InvalidateRect(m_indexArea, FALSE), InvalidateRect(m_breadthRect, FALSE);
}

// ShowStep must have set m_step first. A panel with no record for this step keeps the texts of an
// earlier one.
void CQvStatusWnd::ShowCurrentStep() {
  CUserDefineIndex* settings = GetUserDefineIndex();
  if (settings == nullptr) return;
  for (int g = 0; g < CUserDefineIndex::kPanels; ++g) {
    IndexPanelRecord& r = settings->Record(g, settings->m_step);
    if (!r.IsEmpty()) UpdateIndexPanel(&r.stock.m_code, nullptr);
  }
}

// Resets the texts to step 0 and asks for fresh quotes, adding the requests of the active page
// frame to the same batch.
void CQvStatusWnd::SendIndexRequests() {
  BuildStatusTextItems(0);
  const int serial = NextRequestSerial(1);
  CPtrArray packets;
  CShortArray lengths;
  const int count = GetBarServices().makeStatusBarRequests ? GetBarServices().makeStatusBarRequests(&packets, &lengths) : 0;
  if (count < 1) return;
  CPtrArray extra;
  if (CWnd* frame = BarActiveChildFrame(); frame && GetBarServices().collectFrameRequests)
    GetBarServices().collectFrameRequests(frame, &extra);
  SendRequestBatch(serial, &packets, &lengths, &extra, 1);
  // The packets are freed here as BYTE arrays, so the hook that makes them must allocate them with
  // new BYTE[].
  for (INT_PTR i = 0; i < packets.GetSize(); ++i) delete[] (BYTE*)packets[i];
}

void CQvStatusWnd::OnTimer(UINT_PTR id) {
  if (id == kClockTimer) {
    m_clockText = CTime::GetCurrentTime().Format("%H:%M:%S");
    InvalidateRect(m_clockBox, FALSE);
    InvalidateRect(m_iconArea, FALSE);
    CheckConnection();
    const int marketClass = GetBarServices().currentMarketClass ? GetBarServices().currentMarketClass() : 0;
    // Class 0 means none is known and is ignored, so the last real class stays remembered through
    // such a gap.
    if (marketClass != 0 && marketClass != g_lastMarketClass) {
      if (CWnd* frame = BarActiveChildFrame(); frame && GetBarServices().marketClassChanged)
        GetBarServices().marketClassChanged(frame);
      g_lastMarketClass = marketClass;
    }
    return;
  }
  if (id == kRotationTimer) {
    if (CUserDefineIndex* settings = GetUserDefineIndex()) {
      // The argument -1 moves on to the next step, and the texts follow from the quotes already
      // stored.
      settings->ShowStep(-1);
      ShowCurrentStep();
    }
    return;
  }
  CWnd::OnTimer(id);
}

void CQvStatusWnd::OnDestroy() {
  if (CUserDefineIndex* settings = GetUserDefineIndex()) {
    settings->LoadSave(TRUE);
    // The shared pointer is cleared before the object is deleted, so that later callers find null
    // and not a dead object.
    SetUserDefineIndex(nullptr);
    delete settings;
  }
  if (m_clockTimer) KillTimer(m_clockTimer);
  if (m_rotationTimer) KillTimer(m_rotationTimer);
  m_clockTimer = m_rotationTimer = 0;
  if (g_homePicture) {
    if (::IsWindow(AfxHwndOf(g_homePicture))) g_homePicture->DestroyWindow();
    delete g_homePicture;
    g_homePicture = nullptr;
  }
  CWnd::OnDestroy();
}

// Returns 0 to 2 for the name part of a group, 3 for the space left of the groups and -1 for
// anything else. The fourth group is not tested.
int CQvStatusWnd::HitTestIndexGroup(CPoint point) {
  if (point.y < m_indexArea.top + 2 || point.y > m_indexArea.bottom - 4) return -1;
  if (point.x >= 0 && point.x < m_indexArea.left) return 3;
  CClientDC dc(this);
  CFont* old = StatusFont() ? dc.SelectObject(StatusFont()) : nullptr;
  const int setting = TextWidth(&dc, "设置");
  const int starts[3] = {m_indexArea.left, g_bounds.start1, g_bounds.start2};
  StatusTextItem* items = GetStatusTextItems();
  int hit = -1;
  for (int g = 0; g < 3 && hit < 0; ++g) {
    const int nameWidth = TextWidth(&dc, items[5 * g].text);
    // A name no wider than "设置" gets twice that width: at 28 pixels for the word, a 20-pixel name
    // answers over 56 and a 50-pixel name over 50.
    const int span = nameWidth > setting ? nameWidth : 2 * setting;
    if (point.x >= starts[g] && point.x < starts[g] + span) hit = g;
  }
  if (old) dc.SelectObject(old);
  return hit;
}

void CQvStatusWnd::SetToolBarHeight(int height) {
  if (CDlgToolBarBase* bar = dynamic_cast<CDlgToolBarBase*>(GetParent())) {
    // The bar gets its new size first, then the frame lays out its bars by that size, and only
    // then does the bar fit its child.
    CSize size = bar->GetCurrentSize();
    size.cy = height;
    bar->SetCurrentSize(size);
    if (CFrameWnd* frame = DYNAMIC_DOWNCAST(CFrameWnd, bar->GetParent())) frame->RecalcLayout();
    bar->LayoutChild();
  }
  RecalcLayout();
}

void CQvStatusWnd::OnConnectionClick() {
  CWnd* frame = BarActiveChildFrame();
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  CCommDataManager& manager = GetCommDataManager();
  manager.BuildConnectMenu(&menu, TRUE);
  if (frame == nullptr) {
    // Both commands are sent to the page frame, so without one they are greyed.
    menu.EnableMenuItem(110, MF_BYCOMMAND | MF_GRAYED);
    menu.EnableMenuItem(200, MF_BYCOMMAND | MF_GRAYED);
  }
  CPoint cursor;
  ::GetCursorPos(&cursor);
  // TPM_RETURNCMD gives the chosen id back instead of sending a command; 0 means the menu was
  // dismissed.
  const UINT choice = (UINT)menu.TrackPopupMenu(TPM_RETURNCMD | TPM_LEFTALIGN, cursor.x, cursor.y, this);
  if (choice == 0) return;
  if (choice == 100) {
    manager.EnableReconnect(FALSE, -1, FALSE);
    manager.Reconnect(-1, nullptr);
  } else if (choice == 110) {
    if (frame) frame->SendMessage(WM_COMMAND, 30022, 0);
  } else if (choice == 200) {
    if (frame && GetBarServices().reconnectAll) GetBarServices().reconnectAll(frame);
  } else {
    CString text;
    menu.GetMenuString(choice, text, MF_BYCOMMAND);
    // For other entries the low four bits go to EnableReconnect and the whole id with its text to
    // Reconnect: id 35 gives 3 and 35.
    manager.EnableReconnect(FALSE, (int)(choice & 0xF), FALSE);
    manager.Reconnect((int)choice, text);
  }
}

void CQvStatusWnd::OnLButtonDown(UINT flags, CPoint point) {
  if (CWnd* frame = BarActiveChildFrame()) {
    (void)frame;
    if (m_toggleRect.PtInRect(point)) {
      const int hyper = ReadFilterOption(kHyperKey);
      const int max = ReadFilterOption(kHyperMaxKey);
      ::WritePrivateProfileString("选项", kHyperMaxKey, max ? "0" : "1", FilterMenuPath());
      // The option is both a switch and a height in pixels: with a value of 60, opening makes the
      // bar 80 high and closing brings it back to 20.
      SetToolBarHeight(max ? 20 : hyper + 20);
      return;
    }
    if (m_captionBox.PtInRect(point)) return;
  }
  if (m_iconArea.PtInRect(point)) {
    const int offset = point.x - m_iconArea.left;
    const int spot = offset / 19;
    // Each spot is 16 pixels wide in a 19-pixel step: offset 21 is 2 pixels into spot 1, while
    // offset 17 falls into the gap and does nothing here.
    if (offset - spot * 19 < 16) {
      if (spot == 0) {
        OnConnectionClick();
        return;
      }
      if (spot == 1) {
        if (GetBarServices().showPromptList) GetBarServices().showPromptList(this);
        return;
      }
      if (spot == 2) {
        BarPageCommand(29814);
        return;
      }
    }
  }
  if (HitTestIndexGroup(point) >= 0) return;
  CWnd::OnLButtonDown(flags, point);
}

void CQvStatusWnd::OnLButtonDblClk(UINT flags, CPoint point) {
  CUserDefineIndex* settings = GetUserDefineIndex();
  if (BarActiveChildFrame() && settings && m_indexArea.PtInRect(point)) {
    const int bounds[5] = {m_indexArea.left, g_bounds.start1, g_bounds.start2, g_bounds.start3, g_bounds.end};
    int group = -1;
    for (int g = 0; g < 4 && group < 0; ++g) {
      // A zero start means that the fourth group has not been laid out, so its range would be
      // meaningless.
      if (g == 3 && g_bounds.start3 == 0) break;
      if (point.x >= bounds[g] && point.x < bounds[g + 1]) group = g;
    }
    if (group >= 0) {
      const IndexPanelRecord* record = nullptr;
      // Goes back from the current step to the last filled one, because that is the one the panel
      // still shows.
      for (int step = settings->m_step; step >= 0 && record == nullptr; --step)
        if (!settings->Record(group, step).IsEmpty()) record = &settings->Record(group, step);
      if (record) {
        StockScope scope;
        scope.SetName(record->stock.GetName());
        scope.code = record->stock.m_code;
        CWnd* page = GetBarServices().quotePageWindow ? GetBarServices().quotePageWindow() : nullptr;
        // SendMessage waits for the answer, so the local scope stays valid while the page reads
        // it.
        if (page && ::IsWindow(AfxHwndOf(page))) page->SendMessage(g_nMsgCompileDragData, 4096, (LPARAM)&scope);
      }
    }
  }
  CWnd::OnLButtonDblClk(flags, point);
}

// The interval and the show flags are edited as copies and taken over only on a result of 1. TRUE
// means that the editor was opened, not that something changed.
BOOL CQvStatusWnd::EditIndexSettings() {
  CUserDefineIndex* settings = GetUserDefineIndex();
  if (!settings || !GetBarServices().editIndexSettings) return FALSE;
  {
    int seconds = settings->m_interval / 1000;
    BYTE flagsOut[4];
    memcpy(flagsOut, settings->m_show, 4);
    if (GetBarServices().editIndexSettings(this, &seconds, flagsOut, settings) == 1) {
      if (m_rotationTimer) KillTimer(m_rotationTimer);
      m_rotationTimer = 0;
      memcpy(settings->m_show, flagsOut, 4);
      // Kept in whole seconds: an interval of 2500 ms is offered as 2 and stored as 2000.
      settings->m_interval = std::max(0, seconds) * 1000;
      settings->m_step = -1;  // the next tick shows step 0
      // Without rotation no tick will come, so step 0 is shown at once.
      if (seconds < 1) {
        settings->ShowStep(0);
        ShowCurrentStep();
      } else {
        m_rotationTimer = SetTimer(kRotationTimer, settings->m_interval, nullptr);
      }
      settings->LoadSave(TRUE);
      SendIndexRequests();
      RecalcLayout();
    }
  }
  return TRUE;
}

void CQvStatusWnd::OnRButtonDown(UINT flags, CPoint point) {
  if (point.y >= m_indexArea.top + 2 && point.y <= m_indexArea.bottom - 4 && point.x >= m_indexArea.left &&
      point.x < m_indexArea.right)
    EditIndexSettings();

  CWnd::OnRButtonDown(flags, point);
}

void CQvStatusWnd::OnMouseMove(UINT flags, CPoint point) {
  if (HitTestIndexGroup(point) < 0 && m_iconArea.PtInRect(point) && GetBarServices().showDataTip) {
    const int offset = point.x - m_iconArea.left;
    const int spot = offset / 19;
    if (offset - spot * 19 < 16 && spot < 3) {
      // The tip hangs from the lower left corner of its spot, in screen coordinates, so it does
      // not follow the mouse within the icon.
      CPoint below(m_iconArea.left + spot * 19, m_iconArea.bottom);
      ClientToScreen(&below);
      if (spot == 0) {
        CString text;
        GetCommDataManager().GetConnectStatusText(text);
        GetBarServices().showDataTip(below.x, below.y, "连接/断开", text);
      } else if (spot == 1) {
        GetBarServices().showDataTip(below.x, below.y, "信息提示", "鼠标单击图标，打开信息提示列表。");
      } else {
        GetBarServices().showDataTip(below.x, below.y, "预警", "鼠标单击图标，打开当前预警信息。");
      }
    }
  }
  CWnd::OnMouseMove(flags, point);
}

// Popups tracked with this window as owner, such as the connection menu, send their messages here;
// this handler and the next three pass them to the shared menu look.
void CQvStatusWnd::OnInitMenuPopup(CMenu* popup, UINT, BOOL) {
  if (popup) CXPMenuLook::UpdateMenuItems(this, popup->m_hMenu, true, false);
}

LRESULT CQvStatusWnd::OnMenuChar(UINT ch, UINT flags, CMenu* menu) {
  return CXPMenuLook::OnMenuChar(menu ? menu->m_hMenu : nullptr, ch, flags);
}

void CQvStatusWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT mis) { CXPMenuLook::MeasureItem(mis); }

void CQvStatusWnd::OnDrawItem(int, LPDRAWITEMSTRUCT dis) { CXPMenuLook::DrawItem(dis, m_hWnd); }
