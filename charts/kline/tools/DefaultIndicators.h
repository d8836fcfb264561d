#pragma once
// The three indicators the K-line page opens with, for the demo and the tests, and for the
// terminal while its formula store does not provide them (an indicator already there is kept).
#include "formula/Expression.h"
#include "formula/FormulaLibrary.h"
#include "formula/Values.h"

namespace kline_demo {

inline void AddIndicator(LPCSTR name, LPCSTR source) {
  CFormulaNameMap* formulas = InitFormulaLibrary().formulas;
  auto* formula = new CExpression;
  formula->SetName(name);
  formula->SetKind(FORMULA_KIND_TECH);
  formula->SetSource(CString(source));
  if (formulas->LookupValue(formula->GetKeyName())) {
    delete formula;
    return;
  }
  auto* value = new CExpValue;
  value->SetHeldObject(formula);
  formulas->SetAt(formula->GetKeyName(), value);
}

inline void InstallDefaultIndicators() {
  AddIndicator("MA", "MA5:MA(CLOSE,5);MA10:MA(CLOSE,10);MA20:MA(CLOSE,20);MA60:MA(CLOSE,60);");
  AddIndicator("VOL", "VOLUME:VOL,VOLSTICK;MA5:MA(VOLUME,5);MA10:MA(VOLUME,10);");
  AddIndicator("MACD", "DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);MACD:2*(DIF-DEA),COLORSTICK;");
}

}  // namespace kline_demo
