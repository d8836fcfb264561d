#pragma once
// Context-help mode of a frame window (Shift+F1, ID_CONTEXT_HELP): while it is on, a click asks the
// window under the cursor for its help context (WM_HELPHITTEST) instead of acting on it. Kept apart
// from FrameWnd.h so that few files depend on it.
#include "mfc/FrameWnd.h"

enum { HELP_INACTIVE = 0, HELP_ACTIVE = 1, HELP_ENTERING = -1 };
#ifndef HELP_CONTEXT
#define HELP_CONTEXT 0x0001
#endif

// The frame's state: HELP_INACTIVE, HELP_ENTERING or HELP_ACTIVE.
int AfxGetFrameHelpMode(const CFrameWnd* pFrame);
void AfxSetFrameHelpMode(CFrameWnd* pFrame, int nMode);
inline bool AfxIsFrameInHelpMode(const CFrameWnd* pFrame) { return AfxGetFrameHelpMode(pFrame) != HELP_INACTIVE; }

// The help context of the window at a screen point: WM_HELPHITTEST to it, then to its parents while
// they answer 0. -1 means "no answer yet, stay in help mode".
DWORD AfxHelpHitTest(HWND hWnd, POINT ptScreen);

// Runs the frame's help mode: the help cursor, the mouse captured, until a left click gives a help
// context (answered) or Escape, a right click, a lost capture, leaving the application or
// AfxExitFrameHelpMode ends it (answers 0). Answers 0 at once when the frame is already in help mode.
DWORD AfxRunFrameHelpMode(CFrameWnd* pFrame);
// Ends the help mode a frame runs; the loop returns at its next message.
void AfxExitFrameHelpMode(CFrameWnd* pFrame);
