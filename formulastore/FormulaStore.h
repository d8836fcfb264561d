#pragma once
// The formula store of the formula library: the standard indicator set and selection conditions,
// written in the formula language, and the user's formula pack "CompileFile.exp" that is read over
// them at start and written back when a formula is saved.
#include <vector>

#include "formula/Values.h"

namespace ruzizev {

struct BuiltinParam {
  const char* name;
  double value, minimum, maximum, step;
};

struct BuiltinFormula {
  const char* name;
  BYTE kind;
  const char* description;
  const char* source;
  std::vector<BuiltinParam> params;
};

// The built-in set, in the order the trees and the wizard list it.
const std::vector<BuiltinFormula>& BuiltinFormulas();

// A new map value holding the built-in formula (not compiled yet).
CExpValue* MakeBuiltinValue(const BuiltinFormula& formula);
// Adds every built-in whose key the map does not hold yet; how many were added.
int AddBuiltinFormulas(CFormulaNameMap* map);

// Reads a whole pack into the map: FALSE with a run-log line naming the file and the fallback
// when it is missing, too large or damaged (entries read before the damage stay in the map).
BOOL ReadFormulaPack(LPCSTR path, CFormulaNameMap* into, LPCSTR fallback);
// The built-ins, then the pack (the default pack when no path is given) over them. A pack that
// cannot be read whole is refused with a run-log line and changes nothing; a missing pack is
// written from the built-ins so that the store exists in its file form. FALSE when refused.
BOOL LoadFormulaStore(CFormulaNameMap* map, LPCSTR packPath = nullptr);
// Writes the map as the pack; FALSE when it could not be written.
BOOL SaveFormulaStore(CFormulaNameMap* map, LPCSTR packPath = nullptr);

// Formulas of the map in its order, optionally only of one kind (0: every kind).
std::vector<CExpression*> ListFormulas(const CFormulaNameMap* map, int kind = 0);

}  // namespace ruzizev
