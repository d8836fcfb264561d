// Archive forms of formulas, formula values and parameters, formula packs, and the texts that
// present a formula's parameters and output lines to the calculation dialogs and jobs.
#include "foundation/FileRoutines.h"
#include "foundation/NumberConvert.h"
#include "formula/Persistence.h"

#include <cstring>

#include "formula/ConditionRecords.h"
#include "foundation/TextCodec.h"
#include "formula/FunctionHelp.h"
#include "formula/HostWindow.h"
#include "mfc/File.h"
#include "formula/Lexer.h"
#include "formula/Values.h"
#include "mfc/Archive.h"

namespace {

// Written at the head of each formula; loading compares it to treat version 1 differently.
constexpr int kArchiveVersion = 2;
// A formula with this style is stored as the marker 0 alone, without a body.
constexpr DWORD STYLE_NOT_STORED = 0x8000;
constexpr UINT kComboAddString = 0x0143;

// The stored source is the held one with its trailing separator, as before; but only the text up to
// the first NUL and the two NUL characters after it are kept, so a formula loaded and stored
// again keeps its length instead of gaining ";" and two NUL characters each time.
CString StoredSource(const CString& held) {
  // strnlen stops at the length when the text has no NUL. A held A+B with four NUL characters has
  // textLength 3 and is cut back to 5 characters before the separator is seen to.
  int textLength = (int)strnlen(held, held.GetLength());
  CString text(held, textLength);
  if (textLength < held.GetLength()) {
    text.AppendChar('\0');
    text.AppendChar('\0');
  }
  EnsureTrailingSeparator(text);
  return text;
}

}  // namespace

// ---- CExpression

void CExpression::Serialize(CArchive& ar) {
  // The two halves must name the same fields in the same order, since the archive carries no field
  // names. A change of layout needs a new version number and a branch for the old one.
  if (ar.IsStoring()) {
    ar << (int)kArchiveVersion << m_nKind;
    // Storing also changes the object: the held source becomes the stored form.
    m_strSource = StoredSource(m_strSource);
    ar << m_strName << m_strText5 << m_strSource << m_strDescription << m_strNotes << m_strParamWizard
       << m_strText6;
    ar << m_nValueA << m_nValueB << (DWORD)m_dwStyle;
    CPtrList* order = m_pParameters ? m_pParameters->GetOrderList() : nullptr;
    if (order == nullptr) {
      ar << (int)0;
      return;
    }
    ar << (int)order->GetCount();
    // Written in the order of the list, so that loading adds the parameters in that same order.
    for (POSITION pos = order->GetHeadPosition(); pos;) {
      auto* value = static_cast<CValue*>(order->GetNext(pos));
      ar << m_pParameters->FindKeyOf(value);
      value->Serialize(ar);
    }
    return;
  }
  int version = 0;
  DWORD style = 0;
  ar >> version >> m_nKind;
  ar >> m_strName >> m_strText5 >> m_strSource >> m_strDescription >> m_strNotes >> m_strParamWizard >> m_strText6;
  ar >> m_nValueA >> m_nValueB >> style;
  m_dwStyle = style;
  // Both numbers are still read, which keeps the archive in step, and then replaced by fixed
  // values.
  if (version == 1) {
    m_nValueA = 0;
    m_nValueB = 64;
  }
  // The old tree and maps belong to the previous source. They go before the parameters are read,
  // so that AddParameter starts from empty maps. The formula has no tree afterwards until it is
  // compiled.
  FreeTree(m_pRoot);
  m_pRoot = nullptr;
  FreeOwnMaps();
  m_pHolder = nullptr;
  m_nPosition = 0;
  int count = 0;
  ar >> count;
  for (int i = 0; i < count; ++i) {
    // Loading builds a CNumericValue for each parameter, so whatever was stored in the map must
    // have written that layout.
    auto* value = new CNumericValue;
    CString name;
    try {
      ar >> name;
      value->Serialize(ar);
    } catch (...) {
      // A damaged archive throws while the value belongs to no map yet, so it is freed here before
      // the error goes on.
      delete value;
      throw;
    }
    AddParameter(name, value);
    // If the map doesn't hold this very object under the name, AddParameter hasn't kept it and it
    // is freed here.
    if (m_pParameters == nullptr || m_pParameters->LookupValue(NormalizeName(name)) != value) delete value;
  }
  // The same ending that Compile gives to a CString source.
  m_strSource.AppendChar('\0');
  m_strSource.AppendChar('\0');
}

// ---- CExpValue

void CExpValue::Serialize(CArchive& ar) {
  // Storing puts a marker byte first: 2 for a condition group, 1 for a formula, 0 for nothing to
  // store. Loading doesn't read that byte; it must already have been taken from the archive, and
  // the kind follows from the value's own flag.
  if (ar.IsStoring()) {
    if (ConditionGroup* group = GetConditionGroup()) {
      ar << (BYTE)2;
      group->Serialize(ar);
      return;
    }
    CExpression* expression = GetExpression();
    if (expression == nullptr || expression->HasStyle(STYLE_NOT_STORED)) {
      ar << (BYTE)0;
      return;
    }
    ar << (BYTE)1;
    expression->Serialize(ar);
    return;
  }
  LoadAfterMarker(ar, HasFlag(VALUE_CONDITION_GROUP) ? 2 : 1);
}

// Reads the body that belongs to a marker the caller has already read. For 0 or an unknown marker
// it reads nothing and leaves the value as it is. An object already held is loaded in place.
void CExpValue::LoadAfterMarker(CArchive& ar, BYTE marker) {
  if (marker == 2) {
    if (GetConditionGroup() == nullptr) SetConditionGroup(new ConditionGroup);
    GetConditionGroup()->Serialize(ar);
    return;
  }
  if (marker != 1) return;
  if (m_pHeld == nullptr) m_pHeld = new CExpression;
  GetExpression()->Serialize(ar);
}

// ---- CNumericValue

void CNumericValue::Serialize(CArchive& ar) {
  if (ar.IsLoading()) {
    // Everything is read into locals first, so an archive that ends midway leaves the value
    // unchanged. The maximum comes before the minimum, as in the storing line.
    double value = 0, maximum = 0, minimum = 0, step = 0;
    CString description;
    ar >> value >> maximum >> minimum >> description >> step;
    SetValue(value);
    SetMaximum(maximum);
    SetMinimum(minimum);
    SetDescription(description);
    SetStep(step);
    return;
  }
  // Unset numbers go out as 0.0: the reader always takes four numbers and the description.
  ar << GetValue(0) << GetMaximum() << GetMinimum() << GetNumberDescription() << GetStep();
}

// ---- formula packs

int LoadFormulaPack(CArchive& ar, CFormulaNameMap* map, HWND combo, PackCallback1 callback1,
                    PackCallback2 callback2) {
  // Returns 0 for a missing map and 1 otherwise; trouble in the archive leaves as an exception,
  // with the entries before it already in the map.
  if (map == nullptr) return 0;
  int count = 0;
  ar >> count;
  for (int i = 0; i < count; ++i) {
    auto* value = new CExpValue;
    value->SetHeldObject(new CExpression);
    CString key;
    BYTE marker = 0;
    try {
      ar >> key;
      // Named before the body is read, so an entry with the marker 0 still carries its key as its
      // name.
      value->GetExpression()->SetName(key);
      ar >> marker;
      value->LoadAfterMarker(ar, marker);
    } catch (...) {
      delete value;
      throw;
    }
    if (combo) FormulaSendMessage(combo, kComboAddString, 0, (LPARAM)(LPCSTR)key);
    map->SetAt(key, value);
    // Fetched again because the marker 2 puts a condition group into the value, which may leave no
    // formula to ask. The first callback is limited to formulas with the style bit 0x1; the second
    // runs for every entry.
    CExpression* expression = value->GetExpression();
    if (expression && expression->HasStyle(0x1) && callback1) callback1(value, 0, 0, 43);
    if (callback2) callback2(value, key, 43);
  }
  return 1;
}

int StoreFormulaPack(CArchive& ar, CFormulaNameMap* map) {
  // Nothing is written for an empty map, not even a count. Otherwise the count comes first and
  // then each key with its value, which must begin with the marker byte that LoadFormulaPack
  // expects.
  if (map == nullptr || map->IsEmpty()) return 0;
  ar << (int)map->GetCount();
  for (POSITION pos = map->GetStartPosition(); pos;) {
    CString key;
    CObject* object;
    map->GetNextAssoc(pos, key, object);
    ar << key;
    static_cast<CValue*>(object)->Serialize(ar);
  }
  return 1;
}

// ---- parameter texts

namespace {
// One list for the whole process, emptied and refilled by each BuildParamPrompt call.
CStringArray& PromptList() {
  static CStringArray list;
  return list;
}
CString& FirstLineText() {
  static CString text;
  return text;
}
}  // namespace

// The returned pointer stays owned here: the caller must not delete it and has to copy what it
// needs before the next call. Without an order list the result is empty, without even the heading.
CStringArray* CExpression::BuildParamPrompt(const CExpression* formula) {
  CStringArray& list = PromptList();
  list.RemoveAll();
  CFormulaNameMap* params = formula ? formula->GetParameterMap() : nullptr;
  CPtrList* order = params ? params->GetOrderList() : nullptr;
  if (order == nullptr) return &list;
  list.Add(" 请设置计算参数：");
  int i = 0;
  for (POSITION pos = order->GetHeadPosition(); pos;) {
    auto* value = static_cast<CValue*>(order->GetNext(pos));
    // Counted before the filter, so the number is the place in the whole list: if the second of
    // three parameters isn't numeric, the lines say Param#1 and Param#3.
    ++i;
    auto* numeric = DYNAMIC_DOWNCAST(CNumericValue, value);
    if (numeric == nullptr || !value->HasFlag(VALUE_NUMERIC)) continue;
    CString name, minimum, maximum, line;
    name.Format("%s:", (LPCSTR)params->FindKeyOf(value));
    minimum.Format("%f", numeric->GetMinimum());
    maximum.Format("%f", numeric->GetMaximum());
    line.Format("%sParam#%i(%s-%s)", (LPCSTR)name, i, (LPCSTR)TrimNumberText(minimum),
                (LPCSTR)TrimNumberText(maximum));
    list.Add(line);
  }
  return &list;
}

CString CExpression::GetParamValuesText(const CExpression* formula) {
  CString text;
  CFormulaNameMap* params = formula ? formula->GetParameterMap() : nullptr;
  CPtrList* order = params ? params->GetOrderList() : nullptr;
  if (order == nullptr) return text;
  for (POSITION pos = order->GetHeadPosition(); pos;) {
    auto* value = static_cast<CValue*>(order->GetNext(pos));
    CString number;
    // Fractions are lost here; the text carries whole numbers.
    number.Format("%d", TruncateToInt(value->GetValue(0)));
    text += number;
    // GetNext has already moved pos on, so it is null after the last value and no comma follows:
    // 5, 10 and 20 give 5,10,20.
    if (pos) text += ",";
  }
  return text;
}

CString CExpression::GetFirstLineParamText() const {
  CString& text = FirstLineText();
  text.Empty();
  CPtrList* order = m_pVariables ? m_pVariables->GetOrderList() : nullptr;
  if (order == nullptr || order->IsEmpty() || m_pVariables->CountVisibleItems() < 1) return text;
  // The head of the list is taken even if it is not itself a visible item; the count above only
  // requires that there is one.
  auto* first = static_cast<CValue*>(order->GetHead());
  if (CExpression* expression = first->GetExpression()) text = GetParamValuesText(expression);
  return text;
}

// Appends a new record for each output line and returns the size of the whole array, including
// entries it held before. The array keeps plain pointers, so the caller has to free the records.
int CExpression::CollectOutputLines(CString& text, CPtrArray& records) const {
  if (m_pVariables == nullptr) return 0;
  CPtrList* order = m_pVariables->GetOrderList();
  if (order == nullptr) return (int)records.GetSize();
  if (m_pVariables->CountVisibleItems() == 0) return 0;
  try {
    int i = 0;
    for (POSITION pos = order->GetHeadPosition(); pos; ++i) {
      auto* value = static_cast<CValue*>(order->GetNext(pos));
      // Stands before the flag test, so the text comes from the first entry even when that is not
      // an output line.
      if (i == 0)
        if (CExpression* expression = value->GetExpression()) text = GetParamValuesText(expression);
      if (!value->HasFlag(VALUE_OUTPUT_LINE)) continue;
      auto* record = new OutputLineRecord{};
      record->flags = VALUE_OUTPUT_LINE;
      if (!value->HasFlag(VALUE_UNNAMED_LINE)) {
        CString key = m_pVariables->FindKeyOf(value);
        // The record starts zeroed and one byte less than its size is copied, so a long name is
        // cut but still ends in NUL.
        std::strncpy(record->name, key, sizeof record->name - 1);
      }
      auto* expValue = DYNAMIC_DOWNCAST(CExpValue, value);
      CFormulaNameMap* attributes = expValue ? expValue->GetParameterMap() : nullptr;
      CPtrList* attributeOrder = attributes ? attributes->GetOrderList() : nullptr;
      int k = 0;
      // At most four attributes count: the first is merged into the flags, the next three fill
      // values[0] to values[2].
      for (POSITION at = attributeOrder ? attributeOrder->GetHeadPosition() : nullptr; at && k < 4; ++k) {
        int v = TruncateToInt(static_cast<CValue*>(attributeOrder->GetNext(at))->GetValue(0));
        if (k == 0) record->flags |= v;
        else record->values[k - 1] = v;
      }
      records.Add(record);
    }
    return (int)records.GetSize();
  } catch (...) {
    // Records added before the exception stay in the array although the result is 0.
    return 0;
  }
}

// ---- the pack file

namespace {
// The archive's byte source over an open file.
class PackFileStream : public CArchiveStream {
 public:
  explicit PackFileStream(CFile& file) : m_file(file) {}
  UINT Read(void* buffer, UINT count) override { return m_file.Read(buffer, count); }
  void Write(const void* buffer, UINT count) override { m_file.Write(buffer, count); }
  // Widened to a signed type before the minus sign; negating the UINT itself would give a large
  // forward step.
  void Unread(UINT count) override { m_file.Seek(-(LONGLONG)count, CFile::current); }
  CString GetName() const override { return m_file.GetFilePath(); }

 private:
  // A reference, so the file must outlive the stream. CompileFile declares the file first, then
  // the stream, then the archive, and they are destroyed in reverse.
  CFile& m_file;
};
}  // namespace

// Mode 0 loads the pack into the map and any other mode stores the map. Without a path the default
// pack is used. Returns 1 on success and 0 on failure.
int CExpression::CompileFile(int mode, CFormulaNameMap* map, void*, void*, HWND combo, LPCSTR path,
                             PackCallback1 callback1, PackCallback2 callback2) {
  CString packPath = (path && *path) ? CString(path) : GetFormulaPackPath();
  if (mode == 0) {
    CFile file;
    // Read only: a pack in a read-only folder still loads.
    if (map == nullptr || !file.Open(packPath, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary))
      return 0;
    try {
      PackFileStream stream(file);
      CArchive ar(&stream, CArchive::load);
      LoadFormulaPack(ar, map, combo, callback1, callback2);
    } catch (CException* e) {
      // A damaged pack ends the loading; the entries read so far stay.
      e->Delete();
      return 0;
    }
    return 1;
  }
  // An empty map stores nothing and leaves an existing pack as it is.
  if (map == nullptr || map->IsEmpty()) return 0;
  // Stored in memory, then put in place whole: a kill, a full disk or a read-only folder leaves the
  // old pack, never part of a new one.
  CMemFile memory;
  try {
    PackFileStream stream(memory);
    CArchive ar(&stream, CArchive::store, 4096);
    StoreFormulaPack(ar, map);
    // Closing flushes what the archive still buffers into memory, so it must come before
    // WriteFileWhole. Inside the try, a failing flush also ends with 0 and the pack untouched.
    ar.Close();
  } catch (CException* e) {
    e->Delete();
    return 0;
  }
  return WriteFileWhole(packPath, memory) ? 1 : 0;
}
