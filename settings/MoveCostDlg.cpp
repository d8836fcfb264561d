/*
 * Lets the user edit two lists of day counts and the spread mode of the cost distribution, one tab
 * for each list. The dialog works directly on the shared settings: each addition, deletion or
 * change of mode goes into them at once, and ApplyAndSave then redraws the active page and saves.
 * AddCostDays and RemoveCostDays keep the ten slots of a list in order, with the used ones first
 * and ascending and -1 in the free ones. FillList relies on that order and stores the slot index
 * in each row, which is how DeleteSelected finds the slot again.
 */
#include "settings/MoveCostDlg.h"

#include <algorithm>
#include <iterator>

#include "chartbase/CostDistribution.h"
#include "chartbase/PublicData.h"
#include "pageframe/HostRoles.h"
#include "pageframe/QvChildFrame.h"
#include "settings/DlgPublicInput.h"
#include "win32/Dialogs.h"

namespace move_cost_detail {

constexpr DWORD kRadio = BS_AUTORADIOBUTTON;
// WS_GROUP on the first radio button and on the tab control bounds the group, so choosing one of
// the two algorithms clears only the other.
const platform::DialogItem kMoveCostItems[] = {
    {WC_BUTTON, -1, 7, 4, 216, 26, BS_GROUPBOX, "当日成本算法"},
    {WC_BUTTON, IDC_COST_EVEN, 16, 15, 80, 10, kRadio | WS_GROUP | WS_TABSTOP, "平均分布"},
    {WC_BUTTON, IDC_COST_TRIANGLE, 110, 15, 80, 10, kRadio, "三角形分布"},
    {WC_TABCONTROL, IDC_COST_TABS, 7, 35, 216, 112, WS_TABSTOP | WS_GROUP, ""},
    {WC_LISTBOX, IDC_COST_LIST, 13, 53, 150, 88,
     WS_VSCROLL | WS_BORDER | WS_TABSTOP | LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWFIXED | LBS_NOTIFY, ""},
    {WC_BUTTON, IDC_COST_ADD, 168, 53, 50, 14, WS_TABSTOP, "添加"},
    {WC_BUTTON, IDC_COST_DELETE, 168, 71, 50, 14, WS_TABSTOP, "删除"},
    {WC_STATIC, -1, 7, 155, 70, 8, SS_LEFT, "历史换手衰减系数"},
    {WC_EDIT, 1241, 80, 153, 30, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_STATIC, -1, 116, 155, 74, 8, SS_LEFT, "90%成本集中度小于"},
    {WC_EDIT, 1932, 192, 153, 24, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_STATIC, -1, 7, 171, 70, 8, SS_LEFT, "则线条加粗显示"},
    {WC_EDIT, 1934, 80, 169, 30, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_BUTTON, 1935, 7, 186, 200, 10, BS_AUTOCHECKBOX | WS_TABSTOP, "精细计算成本分布(计算速度较慢)"},
    {WC_BUTTON, IDOK, 63, 202, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "确定"},
    {WC_BUTTON, IDCANCEL, 118, 202, 50, 14, WS_TABSTOP, "关闭"},
    {WC_BUTTON, IDC_COST_APPLY, 173, 202, 50, 14, WS_TABSTOP | WS_DISABLED, "应用"},
};

// Called within the constructor's base class argument, so the template is registered before the
// base is built. The lookup limits this to the first dialog.
UINT RegisterMoveCostTemplate() {
  if (!platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_MOVE_COST))) {
    static const platform::DialogTemplate templates[] = {
        {IDD_MOVE_COST, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_CENTER, 0, 0, 230, 222,
         "成本分布设置", kMoveCostItems, (int)std::size(kMoveCostItems), "宋体", 9},
    };
    platform::RegisterDialogTemplates(templates);
  }
  return IDD_MOVE_COST;
}

struct CostTab {
  LPCSTR title;
  int image;
  LPCSTR word;  // the list's word in "%i天%s成本分布"
};
const CostTab kCostTabs[2] = {{"火焰山", 58, "前"}, {"活跃度", 59, "内"}};

// The used slots first, ascending, then the free ones.
void CompactSlots(int (&slots)[10]) {
  // Sorting puts -1 in front, and the stable partition moves it behind the day counts without
  // disturbing their order: 20, -1, 5 becomes -1, 5, 20 and then 5, 20, -1.
  std::sort(std::begin(slots), std::end(slots));
  std::stable_partition(std::begin(slots), std::end(slots), [](int v) { return v != -1; });
}

// A stored count outside 0..10 is taken as what the slots hold.
int& CheckedCount(int (&slots)[10], int& count) {
  // The corrected count is written back through the reference: a stored 37 with only 5 and 10 in
  // the slots becomes 2.
  if (count < 0 || count > 10) count = (int)std::count_if(std::begin(slots), std::end(slots), [](int v) { return v > 0; });
  return count;
}

}  // namespace move_cost_detail
using namespace move_cost_detail;

// Adding 10 to the slots 5, 20 with count 2 uses the first -1, sorts to 5, 10, 20 and makes the
// count 3. A full list is reported before a duplicate, so a day count already there gives ListFull
// once ten are stored.
CostDaysChange AddCostDays(int (&slots)[10], int& count, int days) {
  if (days <= 0) return CostDaysChange::NotPositive;
  CheckedCount(slots, count);
  if (count >= 10) return CostDaysChange::ListFull;
  if (std::find(std::begin(slots), std::end(slots), days) != std::end(slots)) return CostDaysChange::AlreadyThere;
  int* free = std::find(std::begin(slots), std::end(slots), -1);
  if (free == std::end(slots)) {
    // Slots that hold neither a count nor -1 (an old record) are the free ones.
    free = std::find_if(std::begin(slots), std::end(slots), [](int v) { return v <= 0; });
    if (free == std::end(slots)) return CostDaysChange::ListFull;
  }
  *free = days;
  // CompactSlots treats only -1 as free, so a leftover 0 would be sorted in front of the day
  // counts.
  for (int& v : slots)
    if (v <= 0) v = -1;
  CompactSlots(slots);
  ++count;
  return CostDaysChange::Added;
}

BOOL RemoveCostDays(int (&slots)[10], int& count, int slot) {
  CheckedCount(slots, count);
  if (slot < 0 || slot >= count || slot >= 10) return FALSE;
  // The slot is freed and the rest close up: removing slot 1 from 5, 10, 20 leaves 5, 20. Slot
  // numbers shift with this, so rows filled earlier no longer match.
  slots[slot] = -1;
  --count;
  CompactSlots(slots);
  return TRUE;
}

CMoveCostDlg::CMoveCostDlg(CWnd* parent) : CTevBaseDialog(RegisterMoveCostTemplate(), parent) {}

BOOL CMoveCostDlg::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  m_list.SubclassDlgItem(IDC_COST_LIST, this);
  if (CWnd* tabs = GetDlgItem(IDC_COST_TABS)) {
    for (int i = 0; i < 2; ++i) {
      TCITEM item{};
      item.mask = TCIF_TEXT | TCIF_IMAGE;
      item.pszText = const_cast<LPSTR>(kCostTabs[i].title);
      item.iImage = kCostTabs[i].image;
      tabs->SendMessage(TCM_INSERTITEM, i, (LPARAM)&item);
    }
  }
  // FillList takes its row colours from these steps, so they must exist before ShowTab runs.
  if (GetCostColorSteps()->GetCount() == 0) RebuildColorSteps();
  ApplyAndSave();
  ShowTab(GetPublicData()->TestSwitch(COST_SCHEME_FIRE) ? 0 : 1);
  // Any mode other than 1 is shown as even; choosing that button stores 2.
  CheckRadioButton(IDC_COST_EVEN, IDC_COST_TRIANGLE,
                   GetCostDistributionSettings()->spreadMode == 1 ? IDC_COST_TRIANGLE : IDC_COST_EVEN);
  return TRUE;
}

BOOL CMoveCostDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (id) {
      case IDC_COST_EVEN: SetAlgorithm(2); return TRUE;
      case IDC_COST_TRIANGLE: SetAlgorithm(1); return TRUE;
      case IDC_COST_ADD: {
        const int days = AskDays();
        if (days > 0) AddDays(days);
        return TRUE;
      }
      case IDC_COST_DELETE: DeleteSelected(); return TRUE;
      case IDC_COST_APPLY: return TRUE;
      default: break;
    }
  }
  return CTevBaseDialog::OnCommand(wParam, lParam);
}

BOOL CMoveCostDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == IDC_COST_TABS && header->code == TCN_SELCHANGE) {
    // TCN_SELCHANGE arrives after the tab has changed, so the current selection is already the new
    // one.
    ShowTab((int)SendDlgItemMessage(IDC_COST_TABS, TCM_GETCURSEL));
    return TRUE;
  }
  return CTevBaseDialog::OnNotify(wParam, lParam, result);
}

int CMoveCostDlg::AskDays() {
  const CString answer = PublicInputBox("添加成本分布", "输入数值N，表示N天前（后）成本分布：", "", nullptr, ES_NUMBER, this);
  // Digits only; a number too long for an int is no day count.
  if (answer.IsEmpty() || answer.GetLength() > 6) return 0;
  return atoi(answer);
}

void CMoveCostDlg::AddDays(int days) {
  CostDistributionSettings* s = GetCostDistributionSettings();
  // References to the stored array and count let AddCostDays change the settings in place.
  int(&slots)[10] = m_tab == 0 ? s->agoDays : s->withinDays;
  int& count = m_tab == 0 ? s->agoCount : s->withinCount;
  switch (AddCostDays(slots, count, days)) {
    case CostDaysChange::ListFull:
      Host<CDialogHost>().Ask("现在最多只能设置10组数据", "提示", MB_OK | MB_ICONINFORMATION);
      return;
    case CostDaysChange::Added:
      FillList(-1);
      ApplyAndSave();
      return;
    // A day count already in the list changes nothing, so it is dropped without a message, a
    // redraw or a save.
    default:
      return;
  }
}

void CMoveCostDlg::DeleteSelected() {
  const int line = m_list.GetCurSel();
  const SettingsListItem* record = line >= 0 ? m_list.GetRecord(line) : nullptr;
  if (!record) return;
  CostDistributionSettings* s = GetCostDistributionSettings();
  int(&slots)[10] = m_tab == 0 ? s->agoDays : s->withinDays;
  int& count = m_tab == 0 ? s->agoCount : s->withinCount;
  // nId is the slot index set by FillList. It is read here, before the refill below discards the
  // record.
  if (!RemoveCostDays(slots, count, record->nId)) return;
  // Selects the row above the deleted one, or the new first row, so that repeated deletes need no
  // new click.
  FillList(line > 0 ? line - 1 : 0);
  ApplyAndSave();
}

void CMoveCostDlg::SetAlgorithm(int algorithm) {
  GetCostDistributionSettings()->spreadMode = algorithm;
  ApplyAndSave();
}

void CMoveCostDlg::ShowTab(int tab) {
  // Any index but 0 becomes 1, including the -1 of a tab control without a selection, so m_tab can
  // always index kCostTabs.
  m_tab = tab == 0 ? 0 : 1;
  // Setting the tab by message sends no TCN_SELCHANGE, so this does not come back through
  // OnNotify.
  SendDlgItemMessage(IDC_COST_TABS, TCM_SETCURSEL, m_tab);
  FillList(0);
}

void CMoveCostDlg::FillList(int select) {
  if (!::IsWindow(m_list.m_hWnd)) return;
  m_list.SetRedraw(FALSE);
  m_list.DeleteAllItems();
  const CostDistributionSettings* s = GetCostDistributionSettings();
  const int* slots = m_tab == 0 ? s->agoDays : s->withinDays;
  const int count = m_tab == 0 ? s->AgoCount() : s->WithinCount();
  const CostColorSteps* steps = GetCostColorSteps();
  // With the switch on, the rows start at the second colour step: row 0 takes step 1. A row beyond
  // the last step gets colour 0.
  const int offset = GetPublicData()->TestSwitch(COST_SCHEME_FIRE) ? 1 : 0;
  for (int i = 0; i < count; ++i) {
    SettingsListItem item;
    item.nKind = SLK_MARKED;
    item.nId = i;
    const int step = i + offset;
    item.nValue = step < steps->GetCount() ? (int)steps->GetStep(step)->colour : 0;
    // A slot of 5 reads "5天前成本分布" on the first tab and "5天内成本分布" on the second.
    item.strText.Format("%i天%s成本分布", slots[i], kCostTabs[m_tab].word);
    m_list.AppendSettingItem(&item);
  }
  m_list.SetRedraw(TRUE);
  // Turning redraw back on does not repaint by itself what changed in the meantime.
  m_list.Invalidate();
  // Passing -1 leaves nothing selected, as does 0 for an empty list.
  if (select >= 0 && select < m_list.GetCount()) m_list.SetCurSel(select);
}

void CMoveCostDlg::ApplyAndSave() {
  // The cost figure calculates at paint time: the page drawn anew is the figure recalculated.
  if (CQvChildFrame* frame = GetActivePageFrame(); frame && ::IsWindow(frame->m_hWnd))
    frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  // Saving does not depend on the redraw, so the settings are stored even when no page frame is
  // active.
  SaveCostDistributionSettings();
}
