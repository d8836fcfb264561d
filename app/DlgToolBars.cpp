/*
 * Creates, lays out and destroys the frame's tool bars: a column of command buttons, a right-hand
 * panel, a status strip and a page tab strip. The factory looks a bar up by id in the caller's
 * map, builds it when absent, and stores it there only once its window exists. Views inside the
 * bars come from optional service hooks, so a bar can live without its view and the layout code
 * tests for that. The right-hand panel also keeps one size per page kind, read from a profile at
 * construction and written back at destruction. The last function installs the callbacks through
 * which the bars are made and released.
 */
#include "app/DlgToolBars.h"
#include "app/DlgToolBarInfoTree.h"

#include "app/BarServices.h"
#include "app/MainFrm.h"
#include "app/PageFrameLink.h"
#include "app/QvStatusWnd.h"
#include "globals/Messages.h"
#include "chartbase/PublicData.h"
#include "chartbase/SettingsFiles.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RunLog.h"

namespace {

constexpr UINT IDB_MAIN_TOOLBAR = 28598;
// These texts are the section and key names in the settings files. A change of wording or of the
// source's character encoding would lose the stored values.
const char kSizeSection[] = "右小图宽度";
const char kHyperKey[] = "是否使用超文本状态条_资讯浏览";

CString FilterMenuPath() { return GetSpecialPath(SF_SETTING) + "FilterMenu.cfg"; }

COLORREF BarBackground() {
  ColorSetting* item = GetPublicData()->GetColorItem(120);
  return item ? item->color : ::GetSysColor(COLOR_BTNFACE);
}

// The right bar's sizes live in the application's profile; without an application object in
// the strategy profile beside it.
CString SizeProfilePath() {
  CWinApp* app = AfxGetApp();
  if (app && app->m_pszProfileName && *app->m_pszProfileName) return app->m_pszProfileName;
  return GetSpecialPath(SF_SETTING) + "MerowStrat.ini";
}

#pragma pack(push, 1)
// This is also the binary form in the profile, so its layout has to stay at eight bytes for stored
// sizes to be read back.
struct BarSizeRecord {
  int width;
  int height;
};
#pragma pack(pop)
static_assert(sizeof(BarSizeRecord) == 8);

// The main bar's button faces when the resource tables have none: the first character of each
// command's caption in a raised cell.
void AddFallbackButtonFaces(CToolBarCtrl& bar, int count) {
  static const char* const captions[] = {"选", "分", "日", "指", "移", "右", "股", "示", "警", "排", "公"};
  CClientDC screen(nullptr);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&screen, 24 * count, 24);
  CDC mem;
  mem.CreateCompatibleDC(&screen);
  CBitmap* old = mem.SelectObject(&bitmap);
  mem.FillSolidRect(0, 0, 24 * count, 24, ::GetSysColor(COLOR_BTNFACE));
  CFont font;
  font.CreatePointFont(110, "宋体");
  CFont* oldFont = mem.SelectObject(&font);
  mem.SetBkMode(TRANSPARENT);
  for (int i = 0; i < count && i < 11; ++i) {
    // Each face is a 20-pixel cell inside a 24-pixel tile: face 2 runs from x = 50 to 70.
    CRect cell(i * 24 + 2, 2, i * 24 + 22, 22);
    mem.FillSolidRect(cell, RGB(232, 236, 244));
    mem.Draw3dRect(cell, RGB(255, 255, 255), RGB(128, 128, 128));
    mem.SetTextColor(RGB(0, 64, 160));
    mem.DrawText(captions[i], cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  // The font and bitmap must leave the memory DC before the font is destroyed and the toolbar
  // takes the bitmap.
  mem.SelectObject(oldFont);
  mem.SelectObject(old);
  bar.AddBitmap(count, &bitmap);
  bitmap.Detach();  // the control keeps the bitmap
}

}  // namespace

// The setting is both switch and height: 0 gives the plain 20-pixel strip, while 60 gives 80
// pixels, the upper 60 for the information view.
int StatusToolBarHeight() {
  const int hyper = (int)::GetPrivateProfileInt("选项", kHyperKey, 0, FilterMenuPath());
  return hyper < 1 ? 20 : hyper + 20;
}

LRESULT CPageToolBarCtrl::SendCommand(WPARAM wParam, LPARAM) {
  // Inside a bar the control's own notification reaches the frame through the bar.
  if (DYNAMIC_DOWNCAST(CControlBar, GetParent())) return 1;
  BarPageCommand((UINT)wParam);
  return 1;
}

// ---- main bar ----

const UINT CDlgToolBarMain::kCommands[11] = {29878, 30013, 29849, 29862, 29981, 29974,
                                            29864, 29874, 29869, 29870, 30006};

CDlgToolBarMain::CDlgToolBarMain() {
  m_sizeDefault = CSize(30, 30);
  m_savedWidth = m_savedHeight = 30;
}

int CDlgToolBarMain::OnCreate(LPCREATESTRUCT cs) {
  if (CDlgToolBarBase::OnCreate(cs) == -1) return -1;
  CDWordArray& ids = m_toolBar.GetButtonIds();
  ids.RemoveAll();
  // The order here is the order of the buttons, and the captions in AddFallbackButtonFaces pair
  // with it by position, so both lists must change together.
  for (UINT id : kCommands) ids.Add(id);
  CRect client;
  GetClientRect(client);
  if (!m_toolBar.Create(0x50000B0E, client, this, IDB_MAIN_TOOLBAR, IDB_MAIN_TOOLBAR, 24, 24, 24, 24)) return -1;
  if (::FindResource(AfxGetResourceHandle(), MAKEINTRESOURCE(IDB_MAIN_TOOLBAR), RT_BITMAP) == nullptr)
    AddFallbackButtonFaces(m_toolBar, 11);
  // One button a row: the strip is a column down the left edge.
  for (UINT id : kCommands) m_toolBar.SetState((int)id, (UINT)m_toolBar.GetState((int)id) | TBSTATE_WRAP);
  return 0;
}

void CDlgToolBarMain::LayoutChild() {
  if (!::IsWindow(m_toolBar.GetSafeHwnd())) return;
  CRect child;
  GetEdge(child, 1, 2);
  m_toolBar.MoveWindow(child);
  m_toolBar.SendMessage(TB_AUTOSIZE);
  Invalidate();
}

// The toolbar is a member of the bar, so only its window is destroyed and no object is deleted.
void CDlgToolBarMain::DestroyChild() {
  if (::IsWindow(m_toolBar.GetSafeHwnd())) m_toolBar.DestroyWindow();
}

// ---- right bar ----

CDlgToolBarRight::CDlgToolBarRight() {
  m_sizeDefault = CSize(226, 200);
  m_savedWidth = 226;
  m_savedHeight = 200;
  LoadSizes();
}

CDlgToolBarRight::~CDlgToolBarRight() {
  // Saving reads the records that the loop below deletes, so it has to come first.
  SaveSizes();
  for (POSITION pos = m_sizes.GetStartPosition(); pos;) {
    WORD key;
    void* value;
    m_sizes.GetNextAssoc(pos, key, value);
    delete (BarSizeRecord*)value;
  }
  m_sizes.RemoveAll();
}

void CDlgToolBarRight::LoadSizes() {
  const CString file = SizeProfilePath();
  CStringArray keys;
  if (!ReadProfileSectionKeys(kSizeSection, keys, file)) return;
  for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
    BarSizeRecord record{};
    if (ReadProfileBinary(kSizeSection, keys[i], &record, sizeof record, file) <= 0) continue;
    // A stored size without positive width and height is ignored; that page kind then gets the
    // default size on its first lookup.
    if (record.width < 1 || record.height < 1) continue;
    StoreSizeForPageKind(atol(keys[i]), CSize(record.width, record.height));
  }
}

void CDlgToolBarRight::SaveSizes() {
  const CString file = SizeProfilePath();
  for (POSITION pos = m_sizes.GetStartPosition(); pos;) {
    WORD key;
    void* value;
    m_sizes.GetNextAssoc(pos, key, value);
    CString name;
    // The key is written in decimal, so 0x4000 becomes "16384", which LoadSizes turns back with
    // atol.
    name.Format("%d", (int)key);
    WriteProfileBinary(kSizeSection, name, value, sizeof(BarSizeRecord), file);
  }
}

// Only the top four bits of a page kind select a size, so 0x4123 and 0x4200 share the key 0x4000.
// Kind 0 stands for the active page and is resolved through the hook; without the hook it stays 0.
WORD CDlgToolBarRight::KeyOf(int kind) const {
  if (kind == 0) kind = GetBarServices().activePageKind ? GetBarServices().activePageKind() : 0;
  return (WORD)(kind & 0xF000);
}

CSize CDlgToolBarRight::GetSizeForPageKind(int kind) {
  void* value = nullptr;
  if (m_sizes.Lookup(KeyOf(kind), value) && value) {
    const BarSizeRecord* r = (const BarSizeRecord*)value;
    return CSize(r->width, r->height);
  }
  // A kind seen for the first time gets a record with the present default, so later lookups find
  // it.
  StoreSizeForPageKind(kind, m_sizeDefault);
  return m_sizeDefault;
}

// An existing record is changed in place; a new one belongs to m_sizes until the destructor
// deletes it. When memory runs out the failure is logged and FALSE returned, without an exception.
BOOL CDlgToolBarRight::StoreSizeForPageKind(int kind, CSize size) {
  const WORD key = KeyOf(kind);
  void* value = nullptr;
  if (m_sizes.Lookup(key, value) && value) {
    ((BarSizeRecord*)value)->width = size.cx;
    ((BarSizeRecord*)value)->height = size.cy;
    return TRUE;
  }
  BarSizeRecord* record = new (std::nothrow) BarSizeRecord{size.cx, size.cy};
  if (record == nullptr) {
    WriteRunLog(FormatErrorReport("Corvanex", "DlgToolBarBase", 1738, "出错了"));
    return FALSE;
  }
  m_sizes.SetAt(key, record);
  return TRUE;
}

int CDlgToolBarRight::OnCreate(LPCREATESTRUCT cs) {
  if (CDlgToolBarBase::OnCreate(cs) == -1) return -1;
  if (GetBarServices().createRightView) m_view = GetBarServices().createRightView(this);
  return 0;
}

void CDlgToolBarRight::LayoutChild() {
  if (m_view && ::IsWindow(AfxHwndOf(m_view))) {
    CRect child;
    GetEdge(child, 1, 2);
    m_view->MoveWindow(child);
  }
  if (GetDockedSize() <= 1 || !(m_dockFlags & BAR_DOCK_SIDES)) GetPublicData()->RemoveSwitches(0x80, 0);
  // Each layout notes the present size under the current page kind, and GetSizeForPageKind returns
  // it when that kind comes back.
  StoreSizeForPageKind(m_pageKind, m_sizeDefault);
}

void CDlgToolBarRight::SetOpen(int mode) {
  // The base class must act first, because IsOpen below has to see the new state. Switch 0x80 ends
  // up set for a closed bar and cleared for an open one.
  CDlgToolBarBase::SetOpen(mode);
  if (IsOpen())
    GetPublicData()->RemoveSwitches(0x80, 0);
  else
    GetPublicData()->AddSwitches(0x80, 0);
}

BOOL CDlgToolBarRight::PaintBackground(CDC* dc) {
  CRect client;
  GetClientRect(client);
  // Without dock flag 1 only a narrow strip at the right edge is painted, the view covers the rest;
  // without a view nothing would, and old pixels would show through.
  if ((m_dockFlags & 0x0001) || m_view == nullptr || !::IsWindow(AfxHwndOf(m_view))) {
    dc->FillSolidRect(client, BarBackground());
  } else {
    TEXTMETRIC tm{};
    dc->GetTextMetrics(&tm);
    // The strip is one pixel wide and as high as a text line plus 8, but no higher than the client
    // area: a text height of 16 gives 24 pixels.
    const int height = std::min<int>(client.Height(), tm.tmHeight + 8);
    dc->FillSolidRect(client.right - 1, client.bottom - height, 1, height, BarBackground());
  }
  // The separator is one pixel thick and lies on the side facing away from the docked edge: a bar
  // docked at the right has it at its left.
  CRect line = client;
  if (m_dockFlags & BAR_DOCK_TOP)
    line.top = line.bottom - 1;
  else if (m_dockFlags & BAR_DOCK_LEFT)
    line.left = line.right - 1;
  else if (m_dockFlags & BAR_DOCK_RIGHT)
    line.right = line.left + 1;
  else if (m_dockFlags & BAR_DOCK_BOTTOM)
    line.bottom = line.top + 1;
  dc->FillSolidRect(line, ::GetSysColor(COLOR_BTNSHADOW));
  return TRUE;
}

// Mode 0 yields a square in the lower right corner and no cursor: width 10 in a client area of 226
// by 200 gives (216, 190) to (226, 200). Other modes are left to the base class.
HCURSOR CDlgToolBarRight::GetEdge(CRect& rect, int width, int mode) {
  if (mode == 0) {
    GetClientRect(rect);
    rect.left = rect.right - width;
    rect.top = rect.bottom - width;
    return nullptr;
  }
  return CDlgToolBarBase::GetEdge(rect, width, mode);
}

void CDlgToolBarRight::OnPageChanged(int kind, const void*) {
  const WORD key = KeyOf(kind);
  // m_pageKind is a signed SHORT, so 0x8000 is held as -32768; the cast to WORD makes it equal to
  // the key again. A move between pages with the same key changes nothing.
  if (key == (WORD)m_pageKind) return;
  m_pageKind = (SHORT)key;
  const CSize size = GetSizeForPageKind(key);
  // Also taken for a kind without a stored size, since the lookup then returns the current
  // default.
  if (size == m_sizeDefault) return;
  // The outgoing size must be saved before m_sizeDefault is overwritten.
  m_savedWidth = m_sizeDefault.cx;
  m_savedHeight = m_sizeDefault.cy;
  m_sizeDefault = size;
  RelayoutWithParent();
}

void CDlgToolBarRight::OnPageKindChanged(int entering, int kind, const void* code) {
  if (entering == 2) return;  // the view's host learns the page's index kind itself
  CDlgToolBarBase::OnPageKindChanged(entering, kind, code);
  CPublicData* pd = GetPublicData();
  // For these kinds switch 0x80 is set on entering, and on leaving only while 0x20000000 is set.
  if (kind == 3 || kind == 4 || kind == 15) {
    if (entering || pd->TestSwitch(0x20000000)) pd->AddSwitches(0x80, 0);
  } else if (kind == 8 && pd->TestSwitch(0x20000000)) {
    pd->RemoveSwitches(0x80, 0);
  } else if (m_view && ::IsWindow(AfxHwndOf(m_view))) {
    // The tab commands are sent in ascending order until the view answers one with zero.
    for (UINT tab = 40029; tab <= 40035; ++tab)
      if (!m_view->SendMessage(WM_COMMAND, tab, 0)) break;
  }
}

// The hook, when present, takes over the whole destruction of the view; otherwise only its window
// is destroyed. The pointer is then cleared, so a second call does nothing.
void CDlgToolBarRight::DestroyChild() {
  if (m_view) {
    if (GetBarServices().destroyRightView)
      GetBarServices().destroyRightView(m_view);
    else if (::IsWindow(AfxHwndOf(m_view)))
      m_view->DestroyWindow();
    m_view = nullptr;
  }
}

// ---- status bar ----

CDlgToolBarStatus::CDlgToolBarStatus() {
  const int h = StatusToolBarHeight();
  m_sizeDefault = CSize(20, h);
  m_savedWidth = 20;
  m_savedHeight = h;
  m_topBottomOnly = TRUE;
}

int CDlgToolBarStatus::OnCreate(LPCREATESTRUCT cs) { return CDlgToolBarBase::OnCreate(cs); }

// Constructing CPaintDC validates the update region, which stops further WM_PAINT messages; the
// bar itself draws nothing.
void CDlgToolBarStatus::OnPaint() { CPaintDC dc(this); }

// The owner's pointer is filled in here and reset by DestroyChild, so the variable it refers to
// must live until then. The status window is created once and returned again by later calls; when
// its creation fails the result is null.
CQvStatusWnd* CDlgToolBarStatus::CreateStatusWindow(CQvStatusWnd** owner) {
  m_owner = owner;
  CreateInfoView(2);
  if (m_status == nullptr) {
    m_status = new CQvStatusWnd(1);
    if (!m_status->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 93, 17), this, 1001)) {
      delete m_status;
      m_status = nullptr;
    }
  }
  if (m_owner) *m_owner = m_status;
  LayoutChild();
  return m_status;
}

CWnd* CDlgToolBarStatus::CreateInfoView(int mode) {
  if (mode != 2) return nullptr;
  // A view that already exists is returned before the settings are read, so a later change of the
  // setting does not remove it.
  if (m_infoView) return m_infoView;
  const CString file = FilterMenuPath();
  if (::GetPrivateProfileInt("选项", kHyperKey, 0, file) == 0) return nullptr;
  char url[1024] = {};
  ::GetPrivateProfileString("选项", "是否使用超文本状态条_资讯浏览_URL", "", url, sizeof url, file);
  if (GetBarServices().createInfoView) m_infoView = GetBarServices().createInfoView(this, url);
  // With this setting at 0 the bar starts at 20 pixels, which is just the status row and leaves
  // the view no height.
  if (m_infoView && ::GetPrivateProfileInt("选项", "是否使用超文本状态条_资讯浏览_MAX", 1, file) == 0)
    m_sizeDefault.cy = 20;
  LayoutChild();
  return m_infoView;
}

void CDlgToolBarStatus::ShowInfoMessage(int messageId) {
  if (m_infoView == nullptr || GetBarServices().setInfoViewText == nullptr) return;
  char url[1024] = {};
  ::GetPrivateProfileString("选项", "是否使用超文本状态条_资讯浏览_URL", "", url, sizeof url, FilterMenuPath());
  CString text = url, id;
  id.Format("%d", messageId);
  // Each %msgid% in the configured address is replaced by the number, so "id=%msgid%" with 57
  // becomes "id=57".
  text.Replace("%msgid%", id);
  GetBarServices().setInfoViewText(m_infoView, text);
}

void CDlgToolBarStatus::LayoutChild() {
  CRect client;
  GetClientRect(client);
  CRect status = client;
  if (m_infoView && ::IsWindow(AfxHwndOf(m_infoView))) {
    CRect info = client;
    // The view gets all but the lowest 20 pixels: at a height of 80 it covers 0 to 60 and the
    // status row 60 to 80, which the inflation below widens to 57 to 83. The lower bound keeps the
    // rectangle from turning over when the bar is less than 20 high.
    info.bottom = std::max(info.top, client.bottom - 20);
    m_infoView->MoveWindow(info);
    status.top = info.bottom;
  }
  status.InflateRect(0, 3);
  if (m_status && ::IsWindow(AfxHwndOf(m_status))) m_status->MoveWindow(status);
}

void CDlgToolBarStatus::DestroyChild() {
  // The outside pointer is cleared before the window is deleted, so its holder is not left with a
  // dead address.
  if (m_owner) *m_owner = nullptr;
  m_owner = nullptr;
  if (m_status) {
    if (::IsWindow(AfxHwndOf(m_status))) m_status->DestroyWindow();
    delete m_status;
    m_status = nullptr;
  }
  if (m_infoView) {
    if (::IsWindow(AfxHwndOf(m_infoView))) m_infoView->DestroyWindow();
    m_infoView = nullptr;
  }
}

// ---- page bar ----

CDlgToolBarPage::CDlgToolBarPage() {
  m_sizeDefault = CSize(20, 20);
  m_savedWidth = m_savedHeight = 20;
}

CWnd* CDlgToolBarPage::CreateTabStrip() {
  if (m_tabStrip == nullptr && GetBarServices().createTabStrip) m_tabStrip = GetBarServices().createTabStrip(this);
  return m_tabStrip;
}

void CDlgToolBarPage::LayoutChild() {
  if (m_tabStrip == nullptr || !::IsWindow(AfxHwndOf(m_tabStrip))) return;
  CRect child;
  GetEdge(child, 1, 2);
  // The strip is made to reach 2 pixels above and 3 below the edge rectangle.
  child.top -= 2;
  child.bottom += 3;
  m_tabStrip->MoveWindow(child);
}

LRESULT CDlgToolBarPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // These message numbers are variables, not constants, so they cannot be switch cases. They are
  // handed on to the parent frame, whose result goes back to the sender.
  if (message == g_nMsgChangeActiveTab || message == g_nMsgRButtonUpActiveTab) {
    CFrameWnd* frame = GetParentFrame();
    return frame && ::IsWindow(frame->m_hWnd) ? frame->SendMessage(message, wParam, lParam) : 0;
  }
  return CDlgToolBarBase::WindowProc(message, wParam, lParam);
}

void CDlgToolBarPage::DestroyChild() {
  if (m_tabStrip) {
    if (::IsWindow(AfxHwndOf(m_tabStrip))) m_tabStrip->DestroyWindow();
    // The bar owns the strip object, so the strip's class must not delete itself when its window
    // goes.
    delete m_tabStrip;
    m_tabStrip = nullptr;
  }
}

// ---- factory ----

CDlgToolBarBase* GetOrCreateToolBar(CMapWordToPtr* map, CFrameWnd* frame, void* argument, WORD id) {
  if (map == nullptr || frame == nullptr) return nullptr;
  if (CDlgToolBarBase* bar = LookupWordMapPtr(map, id)) {
    if (::IsWindow(AfxHwndOf(bar))) return bar;
    // An entry whose window is gone is of no use; it leaves the map and a fresh bar is built
    // below.
    RemoveToolBarFromMap(map, id, TRUE);
  }
  CDlgToolBarBase* bar = nullptr;
  UINT style = 0;
  switch (id) {
    case BAR_ID_RIGHT: bar = new CDlgToolBarRight, style = 0x4108; break;
    case BAR_ID_MAIN: bar = new CDlgToolBarMain, style = 0x1400; break;
    case BAR_ID_STATUS:
    case BAR_ID_STATUS2: bar = new CDlgToolBarStatus, style = 0x8200; break;
    case BAR_ID_PAGE: bar = new CDlgToolBarPage, style = 0x8200; break;
    default: return nullptr;  // the information bars are made by their own owners
  }
  // On failure CreateTableBar has already deleted the bar, so it must not be touched here, and the
  // map stays unchanged.
  if (!CreateTableBar(bar, frame, style, id)) return nullptr;
  // For the right-hand bar the argument is the address of a CWnd pointer that receives the view,
  // which may be null.
  if (id == BAR_ID_RIGHT && argument) *(CWnd**)argument = ((CDlgToolBarRight*)bar)->GetView();
  if (id == BAR_ID_PAGE) ((CDlgToolBarPage*)bar)->CreateTabStrip();
  map->SetAt(id, bar);
  // Layout comes last because the tab strip has to exist before it can be placed.
  bar->LayoutChild();
  return bar;
}

// Takes over the bar: after FALSE the object is deleted and the caller's pointer is invalid.
BOOL CreateTableBar(CDlgToolBarBase* bar, CFrameWnd* frame, UINT style, WORD id) {
  // The bar id is the control id too, so the frame's bar layout (ids 0..0xFFFF) places the bar.
  if (!bar || !frame || !bar->Create(frame, IDD_TOOLBAR_EMPTY, style, id)) {
    delete bar;
    return FALSE;
  }
  // The bar leaves the frame's own control bar list; GetOrCreateToolBar keeps track of it in the
  // map.
  frame->RemoveControlBar(bar);
  return TRUE;
}

CDlgToolBarStatus* CreateMainFrameStatusBar(CFrameWnd* frame, CMapWordToPtr* map) {
  auto* bar = (CDlgToolBarStatus*)GetOrCreateToolBar(map, frame, nullptr, BAR_ID_STATUS);
  // Only a bar without a status window gets this call, since a repeat with a null owner would drop
  // the owner pointer set earlier.
  if (bar && bar->GetStatusWindow() == nullptr) bar->CreateStatusWindow(nullptr);
  return bar;
}

void RegisterMainFrameBars() {
  GetToolBarDialogLink().createToolBarDialog = [](CMainFrame* frame, WORD barId) -> CWnd* {
    if (frame == nullptr) return nullptr;
    // The status bar needs this separate path because the factory alone would return it without
    // its status window.
    if (barId == BAR_ID_STATUS) return CreateMainFrameStatusBar(frame, &frame->GetBarTable());
    // The information-tree bar is a table bar of its own kind (资讯树, the title bar's 资讯 button).
    if (barId == BAR_ID_INFO_TREE) return CDlgToolBarInfoTree::CreateInfoTreeBar(frame, &frame->GetBarTable());
    return GetOrCreateToolBar(&frame->GetBarTable(), frame, nullptr, barId);
  };
  GetToolBarDialogLink().releaseToolBarDialog = [](CWnd* bar) {
    CDlgToolBarBase* b = dynamic_cast<CDlgToolBarBase*>(bar);
    if (b == nullptr) {
      // The table bars of their own kind (the information tree, the order bar) go with the frame too.
      if (auto* table = dynamic_cast<CControlBar*>(bar)) {
        // The flag is read before DestroyWindow, as a self-deleting bar no longer exists
        // afterwards; deleting it again would free it twice.
        const bool selfDeleting = table->m_bAutoDelete != FALSE;
        if (::IsWindow(AfxHwndOf(table))) table->DestroyWindow();
        if (!selfDeleting) delete table;
      }
      return;
    }
    if (::IsWindow(AfxHwndOf(b))) {
      // The children go first, so that the bar's own cleanup frees their objects and resets
      // pointers to them while the windows still exist.
      b->DestroyChild();
      b->DestroyWindow();
    }
    delete b;
  };
  GetStatusStripLink().setConnectionProgress = [](float value) {
    // Progress reported while there is no status window is dropped.
    if (CQvStatusWnd* status = GetStatusWindow()) status->SetProgress(value);
  };
  BarServices& s = GetBarServices();
  // The hooks below are set only when still empty, so one installed earlier stays in force.
  if (s.activeChildFrame == nullptr) s.activeChildFrame = []() -> CWnd* { return GetActiveChildFrame(); };
  if (s.barMapOf == nullptr)
    s.barMapOf = [](CWnd* frame) -> CMapWordToPtr* {
      // Only the main frame has a bar table here; another frame gets null.
      CMainFrame* main = GetMainFrame();
      return main && frame == main ? &main->GetBarTable() : nullptr;
    };
}
