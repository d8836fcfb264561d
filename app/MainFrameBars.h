#pragma once
// The main frame's use of the docking framework's menu bar and main tool bar, kept in these few
// calls. Until the framework's bars are in, the menu is the frame window's own menu bar and the
// main tool bar is absent (its filter then finds no window and does nothing).
#include "mfc/Afx.h"

class CMainFrame;
class CMenu;
class CDC;

BOOL CreateMainMenuBar(CMainFrame* frame);
// Loads a menu resource into the bar, replacing the menu shown; FALSE when it cannot be loaded.
BOOL LoadMainMenuBar(CMainFrame* frame, UINT menuId);
// The menu the bar shows now, or null.
CMenu* GetMainMenuBarMenu(CMainFrame* frame);
// Hides the bar (mode 3 of the framework's bar) or shows it again.
void ShowMainMenuBar(CMainFrame* frame, BOOL show);
BOOL IsMainMenuBarShown(CMainFrame* frame);
void RedrawMainMenuBar(CMainFrame* frame);
// TRUE when the menu bar paints the caption itself (the frame then covers its caption strip).
BOOL MainMenuBarDrawsCaption();
// The menu bar's own pre-translation of a message; TRUE when it took it.
BOOL MainMenuBarPreTranslate(CMainFrame* frame, MSG* msg);

BOOL CreateMainToolBarWindow(CMainFrame* frame, UINT toolBarId);
HWND GetMainToolBarWindow();
// The index of the command's button, -1 when none.
int MainToolBarCommandToIndex(UINT command);
BOOL MainToolBarRemoveButton(int index);
