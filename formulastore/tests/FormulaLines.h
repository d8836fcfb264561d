#pragma once
// The lines of a formula as a chart computes them, for the tests of the formula store.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "formula/Expression.h"
#include "formula/FormulaLine.h"
#include "formula/Values.h"

using OrderedLines = std::vector<std::pair<std::string, std::vector<double>>>;

// Every variable of a compiled formula over the source, in the formula's order.
inline OrderedLines EvaluateLines(CExpression* formula, CQvDataSource* source) {
  OrderedLines lines;
  // A line's values stay with its variable until the states are reset: later lines read them.
  std::vector<std::unique_ptr<FormulaLine>> kept;
  CFormulaNameMap* variables = formula ? formula->GetVariableMap() : nullptr;
  CPtrList* order = variables ? variables->GetOrderList() : nullptr;
  for (POSITION pos = order ? order->GetHeadPosition() : nullptr; pos;) {
    auto* value = static_cast<CValue*>(order->GetNext(pos));
    kept.push_back(std::make_unique<FormulaLine>());
    FormulaLine& line = *kept.back();
    line.source = source;
    value->CalcLines(&line, 0, 0, nullptr);
    std::vector<double> out;
    for (int i = 0; i < line.count; ++i) out.push_back(line.values[i].value);
    lines.emplace_back((LPCSTR)variables->FindKeyOf(value), std::move(out));
  }
  for (POSITION pos = order ? order->GetHeadPosition() : nullptr; pos;)
    if (auto* v = DYNAMIC_DOWNCAST(CExpValue, static_cast<CObject*>(order->GetNext(pos)))) v->ResetCalcState();
  return lines;
}
