#pragma once
// Keys over pages and dialogs: printable keys open the keyboard wizard of the formula library,
// and the quick codes ("61", "81", "8503" ...) name report and ranking pages of a market.
#include "mfc/Afx.h"

struct StockItemInfo;

// The placement block handed to the keyboard wizard: the owner's rectangle and the flags; bits
// 0x0C open the wizard below the owner.
#pragma pack(push, 1)
struct WizardPlacement {
  RECT rect;
  WORD wFlags;
  BYTE reserved[26];
};
#pragma pack(pop)
static_assert(sizeof(WizardPlacement) == 44);

// Key filters of the dialogs (WM_KEYDOWN and WM_CHAR without Alt, Shift or Ctrl): the wizard
// window, or null when the key is not one of its keys.
HWND OpenKeyboardWizardOnKey(CWnd* window, const MSG* message);
HWND OpenKeyboardWizardBelow(CWnd* window, const MSG* message, WizardPlacement* placement);
HWND OpenKeyboardWizardForBar(CWnd* bar, const MSG* message);
// The text the wizard opens with for a key of a frame's WM_CHAR; empty when the key is ignored.
CString WizardTextOfFrameChar(UINT key);

// Fills the request kind, the second field and the market type of the result; 1 when the code is
// known, else 0 with the result unchanged.
int TranslateQuickCode(StockItemInfo* result, int code);
// The page template a typed text opens: a template id, -5 or -1.
int GetPageIdOfQuickCode(LPCSTR text, int kind);

