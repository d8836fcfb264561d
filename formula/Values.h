#pragma once
// The name maps and the value objects they hold: a formula (CExpValue), a numeric parameter
// (CNumericValue) and a built-in function (CFunExpresion), all answering CValue's operations.
#include <cstdint>
#include <vector>

#include "formula/Expression.h"

struct ConditionGroup;
struct ByteTwoTexts;
class CComboBox;

// A string-to-object map that also remembers its values in insertion order.
class CNamedItemMap : public CMapStringToOb {
 public:
  explicit CNamedItemMap(INT_PTR nBlockSize = 10) : CMapStringToOb(nBlockSize) {}
  ~CNamedItemMap() override;

  // Replaces (and deletes) an old value of the key; the new value goes to the end of the order.
  void SetAt(LPCSTR key, CObject* value);
  // The same, but the value goes to the given position of the order.
  void SetAtIndex(LPCSTR key, CObject* value, int index);
  // Removes the key and its place in the order; the value is not deleted.
  BOOL RemoveKey(LPCSTR key);
  // Like SetAt, but an older value of the key is only taken out of the map and the order; the
  // caller keeps it.
  void SetAtKeepOld(LPCSTR key, CObject* value);
  // Takes every occurrence of the value out of the order; the map keeps its keys.
  void RemoveFromOrder(const CObject* value);
  // Forgets the order list itself (the values stay alive).
  void DeleteOrder() {
    delete m_pOrder;
    m_pOrder = nullptr;
  }
  CPtrList* GetOrderList() const { return m_pOrder; }
  // The values in their order, at most `limit` of them.
  std::vector<CValue*> OrderedValues(size_t limit = SIZE_MAX) const;
  // Values that are output lines.
  int CountVisibleItems() const;
  // The key under which a value is stored; empty when it is not.
  CString FindKeyOf(const CObject* value) const;
  CValue* LookupValue(LPCSTR key) const;

 private:
  CPtrList* m_pOrder = nullptr;
};

class CFormulaNameMap : public CNamedItemMap {
 public:
  CFormulaNameMap() : CNamedItemMap(10) {}

  BOOL RemoveByKind(LPCSTR name, int kind);
  BOOL RemoveFor(LPCSTR name, const CExpression* formula);
  CValue* LookupAnyKind(LPCSTR name) const;
  CValue* AddValue(LPCSTR name, CValue* value);
};

CValue* LookupFormulaName(const CFormulaNameMap* map, LPCSTR name, int kind);
// Deletes every value, empties the map, and deletes the map itself when asked.
void DestroyNameMap(CFormulaNameMap* map, BOOL deleteMap);

// Value flags.
enum : DWORD {
  VALUE_OUTPUT_LINE = 0x200000,
  VALUE_UNNAMED_LINE = 0x400000,
  VALUE_EXPRESSION = 0x800000,
  VALUE_NUMERIC = 0x1000000,
  VALUE_FUNCTION = 0x2000000,
  VALUE_ARGUMENT = 0x4000000,
  VALUE_CONDITION_GROUP = 0x8000000,
};

class CValue : public CObject {
  DECLARE_DYNCREATE(CValue)
 public:
  CValue() = default;
  ~CValue() override;

  void Serialize(CArchive& ar) override;
  virtual void SetHeldObject(void* object);
  virtual double GetValue(int bar);
  virtual int CalcLines(FormulaLine* lines, int start, int count, CalcSeries* slot);
  virtual void Parse();
  virtual CExpression* GetExpression();
  virtual CExpression* GetCompiledExpression();
  virtual void* GetHeldObject();
  virtual void FreeCompiled();
  virtual void Clear();
  virtual CString GetMapKey();
  virtual CString GetDescription();
  virtual int FindText(LPCSTR search, CString& result, DWORD flags);

  DWORD GetFlags() const { return m_dwFlags; }
  void AddFlags(DWORD mask) { m_dwFlags |= mask; }
  bool HasFlag(DWORD mask) const { return (m_dwFlags & mask) != 0; }

 protected:
  void* m_pHeld = nullptr;
  DWORD m_dwFlags = 0;
};

class CExpValue : public CValue {
  DECLARE_DYNCREATE(CExpValue)
 public:
  CExpValue() { m_dwFlags = VALUE_EXPRESSION; }
  ~CExpValue() override;

  void Serialize(CArchive& ar) override;
  // Loads what follows a marker byte the caller has read (1 expression, 2 condition group).
  void LoadAfterMarker(CArchive& ar, BYTE marker);
  double GetValue(int bar) override;
  int CalcLines(FormulaLine* lines, int start, int count, CalcSeries* slot) override;
  void Parse() override;
  CExpression* GetExpression() override;
  CExpression* GetCompiledExpression() override;
  void* GetHeldObject() override { return m_pHeld; }
  void FreeCompiled() override;
  void Clear() override;
  CString GetMapKey() override;
  int FindText(LPCSTR search, CString& result, DWORD flags) override;
  virtual void CopyDefinitionFrom(const CExpression* formula);
  virtual void ImportRecord(const void* editorRecord);

  // Attribute values of an output line (COLORRED and the like), from the last added to the first.
  void AddParameter(CValue* value);
  CFormulaNameMap* GetParameterMap() const { return m_pParams; }
  int Rename(LPCSTR newName, CFormulaNameMap* map);
  ConditionGroup* GetConditionGroup() const;
  void SetConditionGroup(ConditionGroup* group);
  FormulaValue* GetCalcValues() const { return m_pCalcValues; }
  int GetCalcCount() const { return m_nCalcCount; }
  void ResetCalcState() { ZeroCalcState(); }

 private:
  void ZeroCalcState() { m_pCalcValues = nullptr; m_nCalcStart = m_nCalcCount = 0; }

  FormulaValue* m_pCalcValues = nullptr;  // first output line's values after CalcLines
  int m_nCalcStart = 0;
  int m_nCalcCount = 0;
  CFormulaNameMap* m_pParams = nullptr;
};

class CNumericValue : public CValue {
  DECLARE_DYNCREATE(CNumericValue)
 public:
  CNumericValue() { m_dwFlags = VALUE_NUMERIC; }
  ~CNumericValue() override;

  void Serialize(CArchive& ar) override;
  double GetValue(int bar) override;
  virtual double GetMaximum();
  virtual double GetMinimum();
  virtual double GetStep();
  virtual CString GetNumberDescription();
  virtual void SetFromFloats(float minimum, float maximum, float value);
  virtual void CopyFrom(CValue* other);

  void SetValue(double v) { Replace(reinterpret_cast<double*&>(m_pHeld), v); }
  void SetMaximum(double v) { Replace(m_pMaximum, v); }
  void SetMinimum(double v) { Replace(m_pMinimum, v); }
  void SetStep(double v) { Replace(m_pStep, v); }
  void SetDescription(LPCSTR text);
  bool HasValue() const { return m_pHeld != nullptr; }

 private:
  static void Replace(double*& slot, double v) {
    delete slot;
    slot = new double(v);
  }
  double* m_pMaximum = nullptr;
  double* m_pMinimum = nullptr;
  double* m_pStep = nullptr;
  CString* m_pDescription = nullptr;
};

// A built-in's body: formula, argument nodes, the caller's slot, status (preset to -1).
using BuiltinFunction = FormulaValue (*)(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot,
                                         int* status);

// Flag word bit of a built-in that takes at least its argument count.
constexpr DWORD FUNCTION_VARIABLE_ARGS = 0x10000000;

class CFunExpresion : public CValue {
  DECLARE_DYNCREATE(CFunExpresion)
 public:
  CFunExpresion() { m_dwFlags = VALUE_FUNCTION; }
  CFunExpresion(WORD id, const CString& name, short argCount, BuiltinFunction body);
  ~CFunExpresion() override;

  void SetHeldObject(void*) override {}
  CString GetDescription() override;
  int FindText(LPCSTR search, CString& result, DWORD flags) override;
  virtual double GetZero() { return 0.0; }
  virtual int SetArgumentCount(short count) {
    m_nArgCount = count;
    return 0;
  }
  virtual void SetName(LPCSTR text);
  virtual void LoadDescription();

  CString GetName() const { return m_pName ? *m_pName : CString(); }
  WORD GetId() const { return m_wId; }
  int GetFamily() const { return m_nFamily; }
  void SetFamily(int family) { m_nFamily = family; }
  short GetArgumentCount() const { return m_nArgCount; }
  BuiltinFunction GetBody() const { return m_pfnBody; }
  int Calc(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, double* result);
  void LoadFullHelp();
  CString GetFullHelp();
  CString GetInsertTemplate();
  int BuildInsertText(CString& text);

 private:
  WORD m_wId = 0xFFFF;
  int m_nFamily = 0;
  CString* m_pName = nullptr;
  short m_nArgCount = 0;
  CString* m_pDescription = nullptr;
  CString* m_pFullHelp = nullptr;
  BuiltinFunction m_pfnBody = nullptr;
};

int GetFunctionFamily(int id);
DWORD GetFunctionFlags(LPCSTR name);

// Period names 1..9 and the condition operator texts of the selection dialogs.
CString GetPeriodName(int period, int* index);
int FindPeriodName(LPCSTR text);
// Adds the nine period names in period order; nothing without a combo box window.
void FillPeriodCombo(CComboBox* combo);
int GetCompareOperators(const LPCSTR** texts);
// The text of a selection condition: operator byte and its one or two numbers.
CString DescribeCondition(const ByteTwoTexts* condition);
