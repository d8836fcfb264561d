/*
 * Keeps a list of page windows, m_pages, beside a tab strip whose items carry the page's window
 * pointer as their data. A choice on the strip reaches OnTabChange and OnTabItemChosen; from there
 * ActivatePageAt and ActivatePage hide the old page, show the new one and send a WM_SIZE so that
 * OnSize fits it. Pages and tabs are separate lists, yet several methods use one index for both,
 * so the two must be kept in the same order. New stocks pass through SetTargetStock, where the
 * active page may receive a linked counterpart instead.
 */
#include "tabs/QvTabManagerView.h"

#include <map>
#include <string>

#include "app/MainFrm.h"
#include "chartbase/DrawingUtilities.h"
#include "chartbase/SettingsFiles.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RunLog.h"
#include "globals/Messages.h"
#include "mfc/HtmlView.h"
#include "market/StockFind.h"
#include "market/Records.h"
#include "pageframe/QvChildFrame.h"
#include "pages/SuperTitle.h"
#include "tabs/CoolTab.h"

namespace {

constexpr char kTabViewSection[] = "TevViewTab";
constexpr char kActiveNewKey[] = "ActiveNewWnd";
constexpr UINT kTabMask = TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM;
// Compared with item->image in OnTabChange to tell the strip's close and list buttons apart from
// other items.
constexpr int kCloseTabKey = 0x2000, kTabListKey = 0x1000;
// "StockToStock.ini" is the user's: a file beyond this is not a list of links.
constexpr int kMostLinks = 4096;

// Two-way links of stock codes, read once from "StockToStock.ini" (interface thread only).
std::map<std::string, CStockInfo*>& LinkedStocks() {
  // An empty map also means "not read yet": MapLinkedStock then tries the file again.
  static std::map<std::string, CStockInfo*> links;
  return links;
}

// Reads at most six characters, so a code that fills them without a terminating zero is still cut
// correctly. The market type is not part of the key: equal codes of two markets share one entry.
std::string SixCharacters(const CodeInfo& code) { return std::string(code.szCode, strnlen(code.szCode, 6)); }

// "1101.600000": the market type in hexadecimal, a dot and the code.
CStockInfo* ParseStockReference(const CString& text) {
  const int dot = text.Find('.');
  // Refuses text with no dot as well as text that starts with one, where the market type would be
  // empty.
  if (dot <= 0) return nullptr;
  const CString type = text.Left(dot);
  // Four hexadecimal digits are the most that fit the WORD below. The SpanIncluding test refuses
  // signs, blanks and prefixes that strtoul would otherwise accept.
  if (type.GetLength() > 4 || type.SpanIncluding("0123456789ABCDEFabcdef") != type) return nullptr;
  CString digits = text.Mid(dot + 1);
  const int next = digits.Find('.');
  // Anything from a second dot on is dropped: "1101.600000.x" gives the code 600000.
  if (next >= 0) digits = digits.Left(next);
  digits.MakeUpper();
  digits = digits.Left(6);
  if (digits.IsEmpty()) return nullptr;
  // Zeroed first, because the memcpy below copies no terminator and a code may have fewer than six
  // characters.
  CodeInfo code{};
  code.wMarketType = (WORD)strtoul(type, nullptr, 16);
  memcpy(code.szCode, (LPCSTR)digits, digits.GetLength());
  return FindStockByCode(&code, FALSE);
}

BOOL LoadLinkedStocks() {
  auto& links = LinkedStocks();
  const CString file = GetSpecialPath(SF_SETTING) + "StockToStock.ini";
  // FALSE is kept for a missing file, and MapLinkedStock then passes stocks through unchanged. A
  // file without usable links still gives TRUE.
  if (GetFileAttributes(file) == INVALID_FILE_ATTRIBUTES) return FALSE;
  CStringArray keys;
  ReadProfileSectionKeys("code", keys, file);
  for (INT_PTR i = 0; i < keys.GetSize() && i < kMostLinks; ++i) {
    CString value;
    if (!ReadProfileString("code", keys[i], value, file) || value.IsEmpty()) continue;
    CStockInfo* from = ParseStockReference(keys[i]);
    CStockInfo* to = ParseStockReference(value);
    // Both ends must be known stocks; a line with one unknown end is skipped and the rest is still
    // read.
    if (!from || !to) continue;
    // The records of the market tables outlive every page; the links point at them.
    links[SixCharacters(from->m_code)] = to;
    // Stored in both directions: a line linking 600000 to 000001 makes each code find the other's
    // record. A code named on a later line replaces its earlier link.
    links[SixCharacters(to->m_code)] = from;
  }
  return TRUE;
}


}  // namespace

IMPLEMENT_DYNCREATE(CQvTabManagerView, CViewCutPage)

BEGIN_MESSAGE_MAP(CQvTabManagerView, CViewCutPage)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_REGISTERED_MESSAGE(g_nMsgChangeActiveTab, OnTabChange)
  ON_REGISTERED_MESSAGE(g_nMsgRButtonUpActiveTab, OnTabRButtonUp)
END_MESSAGE_MAP()

CQvTabManagerView::CQvTabManagerView() {
  m_nActivateNew = ReadProfileIntDefault(kTabViewSection, kActiveNewKey, 1, GetProfileIniPath());
}

// The pages are child windows and go with the view's window; the strip object is the view's.
CQvTabManagerView::~CQvTabManagerView() {
  m_pages.RemoveAll();
  if (m_pTabWindow) {
    // The window goes before the object, while the strip is still a complete object that can
    // handle the messages of its own destruction.
    if (::IsWindow(m_pTabWindow->m_hWnd)) m_pTabWindow->DestroyWindow();
    delete m_pTabWindow;
    m_pTabWindow = nullptr;
  }
}

// Null until CreateTabStrip has succeeded, which is why callers test the result.
CTevCoolTab* CQvTabManagerView::GetTabStrip() const { return static_cast<CTevCoolTab*>(m_pTabWindow); }

// Accepts any index, so callers may pass m_nActiveIndex while it is -1 and get null. The list
// holds untyped pointers, put in as CWnd* and cast back to the same type.
CWnd* CQvTabManagerView::GetPageAt(int index) const {
  return index >= 0 && index < m_pages.GetSize() ? static_cast<CWnd*>(m_pages[index]) : nullptr;
}

// Compares pointers only and never touches the window; -1 for one that is not hosted here.
int CQvTabManagerView::FindPageIndex(CWnd* window) const {
  for (INT_PTR i = 0; i < m_pages.GetSize(); ++i)
    if (m_pages[i] == window) return (int)i;
  return -1;
}

int CQvTabManagerView::OnCreate(LPCREATESTRUCT lpcs) {
  if (CViewCutPage::OnCreate(lpcs) == -1) return -1;
  // The result is not checked: the view is created even without a strip, and the other methods
  // cope with a null one.
  CreateTabStrip();
  return 0;
}

CTevCoolTab* CQvTabManagerView::CreateTabStrip() {
  // A second call returns the existing strip, so the view never owns more than one.
  if (m_pTabWindow) return GetTabStrip();
  CTevCoolTab* strip = CTevCoolTab::Create(this, COOLTAB_BOTTOM);
  if (!strip) {
    WriteErrorReport("Corvanex", ".\\QvTabManagerView", 755, "出错了");
    return nullptr;
  }
  // The strip starts at the bottom; the style test that follows swaps the edge bits when the
  // view's own style asks for the top.
  strip->SetStripStyle(strip->GetStripStyle() | COOLTAB_DARK);
  if (TestStyle(TABVIEW_TABS_TOP))
    strip->SetStripStyle((strip->GetStripStyle() & ~(0x10000 | 0x40000 | COOLTAB_BOTTOM)) | COOLTAB_TOP);
  m_pTabWindow = strip;
  strip->ShowWindow(TestStyle(TABVIEW_STRIP_SHOWN) ? SW_SHOWNA : SW_HIDE);
  return strip;
}

void CQvTabManagerView::OnInitialUpdate() { CViewCutPage::OnInitialUpdate(); }

// The hosted pages draw themselves.
void CQvTabManagerView::OnDraw(CDC*) {}

// ---- creating pages

CView* CQvTabManagerView::CreatePage(CRuntimeClass* pageClass) {
  // The view's window must exist by now, since it becomes the parent of the page.
  if (!pageClass || !m_hWnd || !pageClass->IsDerivedFrom(RUNTIME_CLASS(CWnd))) return nullptr;
  CObject* object = pageClass->CreateObject();
  CWnd* window = DYNAMIC_DOWNCAST(CWnd, object);
  if (!window) {
    delete object;
    return nullptr;
  }
  // Created outside the visible client area, 800 by 600; OnSize gives the page its real place once
  // it is active.
  if (!window->Create(nullptr, "", WS_CHILD, CRect(-800, -600, 0, 0), this, 0, nullptr)) {
    delete window;  // a window that was never made is not deleted by its own ending
    return nullptr;
  }
  if (pageClass->IsDerivedFrom(RUNTIME_CLASS(CHtmlView))) window->ModifyStyleEx(0, WS_EX_CLIENTEDGE);
  window->ShowWindow(SW_HIDE);
  // Pages start hidden and disabled, so they take no input until ActivatePage reverses both.
  window->EnableWindow(FALSE);
  m_pLastCreated = DYNAMIC_DOWNCAST(CView, window);
  // Runs before the page joins m_pages, so a lookup made during its first update does not find it
  // yet.
  if (m_pLastCreated) m_pLastCreated->OnInitialUpdate();
  m_pages.Add(window);
  return m_pLastCreated;
}

CViewCutPage* CQvTabManagerView::CreatePageWithTab(CRuntimeClass* pageClass, LPCSTR caption, int activate,
                                                   int image) {
  CViewCutPage* page = DYNAMIC_DOWNCAST(CViewCutPage, CreatePage(pageClass));
  // The page is already in m_pages here, as AddPageTab needs when it activates the new tab by
  // index.
  if (page) AddPageTab(caption, page, image, activate, kTabMask, nullptr);
  return page;
}

CWnd* CQvTabManagerView::CreateHostedPage(CRuntimeClass* pageClass, LPCSTR title, int activate) {
  return CreatePageWithTab(pageClass, title, activate, -1);
}

// Tabs of one caption are numbered "caption:1", "caption:2", ... Only tabs that carry the caption
// itself (alone or numbered) take part: a longer caption that merely contains it keeps its text.
int CQvTabManagerView::AddPageTab(LPCSTR caption, CWnd* window, int image, int activate, UINT mask,
                                  CTevCoolTab* strip) {
  if (!strip) strip = GetTabStrip();
  if (!strip) return 0;
  const CString name = caption ? caption : "";
  const int count = strip->GetItemCount();
  int same = 0;
  for (int i = 0; i < count; ++i) {
    CoolTabItem* item = strip->GetItemPtr(i);
    if (!item) continue;
    const CString text = item->text;
    BOOL numbered = text == name;
    // At least one character must follow the colon, and the digit test below refuses the rest: for
    // the caption "A", "A:2" counts while "A:" and "A:x" do not.
    if (!numbered && text.GetLength() > name.GetLength() + 1 && text.Left(name.GetLength()) == name &&
        text[name.GetLength()] == ':') {
      const CString digits = text.Mid(name.GetLength() + 1);
      numbered = digits.SpanIncluding("0123456789") == digits;
    }
    if (!numbered) continue;
    ++same;
    CString renamed;
    // Renumbers from 1 in strip order, closing gaps left by closed tabs: with "A:2" and "A:3" on
    // the strip, adding "A" makes them "A:1" and "A:2", and the new tab becomes "A:3".
    renamed.Format("%s:%i", (LPCSTR)name, same);
    item->text = renamed;
  }
  CString text = name;
  // A caption that is alone on the strip stays without a number.
  if (same > 0) text.Format("%s:%i", (LPCSTR)name, same + 1);
  // The window pointer stored as item data is the link from tab to page that FindItemByData
  // searches for later.
  strip->InsertItem(mask, count, text, image, (LPARAM)window);
  if (activate) {
    const int last = strip->GetItemCount() - 1;
    // The last tab's position serves as the page index, so the new window has to be the last entry
    // of m_pages as well.
    ActivatePageAt(last);
    strip->SetCurSel(last, FALSE);
  }
  // Adding the second tab is what makes the strip appear; this call also lays out strip and page
  // again.
  UpdateTabStrip(TABVIEW_STRIP_SHOWN);
  return 0;
}

int CQvTabManagerView::AttachPageWindow(CWnd* window, LPCSTR caption) {
  if (!window) return 0;
  // The window may come from another view, as in MovePagesTo, so it is made a child of this one
  // before it is listed and activated.
  window->SetParent(this);
  m_pLastCreated = DYNAMIC_DOWNCAST(CView, window);
  m_pages.Add(window);
  AddPageTab(caption, window, -1, 1, kTabMask, nullptr);
  return 1;
}

// ---- activation

int CQvTabManagerView::ActivatePage(CWnd* window) {
  if (!window) return 0;
  // Relies on m_nActiveIndex still naming the previous page, so that index may change only after
  // the old window is hidden. Choosing the page already in front hides nothing.
  if (CWnd* old = GetPageAt(m_nActiveIndex); old && old != window && ::IsWindow(old->m_hWnd)) {
    old->EnableWindow(FALSE);
    old->ShowWindow(SW_HIDE);
  }
  window->EnableWindow(TRUE);
  window->ShowWindow(SW_SHOW);
  auto* frame = DYNAMIC_DOWNCAST(CQvChildFrame, GetParentFrame());
  if (frame) frame->SetMainView(nullptr);
  window->SetFocus();
  // Looked up instead of passed in, since callers hand over a window; it becomes -1 if the window
  // is not in m_pages.
  m_nActiveIndex = FindPageIndex(window);
  m_pActivePage = DYNAMIC_DOWNCAST(CView, window);
  if (frame) {
    frame->SetMainView(nullptr);
    if (m_pActivePage) frame->SetActiveView(m_pActivePage, FALSE);
  }
  ShowPageTools();
  // A hidden page misses size changes, because OnSize moves the active one only; this brings the
  // page just shown up to the current size.
  SendPageSize();
  return 1;
}

void CQvTabManagerView::ShowPageTools() {
  // A floating title bar over this view shows the tools of the page now in front.
  if (CSuperTitle* bar = m_hWnd ? CSuperTitle::FindFloatingBar(m_hWnd) : nullptr) {
    auto* page = DYNAMIC_DOWNCAST(CViewCutPage, m_pActivePage);
    // -1 stands for having no page of the CViewCutPage kind in front.
    bar->ShowExclusive(page ? page->GetF10Command() : -1);
  }
}

// The index is that of the page and is also set as the strip's selection, which fits only while
// tabs and pages are in the same order.
int CQvTabManagerView::ActivatePageAt(int index) {
  CWnd* page = GetPageAt(index);
  if (!page) return 0;
  // The strip does not repaint on a new selection: the tab of the page now shown is marked here.
  if (CTevCoolTab* strip = GetTabStrip(); strip && strip->GetCurSel() != index) {
    strip->SetCurSel(index, FALSE);
    if (::IsWindow(strip->m_hWnd)) strip->Invalidate(FALSE);
  }
  return ActivatePage(page);
}

int CQvTabManagerView::ActivatePageByData(CWnd* window) {
  CTevCoolTab* strip = GetTabStrip();
  const int index = strip ? strip->FindItemByData((LPARAM)window) : -1;
  // A window without a tab is refused even if it is hosted here.
  if (index < 0) return 0;
  strip->SetCurSel(index, FALSE);
  return ActivatePageAt(FindPageIndex(window));
}

void CQvTabManagerView::SendPageSize() {
  if (!m_hWnd) return;
  CRect page;
  GetPageRect(&page);
  // Sent to run the layout in OnSize although the view itself has not changed size. OnSize must
  // not call this method, or the two would recurse without end.
  SendMessage(WM_SIZE, 3, MAKELPARAM(page.Width(), page.Height()));
}

// ---- closing

void CQvTabManagerView::DeleteStripItem(int index) {
  if (CTevCoolTab* strip = GetTabStrip()) strip->DeleteItem(index);
}

// Closes one page without choosing a successor; CloseActivePage does that afterwards. Returns 0
// for an index out of range.
int CQvTabManagerView::ClosePageAt(int index) {
  CWnd* page = GetPageAt(index);
  if (index < 0 || index >= GetPageCount()) return 0;
  if (page == m_pActivePage) {
    m_pActivePage = nullptr;
    m_nActiveIndex = -1;
  } else if (m_nActiveIndex > index) {
    // Later pages move down by one when the entry is removed: with page 3 active, closing page 1
    // leaves the same page active at index 2.
    --m_nActiveIndex;
  }
  // A view normally deletes itself when its window is destroyed, so the pointers kept here and in
  // the frame are cleared first.
  if (m_pLastCreated == page) m_pLastCreated = nullptr;
  if (auto* frame = DYNAMIC_DOWNCAST(CQvChildFrame, GetParentFrame())) frame->SetActiveView(nullptr, FALSE);
  if (CTevCoolTab* strip = GetTabStrip()) {
    // The tab that shows this page, wherever it sits on the strip.
    const int tab = page ? strip->FindItemByData((LPARAM)page) : -1;
    strip->DeleteItem(tab >= 0 ? tab : index);
  }
  // Taken off the list before its window is destroyed, so messages arriving during the destruction
  // no longer find it through m_pages.
  m_pages.RemoveAt(index);
  if (page && ::IsWindow(page->m_hWnd)) page->DestroyWindow();
  return 1;
}

int CQvTabManagerView::CloseActivePage() {
  CTevCoolTab* strip = GetTabStrip();
  if (!strip || strip->GetItemCount() <= 1) {
    // With one tab or none left there is no successor. Page 0 goes, or a tab that has no page, and
    // the view is told through the message it sends itself.
    if (GetPageCount() > 0) ClosePageAt(0);
    else DeleteStripItem(0);
    SendMessage(WM_TABVIEW_LAST_PAGE_CLOSED, 0, 0);
    UpdateTabStrip(TABVIEW_STRIP_SHOWN);
    return 0;
  }
  const int current = strip->GetCurSel();
  // The selected tab's position is used as the page index.
  if (current == -1 || !ClosePageAt(current)) return 1;
  // The left neighbour follows: after closing tab 3, tab 2 is chosen; after closing tab 0, the tab
  // that moved into its place.
  const int next = current > 0 ? current - 1 : 0;
  CoolTabItem* item = strip->GetItemPtr(next);
  if (!item) {
    strip->SetCurSel(-1, TRUE);
    return 0;
  }
  strip->SetCurSel(next, FALSE);
  if (!DYNAMIC_DOWNCAST(CView, reinterpret_cast<CWnd*>(item->data))) return 0;
  ActivatePageAt(next);
  UpdateTabStrip(TABVIEW_STRIP_SHOWN);
  return 1;
}

int CQvTabManagerView::MovePagesTo(CQvTabManagerView* other) {
  CTevCoolTab* strip = GetTabStrip();
  if (!strip || !other) return 0;
  m_nActiveIndex = -1;
  m_pLastCreated = m_pActivePage = nullptr;
  // Read before the pages move, because the strip is emptied below.
  const int selected = strip->GetCurSel();
  if (auto* frame = DYNAMIC_DOWNCAST(CQvChildFrame, GetParentFrame())) frame->SetActiveView(nullptr, FALSE);
  for (INT_PTR i = 0; i < m_pages.GetSize(); ++i) {
    CWnd* page = static_cast<CWnd*>(m_pages[i]);
    const int tab = strip->FindItemByData((LPARAM)page);
    CoolTabItem* item = tab >= 0 ? strip->GetItemPtr(tab) : nullptr;
    // Attaching also activates each page in turn in the other view. The caption is read from this
    // strip's item, so the items may be deleted only after the loop.
    other->AttachPageWindow(DYNAMIC_DOWNCAST(CViewCutPage, page), item ? (LPCSTR)item->text : "");
  }
  // Drops only the pointers; the windows now belong to the other view.
  m_pages.RemoveAll();
  strip->DeleteAllItems();
  UpdateTabStrip(TABVIEW_STRIP_SHOWN);
  // Brings the formerly selected page back to the front. The old index is used as it is, which
  // counts on the other view having been empty before the move.
  if (selected != -1) other->ActivatePageAt(selected);
  return 1;
}

int CQvTabManagerView::SetPageCaption(LPCSTR text, CWnd* window) {
  CTevCoolTab* strip = GetTabStrip();
  const int index = strip ? strip->FindItemByData((LPARAM)window) : -1;
  CoolTabItem* item = index >= 0 ? strip->GetItemPtr(index) : nullptr;
  if (!item) return 0;
  // Sets the text exactly as given; same captions are not renumbered here as they are in
  // AddPageTab. Null gives an empty caption.
  item->text = text ? text : "";
  strip->Invalidate(FALSE);
  return 1;
}

// ---- the strip

int CQvTabManagerView::UpdateTabStrip(int flags) {
  CTevCoolTab* strip = GetTabStrip();
  if (!strip) return 0;
  if (flags & TABVIEW_TABS_TOP) {
    const DWORD kept = strip->GetStripStyle() & ~(0x10000 | COOLTAB_TOP | 0x40000 | COOLTAB_BOTTOM);
    // Toggles, so two calls with this flag restore the first state. The view's style bit and the
    // strip's edge bits change together, because PlaceTabStrip reads the first.
    if (TestStyle(TABVIEW_TABS_TOP)) {
      ClearStyle(TABVIEW_TABS_TOP, 0);
      strip->SetStripStyle(kept | COOLTAB_BOTTOM);
    } else {
      SetStyle(TABVIEW_TABS_TOP, 0);
      strip->SetStripStyle(kept | COOLTAB_TOP);
    }
    strip->Invalidate(FALSE);
  }
  if (flags & TABVIEW_STRIP_SHOWN) {
    // The caller does not say whether to show or hide; the number of tabs decides, so this can be
    // called after any change to the strip.
    const BOOL show = strip->GetItemCount() > 1;
    if (show) SetStyle(TABVIEW_STRIP_SHOWN, 0);
    else ClearStyle(TABVIEW_STRIP_SHOWN, 0);
    if (::IsWindow(strip->m_hWnd)) {
      strip->EnableWindow(show);
      strip->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
      strip->Invalidate(FALSE);
    }
  }
  // Comes after the style changes, since the placing depends on both the edge and the shown bit.
  PlaceTabStrip();
  SendPageSize();
  return 1;
}

void CQvTabManagerView::PlaceTabStrip() {
  CTevCoolTab* strip = GetTabStrip();
  if (!strip || !::IsWindow(strip->m_hWnd) || !m_hWnd) return;
  // A hidden strip keeps its old position until it is shown again.
  if (!TestStyle(TABVIEW_STRIP_SHOWN) || strip->GetItemCount() <= 1) return;
  CRect client;
  GetClientRect(&client);
  // Never lower than 20 pixels: if CalcSize gives 18 in a client area 600 high, a bottom strip
  // sits at 580 with height 20.
  const int height = std::max<int>(strip->CalcSize().cy, 20);
  if (TestStyle(TABVIEW_TABS_TOP))
    strip->MoveWindow(0, 0, client.Width(), height, TRUE);
  else
    strip->MoveWindow(0, client.bottom - height, client.Width(), height, TRUE);
}

void CQvTabManagerView::OnSize(UINT type, int cx, int cy) {
  CViewCutPage::OnSize(type, cx, cy);
  PlaceTabStrip();
  CRect page;
  GetPageRect(&page);
  if (CWnd* active = GetPageAt(m_nActiveIndex); active && ::IsWindow(active->m_hWnd)) {
    CRect now;
    active->GetWindowRect(&now);
    // GetWindowRect gives screen coordinates while the page rectangle is in client coordinates;
    // they can be compared only after this conversion.
    ScreenToClient(&now);
    // Moving only on a real difference saves repainting the page on layouts that change nothing.
    if (now != page) active->MoveWindow(&page, TRUE);
  }
}

// The notice code decides how wParam is read: an item pointer for hover and group clicks, a tab
// index for the rest. Casting it before the switch would misread one of the two.
LRESULT CQvTabManagerView::OnTabChange(WPARAM wParam, LPARAM lParam) {
  auto* notice = reinterpret_cast<CoolTabNotify*>(lParam);
  if (!notice) return 0;
  CTevCoolTab* strip = GetTabStrip();
  switch (notice->code) {
    case COOLTAB_HOVER: {
      auto* item = reinterpret_cast<CoolTabItem*>(wParam);
      CWnd* page = item ? reinterpret_cast<CWnd*>(item->data) : nullptr;
      // Only a browser page whose caption contains "..." gets a tip, which shows the window's full
      // title.
      if (!item || item->text.Find("...") < 0 || !DYNAMIC_DOWNCAST(CHtmlView, page)) return 0;
      CString title;
      page->GetWindowText(title);
      CPoint at;
      GetCursorPos(&at);
      ShowDataTip(at.x, at.y, "提示", title);
      return 1;
    }
    case COOLTAB_GROUP_CLICK:
    case COOLTAB_GROUP_RCLICK: {
      auto* item = reinterpret_cast<CoolTabItem*>(wParam);
      if (!item) return 0;
      if (item->image == kCloseTabKey) {
        CloseActivePage();
        return 1;
      }
      if (item->image == kTabListKey && strip) {
        const UINT chosen = strip->ChooseTabByMenu();
        // The menu's answer counts from 1, with 0 for no choice; an answer of 3 opens page 2.
        if (chosen == 0) return 0;
        CWnd* page = GetPageAt((int)chosen - 1);
        if (!DYNAMIC_DOWNCAST(CView, page)) return 0;
        ActivatePageAt((int)chosen - 1);
        return 1;
      }
      return 0;
    }
    default:
      break;
  }
  const int index = (int)wParam;
  if (index == -1 || !strip) return 0;
  CoolTabItem* item = strip->GetItemPtr(index);
  if (!item) return 0;
  return OnTabItemChosen(item, index, notice->code);
}

int CQvTabManagerView::OnTabItemChosen(CoolTabItem* item, int index, int code) {
  CView* page = item ? DYNAMIC_DOWNCAST(CView, reinterpret_cast<CWnd*>(item->data)) : nullptr;
  if (!page) return 0;
  if (code == COOLTAB_DBLCLK) {
    // A double click does not close the last page, nor a page on a frame marked as fixed.
    if (GetPageCount() <= 1) return 0;
    auto* frame = DYNAMIC_DOWNCAST(CQvChildFrame, GetActivePageFrameWnd());
    if (frame && frame->IsFixedPage()) return 0;
    CloseActivePage();
  } else {
    // Found through the item's window and not through the index argument, so the right page opens
    // even if tab and page positions differ.
    ActivatePageAt(FindPageIndex(page));
  }
  // The page just shown takes its stock again: it may have missed changes while hidden.
  if (auto* shown = DYNAMIC_DOWNCAST(CViewCutPage, m_pActivePage)) {
    CStockInfo* stock = shown->GetStock();
    if (stock) {
      // Works on a copy, so the page's own item is not altered before ChangeStock receives the new
      // one. After a double click, m_pActivePage is already the successor, or null.
      StockItemInfo item = *shown->GetItem();
      item.code = stock->m_code;
      shown->ChangeStock(&item, 1, 1, 0, 0);
    }
  }
  (void)index;
  return 1;
}

LRESULT CQvTabManagerView::OnTabRButtonUp(WPARAM wParam, LPARAM lParam) {
  auto* notice = reinterpret_cast<CoolTabNotify*>(lParam);
  const int code = notice ? notice->code : 0;
  // A right click on a tab first goes through the same handling as a normal notice. A click beside
  // the tabs has wParam equal to the code and skips this.
  if (notice && (int)wParam != code) OnTabChange(wParam, lParam);
  if ((int)wParam != COOLTAB_RCLICK_NOWHERE || code != COOLTAB_RCLICK_NOWHERE) return 0;
  auto* frame = DYNAMIC_DOWNCAST(CQvChildFrame, GetActiveChildFrame());
  // Without such a frame the menu is still offered; a frame of another page style suppresses it.
  if (frame && frame->GetPageStyle() != PAGE_STYLE_TABSPLIT) return 0;
  return ShowStripMenu();
}

int CQvTabManagerView::ShowStripMenu() { return 0; }

// ---- keys

int CQvTabManagerView::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  int answer = 0;
  // Plus and minus on the number pad switch tabs and are kept from the base class.
  if (key != VK_ADD && key != VK_SUBTRACT) answer = CViewCutPage::OnKeyDown(key, repeat, flags);
  CTevCoolTab* strip = GetTabStrip();
  if (!strip || !m_hWnd) return answer;
  const int count = strip->GetItemCount();
  int current = strip->GetCurSel();
  // Both directions wrap: of three tabs, plus on tab 2 leads to 0 and minus on tab 0 leads to 2.
  if (count > 0 && key == VK_ADD) current = current + 1 >= count ? 0 : current + 1;
  if (count > 0 && key == VK_SUBTRACT) current = current - 1 < 0 ? count - 1 : current - 1;
  if (current != strip->GetCurSel()) strip->SetCurSel(current, FALSE);
  strip->Invalidate(FALSE);
  CoolTabNotify notice{COOLTAB_CHOSEN, strip};
  // Sent, not posted, because the notice lives on this stack frame. It goes out for other keys
  // too, with the selection unchanged.
  SendMessage(g_nMsgChangeActiveTab, (WPARAM)current, (LPARAM)&notice);
  return key == VK_ADD || key == VK_SUBTRACT ? 1 : answer;
}

int CQvTabManagerView::HandleViewKey(UINT key, UINT repeat, UINT flags) {
  auto* page = DYNAMIC_DOWNCAST(CViewCutPage, m_pActivePage);
  // The test against this keeps the call from recursing into itself.
  return page && page != this ? page->HandleViewKey(key, repeat, flags) : 0;
}

CViewCutPage* CQvTabManagerView::GetSourceView() {
  auto* page = DYNAMIC_DOWNCAST(CViewCutPage, m_pActivePage);
  return page != this ? page : nullptr;
}

// ---- stocks

CStockInfo* CQvTabManagerView::MapLinkedStock(CQvTabManagerView* view, CStockInfo* stock) {
  // Three results are possible: the stock itself without code linkage or without a link file, its
  // counterpart when linked, and null when linkage is on but the stock has no link.
  if (!view || !view->TestStyle(TABVIEW_CODE_LINKAGE)) return stock;
  if (!stock) return nullptr;
  auto& links = LinkedStocks();
  if (links.empty() && !LoadLinkedStocks()) return stock;
  const auto found = links.find(SixCharacters(stock->m_code));
  return found == links.end() ? nullptr : found->second;
}

void CQvTabManagerView::ForgetLinkedStocks() { LinkedStocks().clear(); }

int CQvTabManagerView::SetTargetStock(const void* entry, DWORD flags, INT_PTR extra, CPtrArray* group) {
  auto* stock = static_cast<CStockInfo*>(const_cast<void*>(entry));
  // An index stock of the domestic kind goes to the active page only; the loop below is then
  // skipped.
  const BOOL index = stock && IsDomesticIndexType(stock->m_code.wMarketType);
  for (INT_PTR i = 0; i < m_pages.GetSize() && !index; ++i) {
    auto* page = DYNAMIC_DOWNCAST(CViewCutPage, static_cast<CWnd*>(m_pages[i]));
    // The upper half of the flags is replaced for hidden pages, so flags 0x30005 arrive as
    // 0x10005. They receive the original stock, while the active page below gets the mapped one
    // with the flags untouched.
    if (page && page != m_pActivePage && page != this) page->SetTargetStock(entry, (flags & 0xFFFF) | 0x10000, extra, group);
  }
  auto* active = DYNAMIC_DOWNCAST(CViewCutPage, m_pActivePage);
  if (!active || active == this) return 0;
  return active->SetTargetStock(MapLinkedStock(this, stock), flags, extra, group);
}

// ---- page file

void CQvTabManagerView::SerializeFigures(CArchive& ar) {
  CViewCutPage::SerializeFigures(ar);
  // Reading and writing share this order: the base part comes first, then the strip part.
  SerializeStripPart(ar);
}

// Layout: the style as a DWORD, one byte telling whether a strip follows, then the strip's own
// data. Both branches must change together or saved pages can no longer be read.
BOOL CQvTabManagerView::SerializeStripPart(CArchive& ar) {
  CTevCoolTab* strip = GetTabStrip();
  if (ar.IsStoring()) {
    ar << (DWORD)m_nStyle;
    ar << (BYTE)(strip ? 1 : 0);
    if (strip) strip->Serialize(ar);
    return strip != nullptr;
  }
  DWORD style = 0;
  ar >> style;
  m_nStyle = (int)style;
  BYTE hasStrip = 0;
  ar >> hasStrip;
  if (!hasStrip) return FALSE;
  // A strip's part has no length: without a strip to read it the rest cannot be found.
  if (!strip) AfxThrowArchiveException(CArchiveException::badSchema);
  strip->Serialize(ar);
  return TRUE;
}
