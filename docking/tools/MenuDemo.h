#pragma once
// The framework popup menus of the demo: a context menu with icons, a checked item, a disabled
// item, a separator, a sub-menu and rarely used commands behind the expand row, and the colour menu.
#include "docking/CommandManager.h"
#include "docking/UiPopupColorMenuWnd.h"
#include "docking/UiPopupMenuWnd.h"

namespace menudemo {

enum : UINT { kIdPage = 1301, kIdStatusBar, kIdRecent, kIdRecent1, kIdRecent2, kIdSave, kIdTest, kIdFormula, kIdPrint };

inline void Register(HWND hTarget, HICON (*icon)(int, uint32_t)) {
  CUiCommandManager* cm = GetCommandManager();
  LPCSTR profile = cm->FindProfileName(hTarget);
  const struct {
    UINT id;
    const char* text;
    const char* accel;
    const char* status;
    bool basic;
    int icon;
  } cmds[] = {
      {kIdPage, "打开页面(&O)...", "Ctrl+O", "打开一个保存的页面", true, 1},
      {kIdStatusBar, "显示状态栏(&S)", "", "显示或隐藏状态栏", true, -1},
      {kIdRecent1, "1 沪深A股.qte", "", "", true, -1},
      {kIdRecent2, "2 自选板块.qte", "", "", true, -1},
      {kIdSave, "保存页面(&A)", "Ctrl+S", "保存当前页面", true, 3},
      {kIdPrint, "打印(&P)", "Ctrl+P", "打印当前页面", true, 0},
      {kIdTest, "系统测试(&T)", "", "", false, -1},
      {kIdFormula, "公式管理(&F)", "", "", false, -1},
  };
  for (const auto& c : cmds) {
    CUiCommandItem tmpl(c.id);
    tmpl.m_sMenuText = c.text;
    tmpl.m_sAccelText = c.accel;
    tmpl.m_sStatusText = c.status;
    cm->SetupCommand(profile, tmpl, true);
    if (CUiCommandItem* p = cm->FindCommand(profile, c.id)) p->SetBasic(c.basic);
    if (c.icon >= 0 && icon != nullptr) cm->SetCommandIcon(profile, c.id, icon(c.icon, 0xFF3070B0), false);
  }
}

inline CUiPopupMenuWnd* Build(HWND hTarget) {
  auto* menu = new CUiPopupMenuWnd;
  menu->CreateEmpty(hTarget);
  menu->InsertItem(kIdPage);
  menu->InsertItem(kIdStatusBar);
  menu->InsertItem(-1, -1, "最近打开(&R)");
  CUiPopupMenuWnd* sub = menu->GetSubMenu(2);
  sub->InsertItem(kIdRecent1);
  sub->InsertItem(kIdRecent2);
  menu->InsertItem(0);
  menu->InsertItem(kIdSave);
  menu->InsertItem(kIdPrint);
  menu->InsertItem(0);
  menu->InsertItem(kIdTest);
  menu->InsertItem(kIdFormula);
  menu->GetItem(1).m_bDisplay |= PopupMenuItem::DispChecked;
  menu->GetItem(4).m_bState &= ~PopupMenuItem::StateEnabled;  // saving: nothing to save
  return menu;
}

// The demo target has no command-state handlers: the menu keeps the states set above.
inline bool OpenMenu(HWND hTarget, POINT pt) {
  CUiPopupMenuWnd* menu = Build(hTarget);
  if (menu->Track(CUiPopupMenuWnd::TrackNoCmdUpdate, pt.x, pt.y)) return true;
  delete menu;
  return false;
}

inline bool OpenColorMenu(HWND hTarget, POINT pt, COLORREF current) {
  auto* menu = new CUiPopupColorMenuWnd;
  menu->CreateEmpty(hTarget);
  menu->m_clrCurrent = current;
  menu->m_clrDefault = RGB(0, 0, 0);
  if (menu->Track(CUiPopupMenuWnd::TrackNoCmdUpdate, pt.x, pt.y)) return true;
  delete menu;
  return false;
}

}  // namespace menudemo
