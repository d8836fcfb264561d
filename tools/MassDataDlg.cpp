/*
 * Shows the large-order window: a grid of orders above two fields that bound the order size.
 * OnInitDialog makes the grid by class name and keeps two pointers to that one object, one as a
 * table and one as the owner of the bounds. The bounds in force are the pair inside the grid;
 * m_lower and m_upper only carry the text of the fields to and from it. OnApply checks them,
 * stores them in the pair and the profile and has the grid ask again. Without a grid the window
 * still opens, but applying does nothing.
 */
#include "tools/MassDataDlg.h"

#include <algorithm>

#include "grid/table/QvGridTable.h"
#include "mfc/DataExchange.h"
#include "uikit/TevMessageBox.h"
#include "win32/Dialogs.h"

namespace {

using platform::DialogItem;
using platform::DialogTemplate;

constexpr DWORD kMassWindow = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_CENTER;
constexpr DWORD kMassDigits = ES_AUTOHSCROLL | ES_NUMBER | WS_BORDER | WS_TABSTOP;

const DialogItem kMassDataItems[] = {
    {WC_BUTTON, -1, 6, 184, 300, 30, BS_GROUPBOX, "大单级别(单位:百手):"},
    {WC_STATIC, -1, 12, 198, 34, 8, SS_LEFT, "大于等于"},
    {WC_EDIT, IDC_MASS_LOWER, 48, 196, 40, 12, kMassDigits, ""},
    {WC_STATIC, -1, 92, 198, 52, 8, SS_LEFT, "(百手)且小于"},
    {WC_EDIT, IDC_MASS_UPPER, 146, 196, 40, 12, kMassDigits, ""},
    {WC_STATIC, -1, 190, 198, 70, 8, SS_LEFT, "(百手)的所有大单"},
    {WC_BUTTON, IDC_MASS_DATA_APPLY, 186, 220, 56, 14, WS_TABSTOP, "应用(&A)"},
    {WC_BUTTON, IDOK, 250, 220, 56, 14, WS_TABSTOP, "关闭"},
};

const DialogTemplate kMassDataTemplates[] = {
    {IDD_MASS_DATA, kMassWindow, 0, 0, 312, 240, "大单", kMassDataItems,
     (int)(sizeof kMassDataItems / sizeof kMassDataItems[0]), "宋体", 9},
};

UINT RegisterMassDataTemplate() {
  static const bool registered = (platform::RegisterDialogTemplates(kMassDataTemplates), true);
  (void)registered;
  return IDD_MASS_DATA;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgMassData, CTevBaseDialog)
  ON_BN_CLICKED(IDC_MASS_DATA_APPLY, OnApplyButton)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgMassData::CDlgMassData(CWnd* parent, CTevBaseDialog** holder) : CTevBaseDialog(RegisterMassDataTemplate(), parent) {
  m_ppOwnerSlot = holder;
}

void CDlgMassData::DoDataExchange(CDataExchange* pDX) {
  CTevBaseDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_MASS_LOWER, m_lower);
  DDX_Text(pDX, IDC_MASS_UPPER, m_upper);
}

BOOL CDlgMassData::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  // The grid is the right panel's; a terminal without that folder has no grid to show.
  CRuntimeClass* type = CRuntimeClass::FromName(kMassGridClass);
  CObject* made = type ? type->CreateObject() : nullptr;
  // Both casts look at the same object, so it must be a table and also implement CMassClassGrid.
  // If either fails, the object is deleted and both members stay null, which the other methods
  // test for.
  auto* grid = dynamic_cast<CQvGridTable*>(made);
  auto* classes = dynamic_cast<CMassClassGrid*>(made);
  if (!grid || !classes) {
    delete made;
    return TRUE;
  }
  if (!grid->Create(CRect(0, 0, 0, 0), this, IDC_MASS_DATA_GRID, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP)) {
    delete grid;
    return TRUE;
  }
  m_pGrid = grid;
  m_pClasses = classes;
  LayoutGrid();
  CQvGridCreateParam param = CQvGridCreateParam::FromColumnSet();
  m_pGrid->Initialize(&param);
  m_pClasses->SendClassRequests();
  ShowGridPair();
  m_pGrid->SetFocus();
  // FALSE tells the dialog manager that the focus was set here; TRUE would let it move the focus
  // to the first control.
  return FALSE;
}

void CDlgMassData::LayoutGrid() {
  CWnd* lower = GetDlgItem(IDC_MASS_LOWER);
  if (!m_pGrid || !lower) return;
  CRect area, edit;
  GetClientRect(&area);
  area.DeflateRect(8, 8);
  lower->GetWindowRect(&edit);
  ScreenToClient(&edit);
  // The grid ends 24 pixels above the lower edit. With the edit at 320 the bottom is 296; in a
  // very low window the maximum keeps the height from going negative.
  area.bottom = std::max(area.top, edit.top - 24);
  m_pGrid->MoveWindow(&area, TRUE);
}

void CDlgMassData::ShowGridPair() {
  if (!m_pClasses) return;
  const SHORT* pair = m_pClasses->GetClassPair();
  m_lower = pair[0];
  m_upper = pair[1];
  UpdateData(FALSE);
}

BOOL CDlgMassData::OnApply() {
  if (!m_pClasses) return FALSE;
  // A refused edit keeps the value last exchanged (the data exchange said why).
  UpdateData(TRUE);
  // This points into the grid, so the assignments below change the pair the grid itself uses. They
  // must come before SendClassRequests, which works with the current pair.
  SHORT* pair = m_pClasses->GetClassPair();
  if (m_lower == pair[0] && m_upper == pair[1]) return FALSE;
  if (LPCSTR refusal = CheckMassClasses(m_lower, m_upper)) {
    TevMessageBox(m_hWnd, refusal, "错误", MB_OK | MB_ICONERROR);
    ShowGridPair();
    return FALSE;
  }
  // The casts lose nothing because the check has held both values to 30000, below the SHORT limit
  // of 32767. A typed 40000 is refused while still an int; cast first it would turn into -25536.
  pair[0] = (SHORT)m_lower;
  pair[1] = (SHORT)m_upper;
  if (CWinApp* app = AfxGetApp()) {
    app->WriteProfileInt("UserData", "MassClassBegin", m_lower);
    app->WriteProfileInt("UserData", "MassClassEnd", m_upper);
  }
  m_pClasses->SendClassRequests();
  m_pGrid->InvalidateGrid();
  return TRUE;
}

BOOL CDlgMassData::PreTranslateMessage(MSG* msg) {
  const HWND lower = ::GetDlgItem(m_hWnd, IDC_MASS_LOWER), upper = ::GetDlgItem(m_hWnd, IDC_MASS_UPPER);
  // The class edits keep their keys (Enter and the arrows stay in the edit).
  if (msg->hwnd && (msg->hwnd == lower || msg->hwnd == upper)) {
    // Enter would press 关闭 through the dialog manager: the edit has it.
    if ((msg->message == WM_KEYDOWN || msg->message == WM_CHAR) && msg->wParam == VK_RETURN) return FALSE;
    return CTevBaseDialog::PreTranslateMessage(msg);
  }
  if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && msg->wParam != VK_ESCAPE && m_pGrid &&
      ::IsWindow(m_pGrid->m_hWnd)) {
    // A key pressed outside the two edits moves the focus to the grid and is offered to it, so the
    // grid can be driven from anywhere in the window.
    if (msg->message == WM_KEYDOWN) {
      m_pGrid->SetFocus();
      return m_pGrid->PreTranslateMessage(msg);
    }
    if (msg->wParam == VK_RETURN) {
      // Once per Enter, on its character: a key-up alone (the Enter that closed a message box
      // over the window) opens nothing.
      if (msg->message == WM_CHAR) m_pClasses->OpenFocusStock();
      return TRUE;
    }
  }
  return CTevBaseDialog::PreTranslateMessage(msg);
}

void CDlgMassData::OnDestroy() {
  // Children go after their parent's WM_DESTROY: the grid is still there to take down.
  if (m_pGrid) {
    // m_pGrid and m_pClasses are one object: it is deleted once and both are cleared, so that
    // later calls find null.
    if (::IsWindow(m_pGrid->m_hWnd)) m_pGrid->DestroyWindow();
    delete m_pGrid;
    m_pGrid = nullptr;
    m_pClasses = nullptr;
  }
  CTevBaseDialog::OnDestroy();
}

CDlgMassData* ShowMassDataWindow(CWnd* view, CTevBaseDialog** holder) {
  if (!holder) return nullptr;
  // A holder whose window is gone counts as empty and a new window is made. The caller must keep
  // nothing but this window in the holder, since it is cast back without a test below.
  if (!*holder || !::IsWindow((*holder)->m_hWnd)) {
    auto* window = new CDlgMassData(view, holder);
    *holder = window;
    if (!window->Create(IDD_MASS_DATA, view)) {
      *holder = nullptr;
      delete window;
      return nullptr;
    }
  }
  auto* window = static_cast<CDlgMassData*>(*holder);
  window->ShowWindow(SW_SHOWNORMAL);
  return window;
}
