// Command states of the page commands that the frame itself can judge, and the command entry of
// panes, figures and the formula plug-in.
#include "chartbase/CostDistribution.h"
#include "chartbase/FormulaEnvironment.h"
#include "chartbase/PublicData.h"
#include "market/CommDataManager.h"
#include "mfc/Afx.h"
#include "pageframe/QvChildFrame.h"

namespace {

// Display switches of the page commands.
enum : DWORD {
  SWITCH_FULL_SCREEN = 0x100,
  SWITCH_ADJUSTED = 0x40000,
  SWITCH_BACKWARD = 0x80000,
  SWITCH_COST_COLOURS = 0x3800000,
};

// Items a frame without a page view still offers.
bool EnabledWithoutPageView(UINT id) {
  static const UINT kIds[] = {28637, 29797, 29894, 29925, 29926, 29928, 29998,
                              30009, 30012, 30013, 30014, 30017, 30045};
  if (id >= 29247 && id <= 29252) return true;
  for (UINT k : kIds)
    if (k == id) return true;
  return false;
}

}  // namespace

void CQvChildFrame::OnUpdatePageCommand(CCmdUI* ui) {
  const UINT id = ui->m_nID;
  CView* view = GetDataView();
  const bool pageView = view != nullptr && dynamic_cast<CPageViewLink*>(view) != nullptr;
  if (!pageView && EnabledWithoutPageView(id)) {
    ui->Enable(TRUE);
    return;
  }
  CPublicData* settings = GetPublicData();
  switch (id) {
    case 29926:
      ui->SetCheck(settings->TestSwitch(SWITCH_BACKWARD));
      return;
    case 29928:
      ui->SetCheck(!settings->TestSwitch(SWITCH_ADJUSTED));
      return;
    case 29925:
      ui->SetCheck(settings->TestSwitch(SWITCH_ADJUSTED) && !settings->TestSwitch(SWITCH_BACKWARD));
      return;
    case 29996:
      ui->SetText(settings->TestSwitch(SWITCH_FULL_SCREEN) ? "关闭全屏显示\tALT+ENTER" : "全屏显示\tALT+ENTER");
      return;
    case 30005: {
      BOOL connected = FALSE;
      for (int c = 1; c <= 6 && !connected && m_pManager; ++c) connected = m_pManager->GetConnectedLink(c) != nullptr;
      ui->Enable(connected);
      return;
    }
    case 30048:
      BuildShSzTypeMenu(ui);
      return;
    case 30049:
      BuildHkTypeMenu(ui);
      return;
    case 30013:
      ui->Enable(pageView);
      return;
    case 29877:
    case 30074:
    case 30075:
    case 30040:
      // Judged on the page's code and type, which only a page view knows.
      if (!pageView) ui->Enable(FALSE);
      return;
    default:
      return;
  }
}

int CQvChildFrame::ExecuteCommand(UINT id, void* argument) {
  if (id == 29858) {
    const int key = (int)(INT_PTR)argument;
    CPublicData* settings = GetPublicData();
    if (key == 27) return 1;  // the moving-cost settings dialog belongs to the chart pages
    if (key >= 57 && key <= 59) {
      static const DWORD kColourSets[] = {0x800000, 0x1000000, 0x2000000};
      settings->RemoveSwitches(SWITCH_COST_COLOURS, 0);
      settings->AddSwitches(kColourSets[key - 57], 0);
      RebuildColorSteps();
    }
    if (CView* view = GetDataView()) view->Invalidate(FALSE);
    return 1;
  }
  if (id == 3344 || id == 3089) return 0;
  if (!argument) return 0;
  // A formula name (NUL-terminated within 12 bytes) and its kind byte at offset 12.
  char* name = static_cast<char*>(argument);
  char text[13] = {};
  memcpy(text, name, 12);
  const int kind = (BYTE)name[12];
  if (!FindFormula(text, kind)) {
    CString undefined;
    if (!undefined.LoadString(30658) || undefined.IsEmpty()) undefined = "-公式未定义";
    CString cut(text);
    int at = cut.Find(undefined);
    if (at < 0) return 0;
    cut = cut.Left(at);
    memset(name, 0, 12);
    memcpy(name, (LPCSTR)cut, cut.GetLength());
    if (!FindFormula(cut, kind)) return 0;
  }
  // Copying data is done by the caller; the formula plug-in's requests are not served here.
  return id == 28719 ? 1 : 0;
}
