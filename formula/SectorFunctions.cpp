// Statistics over the members of a sector from their current quotes. The sector calculation hangs
// the members' quote records on the node of the first argument; the functions only read them.
#include <cmath>
#include <cstring>

#include "formula/DataBuiltins.h"
#include "market/Records.h"

namespace {

constexpr double X = FORMULA_INVALID;
constexpr int kStatusSum = -10000;
constexpr int kStatusCount = -20000;
constexpr int kPriceEarningsField = 11195;

const SectorMemberList* MembersOf(PtrArrayHolder* args) {
  ExpNode* node = ArgumentNode(args, 0);
  auto* list = node ? static_cast<const SectorMemberList*>(node->object) : nullptr;
  return list && list->members && list->count > 0 ? list : nullptr;
}

// The member at a position when it takes part (a quote with a last price above 0).
const SectorMemberQuote* Counted(const SectorMemberList* list, int i) {
  auto* member = static_cast<const SectorMemberQuote*>(list->members[i]);
  return member && member->lastPrice > 0 ? member : nullptr;
}

// Points the data source at a member so that its finance answers are the member's.
void PointAt(CQvDataSource* source, const SectorMemberQuote* member) {
  SingleCodeRequest request{};
  request.code = member->code;
  source->SetCodeRecord(&request, 0);
  source->QueryFinanceRecord(&member->code);
}

double CapitalOf(CQvDataSource* source, const SectorMemberQuote* member) {
  PointAt(source, member);
  return TakeValue(source->GetCapitalValue());
}

// The stock record's previous close, else the quote's own.
double BasePrice(CQvDataSource* source, const SectorMemberQuote* member) {
  CString code(member->code.szCode, (int)strnlen(member->code.szCode, 6));
  auto* stock = reinterpret_cast<const CStockInfo*>(source->SendQuery((LPARAM)&code, QUERY_STOCK_BY_CODE_TEXT));
  return stock ? stock->m_nPrevClose : member->previousClose;
}

bool NoCapital(double capital) { return capital == FORMULA_LOWMARK || std::fabs(capital) <= 0.0001; }

struct SectorCall {
  const SectorMemberList* list = nullptr;
  CQvDataSource* source = nullptr;
};

// Null list when the call cannot be made; needSource asks for the formula's own data source too.
SectorCall Prepare(CExpression* formula, PtrArrayHolder* args, bool needSource) {
  SectorCall call{MembersOf(args), formula ? formula->GetDataSource() : nullptr};
  if (needSource && call.source == nullptr) call.list = nullptr;
  return call;
}

// Position of the member with the largest (or, for falls, smallest) change; -1 when none moved
// that way. A member without a base price has no change.
double Leader(CExpression* formula, PtrArrayHolder* args, bool rises) {
  SectorCall call = Prepare(formula, args, true);
  if (call.list == nullptr) return X;
  int best = -1;
  double bestChange = 0.0;
  for (int i = 0; i < call.list->count; ++i) {
    const SectorMemberQuote* m = Counted(call.list, i);
    if (m == nullptr) continue;
    const double base = BasePrice(call.source, m);
    if (base == 0) continue;
    const double change = (m->lastPrice - base) * 100 / base;
    if (rises ? change > bestChange : change < bestChange) {
      best = i;
      bestChange = change;
    }
  }
  return best;
}

}  // namespace

FormulaValue FnBkVol(CExpression* formula, PtrArrayHolder* args, CalcSeries*, int* status) {
  *status = kStatusSum;
  SectorCall call = Prepare(formula, args, false);
  if (call.list == nullptr) return X;
  double sum = 0.0;
  int counted = 0;
  for (int i = 0; i < call.list->count; ++i) {
    const SectorMemberQuote* m = Counted(call.list, i);
    if (m == nullptr) continue;
    sum += m->volumeInLots > 0 ? m->volume : m->volume / 100u;
    ++counted;
  }
  return counted ? sum : X;
}

FormulaValue FnBkAmount(CExpression* formula, PtrArrayHolder* args, CalcSeries*, int* status) {
  *status = kStatusSum;
  SectorCall call = Prepare(formula, args, false);
  if (call.list == nullptr) return X;
  double sum = 0.0;
  int counted = 0;
  for (int i = 0; i < call.list->count; ++i)
    if (const SectorMemberQuote* m = Counted(call.list, i)) {
      sum += m->amount;
      ++counted;
    }
  return counted ? sum : X;
}

FormulaValue FnBkNum(CExpression* formula, PtrArrayHolder* args, CalcSeries*, int* status) {
  *status = kStatusCount;
  SectorCall call = Prepare(formula, args, false);
  return call.list ? call.list->count : X;
}

FormulaValue FnBkDeal(CExpression* formula, PtrArrayHolder* args, CalcSeries*, int* status) {
  *status = kStatusSum;
  SectorCall call = Prepare(formula, args, true);
  if (call.list == nullptr) return X;
  double capitals = 0.0, volumes = 0.0;
  int counted = 0;
  for (int i = 0; i < call.list->count; ++i) {
    const SectorMemberQuote* m = Counted(call.list, i);
    if (m == nullptr) continue;
    const double capital = CapitalOf(call.source, m);
    if (NoCapital(capital)) return X;
    capitals += capital;
    volumes += m->volume;
    ++counted;
  }
  return counted && std::fabs(capitals) > 0.0001 ? volumes / capitals : X;
}

FormulaValue FnBkHuanShouLv(CExpression* formula, PtrArrayHolder* args, CalcSeries*, int* status) {
  *status = kStatusSum;
  SectorCall call = Prepare(formula, args, true);
  if (call.list == nullptr) return X;
  double sum = 0.0;
  int counted = 0;
  for (int i = 0; i < call.list->count; ++i) {
    const SectorMemberQuote* m = Counted(call.list, i);
    if (m == nullptr) continue;
    const double capital = CapitalOf(call.source, m);
    if (NoCapital(capital)) return X;
    sum += m->volume / capital;
    ++counted;
  }
  return counted ? sum / counted : X;
}

FormulaValue FnBkShiYing(CExpression* formula, PtrArrayHolder* args, CalcSeries*, int* status) {
  *status = kStatusSum;
  SectorCall call = Prepare(formula, args, true);
  if (call.list == nullptr) return X;
  double sum = 0.0;
  int taken = 0;
  for (int i = 0; i < call.list->count; ++i) {
    const SectorMemberQuote* m = Counted(call.list, i);
    if (m == nullptr) continue;
    PointAt(call.source, m);
    const double earnings = TakeValue(call.source->GetFinanceValue(kPriceEarningsField));
    CodeInfo code = m->code;
    int unit = (int)call.source->SendQuery((LPARAM)&code, QUERY_PRICE_UNIT);
    if (unit == 0) unit = 1;
    if (earnings == 0 || earnings == FORMULA_LOWMARK || earnings == X) continue;
    sum += m->lastPrice / (earnings * unit);
    ++taken;
  }
  return taken ? sum / taken : X;
}

FormulaValue FnBkZhangDieFuDu(CExpression* formula, PtrArrayHolder* args, CalcSeries*, int* status) {
  *status = kStatusSum;
  SectorCall call = Prepare(formula, args, true);
  if (call.list == nullptr) return X;
  double sum = 0.0;
  int counted = 0;
  for (int i = 0; i < call.list->count; ++i) {
    const SectorMemberQuote* m = Counted(call.list, i);
    if (m == nullptr) continue;
    double base = BasePrice(call.source, m);
    if (base == 0) base = 1;
    sum += (m->lastPrice - base) * 100 / base;
    ++counted;
  }
  return counted ? sum / counted : X;
}

FormulaValue FnBkQZhangDieFuDu(CExpression* formula, PtrArrayHolder* args, CalcSeries*, int* status) {
  *status = kStatusSum;
  SectorCall call = Prepare(formula, args, true);
  if (call.list == nullptr) return X;
  double weighted = 0.0, weight = 0.0;
  int counted = 0;
  for (int i = 0; i < call.list->count; ++i) {
    const SectorMemberQuote* m = Counted(call.list, i);
    if (m == nullptr) continue;
    double base = BasePrice(call.source, m);
    if (base == 0) base = 1;
    double capital = CapitalOf(call.source, m);
    if (capital == 0 || capital == FORMULA_LOWMARK) capital = 1;
    weighted += capital * (m->lastPrice - base) * 100 / base;
    weight += capital;
    ++counted;
  }
  return counted && std::fabs(weight) > 0.0001 ? weighted / weight : X;
}

// The position is the value: the status stays -1 so that the call yields it.
FormulaValue FnBkLingZhang(CExpression* formula, PtrArrayHolder* args, CalcSeries*, int*) {
  return Leader(formula, args, true);
}
FormulaValue FnBkLingDie(CExpression* formula, PtrArrayHolder* args, CalcSeries*, int*) {
  return Leader(formula, args, false);
}
