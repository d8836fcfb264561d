#pragma once
// The main frame's use of the docking framework's menu bar and main tool bar, kept in these few
// calls: the menu bar draws the program's caption through the four hooks the frame gives it, and
// its layout goes into the UI state file with the other framework bars.
#include "mfc/Afx.h"

class CMainFrame;
class CMenu;
class CDC;
class CUiMenuControlBar;
class CUiToolControlBar;

// Control ids of the bars, unique in the frame so their saved state finds them again.
enum : UINT { IDW_MAIN_MENU_BAR = 0xE81A, IDW_MAIN_TOOL_BAR = 0xE81F, IDW_FLOATING_TOOL_BAR = 0xE820 };

// Makes the menu bar object (when missing) and stores the caption hooks in it; before creation.
void InstallMainMenuBarHooks(CMainFrame* frame);
// Creates the menu bar docked at the top of the frame; FALSE on failure.
BOOL CreateMainMenuBar(CMainFrame* frame);
// Loads a menu resource into the bar, replacing the menu shown; FALSE when it cannot be loaded.
BOOL LoadMainMenuBar(CMainFrame* frame, UINT menuId);
// The menu the bar shows now, or null.
CMenu* GetMainMenuBarMenu(CMainFrame* frame);
// Hides the bar or shows it again.
void ShowMainMenuBar(CMainFrame* frame, BOOL show);
// The menu bar's option byte (its MDI-frame and multi-row bits and the pending deferred work).
void SetMainMenuBarOptions(CMainFrame* frame, BYTE options);
BOOL IsMainMenuBarShown(CMainFrame* frame);
void RedrawMainMenuBar(CMainFrame* frame);
// TRUE when the menu bar paints the caption itself (the frame then covers its caption strip).
BOOL MainMenuBarDrawsCaption();
// The menu bar's own pre-translation of a message; TRUE when it took it.
BOOL MainMenuBarPreTranslate(CMainFrame* frame, MSG* msg);
// The frame's menu bar, null before creation.
CUiMenuControlBar* GetMainMenuBar(CMainFrame* frame);
// Destroys and deletes the frame's bars (the frame's end).
void ReleaseMainFrameBars(CMainFrame* frame);

// The process-wide main tool bar: created hidden, loaded from the tool-bar resource.
BOOL CreateMainToolBarWindow(CMainFrame* frame, UINT toolBarId);
CUiToolControlBar* GetMainToolBar();
HWND GetMainToolBarWindow();
// The index of the command's button, -1 when none.
int MainToolBarCommandToIndex(UINT command);
BOOL MainToolBarRemoveButton(int index);
// Shows the main tool bar (docked at the top the first time) or hides it.
void ToggleMainToolBar(CMainFrame* frame);
// Shows the floating tool bar (made and loaded on first use) or hides it.
void ToggleFloatingToolBar(CMainFrame* frame);
