/*
 * Shows a small window near the lower right corner of the work area, where live commentary and
 * answered questions appear as word-wrapped rows. Pushed data enters through OnCommData,
 * AddCommentary checks and walks the answer, and AddCommentaryItem makes the rows; AddAnswer adds
 * rows from its own arguments. A row's text, stamp and kind live in a heap FloatItemData hung on
 * the list item, which drawing, cursor choice and clicks read back, and which TrimRows or
 * OnDestroy frees. Rows are accepted once OnInitDialog has created the list. A click on a
 * commentary row goes back to the window, which looks the item up in a ".fav" file named after the
 * current title.
 */
#include "info/web/QvFloatWnd.h"

#include "companions/RecvSend/CommNotice.h"
#include "foundation/DateText.h"
#include "foundation/InfoItems.h"
#include "foundation/InfoPaths.h"
#include "foundation/TextCodec.h"
#include "globals/Messages.h"
#include "info/browse/DlgZarnetDataBrowse.h"
#include "localdata/LiveCommentary.h"
#include "localdata/LocalDiskComm.h"
#include "pageframe/FrameServices.h"
#include "pageframe/QvChildFrame.h"
#include "resources/Resource.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {
// A COLORREF keeps blue in the high byte and red in the low one, so this is red 0x5C, green 0x8A,
// blue 0xE5.
constexpr COLORREF kFloatBlue = 0xE58A5C;
constexpr int kFloatListId = 1001;
constexpr UINT kFloatViewCommand = 28512;
constexpr int kFloatSettingsPage = 10161;
// A commentary item's head before its text.
constexpr int kCommentaryHead = (int)sizeof(CommentaryItem);

HCURSOR FloatHandCursor() { return LoadCursor(nullptr, IDC_HAND); }

// Builds the font at the first call and keeps it for the process. MeasureText and DrawItem share
// it, because row heights measured with another font would not fit the drawn text.
CFont& FloatTextFont() {
  static CFont font;
  if (!font.GetSafeHandle()) {
    LOGFONTA lf{};
    lf.lfHeight = -12;
    lf.lfWeight = 400;
    lf.lfCharSet = DEFAULT_CHARSET;
    strcpy(lf.lfFaceName, "宋体");
    font.CreateFontIndirect(&lf);
  }
  return font;
}
}  // namespace

// ---- the list

BEGIN_MESSAGE_MAP(CFloatListBox, CListBox)
ON_WM_LBUTTONDOWN()
ON_MESSAGE(WM_MOUSEMOVE, OnCursorOnly)
ON_MESSAGE(WM_LBUTTONUP, OnCursorOnly)
ON_MESSAGE(WM_LBUTTONDBLCLK, OnCursorOnly)
ON_MESSAGE(WM_RBUTTONDOWN, OnCursorOnly)
ON_MESSAGE(WM_RBUTTONUP, OnCursorOnly)
ON_WM_VSCROLL()
ON_WM_HSCROLL()
ON_WM_ERASEBKGND()
ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

FloatItemData* CFloatListBox::ItemDataAt(int index) const {
  // -1 is LB_ERR, the list's reply to a bad index, and 0 means that no data was attached; both
  // become null so that callers need one test.
  const DWORD_PTR data = GetItemData(index);
  return data == 0 || data == (DWORD_PTR)-1 ? nullptr : reinterpret_cast<FloatItemData*>(data);
}

// Gives the wrapped height at the present client width less the 2-pixel indent that DrawItem also
// applies. The result holds for this width alone; after a resize DrawItem corrects it.
int CFloatListBox::MeasureText(const CString& text) {
  CClientDC dc(this);
  CFont* old = dc.SelectObject(&FloatTextFont());
  CRect r;
  GetClientRect(r);
  r.left += 2;
  dc.DrawText(text, r, DT_CALCRECT | DT_WORDBREAK);
  dc.SelectObject(old);
  return r.Height();
}

// Reads the packed item by byte offset: date at 0, time at 4, title at 8, kind at 72, text length
// at 74, text from 76. memcpy is used since an item may start at an odd address. Title and text
// are cut at their field lengths, so a missing zero does no harm. Kind 1 shows the title with a
// hint to click; other kinds show the text.
void CFloatListBox::FormatCommentaryItem(const BYTE* item, CString& lineOne, CString& lineTwo, int* height) {
  int date, time;
  WORD kind, length;
  memcpy(&date, item, 4);
  memcpy(&time, item + 4, 4);
  memcpy(&kind, item + 72, 2);
  memcpy(&length, item + 74, 2);
  const char* title = reinterpret_cast<const char*>(item + 8);
  lineOne.Format("%s\r\n", (LPCSTR)FormatPackedDateTime(date, time));
  const CString titleText(title, (int)strnlen(title, 64));
  if (kind == 1) {
    lineTwo.Format("%s...\r\n(点击查看更多)\r\n", (LPCSTR)titleText);
  } else {
    const char* text = reinterpret_cast<const char*>(item + kCommentaryHead);
    lineTwo.Format("%s\r\n", (LPCSTR)CString(text, (int)strnlen(text, length)));
  }
  if (height) *height = MeasureText(lineOne + lineTwo);
}

void CFloatListBox::DrawItem(LPDRAWITEMSTRUCT dis) {
  if ((int)dis->itemID < 0) return;
  FloatItemData* data = ItemDataAt((int)dis->itemID);
  if (!data) return;
  const CString text = data->first + data->second;
  CDC* dc = CDC::FromHandle(dis->hDC);
  CRect r = dis->rcItem;
  // The last row's fill runs on to the bottom of the client area, because OnEraseBkgnd paints
  // nothing and old pixels would stay below a short list.
  if ((int)dis->itemID == GetCount() - 1) {
    CRect client;
    GetClientRect(client);
    r.bottom = std::max(r.bottom, client.bottom);
  }
  dc->FillSolidRect(r, kFloatBlue);
  if (text.IsEmpty()) return;
  r.left += 2;
  CFont* old = dc->SelectObject(&FloatTextFont());
  dc->SetTextColor(RGB(255, 255, 255));
  dc->SetBkMode(TRANSPARENT);
  CRect measure = r;
  dc->DrawText(text, measure, DT_CALCRECT | DT_WORDBREAK);
  // The stored height goes stale when the list's width changes the wrapping, so it is compared at
  // each draw and set only when it differs.
  if (measure.Height() != (int)GetItemHeight((int)dis->itemID)) SetItemHeight((int)dis->itemID, (UINT)measure.Height());
  dc->DrawText(text, r, DT_WORDBREAK);
  dc->SelectObject(old);
}

int CFloatListBox::ItemUnder(CPoint point) const {
  BOOL outside = TRUE;
  const UINT index = ItemFromPoint(point, outside);
  return outside ? -1 : (int)index;
}

void CFloatListBox::SetCursorFor(CPoint point) {
  const int index = ItemUnder(point);
  FloatItemData* data = index >= 0 ? ItemDataAt(index) : nullptr;
  ::SetCursor(data && data->kind != 0 ? FloatHandCursor() : LoadCursor(nullptr, IDC_ARROW));
}

// The base handler is not called, so a click selects nothing. Rows of kind 0 just get the arrow;
// others are handed to the owning window.
void CFloatListBox::OnLButtonDown(UINT, CPoint point) {
  const int index = ItemUnder(point);
  FloatItemData* data = index >= 0 ? ItemDataAt(index) : nullptr;
  if (data && data->kind != 0) {
    ::SetCursor(FloatHandCursor());
    if (auto* owner = dynamic_cast<CQvFloatWnd*>(GetParent())) owner->OnItemClick(data);
  } else {
    ::SetCursor(LoadCursor(nullptr, IDC_ARROW));
  }
}

LRESULT CFloatListBox::OnCursorOnly(WPARAM, LPARAM lParam) {
  // The list's own selection handling does not run for these.
  SetCursorFor(CPoint((short)LOWORD(lParam), (short)HIWORD(lParam)));
  return 0;
}

void CFloatListBox::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
  // After the base class has scrolled, the whole list is redrawn instead of just the strip that
  // came into view.
  CListBox::OnVScroll(code, pos, bar);
  Invalidate();
}

void CFloatListBox::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
  CListBox::OnHScroll(code, pos, bar);
  Invalidate();
}

BOOL CFloatListBox::OnEraseBkgnd(CDC* dc) {
  // TRUE tells Windows that the background is done; the blue comes from DrawItem, which avoids a
  // flash between erasing and drawing.
  dc->SetBkMode(TRANSPARENT);
  return TRUE;
}

// ---- the window

IMPLEMENT_DYNAMIC(CQvFloatWnd, CTevBaseDialog)

BEGIN_MESSAGE_MAP(CQvFloatWnd, CTevBaseDialog)
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_NCHITTEST()
ON_WM_NCLBUTTONDOWN()
ON_WM_NCMOUSEMOVE()
ON_WM_DESTROY()
ON_REGISTERED_MESSAGE(g_nMsgTevCommData, OnCommData)
END_MESSAGE_MAP()

CQvFloatWnd::CQvFloatWnd(UINT templateId, CWnd* parent, CTevBaseDialog** selfSlot) : CTevBaseDialog(templateId, parent) {
  m_ppOwnerSlot = selfSlot;
  m_band.Attach(::LoadImage(AfxGetInstanceHandle(), MAKEINTRESOURCE(313), IMAGE_BITMAP, 0, 0, 0));
}

CQvFloatWnd::~CQvFloatWnd() { delete m_list; }

BOOL CQvFloatWnd::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  CRect desktop;
  SystemParametersInfo(SPI_GETWORKAREA, 0, &desktop, 0);
  // The window is 200 by 220 and starts 250 above the bottom edge, which leaves 30 pixels free: a
  // work area ending at 1040 puts it from 790 to 1010.
  MoveWindow(desktop.right - 200, desktop.bottom - 250, 200, 220);
  CRect r;
  GetClientRect(r);
  r.DeflateRect(m_margins.left, m_margins.top, m_margins.right, m_margins.bottom);
  m_list = new CFloatListBox;
  // Without LBS_SORT new rows go to the end, so index 0 is the oldest, as TrimRows expects.
  // Without LBS_HASSTRINGS an owner-drawn list stores the AddString argument itself as item data,
  // so SetItemData has to replace it before ItemDataAt reads the row.
  m_list->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_DISABLENOSCROLL | LBS_OWNERDRAWVARIABLE | LBS_NOTIFY, r, this, kFloatListId);
  m_list->ModifyStyleEx(0, WS_EX_TRANSPARENT);
  return TRUE;
}

void CQvFloatWnd::OnSize(UINT type, int cx, int cy) {
  CTevBaseDialog::OnSize(type, cx, cy);
  // WM_SIZE can arrive before OnInitDialog has made the list. Later the list takes the full client
  // width, and its top is held at or above the client bottom so that a very low window gives no
  // inverted rectangle.
  if (!m_list || !::IsWindow(m_list->m_hWnd)) return;
  CRect r;
  GetClientRect(r);
  // The caption band stays above the list so that its three words can be clicked.
  r.top = std::min<int>(r.bottom, m_margins.top);
  m_list->MoveWindow(r);
  if (!m_list->IsWindowVisible()) m_list->ShowWindow(SW_SHOW);
}

BOOL CQvFloatWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void CQvFloatWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(client);
  dc.FillSolidRect(client, kFloatBlue);
  CRect band(client.left, client.top, client.right, client.top + m_margins.top);
  if (m_band.GetSafeHandle()) {
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    BITMAP info{};
    m_band.GetBitmap(&info);
    CBitmap* old = memory.SelectObject(&m_band);
    // The bitmap is stretched 4 pixels past the band's height, to 24, and so reaches under the top
    // edge of the list.
    dc.StretchBlt(band.left, band.top, band.Width(), m_margins.top + 4, &memory, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    memory.SelectObject(old);
  }
  CFont* old = dc.SelectObject(CFont::FromHandle((HFONT)GetStockObject(DEFAULT_GUI_FONT)));
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(255, 255, 255));
  CRect text = band;
  text.left += 4;
  dc.DrawText(m_title, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  // The three words sit over the view, settings and close zones.
  static const char* const kWords[] = {"查看", "设置", "关闭"};
  for (int i = 0; i < 3; ++i) {
    // These zones must agree with HitTestCaptionButton. In a client 200 wide the words lie at 110
    // to 136, 142 to 168 and 174 to 200, with 6-pixel gaps.
    CRect zone(client.right - 90 + 32 * i, band.top, client.right - 64 + 32 * i, band.bottom);
    dc.DrawText(kWords[i], zone, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  dc.SelectObject(old);
}

LRESULT CQvFloatWnd::OnNcHitTest(CPoint point) {
  CPoint client = point;
  ScreenToClient(&client);
  // The top strip is reported as caption, so it drags the window. The three words are turned into
  // caption as well further down, which makes their clicks arrive in OnNcLButtonDown rather than
  // as client messages.
  if (client.y >= 0 && client.y < 22 && HitTestCaptionButton(point) < 0) return HTCAPTION;
  const LRESULT hit = CTevBaseDialog::OnNcHitTest(point);
  if (client.y >= 0 && client.y < 22 && hit == HTCLIENT) return HTCAPTION;
  return hit == HTCLIENT && client.y < 22 ? HTCAPTION : hit;
}

int CQvFloatWnd::HitTestCaptionButton(CPoint screen) {
  CPoint p = screen;
  ScreenToClient(&p);
  CRect client;
  GetClientRect(client);
  const int right = client.right;
  if (p.y < client.top || p.y >= client.top + m_margins.top) return -1;
  if (p.x >= right - 26 && p.x < right) return 2;
  if (p.x >= right - 58 && p.x < right - 32) return 1;
  if (p.x >= right - 90 && p.x < right - 64) return 0;
  return -1;
}

void CQvFloatWnd::OnNcLButtonDown(UINT hit, CPoint point) {
  const int zone = HitTestCaptionButton(point);
  if (zone >= 0) ::SetCursor(FloatHandCursor());
  CQvChildFrame* frame = GetActivePageFrame();
  // A handled word returns before the base call, which would otherwise treat the press as the
  // start of a caption drag. Close is posted, so the window is not torn down inside its own mouse
  // handler. The view word without an active frame falls through to the base.
  switch (zone) {
    case 2:
      PostMessage(WM_CLOSE);
      return;
    case 1:
      ShowSystemSettingsSheet(frame, kFloatSettingsPage);
      return;
    case 0:
      if (frame) {
        frame->SendMessage(WM_COMMAND, kFloatViewCommand);
        return;
      }
      break;
    default:
      break;
  }
  CTevBaseDialog::OnNcLButtonDown(hit, point);
}

void CQvFloatWnd::OnNcMouseMove(UINT hit, CPoint point) {
  if (HitTestCaptionButton(point) >= 0) ::SetCursor(FloatHandCursor());
  CTevBaseDialog::OnNcMouseMove(hit, point);
}

void CQvFloatWnd::OnDestroy() {
  // The row data has to go while the list window still exists, since its pointers are kept nowhere
  // else; DeleteItem is empty and frees nothing. The list object itself is deleted in the
  // destructor.
  if (m_list && ::IsWindow(m_list->m_hWnd)) {
    for (int i = 0; i < m_list->GetCount(); ++i) delete m_list->ItemDataAt(i);
    m_list->ResetContent();
  }
  CTevBaseDialog::OnDestroy();
}

LRESULT CQvFloatWnd::OnCommData(WPARAM, LPARAM lParam) {
  const auto* notice = reinterpret_cast<const CommNotice*>(lParam);
  if (!notice || !notice->pData) return 0;
  const int length = notice->nReceived > 0 ? notice->nReceived : notice->nTotal;
  return AddCommentary(notice->pData, length);
}

// The "实时解盘" value lists the muted columns: with "3;7", column 7 gives 0 and column 5 gives 1.
// RealtimeInfoOpen set to 0 mutes everything unless ignoreSwitch is nonzero. Without an
// application object the column counts as shown.
int CQvFloatWnd::IsColumnShown(int column, int ignoreSwitch) {
  CWinApp* app = AfxGetApp();
  if (!app) return 1;
  if (app->GetProfileInt("UserData", "RealtimeInfoOpen", 1) == 0 && ignoreSwitch == 0) return 0;
  CStringArray parts;
  SplitString(app->GetProfileString("UserData", "实时解盘", ""), ";", parts);
  for (int i = 0; i < parts.GetSize(); ++i) {
    CString part = parts[i];
    part.Trim();
    // An empty piece must be skipped, because atoi would read it as 0 and mute column 0.
    if (!part.IsEmpty() && atoi(part) == column) return 0;
  }
  return 1;
}

int CQvFloatWnd::AddCommentary(const BYTE* answer, int length) {
  if (!answer || length < 2) return 0;
  WORD type;
  memcpy(&type, answer, 2);
  if (type != 0x0A08) return 1;
  if (length < (int)sizeof(LiveCommentaryAnswer)) return 0;
  LiveCommentaryAnswer head;
  memcpy(&head, answer, sizeof head);
  const WORD column = head.wColumn;
  const short count = head.nCount;
  if (count <= 0) return 0;
  if (!IsColumnShown(column, 0)) return 0;
  // Each item is walked within the received bytes; an item claiming more than is there ends it.
  int at = 20;
  for (int i = 0; i < std::min<int>(count, FLOAT_MAX_ITEMS) && at + kCommentaryHead <= length; ++i) {
    WORD textLength;
    memcpy(&textLength, answer + at + 74, 2);
    // An item with 30 bytes of text at offset 20 ends at 20 + 76 + 30 = 126, where the next
    // begins. A text length of 0 still takes one byte, and the test below lets that byte be absent
    // at the end of the data.
    const int next = at + kCommentaryHead + (textLength == 0 ? 1 : textLength);
    if (next > length + (textLength == 0 ? 1 : 0)) break;
    AddCommentaryItem(answer + at);
    at = next;
  }
  m_column = column;
  // The title is read again only while the local disk link is up; otherwise the previous one
  // stays. It also names the file that OnItemClick opens, so title and column belong together.
  if (GetLocalDiskComm().IsConnect(GetLocalDiskLinkHandle())) {
    m_title = ReadLiveCommentaryConfig(column, nullptr, nullptr);
    if (m_title.IsEmpty()) m_title = "实时解盘";
  }
  TrimRows();
  if (::IsWindow(m_hWnd)) Invalidate();
  return 1;
}

void CQvFloatWnd::AddCommentaryItem(const BYTE* item) {
  if (!m_list || !::IsWindow(m_list->m_hWnd)) return;
  CString one, two;
  int height = 0;
  m_list->FormatCommentaryItem(item, one, two, &height);
  const int index = m_list->AddString(one);
  if (index < 0) return;
  auto* data = new FloatItemData;
  memcpy(&data->date, item, 4);
  memcpy(&data->time, item + 4, 4);
  // The body goes into first and the stamp line into second, so DrawItem puts the text above its
  // date and time.
  data->first = two;
  memcpy(&data->kind, item + 72, 2);
  data->second = one;
  m_list->SetItemData(index, (DWORD_PTR)data);
  m_list->SetItemHeight(index, (UINT)std::max(1, height));
}

void CQvFloatWnd::TrimRows() {
  if (!m_list || !::IsWindow(m_list->m_hWnd)) return;
  while (m_list->GetCount() > FLOAT_MAX_ROWS) {
    // The data is freed before the row is removed, as the pointer could not be fetched afterwards.
    delete m_list->ItemDataAt(0);
    m_list->DeleteString(0);
  }
}

void CQvFloatWnd::AddAnswer(LPCSTR name, LPCSTR question, LPCSTR expert, LPCSTR answer, LPCSTR dateTime) {
  if (!m_list || !::IsWindow(m_list->m_hWnd)) return;
  // The string is a mere placeholder, for DrawItem takes the text from the item data.
  const int index = m_list->AddString("a");
  if (index < 0) return;
  auto* data = new FloatItemData;
  const CString stamp = dateTime ? dateTime : "";
  // The first eight characters give the date and the last six the time, so "093005" becomes 93005.
  // A null dateTime leaves both 0 and shows "新回答" in the brackets.
  data->date = (DWORD)atoi(stamp.Left(8));
  data->time = (DWORD)atoi(stamp.Right(std::min(6, stamp.GetLength())));
  data->first.Format("%s : %s\r\n", name ? name : "", question ? question : "");
  // Kind 0 marks the row as not clickable: it gets the arrow cursor and never reaches OnItemClick.
  data->kind = 0;
  data->second.Format("%s : %s[%s]\r\n", expert ? expert : "", answer ? answer : "", stamp.IsEmpty() ? "新回答" : (LPCSTR)stamp);
  m_list->SetItemData(index, (DWORD_PTR)data);
  m_list->SetItemHeight(index, (UINT)std::max(1, m_list->MeasureText(data->first + data->second)));
  TrimRows();
}

void CQvFloatWnd::OnItemClick(FloatItemData* data) {
  if (!data) return;
  const CString path = GetFavoritesFolder("实时解盘") + "\\" + (m_title.IsEmpty() ? CString("none") : m_title) + ".fav";
  int count = 0;
  std::unique_ptr<InfoItemRecord[]> records(LoadRecordFile520(&count, path));
  if (!records || count <= 0) return;
  InfoListSource list;
  for (int i = 0; i < count; ++i) {
    int date, time;
    // Date and time sit at offsets 3 and 7 of a record, unaligned, hence the copies. The first
    // record equal in both is selected; with no match the browser still opens on the whole list.
    memcpy(&date, reinterpret_cast<const BYTE*>(&records[i]) + 3, 4);
    memcpy(&time, reinterpret_cast<const BYTE*>(&records[i]) + 7, 4);
    if ((DWORD)date == data->date && (DWORD)time == data->time) {
      list.select = &records[i];
      break;
    }
  }
  list.sourceName = m_title;
  list.windowTitle = m_title;
  // The list borrows the array; records keeps ownership and frees it when this method returns.
  list.records = reinterpret_cast<const InfoFileRecord*>(records.get());
  list.recordCount = count;
  ShowInfoBrowserDialog(this, list);
}
