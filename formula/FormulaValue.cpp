/*
 * Implements the values formulas compute with: a number plus an optional extension holding text, a
 * further number or nested items. Extensions, their contents and CalcSeries data come from two
 * process-wide host callbacks, which must be set before the first such block is requested.
 * FormulaSeries instead keeps counted arrays on the ordinary heap, though the extensions in them
 * still go back through the host. The data source for a call is looked up here too, from the slot,
 * then the formula, then the default.
 */
#include "formula/FormulaValue.h"

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "formula/QvDataSource.h"
#include "formula/Expression.h"

FormulaAllocFn g_pfnFormulaAlloc = nullptr;
FormulaFreeFn g_pfnFormulaFree = nullptr;

void SetFormulaMemoryCallbacks(FormulaAllocFn pfnAlloc, FormulaFreeFn pfnFree) {
  g_pfnFormulaAlloc = pfnAlloc;
  g_pfnFormulaFree = pfnFree;
}

// The meaning of arg depends on the kind: an element count for FORMULA_MEM_VALUES, but the address
// of the source for FORMULA_MEM_VALUEEXT and FORMULA_MEM_TEXTCOPY.
void* HostAlloc(INT_PTR arg, int kind) { return g_pfnFormulaAlloc ? g_pfnFormulaAlloc(arg, kind) : nullptr; }

void HostFree(void* block, int kind) {
  if (g_pfnFormulaFree && block) g_pfnFormulaFree(block, kind);
}

// ---- FormulaValue

void FormulaValue::Assign(const FormulaValue* source) {
  if (source == nullptr) return;
  value = source->value;
  FreeExt();
  // The pointer itself is not shared, because each value frees its own extension; the host gets it
  // as the source for a new block.
  if (source->ext) ext = static_cast<FormulaValueExt*>(HostAlloc((INT_PTR)source->ext, FORMULA_MEM_VALUEEXT));
}

FormulaValueExt* FormulaValue::SetExt(const FormulaValueExt* source, int force) {
  // The old extension goes first, so source must not be the one this value already holds. A null
  // source with force still requests a block.
  FreeExt();
  if (force || source) ext = static_cast<FormulaValueExt*>(HostAlloc((INT_PTR)source, FORMULA_MEM_VALUEEXT));
  return ext;
}

void FormulaValue::FreeExt() {
  if (ext == nullptr) return;
  if (g_pfnFormulaFree == nullptr) return;  // cannot give it back; keep it rather than leak it twice
  g_pfnFormulaFree(ext, FORMULA_MEM_VALUEEXT);
  ext = nullptr;
}

// ---- FormulaValueExt

namespace {
// Every extension alive in the process. An extension held by a series is alive, so a zero here
// (seen by the thread that owns the series) proves the series holds none.
std::atomic<long> g_liveExtensions{0};
}  // namespace

void FormulaValueExt::CountLive(int delta) { g_liveExtensions.fetch_add(delta, std::memory_order_relaxed); }

bool FormulaValueExt::NoneLive() { return g_liveExtensions.load(std::memory_order_relaxed) == 0; }

void FormulaValueExt::CopyFrom(const FormulaValueExt* source) {
  // Copying onto itself would free the text in SetText before reading it.
  if (source == nullptr || source == this) return;
  std::memcpy(flags, source->flags, sizeof flags);
  number = source->number;
  SetText(source->text ? (LPCSTR)*source->text : nullptr);
  if (source->items && source->count > 0) {
    FormulaValue* items2 = SetItemCount(source->count);
    if (items2)
      for (int i = 0; i < count; ++i) items2[i].Assign(&source->items[i]);
  }
}

void FormulaValueExt::Release() {
  FreeText();
  FreeItems();
}

void FormulaValueExt::FreeText() {
  HostFree(text, FORMULA_MEM_TEXTCOPY);
  // Without a free callback nothing was released, so the pointer stays.
  if (g_pfnFormulaFree) text = nullptr;
}

void FormulaValueExt::FreeItems() {
  count = 0;
  HostFree(items, FORMULA_MEM_VALUES);
  if (g_pfnFormulaFree) items = nullptr;
}

CString* FormulaValueExt::SetText(LPCSTR newText) {
  FreeText();
  if (newText) text = static_cast<CString*>(HostAlloc((INT_PTR)newText, FORMULA_MEM_TEXTCOPY));
  return text;
}

FormulaValue* FormulaValueExt::SetItemCount(int n) {
  FreeItems();
  items = static_cast<FormulaValue*>(HostAlloc(n, FORMULA_MEM_VALUES));
  // The count is raised only once the block exists, so a failed allocation leaves an empty list.
  if (items) count = n;
  return items;
}

// ---- counted arrays on the ordinary heap

namespace {
// Header in front of element 0: keeps the elements 8-aligned and the count right before them.
constexpr size_t kCountedHeader = 8;
}  // namespace

FormulaValue* NewCountedValues(int n) {
  if (n <= 0) return nullptr;
  void* block = std::malloc(kCountedHeader + sizeof(FormulaValue) * (size_t)n);
  if (block == nullptr) return nullptr;
  auto* values = reinterpret_cast<FormulaValue*>(static_cast<char*>(block) + kCountedHeader);
  // With n = 3 the block is 8 + 48 bytes and the count sits in bytes 4 to 7, directly before
  // element 0. DeleteCountedValues steps back the same 8 bytes to free it.
  reinterpret_cast<int*>(values)[-1] = n;
  // One 16-byte store per element (invalid, no extension): every series is born here.
  typedef uint64_t Blank __attribute__((vector_size(16), aligned(8), may_alias));
  // The 16-byte store relies on this layout, number first and pointer at offset 8; a change to
  // FormulaValue stops the build here.
  static_assert(sizeof(FormulaValue) == sizeof(Blank) && offsetof(FormulaValue, ext) == 8);
  const Blank blank = {std::bit_cast<uint64_t>(FORMULA_INVALID), 0};
  for (int i = 0; i < n; ++i) *reinterpret_cast<Blank*>(&values[i]) = blank;
  return values;
}

void DeleteCountedValues(FormulaValue* values) {
  if (values == nullptr) return;
  // The walk over all elements is needed only if some extension is alive somewhere in the process.
  if (!FormulaValueExt::NoneLive()) {
    int n = CountedArraySize(values);
    for (int i = 0; i < n; ++i) values[i].FreeExt();
  }
  std::free(reinterpret_cast<char*>(values) - kCountedHeader);
}

double PowInt(double base, int exponent) {
  bool negative = exponent < 0;
  // Negating in unsigned arithmetic keeps INT_MIN well defined.
  unsigned int e = negative ? 0u - (unsigned int)exponent : (unsigned int)exponent;
  double result = 1.0;
  // Squares the base once per exponent bit and multiplies in the set ones: exponent 13 is binary
  // 1101, so the result is base^1 * base^4 * base^8. Exponent 0 gives 1.
  while (e) {
    if (e & 1) result *= base;
    base *= base;
    e >>= 1;
  }
  return negative ? 1.0 / result : result;
}

double Ln(double x) { return std::log(x); }

// ---- PtrArrayHolder

void* PtrArrayHolder::GetAt(int i) const {
  if (m_pArray == nullptr || i < 0 || i >= m_pArray->GetSize()) return nullptr;
  return m_pArray->GetAt(i);
}

CPtrArray* PtrArrayHolder::GetArray() {
  if (m_pArray == nullptr) m_pArray = new CPtrArray;
  return m_pArray;
}

void PtrArrayHolder::Add(void* p) {
  // Nulls are dropped, so later entries move down one place and the size can be less than the
  // number of calls.
  if (p) GetArray()->Add(p);
}

void PtrArrayHolder::InsertAt(int i, void* p) {
  if (p) GetArray()->InsertAt(i, p);
}

void PtrArrayHolder::Free() {
  // Only the array is deleted; the objects its pointers refer to are left alone.
  delete m_pArray;
  m_pArray = nullptr;
}

// ---- FormulaSeries

void FormulaSeries::Destroy() {
  DeleteCountedValues(data);
  data = nullptr;
  count = 0;
}

FormulaValue* FormulaSeries::Resize(int n, int expected, BOOL keep) {
  if (n <= 0) {
    Destroy();
    return nullptr;
  }
  // This path invalidates the numbers whatever keep says and leaves the extensions attached.
  if (n == expected && data && count == n) {
    for (int i = 0; i < count; ++i) data[i].value = FORMULA_INVALID;
    return data;
  }
  FormulaValue* fresh = NewCountedValues(n);
  // On failure the old array is still intact, although the caller gets null.
  if (fresh == nullptr) return nullptr;
  if (keep && data) {
    int kept = count < n ? count : n;
    for (int i = 0; i < kept; ++i) {
      fresh[i] = data[i];
      // Destroy below frees the extensions left in the old array, so one now held by fresh must be
      // detached. Shrinking from 5 to 3 moves three and frees the other two.
      data[i].ext = nullptr;  // moved
    }
  }
  Destroy();
  data = fresh;
  count = n;
  return data;
}

// ---- CalcSeries

CalcSeries::CalcSeries(const CalcSeries* parent) {
  if (parent == nullptr) return;
  // Only the calculation context passes to the child; the parent's data, scalar and flags are not
  // taken over.
  rangeStart = parent->rangeStart;
  rangeEnd = parent->rangeEnd;
  source = parent->source;
  lineTag = parent->lineTag;
}

void CalcSeries::Free() {
  ReleaseData();
  scalar.FreeExt();
}

void CalcSeries::ReleaseData() {
  if (data && !(flags & CALC_BORROWED)) HostFree(data, FORMULA_MEM_VALUES);
  data = nullptr;
  count = 0;
}

// True only when a new block was obtained; reuse, an empty size and a failed allocation all give
// false, so callers look at data as well.
bool CalcSeries::Allocate(int n) {
  if (n <= 0) {
    ReleaseData();
  } else if (n != count || data == nullptr) {
    ReleaseData();
    data = static_cast<FormulaValue*>(HostAlloc(n, FORMULA_MEM_VALUES));
    if (data) count = n;
    return data != nullptr;
  }
  return false;
}

void CalcSeries::SetSize(int n, FormulaValue fill) {
  const bool fresh = Allocate(n);
  if (data && !(fresh && fill.value == FORMULA_INVALID))
    for (int i = 0; i < count; ++i) data[i].value = fill.value;
  // Elements take just the number; an extension carried by fill is freed here and attached to none
  // of them.
  fill.FreeExt();
}

void CalcSeries::FillHead(int n, FormulaValue fill) {
  // A head as long as the series or longer changes nothing.
  if (data && n > 0 && n < count)
    for (int i = 0; i < n; ++i) data[i].value = fill.value;
  fill.FreeExt();
}

void CalcSeries::Borrow(FormulaValue* values, int n) {
  // Must run before the flag is set, or a block this series owns would pass for borrowed and not
  // be freed.
  ReleaseData();
  SetFlag(CALC_BORROWED);
  data = values;
  count = n;
}

void FillValues(FormulaValue* values, int n, FormulaValue fill) {
  if (values)
    for (int i = 0; i < n; ++i) values[i].value = fill.value;
  fill.FreeExt();
}

int FirstValidIndex(const FormulaValue* values, int n) {
  if (values == nullptr || n <= 0) return 0;
  int i = 0;
  // Skips whole groups of four invalid values and leaves the exact position to the loop below:
  // with the first valid value at 6, this stops at i = 4 and the next loop returns 6. If all are
  // invalid the result is n.
  for (; i + 4 <= n; i += 4) {
    if (values[i].value != FORMULA_INVALID || values[i + 1].value != FORMULA_INVALID ||
        values[i + 2].value != FORMULA_INVALID || values[i + 3].value != FORMULA_INVALID)
      break;
  }
  for (; i < n; ++i)
    if (values[i].value != FORMULA_INVALID) return i;
  return n;
}

int GetStartIndex(const CalcSeries*, int defaultIndex, int) { return defaultIndex; }

// ---- default data source

namespace {
CQvDataSource* g_pDefaultDataSource = nullptr;
}

void SetDefaultDataSource(CQvDataSource* source) { g_pDefaultDataSource = source; }

CQvDataSource* ExchangeDefaultDataSource(CQvDataSource* source) {
  // The previous source is handed back, not deleted, so a caller can restore it after a temporary
  // switch.
  CQvDataSource* previous = g_pDefaultDataSource;
  g_pDefaultDataSource = source;
  return previous;
}

CQvDataSource* GetDefaultDataSource() { return g_pDefaultDataSource; }

CQvDataSource* GetDataSource(CExpression* formula, PtrArrayHolder*, CalcSeries* slot, int*) {
  if (slot && slot->source) return slot->source;
  if (formula)
    if (CQvDataSource* own = formula->GetDataSource()) return own;
  if (g_pDefaultDataSource) {
    // A source linked to the default under 1 takes precedence over the default itself. With
    // neither, the result is null and callers must check for it.
    if (CQvDataSource* over = g_pDefaultDataSource->GetLinkedSource(1)) return over;
  }
  return g_pDefaultDataSource;
}
