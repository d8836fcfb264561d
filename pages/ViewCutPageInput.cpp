// How a page view turns mouse and keys into actions on its chart page, its table window and its
// page frame.
#include "chartbase/PublicData.h"
#include "foundation/IniAccess.h"
#include "globals/Messages.h"
#include "grid/ctrl/QvGridCtrl.h"
#include "pages/CutPageBox.h"
#include "pages/PageFrameLink.h"
#include "pages/PageMenus.h"
#include "pages/PageSettings.h"
#include "pages/PageTable.h"
#include "pages/ViewCutPage.h"

#include "chartbase/QvDrawObj.h"

namespace {

// Wheel messages a view passes to another carry this mark so they are not passed on again.
constexpr UINT kForwardedWheel = 0xF000;

}  // namespace

void CViewCutPage::OnLButtonDown(UINT flags, CPoint point) {
  if (!GetPageFrame()) return;
  if (IsTablePage()) {
    if (CPageTable* table = GetPageTable(m_pTableWnd))
      if (CWnd* grid = table->GetTableGrid()) grid->SendMessage(WM_LBUTTONDOWN, flags, MAKELPARAM(point.x, point.y));
    return;
  }
  CQvBaseView::OnLButtonDown(flags, point);
  CPoint logical = point;
  DPtoLP(&logical);
  g_pHotView = this;
  if (CCutBase* page = GetCurrentPane())
    if (page->OnLButtonDown(flags, logical.x, logical.y, nullptr)) return;
  SetFocus();
}

void CViewCutPage::EndTrackRect(UINT flags, CPoint point) {
  CQvBaseView::EndTrackRect(flags, point);
  CPoint logical = point;
  DPtoLP(&logical);
  if (CCutBase* page = GetCurrentPane()) page->OnLButtonUp(flags, logical.x, logical.y, nullptr);
}

int CViewCutPage::OnLButtonDblClk(UINT flags, CPoint point) {
  CPoint logical = point;
  DPtoLP(&logical);
  if (CCutBase* page = GetCurrentPane())
    if (int answer = page->OnLButtonDblClk(flags, logical.x, logical.y, nullptr)) return answer;
  return IsKindOfClassName(this, "CViewRight");
}

void CViewCutPage::OnRButtonUp(UINT flags, CPoint point) {
  g_pHotView = this;
  // In context-help mode the release asks the main window for help and ends the mode.
  CPublicData* settings = GetPublicData();
  if (settings && settings->TestSwitch(kContextHelpSwitch)) {
    if (CWnd* main = AfxGetMainWnd()) main->SendMessage(WM_COMMAND, 57669, 0);
    settings->RemoveSwitches(kContextHelpSwitch, 0);
    return;
  }
  if (TestStyle(0x10000)) return;
  CPoint logical = point;
  DPtoLP(&logical);
  // The page takes the release first; what it leaves shows the menu of the view.
  const int taken = GetCurrentPane() ? GetCurrentPane()->OnRButtonUp(flags, logical.x, logical.y, this, 0) : 0;
  if (taken) return;
  if (IsEmptyBox())
    OnTableContextMenu(flags, point.x, point.y);
  else
    OnChartContextMenu(flags, point.x, point.y, taken);
}

BOOL CViewCutPage::RouteMouseWheel(UINT flags, short delta, CPoint point) {
  if ((flags & kForwardedWheel) == kForwardedWheel) {
    flags &= 0xFFF;
  } else {
    CWnd* under = CWnd::FromHandle(::WindowFromPoint(point));
    CViewCutPage* other = DYNAMIC_DOWNCAST(CViewCutPage, under);
    if (other && other != this) {
      other->PostMessage(WM_MOUSEWHEEL, MAKEWPARAM(flags | kForwardedWheel, delta), MAKELPARAM(point.x, point.y));
      return TRUE;
    }
  }
  const int notches = delta / -120;
  const int kind = GetPageKind();
  if ((kind >= 3 && kind <= 9) || kind == 17) {
    // Turning away from the user pages up, towards the user pages down.
    for (int i = 0; i < abs(notches); i++) PostMessage(WM_KEYDOWN, notches < 0 ? VK_PRIOR : VK_NEXT, 0);
    return TRUE;
  }
  if (IsTablePage()) {
    CPageTable* table = GetPageTable(m_pTableWnd);
    CWnd* grid = table ? table->GetTableGrid() : nullptr;
    if (grid) {
      grid->SetFocus();
      for (int i = 0; i < abs(notches); i++) grid->PostMessage(WM_KEYDOWN, notches < 0 ? VK_UP : VK_DOWN, 0);
    }
  }
  return TRUE;
}

int CViewCutPage::HandleViewKey(UINT key, UINT repeat, UINT flags) {
  CCutBase* page = GetCurrentPane();
  if (!page) return 0;
  if (int answer = CQvBaseView::KeyToObjects(key, repeat, flags)) return answer;
  return page->OnKeyInput(key, repeat, flags);
}

int CViewCutPage::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  CFrameWnd* frame = GetPageFrame();
  CPageFrameLink* link = GetPageFrameLink(frame);
  CViewCutPage* main = link ? DYNAMIC_DOWNCAST(CViewCutPage, link->GetCutPageView()) : nullptr;
  if (!main || !::IsWindow(main->m_hWnd)) return 0;
  const int mainKind = main->GetPageKind();
  if ((mainKind == 1 || mainKind == 2 || main->IsTablePage()) && main->IsTablePage()) {
    if ((DWORD)((flags << 16) | repeat) == 0x1000 && key == VK_F10) {
      // The frame's 个股资料 (a report row's F10): the company information of the row's stock.
      CPageTable* table = GetPageTable(main->m_pTableWnd);
      auto* grid = table ? dynamic_cast<CQvGridCtrl*>(table->GetTableGrid()) : nullptr;
      if (CStockInfo* stock = grid ? grid->GetFocusStock() : nullptr) main->OpenCompanyInfoPage(stock);
      return 1;
    }
    if ((DWORD)((flags << 16) | repeat) != 0x1000) {
      CPageTable* table = GetPageTable(main->m_pTableWnd);
      if (CWnd* grid = table ? table->GetTableGrid() : nullptr) {
        grid->SetFocus();
        grid->SendMessage(WM_KEYDOWN, key, MAKELPARAM(repeat, flags));
      }
    }
    return 1;
  }
  const BOOL ctrl = ::GetKeyState(VK_CONTROL) < 0;
  const BOOL shift = ::GetKeyState(VK_SHIFT) < 0;
  if ((key == VK_F1 && (ctrl || shift)) || (key == VK_F2 && ctrl)) {
    frame->SendMessage(WM_KEYDOWN, key, (LPARAM)this);
    return 1;
  }
  switch (key) {
    case VK_INSERT:
      frame->SendMessage(WM_COMMAND, 29997, 0);
      return 1;
    case VK_F12:
      frame->SendMessage(WM_COMMAND, 28912, 0);  // 交易
      return 1;
    case VK_F10:
      // The company information of the page's stock (its action answers for itself).
      main->OnHotKeyAction8(0);
      return 1;
    default:
      break;
  }
  if (key == VK_ESCAPE) {
    // In the pan mode Escape belongs to the chart page.
    if (!TestStyle(HOSTSTYLE_HAND)) return OnEscape(1);
  }
  if (key != VK_ESCAPE && main->HandleViewKey(key, repeat, flags)) return 1;
  return key == VK_F10 ? 1 : 0;
}

void CViewCutPage::OnPageRangeCommand(UINT id) {
  if (CCutBase* page = GetCurrentPane()) page->ForwardToChildren(id, 0);
}

void CViewCutPage::OnUpdateDetailCommand(UINT, CCmdUI* pCmdUI) {
  if (GetItem()->category == 144 && (pCmdUI->m_nID == 28402 || pCmdUI->m_nID == 28407)) pCmdUI->Enable(FALSE);
}

int CViewCutPage::ForwardToPage(INT_PTR a, INT_PTR b, INT_PTR c, INT_PTR d) {
  if (d == 0) return 0;
  if (CCutBase* page = GetCurrentPane()) return page->ForwardToOwner((WPARAM)a, (LPARAM)b);
  (void)c;
  return 0;
}

int CViewCutPage::GetF10Command() {
  switch (GetItem()->category) {
    case 36: case 105:
      return 30863;
    case 96: case 113: case 115:
      return 30864;
    case 130: case 131: case 132: case 134: case 135: case 136: case 137: case 144: case 153: case 272:
      return 30862;
    default:
      return -1;
  }
}

// ---- mouse moves, figure commands and export

void CViewCutPage::OnMouseMove(UINT flags, CPoint point) {
  if (point == m_ptLastMouse) return;
  CQvBaseView::OnMouseMove(flags, point);
  CPoint logical = point;
  DPtoLP(&logical);
  CCutBase* page = GetCurrentPane();
  if (flags != MK_LBUTTON) {
    CPublicData* settings = GetPublicData();
    if (settings && settings->TestSwitch(kContextHelpSwitch)) {
      ::SetCursor(::LoadCursor(nullptr, IDC_HELP));
      return;
    }
  }
  if (!page || GetPaneList()->IsEmpty()) return;
  CPageFrameLink* link = GetPageFrameLink(GetPageFrame());
  if (link && link->GetCurrentView() == this) page->OnMouseHover(flags, logical.x, logical.y);
  page->OnMouseMove(flags, logical.x, logical.y, this);
}

void CViewCutPage::OnBrokerNameCommand(UINT id) {
  if (!IsLinkedView()) return;
  if (CCutBase* page = GetCurrentPane()) page->ForwardToChildren(id, 0);
}

void CViewCutPage::OnFrameFigureCommand(UINT id) {
  CFrameWnd* frame = ::GetActivePageFrameWnd();
  if (!frame) return;
  if (id == 28826) {
    frame->SendMessage(WM_COMMAND, 30849, 0);
    return;
  }
  // The innermost view of the frame's chain of current views.
  CPageFrameLink* link = GetPageFrameLink(frame);
  auto* view = dynamic_cast<CViewCutPage*>(link ? link->GetCurrentView() : nullptr);
  if (!view) view = this;
  if (CCutBase* page = view->GetCurrentPane()) page->ForwardToChildren(id, 0);
}

void CViewCutPage::OnIndicatorGroupCommand(UINT id) {
  CStringArray names;
  ReadIndicatorGroupNames(names);
  const int index = (int)id - 28858;
  if (index < 0 || index >= names.GetSize()) return;
  if (CFrameWnd* frame = ::GetActivePageFrameWnd())
    frame->SendMessage(g_nMsgCompileData, 4102, (LPARAM)(LPCSTR)names[index]);
}

void CViewCutPage::ExportData() {
  auto run = GetPageLayerServices().runExportDialog;
  CString path;
  int kind = 0;
  if (!run || !run(7, this, &path, &kind) || path.IsEmpty()) return;
  CString question;
  if (::GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES)
    question.Format("确定输出文件到：%s吗？", (LPCSTR)path);
  else
    question.Format("文件：%s已存在，确定要覆盖吗？", (LPCSTR)path);
  if (::MessageBox(m_hWnd, question, "确认提示", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  if (IsTablePage()) {
    if (CPageTable* table = GetPageTable(m_pTableWnd)) table->ExportTable(path, kind, GetParent());
    return;
  }
  CCutBase* page = GetCurrentPane();
  if (!page) return;
  if (kind == 2)
    ExportPage(path, GetParent());
  else
    page->Export(path, kind, GetParent());
}

int CViewCutPage::OnEscape(int) {
  if (m_pPageBox && ::IsWindow(m_pPageBox->m_hWnd) && m_pPageBox->IsWindowVisible()) {
    m_pPageBox->Show(FALSE);
    return 1;
  }
  CFrameWnd* frame = GetPageFrame();
  CWnd* client = frame ? frame->GetParent() : nullptr;
  if (!client || !frame->IsKindOf(RUNTIME_CLASS(CMDIChildWnd))) return 0;
  client->SendMessage(WM_MDINEXT, (WPARAM)frame->m_hWnd, 0);
  CFrameWnd* next = ::GetActivePageFrameWnd();
  if (!next || next == frame) return 1;
  if (CPageFrameLink* link = GetPageFrameLink(next)) {
    if (auto* view = DYNAMIC_DOWNCAST(CViewCutPage, link->GetCutPageView())) view->RecalcLayout(CRect(0, 0, 0, 0), -1);
    link->RefreshRequests();
  }
  return 1;
}
