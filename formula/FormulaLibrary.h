#pragma once
// Start-up of the formula library: the one call that makes formulas compile. It fills the
// operation table, marks the definition operators, registers the built-ins into the function map
// and installs the three name maps; the host's memory callbacks come in with it.
#include "formula/Values.h"

struct FormulaLibraryMaps {
  CFormulaNameMap* formulas;  // other formulas by kind prefix and name
  CFormulaNameMap* values;    // named values
  CFormulaNameMap* functions;  // built-ins
};

// Idempotent; maps that are null are created and owned by the library. Returns the maps in use.
FormulaLibraryMaps InitFormulaLibrary(FormulaAllocFn pfnAlloc = nullptr, FormulaFreeFn pfnFree = nullptr,
                                      CFormulaNameMap* formulas = nullptr, CFormulaNameMap* values = nullptr);
// Releases what InitFormulaLibrary created (at exit).
void ShutdownFormulaLibrary();
