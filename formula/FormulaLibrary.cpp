/*
 * Brings the library's shared state up and down under one mutex. g_maps holds the maps in use, and
 * two flags remember whether the formula and value maps were created here, so shutdown destroys
 * those and leaves the caller's alone. The function map is destroyed in either case.
 */
#include "formula/FormulaLibrary.h"

#include <mutex>

#include "formula/Builtins.h"
#include "formula/HostMemory.h"
#include "formula/Operations.h"
#include "formula/QvDataSource.h"

namespace {
std::mutex g_initMutex;
bool g_initialised = false;
FormulaLibraryMaps g_maps{};
bool g_ownsFormulas = false;
bool g_ownsValues = false;
}  // namespace

FormulaLibraryMaps InitFormulaLibrary(FormulaAllocFn pfnAlloc, FormulaFreeFn pfnFree, CFormulaNameMap* formulas,
                                      CFormulaNameMap* values) {
  std::lock_guard<std::mutex> lock(g_initMutex);
  // The callbacks are set before the early return, so a repeated call replaces them, and null puts
  // FormulaAlloc or FormulaFree back, while maps passed on that call are ignored.
  SetFormulaMemoryCallbacks(pfnAlloc ? pfnAlloc : FormulaAlloc, pfnFree ? pfnFree : FormulaFree);
  RouteStatementsThroughHost();
  if (g_initialised) return g_maps;
  InitOperationTable();
  static const BYTE kDefinitions[] = {168, 169};
  MarkDefinitionOperators(kDefinitions, 2);
  g_ownsFormulas = formulas == nullptr;
  g_ownsValues = values == nullptr;
  g_maps.formulas = formulas ? formulas : new CFormulaNameMap;
  g_maps.values = values ? values : new CFormulaNameMap;
  g_maps.functions = nullptr;
  RegisterBuiltinFunctions(&g_maps.functions);
  CPtrArray maps;
  maps.Add(g_maps.formulas);
  maps.Add(g_maps.values);
  maps.Add(g_maps.functions);
  SetGlobalNameMaps(&maps);
  g_initialised = true;
  return g_maps;
}

void ShutdownFormulaLibrary() {
  std::lock_guard<std::mutex> lock(g_initMutex);
  if (!g_initialised) return;
  // Three nulls are installed as the global maps first, because the maps are destroyed right
  // after.
  CPtrArray none;
  none.Add(nullptr);
  none.Add(nullptr);
  none.Add(nullptr);
  SetGlobalNameMaps(&none);
  if (g_ownsFormulas) DestroyNameMap(g_maps.formulas, TRUE);
  if (g_ownsValues) DestroyNameMap(g_maps.values, TRUE);
  DestroyNameMap(g_maps.functions, TRUE);
  g_maps = {};
  g_initialised = false;
}
