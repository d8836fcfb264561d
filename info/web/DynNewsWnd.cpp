/*
 * Runs the ticker window: it draws the items into a long off-screen strip, scrolls a view over
 * that strip and turns mouse clicks into item actions. Settings, font, images, column ids and the
 * scroll and pause state are shared by the tickers of the process through Ticker(). After
 * LoadItems has rebuilt the items, Relayout must measure them and redraw the strip, because
 * OnPaint only copies from it and HitTestItem relies on the measured rectangles. The scroll timer
 * calls ScrollTick, which moves m_offset, while TrackClick takes over the messages from button
 * press to release.
 */
#include "info/web/DynNewsWnd.h"

#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "globals/Messages.h"
#include "info/web/ScollSetSheet.h"
#include "pageframe/QvChildFrame.h"
#include "uikit/TevButton.h"

#include <algorithm>
#include <cstring>

namespace {

// What every ticker of the process shares.
struct TickerShared {
  // One copy for the whole process: a change made through one ticker holds for the others too.
  DynNewsSettings settings{};
  bool settingsReady = false;
  // The shown columns in order. SaveSettings writes them back into the settings text, which is
  // otherwise only the stored form.
  std::vector<int> fieldIds;
  CFont* font = nullptr;
  CImageList* images = nullptr;
  HCURSOR normalCursor = nullptr;
  HCURSOR handCursor = nullptr;
  // Kept as a handle, not a CWnd pointer, so that TickerTarget can tell whether the window still
  // exists.
  HWND target = nullptr;
  HWND parent = nullptr;
  void (*painter)(CDC*, CRect, int) = nullptr;
  // Hidden owner of the floating tickers, deleted together with the last of them.
  CWnd* owner = nullptr;
  std::vector<CDynNewsWnd*> windows;
  // 1 while the content moves, 0 while it is held by the cursor over an item or by a pause.
  int scrolling = 1;
  // 1 from the moment an item reaches the edge until the pause timer fires.
  int paused = 0;
  // Remembers the first of the two clicks needed when singleClick is 0.
  int clickToggle = 0;
};

TickerShared& Ticker() {
  static TickerShared shared;
  return shared;
}

// The stored target, else the program's main window (a ticker made while the main window was
// still being built got none).
CWnd* TickerTarget() {
  if (Ticker().target && ::IsWindow(Ticker().target)) return CWnd::FromHandle(Ticker().target);
  CWnd* main = AfxGetMainWnd();
  return main && ::IsWindow(main->m_hWnd) ? main : nullptr;
}

CString TickerProfilePath() { return GetSpecialPath(SF_SETTING) + "Merowlind.ini"; }

// Notice k has the command kMenuNoticeBase + k, so the fourth one is 1083; the fixed commands must
// stay below that base.
enum { kMenuButtonId = 4097, kMenuSettings = 20, kMenuActivate = 6, kMenuHide = 7, kMenuExit = 8, kMenuNoticeBase = 1080 };

}  // namespace

// ---- settings

void ResetDynNewsSettings(DynNewsSettings& s) {
  memset(&s, 0, sizeof s);
  s.colorReserved = RGB(0, 255, 0);
  s.windowBackColor = RGB(221, 221, 221);
  s.scrollBackColor = RGB(0, 0, 0);
  s.textColor = RGB(255, 255, 255);
  s.dragScroll = 1;
  s.step = 1;
  s.period = 80;
  s.gap = 5;
  s.fastStep = 10;
  // A negative height asks for the height of the characters, not of the whole line cell.
  s.font.lfHeight = -14;
  s.font.lfWeight = 400;
  s.font.lfCharSet = 1;
  strcpy(s.font.lfFaceName, "宋体");
  s.singleClick = 1;
  s.flags = 0x0902;
  s.direction = 2;
  strcpy(s.sectorName, "自选板块");
}

// Sets the defaults on first use, so a later LoadSettings that finds nothing valid leaves usable
// values behind.
DynNewsSettings& GetDynNewsSettings() {
  TickerShared& t = Ticker();
  if (!t.settingsReady) {
    ResetDynNewsSettings(t.settings);
    t.settingsReady = true;
  }
  return t.settings;
}

std::vector<int>& GetDynNewsFieldIds() { return Ticker().fieldIds; }

// Splits the text at semicolons: "10047;10049" gives 10047 and 10049. An empty area is first
// filled with the default columns, which changes the settings passed in as well.
std::vector<int> ParseDynNewsFieldList(DynNewsSettings& s) {
  // The area may come from the profile without a terminator: read it within its size.
  size_t length = strnlen(s.fieldList, sizeof s.fieldList);
  if (length == 0) {
    char text[sizeof s.fieldList] = {};
    snprintf(text, sizeof text, "%i;%i;%i;%i;%i;%i;%i", 10047, 10049, 10050, 10057, 10052, 10051, 10048);
    memcpy(s.fieldList, text, sizeof text);
    length = strnlen(s.fieldList, sizeof s.fieldList);
  }
  std::vector<int> ids;
  const std::string text(s.fieldList, length);
  size_t start = 0;
  for (;;) {
    const size_t semi = text.find(';', start);
    ids.push_back(atoi(text.substr(start, semi == std::string::npos ? std::string::npos : semi - start).c_str()));
    if (semi == std::string::npos) break;
    start = semi + 1;
  }
  return ids;
}

// Every id takes a slot of six bytes, five digits and a semicolon, so the second one starts at
// byte 6. The layout depends on ids of exactly five digits.
void StoreDynNewsFieldList(DynNewsSettings& s, const std::vector<int>& ids) {
  memset(s.fieldList, 0, sizeof s.fieldList);
  // At most 27 slots; ids beyond them are not stored, so the area is never overrun.
  const size_t count = std::min<size_t>(ids.size(), DYNNEWS_MAX_FIELDS);
  for (size_t k = 0; k < count; ++k) {
    char piece[16];
    snprintf(piece, sizeof piece, "%i;", ids[k]);
    memcpy(s.fieldList + 6 * k, piece, std::min<size_t>(strlen(piece), 6));
  }
}

// Returns 1 only if a stored block was taken over. The struct is stored as raw bytes, so a block
// of another size is refused and the current settings stay.
int CDynNewsWnd::LoadSettings() {
  DynNewsSettings& s = GetDynNewsSettings();
  CWinApp* app = AfxGetApp();
  if (!app) return 0;
  LPBYTE data = nullptr;
  UINT size = 0;
  int loaded = 0;
  if (app->GetProfileBinary("TevDynNews", "TevDynNews", &data, &size) && data && size == sizeof(DynNewsSettings)) {
    memcpy(&s, data, sizeof s);
    loaded = 1;
  }
  // GetProfileBinary allocates the buffer and leaves freeing it to the caller, also when the size
  // did not match.
  delete[] data;
  return loaded;
}

int CDynNewsWnd::SaveSettings() {
  DynNewsSettings& s = GetDynNewsSettings();
  // The column ids live outside the struct while the program runs and must be put into it before
  // it is written.
  StoreDynNewsFieldList(s, Ticker().fieldIds);
  CWinApp* app = AfxGetApp();
  if (!app) return 0;
  return app->WriteProfileBinary("TevDynNews", "TevDynNews", reinterpret_cast<LPBYTE>(&s), sizeof s) ? 1 : 0;
}

// Read anew for each pause, so an edited value takes effect without a restart.
int ReadDynNewsPauseSeconds() { return (int)GetPrivateProfileInt("PauseTimeSec", "PauseTimeSec", 5, TickerProfilePath()); }

// ---- the window

BEGIN_MESSAGE_MAP(CDynNewsWnd, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_SIZING()
ON_WM_WINDOWPOSCHANGED()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_TIMER()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONDOWN()
ON_COMMAND(kMenuButtonId, OnMenuButton)
ON_REGISTERED_MESSAGE(g_nMsgTevCommData, OnCommData)
ON_REGISTERED_MESSAGE(g_nMsgCompileData, OnCompileData)
END_MESSAGE_MAP()

CDynNewsWnd::CDynNewsWnd() {
  TickerShared& t = Ticker();
  m_hIcon = ::LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(10111));
  LoadSettings();
  DynNewsSettings& s = GetDynNewsSettings();
  // The step is fixed at 1, whatever the stored settings say.
  s.step = 1;
  if (!t.font) {
    t.font = new CFont;
    if (!t.font->CreateFontIndirect(&s.font)) {
      delete t.font;
      t.font = nullptr;
    }
  }
  if (!t.images) {
    t.images = new CImageList;
    // If the bitmap cannot be loaded, an empty list takes its place; Draw then finds no image for
    // any index and leaves the icons out.
    if (!t.images->Create(28601, 16, 0, RGB(0, 128, 128))) t.images->Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 4);
    t.fieldIds = ParseDynNewsFieldList(s);
  }
}

// The window goes first, while OnDestroy of this class can still run. Items are freed before the
// notices, because notice items point into those buffers.
CDynNewsWnd::~CDynNewsWnd() {
  if (::IsWindow(m_hWnd)) DestroyWindow();
  delete m_menuButton;
  m_menuButton = nullptr;
  FreeItems();
  SaveNotices(TRUE);
  // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
  // back before the members are destroyed.
  if (m_stripOld) ::SelectObject(m_stripDC.GetSafeHdc(), m_stripOld);
  m_stripOld = nullptr;
  auto& list = Ticker().windows;
  // Has no effect if DestroyDynNewsWindows has already taken this window off the list.
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  if (list.empty() && Ticker().owner) {
    if (::IsWindow(Ticker().owner->m_hWnd)) Ticker().owner->DestroyWindow();
    delete Ticker().owner;
    Ticker().owner = nullptr;
  }
}

BOOL CDynNewsWnd::IsFloating() const { return (GetDynNewsSettings().flags & DYNNEWS_FLOATING) != 0; }
BOOL CDynNewsWnd::IsVertical() const { return (GetDynNewsSettings().flags & DYNNEWS_VERTICAL) != 0; }

void CDynNewsWnd::FreeItems() {
  for (DynNewsItem* item : m_items) delete item;
  m_items.clear();
}

int CDynNewsWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  auto* button = new CTevButton;
  if (button->Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 17, 20), this, kMenuButtonId)) {
    button->SetBitmaps(MAKEINTRESOURCE(10105));
    button->SetTooltipText("操作");
    m_menuButton = button;
  } else {
    // A ticker without its button still works; the other methods test the pointer before they use
    // it.
    delete button;
  }
  return 0;
}

void CDynNewsWnd::OnDestroy() {
  StopScrollTimer();
  if (m_menuButton && ::IsWindow(m_menuButton->m_hWnd)) m_menuButton->DestroyWindow();
  CWnd::OnDestroy();
}

// m_timer doubles as the sign that scrolling is on, which Relayout and TrackClick read before they
// stop the timer. A period of 0 or less means no scrolling.
void CDynNewsWnd::StartScrollTimer() {
  const int period = GetDynNewsSettings().period;
  if (period > 0 && ::IsWindow(m_hWnd)) m_timer = SetTimer(ScrollTimerId(), (UINT)period, nullptr);
}

void CDynNewsWnd::StopScrollTimer() {
  if (m_timer && ::IsWindow(m_hWnd)) KillTimer(m_timer);
  m_timer = 0;
}

// A floating vertical ticker gives its top 20 pixels to the caption and button, the other forms
// the 17 pixels at the right. A client area 300 wide and 100 high thus leaves a content of 300 by
// 80 or 283 by 100.
void CDynNewsWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  GetClientRect(m_content);
  CRect button;
  if (IsFloating() && IsVertical()) {
    m_content.top += 20;
    button.SetRect(m_content.right - 17, m_content.top - 20, m_content.right, m_content.top);
  } else {
    m_content.right -= 17;
    button.SetRect(m_content.right, m_content.top, m_content.right + 17, m_content.bottom);
  }
  if (m_menuButton && ::IsWindow(m_menuButton->m_hWnd)) {
    m_menuButton->MoveWindow(button);
    m_menuButton->ShowWindow(SW_SHOW);
  }
  // The item at the upper middle is looked up with the old rectangles and offset, before Relayout
  // resets them, so it can be placed at the start of the view again.
  const int kept = HitTestItem(CPoint(m_content.left + m_content.Width() / 2, m_content.top + 3));
  Relayout(kept >= 0 ? m_items[(size_t)kept] : nullptr);
}

// Changing the rectangle here changes the outline being dragged. A horizontal ticker stays one
// line high, a vertical one at least a line, and both at least 300 wide.
void CDynNewsWnd::OnSizing(UINT side, LPRECT rect) {
  CWnd::OnSizing(side, rect);
  if (!IsFloating()) return;
  const int line = GetDynNewsLineHeight(this);
  const int height = rect->bottom - rect->top;
  if (!IsVertical()) rect->bottom = rect->top + line;
  else if (height < line) rect->bottom = rect->top + line;
  if (rect->right - rect->left < 300) rect->right = rect->left + 300;
}

// Keeps the screen position for the next CreateDynNewsWindow; it reaches the profile only with
// SaveSettings.
void CDynNewsWnd::OnWindowPosChanged(WINDOWPOS* pos) {
  CWnd::OnWindowPosChanged(pos);
  if (IsFloating() && ::IsWindow(m_hWnd)) {
    CRect r;
    GetWindowRect(r);
    GetDynNewsSettings().floatRect = r;
  }
}

// Claims the erasing as done, which avoids a flash of background before OnPaint copies the
// finished picture.
BOOL CDynNewsWnd::OnEraseBkgnd(CDC*) { return TRUE; }

// With bit 4 in mode it only measures and updates rect; otherwise it draws into rect, with the
// vertical bit choosing wrapped text. The width of a column item is ten times the letter A per
// column: 7 columns at 8 pixels make 560.
CRect DynNewsItem::Draw(CDC* dc, int mode) {
  if (!dc) return rect;
  TickerShared& t = Ticker();
  const DynNewsSettings& s = GetDynNewsSettings();
  CFont* old = t.font ? dc->SelectObject(t.font) : nullptr;
  const bool hasImage = t.images && image >= 0 && image < t.images->GetImageCount();
  if (mode & 4) {
    if (fields.empty()) {
      CRect r = rect;
      dc->DrawText(text, r, DT_CALCRECT | DT_WORDBREAK | format);
      rect = r;
    } else {
      const CSize a = dc->GetTextExtent("A");
      rect.right = rect.left + 10 * a.cx * (int)t.fieldIds.size();
      rect.bottom = rect.top + a.cy;
    }
    // Adds what drawing takes off at the left, 1 pixel and 16 for an image, so the text gets the
    // width it was measured for.
    rect.right += 1 + (hasImage ? 16 : 0);
  } else {
    CRect r = rect;
    if (hasImage) {
      t.images->Draw(dc, image, CPoint(r.left, r.top + (r.Height() - 16) / 2), ILD_TRANSPARENT);
      r.left += 16 + 1;
    } else {
      r.left += 1;
    }
    dc->SetTextColor(s.textColor);
    dc->SetBkMode(TRANSPARENT);
    const UINT layout = (mode & DYNNEWS_VERTICAL) ? DT_WORDBREAK : (DT_SINGLELINE | DT_VCENTER);
    if (fields.empty()) {
      dc->DrawText(text, r, (UINT)format | layout);
    } else {
      // At least one column is assumed, so an empty id list neither divides by zero nor hides the
      // item's text.
      const int columns = std::max<int>(1, (int)t.fieldIds.size());
      const int width = r.Width() / columns;
      for (int k = 0; k < columns; ++k) {
        CRect cell(r.left + k * width, r.top, r.left + (k + 1) * width, r.bottom);
        CString value;
        // The first column shows the item's text, whatever id stands first in the list.
        if (k == 0) {
          value = text;
        } else {
          auto it = fields.find(t.fieldIds[(size_t)k]);
          if (it != fields.end()) value = it->second;
        }
        if (!value.IsEmpty()) dc->DrawText(value, cell, (k == 0 ? DT_LEFT : DT_RIGHT) | DT_SINGLELINE | DT_VCENTER);
      }
    }
  }
  if (old) dc->SelectObject(old);
  return rect;
}

// Measures the items one behind the other, then draws them into a new strip. If keep is among the
// items, the view starts at it, otherwise at the beginning. Two vertical items 22 high with a gap
// of 5 give 27 + 27 + 20 = 74, and keeping the second sets the offset to 27.
void CDynNewsWnd::Relayout(DynNewsItem* keep) {
  // Noted before stopping, because StopScrollTimer clears m_timer; a ticker that stood still is
  // not started at the end.
  const BOOL running = m_timer != 0;
  StopScrollTimer();
  m_offset = 0;
  m_length = 0;
  const DynNewsSettings& s = GetDynNewsSettings();
  const bool vertical = IsVertical();
  CRect r = m_content;
  if (vertical) r.bottom = 5000;
  else r.right = 5000;
  // The measuring context needs no bitmap, since only text extents are taken from it.
  CClientDC screen(this);
  CDC measure;
  measure.CreateCompatibleDC(&screen);
  int lastHeight = 0;
  for (size_t i = 0; i < m_items.size(); ++i) {
    DynNewsItem* item = m_items[i];
    if (item == keep) m_offset = m_length;
    item->rect = r;
    item->Draw(&measure, 4);
    const CRect& ir = item->rect;
    if (vertical) {
      r.top = ir.bottom + s.gap;
      m_length += ir.Height() + s.gap;
    } else {
      r.left = ir.right + s.gap;
      m_length += ir.Width() + s.gap;
    }
    lastHeight = ir.Height();
    if (i + 1 == m_items.size()) m_length += 20;
  }
  // The old bitmap must leave the context before DeleteObject can free it.
  if (m_stripOld) ::SelectObject(m_stripDC.GetSafeHdc(), m_stripOld);
  m_stripOld = nullptr;
  m_strip.DeleteObject();
  if (!m_stripDC.GetSafeHdc()) m_stripDC.CreateCompatibleDC(&screen);
  const int contentHeight = std::max<int>(1, m_content.Height());
  const int contentWidth = std::max<int>(1, m_content.Width());
  if (m_length > 0) {
    if (vertical) {
      m_strip.CreateCompatibleBitmap(&screen, contentWidth, m_length);
    } else {
      m_strip.CreateCompatibleBitmap(&screen, m_length, contentHeight);
      // Moves the line to the middle of the window: a content 26 high and an item 16 high give 5.
      m_centring = (int)(short)((contentHeight - lastHeight) / 2);
    }
    m_stripOld = ::SelectObject(m_stripDC.GetSafeHdc(), m_strip.GetSafeHandle());
    const CSize size = vertical ? CSize(contentWidth, m_length) : CSize(m_length, contentHeight);
    m_stripDC.FillSolidRect(0, 0, size.cx, size.cy, s.scrollBackColor);
    // Items were measured in window coordinates; the strip starts at the content's origin.
    for (DynNewsItem* item : m_items) {
      CRect saved = item->rect;
      item->rect.OffsetRect(-m_content.left, -m_content.top);
      item->Draw(&m_stripDC, s.flags & 3);
      // The window coordinates are put back because HitTestItem and ScrollTick work with them.
      item->rect = saved;
    }
  } else {
    // No strip exists now, so m_stripOld stays null and OnPaint returns early; a length of 1 keeps
    // the offset arithmetic from dividing by zero.
    m_length = 1;
  }
  if (running) StartScrollTimer();
  if (::IsWindow(m_hWnd)) Invalidate(FALSE);
}

// Repaints one item in the strip without measuring it again, so its place and size stay those of
// the last Relayout. The window itself is not invalidated.
void CDynNewsWnd::RedrawItem(DynNewsItem* item) {
  if (!m_stripOld || !item) return;
  CRect r = item->rect;
  r.OffsetRect(-m_content.left, -m_content.top);
  m_stripDC.FillSolidRect(r, GetDynNewsSettings().scrollBackColor);
  m_stripDC.SetBkMode(TRANSPARENT);
  CRect saved = item->rect;
  item->rect = r;
  item->Draw(&m_stripDC, GetDynNewsSettings().flags & 3);
  item->rect = saved;
}

void CDynNewsWnd::OnPaint() {
  CPaintDC dc(this);
  // The paint context above has to be created even when there is nothing to draw, since it marks
  // the area as painted; otherwise WM_PAINT would keep coming.
  if (!m_stripOld) return;
  const DynNewsSettings& s = GetDynNewsSettings();
  const int w = m_content.Width(), h = m_content.Height();
  if (w <= 0 || h <= 0) return;
  CDC memory;
  memory.CreateCompatibleDC(&dc);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&dc, w, h);
  CBitmap* old = memory.SelectObject(&bitmap);
  memory.FillSolidRect(0, 0, w, h, s.scrollBackColor);
  if (IsFloating() && IsVertical() && Ticker().painter) {
    CRect strip(m_content.left, m_content.top - 20, m_content.right - 17, m_content.top);
    dc.FillSolidRect(CRect(m_content.left, m_content.top - 20, m_content.right - 16, m_content.top), GetSysColor(COLOR_BTNFACE));
    Ticker().painter(&dc, strip, 1);
  }
  // The view is filled in two pieces, the rest of the strip and then its beginning. With length
  // 500, offset 450 and a width of 200, 50 columns come from 450 and 150 from 0.
  const int rest = m_length - m_offset;
  if (IsVertical()) {
    const int rows = std::min(rest, h);
    if (rows > 0) memory.BitBlt(0, 0, w, rows, &m_stripDC, 0, m_offset, SRCCOPY);
    if (rest < h) memory.BitBlt(0, std::max(rest, 0), w, h - std::max(rest, 0), &m_stripDC, 0, 0, SRCCOPY);
  } else {
    const int columns = std::min(rest, w);
    if (columns > 0) memory.BitBlt(0, m_centring, columns, h, &m_stripDC, m_offset, 0, SRCCOPY);
    if (rest < w) memory.BitBlt(std::max(rest, 0), m_centring, w - std::max(rest, 0), h, &m_stripDC, 0, 0, SRCCOPY);
    if (IsFloating() && m_hIcon) memory.DrawIcon(0, 0, m_hIcon);
  }
  dc.BitBlt(m_content.left, m_content.top, w, h, &memory, 0, 0, SRCCOPY);
  memory.SelectObject(old);
}

// Returns the index of the item under the point, or -1. Item rectangles ignore scrolling, so the
// offset is added to the point instead, and the gap is taken off the end of each item's area.
int CDynNewsWnd::HitTestItem(CPoint point) const {
  const int gap = GetDynNewsSettings().gap;
  if (IsVertical()) {
    // The vertical layout reports the item under the point itself.
    int y = point.y - m_content.top + m_offset;
    if (m_length > 0 && y >= m_length) y -= m_length;
    for (size_t i = 0; i < m_items.size(); ++i) {
      CRect r = m_items[i]->rect;
      r.OffsetRect(0, -m_content.top);
      r.bottom -= gap;
      if (y >= r.top && y < r.bottom && point.x >= r.left && point.x < r.right) return (int)i;
    }
    return -1;
  }
  const int x = point.x + m_offset;
  for (size_t i = 0; i < m_items.size(); ++i) {
    CRect r = m_items[i]->rect;
    r.right -= gap;
    const int y = r.top + 1;  // a line: the horizontal test is by x only within the content
    if (point.y < m_content.top || point.y >= m_content.bottom) break;
    if (r.PtInRect(CPoint(x, y))) return (int)i;
    // Past the end the view shows the strip's beginning again: with length 500 and offset 450, x =
    // 100 becomes 550 and is tested as 50 too.
    if (x >= m_length && r.PtInRect(CPoint(x - m_length, y))) return (int)i;
  }
  return -1;
}

// One timer step: move the content, start a pause if an item has reached the edge, then let the
// cursor position decide whether the content runs or is held.
void CDynNewsWnd::ScrollTick() {
  TickerShared& t = Ticker();
  const DynNewsSettings& s = GetDynNewsSettings();
  if (!IsWindowVisible()) return;
  if (t.scrolling == 1) {
    if (s.direction == 2) {
      m_offset += s.step;
      // Offset m_length shows the same picture as 0, so going on with 1 causes no visible jump;
      // the other direction uses the same rule.
      if (m_offset > m_length) m_offset = 1;
    } else if (s.direction == 3) {
      m_offset -= s.step;
      if (m_offset < 1) m_offset = m_length;
    }
    if (!IsVertical() && !t.paused) {
      for (DynNewsItem* item : m_items) {
        const int left = item->rect.left - m_content.left;
        const int right = item->rect.right - m_content.left;
        // True when an edge is within one step of the view's edge. With step 1, an item starting
        // at 120 stops the run at offset 119; the next move makes the difference 0, so the same
        // item does not stop it again.
        const bool hit = s.direction == 2 ? (left - m_offset > 0 && left - m_offset <= s.step)
                                          : (m_content.Width() + m_offset - right > 0 && m_content.Width() + m_offset - right <= s.step);
        if (hit) {
          t.paused = 1;
          t.scrolling = 0;
          SetTimer(PauseTimerId(), (UINT)(ReadDynNewsPauseSeconds() * 1000), nullptr);
          break;
        }
      }
    }
  }
  CPoint cursor;
  GetCursorPos(&cursor);
  CPoint client = cursor;
  ScreenToClient(&client);
  // The window under the cursor is checked too, because another window may cover the ticker at
  // that point.
  CWnd* under = WindowFromPoint(cursor);
  if (m_content.PtInRect(client) && under && under->m_hWnd == m_hWnd) {
    if (!IsInGrip(client)) {
      if (HitTestItem(client) < 0) {
        if (t.normalCursor) ::SetCursor(t.normalCursor);
        t.scrolling = 1;
      } else {
        if (t.handCursor) ::SetCursor(t.handCursor);
        t.scrolling = 0;
      }
    }
    if (t.scrolling == 1) InvalidateRect(m_content, FALSE);
  } else if (t.paused) {
    if (t.scrolling == 1) InvalidateRect(m_content, FALSE);
  } else {
    t.scrolling = 1;
    InvalidateRect(m_content, FALSE);
  }
}

void CDynNewsWnd::OnTimer(UINT_PTR id) {
  // Windows repeats a timer until it is killed, so the pause timer is removed the first time it
  // fires.
  if (id == PauseTimerId()) {
    Ticker().scrolling = 1;
    Ticker().paused = 0;
    KillTimer(id);
    return;
  }
  if (id != ScrollTimerId()) {
    CWnd::OnTimer(id);
    return;
  }
  ScrollTick();
}

// The part that moves a floating ticker: the caption strip without the button when vertical, a
// corner of 30 by 30 pixels when horizontal.
BOOL CDynNewsWnd::IsInGrip(CPoint point) const {
  if (!IsFloating()) return FALSE;
  CRect client;
  GetClientRect(client);
  const CRect grip = IsVertical() ? CRect(client.left, client.top, client.right - 17, client.top + 20)
                                  : CRect(client.left, client.top, client.left + 30, client.top + 30);
  return grip.PtInRect(point);
}

void CDynNewsWnd::OnMouseMove(UINT flags, CPoint point) {
  TickerShared& t = Ticker();
  if (IsInGrip(point)) {
    ::SetCursor(LoadCursor(nullptr, IDC_SIZEALL));
    return;
  }
  const bool fits = IsVertical() ? m_content.bottom >= m_length : m_content.right >= m_length;
  if (fits && m_content.PtInRect(point)) {
    ::SetCursor(HitTestItem(point) >= 0 ? t.handCursor : t.normalCursor);
  } else if (!fits && m_timer) {
    // The timer keeps the cursor while the content runs.
  } else if (t.normalCursor) {
    ::SetCursor(t.normalCursor);
  }
  CWnd::OnMouseMove(flags, point);
}

void CDynNewsWnd::OnLButtonDown(UINT flags, CPoint point) {
  if (IsInGrip(point)) {
    // Reports the press as one on a title bar, so Windows itself carries out the move of the
    // window.
    PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
    return;
  }
  TrackClick(point);
  (void)flags;
}

// Left empty because the message loop in TrackClick takes the button release itself.
void CDynNewsWnd::OnLButtonUp(UINT, CPoint) {}

// Runs its own message loop from the press until release, Escape or a right button release.
// Meanwhile the content can be dragged; a release counts as a click unless the mouse was dragged
// for 100 milliseconds or longer.
void CDynNewsWnd::TrackClick(CPoint point) {
  TickerShared& t = Ticker();
  DynNewsSettings& s = GetDynNewsSettings();
  const DWORD pressed = GetTickCount();
  const BOOL running = m_timer != 0;
  int anchor = 0;
  if (s.dragScroll) {
    StopScrollTimer();
    if (IsVertical() && m_length > m_content.bottom) anchor = m_offset + point.y;
    else if (m_length > m_content.right) anchor = m_offset + point.x;
    UpdateWindow();
  }
  SetCapture();
  int dx = 0, dy = 0;
  bool dragging = false, moved = false;
  MSG msg;
  // Messages of other windows arrive here as well and are passed on at the end of the loop, so the
  // rest of the program goes on working.
  while (::GetMessage(&msg, nullptr, 0, 0)) {
    if (msg.message == WM_MOUSEMOVE) {
      const CPoint at((short)LOWORD(msg.lParam), (short)HIWORD(msg.lParam));
      dx = at.x - point.x;
      dy = at.y - point.y;
      moved = moved || dx != 0 || dy != 0;
      if (s.dragScroll && msg.wParam == MK_LBUTTON && m_length != 0) {
        // Keeps the pressed spot under the cursor: offset 40 pressed at 100 gives an anchor of
        // 140, and moving to 130 gives offset 10. The remainder can be negative in C++, hence the
        // correction below.
        int offset = (anchor - (IsVertical() ? at.y : at.x)) % m_length;
        if (offset < 0) offset += m_length;
        m_offset = offset;
        Invalidate(FALSE);
        UpdateWindow();
        dragging = true;
      } else {
        dragging = false;
      }
      continue;
    }
    if ((msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) || msg.message == WM_RBUTTONUP) break;
    if (msg.message == WM_KEYDOWN || msg.message == WM_LBUTTONDOWN || msg.message == WM_LBUTTONDBLCLK) continue;
    if (msg.message == WM_LBUTTONUP) {
      // When single clicks are off, the first release is only remembered and the second one
      // activates the item.
      if (s.singleClick == 0 && t.clickToggle != 1) {
        t.clickToggle = 1;
        break;
      }
      t.clickToggle = 0;
      if (dragging && s.dragScroll && GetTickCount() - pressed >= 100) break;
      const CPoint at((short)LOWORD(msg.lParam), (short)HIWORD(msg.lParam));
      const int hit = HitTestItem(at);
      // The capture is given up before Activate, which may bring up another window that needs the
      // mouse.
      ReleaseCapture();
      if (hit >= 0) m_items[(size_t)hit]->Activate(this);
      if (running) StartScrollTimer();
      // Scrolling continues the way the content was pulled: to the right or down selects 3, where
      // the offset falls, anything else 2.
      if (moved) s.direction = IsVertical() ? (dy > 0 ? 3 : 2) : (dx >= 0 ? 3 : 2);
      return;
    }
    if (msg.message == WM_QUIT) {
      ::PostQuitMessage((int)msg.wParam);
      break;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
  ReleaseCapture();
  if (running) StartScrollTimer();
  if (moved) s.direction = IsVertical() ? (dy > 0 ? 3 : 2) : (dx >= 0 ? 3 : 2);
}

void CDynNewsWnd::OnRButtonDown(UINT, CPoint) { ShowContextMenu(); }
void CDynNewsWnd::OnMenuButton() { ShowContextMenu(); }

void CDynNewsWnd::ShowContextMenu() {
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, kMenuSettings, "高级设置");
  if (IsFloating()) {
    CMenu main;
    main.CreatePopupMenu();
    main.AppendMenu(MF_STRING, kMenuActivate, "激活主窗口");
    main.AppendMenu(MF_STRING, kMenuHide, "隐藏主窗口");
    main.AppendMenu(MF_SEPARATOR, 0, (LPCSTR)nullptr);
    main.AppendMenu(MF_STRING, kMenuExit, "退出主程序");
    // Detach hands the submenu over to the outer menu, which destroys it along with itself;
    // otherwise the local CMenu would destroy it at the end of the block.
    menu.AppendMenu(MF_POPUP, (UINT_PTR)main.Detach(), "主窗口");
  }
  if (!m_notices.empty()) {
    CMenu notices;
    notices.CreatePopupMenu();
    for (size_t k = 0; k < m_notices.size(); ++k) {
      // The title need not end in a zero byte, so it is read within its 64 bytes.
      CString title(reinterpret_cast<const char*>(m_notices[k] + 11), (int)strnlen(reinterpret_cast<const char*>(m_notices[k] + 11), 64));
      notices.AppendMenu(MF_STRING, kMenuNoticeBase + k, title);
    }
    menu.AppendMenu(MF_POPUP, (UINT_PTR)notices.Detach(), "查看当前实时公告");
  }
  CPoint at;
  GetCursorPos(&at);
  // The choice comes back as the return value and not as a WM_COMMAND message; 0 means the menu
  // was closed without one.
  const UINT command = menu.TrackPopupMenu(TPM_RIGHTBUTTON | TPM_NONOTIFY | TPM_RETURNCMD, at.x, at.y, this);
  CWnd* target = TickerTarget();
  switch (command) {
    case kMenuSettings: {
      CScollSetSheet sheet("设置", this);
      sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
      if (sheet.DoModal() == IDOK) {
        SaveSettings();
        if (IsFloating()) {
          CRect r;
          GetWindowRect(r);
          const int line = GetDynNewsLineHeight(this);
          // The settings may have changed font or orientation, so the height is fitted to the new
          // line height before the layout is redone.
          const int height = IsVertical() ? std::max<int>(r.Height(), line) : line;
          SetWindowPos(nullptr, 0, 0, std::max<int>(r.Width(), 300), height, SWP_NOMOVE | SWP_NOZORDER);
        }
        Relayout(nullptr);
      }
      break;
    }
    case kMenuActivate:
      ActivateTargetWindow();
      SaveSettings();
      break;
    case kMenuHide:
      if (target) {
        target->ShowWindow(SW_MINIMIZE);
        target->ShowWindow(SW_HIDE);
      }
      SaveSettings();
      break;
    case kMenuExit:
      // Posted, not sent, so this handler can still save the settings before the main window
      // closes.
      if (target) target->PostMessage(WM_CLOSE);
      SaveSettings();
      break;
    default:
      if (command >= kMenuNoticeBase && command < kMenuNoticeBase + m_notices.size()) {
        // A temporary item around the stored record takes the same route as a click on the notice;
        // the record stays the property of m_notices.
        DynNewsItem probe;
        probe.kind = DYNNEWS_KIND_NOTICE;
        probe.record = m_notices[command - kMenuNoticeBase];
        probe.Activate(this);
      }
      break;
  }
}

// Rebuilds the list in a fixed order: file lines, sector stocks, notices. The new items have no
// position yet, so Relayout must follow before they can be shown or hit.
void CDynNewsWnd::LoadItems() {
  FreeItems();
  const WORD flags = GetDynNewsSettings().flags;
  if (flags & DYNNEWS_FILE_LINES) LoadFileLines();
  if (flags & DYNNEWS_SECTOR) LoadSectorItems();
  else m_sectorStocks.RemoveAll();
  if (flags & DYNNEWS_NOTICES) {
    // The file is read only when no notices are in memory; OnCommData relies on this after it has
    // put fresh ones there.
    if (m_notices.empty()) LoadNotices(DYNNEWS_MAX_NOTICES);
    for (BYTE* record : m_notices) {
      auto* item = new DynNewsItem;
      item->image = DYNNEWS_IMAGE_NOTICE;
      item->kind = DYNNEWS_KIND_NOTICE;
      item->record = record;
      // The title takes 64 bytes from 11 on, so the link follows at 75, with up to 80 bytes.
      item->text = CString(reinterpret_cast<const char*>(record + 11), (int)strnlen(reinterpret_cast<const char*>(record + 11), 64));
      item->link = CString(reinterpret_cast<const char*>(record + 75), (int)strnlen(reinterpret_cast<const char*>(record + 75), 80));
      m_items.push_back(item);
    }
  }
}

// ---- process-wide operations

namespace {
class CTickerOwnerWnd : public CWnd {};
}  // namespace

// Creates a ticker, floating or as a child according to the settings, and returns null on failure.
// The target is replaced by each call that passes one, while a caption painter stays once it is
// set.
CDynNewsWnd* CreateDynNewsWindow(CWnd* parent, CWnd* target, void (*captionPainter)(CDC*, CRect, int)) {
  TickerShared& t = Ticker();
  if (target) t.target = target->m_hWnd;
  // The host is kept from the first creation, unless its window has gone since.
  if ((!t.parent || !::IsWindow(t.parent)) && parent) t.parent = parent->m_hWnd;
  if (!t.painter) t.painter = captionPainter;
  if (!t.owner || !::IsWindow(t.owner->m_hWnd)) {
    delete t.owner;
    t.owner = new CTickerOwnerWnd;
    // The owner is created without WS_VISIBLE. Windows hides owned windows when their owner is
    // minimised, so with this owner the floating tickers stay when the main window is minimised.
    t.owner->CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, CRect(0, 0, 1, 1), nullptr, 0);
  }
  // The constructor loads the stored settings, so the window must be made before position and
  // flags are read below.
  auto* window = new CDynNewsWnd;
  DynNewsSettings& s = GetDynNewsSettings();
  CRect rect(s.floatRect);
  const bool emptyRect = rect.IsRectEmpty() != FALSE;
  if (emptyRect) rect.SetRect(0, 0, 300, 26);
  const LPCSTR windowClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW);
  BOOL created;
  const bool floating = (s.flags & DYNNEWS_FLOATING) != 0;
  if (floating)
    created = window->CreateEx(WS_EX_TOPMOST, windowClass, "", WS_POPUP | WS_THICKFRAME, rect, t.owner, 0);
  else
    created = window->CreateEx(0, windowClass, "", WS_CHILD | WS_VISIBLE, rect, CWnd::FromHandle(t.parent), 0);
  if (!created) {
    delete window;
    return nullptr;
  }
  if (!t.normalCursor) t.normalCursor = LoadCursor(nullptr, IDC_ARROW);
  if (!t.handCursor) t.handCursor = LoadCursor(nullptr, IDC_HAND);
  window->StartScrollTimer();
  if (floating) {
    // Room for four lines at first use: a line height of 24 gives 4 * 24 + 26 = 122.
    if (emptyRect && (s.flags & DYNNEWS_VERTICAL)) window->SetWindowPos(nullptr, 0, 0, 300, 4 * GetDynNewsLineHeight(window) + 26, SWP_NOMOVE | SWP_NOZORDER);
    if (emptyRect) window->CenterWindow();
    window->ShowWindow(SW_SHOW);
  }
  window->LoadItems();
  // The size message during creation found no items, so a floating ticker is laid out again here.
  // A child gets its layout with the next OnSize.
  if (floating) window->Relayout(nullptr);
  t.windows.push_back(window);
  return window;
}

// Deletes one ticker or, with null, all of them; the settings are saved first in both cases.
void DestroyDynNewsWindows(CDynNewsWnd* window) {
  CDynNewsWnd::SaveSettings();
  auto& list = Ticker().windows;
  if (window) {
    list.erase(std::remove(list.begin(), list.end(), window), list.end());
    delete window;
    return;
  }
  // Works on a copy because each destructor removes its window from the shared list, which would
  // upset a loop over that list.
  const std::vector<CDynNewsWnd*> all = list;
  list.clear();
  for (CDynNewsWnd* w : all) delete w;
  Ticker().scrolling = 1;
  // A pause timer disappears with its window, so a pause still running then would hold up the next
  // ticker if this were not cleared.
  Ticker().paused = 0;
  Ticker().clickToggle = 0;
}

// Applies a changed period, since a timer keeps the one it was started with; a flag of 0 only
// stops the tickers.
void RestartDynNewsTimers(int flag) {
  for (CDynNewsWnd* w : Ticker().windows) {
    w->StopScrollTimer();
    if (flag) w->StartScrollTimer();
  }
}

// The height of a letter in the ticker font plus 8 pixels, so 16 gives 24; 22 is used when there
// is no window to measure in.
short GetDynNewsLineHeight(CWnd* window) {
  if (!window || !::IsWindow(window->m_hWnd)) return 22;
  CClientDC dc(window);
  CFont* old = Ticker().font ? dc.SelectObject(Ticker().font) : nullptr;
  const int height = dc.GetTextExtent("A").cy;
  if (old) dc.SelectObject(old);
  return (short)(height + 8);
}

CDynNewsWnd* GetFirstDynNewsWindow() { return Ticker().windows.empty() ? nullptr : Ticker().windows.front(); }

CWnd* GetDynNewsTarget() { return TickerTarget(); }

BOOL HasDynNewsCaptionPainter() { return Ticker().painter != nullptr; }

BOOL ReplaceDynNewsFont(const LOGFONTA& font) {
  TickerShared& t = Ticker();
  // Draw puts the previous font back after each use, so the shared one is not selected anywhere
  // when it is deleted. Tickers show the new font only after their next Relayout.
  delete t.font;
  t.font = new CFont;
  if (t.font->CreateFontIndirect(&font)) return TRUE;
  // Without a font the tickers draw with the device context's own.
  delete t.font;
  t.font = nullptr;
  return FALSE;
}
