// Formula text as typed by the user or read from a formula file: compiled, then evaluated over a
// few bars.
#include <cstdint>
#include <vector>

#include "formula/Expression.h"
#include "formula/FormulaLibrary.h"
#include "formula/FunctionHelp.h"
#include "formula/QvDataSource.h"
#include "formula/Values.h"
#include "fuzz/FuzzSupport.h"

// Compiles the input as one formula and evaluates it only when Compile returns 0. The library
// setup, the eight bars and the data source are statics, built on the first call that reaches them
// and shared by later ones, while the expression and its result slot are new each time.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    SetFormulaSettingsFolder(fuzz::FolderWindows().c_str());
    InitFormulaLibrary();
    return true;
  }();
  (void)ready;
  if (size > 4096) return 0;
  static std::vector<KLineRecord> bars = [] {
    std::vector<KLineRecord> b(8);
    for (int i = 0; i < 8; ++i) {
      // Adding i to the packed date gives 20240102 to 20240109, real ascending days only because
      // eight bars stay inside January.
      b[i].nTime = 20240102 + i;
      b[i].nOpen = b[i].nHigh = b[i].nLow = b[i].nClose = 1000 + 10 * i;
      b[i].nVolume = 100 + i;
      b[i].nAmount = 10000;
    }
    return b;
  }();
  static CQvDataSource source;
  source.SetData(bars.data(), (int)bars.size(), 1, 1, 0, 1, 2, 0, FALSE);
  CExpression formula;
  if (formula.Compile(CString(reinterpret_cast<const char*>(data), (int)size)) != 0) return 0;
  CalcSeries slot(0u);
  slot.source = &source;
  double result = 0;
  formula.EvaluateRoot(&result, &slot);
  return 0;
}
