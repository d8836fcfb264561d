/*
 * Supplies the information page's title strip and read-only text pane, each built by a factory
 * that first asks a bound service and otherwise makes the plain version here. The strip keeps its
 * tabs in a vector, recomputes their rectangles before painting or hit testing, and turns mouse
 * input into notices sent to its parent. The text pane receives data answers, has ReadInfoAnswer
 * classify them, and then passes lists to the view and texts either to the view or into itself.
 * Both take colours and font from the display settings, with fallbacks when none are set.
 */
#include "pages/TitleStrip.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "chartbase/PublicData.h"
#include "chartbase/RequestBatch.h"
#include "chartbase/RequesterIds.h"
#include "companions/RecvSend/CommNotice.h"
#include "formula/ColorSetting.h"
#include "formula/FontItem.h"
#include "foundation/InfoItems.h"
#include "globals/Messages.h"
#include "market/Records.h"
#include "pages/ViewInfo.h"
#include "uikit/SettingsListBox.h"

// The table is built on first use and returned by reference, so whoever fills in a function
// pointer here changes what the two factories below create from then on.
TitleStripServices& GetTitleStripServices() {
  static TitleStripServices services;
  return services;
}

// Without settings or a colour item, text is yellow, the selection dark blue and any other id
// black, so the background (83) comes out black.
COLORREF GetInfoColour(int id) {
  COLORREF fallback = RGB(0, 0, 0);
  if (id == INFO_TEXT_COLOUR) fallback = RGB(255, 255, 0);
  if (id == INFO_SELECT_COLOUR) fallback = RGB(0, 0, 128);
  CPublicData* settings = GetPublicData();
  ColorSetting* item = settings ? settings->GetColorItem(id) : nullptr;
  return item ? item->color : fallback;
}

// May return null, so each caller needs its own fallback. The font stays the settings item's;
// callers must not delete it.
CFont* GetInfoFont() {
  CPublicData* settings = GetPublicData();
  CFontItem* item = settings ? settings->GetFontItem(INFO_FONT) : nullptr;
  return item ? item->font : nullptr;
}

namespace {

constexpr UINT kListBoxId = 1001;
constexpr int kPadding = 12;  // around a tab's text

// The plain title strip: tabs in rows over the strip's width, the "^" tab after them and the
// right-hand button at the right end of the first row; in list mode a list box fills it.
class CPlainTitleStrip : public CWnd, public CTitleStrip {
 public:
  // Of the caller's style only WS_BORDER is kept. WS_CLIPCHILDREN keeps the strip's own background
  // fill from painting over the list box.
  BOOL CreateStrip(DWORD style, const RECT& rect, CWnd* parent) {
    return CWnd::Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | (style & WS_BORDER), rect, parent, 0);
  }
  CWnd* GetWnd() override { return this; }
  void AddGroupTabs(DWORD bits) override {
    if (bits & STRIP_GROUP_TAB) m_bGroupTab = TRUE;
    if (bits & STRIP_RIGHT_BUTTON) m_bRightButton = TRUE;
    Changed();
  }
  // Tab indices and part codes share one parameter. The "^" caption is fixed: STRIP_GROUP_TAB has
  // no branch of its own and is compared as tab index 4096, which is ignored unless that many tabs
  // exist.
  void SetItemText(int part, LPCSTR text) override {
    if (part == STRIP_RIGHT_BUTTON) m_strButton = text ? text : "";
    else if (part >= 0 && part < (int)m_tabs.size()) m_tabs[part].text = text ? text : "";
    Changed();
  }
  void SetOptions(DWORD bits) override { m_dwOptions |= bits; }
  int GetItemCount() override { return (int)m_tabs.size(); }
  // Only the tabs go: the "^" tab and the button stay, and the data pointers are not freed because
  // they belong to the caller.
  void DeleteAllItems() override {
    m_tabs.clear();
    m_nCurrent = -1;
    if (m_pList) m_pList->ResetContent();
    Changed();
  }
  // Only a tab with data is added to the list box. SetCurSel uses the tab index as the list row,
  // so the two agree only while the tabs all carry data.
  int InsertItem(LPCSTR text, void* data) override {
    m_tabs.push_back(Tab{text ? text : "", data, CRect(0, 0, 0, 0)});
    if (m_pList && data) m_pList->AddItem(data);
    Changed();
    return (int)m_tabs.size() - 1;
  }
  void* GetItemData(int index) override {
    return index >= 0 && index < (int)m_tabs.size() ? m_tabs[index].data : nullptr;
  }
  int GetCurSel() override { return m_nCurrent; }
  // An index out of range, not just -1, clears the selection. Without force the parent is not
  // told, and the caller must do that itself if it matters.
  void SetCurSel(int index, BOOL force) override {
    m_nCurrent = index >= 0 && index < (int)m_tabs.size() ? index : -1;
    if (m_pList) m_pList->SetCurSel(m_nCurrent);
    if (m_hWnd) Invalidate();
    if (force) Notify(STRIP_CHOSEN, m_nCurrent, TitleStripHit{STRIP_HIT_TAB, m_nCurrent});
  }
  BOOL ChooseTabByMenu() override {
    CMenu menu;
    if (m_tabs.empty() || !menu.CreatePopupMenu()) return FALSE;
    for (int i = 0; i < (int)m_tabs.size(); i++) {
      CString text;
      // Menu ids are the index plus one because TrackPopupMenu returns 0 for a cancelled menu. The
      // third tab has index 2 and id 3, and choosing it selects 3 - 1 = 2.
      text.Format("%i、%s", i + 1, (LPCSTR)m_tabs[i].text);
      menu.AppendMenu(MF_STRING | (i == m_nCurrent ? MF_CHECKED : 0), i + 1, text);
    }
    CPoint cursor;
    ::GetCursorPos(&cursor);
    const int chosen = (int)menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, cursor.x, cursor.y, this);
    if (chosen <= 0 || chosen > (int)m_tabs.size()) return FALSE;
    // No notice goes out here; the caller learns of the choice from the TRUE result and reads it
    // with GetCurSel.
    SetCurSel(chosen - 1, FALSE);
    return TRUE;
  }
  CSize GetNeededSize() override {
    if (m_bListMode) return CSize(-1, -1);
    CRect client;
    GetClientRect(&client);
    const int rows = Layout(client.Width());
    // The extra 2 pixels are a one-pixel margin above and below, as Layout starts at y = 1. With
    // rows of 22 pixels, two rows need 46.
    return CSize(client.Width(), rows * RowHeight() + 2);
  }
  BOOL IsListMode() override { return m_bListMode; }
  // The tabs in m_tabs remain the master copy in both modes. The list is filled from them when it
  // is created and can be thrown away on leaving list mode without losing anything.
  void SetListMode(BOOL on) override {
    m_bListMode = on;
    if (on && !m_pList) {
      m_pList = new CQvListBoxIndex;
      // LBS_NOINTEGRALHEIGHT lets the list fill the strip exactly; otherwise Windows would shrink
      // it to a whole number of rows.
      const DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | LBS_NOINTEGRALHEIGHT |
                          LBS_OWNERDRAWFIXED;
      if (!m_pList->Create(style, CRect(0, 0, 0, 0), this, kListBoxId)) {
        delete m_pList;
        m_pList = nullptr;
        return;
      }
      if (CFont* font = GetInfoFont()) m_pList->SetFont(font);
      for (const Tab& tab : m_tabs)
        if (tab.data) m_pList->AddItem(tab.data);
      m_pList->SetCurSel(m_nCurrent);
    } else if (!on && m_pList) {
      m_pList->DestroyWindow();
      delete m_pList;
      m_pList = nullptr;
    }
    // The list was created with an empty rectangle, so it would stay invisible until the next
    // resize without this.
    PlaceList();
    Changed();
  }
  CListBox* GetListBox() override { return m_pList; }
  void ApplyFont() override {
    if (m_pList)
      if (CFont* font = GetInfoFont()) m_pList->SetFont(font);
    Changed();
  }
  // The object deletes itself, so it must come from new and no pointer to it may be used
  // afterwards. The list's window may already have gone with its parent, hence the IsWindow test.
  void Destroy() override {
    if (m_pList) {
      if (::IsWindow(m_pList->m_hWnd)) m_pList->DestroyWindow();
      delete m_pList;
      m_pList = nullptr;
    }
    if (m_hWnd) DestroyWindow();
    delete this;
  }

  // Where the tabs, the "^" tab and the button lie; the number of rows.
  int Layout(int width) {
    CClientDC dc(this);
    CFont* old = dc.SelectObject(StripFont());
    const int row = RowHeight();
    // An empty caption is measured as one space, so its tab stays wide enough to see and click.
    auto widthOf = [&](const CString& text) { return dc.GetTextExtent(text.IsEmpty() ? CString(" ") : text).cx + kPadding; };
    const int buttonWidth = m_bRightButton ? widthOf(m_strButton) : 0;
    const int groupWidth = m_bGroupTab ? widthOf("^") : 0;
    // The button's width is kept free on every row, not just the first, and narrow strips still
    // get a limit of 40.
    const int limit = std::max(width - buttonWidth - 2, 40);
    int x = 2, y = 1, rows = 1;
    auto place = [&](int w) {
      // A tab wraps when it would pass the limit. With width 200 and a 50-pixel button the limit
      // is 148: tabs 60 wide start at 2 and 64, and the third would end at 126 + 60 = 186, so it
      // opens row two. The x > 2 test leaves an overlong tab on the row it starts instead of
      // skipping an empty one.
      if (x > 2 && x + w > limit) x = 2, y += row, rows++;
      CRect rect(x, y, x + w, y + row);
      x += w + 2;
      return rect;
    };
    for (Tab& tab : m_tabs) tab.rect = place(widthOf(tab.text));
    m_rcGroup = m_bGroupTab ? place(groupWidth) : CRect(0, 0, 0, 0);
    m_rcButton = m_bRightButton ? CRect(width - buttonWidth - 1, 1, width - 1, 1 + row) : CRect(0, 0, 0, 0);
    dc.SelectObject(old);
    return rows;
  }

 protected:
  DECLARE_MESSAGE_MAP()
  struct Tab {
    CString text;
    void* data;
    CRect rect;
  };

  CFont* StripFont() {
    CFont* font = GetInfoFont();
    // FromHandle gives a temporary object that MFC discards at idle time, so use the result at
    // once and never store it.
    return font ? font : CFont::FromHandle((HFONT)::GetStockObject(DEFAULT_GUI_FONT));
  }
  int RowHeight() {
    CClientDC dc(this);
    CFont* old = dc.SelectObject(StripFont());
    const int height = dc.GetTextExtent("A").cy + 6;
    dc.SelectObject(old);
    return height;
  }
  void Changed() {
    if (m_hWnd) Invalidate();
  }
  // Called on both resizing and mode changes; a size message can arrive while there is no list.
  void PlaceList() {
    if (!m_pList || !m_hWnd) return;
    CRect client;
    GetClientRect(&client);
    m_pList->MoveWindow(&client);
  }
  TitleStripHit HitTest(CPoint point) {
    CRect client;
    GetClientRect(&client);
    // The rectangles are computed afresh, since texts or tabs may have changed without a repaint
    // in between.
    Layout(client.Width());
    // The button is tested first and wins any overlap. The 2-pixel gaps between tabs count as
    // STRIP_HIT_NONE.
    if (m_bRightButton && m_rcButton.PtInRect(point)) return {STRIP_RIGHT_BUTTON, -1};
    if (m_bGroupTab && m_rcGroup.PtInRect(point)) return {STRIP_GROUP_TAB, -1};
    for (int i = 0; i < (int)m_tabs.size(); i++)
      if (m_tabs[i].rect.PtInRect(point)) return {STRIP_HIT_TAB, i};
    return {STRIP_HIT_NONE, -1};
  }
  void Notify(int code, int index, const TitleStripHit& hit) {
    CWnd* parent = GetParent();
    if (!parent) return;
    // The notice and the hit live on the stack. SendMessage returns only after the parent has
    // handled them, so the parent must copy what it wants to keep. An index of -1 travels as a
    // WPARAM with all bits set and has to be cast back to int.
    TitleStripNotice notice{code, this, &hit};
    parent->SendMessage(g_nMsgChangeActiveTab, (WPARAM)index, (LPARAM)&notice);
  }
  void OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, GetInfoColour(INFO_BACK_COLOUR));
    if (m_bListMode) return;
    Layout(client.Width());
    CFont* old = dc.SelectObject(StripFont());
    dc.SetBkMode(TRANSPARENT);
    const COLORREF text = GetInfoColour(INFO_TEXT_COLOUR);
    CPen pen(PS_SOLID, 1, text);
    CPen* oldPen = dc.SelectObject(&pen);
    auto drawTab = [&](const CRect& rect, const CString& caption, BOOL selected) {
      // Only the left, top and right edges are drawn; the bottom stays open. DT_NOPREFIX shows an
      // "&" in a title as it is.
      if (selected) dc.FillSolidRect(&rect, GetInfoColour(INFO_SELECT_COLOUR));
      dc.MoveTo(rect.left, rect.bottom - 1);
      dc.LineTo(rect.left, rect.top);
      dc.LineTo(rect.right - 1, rect.top);
      dc.LineTo(rect.right - 1, rect.bottom);
      dc.SetTextColor(selected ? RGB(255, 255, 255) : text);
      CRect inner = rect;
      dc.DrawText(caption, &inner, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    };
    for (int i = 0; i < (int)m_tabs.size(); i++) drawTab(m_tabs[i].rect, m_tabs[i].text, i == m_nCurrent);
    if (m_bGroupTab) drawTab(m_rcGroup, "^", FALSE);
    if (m_bRightButton) drawTab(m_rcButton, m_strButton, FALSE);
    // The pen is destroyed before the device context, being declared later, and GDI will not
    // delete a pen that is still selected.
    dc.SelectObject(oldPen);
    dc.SelectObject(old);
  }
  // OnPaint fills the whole client area itself, so erasing first would only cause flicker.
  BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  void OnSize(UINT, int, int) { PlaceList(); }
  void OnLButtonDown(UINT, CPoint point) {
    const TitleStripHit hit = HitTest(point);
    if (hit.part == STRIP_HIT_TAB) {
      // The selection changes before the notice, so the parent already sees the new tab in
      // GetCurSel. Passing FALSE avoids a second notice.
      SetCurSel(hit.index, FALSE);
      Notify(STRIP_CHOSEN, hit.index, hit);
    } else if (hit.part == STRIP_HIT_NONE) {
      Notify(STRIP_CLICK, -1, hit);
    } else {
      // The "^" tab and the button open their menus on any click.
      Notify(STRIP_RCLICK, -1, hit);
    }
  }
  // Windows sends the button-down message first, so a double click on a tab reaches the parent as
  // STRIP_CHOSEN and then STRIP_DBLCLK.
  void OnLButtonDblClk(UINT, CPoint point) {
    const TitleStripHit hit = HitTest(point);
    Notify(STRIP_DBLCLK, hit.index, hit);
  }
  // A right click leaves the selection alone; the tab it hit is known only from the notice.
  void OnRButtonDown(UINT, CPoint point) {
    const TitleStripHit hit = HitTest(point);
    Notify(STRIP_RCLICK, hit.index, hit);
  }

  // A tab's position here is its public index. The rectangles hold good only after a Layout call
  // at the current width.
  std::vector<Tab> m_tabs;
  int m_nCurrent = -1;
  BOOL m_bGroupTab = FALSE;
  BOOL m_bRightButton = FALSE;
  CString m_strButton;
  CRect m_rcGroup{0, 0, 0, 0};
  CRect m_rcButton{0, 0, 0, 0};
  DWORD m_dwOptions = 0;
  BOOL m_bListMode = FALSE;
  // Owned by the strip and present only in list mode.
  CQvListBoxIndex* m_pList = nullptr;
};

BEGIN_MESSAGE_MAP(CPlainTitleStrip, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

// The plain text window: a read-only text that takes the information page's answers.
class CInfoTextPane : public CEdit, public CInfoTextWindow {
 public:
  CWnd* GetWnd() override { return this; }
  void SetF10Colours(BOOL print) override {
    m_bPrintColours = print;
    if (m_hWnd) Invalidate();
  }
  BOOL OnPreparePrinting(CPrintInfo* info) override {
    // One page is enough for OnPrint, which draws the text once into a single rectangle.
    if (info) info->SetMaxPage(1);
    return TRUE;
  }
  void OnPrint(CDC* dc, CPrintInfo* info) override {
    if (!dc) return;
    CString text;
    GetWindowText(text);
    CRect page = info ? info->m_rectDraw : CRect(0, 0, 0, 0);
    // Without print information, or with an empty drawing rectangle, the device's whole printable
    // area is used.
    if (page.IsRectEmpty()) page = CRect(0, 0, dc->GetDeviceCaps(HORZRES), dc->GetDeviceCaps(VERTRES));
    dc->SetTextColor(RGB(0, 0, 0));
    dc->SetBkMode(TRANSPARENT);
    dc->DrawText(text, &page, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  }
  // Its own menu: copy the selection, select the whole text.
  void ShowContextMenu(CPoint at) override {
    CMenu menu;
    if (!m_hWnd || !menu.CreatePopupMenu()) return;
    int start = 0, end = 0;
    // Equal start and end mean nothing is selected, which greys the copy entry.
    GetSel(start, end);
    menu.AppendMenu(MF_STRING | (start == end ? MF_GRAYED : 0), 1, "复制");
    menu.AppendMenu(MF_STRING, 2, "全选");
    const int chosen = (int)menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, this);
    if (chosen == 1) Copy();
    if (chosen == 2) SetSel(0, -1);
  }
  void Destroy() override {
    if (m_hWnd) DestroyWindow();
    delete this;
  }
  BOOL PrintColours() const { return m_bPrintColours; }
  // Esc is the page's, not the text's: kept here it left the user stuck on the page.
  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE)
      if (CWnd* view = GetParent()) {
        view->SetFocus();
        view->SendMessage(WM_KEYDOWN, msg->wParam, msg->lParam);
        return TRUE;
      }
    return CEdit::PreTranslateMessage(msg);
  }

 protected:
  DECLARE_MESSAGE_MAP()
  CViewInfo* View() { return dynamic_cast<CViewInfo*>(GetParent()); }
  LRESULT OnCommData(WPARAM, LPARAM lParam) {
    const CommNotice* notice = reinterpret_cast<const CommNotice*>(lParam);
    // Only a completed notice with data is taken. A result of 0 means the answer was not for this
    // pane, 1 that it was accepted.
    if (!notice || notice->nEvent != 32 || notice->nStage != 4 || !notice->pData) return 0;
    CViewInfo* view = View();
    WORD type = 0;
    CString text;
    const InfoAnswerKind kind = ReadInfoAnswer(notice->pData, notice->nReceived, (BYTE)NextRequestSerial(0),
                                               view ? view->GetListKind() : INFO_KIND_F10, &type, &text);
    if (kind == INFO_ANSWER_NONE) return 0;
    // Texts of 0x503 and 0x504 are for the view that asked.
    DWORD requester = 0;
    std::memcpy(&requester, notice->pData + 4, sizeof requester);
    // Requester 0 names nobody and is accepted, as is type 0x502 whoever asked for it.
    if (type != 0x502 && view && requester && requester != GetRequesterId(view)) return 0;
    // A title list without titles is still the list asked for, not a text.
    if (kind == INFO_ANSWER_LIST || type == 0x502) {
      if (view) view->OnInfoDataMessage(80, const_cast<CommNotice*>(notice));
    } else if (type == 0x504 || !view) {
      // A 0x504 text goes straight into the pane; a 0x503 text goes through the view's
      // ShowInfoPage when there is a view.
      SetWindowText(text);
    } else {
      view->ShowInfoPage(text, -1, nullptr);
    }
    return 1;
  }
  // 0x2B13: wParam 0x2B13 clears the pending information; 0 announces a title; 0x2B14 a stock.
  LRESULT OnInfoNotice(WPARAM wParam, LPARAM lParam) {
    if (wParam == 0x2B13) {
      m_strPending.Empty();
      if (CViewInfo* view = View()) view->FoldTabList(0);
    } else if (wParam == 0 && lParam) {
      m_strPending = reinterpret_cast<LPCSTR>(lParam);
    }
    return 0;
  }
  HBRUSH CtlColor(CDC* dc, UINT) {
    const COLORREF back = m_bPrintColours ? RGB(255, 255, 255) : GetInfoColour(INFO_BACK_COLOUR);
    // The handle test is needed besides the colour test: m_brushColour starts at 0, which is
    // black, so a black background would otherwise match at once and no brush would ever be made.
    if (!m_brush.GetSafeHandle() || m_brushColour != back) {
      m_brush.DeleteObject();
      m_brush.CreateSolidBrush(back);
      m_brushColour = back;
    }
    dc->SetTextColor(m_bPrintColours ? RGB(0, 0, 0) : GetInfoColour(INFO_TEXT_COLOUR));
    // This colour fills behind the characters and the brush fills the rest, so both must be the
    // same. The brush is a member because Windows uses it after this call returns.
    dc->SetBkColor(back);
    return (HBRUSH)m_brush.GetSafeHandle();
  }

  BOOL m_bPrintColours = FALSE;
  CString m_strPending;
  CBrush m_brush;
  COLORREF m_brushColour = 0;
};

// The colour message is the reflected kind: the parent sends it back, so the pane picks its own
// colours.
BEGIN_MESSAGE_MAP(CInfoTextPane, CEdit)
  ON_REGISTERED_MESSAGE(g_nMsgTevCommData, OnCommData)
  ON_MESSAGE(0x2B13, OnInfoNotice)
  ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

}  // namespace

InfoAnswerKind ReadInfoAnswer(const BYTE* data, int received, BYTE serial, int listKind, WORD* type, CString* text) {
  if (!data || received < (int)sizeof(RequestHead)) return INFO_ANSWER_NONE;
  RequestHead head;
  std::memcpy(&head, data, sizeof head);
  // The type is stored before the serial and type checks, so the caller can get it even with
  // INFO_ANSWER_NONE. The text is written only for INFO_ANSWER_TEXT.
  if (type) *type = head.wType;
  if (head.bySerial != serial) return INFO_ANSWER_NONE;
  if (head.wType != 0x502 && head.wType != 0x503 && head.wType != 0x504) return INFO_ANSWER_NONE;
  // Type 0x502 carries either form, so the list reading is tried first and failure falls through
  // to the text reading.
  if (head.wType == 0x502 && ParseInfoListAnswer(listKind, 4, data, received, nullptr, nullptr, TRUE))
    return INFO_ANSWER_LIST;
  constexpr int kLengthAt = 416, kTextAt = 420;
  if (received < kTextAt) return INFO_ANSWER_NONE;
  int length = 0;
  std::memcpy(&length, data + kLengthAt, sizeof length);
  // The stated length is never trusted beyond the bytes received. With 1000 bytes there are 580
  // for text, so a length of 900 or -1 becomes 580. Exactly 420 bytes give an empty text, still
  // INFO_ANSWER_TEXT.
  if (length < 0 || length > received - kTextAt) length = received - kTextAt;
  const char* body = reinterpret_cast<const char*>(data + kTextAt);
  // The text ends at the first zero byte or at the length, so it needs no terminator.
  if (text) *text = CString(body, (int)strnlen(body, (size_t)length));
  return INFO_ANSWER_TEXT;
}

CTitleStrip* CreateTitleStrip(DWORD style, const RECT& rect, CWnd* parent) {
  // A bound service decides alone: if it returns null, so does this function, with no plain strip
  // in its place. The result is released with Destroy.
  if (GetTitleStripServices().createTitleStrip) return GetTitleStripServices().createTitleStrip(style, rect, parent);
  auto* strip = new CPlainTitleStrip;
  if (!strip->CreateStrip(style, rect, parent)) {
    delete strip;
    return nullptr;
  }
  return strip;
}

CInfoTextWindow* CreateInfoTextWindow(DWORD style, CWnd* parent, UINT id) {
  if (GetTitleStripServices().createInfoText) return GetTitleStripServices().createInfoText(style, parent, id);
  auto* pane = new CInfoTextPane;
  // The pane starts with an empty rectangle, so the caller has to size it before anything shows.
  if (!pane->Create(style | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, CRect(0, 0, 0, 0), parent, id)) {
    delete pane;
    return nullptr;
  }
  // With no information font set, the control keeps the system's default font.
  if (CFont* font = GetInfoFont()) pane->SetFont(font);
  return pane;
}
