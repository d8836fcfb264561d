#include "pages/SuperTitle.h"

#include "chartbase/MainDataObject.h"
#include "market/MarketType.h"
#include "market/Records.h"
#include "pages/PageFrameLink.h"
#include "win32/Dialogs.h"

#include <iterator>

IMPLEMENT_DYNAMIC(CSuperTitle, CTevBaseDialog)

BEGIN_MESSAGE_MAP(CSuperTitle, CTevBaseDialog)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_MOUSEMOVE()
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

namespace {

using platform::DialogItem;
using platform::DialogTemplate;

constexpr DWORD kBar = WS_CHILD | DS_SETFONT;
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP;

const DialogItem kTitleItems[] = {
    {WC_STATIC, IDC_TITLE_AREA, 144, 1, 115, 15, SS_LEFT, ""},
};
const DialogItem kReportTitleItems[] = {
    {WC_STATIC, IDC_TITLE_TIP1, 0, 2, 81, 8, SS_LEFT, ""},
    {WC_STATIC, IDC_TITLE_TIP2, 83, 2, 190, 8, SS_LEFT, ""},
    {WC_STATIC, IDC_TITLE_TIP3, 275, 2, 182, 8, SS_LEFT, ""},
    {WC_BUTTON, 10220, 460, 1, 26, 13, kButton, "市场"},
    {WC_BUTTON, 10222, 487, 1, 26, 13, kButton, "日期"},
    {WC_BUTTON, 10224, 514, 1, 26, 13, kButton, "添加"},
    {WC_BUTTON, 10228, 541, 1, 38, 13, kButton, "更改指标"},
    {WC_BUTTON, 10229, 580, 1, 22, 13, kButton, "基准"},
    {WC_BUTTON, 10237, 603, 1, 22, 13, kButton, "选股"},
    {WC_BUTTON, 10095, 626, 1, 26, 13, kButton, "分类"},
};

void RegisterTitleTemplates() {
  static bool done = false;
  if (done) return;
  done = true;
  static const DialogTemplate templates[] = {
      {IDD_SUPERTITLE, kBar, 0, 0, 260, 16, "", kTitleItems, (int)std::size(kTitleItems), "宋体", 9},
      {IDD_SUPERTITLE_REPORT, kBar, 0, 0, 652, 15, "", kReportTitleItems, (int)std::size(kReportTitleItems), "宋体", 9},
  };
  platform::RegisterDialogTemplates(templates);
}

}  // namespace

TitleLook& GetTitleLook() {
  static TitleLook look;
  return look;
}

CSuperTitle::CSuperTitle(CWnd* owner, UINT templateId, WORD flags)
    : CTevBaseDialog(templateId, owner), m_wFlags(flags), m_pOwner(owner) {
  RegisterTitleTemplates();
  m_background.CreateSolidBrush(GetTitleLook().background);
  // Floating bars are not made by the owners of this program: every bar is docked.
  if (Create(templateId, owner)) CWnd::ShowWindow(SW_SHOW);
}

CSuperTitle::~CSuperTitle() {
  if (m_hWnd) DestroyWindow();
}

BOOL CSuperTitle::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  CClientDC dc(this);
  CFont* old = dc.SelectObject(TitleFont());
  const int height = dc.GetTextExtent("A").cy * 2;
  dc.SelectObject(old);
  CRect window;
  GetWindowRect(&window);
  SetWindowPos(nullptr, 0, 0, window.Width(), height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The title area only marks where the title goes; painted, it would cover the title.
  if (CWnd* area = GetDlgItem(IDC_TITLE_AREA)) area->ShowWindow(SW_HIDE);
  m_tipControls.RemoveAll();
  m_tipControls.Add(IDC_TITLE_TIP1);
  m_tipControls.Add(IDC_TITLE_TIP3);
  m_tipControls.Add(IDC_TITLE_TIP2);
  return TRUE;
}

CFont* CSuperTitle::TitleFont() {
  return GetTitleLook().font ? CFont::FromHandle(GetTitleLook().font) : GetFont();
}

void CSuperTitle::GetTitleRect(RECT* rect, int* runningHeight) {
  GetClientRect(rect);
  if (m_wFlags & TITLE_FLOATING)
    rect->bottom = rect->top + 22;
  else if (runningHeight)
    *runningHeight += rect->bottom - rect->top;
}

void CSuperTitle::SetItemText(UINT id, LPCSTR text) {
  if (CWnd* item = GetDlgItem(id)) item->SetWindowText(text);
}

void CSuperTitle::SetTitle(LPCSTR text, const CodeInfo* code) {
  // Only a stock of this code: the default stock would title the bar with another name.
  CStockInfo* stock = code ? FindStockInfo(code, 0) : nullptr;
  if (stock)
    m_strTitle.Format("%s[%s]-%s", (LPCSTR)stock->GetName(), (LPCSTR)GetCodeText(code), text);
  else
    m_strTitle = text;
  Invalidate();
}

int CSuperTitle::ShowItem(UINT id, int showCommand) {
  CWnd* item = GetDlgItem(id);
  if (!item) return 0;
  item->ShowWindow(showCommand);
  return 1;
}

void CSuperTitle::SetItemWidth(UINT id, int width) {
  CWnd* item = GetDlgItem(id);
  if (!item) return;
  CRect rect;
  item->GetWindowRect(&rect);
  item->SetWindowPos(nullptr, 0, 0, width, rect.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CSuperTitle::ShowExclusive(int page) {
  m_nToolbarPage = page;
  if (IsWindowVisible()) CWnd::ShowWindow(SW_HIDE);
}

void CSuperTitle::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, GetTitleLook().background);
  if (m_strTitle.IsEmpty()) return;
  CRect title = client;
  if (!(m_wFlags & TITLE_DOCKED_LEFT))
    if (CWnd* area = GetDlgItem(IDC_TITLE_AREA)) {
      CRect place;
      area->GetWindowRect(&place);
      ScreenToClient(&place);
      title.left = place.left;
      if (m_wFlags & TITLE_LIMITED) title.right = place.right;
    }
  CFont* old = dc.SelectObject(TitleFont());
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(GetTitleLook().text);
  dc.DrawText(m_strTitle, &title, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  dc.SelectObject(old);
}

HBRUSH CSuperTitle::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (nCtlColor != CTLCOLOR_STATIC) return CTevBaseDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  pDC->SetTextColor(GetTitleLook().text);
  pDC->SetBkMode(TRANSPARENT);
  return (HBRUSH)m_background.GetSafeHandle();
}

void CSuperTitle::OnMouseMove(UINT, CPoint) {
  Default();
  ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
}

BOOL CSuperTitle::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CWnd* parent = GetParent())
    if (nCode == CN_COMMAND && parent->SendMessage(WM_USER + 10, nID, 0)) return TRUE;
  return CTevBaseDialog::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CSuperTitle::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message >= WM_KEYDOWN && pMsg->message <= WM_KEYLAST) {
    CFrameWnd* frame = GetActivePageFrameWnd();
    CPageFrameLink* link = GetPageFrameLink(frame);
    if (CView* view = link ? link->GetCutPageView() : nullptr) {
      frame->SetActiveView(view, TRUE);
      view->SetFocus();
      view->SendMessage(pMsg->message, pMsg->wParam, pMsg->lParam);
      return TRUE;
    }
  }
  return CTevBaseDialog::PreTranslateMessage(pMsg);
}

void UpdateMenuItemsUI(CMenu* menu, CCmdTarget* target, BOOL recursive) {
  if (!menu || !target) return;
  const int count = menu->GetMenuItemCount();
  for (int i = recursive ? 0 : count - 1; i < count; i++) {
    if (i < 0) continue;
    CMenu* sub = menu->GetSubMenu(i);
    if (sub) {
      if (recursive) UpdateMenuItemsUI(sub, target, TRUE);
      continue;
    }
    const UINT id = menu->GetMenuItemID(i);
    if (id == 0) continue;
    CCmdUI state;
    state.m_nID = id;
    state.m_nIndex = (UINT)i;
    state.m_pMenu = menu;
    state.m_nIndexMax = (UINT)count;
    state.DoUpdate(target, TRUE);
  }
}
