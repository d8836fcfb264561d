/*
 * Keeps one process-wide list of indicators that a command callback fills and that callers step
 * through by position or name. An entry is held twice, in a map by key and in an order list, so
 * removal has to clear both. Count and name queries read just the order list and give zero or an
 * empty string while no list exists. Two further helpers share none of this state: one ORs table
 * bits for field ids, the other unpacks a decimal stamp.
 */
#include "chartbase/CommonIndicators.h"

#include <cstdarg>

#include "formula/Expression.h"
#include "formula/Values.h"

namespace {

CFormulaNameMap* g_commonIndicators = nullptr;
constexpr DWORD kCommonIndicatorStyle = 0x1;

CExpression* ExpressionOf(void* value) { return value ? static_cast<CValue*>(value)->GetExpression() : nullptr; }

CString NameAtPosition(CPtrList* order, INT_PTR index) {
  POSITION pos = order->FindIndex(index);
  if (pos == nullptr) return CString();
  CExpression* expression = ExpressionOf(order->GetAt(pos));
  return expression ? expression->GetName() : CString();
}

}  // namespace

CFormulaNameMap* GetFormulaNameMap() {
  if (g_commonIndicators == nullptr) g_commonIndicators = new CFormulaNameMap;
  return g_commonIndicators;
}

void ReleaseFormulaNameMap() {
  delete g_commonIndicators;
  g_commonIndicators = nullptr;
}

int UpdateGlobalFormulaMap(CValue* value, void*, void*, char command) {
  CFormulaNameMap* list = GetFormulaNameMap();
  if (list == nullptr) return 1;
  switch (command) {
    case '+': {
      CExpression* expression = ExpressionOf(value);
      if (expression == nullptr || expression->GetKind() != FORMULA_KIND_TECH) break;
      const CString key = expression->GetKeyName();
      // The style is set even when the key is already listed; the first value then stays
      // registered and the order does not change.
      expression->AddStyle(kCommonIndicatorStyle);
      CObject* existing = nullptr;
      if (!list->Lookup(key, existing)) list->SetAtKeepOld(key, value);
      break;
    }
    case '-': {
      CExpression* expression = ExpressionOf(value);
      if (expression == nullptr) break;
      // The value must be looked up before RemoveByKind drops the map entry, because
      // RemoveFromOrder needs its pointer. An indicator that is not listed keeps its style bit.
      CValue* found = LookupFormulaName(list, expression->GetName(), expression->GetKind());
      if (found == nullptr) break;
      expression->RemoveStyle(kCommonIndicatorStyle);
      list->RemoveByKind(expression->GetName(), expression->GetKind());
      list->RemoveFromOrder(found);
      break;
    }
    case 'd':
      // The qualified call runs the base map's own RemoveAll, which drops the pointers without
      // deleting the objects. Styles set by '+' stay on the expressions.
      list->CMapStringToOb::RemoveAll();
      list->DeleteOrder();
      break;
    default:
      break;
  }
  return 1;
}

int GetFormulaMapCount() {
  CPtrList* order = g_commonIndicators ? g_commonIndicators->GetOrderList() : nullptr;
  return order ? (int)order->GetCount() : 0;
}

CString GetFormulaNameAt(int index) {
  CPtrList* order = g_commonIndicators ? g_commonIndicators->GetOrderList() : nullptr;
  if (order == nullptr || index < 0 || index >= order->GetCount()) return CString();
  return NameAtPosition(order, index);
}

// A name that is not listed gives the last entry going forward and the first going back. Names are
// compared without regard to case.
CString GetAdjacentFormulaName(LPCSTR name, BOOL forward) {
  CPtrList* order = g_commonIndicators ? g_commonIndicators->GetOrderList() : nullptr;
  if (order == nullptr || order->IsEmpty()) return CString();
  const INT_PTR count = order->GetCount();
  INT_PTR found = -1, i = 0;
  for (POSITION pos = order->GetHeadPosition(); pos; i++) {
    CExpression* expression = ExpressionOf(order->GetNext(pos));
    if (expression != nullptr && expression->GetName().CompareNoCase(name) == 0) {
      found = i;
      break;
    }
  }
  INT_PTR chosen;
  // With three entries, forward from index 2 wraps to 0 and back from 0 wraps to 2.
  if (found < 0)
    chosen = forward ? count - 1 : 0;
  else if (forward)
    chosen = found + 1 < count ? found + 1 : 0;
  else
    chosen = found > 0 ? found - 1 : count - 1;
  if (ExpressionOf(order->GetAt(order->FindIndex(chosen))) == nullptr) chosen = forward ? count - 1 : 0;
  return NameAtPosition(order, chosen);
}

namespace {

struct FieldMaskBits {
  WORD id;
  DWORD mask;
  DWORD second;
};

const FieldMaskBits kFieldMasks[] = {
    {10048, 0x1, 0},        {10049, 0x8, 0},        {10050, 0x8, 0},        {10057, 0x8, 0},
    {10124, 0x8, 0},        {10051, 0x4000010, 0},  {10052, 0x4000000, 2},  {10053, 0x2, 0},
    {10054, 0x4, 0},        {10055, 0x40, 0},       {10061, 0x40, 0},       {10102, 0x40, 0},
    {10056, 0x10000, 0},    {10063, 0x10000, 0},    {10112, 0x10000, 0},    {10060, 0x10, 0},
    {10122, 0x10, 0},       {10062, 0x4000080, 0},  {10103, 0x4000080, 0},  {10064, 0x4020000, 0},
    {10113, 0x4020000, 0},  {10065, 0x4000000, 8},  {10066, 0x4000000, 4},  {10067, 0x20, 0},
    {10069, 0x30, 0},       {10070, 0x6, 0},        {10071, 0x2AAAA80, 0},  {10072, 0x6AAAA80, 0},
    {10104, 0x100, 0},      {10105, 0x4000200, 0},  {10106, 0x400, 0},      {10107, 0x4000800, 0},
    {10108, 0x1000, 0},     {10109, 0x4002000, 0},  {10110, 0x4000, 0},     {10111, 0x4008000, 0},
    {10114, 0x40000, 0},    {10115, 0x4080000, 0},  {10116, 0x100000, 0},   {10117, 0x4200000, 0},
    {10118, 0x400000, 0},   {10119, 0x4800000, 0},  {10120, 0x1000000, 0},  {10121, 0x6000000, 0},
};

}  // namespace

BOOL BuildQuoteFieldMask(DWORD* mask, DWORD* second, int fieldId, ...) {
  DWORD bits = 0, extra = 0;
  va_list args;
  va_start(args, fieldId);
  // Ids missing from the table add nothing. For 10052, 10053, 0 the masks 0x4000000 and 0x2
  // combine to 0x4000002, with 2 in the second output. A call without the closing 0 would read
  // past its arguments.
  for (WORD id = (WORD)fieldId; id != 0; id = (WORD)va_arg(args, int)) {
    for (const FieldMaskBits& entry : kFieldMasks) {
      if (entry.id != id) continue;
      bits |= entry.mask;
      extra |= entry.second;
    }
  }
  va_end(args);
  if (mask) *mask = bits;
  if (second) *second = extra;
  return bits != 0 || extra != 0;
}

time_t PackedDateTimeToTime(DWORD v) {
  int year, month, day, hour = 0, minute = 0;
  if (v >= 100000000u) {
    // 3506150930 gives 35 + 1990 = 2025 and the rest 6150930, which is 15 June 09:30. A YY of 0
    // never gets here, so 1991 is the first year of this form.
    const DWORD rest = v % 100000000u;
    year = (int)(v / 100000000u) + 1990;
    month = (int)(rest / 1000000u);
    day = (int)(rest / 10000u % 100u);
    hour = (int)(v % 10000u / 100u);
    minute = (int)(v % 100u);
  } else if (v / 10000u >= 1900u) {
    // The largest MMDDHHMM value, 12312359, divides to 1231, so a quotient from 1900 on can only
    // be a year. Hour and minute stay 0.
    year = (int)(v / 10000u);
    month = (int)(v % 10000u / 100u);
    day = (int)(v % 100u);
  } else {
    year = CTime::GetCurrentTime().GetYear();
    month = (int)(v / 1000000u);
    day = (int)(v / 10000u % 100u);
    hour = (int)(v % 10000u / 100u);
    minute = (int)(v % 100u);
  }
  if (day < 1 || day > 31 || month < 1 || month > 12 || hour > 23 || minute > 59) return -1;
  struct tm local = {};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  // -1 makes mktime work out itself whether daylight saving applies on that date.
  local.tm_isdst = -1;
  return mktime(&local);
}
