// The composite index on the bars of the stock being calculated: the Shenzhen composite for
// Shenzhen stocks, the Shanghai composite for all others. Nothing is cached between calls.
#include <cstring>
#include <memory>

#include "formula/DataBuiltins.h"

namespace {

constexpr WORD kRequestOtherStock = 0x412;

FormulaValue IndexSeries(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int type) {
  int ignored = -1;
  CQvDataSource* reference = GetDataSource(formula, args, slot, &ignored);
  if (reference == nullptr || slot == nullptr) return FORMULA_INVALID;
  SingleCodeRequest request{};
  request.requestType = kRequestOtherStock;
  std::memcpy(request.code.szCode, "1A0001", 6);
  auto index = std::make_unique<CQvDataSource>(&request, 0x120000);
  index->SetReferenceSource(reference);  // switches to "2A01" for a Shenzhen reference
  index->LoadOtherStock("");
  const FormulaValue* series = index->GetSeries(type);
  const int count = index->GetCount();
  if (series == nullptr) return FORMULA_INVALID;
  if (slot->TestFlag(CALC_ONE_BAR))
    return slot->index >= 0 && slot->index < count ? series[slot->index].value : FORMULA_INVALID;
  slot->SetSize(count, FORMULA_INVALID);
  if (slot->data)
    for (int i = 0; i < count; ++i) slot->data[i].value = series[i].value;
  return FORMULA_SERIES;
}

}  // namespace

#define INDEX_FN(name, type)                                                       \
  FormulaValue name(CExpression* f, PtrArrayHolder* a, CalcSeries* s, int*) {      \
    return IndexSeries(f, a, s, type);                                             \
  }
INDEX_FN(FnIndexO, SERIES_OPEN)
INDEX_FN(FnIndexH, SERIES_HIGH)
INDEX_FN(FnIndexL, SERIES_LOW)
INDEX_FN(FnIndexC, SERIES_CLOSE)
INDEX_FN(FnIndexV, SERIES_VOL)
INDEX_FN(FnIndexA, SERIES_AMOUNT)
