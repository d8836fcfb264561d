/*
 * Turns typed keys into the opening text of the keyboard wizard and typed numbers into market
 * requests and page ids. Dialog keys pass through DialogKeyText and a frame's characters through
 * WizardTextOfFrameChar; both answer an empty text for a key to ignore, and OpenWizard then opens
 * nothing. TranslateQuickCode fills in the request for a number, and GetPageIdOfQuickCode uses it
 * to check that a number is known before it chooses the page.
 */
#include "pageframe/FrameKeys.h"

#include "chartbase/MainDataObject.h"
#include "formula/StockItemInfo.h"
#include "market/MarketTable.h"
#include "pageframe/PageFrameLinks.h"
#include "pageframe/QvChildFrame.h"

namespace {

// The high bit of GetKeyState means the key is down; the low bit is only the toggle state.
BOOL ModifierDown() {
  return (GetKeyState(VK_MENU) & 0x8000) || (GetKeyState(VK_SHIFT) & 0x8000) || (GetKeyState(VK_CONTROL) & 0x8000);
}

// The dialogs' filter: the text of a key, empty for the keys the wizard does not take.
CString DialogKeyText(const MSG* message) {
  if (!message || (message->message != WM_KEYDOWN && message->message != WM_CHAR) || ModifierDown()) return CString();
  const UINT key = (UINT)message->wParam;
  static const UINT kIgnored[] = {8, 9, 13, 16, 27, 42, 47, 91, 92};
  for (UINT k : kIgnored)
    if (key == k) return CString();
  if ((key >= 112 && key <= 135) || (key >= 12 && key <= 20) || (key >= 33 && key <= 47)) return CString();
  CString text;
  // Keypad keys have virtual codes of their own: keypad 5 is 101, and '0' + 101 - 96 gives "5".
  if (key >= 96 && key <= 105)
    text.Format("%c", (char)('0' + key - 96));
  else
    text.Format("%c", (char)key);
  return text;
}

HWND OpenWizard(const CString& text, const RECT& rect, WORD flags, HWND owner) {
  if (text.IsEmpty()) return nullptr;
  return Host<CMainWindowHost>().OpenKeyboardWizard(text, rect, flags, owner);
}

struct QuickRow {
  int code;
  int kind;
  int second;
  WORD market;
};

// Searched from the top by code. Codes 71 to 76 and the four-digit ones have no row, as
// TranslateQuickCode computes them.
const QuickRow kQuickCodes[] = {
    {1, 130, 0x8100, 0x1101},  {2, 130, 0x8100, 0x1102},  {3, 130, 0x8100, 0x1201},  {4, 130, 0x8100, 0x1202},
    {5, 130, 0x8100, 0x1103},  {6, 130, 0x8100, 0x1203},  {7, 130, 0x8100, 0x1208},  {9, 130, 0x8100, 0x1206},
    {31, 272, 320, 0x120E},    {60, 272, 320, 0x1141},    {61, 272, 320, 0x1101},    {62, 272, 320, 0x1102},
    {63, 272, 320, 0x1201},    {64, 272, 320, 0x1202},    {65, 272, 320, 0x1103},    {66, 272, 320, 0x1203},
    {67, 272, 320, 0x1104},    {68, 272, 320, 0x1204},    {69, 272, 320, 0x1206},    {80, 272, 330, 0x1141},
    {81, 272, 330, 0x1101},    {82, 272, 330, 0x1102},    {83, 272, 330, 0x1201},    {84, 272, 330, 0x1202},
    {85, 272, 330, 0x1103},    {86, 272, 330, 0x1203},    {87, 272, 330, 0x1208},    {89, 272, 330, 0x1206},
};

}  // namespace

CString WizardTextOfFrameChar(UINT key) {
  // Capitals typed with Shift are pinyin keys and formula names as the wizard shows them.
  const BOOL shiftedLetter = (GetKeyState(VK_SHIFT) & 0x8000) && !(GetKeyState(VK_MENU) & 0x8000) &&
                             !(GetKeyState(VK_CONTROL) & 0x8000) && key < 0x80 && isalpha((int)key);
  if (ModifierDown() && !shiftedLetter) return CString();
  static const UINT kIgnored[] = {8, 9, 13, 16, 27, 42, 43, 45, 46, 47};
  for (UINT k : kIgnored)
    if (key == k) return CString();
  CString text;
  text.Format("%c", (char)key);
  return text;
}

HWND OpenKeyboardWizardOnKey(CWnd* window, const MSG* message) {
  const CString text = DialogKeyText(message);
  if (text.IsEmpty() || !window) return nullptr;
  RECT rect;
  window->GetWindowRect(&rect);
  return OpenWizard(text, rect, 0x0C, window->m_hWnd);
}

HWND OpenKeyboardWizardBelow(CWnd* window, const MSG* message, WizardPlacement* placement) {
  const CString text = DialogKeyText(message);
  if (text.IsEmpty() || !window || !placement) return nullptr;
  window->GetWindowRect(&placement->rect);
  // Moving the top to the bottom edge leaves a rectangle of no height at the window's lower edge.
  // The caller's placement block keeps this change.
  if (placement->wFlags & 0x0F) placement->rect.top = placement->rect.bottom;
  return OpenWizard(text, placement->rect, placement->wFlags, window->m_hWnd);
}

HWND OpenKeyboardWizardForBar(CWnd* bar, const MSG* message) {
  const CString text = DialogKeyText(message);
  // Here lParam must carry a pointer to a WizardPlacement instead of the usual key data, so the
  // sender has to prepare the message for this call.
  if (text.IsEmpty() || !bar || !message || !message->lParam) return nullptr;
  const WizardPlacement* placement = reinterpret_cast<const WizardPlacement*>(message->lParam);
  return OpenWizard(text, placement->rect, placement->wFlags, bar->m_hWnd);
}

int TranslateQuickCode(StockItemInfo* result, int code) {
  if (!result) return 0;
  for (const QuickRow& row : kQuickCodes) {
    if (row.code != code) continue;
    result->category = row.kind;
    result->flags = (DWORD)row.second;
    result->code.wMarketType = row.market;
    return 1;
  }
  if (code >= 71 && code <= 76) {
    result->category = 80;
    // Code 71 gives 28514 and code 76 gives 28519, all under the one market type.
    result->flags = (DWORD)(code + 28443);
    result->code.wMarketType = 28513;
    return 1;
  }
  if ((code >= 8000 && code <= 8699) || (code >= 8900 && code <= 8999)) {
    static const WORD kMarkets[] = {0x1141, 0x1101, 0x1102, 0x1201, 0x1202, 0x1103, 0x1203, 0, 0, 0x1206};
    result->category = 272;
    // The last two digits go into the top byte and the hundreds choose the market: 8503 gives 3 <<
    // 24 | 330 and kMarkets[5], which is 0x1103. The zeros in the table stand for 87xx and 88xx,
    // which the range test keeps out.
    result->flags = ((DWORD)(code % 100) << 24) | 330;
    result->code.wMarketType = kMarkets[code / 100 - 80];
    return 1;
  }
  return 0;
}

int GetPageIdOfQuickCode(LPCSTR text, int kind) {
  if (kind == 4101) return 26201;
  const CString typed = text ? text : "";
  const int length = typed.GetLength();
  StockItemInfo item;
  const int number = atoi(typed);
  if (length == 1) {
    // atoi also answers 0 for text that is no number, so a single letter opens this page just as
    // "0" does.
    if (number == 0) return 30121;
    return TranslateQuickCode(&item, number) ? 26201 : -1;
  }
  if (length == 2 || length == 4) {
    // The length matters as well as the value: "05" answers -5 here, while "5" was already handled
    // as a market code above.
    switch (number) {
      case 1:
      case 2:
        return 26023;
      case 5:
        return -5;
      case 6:
        return 26236;
      case 9:
        return 29797;
      case 10:
        return 28491;
      default:
        break;
    }
    // Being known is not enough: "03" translates, but lies in none of the ranges below and gives
    // -1. "61" gives 26201 and "8503" gives 29856.
    if (!TranslateQuickCode(&item, number)) return -1;
    if (number >= 60 && number <= 69) return 26201;
    if (number >= 71 && number <= 76) return 28691;
    if ((number >= 80 && number <= 89) || (number >= 8000 && number <= 8999)) return 29856;
    return -1;
  }
  if (length == 0) {
    const StockScope* scope = GetCurrentStockScope();
    // The mask drops the lowest four bits, so market types 0x1400 to 0x140F all match.
    return scope && (scope->code.wMarketType & 0xFFF0) == 0x1400 ? 26201 : -1;
  }
  return -1;
}

// ---- the frame's keys

void CQvChildFrame::OnChar(UINT key, UINT, UINT) {
  // The flag works once: it drops a single character and clears itself.
  if (m_bSwallowNextChar) {
    m_bSwallowNextChar = FALSE;
    return;
  }
  if (GetKeyState(VK_MENU) & 0x8000) {
    CWnd* main = AfxGetMainWnd();
    HMENU menu = main ? ::GetMenu(main->m_hWnd) : nullptr;
    // A character typed with Alt is offered as a menu key together with the main window's menu,
    // because the page frame's own window is not the one that carries it.
    SendMessage(WM_MENUCHAR, key, (LPARAM)menu);
    return;
  }
  const CString text = WizardTextOfFrameChar(key);
  if (text.IsEmpty()) return;
  RECT rect;
  GetWindowRect(&rect);
  OpenWizard(text, rect, 0x0C, m_hWnd);
}

void CQvChildFrame::OnKeyDown(UINT key, UINT, UINT) {
  // The page view is handed Enter before the current scope is cleared; the other order would leave
  // it an empty scope.
  Host<CMainWindowHost>().SendToActivePageView(WM_KEYDOWN, key, 1);
  if (key == VK_RETURN)
    if (StockScope* scope = GetCurrentStockScope()) scope->Clear();
}
