// Periodic finance statements for formulas: one stock's statement field by report date, or the
// average over a sector's members per report date. The data source keeps the loaded block
// between calls and reloads it only for another stock, sector or last date.
#include <algorithm>
#include <climits>
#include <atomic>
#include <cstdlib>
#include <map>
#include <vector>

#include "formula/DataBuiltins.h"
#include "foundation/RunLog.h"
#include "foundation/SectorFile.h"
#include "market/FieldValues.h"

namespace {

std::atomic<StatementLoader> g_loader{nullptr};

constexpr LPCSTR kModule = "FormulaBase";
constexpr LPCSTR kSourceFile = "QvDataSource";
constexpr int kNoCodeTag = -2;

int LoadWith(LPCSTR code, CFinanceRecords* block) {
  StatementLoader loader = g_loader.load();
  return loader ? loader(code, block) : 0;
}

void ReportUnknownField(LPCSTR field, int line) {
  CString description;
  description.Format("%s:Cann't know ID!", field ? field : "");
  WriteErrorReport(kModule, kSourceFile, line, description);
}

// The report date an element of a date series stands for; false when it has none.
bool DateOf(const FormulaValue& element, int* date) {
  if (element.ext == nullptr) return false;
  *date = TruncateToInt(element.ext->number);
  return true;
}

void PutRecord(FormulaValue& element, const FinanceRecord* record, int fieldId) {
  if (FormulaValueExt* ext = element.SetExt(nullptr, 1)) ext->number = record->nDate;
  element.value = GetFinanceFieldValue(record, fieldId);
}

// A date moved by whole years. The years come from a formula and may be any number: the sum is
// worked in 64 bits and held to the int range, where no report lies.
int ShiftYears(int date, int years) {
  return (int)std::clamp<long long>((long long)date + (long long)years * 10000, INT_MIN, INT_MAX);
}

// Element i gets the record of its own date moved by the years when the block has one.
void FillByDates(const CFinanceRecords& block, const CalcSeries* dates, int years, int fieldId, CalcSeries* out) {
  if (out->data == nullptr) return;
  for (int i = 0; i < dates->count && i < out->count; ++i) {
    int date = 0;
    if (!DateOf(dates->data[i], &date)) continue;
    const int found = block.FindByDate(ShiftYears(date, years), -1, -1, FALSE, TRUE);
    if (const FinanceRecord* record = found >= 0 ? block.GetAt(found) : nullptr) PutRecord(out->data[i], record, fieldId);
  }
}

// The records [start, end) dated from the first to the last date. The block's own range search
// stops before a report dated on the last date or before the latest report when the last date
// lies beyond it, and starts at the latest report when the first date lies beyond all: reports
// outside the dates are left out and those on them are kept.
void RecordsBetween(const CFinanceRecords& block, int firstDate, int lastDate, int* start, int* end) {
  block.FindRange(firstDate, lastDate, *start, *end);
  // A date not found (or an empty block) gives -1: the range is empty, never walked from there.
  *end = std::clamp(*end, 0, block.GetCount());
  if (*start < 0 || firstDate == lastDate) return;
  auto dateAt = [&block](int i) { return (int)block.GetAt(i)->nDate; };
  if (firstDate < lastDate)
    while (*end < block.GetCount() && dateAt(*end) <= lastDate) ++*end;
  if (firstDate > 0)
    while (*start < *end && dateAt(*start) < firstDate) ++*start;
}

// The records between the two dates, one element each.
void FillByRange(const CFinanceRecords& block, int firstDate, int lastDate, int fieldId, CalcSeries* out) {
  int start = 0, end = 0;
  RecordsBetween(block, firstDate, lastDate, &start, &end);
  if (start < 0 || end <= start) return;
  out->SetSize(end - start, FORMULA_INVALID);
  if (out->data == nullptr) return;
  for (int k = 0; k < end - start; ++k)
    if (const FinanceRecord* record = block.GetAt(start + k)) PutRecord(out->data[k], record, fieldId);
}

bool HasDates(const CalcSeries* dates) { return dates && dates->data && dates->count >= 1; }

CString CodeTextOf(const CodeInfo& code) { return CString(code.szCode, (int)strnlen(code.szCode, 6)); }

// What PROFFINON and BLOCKCALC read from the range record or their arguments.
struct StatementCall {
  CString field;
  CString code;
  CString sector;
  int firstDate = 0;
  int lastDate = 0;
  int yearOffset = 0;
  CalcSeries dates;

  explicit StatementCall(const CalcSeries* slot) : dates(slot) {}
};

double EvaluateNumber(CExpression* formula, ExpNode* node, const CalcSeries* slot) {
  if (node == nullptr) return 0.0;
  CalcSeries child(slot);
  return formula->Evaluate(node, &child);
}

// Reads the dates, date series and offset from the arguments starting at `first`.
void ReadDates(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int first, const StatementRange* range,
               StatementCall* call) {
  const double firstDate = EvaluateNumber(formula, ArgumentNode(args, first), slot);
  const double lastDate = EvaluateNumber(formula, ArgumentNode(args, first + 1), slot);
  call->firstDate = range ? range->firstDate : TruncateToInt(firstDate);
  call->lastDate = range ? range->lastDate : TruncateToInt(lastDate);
  if (ExpNode* node = ArgumentNode(args, first + 2)) formula->Evaluate(node, &call->dates);
  if (ExpNode* node = ArgumentNode(args, first + 3)) call->yearOffset = TruncateToInt(EvaluateNumber(formula, node, slot));
}

const StatementRange* RangeOf(const CalcSeries* slot) {
  return slot ? static_cast<const StatementRange*>(slot->lineTag) : nullptr;
}

CString SectorOf(const StatementRange* range) {
  return range ? CString(range->sector, (int)strnlen(range->sector, sizeof range->sector)) : CString();
}

}  // namespace

void SetStatementLoader(StatementLoader loader) { g_loader.store(loader); }

namespace {
void* StatementAlloc(size_t size, int) {
  return g_pfnFormulaAlloc ? g_pfnFormulaAlloc((INT_PTR)size, FORMULA_MEM_RAW) : std::calloc(1, size);
}
void StatementFree(void* block) {
  if (g_pfnFormulaFree) g_pfnFormulaFree(block, FORMULA_MEM_RAW);
  else std::free(block);
}
}  // namespace

void RouteStatementsThroughHost() { SetFinanceAllocator(StatementAlloc, StatementFree); }

int CQvDataSource::LoadStatements(LPCSTR codeText, CFinanceRecords* block) {
  CString code = (codeText && *codeText) ? CString(codeText) : GetCodeText();
  return LoadWith(code, block ? block : &m_statements);
}

FormulaValue CQvDataSource::GetStatementSeries(LPCSTR field, int firstDate, int lastDate, const CalcSeries* dates,
                                               int yearOffset, LPCSTR codeText, CalcSeries* out) {
  out->ReleaseData();
  CString code = (codeText && *codeText) ? CString(codeText) : GetCodeText();
  m_statements.SetKey(kNoCodeTag, kNoCodeTag, "");
  if (m_statements.IsInvalidFor(code) && LoadStatements(code, &m_statements) == 0) return FORMULA_SERIES;
  const int fieldId = GetFinanceFieldId(field);
  if (fieldId == -1) {
    ReportUnknownField(field, 982);
    return FORMULA_SERIES;
  }
  if (HasDates(dates)) {
    out->SetSize(dates->count, FORMULA_INVALID);
    FillByDates(m_statements, dates, yearOffset, fieldId, out);
  } else {
    FillByRange(m_statements, firstDate, lastDate, fieldId, out);
  }
  return FORMULA_SERIES;
}

int CQvDataSource::LoadSectorStatements(LPCSTR sector, int firstDate, int lastDate, CFinanceRecords* block) {
  const CString name = sector ? sector : "";
  if (block->HasKey(lastDate, name)) return block->GetCount();
  block->Release();
  if (!IsPlainFileName(name)) return 0;
  CStringArray codes;
  ReadBlkStocks(nullptr, name, FALSE, nullptr, nullptr, &codes);
  if (codes.GetSize() == 0) return 0;
  std::vector<FinanceRecord> sums;
  std::map<int, int> members;  // report date -> members that reported on it
  std::map<int, size_t> where;  // report date -> its record in sums
  for (INT_PTR m = 0; m < codes.GetSize(); ++m) {
    CFinanceRecords own;
    LoadWith(codes[m], &own);
    if (own.IsInvalidFor(codes[m])) continue;
    int start = 0, end = 0;
    RecordsBetween(own, firstDate, lastDate, &start, &end);
    for (int k = start < 0 ? end : start; k < end; ++k) {
      const FinanceRecord* record = own.GetAt(k);
      if (record == nullptr) continue;
      const int date = record->nDate;  // packed records: read the date once, by value
      auto found = where.find(date);
      if (found == where.end()) {
        where[date] = sums.size();
        sums.push_back(*record);
      } else {
        FinanceRecord& sum = sums[found->second];
        for (int f = 0; f < 118; ++f) sum.fields[f] += record->fields[f];
        sum.nDate = date;
      }
      ++members[date];
    }
  }
  for (FinanceRecord& sum : sums) {
    const int n = members[(int)sum.nDate];
    for (int f = 0; f < 118; ++f) sum.fields[f] /= (float)n;
  }
  std::stable_sort(sums.begin(), sums.end(), [](const FinanceRecord& a, const FinanceRecord& b) { return a.nDate < b.nDate; });
  if (!sums.empty()) block->Assign(sums.data(), (int)(sums.size() * sizeof(FinanceRecord)));
  block->SetKey(firstDate, lastDate, name);
  return block->GetCount();
}

FormulaValue CQvDataSource::GetSectorStatementSeries(LPCSTR field, LPCSTR sector, int firstDate, int lastDate,
                                                     const CalcSeries* dates, int yearOffset, CalcSeries* out) {
  out->ReleaseData();
  const int fieldId = GetFinanceFieldId(field);
  if (fieldId == -1) {
    ReportUnknownField(field, 1093);
    return FORMULA_SERIES;
  }
  try {
    if (HasDates(dates)) {
      out->SetSize(dates->count, FORMULA_INVALID);
      int first = 0, last = 0;
      if (DateOf(dates->data[0], &first) && DateOf(dates->data[dates->count - 1], &last) &&
          LoadSectorStatements(sector, ShiftYears(first, yearOffset), ShiftYears(last, yearOffset), &m_statements) >= 1)
        FillByDates(m_statements, dates, yearOffset, fieldId, out);
    } else {
      LoadSectorStatements(sector, firstDate, lastDate, &m_statements);
      FillByRange(m_statements, firstDate, lastDate, fieldId, out);
    }
  } catch (CFileException* e) {
    CString description;
    description.Format("File:%s, cause:%d, Oserror:%d", (LPCSTR)e->m_strFileName, e->m_cause, (int)e->m_lOsError);
    WriteErrorReport(kModule, kSourceFile, 1180, description);
    e->Delete();
  } catch (CMemoryException* e) {
    WriteErrorReport(kModule, kSourceFile, 1185, "MemoryException");
    e->Delete();
  }
  return FORMULA_SERIES;
}

FormulaValue FnProfFin(CExpression*, PtrArrayHolder*, CalcSeries*, int* status) {
  *status = 0;
  return FORMULA_INVALID;
}

FormulaValue FnProfFinOn(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int* status) {
  if (ArgumentCount(args) == 0) {
    *status = 0;
    return FORMULA_INVALID;
  }
  CQvDataSource* source = GetDataSource(formula, args, slot, status);
  ExpNode* fieldNode = ArgumentNode(args, 0);
  if (source == nullptr || formula == nullptr || fieldNode == nullptr || slot == nullptr) return FORMULA_INVALID;
  const StatementRange* range = RangeOf(slot);
  StatementCall call(slot);
  if (const CString* text = ArgumentText(fieldNode)) call.field = *text;
  ReadDates(formula, args, slot, 1, range, &call);
  if (range) call.code = CodeTextOf(range->code);
  else if (const CString* text = ArgumentText(ArgumentNode(args, 5))) call.code = *text;
  call.sector = SectorOf(range);
  if (!call.sector.IsEmpty())
    return source->GetSectorStatementSeries(call.field, call.sector, call.firstDate, call.lastDate, &call.dates,
                                            call.yearOffset, slot);
  return source->GetStatementSeries(call.field, call.firstDate, call.lastDate, &call.dates, call.yearOffset, call.code,
                                    slot);
}

FormulaValue FnBlockCalc(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int* status) {
  if (ArgumentCount(args) == 0) {
    *status = 0;
    return FORMULA_INVALID;
  }
  CQvDataSource* source = GetDataSource(formula, args, slot, status);
  ExpNode* fieldNode = ArgumentNode(args, 0);
  if (source == nullptr || formula == nullptr || fieldNode == nullptr || slot == nullptr) return FORMULA_INVALID;
  const StatementRange* range = RangeOf(slot);
  StatementCall call(slot);
  if (const CString* text = ArgumentText(fieldNode)) call.field = *text;
  if (const CString* text = ArgumentText(ArgumentNode(args, 1))) call.sector = *text;
  if (call.sector.IsEmpty()) call.sector = SectorOf(range);
  if (call.sector.IsEmpty() || !IsPlainFileName(call.sector)) return FORMULA_INVALID;
  ReadDates(formula, args, slot, 2, range, &call);
  if (ExpNode* node = ArgumentNode(args, 6)) EvaluateNumber(formula, node, slot);
  return source->GetSectorStatementSeries(call.field, call.sector, call.firstDate, call.lastDate, &call.dates,
                                          call.yearOffset, slot);
}
