// Formula text compiled twice: into its tree and, when it can be, into the program the market
// jobs run. Both are evaluated over a few bars with a hole, in blocks and over all bars at once;
// the program must give the tree walk's numbers to the bit. A window sum that runs differs from the
// tree walk's in the last bits, which a formula may blow up at will: such programs only run.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "formula/CompiledFormula.h"
#include "formula/Expression.h"
#include "formula/FormulaLibrary.h"
#include "formula/FormulaLine.h"
#include "formula/FunctionHelp.h"
#include "formula/QvDataSource.h"
#include "formula/Values.h"
#include "fuzz/FuzzSupport.h"

namespace {

bool Agree(double tree, double program, bool running) {
  return running || std::memcmp(&tree, &program, sizeof tree) == 0 || (std::isnan(tree) && std::isnan(program));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    SetFormulaSettingsFolder(fuzz::FolderWindows().c_str());
    InitFormulaLibrary();
    return true;
  }();
  (void)ready;
  if (size > 4096) return 0;
  static std::vector<KLineRecord> bars = [] {
    std::vector<KLineRecord> b(40);
    for (int i = 0; i < 40; ++i) {
      b[i].nTime = 20240102 + i;
      b[i].nOpen = 1000 + 7 * (i % 5);
      b[i].nClose = 1000 + 10 * i - 13 * (i % 3);
      b[i].nHigh = std::max(b[i].nOpen, b[i].nClose) + i % 4;
      b[i].nLow = std::min(b[i].nOpen, b[i].nClose) - i % 6;
      b[i].nVolume = (i % 9) * 100;
      b[i].nAmount = 10000 + i;
    }
    b[17].nClose = b[3].nHigh = 0x7FFFFFFF;
    return b;
  }();
  static CQvDataSource source;
  source.SetData(bars.data(), (int)bars.size(), 1, 1, 0, 100, 2, 0, FALSE);
  CExpression formula;
  if (formula.Compile(CString(reinterpret_cast<const char*>(data), (int)size)) != 0) return 0;
  CCompiledFormula program;
  if (!program.Compile(&formula)) return 0;
  // The tree walk, line after line as a chart computes them.
  CFormulaNameMap* variables = formula.GetVariableMap();
  CPtrList* order = variables->GetOrderList();
  std::vector<std::unique_ptr<FormulaLine>> lines;
  for (POSITION pos = order->GetHeadPosition(); pos;) {
    auto* value = static_cast<CValue*>(order->GetNext(pos));
    lines.push_back(std::make_unique<FormulaLine>());
    lines.back()->source = &source;
    value->CalcLines(lines.back().get(), 0, 0, nullptr);
  }
  if ((int)lines.size() != program.GetLineCount()) std::abort();
  SeriesArena arena;
  for (int block : {16, 3, 0}) {
    program.SetBlockBars(block);
    program.Run(arena, &source);
    for (int l = 0; l < program.GetLineCount(); ++l) {
      const FormulaLine& line = *lines[l];
      if (line.count != arena.Bars()) std::abort();
      for (int i = 0; i < line.count; ++i)
        if (!Agree(line.values[i].value, program.Line(arena, l)[i], program.HasRunningSums())) std::abort();
    }
  }
  for (POSITION pos = order->GetHeadPosition(); pos;)
    if (auto* v = DYNAMIC_DOWNCAST(CExpValue, static_cast<CObject*>(order->GetNext(pos)))) v->ResetCalcState();
  return 0;
}
