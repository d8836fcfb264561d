#pragma once
// A formula compiled for whole-market jobs: its lines as a flat program of series operations over
// plain arrays of doubles, run stock after stock in an arena that is reused, so that the steady
// state allocates nothing. The bars are cut into blocks and the recursive averages of the program
// run side by side over them (those that read another a few bars behind it), as a hand-written
// loop would interleave them. It gives what the tree walk gives; a formula that uses anything the
// program does not know says so at Compile and stays with the tree walk.
#include <string>
#include <vector>

#include "formula/Values.h"

class CExpression;
class CQvDataSource;
struct ExpNode;
struct KLineRecord;

// What a step of the program computes.
enum class SeriesOp : BYTE {
  Input,       // a data series (OPEN .. AMOUNT), loaded per stock
  Binary,      // an operator of two operands (+ - * / comparisons AND OR)
  Not,         // the NOT operator
  AbsOp,       // the absolute-value operator
  AbsFn,       // ABS(X)
  NotFn,       // NOT(X)
  Max,         // MAX(A, B)
  Min,         // MIN(A, B)
  If,          // IF(COND, A, B) with a series condition
  Ma,          // MA(X, P), P a whole number
  Sum,         // SUM(X, P)
  Count,       // COUNT(X, P)
  Hhv,         // HHV(X, P)
  Llv,         // LLV(X, P)
  Ref,         // REF(X, P), P >= 0
  Cross,       // CROSS(A, B)
  Recurrence,  // EMA, SMA, DMA: y = (P·y + Q·x) / D from the first valid x
  Std,         // STD(X, P): the sample deviation of the window
  AveDev,      // AVEDEV(X, P): the mean absolute deviation of the window
  Slope,       // SLOPE(X, P): the least-squares slope of the window against the bar numbers
};

struct CompiledStep {
  SeriesOp kind = SeriesOp::Input;
  BYTE op = 0;              // operator byte of Binary; series type of Input
  int out = -1;             // register written
  int in[3] = {-1, -1, -1};  // registers read; -1: the constant k of the same place
  double k[3] = {FORMULA_INVALID, FORMULA_INVALID, FORMULA_INVALID};
  int period = 0;
  double coef[3] = {0.0, 0.0, 1.0};  // Recurrence: P, Q, D
  bool writeSeed = false;          // Recurrence: the first valid bar gets a value (DMA)
  int lag = 0;  // bars this step runs behind the data in a block run (see Schedule)
  // Recurrence: its input is the sum or difference (a Binary step) of two averages of the same
  // fused loop, taken there at each bar instead of read back from the operator's register, so
  // that it runs with them bar for bar (see Schedule); -1: it reads its input.
  int fusedInput = -1;
  int fusedFrom[2] = {-1, -1};  // the two averages, in the operator's order
  bool fusedSum = false;        // their sum; else the difference
  // Recurrence: one of the two averages a fused average takes its operand from, whose register no
  // other step reads and no line shows: where the loop takes the operator at each bar, it need not
  // write it.
  bool operandOnly = false;
  bool IsChain() const { return kind == SeriesOp::Recurrence; }
};

// Per-step state carried from block to block.
struct StepState {
  int first = -1;   // first valid bar of the (first) input once seen
  int first2 = -1;  // of the second input (CROSS)
  int started = -1;  // first bar with a result (operators)
  double y = 0.0;   // running value
  long long count = 0;
  int head = 0;     // a window sum counts its nonzero elements here
  int resync = 0;   // next bar whose window sum is taken afresh
  int cleanFrom = 0, cleanTo = 0;  // a window sum's data holds no invalid element nor 0.0 in between
  double fresh = 0.0;  // a long window sum's next fresh sum, added up to bar freshTo (-1: none)
  int freshTo = -1;
  size_t scratchAt = 0;  // where the step's scratch lies in the arena
};

// Where the data series of one run come from: a stock's records as they lie in memory, or the
// series of a data source already loaded. Read block after block while the program runs.
struct InputFeed {
  const KLineRecord* records = nullptr;
  const FormulaValue* const* series = nullptr;  // by series type, when there are no records
  int count = 0;
  double priceUnit = 1000.0;
  double amountUnit = 1.0;
  unsigned volumeDivisor = 1;
  // The records of the stock run next in the same arena (null: none known), whose first bars the
  // run asks for while it ends.
  const KLineRecord* following = nullptr;
};

// The arrays of one evaluation; kept from stock to stock. One per worker.
class SeriesArena {
 public:
  // Room for the registers of `bars` bars; grows, never shrinks.
  void Prepare(int registers, int padded, size_t scratch, size_t steps);
  double* Register(int r) { return m_values.data() + (size_t)r * m_stride; }
  const double* Register(int r) const { return m_values.data() + (size_t)r * m_stride; }
  double* Scratch(size_t offset) { return m_scratch.data() + offset; }
  StepState& State(size_t step) { return m_states[step]; }
  int Padded() const { return m_padded; }
  int Bars() const { return m_bars; }
  void SetBars(int bars) { m_bars = bars; }
  const InputFeed& Feed() const { return m_feed; }
  void SetFeed(const InputFeed& feed) { m_feed = feed; }
  // The records whose first bars the last run asked for (as its feed's `following`).
  const KLineRecord* Asked() const { return m_asked; }
  void SetAsked(const KLineRecord* records) { m_asked = records; }
  // Bytes held; what a steady state reuses.
  size_t Capacity() const;

  // What is known of a register's validity, kept apart from its values so that a loop over bars
  // known to hold values runs over plain doubles: bars [from, to) hold no invalid value. A register
  // is written bar after bar, each bar once, so what a writer says extends or restarts the run.
  // Only a register whose numbers cannot come out as the invalid value by chance (`safe`, from
  // bounds of the data: see MarkSafeRegisters) is ever said to be clean.
  struct CleanRun {
    int from = 0, to = 0;
    bool safe = false;
    double bound = 0.0;  // no value of the register is larger in magnitude (infinity: unknown)
    bool Holds(int lo, int hi) const { return from <= lo && hi <= to; }
    // Bars [lo, hi) were written; `clean`: none of them holds the invalid value. Bars that may
    // hold it leave the run standing when they lie beside it (the padding after a stock's last
    // bar, loaded ahead of the lanes that read the run).
    void Wrote(int lo, int hi, bool clean) {
      if (lo >= hi) return;
      if (!clean || !safe) {
        if (lo < to && hi > from) from = to = hi;
      } else if (lo >= from && lo <= to) {
        to = hi > to ? hi : to;
      } else {
        from = lo, to = hi;
      }
    }
  };
  void ResetClean(int r, bool safe, double bound) { m_clean[r] = CleanRun{0, 0, safe, bound}; }
  double Bound(int r) const { return m_clean[r].bound; }
  CleanRun& Clean(int r) { return m_clean[r]; }
  bool IsClean(int r, int lo, int hi) const { return m_clean[r].Holds(lo, hi); }
  // The end of the clean run of register r that holds bar `at`, or `at` when none does.
  int CleanUpTo(int r, int at) const {
    const CleanRun& c = m_clean[r];
    return c.from <= at && at < c.to ? c.to : at;
  }
  void Wrote(int r, int lo, int hi, bool clean) { m_clean[r].Wrote(lo, hi, clean); }

  // Which registers can hold the invalid value only where the data has none (see
  // MarkSafeRegisters) depends on the program and the feed's units alone: a run of the program
  // that ran last over the same units takes what that run found.
  struct SafeKey {
    unsigned long long program = 0;  // 0: none
    bool records = false;
    double priceUnit = 0.0, amountUnit = 0.0;
    unsigned volumeDivisor = 0;
    bool operator==(const SafeKey&) const = default;
  };
  // True when the key is the one kept: every register's run is then cleared with its safety and
  // bound as they were found.
  bool ReuseSafe(const SafeKey& key, int registers);
  void KeepSafe(const SafeKey& key, int registers);

 private:
  std::vector<double> m_values;
  std::vector<CleanRun> m_clean;
  std::vector<CleanRun> m_safe;  // the safety and bounds kept for m_safeKey
  SafeKey m_safeKey;
  std::vector<double> m_scratch;
  std::vector<StepState> m_states;
  int m_padded = 0;
  int m_stride = 0;  // doubles from one register to the next
  int m_bars = 0;
  InputFeed m_feed;
  const KLineRecord* m_asked = nullptr;
};

// Bars of one stock for a job: the records as they lie in memory, converted into the arena once.
struct StockBars {
  const KLineRecord* records = nullptr;
  int count = 0;
  double priceUnit = 1000.0;
  double volumeUnit = 1.0;
  double amountUnit = 1.0;
  // The records of the stock the caller runs next in the same arena, if it knows them: this run
  // asks for their first bars as it ends, and that run finds them come.
  const KLineRecord* following = nullptr;
};

class CCompiledFormula {
 public:
  // Compiles every variable and output line of the formula; false (with Reason) when one needs
  // the tree walk.
  bool Compile(CExpression* formula);
  const std::string& Reason() const { return m_reason; }
  // The program, one step a line, for tests and for people.
  std::string Listing() const;

  int GetLineCount() const { return (int)m_lines.size(); }
  // True when a window sum of the program runs (MA, SUM of more than 32 bars): its lines then keep
  // within 10^-12 of the tree walk's instead of matching it to the bit.
  bool HasRunningSums() const;
  const CString& GetLineName(int line) const { return m_lines[line].name; }

  // Evaluation over one stock: from its records, or from a data source already loaded.
  void Run(SeriesArena& arena, const StockBars& bars) const;
  void Run(SeriesArena& arena, CQvDataSource* source) const;
  void Run(SeriesArena& arena, const InputFeed& feed) const;
  // A line's values of the last Run (Bars() of them), invalid where the tree walk has no value.
  const double* Line(const SeriesArena& arena, int line) const { return arena.Register(m_lines[line].reg); }

  // Bars per block of the side-by-side run (the last block of a stock may be shorter); 0 runs
  // every step over all bars at once. Blocks are at most 2^20 bars, so that the lags of the
  // schedule stay far within an int.
  void SetBlockBars(int bars) {
    m_blockBars = bars < (1 << 20) ? bars : 1 << 20;
    Schedule();
  }

 private:
  struct OutputLine {
    CString name;
    int reg;
  };
  // A compiled operand: a register, or a constant.
  struct Operand {
    int reg = -1;
    double value = FORMULA_INVALID;
    bool IsSeries() const { return reg >= 0; }
  };

  Operand CompileNode(CExpression* scope, ExpNode* node);
  Operand CompileName(CExpression* scope, ExpNode* node);
  Operand CompileCall(CExpression* scope, ExpNode* node, BuiltinFunction body, PtrArrayHolder* args);
  Operand CompileOperator(CExpression* scope, ExpNode* node);
  Operand Emit(CompiledStep step);
  Operand Fail(const std::string& why);
  int InputRegister(int seriesType);
  void Schedule();
  void Prepare(SeriesArena& arena, int bars) const;
  void Execute(SeriesArena& arena, int blockBars, bool* redo) const;

  std::vector<CompiledStep> m_steps;
  std::vector<OutputLine> m_lines;
  unsigned long long m_id = 0;  // told apart from every other compiled program (0: none compiled)
  std::vector<std::pair<std::string, int>> m_seen;  // step keys for common subexpressions
  std::vector<std::pair<const void*, int>> m_variables;  // variable value object -> register
  std::vector<int> m_inputs;  // register of each series type used, -1 for none
  int m_registers = 0;
  int m_maxLag = 0;
  std::vector<int> m_fused;       // steps of the fused loop (data, averages, lanes), in order
  std::vector<int> m_blockSteps;  // the others
  int m_blockBars = 2048;
  bool m_failed = false;
  std::string m_reason;
};
