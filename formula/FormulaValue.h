#pragma once
// The numbers a formula computes: a double with an optional extension, the reserved doubles that
// mean "no value" and "the result is a series", the host memory callbacks every series and text
// that crosses to the host goes through, and the evaluation slot CalcSeries.
#include "mfc/Afx.h"
#include "mfc/Collections.h"

class CQvDataSource;
class CExpression;
struct FormulaValueExt;

// Reserved doubles, always compared exactly.
constexpr double FORMULA_INVALID = 2147483647.0;  // 0x7FFFFFFF: no value here
constexpr double FORMULA_SERIES = 1610612735.0;   // 0x5FFFFFFF: the result is the slot's series
constexpr double FORMULA_LOWMARK = -2147483648.0;  // 0x80000000: a query without answer

// Host memory. The argument is a size, a count or a pointer, by kind; pointer-sized here.
enum FormulaMemoryKind {
  FORMULA_MEM_RAW = 0,        // zero-filled bytes
  FORMULA_MEM_BLOCK256 = 1,   // 256-byte block appended to a CPtrArray
  FORMULA_MEM_LISTREC = 2,    // list record appended to a CPtrArray
  FORMULA_MEM_VALUEEXT = 3,   // FormulaValueExt copy
  FORMULA_MEM_VALUES = 4,     // counted FormulaValue array, every element invalid without extension
  FORMULA_MEM_EMPTYTEXT = 5,  // new empty CString
  FORMULA_MEM_TEXTCOPY = 6,   // new CString copy of a C string
};
using FormulaAllocFn = void* (*)(INT_PTR arg, int kind);
using FormulaFreeFn = void (*)(void* block, int kind);

// The two slots the main window fills once at start-up; both null until then.
extern FormulaAllocFn g_pfnFormulaAlloc;
extern FormulaFreeFn g_pfnFormulaFree;
void SetFormulaMemoryCallbacks(FormulaAllocFn pfnAlloc, FormulaFreeFn pfnFree);
// Through the slots; nothing happens (null result) while a slot is empty.
void* HostAlloc(INT_PTR arg, int kind);
void HostFree(void* block, int kind);

struct FormulaValue {
  double value = FORMULA_INVALID;
  FormulaValueExt* ext = nullptr;

  FormulaValue() = default;
  FormulaValue(double v) : value(v) {}  // NOLINT: values and doubles mix freely in the engine

  void Assign(const FormulaValue* source);
  FormulaValueExt* SetExt(const FormulaValueExt* source, int force);
  void FreeExt();
  bool IsInvalid() const { return value == FORMULA_INVALID; }
  bool IsNonZero() const { return value != 0.0; }

  FormulaValue& operator+=(const FormulaValue& o) { value += o.value; return *this; }
  FormulaValue& operator+=(double d) { value += d; return *this; }
  FormulaValue& operator*=(const FormulaValue& o) { value *= o.value; return *this; }
};

struct FormulaValueExt {
  FormulaValueExt() { CountLive(1); }
  FormulaValueExt(const FormulaValueExt& o)
      : number(o.number), text(o.text), count(o.count), items(o.items) {
    CountLive(1);
    for (int i = 0; i < 4; ++i) flags[i] = o.flags[i];
  }
  FormulaValueExt& operator=(const FormulaValueExt&) = default;
  ~FormulaValueExt() { CountLive(-1); }
  // True while no extension exists anywhere: then no series can hold one, and freeing or copying
  // a series needs no walk over its elements.
  static bool NoneLive();

  BYTE flags[4] = {0, 0, 0, 0};
  double number = 0.0;
  CString* text = nullptr;     // host kind 6
  int count = 0;
  FormulaValue* items = nullptr;  // host kind 4

  void CopyFrom(const FormulaValueExt* source);
  void Release();
  void FreeText();
  void FreeItems();
  CString* SetText(LPCSTR text);
  FormulaValue* SetItemCount(int n);

 private:
  static void CountLive(int delta);
};

// Counted arrays: the int32 count sits right in front of element 0.
inline int CountedArraySize(const FormulaValue* values) {
  return values ? reinterpret_cast<const int*>(values)[-1] : 0;
}
FormulaValue* NewCountedValues(int n);  // ordinary heap, every element invalid
void DeleteCountedValues(FormulaValue* values);  // frees the elements' extensions too

// Element operators: doubles only, no invalid test; the result carries no extension.
inline FormulaValue operator+(const FormulaValue& a, const FormulaValue& b) { return a.value + b.value; }
inline FormulaValue operator+(const FormulaValue& a, double b) { return a.value + b; }
inline FormulaValue operator+(double a, const FormulaValue& b) { return a + b.value; }
inline FormulaValue operator+(int a, const FormulaValue& b) { return a + b.value; }
inline FormulaValue operator-(const FormulaValue& a, const FormulaValue& b) { return a.value - b.value; }
inline FormulaValue operator-(const FormulaValue& a, double b) { return a.value - b; }
inline FormulaValue operator-(double a, const FormulaValue& b) { return a - b.value; }
inline FormulaValue operator-(int a, const FormulaValue& b) { return a - b.value; }
inline FormulaValue operator*(const FormulaValue& a, const FormulaValue& b) { return a.value * b.value; }
inline FormulaValue operator*(const FormulaValue& a, double b) { return a.value * b; }
inline FormulaValue operator*(double a, const FormulaValue& b) { return a * b.value; }
inline FormulaValue operator*(const FormulaValue& a, int b) { return a.value * b; }
inline FormulaValue operator*(int a, const FormulaValue& b) { return a * b.value; }
inline FormulaValue operator/(const FormulaValue& a, const FormulaValue& b) { return a.value / b.value; }
inline FormulaValue operator/(const FormulaValue& a, double b) { return a.value / b; }
inline FormulaValue operator/(double a, const FormulaValue& b) { return a / b.value; }
inline FormulaValue operator/(const FormulaValue& a, int b) { return a.value / b; }
inline FormulaValue operator/(int a, const FormulaValue& b) { return a / b.value; }
inline bool operator==(const FormulaValue& a, const FormulaValue& b) { return a.value == b.value; }
inline bool operator==(const FormulaValue& a, int b) { return a.value == b; }
inline bool operator<(const FormulaValue& a, const FormulaValue& b) { return a.value < b.value; }
inline bool operator<(const FormulaValue& a, double b) { return a.value < b; }
inline bool operator<(double a, const FormulaValue& b) { return a < b.value; }
inline bool operator<(int a, const FormulaValue& b) { return a < b.value; }
inline bool operator>(const FormulaValue& a, const FormulaValue& b) { return a.value > b.value; }
inline bool operator>(const FormulaValue& a, int b) { return a.value > b; }
inline bool operator>(const FormulaValue& a, unsigned b) { return a.value > b; }
inline bool operator>(double a, const FormulaValue& b) { return a > b.value; }
inline bool operator>(int a, const FormulaValue& b) { return a > b.value; }
inline bool operator<=(const FormulaValue& a, const FormulaValue& b) { return a.value <= b.value; }
inline bool operator<=(const FormulaValue& a, int b) { return a.value <= b; }
inline bool operator>=(const FormulaValue& a, const FormulaValue& b) { return a.value >= b.value; }
inline bool IsNonZero(const FormulaValue& v) { return v.value != 0.0; }
double PowInt(double base, int exponent);
double Ln(double x);

// Argument list of a call: the nodes of the arguments in order, created on first use.
class PtrArrayHolder {
 public:
  PtrArrayHolder() = default;
  ~PtrArrayHolder() { Free(); }
  PtrArrayHolder(const PtrArrayHolder&) = delete;
  PtrArrayHolder& operator=(const PtrArrayHolder&) = delete;

  int GetCount() const { return m_pArray ? (int)m_pArray->GetSize() : 0; }
  void* GetAt(int i) const;
  CPtrArray* GetArray();
  void Add(void* p);
  void InsertAt(int i, void* p);
  void Free();

 private:
  CPtrArray* m_pArray = nullptr;
};

// One input series of a data source; ordinary heap, not the host's.
struct FormulaSeries {
  FormulaValue* data = nullptr;
  int count = 0;

  void Clear() { data = nullptr; count = 0; }
  FormulaValue* GetData() const { return data; }
  bool IsNull() const { return data == nullptr; }
  void Destroy();
  FormulaValue* Resize(int n, int expected, BOOL keep);
};

enum : UINT {
  CALC_RAISE_ERRORS = 0x1,
  CALC_DEFINE = 0x2,  // check evaluation of a statement while compiling
  CALC_ONE_BAR = 0x4,
  CALC_DRAWING = 0x100,
  CALC_BORROWED = 0x10000,
};

// The slot one evaluation writes into, and the mode of that evaluation.
struct CalcSeries {
  int index = 0;
  FormulaValue scalar{0.0};
  UINT flags = 0;
  FormulaValue* data = nullptr;
  int count = 0;
  int rangeStart = 0;
  int rangeEnd = 0;
  CQvDataSource* source = nullptr;
  void* lineTag = nullptr;

  explicit CalcSeries(UINT flagsWord = 0) : flags(flagsWord) {}
  explicit CalcSeries(const CalcSeries* parent);
  ~CalcSeries() { Free(); }
  CalcSeries(const CalcSeries&) = delete;
  CalcSeries& operator=(const CalcSeries&) = delete;

  void Free();
  void ReleaseData();
  UINT TestFlag(UINT mask) const { return flags & mask; }
  void SetFlag(UINT mask) { flags |= mask; }
  void ClearFlag(UINT mask) { flags &= ~mask; }
  void SetFlags(UINT word) { flags = word; }
  void SetSize(int n, FormulaValue fill);
  // SetSize for a caller that writes every element itself: no fill. True when the block is new
  // (then every element is invalid already).
  bool Allocate(int n);
  void FillHead(int n, FormulaValue fill);
  // Lets the slot read someone else's series without owning it.
  void Borrow(FormulaValue* values, int n);
};

void FillValues(FormulaValue* values, int n, FormulaValue fill);
// The numbers of n elements, extensions left alone: where neither side holds any.
inline void CopyNumbers(FormulaValue* to, const FormulaValue* from, int n) {
  for (int i = 0; i < n; ++i) to[i].value = from[i].value;
}
int FirstValidIndex(const FormulaValue* values, int n);
int GetStartIndex(const CalcSeries* slot, int defaultIndex, int reserved);

// The process-wide default data source (the display settings' own).
void SetDefaultDataSource(CQvDataSource* source);
CQvDataSource* ExchangeDefaultDataSource(CQvDataSource* source);
CQvDataSource* GetDefaultDataSource();
// The source a built-in reads: slot, formula, default's override, default.
CQvDataSource* GetDataSource(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int* status);
