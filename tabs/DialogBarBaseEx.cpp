#include "tabs/DialogBarBaseEx.h"

#include "app/DlgToolBars.h"
#include "app/MainFrm.h"
#include "chartbase/PublicData.h"
#include "chartbase/SettingsFiles.h"
#include "foundation/IniAccess.h"
#include "globals/Messages.h"
#include "market/Records.h"
#include "pageframe/HostRoles.h"
#include "pageframe/PageEditPermission.h"
#include "pageframe/QvChildFrame.h"
#include "pages/ViewInfo.h"
#include "tabs/CoolTab.h"
#include "tabs/QvSplitViewBase.h"
#include "tabs/TevSplitViewInfo.h"

namespace {

constexpr char kInfoTabSection[] = "InfoTabPage";
constexpr UINT kInfoTabBarStyle = 0x8208;  // bottom, border on top, sizable
constexpr DWORD kInfoMines = 101, kClassifiedInfo = 96, kWebInfo = 28490;
constexpr int kInfoMinesImage = 29875;
// The profile is the user's: beyond this many keys the rest are not tabs.
constexpr int kMostInfoTabs = 64;

COLORREF InfoBarFrameColor() {
  ColorSetting* item = GetPublicData()->GetColorItem(135);
  return item ? item->color : ::GetSysColor(COLOR_BTNSHADOW);
}

// The page bars of the tabs layer, made for the page frames through their bar role.
class CTabsPageBars : public CPageBarHost {
 public:
  BOOL ToggleInfoTabBar(CQvChildFrame* frame) override {
    if (!frame || !::IsWindow(frame->m_hWnd)) return FALSE;
    auto* bar = dynamic_cast<CDialogBarBaseEx*>(frame->GetPageBar(BAR_ID_INFO_TAB));
    if (bar && ::IsWindow(bar->m_hWnd)) {
      bar->Toggle();
      return TRUE;
    }
    return CDialogBarBaseEx::CreateForFrame(frame) != nullptr;
  }
  HMENU BuildContentMenu() override {
    BuildContentTable();
    CMenu* content = BuildContentPopupMenu();
    if (!content) return nullptr;
    CMenu copy;
    copy.CreatePopupMenu();
    CopyPopupMenu(&copy, content);
    return copy.Detach();
  }
};

}  // namespace

IMPLEMENT_DYNAMIC(CDialogBarBaseEx, CDlgToolBarBase)

BEGIN_MESSAGE_MAP(CDialogBarBaseEx, CDlgToolBarBase)
  ON_REGISTERED_MESSAGE(g_nMsgTevCommData, OnCommData)
  ON_MESSAGE(WM_SETFONT, OnSetFont)
END_MESSAGE_MAP()

CDialogBarBaseEx::CDialogBarBaseEx() {
  m_sizeDefault = CSize(200, 200);
  m_savedWidth = m_savedHeight = 200;
  // The page frame destroys its bars' windows; the bar object goes with its window.
  m_bAutoDelete = TRUE;
}

CDialogBarBaseEx* CDialogBarBaseEx::CreateForFrame(CQvChildFrame* frame) {
  if (!frame) return nullptr;
  auto* bar = new CDialogBarBaseEx;
  // The frame hands answers to the bar it knows: the tabs ask for their titles while the bar is
  // being made, and the answers may come before the making ends.
  frame->SetPageBar(BAR_ID_INFO_TAB, bar);
  if (!CreateTableBar(bar, frame, kInfoTabBarStyle, BAR_ID_INFO_TAB)) {
    frame->SetPageBar(BAR_ID_INFO_TAB, nullptr);
    return nullptr;
  }
  bar->ShowWindow(SW_SHOWNA);
  bar->LayoutChild();
  frame->RecalcLayout();
  return bar;
}

int CDialogBarBaseEx::OnCreate(LPCREATESTRUCT cs) {
  if (CDlgToolBarBase::OnCreate(cs) == -1) return -1;
  CreateInfoTabs();
  return 0;
}

void CDialogBarBaseEx::CreateInfoTabs() {
  auto* view = new CTevSplitViewInfo;
  if (!view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(-800, -600, 0, 0), this, 0, nullptr)) {
    delete view;  // a window that was never made is not deleted by its own ending
    return;
  }
  m_pContent = view;
  CStockInfo* stock = nullptr;
  if (auto* frame = DYNAMIC_DOWNCAST(CQvChildFrame, GetActiveChildFrame())) {
    auto* chart = DYNAMIC_DOWNCAST(CViewCutPage, frame->GetCutPageView());
    view->SetLinkedView(chart);
    if (chart) stock = chart->GetStock();
  }
  const CodeInfo* code = stock ? &stock->m_code : nullptr;
  CViewCutPage* mines = AddInfoTab("信息地雷", kInfoMines, kInfoMinesImage, TRUE, code);
  AddInfoTab("分类资料", kClassifiedInfo, -1, FALSE, code);

  const CString profile = GetProfileIniPath();
  CStringArray keys;
  ReadProfileSectionKeys(kInfoTabSection, keys, profile);
  for (INT_PTR i = 0; i < keys.GetSize() && i < kMostInfoTabs; ++i) {
    CString value;
    if (!ReadProfileString(kInfoTabSection, keys[i], value, profile) || value.IsEmpty()) continue;
    CStringArray parts;
    for (int start = 0;;) {
      const int semicolon = value.Find(';', start);
      parts.Add(value.Mid(start, semicolon < 0 ? value.GetLength() - start : semicolon - start));
      if (semicolon < 0) break;
      start = semicolon + 1;
    }
    if (parts.GetSize() < 2 || atoi(parts[1]) != 3) continue;
    auto* page = DYNAMIC_DOWNCAST(CViewInfo, AddInfoTab(parts[0], kWebInfo, -1, FALSE, code));
    if (!page) continue;
    page->SetInfoKind(0);
    if (parts.GetSize() > 2 && !parts[2].IsEmpty()) page->OpenInfoItem(parts[2], 0);
  }
  if (mines) mines->Redraw();
  LayoutChild();
}

CViewCutPage* CDialogBarBaseEx::AddInfoTab(LPCSTR caption, DWORD id, int image, BOOL activate, const CodeInfo* code) {
  if (!m_pContent) return nullptr;
  CViewCutPage* page = m_pContent->CreatePageWithTab(RUNTIME_CLASS(CViewInfo), caption, activate, image);
  if (!page) return nullptr;
  StockItemInfo target;
  target.category = 80;
  target.flags = id;
  if (code) target.code = *code;
  page->SetItem(&target);
  page->ChangeStock(&target, 1, 1, 0, 0);
  m_pContent->UpdateTabStrip(TABVIEW_STRIP_SHOWN);
  return page;
}

BOOL CDialogBarBaseEx::PaintBackground(CDC* dc) {
  CRect client;
  GetClientRect(client);
  dc->FillSolidRect(client, RGB(0xC0, 0xC0, 0xC0));
  if (client.Height() > 1) dc->Draw3dRect(client, InfoBarFrameColor(), InfoBarFrameColor());
  return TRUE;
}

void CDialogBarBaseEx::DestroyChild() {
  if (!m_pContent) return;
  // The view is a page view: its window's end deletes it.
  if (::IsWindow(m_pContent->m_hWnd)) m_pContent->DestroyWindow();
  m_pContent = nullptr;
}

void CDialogBarBaseEx::LayoutChild() {
  if (!m_pContent || !::IsWindow(m_pContent->m_hWnd)) return;
  CRect child;
  GetEdge(child, 1, 2);
  m_pContent->MoveWindow(child, TRUE);
}

HCURSOR CDialogBarBaseEx::GetEdge(CRect& rect, int width, int mode) {
  if (mode != 0) return CDlgToolBarBase::GetEdge(rect, width, mode);
  GetClientRect(rect);
  rect.left = rect.right - width;
  rect.bottom = rect.top + width;
  return nullptr;
}

void CDialogBarBaseEx::FollowStock(CStockInfo* stock) {
  if (!m_pContent || !::IsWindow(m_pContent->m_hWnd) || !stock) return;
  // The pages take the stock without asking (they drop the old stock's titles); the one shown asks.
  m_pContent->SetTargetStock(stock, 0, 0, nullptr);
  RefreshShownPage();
}

void CDialogBarBaseEx::SetOpen(int mode) {
  CDlgToolBarBase::SetOpen(mode);
  // The chart may have taken another stock while the bar was closed by a road that does not tell
  // the bar (a chart page opened for another stock): opened, the pages take the page's stock.
  auto* frame = DYNAMIC_DOWNCAST(CQvChildFrame, GetParentFrame());
  auto* chart = frame ? DYNAMIC_DOWNCAST(CViewCutPage, frame->GetCutPageView()) : nullptr;
  auto* page = m_pContent && ::IsWindow(m_pContent->m_hWnd) ? DYNAMIC_DOWNCAST(CViewInfo, m_pContent->GetActivePage()) : nullptr;
  CStockInfo* stock = chart ? chart->GetStock() : nullptr;
  if (IsOpen() && stock && page && page->GetStock() != stock) {
    FollowStock(stock);
    return;
  }
  RefreshShownPage();
}

void CDialogBarBaseEx::RefreshShownPage() {
  if (!m_pContent || !::IsWindow(m_pContent->m_hWnd) || !::IsWindow(m_hWnd) || !IsOpen()) return;
  auto* page = DYNAMIC_DOWNCAST(CViewInfo, m_pContent->GetActivePage());
  if (page && page->GetStock()) page->Redraw();
}

LRESULT CDialogBarBaseEx::OnCommData(WPARAM wParam, LPARAM lParam) {
  if (m_pContent && ::IsWindow(m_pContent->m_hWnd)) m_pContent->SendMessage(g_nMsgTevCommData, wParam, lParam);
  return 0;
}

LRESULT CDialogBarBaseEx::OnSetFont(WPARAM, LPARAM) {
  LayoutChild();
  return 0;
}

void BindTabsPageBars() {
  static CTabsPageBars bars;
  BindHost<CPageBarHost>(&bars);
}
