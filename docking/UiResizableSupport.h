#pragma once
// What the resizable-window layers ask of the rest of the framework, kept out of the layer
// templates so that each instantiation does not pull the paint manager and the popup menu in.
#include "win32/Windows.h"

class CWnd;

namespace resizable {

// The installed style paints a dock-area background behind this window.
bool HasDockerBackground(CWnd* pWnd);
// Paints that background on the DC, after taking the visible children out of its clip.
void PaintDockerBackground(CWnd* pWnd, HDC hdc);
// Takes the opaque visible children out of the DC's clip (the transparent kinds stay).
void ExcludeOpaqueChildren(HWND hWnd, HDC hdc);
// The "o" glyph of the glyph font in the text colour, bottom-right in the rectangle.
void PaintGripper(HDC hdc, const RECT& rcGripper);
// The style's face colour (control backgrounds of the dialog).
COLORREF FaceColor();
// Screens of more than 8 bits per pixel get whole-window repaints on moves.
bool IsHighColorScreen();
// Static, tab and trackbar children and non-push buttons are drawn over the dialog background.
bool IsTransparentChild(HWND hWnd);
// Work area of the monitor nearest to the window.
RECT WorkAreaOf(HWND hWnd);

// Opens the window's system menu as a framework popup menu at the screen point; the keyboard flag
// selects the first item. True when the menu is tracking.
bool TrackSystemMenu(CWnd* pWnd, POINT pt, bool bKeyboard);
bool IsAnyMenuOpen();
void CloseOpenMenus();

// Asks each child control bar to pre-translate the message; true when one did.
bool TranslateForChildBars(HWND hWnd, MSG* pMsg);
// Updates the command state of every child control bar (commands without handler disabled).
void UpdateChildBarsCmdUI(HWND hWnd, bool bDisableIfNoHandler);

}  // namespace resizable
