#pragma once
// The keyboard wizard: a popup below its owner that completes what the user types into a stock
// (code or pinyin initials), a quick code, a page hot key or an indicator, and tells the owner the
// choice through "Compile Drag Data".
#include <vector>

#include "foundation/CodeInfo.h"
#include "mfc/Afx.h"

class CFormulaNameMap;

namespace ruzizev {

enum class WizardKind { Stock, QuickCode, PageHotKey, Indicator };

struct WizardItem {
  WizardKind kind = WizardKind::Stock;
  CString key;   // what the user types for it: a code, pinyin initials, a quick code, a hot key
  CString name;  // stock name, quick-code caption, page name or indicator description
  CodeInfo code{};  // stocks only
  CString target;   // page name or indicator name
};

// "Compile Drag Data" commands of the answer.
constexpr WPARAM WIZARD_GO_TO_STOCK = 0x1000;   // stocks and quick codes (and any typed text)
constexpr WPARAM WIZARD_INDICATOR = 0x1003;
constexpr WPARAM WIZARD_OPEN_PAGE = 0x1008;

// At most this many lines are listed.
constexpr int kWizardLines = 8;

// Page hot keys registered through request 0x500 (hot key, page name); a key registered again
// takes the new page.
void RegisterWizardHotKey(LPCSTR hotKey, LPCSTR pageName);
void ClearWizardHotKeys();
// Market types whose stocks are listed first, in this order (request 0x500 with a list).
void SetWizardMarketOrder(const std::vector<WORD>& order);

// The matches of the typed text, at most `limit`: exact quick codes, hot keys and indicator names
// first, then stock codes by prefix, stocks by pinyin initials, quick codes, hot keys and
// indicator names by prefix. Case is ignored.
std::vector<WizardItem> FindWizardMatches(const CString& typed, const CFormulaNameMap* formulas,
                                          int limit = kWizardLines);

// Where a popup of `size` goes for an owner rectangle (screen coordinates): flags 0x0C or 0x03
// put it below the owner, left edges lined up; without room below it goes above; without room on
// either side it sits in the owner's lower right corner. Always kept within `screen`.
RECT PlaceKeyboardWizard(const RECT& owner, WORD flags, SIZE size, const RECT& screen);

// Opens the popup with the first typed text; `owner` receives the answer. The rectangle is the
// owner's in screen coordinates, placed as PlaceKeyboardWizard says. Null when the owner
// is no window. A wizard already open is closed first.
HWND OpenKeyboardWizardPopup(const CString& text, const RECT& ownerRect, WORD flags, HWND owner,
                             CFormulaNameMap* formulas);
// The open popup, or null.
HWND GetKeyboardWizardPopup();
void CloseKeyboardWizardPopup();

}  // namespace ruzizev
