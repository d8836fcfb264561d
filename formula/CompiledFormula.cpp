// The compiler from a formula's trees to a program of series steps, the schedule that runs its
// recursive averages side by side block after block, and the arena the steps write into.
#include "formula/CompiledFormula.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>

#include "formula/BuiltinCalls.h"
#include "formula/Builtins.h"
#include "formula/BuiltinsAverages.h"
#include "formula/BuiltinsConditions.h"
#include "formula/BuiltinsSeries.h"
#include "formula/BuiltinsStatistics.h"
#include "formula/Expression.h"
#include "formula/Lexer.h"
#include "formula/Operations.h"
#include "formula/QvDataSource.h"
#include "formula/SeriesKernels.h"
#include "formula/Values.h"

namespace {

// Longest window a step takes: beyond it the program leaves the formula to the tree walk.
constexpr int kMaxPeriod = 100000;
// Recursive averages one block step may run side by side.
constexpr int kMaxChains = 64;
// The bars of a stock are padded to a multiple of this (or of a shorter block).
constexpr int kPadBars = 16;

struct InputSeries {
  BuiltinFunction body;
  int type;
};
const InputSeries kInputs[] = {{FnOpen, SERIES_OPEN},   {FnHigh, SERIES_HIGH}, {FnLow, SERIES_LOW},
                               {FnClose, SERIES_CLOSE}, {FnVol, SERIES_VOL},   {FnAmount, SERIES_AMOUNT}};

const char* KindName(SeriesOp kind) {
  static const char* const kNames[] = {"INPUT", "OP", "NOTOP", "ABSOP", "ABS", "NOT", "MAX", "MIN", "IF",
                                       "MA", "SUM", "COUNT", "HHV", "LLV", "REF", "CROSS", "REC", "STD", "AVEDEV",
                                       "SLOPE"};
  return kNames[(int)kind];
}

// A whole number of bars, or INT_MIN when the value is none.
int WholePeriod(double p) {
  // The range first: converting a number beyond it to an integer is undefined.
  if (p == FORMULA_INVALID || !(p >= -kMaxPeriod && p <= kMaxPeriod) || p != (double)(int)p) return INT_MIN;
  return (int)p;
}

}  // namespace

// ---- arena

void SeriesArena::Prepare(int registers, int padded, size_t scratch, size_t steps) {
  m_padded = padded;
  // Registers a whole number of pages apart would sit at the same place in every page, and the
  // processor takes a load from one for a load after a store to another: the same bar of two
  // registers lies two cache lines apart from page to page instead.
  m_stride = padded + 16;
  const size_t doubles = (size_t)registers * (size_t)m_stride;
  if (m_values.size() < doubles) m_values.resize(doubles);
  if (m_clean.size() < (size_t)registers) m_clean.resize(registers);
  if (m_scratch.size() < scratch) m_scratch.resize(scratch);
  if (m_states.size() < steps) m_states.resize(steps);
}

size_t SeriesArena::Capacity() const {
  return m_values.capacity() * sizeof(double) + m_scratch.capacity() * sizeof(double) +
         m_states.capacity() * sizeof(StepState) + (m_clean.capacity() + m_safe.capacity()) * sizeof(CleanRun);
}

bool SeriesArena::ReuseSafe(const SafeKey& key, int registers) {
  if (key.program == 0 || !(key == m_safeKey) || m_safe.size() < (size_t)registers) return false;
  for (int r = 0; r < registers; ++r) m_clean[r] = CleanRun{0, 0, m_safe[r].safe, m_safe[r].bound};
  return true;
}

void SeriesArena::KeepSafe(const SafeKey& key, int registers) {
  m_safe.assign(m_clean.begin(), m_clean.begin() + registers);
  m_safeKey = key;
}

// ---- compiler

CCompiledFormula::Operand CCompiledFormula::Fail(const std::string& why) {
  if (!m_failed) m_reason = why;
  m_failed = true;
  return {};
}

CCompiledFormula::Operand CCompiledFormula::Emit(CompiledStep step) {
  char key[160];
  std::snprintf(key, sizeof key, "%d %d %d %d %d %a %a %a %d %a %a %a %d", (int)step.kind, step.op, step.in[0],
                step.in[1], step.in[2], step.k[0], step.k[1], step.k[2], step.period, step.coef[0], step.coef[1],
                step.coef[2], (int)step.writeSeed);
  for (const auto& [seen, reg] : m_seen)
    if (seen == key) return {reg};
  step.out = (int)m_steps.size();
  m_steps.push_back(step);
  m_seen.emplace_back(key, step.out);
  return {step.out};
}

int CCompiledFormula::InputRegister(int seriesType) {
  CompiledStep step;
  step.kind = SeriesOp::Input;
  step.op = (BYTE)seriesType;
  return Emit(step).reg;
}

bool CCompiledFormula::Compile(CExpression* formula) {
  *this = CCompiledFormula();
  CFormulaNameMap* variables = formula ? formula->GetVariableMap() : nullptr;
  CPtrList* order = variables ? variables->GetOrderList() : nullptr;
  if (order == nullptr || order->IsEmpty()) return Fail("no lines"), false;
  for (POSITION pos = order->GetHeadPosition(); pos && !m_failed;) {
    auto* value = DYNAMIC_DOWNCAST(CExpValue, static_cast<CObject*>(order->GetNext(pos)));
    CExpression* own = value ? value->GetExpression() : nullptr;
    if (own == nullptr || own->GetRoot() == nullptr) return Fail("a line without a tree"), false;
    Operand line = CompileNode(own, own->GetRoot());
    if (m_failed) break;
    // A line that is one number has no values in the tree walk's full computation.
    if (!line.IsSeries()) return Fail("a line of one number"), false;
    m_variables.emplace_back(value, line.reg);
    m_lines.push_back({variables->FindKeyOf(value), line.reg});
  }
  if (m_failed) return false;
  static std::atomic<unsigned long long> compiled{0};
  m_id = compiled.fetch_add(1, std::memory_order_relaxed) + 1;
  int chains = 0;
  for (const CompiledStep& step : m_steps) chains += step.IsChain();
  int lanes = 0;
  for (const CompiledStep& step : m_steps) lanes += series::IsLane(step.kind);
  if (chains > kMaxChains || lanes > series::kMaxLanes) return Fail("too many steps for one loop"), false;
  m_registers = (int)m_steps.size();
  Schedule();
  return true;
}

// How far behind the data each step runs in a block run. The steps of the fused loop (recursive
// averages, lanes, data) run over the same stretch of bars at once, each its lag behind: an average
// reads what the loop wrote kSkewBars before (the lanes run behind the averages, so a lane reads
// them at their own lag), and a block step's series a block behind. A block step runs
// over whole blocks after the loop, so behind what it reads by whole blocks. When the averages
// need more than one loop, the loops run one after the other and an average waits a block.
void CCompiledFormula::Schedule() {
  const int block = m_blockBars > 0 ? m_blockBars : 1 << 20;
  int chains = 0;
  for (const CompiledStep& step : m_steps) chains += step.IsChain();
  const int skew = chains <= series::kChainsPerLoop ? std::min(series::kSkewBars, block) : block;
  auto fused = [](const CompiledStep& step) { return step.IsChain() || series::IsLane(step.kind); };
  m_maxLag = 0;
  // An average of the sum or difference of two averages of the same lag takes that operand in
  // the loop at each bar, as they give it, instead of a stretch behind the operator's lane (MACD's
  // DEA of DIF): the three then run bar for bar. One such average a program, in a loop of all.
  const bool mayFuse = m_blockBars > 0 && chains <= series::kChainsPerLoop;
  bool fusedOne = false;
  const auto fusable = [&](const CompiledStep& step) {
    if (!mayFuse || fusedOne || !step.IsChain() || step.in[0] < 0) return false;
    const CompiledStep& op = m_steps[step.in[0]];
    if (op.kind != SeriesOp::Binary || (op.op != OP_ADD && op.op != OP_SUB)) return false;
    if (op.in[0] < 0 || op.in[1] < 0 || op.in[0] == op.in[1]) return false;
    const CompiledStep& a = m_steps[op.in[0]];
    const CompiledStep& b = m_steps[op.in[1]];
    return a.IsChain() && b.IsChain() && a.fusedInput < 0 && b.fusedInput < 0 && a.lag == b.lag && op.lag == a.lag;
  };
  for (CompiledStep& step : m_steps) {
    step.lag = 0;
    step.fusedInput = -1;
    if (fusable(step)) {
      const CompiledStep& op = m_steps[step.in[0]];
      step.fusedInput = op.out;
      step.fusedFrom[0] = op.in[0];
      step.fusedFrom[1] = op.in[1];
      step.fusedSum = op.op == OP_ADD;
      step.lag = op.lag;
      fusedOne = true;
      m_maxLag = std::max(m_maxLag, step.lag);
      continue;
    }
    for (int r : step.in) {
      if (r < 0 || m_steps[r].kind == SeriesOp::Input) continue;
      const CompiledStep& read = m_steps[r];
      int need = read.lag;
      if (fused(step)) need += fused(read) ? (step.IsChain() ? skew : 0) : block;
      else if (fused(read)) need = (read.lag + block - 1) / block * block;
      step.lag = std::max(step.lag, need);
    }
    m_maxLag = std::max(m_maxLag, step.lag);
  }
  // The fused averages' two averages that the operator alone reads.
  std::vector<int> readers(m_steps.size(), 0);
  for (const CompiledStep& step : m_steps)
    for (int r : step.in)
      if (r >= 0) ++readers[r];
  for (const OutputLine& line : m_lines) ++readers[line.reg];
  for (CompiledStep& step : m_steps) step.operandOnly = false;
  for (const CompiledStep& step : m_steps)
    if (step.fusedInput >= 0)
      for (int from : step.fusedFrom) m_steps[from].operandOnly = readers[from] == 1;
  m_fused.clear();
  m_blockSteps.clear();
  for (size_t i = 0; i < m_steps.size(); ++i)
    (m_steps[i].kind == SeriesOp::Input || fused(m_steps[i]) ? m_fused : m_blockSteps).push_back((int)i);
}

CCompiledFormula::Operand CCompiledFormula::CompileNode(CExpression* scope, ExpNode* node) {
  if (m_failed) return {};
  if (node == nullptr) return Fail("a missing node");
  switch (node->op) {
    case OP_CONST:
      return {-1, node->payload.number};
    case OP_COMMA: {
      // A line and its drawing attributes: the values are the line's.
      Operand line = CompileNode(scope, node->left);
      if (!line.IsSeries()) return Fail("attributes of a number");
      return line;
    }
    case OP_CALL: {
      FunctionCallRecord* call = node->Call();
      if (call == nullptr || call->function == nullptr) return Fail("an unknown function");
      return CompileCall(scope, node, call->function->GetBody(), call->args);
    }
    case OP_ADD: case OP_SUB: case OP_MUL: case OP_DIV: case OP_LT: case OP_GT: case OP_EQ:
    case OP_GE: case OP_LE: case OP_NE: case OP_OR: case OP_AND: case OP_NOT: case OP_ABS:
      return CompileOperator(scope, node);
    default:
      break;
  }
  if (node->op == OP_NAME || node->op == OP_RESERVED || GetOperation(node->op) == nullptr)
    return CompileName(scope, node);
  return Fail("an operator the program lacks");
}

namespace {

// The value a name node reads at evaluation, in the tree walk's order: at each formula from the
// scope up, its own variables, its own parameters, the named values, the built-ins.
CValue* LookupName(const CExpression* scope, const CString& name, WORD* type) {
  const CString key = NormalizeName(name);
  for (const CExpression* e = scope; e; e = e->GetParent()) {
    const CFormulaNameMap* params = e->GetParameterMap();
    if (e->GetParent() && params == e->GetParent()->GetParameterMap()) params = nullptr;  // inherited
    const struct {
      const CFormulaNameMap* map;
      WORD type;
    } stages[] = {{e->GetVariableMap(), NAME_VARIABLE},
                  {params, NAME_PARAMETER},
                  {GetGlobalValueMap(), NAME_GLOBAL_VALUE},
                  {GetGlobalFunctionMap(), NAME_FUNCTION}};
    for (const auto& stage : stages)
      if (stage.map)
        if (CValue* value = stage.map->LookupValue(key)) {
          *type = stage.type;
          return value;
        }
  }
  *type = NAME_NOWHERE;
  return nullptr;
}

}  // namespace

CCompiledFormula::Operand CCompiledFormula::CompileName(CExpression* scope, ExpNode* node) {
  const CString* name = node->Text();
  if (name == nullptr || name->IsEmpty() || (node->flags & NODE_LITERAL)) return Fail("a text");
  WORD type = NAME_NOWHERE;
  CValue* value = LookupName(scope, *name, &type);
  if (value == nullptr || type == NAME_NOWHERE) return Fail("an unknown name");
  if (type == NAME_VARIABLE) {
    for (const auto& [variable, reg] : m_variables)
      if (variable == value) return {reg};
    return Fail("a variable used before its line");
  }
  if (value->IsKindOf(RUNTIME_CLASS(CExpValue))) return Fail("a bound parameter");
  if (auto* function = DYNAMIC_DOWNCAST(CFunExpresion, value))
    return CompileCall(scope, node, function->GetBody(), nullptr);
  return {-1, value->GetValue(0)};
}

CCompiledFormula::Operand CCompiledFormula::CompileOperator(CExpression* scope, ExpNode* node) {
  const bool unary = node->op == OP_NOT || node->op == OP_ABS;
  Operand a = CompileNode(scope, node->op == OP_NOT ? node->right : node->left);
  Operand b = unary ? Operand{} : CompileNode(scope, node->right);
  if (m_failed) return {};
  if (!a.IsSeries() && !b.IsSeries()) {
    // Numbers only: the tree walk folds them the way it always does.
    CalcSeries slot(0u);
    const double v = scope->Evaluate(node, &slot);
    if (slot.data) return Fail("a series from numbers");
    return {-1, v};
  }
  CompiledStep step;
  step.kind = node->op == OP_NOT ? SeriesOp::Not : node->op == OP_ABS ? SeriesOp::AbsOp : SeriesOp::Binary;
  step.op = node->op;
  step.in[0] = a.reg;
  step.in[1] = b.reg;
  step.k[0] = a.value;
  step.k[1] = b.value;
  return Emit(step);
}

CCompiledFormula::Operand CCompiledFormula::CompileCall(CExpression* scope, ExpNode* node, BuiltinFunction body,
                                                        PtrArrayHolder* args) {
  for (const InputSeries& input : kInputs)
    if (input.body == body) return {InputRegister(input.type)};
  const int count = args ? args->GetCount() : 0;
  Operand arg[3];
  if (count < 1 || count > 3) return Fail("a call the program lacks");
  for (int i = 0; i < count; ++i) arg[i] = CompileNode(scope, builtin::Node(args, i));
  if (m_failed) return {};
  CompiledStep step;
  // Two operands in the roles the window functions give them: a lone series is the data.
  auto windowed = [&](SeriesOp kind) -> Operand {
    if (count != 2 || (arg[0].IsSeries() && arg[1].IsSeries()) || (!arg[0].IsSeries() && !arg[1].IsSeries()))
      return Fail("a window the program lacks");
    const Operand& data = arg[0].IsSeries() ? arg[0] : arg[1];
    const int p = WholePeriod(arg[0].IsSeries() ? arg[1].value : arg[0].value);
    if (p == INT_MIN) return Fail("a period that is no whole number");
    step.kind = kind;
    step.in[0] = data.reg;
    step.period = p;
    return Emit(step);
  };
  if (body == FnMa) {
    if (count == 2 && arg[0].IsSeries() != arg[1].IsSeries()) {
      const Operand& data = arg[0].IsSeries() ? arg[0] : arg[1];
      const double p = arg[0].IsSeries() ? arg[1].value : arg[0].value;
      if (WholePeriod(p) != INT_MIN && p <= 1) return data;  // the data itself, bar for bar
    }
    return windowed(SeriesOp::Ma);
  }
  if (body == FnSum) return windowed(SeriesOp::Sum);
  if (body == FnStd || body == FnAveDev) {
    // The period comes second and is a number; the window sums are taken afresh at every bar.
    if (count != 2 || !arg[0].IsSeries() || arg[1].IsSeries()) return Fail("a deviation the program lacks");
    const int p = WholePeriod(arg[1].value);
    if (p == INT_MIN || p < 1) return Fail("a period that is no whole number");
    step.kind = body == FnStd ? SeriesOp::Std : SeriesOp::AveDev;
    step.in[0] = arg[0].reg;
    step.period = p;
    return Emit(step);
  }
  if (body == FnCount) return windowed(SeriesOp::Count);
  if (body == FnSlope) return windowed(SeriesOp::Slope);
  if (body == FnHhv) return windowed(SeriesOp::Hhv);
  if (body == FnLlv) return windowed(SeriesOp::Llv);
  if (body == FnRef) {
    if (count != 2 || !arg[0].IsSeries() || arg[1].IsSeries()) return Fail("a REF the program lacks");
    const int s = WholePeriod(arg[1].value);
    if (s == INT_MIN || s < 0) return Fail("a REF into later bars");
    if (s == 0) return arg[0];
    step.kind = SeriesOp::Ref;
    step.in[0] = arg[0].reg;
    step.period = s;
    return Emit(step);
  }
  if (body == FnEma || body == FnSma) {
    const bool ema = body == FnEma;
    if (count != (ema ? 2 : 3) || !arg[0].IsSeries() || arg[1].IsSeries() || (!ema && arg[2].IsSeries()))
      return Fail("an average the program lacks");
    const int n = builtin::Trunc(arg[1].value), m = ema ? 0 : builtin::Trunc(arg[2].value);
    if (n <= 0 || (!ema && (n < m || m <= 0))) return Fail("an average without a period");
    step.kind = SeriesOp::Recurrence;
    step.in[0] = arg[0].reg;
    if (ema) {
      step.coef[0] = n - 1.0, step.coef[1] = 2, step.coef[2] = n + 1.0;
    } else {
      step.coef[0] = n - m, step.coef[1] = m, step.coef[2] = n;
    }
    return Emit(step);
  }
  if (body == FnDma) {
    if (count != 2 || arg[0].IsSeries() == arg[1].IsSeries()) return Fail("a DMA the program lacks");
    const Operand& data = arg[0].IsSeries() ? arg[0] : arg[1];
    const double w = arg[0].IsSeries() ? arg[1].value : arg[0].value;
    if (w == FORMULA_SERIES) return Fail("a DMA weight of a series");
    step.kind = SeriesOp::Recurrence;
    step.in[0] = data.reg;
    step.coef[0] = 1 - w, step.coef[1] = w, step.coef[2] = 1.0;
    step.writeSeed = true;
    return Emit(step);
  }
  auto pair = [&](SeriesOp kind) -> Operand {
    if (count != 2 || (!arg[0].IsSeries() && !arg[1].IsSeries())) return Fail("a pair of numbers");
    step.kind = kind;
    for (int i = 0; i < 2; ++i) {
      step.in[i] = arg[i].reg;
      step.k[i] = arg[i].value;
    }
    return Emit(step);
  };
  if (body == FnCross) return pair(SeriesOp::Cross);
  if (body == FnMax) return pair(SeriesOp::Max);
  if (body == FnMin) return pair(SeriesOp::Min);
  if (body == FnAbs || body == FnNot) {
    if (count != 1 || !arg[0].IsSeries()) return Fail("ABS or NOT of a number");
    step.kind = body == FnAbs ? SeriesOp::AbsFn : SeriesOp::NotFn;
    step.in[0] = arg[0].reg;
    return Emit(step);
  }
  if (body == FnIf) {
    if (count != 3 || !arg[0].IsSeries()) return Fail("IF of a constant condition");
    step.kind = SeriesOp::If;
    for (int i = 0; i < 3; ++i) {
      step.in[i] = arg[i].reg;
      step.k[i] = arg[i].value;
    }
    return Emit(step);
  }
  (void)node;
  return Fail("a function the program lacks");
}

bool CCompiledFormula::HasRunningSums() const {
  for (const CompiledStep& step : m_steps)
    if ((step.kind == SeriesOp::Ma || step.kind == SeriesOp::Sum) && step.period > series::kFreshWindow) return true;
  return false;
}

std::string CCompiledFormula::Listing() const {
  std::string text;
  char line[200];
  for (const CompiledStep& step : m_steps) {
    std::snprintf(line, sizeof line, "r%d = %s", step.out, KindName(step.kind));
    text += line;
    if (step.kind == SeriesOp::Input || step.kind == SeriesOp::Binary) {
      std::snprintf(line, sizeof line, " %d", step.op);
      text += line;
    }
    for (int i = 0; i < 3; ++i) {
      if (step.in[i] >= 0) std::snprintf(line, sizeof line, " r%d", step.in[i]);
      else if (step.k[i] != FORMULA_INVALID) std::snprintf(line, sizeof line, " %g", step.k[i]);
      else continue;
      text += line;
    }
    if ((step.kind >= SeriesOp::Ma && step.kind <= SeriesOp::Ref) || step.kind >= SeriesOp::Std) {
      std::snprintf(line, sizeof line, " period %d", step.period);
      text += line;
    }
    if (step.IsChain()) {
      std::snprintf(line, sizeof line, " (%g*y + %g*x) / %g%s", step.coef[0], step.coef[1], step.coef[2],
                    step.writeSeed ? " seed written" : "");
      text += line;
    }
    if (step.fusedInput >= 0) {
      std::snprintf(line, sizeof line, " takes r%d in the loop", step.fusedInput);
      text += line;
    }
    if (step.operandOnly) text += " operand only";
    std::snprintf(line, sizeof line, " lag %d\n", step.lag);
    text += line;
  }
  for (const OutputLine& l : m_lines) text += std::string((LPCSTR)l.name) + " = r" + std::to_string(l.reg) + "\n";
  return text;
}

// ---- evaluation

void CCompiledFormula::Prepare(SeriesArena& arena, int bars) const {
  // Bars are padded to a short unit, not to a whole block: the last block may be shorter.
  const int unit = m_blockBars > 0 ? std::min(m_blockBars, kPadBars) : std::max(bars, 1);
  const int padded = std::max(1, (bars + unit - 1) / unit) * unit;
  size_t scratch = 0;
  for (const CompiledStep& step : m_steps) scratch += series::ScratchDoubles(step, padded);
  arena.Prepare(m_registers, padded, scratch, m_steps.size());
  arena.SetBars(bars);
}

void CCompiledFormula::Run(SeriesArena& arena, const StockBars& bars) const {
  InputFeed feed;
  feed.records = bars.records;
  feed.count = std::max(bars.count, 0);
  feed.priceUnit = bars.priceUnit;
  feed.amountUnit = bars.amountUnit;
  feed.volumeDivisor = (unsigned)(long long)bars.volumeUnit;
  feed.following = bars.following;
  Run(arena, feed);
}

void CCompiledFormula::Run(SeriesArena& arena, CQvDataSource* source) const {
  const FormulaValue* series[SERIES_NETVALUE + 1] = {};
  InputFeed feed;
  if (source)
    for (int type = SERIES_OPEN; type <= SERIES_NETVALUE; ++type) series[type] = source->GetSeries(type);
  feed.series = series;
  feed.count = source ? std::max(source->GetCount(), 0) : 0;
  Run(arena, feed);
}

void CCompiledFormula::Run(SeriesArena& arena, const InputFeed& feed) const {
  // The run before asked for these records as it ended, or this one asks for them now, before it
  // sets itself up.
  if (feed.records == nullptr || feed.records != arena.Asked()) series::FetchFirstRecords(feed);
  arena.SetAsked(nullptr);
  Prepare(arena, feed.count);
  arena.SetFeed(feed);
  bool redo = false;
  Execute(arena, m_blockBars, &redo);
  if (redo) Execute(arena, 0, &redo);
}

void CCompiledFormula::Execute(SeriesArena& arena, int blockBars, bool* redo) const {
  const int padded = arena.Padded();
  // A block longer than the bars still runs the averages side by side, in one block.
  const bool whole = blockBars <= 0;
  const int block = whole ? padded : blockBars;
  const int blocks = (padded + block - 1) / block;
  size_t scratchAt = 0;
  for (size_t i = 0; i < m_steps.size(); ++i) {
    arena.State(i) = StepState();
    arena.State(i).scratchAt = scratchAt;
    scratchAt += series::ScratchDoubles(m_steps[i], padded);
  }
  const InputFeed& feed = arena.Feed();
  const SeriesArena::SafeKey key{m_id, feed.records != nullptr, feed.priceUnit, feed.amountUnit, feed.volumeDivisor};
  if (!arena.ReuseSafe(key, m_registers)) {
    series::MarkSafeRegisters(m_steps, arena);
    arena.KeepSafe(key, m_registers);
  }
  if (whole) {
    // One step after the other over all bars, each finished before its readers start.
    const int zero = 0;
    for (size_t i = 0; i < m_steps.size(); ++i) {
      const CompiledStep* step = &m_steps[i];
      StepState* state = &arena.State(i);
      if (step->kind == SeriesOp::Input) series::LoadInput(*step, arena, 0, padded);
      else if (step->IsChain()) series::RunChains(&step, &state, &zero, 1, padded, arena);
      else series::RunStep(*step, *state, arena, 0, padded, true, redo);
    }
    return;
  }
  const CompiledStep* chains[kMaxChains];
  StepState* chainStates[kMaxChains];
  int chainLo[kMaxChains];
  const CompiledStep* lanes[series::kMaxLanes];
  StepState* laneStates[series::kMaxLanes];
  int laneLo[series::kMaxLanes];
  const CompiledStep* inputs[SERIES_NETVALUE + 1];
  const int levels = (m_maxLag + block - 1) / block;
  // Bars [from, to) of the block that each step of the fused loop runs over, by its place there.
  int spanFrom[kMaxChains + series::kMaxLanes + SERIES_NETVALUE + 1];
  int spanTo[kMaxChains + series::kMaxLanes + SERIES_NETVALUE + 1];
  for (int s = 0; s < blocks + levels; ++s) {
    const int start = s * block;
    // The fused loop over bars [start - lag, start + block - lag) of each of its steps, within the
    // padded bars: in pieces cut where one of them starts or stops, each piece with the steps
    // that run all through it, up to the last bar any of them runs.
    int end = 0;
    for (size_t f = 0; f < m_fused.size(); ++f) {
      const int lag = m_steps[m_fused[f]].lag;
      spanFrom[f] = std::clamp(lag - start, 0, block);
      spanTo[f] = std::clamp(padded - start + lag, 0, block);
      end = std::max(end, spanTo[f]);
    }
    for (int j = 0; j < end;) {
      int next = block;
      for (size_t f = 0; f < m_fused.size(); ++f) {
        if (spanFrom[f] > j) next = std::min(next, spanFrom[f]);
        if (spanTo[f] > j) next = std::min(next, spanTo[f]);
      }
      int count = 0, laneCount = 0, inputCount = 0;
      for (size_t f = 0; f < m_fused.size(); ++f) {
        const int i = m_fused[f];
        const CompiledStep& step = m_steps[i];
        if (spanFrom[f] > j || spanTo[f] < next) continue;
        const int lo = start - step.lag + j;
        if (step.kind == SeriesOp::Input) {
          inputs[inputCount++] = &step;
        } else if (step.IsChain()) {
          chains[count] = &step;
          chainStates[count] = &arena.State(i);
          chainLo[count++] = lo;
        } else {
          lanes[laneCount] = &step;
          laneStates[laneCount] = &arena.State(i);
          laneLo[laneCount++] = lo;
        }
      }
      if (count + laneCount + inputCount > 0)
        series::RunBlock(chains, chainStates, chainLo, count, lanes, laneStates, laneLo, laneCount, inputs,
                         inputCount, start + j, next - j, arena, redo, true);
      j = next;
    }
    for (int i : m_blockSteps) {
      const CompiledStep& step = m_steps[i];
      const int b = s - step.lag / block;
      if (b < 0 || b >= blocks) continue;
      series::RunStep(step, arena.State(i), arena, b * block, std::min(padded, (b + 1) * block), false, redo);
    }
  }
}
