#pragma once
// The windows of the formula library: the formula editor (name, description, parameters, text and
// the compile messages), the formula tree that bars and pages show, and the formula chooser.
#include "formula/Values.h"

namespace ruzizev {

// What the editor holds for one formula. Parameters are written "N=9,M1=3" (at most eight).
struct EditedFormula {
  CString name;
  BYTE kind = FORMULA_KIND_TECH;
  CString description;
  CString params;
  CString source;
};

// Where saved formulas go: the store's map, the pack it is written to, and a second map that
// mirrors it (the charts' map when that is another map; may be null).
struct FormulaTarget {
  CFormulaNameMap* map = nullptr;
  CFormulaNameMap* mirror = nullptr;
  CString packPath;  // empty: the default pack
};

// The editor's form of a formula in the map.
EditedFormula DescribeFormula(const CExpression* formula);
// Checks and compiles the formula; on success it replaces (or joins) the formula of that name
// and kind in both maps, and the pack is written. Messages: one line per compile message or
// input fault, empty on success. TRUE when saved.
BOOL SaveEditedFormula(const FormulaTarget& target, const EditedFormula& edited, CStringArray& messages);
// Compiles only; the messages as above. TRUE when it compiles.
BOOL CheckEditedFormula(const EditedFormula& edited, CStringArray& messages);

// The editor window (modeless), showing the named formula of the kind or a new one.
HWND OpenFormulaEditor(HWND owner, const FormulaTarget& target, LPCSTR name, int kind);
// A tree of the formulas by kind, as a child of the owner; a double-click on a formula sends
// `answerTo` "Compile Drag Data" 0x1003 with a scope titled with its name.
HWND OpenFormulaTree(HWND owner, CFormulaNameMap* map, HWND answerTo);
// The chooser (modeless): OK sends `answerTo` "Compile Data" with the command and the chosen
// formula, Cancel with the negated command and null. Kind 0 lists every formula.
HWND OpenFormulaChooser(HWND owner, CFormulaNameMap* map, LPCSTR title, int kind, WPARAM command, HWND answerTo);
// The same, modal: the chosen formula, or null when cancelled.
CExpression* ChooseFormula(HWND owner, CFormulaNameMap* map, LPCSTR title, int kind);

// Every window the library opened is destroyed (the library closes).
void CloseFormulaWindows();

}  // namespace ruzizev
