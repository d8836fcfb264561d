// Statistics over the members of a sector from their current quotes. The sector calculation hangs
// the members' quote records on the node of the first argument; the functions only read them.
#include <cmath>
#include <cstring>

#include "formula/DataBuiltins.h"
#include "market/Records.h"

namespace {

constexpr double kNoValue = FORMULA_INVALID;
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

// What one member adds to a statistic: a value, nothing (left out), or the end of the whole call.
struct Term {
  enum Kind { Take, Skip, Fail } kind;
  double value;
};
constexpr Term Taken(double value) { return {Term::Take, value}; }
constexpr Term kSkip{Term::Skip, 0.0};
constexpr Term kFail{Term::Fail, 0.0};

struct Totals {
  double sum = 0.0;
  int taken = 0;
  bool failed = false;
};

// Adds up the terms of the members that take part.
template <class TermOf>
Totals AddUp(const SectorCall& call, TermOf termOf) {
  Totals totals;
  for (int i = 0; i < call.list->count; ++i) {
    const SectorMemberQuote* m = Counted(call.list, i);
    if (m == nullptr) continue;
    const Term term = termOf(m);
    if (term.kind == Term::Fail) return Totals{0.0, 0, true};
    if (term.kind == Term::Skip) continue;
    totals.sum += term.value;
    ++totals.taken;
  }
  return totals;
}

template <class TermOf>
double SumOf(const SectorCall& call, TermOf termOf) {
  const Totals t = AddUp(call, termOf);
  return !t.failed && t.taken ? t.sum : kNoValue;
}

template <class TermOf>
double MeanOf(const SectorCall& call, TermOf termOf) {
  const Totals t = AddUp(call, termOf);
  return !t.failed && t.taken ? t.sum / t.taken : kNoValue;
}

// Position of the member with the largest (or, for falls, smallest) change; -1 when none moved
// that way. A member without a base price has no change.
double Leader(CExpression* formula, PtrArrayHolder* args, bool rises) {
  SectorCall call = Prepare(formula, args, true);
  if (call.list == nullptr) return kNoValue;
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
  if (call.list == nullptr) return kNoValue;
  return SumOf(call, [](const SectorMemberQuote* m) {
    return Taken(m->volumeInLots > 0 ? m->volume : m->volume / 100u);
  });
}

FormulaValue FnBkAmount(CExpression* formula, PtrArrayHolder* args, CalcSeries*, int* status) {
  *status = kStatusSum;
  SectorCall call = Prepare(formula, args, false);
  if (call.list == nullptr) return kNoValue;
  return SumOf(call, [](const SectorMemberQuote* m) { return Taken(m->amount); });
}

FormulaValue FnBkNum(CExpression* formula, PtrArrayHolder* args, CalcSeries*, int* status) {
  *status = kStatusCount;
  SectorCall call = Prepare(formula, args, false);
  return call.list ? call.list->count : kNoValue;
}

FormulaValue FnBkDeal(CExpression* formula, PtrArrayHolder* args, CalcSeries*, int* status) {
  *status = kStatusSum;
  SectorCall call = Prepare(formula, args, true);
  if (call.list == nullptr) return kNoValue;
  double capitals = 0.0, volumes = 0.0;
  int counted = 0;
  for (int i = 0; i < call.list->count; ++i) {
    const SectorMemberQuote* m = Counted(call.list, i);
    if (m == nullptr) continue;
    const double capital = CapitalOf(call.source, m);
    if (NoCapital(capital)) return kNoValue;
    capitals += capital;
    volumes += m->volume;
    ++counted;
  }
  return counted && std::fabs(capitals) > 0.0001 ? volumes / capitals : kNoValue;
}

FormulaValue FnBkHuanShouLv(CExpression* formula, PtrArrayHolder* args, CalcSeries*, int* status) {
  *status = kStatusSum;
  SectorCall call = Prepare(formula, args, true);
  if (call.list == nullptr) return kNoValue;
  return MeanOf(call, [&](const SectorMemberQuote* m) {
    const double capital = CapitalOf(call.source, m);
    return NoCapital(capital) ? kFail : Taken(m->volume / capital);
  });
}

FormulaValue FnBkShiYing(CExpression* formula, PtrArrayHolder* args, CalcSeries*, int* status) {
  *status = kStatusSum;
  SectorCall call = Prepare(formula, args, true);
  if (call.list == nullptr) return kNoValue;
  return MeanOf(call, [&](const SectorMemberQuote* m) {
    PointAt(call.source, m);
    const double earnings = TakeValue(call.source->GetFinanceValue(kPriceEarningsField));
    CodeInfo code = m->code;
    int unit = (int)call.source->SendQuery((LPARAM)&code, QUERY_PRICE_UNIT);
    if (unit == 0) unit = 1;
    if (earnings == 0 || earnings == FORMULA_LOWMARK || earnings == kNoValue) return kSkip;
    return Taken(m->lastPrice / (earnings * unit));
  });
}

FormulaValue FnBkZhangDieFuDu(CExpression* formula, PtrArrayHolder* args, CalcSeries*, int* status) {
  *status = kStatusSum;
  SectorCall call = Prepare(formula, args, true);
  if (call.list == nullptr) return kNoValue;
  return MeanOf(call, [&](const SectorMemberQuote* m) {
    double base = BasePrice(call.source, m);
    if (base == 0) base = 1;
    return Taken((m->lastPrice - base) * 100 / base);
  });
}

FormulaValue FnBkQZhangDieFuDu(CExpression* formula, PtrArrayHolder* args, CalcSeries*, int* status) {
  *status = kStatusSum;
  SectorCall call = Prepare(formula, args, true);
  if (call.list == nullptr) return kNoValue;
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
  return counted && std::fabs(weight) > 0.0001 ? weighted / weight : kNoValue;
}

// The position is the value: the status stays -1 so that the call yields it.
FormulaValue FnBkLingZhang(CExpression* formula, PtrArrayHolder* args, CalcSeries*, int*) {
  return Leader(formula, args, true);
}
FormulaValue FnBkLingDie(CExpression* formula, PtrArrayHolder* args, CalcSeries*, int*) {
  return Leader(formula, args, false);
}
