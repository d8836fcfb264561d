#include "formula/Values.h"

#include <cstring>

#include "formula/ConditionRecords.h"
#include "formula/FormulaLine.h"
#include "formula/Lexer.h"
#include "foundation/TextCodec.h"
#include "mfc/Controls.h"
#include <cstdlib>

IMPLEMENT_DYNCREATE(CValue, CObject)
IMPLEMENT_DYNCREATE(CExpValue, CValue)
IMPLEMENT_DYNCREATE(CNumericValue, CValue)
IMPLEMENT_DYNCREATE(CFunExpresion, CValue)

// ---- name maps

CNamedItemMap::~CNamedItemMap() { delete m_pOrder; }

void CNamedItemMap::SetAt(LPCSTR key, CObject* value) {
  CObject* old = nullptr;
  if (Lookup(key, old) && old) {
    if (m_pOrder)
      if (POSITION pos = m_pOrder->Find(old)) m_pOrder->RemoveAt(pos);
    if (old != value) delete old;
  }
  CMapStringToOb::SetAt(key, value);
  if (m_pOrder == nullptr) m_pOrder = new CPtrList;
  m_pOrder->AddTail(value);
}

void CNamedItemMap::SetAtIndex(LPCSTR key, CObject* value, int index) {
  CObject* old = nullptr;
  if (Lookup(key, old) && old) {
    if (m_pOrder)
      if (POSITION pos = m_pOrder->Find(old)) m_pOrder->RemoveAt(pos);
    if (old != value) delete old;
    CMapStringToOb::RemoveKey(key);
  }
  CMapStringToOb::SetAt(key, value);
  if (m_pOrder == nullptr) m_pOrder = new CPtrList;
  POSITION pos = index > 0 ? m_pOrder->FindIndex(index) : m_pOrder->GetHeadPosition();
  if (pos)
    m_pOrder->InsertBefore(pos, value);
  else
    m_pOrder->AddTail(value);
}

BOOL CNamedItemMap::RemoveKey(LPCSTR key) {
  CObject* old = nullptr;
  if (!Lookup(key, old)) return FALSE;
  if (m_pOrder && old)
    if (POSITION pos = m_pOrder->Find(old)) m_pOrder->RemoveAt(pos);
  return CMapStringToOb::RemoveKey(key);
}

void CNamedItemMap::SetAtKeepOld(LPCSTR key, CObject* value) {
  CObject* old = nullptr;
  if (Lookup(key, old)) {
    RemoveFromOrder(old);
    CMapStringToOb::RemoveKey(key);
  }
  CMapStringToOb::SetAt(key, value);
  if (m_pOrder == nullptr) m_pOrder = new CPtrList;
  m_pOrder->AddTail(value);
}

void CNamedItemMap::RemoveFromOrder(const CObject* value) {
  if (m_pOrder == nullptr) return;
  for (POSITION pos = m_pOrder->GetHeadPosition(); pos;) {
    POSITION at = pos;
    if (m_pOrder->GetNext(pos) == value) m_pOrder->RemoveAt(at);
  }
}

int CNamedItemMap::CountVisibleItems() const {
  int n = 0;
  for (POSITION pos = m_pOrder ? m_pOrder->GetHeadPosition() : nullptr; pos;) {
    auto* value = static_cast<CValue*>(m_pOrder->GetNext(pos));
    if (value && value->HasFlag(VALUE_OUTPUT_LINE)) ++n;
  }
  return n;
}

CString CNamedItemMap::FindKeyOf(const CObject* value) const {
  for (POSITION pos = GetStartPosition(); pos;) {
    CString key;
    CObject* v;
    GetNextAssoc(pos, key, v);
    if (v == value) return key;
  }
  return CString();
}

std::vector<CValue*> CNamedItemMap::OrderedValues(size_t limit) const {
  std::vector<CValue*> out;
  for (POSITION pos = m_pOrder ? m_pOrder->GetHeadPosition() : nullptr; pos && out.size() < limit;)
    if (auto* value = static_cast<CValue*>(m_pOrder->GetNext(pos))) out.push_back(value);
  return out;
}

CValue* CNamedItemMap::LookupValue(LPCSTR key) const {
  CObject* value = nullptr;
  return Lookup(key, value) ? static_cast<CValue*>(value) : nullptr;
}

CValue* LookupFormulaName(const CFormulaNameMap* map, LPCSTR name, int kind) {
  if (map == nullptr) return nullptr;
  return map->LookupValue(MakeFormulaKey(name, kind));
}

BOOL CFormulaNameMap::RemoveByKind(LPCSTR name, int kind) { return RemoveKey(MakeFormulaKey(name, kind)); }

BOOL CFormulaNameMap::RemoveFor(LPCSTR name, const CExpression* formula) {
  return formula ? RemoveByKind(name, formula->GetKind()) : RemoveKey(name);
}

CValue* CFormulaNameMap::LookupAnyKind(LPCSTR name) const {
  if (name == nullptr || *name == 0) return LookupValue(name ? name : "");
  for (int kind : {1, 4, 2, 8, 17, 16})
    if (CValue* value = LookupFormulaName(this, name, kind)) return value;
  return LookupValue(name);
}

CValue* CFormulaNameMap::AddValue(LPCSTR name, CValue* value) {
  if (name == nullptr || *name == 0 || value == nullptr) return nullptr;
  CString key = value->GetMapKey();
  if (key.IsEmpty()) key = name;
  if (LookupValue(key)) return nullptr;
  SetAt(key, value);
  return value;
}

void DestroyNameMap(CFormulaNameMap* map, BOOL deleteMap) {
  if (map == nullptr) return;
  for (POSITION pos = map->GetStartPosition(); pos;) {
    CString key;
    CObject* value;
    map->GetNextAssoc(pos, key, value);
    delete value;
  }
  map->CMapStringToOb::RemoveAll();
  if (CPtrList* order = map->GetOrderList()) order->RemoveAll();
  if (deleteMap) delete map;
}

// ---- CValue

CValue::~CValue() {
  std::free(m_pHeld);
  m_pHeld = nullptr;
}
void CValue::Serialize(CArchive&) {}
void CValue::SetHeldObject(void* object) { m_pHeld = object; }
double CValue::GetValue(int) { return 0.0; }
int CValue::CalcLines(FormulaLine*, int, int, CalcSeries*) { return 0; }
void CValue::Parse() {}
CExpression* CValue::GetExpression() { return nullptr; }
CExpression* CValue::GetCompiledExpression() { return nullptr; }
void* CValue::GetHeldObject() { return nullptr; }
void CValue::FreeCompiled() {}
void CValue::Clear() {}
CString CValue::GetMapKey() { return CString(); }
CString CValue::GetDescription() { return CString(); }
int CValue::FindText(LPCSTR, CString&, DWORD) { return 0; }

// ---- CExpValue

CExpValue::~CExpValue() {
  if (HasFlag(VALUE_CONDITION_GROUP))
    delete static_cast<ConditionGroup*>(m_pHeld);
  else
    delete static_cast<CExpression*>(m_pHeld);
  m_pHeld = nullptr;
  ZeroCalcState();
  DestroyNameMap(m_pParams, TRUE);
  m_pParams = nullptr;
}

ConditionGroup* CExpValue::GetConditionGroup() const {
  return HasFlag(VALUE_CONDITION_GROUP) ? static_cast<ConditionGroup*>(m_pHeld) : nullptr;
}

void CExpValue::SetConditionGroup(ConditionGroup* group) {
  if (!HasFlag(VALUE_CONDITION_GROUP)) delete static_cast<CExpression*>(m_pHeld);
  else delete static_cast<ConditionGroup*>(m_pHeld);
  m_pHeld = group;
  m_dwFlags |= VALUE_CONDITION_GROUP;
}

CExpression* CExpValue::GetExpression() {
  if (HasFlag(VALUE_CONDITION_GROUP)) return nullptr;
  return static_cast<CExpression*>(m_pHeld);
}

CExpression* CExpValue::GetCompiledExpression() {
  CExpression* expression = GetExpression();
  if (expression == nullptr) return nullptr;
  if (expression->IsCompiled()) return expression;
  return expression->Compile() == 0 ? expression : nullptr;
}

double CExpValue::GetValue(int bar) {
  if (HasFlag(VALUE_CONDITION_GROUP)) return -1.0;
  double result = FORMULA_INVALID;
  if (CExpression* expression = GetCompiledExpression()) {
    CalcSeries slot(CALC_ONE_BAR);
    slot.index = bar;
    expression->EvaluateRoot(&result, &slot);
  }
  return result;
}

int CExpValue::CalcLines(FormulaLine* lines, int start, int count, CalcSeries* slot) {
  CExpression* expression = GetExpression();
  if (expression == nullptr) return 0;
  m_nCalcStart = start;
  m_nCalcCount = count;
  int range[2] = {start, count};
  int result = expression->CalcLines(lines, start, count, slot, range);
  m_nCalcStart = range[0];
  m_nCalcCount = range[1];
  m_pCalcValues = lines ? lines->values : nullptr;
  if (lines && m_nCalcCount > lines->count) m_nCalcCount = lines->count;
  return result;
}

void CExpValue::Parse() {
  if (CExpression* expression = GetExpression()) expression->ParseProgram();
}

void CExpValue::FreeCompiled() {
  if (CExpression* expression = GetExpression()) expression->ResetTree();
  ZeroCalcState();
  DestroyNameMap(m_pParams, TRUE);
  m_pParams = nullptr;
}

void CExpValue::Clear() {
  if (HasFlag(VALUE_CONDITION_GROUP)) {
    delete static_cast<ConditionGroup*>(m_pHeld);
    m_pHeld = nullptr;
    m_dwFlags = VALUE_CONDITION_GROUP;
    return;
  }
  delete static_cast<CExpression*>(m_pHeld);
  m_pHeld = nullptr;
  ZeroCalcState();
  DestroyNameMap(m_pParams, TRUE);
  m_pParams = nullptr;
  m_dwFlags = VALUE_EXPRESSION;
}

CString CExpValue::GetMapKey() {
  if (ConditionGroup* group = GetConditionGroup()) return "5" + group->name;
  CExpression* expression = GetExpression();
  return expression ? expression->GetKeyName() : CString();
}

int CExpValue::FindText(LPCSTR search, CString& result, DWORD flags) {
  CExpression* expression = GetExpression();
  return expression ? expression->FindText(search, result, flags) : 0;
}

void CExpValue::CopyDefinitionFrom(const CExpression* formula) {
  if (HasFlag(VALUE_CONDITION_GROUP) || formula == nullptr) return;
  if (m_pHeld == nullptr) m_pHeld = new CExpression;
  GetExpression()->CopyDefinitionFrom(formula);
}

void CExpValue::ImportRecord(const void* editorRecord) {
  if (HasFlag(VALUE_CONDITION_GROUP) || editorRecord == nullptr) return;
  if (m_pHeld == nullptr) m_pHeld = new CExpression;
  GetExpression()->ImportRecord(editorRecord);
}

void CExpValue::AddParameter(CValue* value) {
  if (HasFlag(VALUE_CONDITION_GROUP) || value == nullptr) return;
  if (m_pParams == nullptr) m_pParams = new CFormulaNameMap;
  CString name;
  name.Format("Param%i", (int)m_pParams->GetCount());
  name.MakeUpper();
  m_pParams->SetAtIndex(name, value, 0);
}

int CExpValue::Rename(LPCSTR newName, CFormulaNameMap* map) {
  CExpression* expression = GetExpression();
  if (HasFlag(VALUE_CONDITION_GROUP) || expression == nullptr || newName == nullptr || *newName == 0 ||
      map == nullptr)
    return 0;
  CString name = newName;
  name.MakeUpper();
  CString oldName = expression->GetName();
  if (name.CompareNoCase(oldName) == 0) return 1;
  if (LookupFormulaName(map, name, expression->GetKind())) return 2;
  if (LookupFormulaName(map, oldName, expression->GetKind()) == nullptr) return 4;
  expression->SetName(name);
  map->RemoveByKind(oldName, expression->GetKind());
  map->AddValue(name, this);
  return LookupFormulaName(GetGlobalFormulaMap(), name, expression->GetKind()) ? 3 : 5;
}

// ---- CNumericValue

CNumericValue::~CNumericValue() {
  delete static_cast<double*>(m_pHeld);
  m_pHeld = nullptr;
  delete m_pMaximum;
  delete m_pMinimum;
  delete m_pStep;
  delete m_pDescription;
}

double CNumericValue::GetValue(int) { return m_pHeld ? *static_cast<double*>(m_pHeld) : 0.0; }
double CNumericValue::GetMaximum() { return m_pMaximum ? *m_pMaximum : 0.0; }
double CNumericValue::GetMinimum() { return m_pMinimum ? *m_pMinimum : 0.0; }
double CNumericValue::GetStep() { return m_pStep ? *m_pStep : 0.0; }
CString CNumericValue::GetNumberDescription() { return m_pDescription ? *m_pDescription : CString(); }

void CNumericValue::SetDescription(LPCSTR text) {
  delete m_pDescription;
  m_pDescription = new CString(text ? text : "");
}

void CNumericValue::SetFromFloats(float minimum, float maximum, float value) {
  SetMinimum(minimum);
  SetMaximum(maximum);
  SetValue(value);
}

void CNumericValue::CopyFrom(CValue* other) {
  auto* numeric = DYNAMIC_DOWNCAST(CNumericValue, other);
  if (numeric == nullptr || !other->HasFlag(VALUE_NUMERIC)) return;
  SetValue(numeric->GetValue(0));
  SetMaximum(numeric->GetMaximum());
  SetMinimum(numeric->GetMinimum());
  SetStep(numeric->GetStep());
}

// ---- CFunExpresion

int GetFunctionFamily(int id) {
  static const struct {
    int first, last, family;
  } kRanges[] = {{203, 221, 1},  {224, 232, 2},  {235, 253, 3},  {256, 264, 4},  {267, 275, 5},
                 {278, 291, 6},  {294, 302, 7},  {305, 313, 8},  {316, 324, 9},  {327, 355, 10},
                 {102, 200, 12}, {358, 391, 13}, {394, 422, 11}};
  for (const auto& range : kRanges)
    if (id >= range.first && id <= range.last) return range.family;
  return 0;
}

CFunExpresion::CFunExpresion(WORD id, const CString& name, short argCount, BuiltinFunction body)
    : m_wId(id), m_nFamily(GetFunctionFamily(id)), m_nArgCount(argCount), m_pfnBody(body) {
  m_dwFlags = VALUE_FUNCTION;
  if (!name.IsEmpty()) m_pName = new CString(name);
}

CFunExpresion::~CFunExpresion() {
  delete m_pName;
  delete m_pDescription;
  delete m_pFullHelp;
}

void CFunExpresion::SetName(LPCSTR text) {
  delete m_pName;
  m_pName = new CString;
  m_pName->Format("%s", text ? text : "");
}

int CFunExpresion::Calc(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, double* result) {
  if (m_pfnBody == nullptr) return 0;
  int status = -1;
  // Bodies always get a slot to write into.
  CalcSeries scratch(0u);
  FormulaValue value = m_pfnBody(formula, args, slot ? slot : &scratch, &status);
  if (result) *result = value.value;
  value.FreeExt();
  return status;
}

DWORD GetFunctionFlags(LPCSTR name) {
  CFormulaNameMap* map = GetGlobalFunctionMap();
  if (map == nullptr || name == nullptr) return 0;
  CString key = name;
  key.MakeUpper();
  CValue* value = map->LookupValue(key);
  return value ? value->GetFlags() : 0;
}

// ---- period names and condition operators

namespace {
const LPCSTR kPeriodNames[] = {"1分钟线", "5分钟线", "15分钟线", "30分钟线", "60分钟线", "日线", "周线", "月线", "多日线"};
const LPCSTR kCompareOperators[] = {"大于", "小于", "等于", "介于", "上穿", "下破"};
}  // namespace

CString GetPeriodName(int period, int* index) {
  if (period < 1 || period > 9) {
    if (index) *index = -1;
    return CString();
  }
  if (index) *index = period - 1;
  return kPeriodNames[period - 1];
}

void FillPeriodCombo(CComboBox* combo) {
  if (combo == nullptr || !::IsWindow(combo->m_hWnd)) return;
  for (LPCSTR name : kPeriodNames) combo->AddString(name);
}

int FindPeriodName(LPCSTR text) {
  for (int i = 0; i < 9; ++i)
    if (CString(text).CompareNoCase(kPeriodNames[i]) == 0) return i + 1;
  return 6;
}

int GetCompareOperators(const LPCSTR** texts) {
  if (texts) *texts = kCompareOperators;
  return 6;
}

CString DescribeCondition(const ByteTwoTexts* condition) {
  CString text;
  if (condition == nullptr) return text;
  const int op = condition->mark;
  CString first = TrimNumberText(condition->first);
  CString second = TrimNumberText(condition->second);
  if (op == 0 || op == 1 || op == 2 || op == 4 || op == 5) {
    text.Format("%s%s", kCompareOperators[op], (LPCSTR)first);
  } else if (op == 3) {
    text.Format("%s%s与%s之间", kCompareOperators[op], (LPCSTR)first, (LPCSTR)second);
  } else if (op == 6 || op == 7) {
    // The operator table has six texts and these two have none of their own; their formats
    // already say the crossing, so the operator part stays empty.
    text.Format(op == 6 ? "%s%i周期后上穿%s" : "%s%i周期后下破%s", "", std::atoi(condition->first),
                (LPCSTR)second);
  }
  return text;
}
