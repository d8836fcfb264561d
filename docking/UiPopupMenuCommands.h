#pragma once
// What popup menus ask of the command manager and of the bars, in one place: the menus find
// their commands in the profile of their command target window.
#include "mfc/Afx.h"

class CUiCommandItem;
class CUiCommandIcon;

namespace menucmd {

LPCSTR ProfileOf(HWND hWnd);
CUiCommandItem* Find(HWND hWnd, int nCmdID);
CUiCommandItem* FindOrAllocate(HWND hWnd, int nCmdID);
CUiCommandIcon* FindIcon(HWND hWnd, int nCmdID);
bool RegisterMenu(HWND hWnd, HMENU hMenu);

int CmdId(const CUiCommandItem* pCmd);
CString MenuText(const CUiCommandItem* pCmd);
CString ToolbarText(const CUiCommandItem* pCmd);
CString TipText(const CUiCommandItem* pCmd);
CString StatusText(const CUiCommandItem* pCmd);
CString AccelText(const CUiCommandItem* pCmd);
void SetTexts(CUiCommandItem* pCmd, LPCSTR sMenu, LPCSTR sToolbar, LPCSTR sTip, LPCSTR sStatus);
void SetMenuText(CUiCommandItem* pCmd, LPCSTR sMenu);
bool IsRarelyUsed(const CUiCommandItem* pCmd);
void Enable(CUiCommandItem* pCmd, bool bOn);
void SetRadio(CUiCommandItem* pCmd, bool bOn);
// Announces and posts the command to the window.
void Post(CUiCommandItem* pCmd, HWND hTarget);

// The tool bars' menu-tracking flag (set while a bar drives a chain of drop-down menus) and its reset.
bool IsBarMenuTracking();
void SetBarMenuTracking(bool bOn);
void CancelBarMenuTracking();
// The flag itself, which the tool bars share, and what they do when a chain of drop-downs ends.
bool& BarMenuTrackingFlag();
void SetBarMenuCancelHandler(void (*pfnHandler)());
// The status bar of the window's frame shows the prompt of the string id (0xE001 the idle text).
void ShowStatusText(HWND hWnd, UINT nStringId);

// The window or one of its parent frames is in context-help mode.
bool IsInHelpMode(HWND hWnd);

}  // namespace menucmd
