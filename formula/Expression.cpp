/*
 * Holds a formula's definition and moves it between objects: lookup keys, parameter and variable
 * maps, copies, editor import and text search. An expression frees its tree and its own two maps,
 * while inherited maps, parent and data source holder are borrowed and must outlive their use.
 * CopyFrom shares the source's maps and clones its tree. CopyDefinitionFrom, ImportRecord and
 * InstantiateReference instead drop the tree, build parameters of their own and end the source
 * text with two NULs, the form Compile takes.
 */
#include "formula/Expression.h"

#include <cstring>

#include "formula/Lexer.h"
#include "formula/QvDataSource.h"
#include "formula/Values.h"

IMPLEMENT_DYNCREATE(CExpressionBase, CObject)
IMPLEMENT_DYNCREATE(CExpression, CExpressionBase)

namespace {
CFormulaNameMap* g_formulaMap = nullptr;
CFormulaNameMap* g_valueMap = nullptr;
CFormulaNameMap* g_functionMap = nullptr;
}  // namespace

void SetGlobalNameMaps(CPtrArray* maps) {
  if (maps == nullptr) return;
  // The array holds bare pointers, so position alone decides the type: formulas, named values,
  // functions. A shorter array leaves the remaining maps as they were.
  if (maps->GetSize() > 0) g_formulaMap = static_cast<CFormulaNameMap*>(maps->GetAt(0));
  if (maps->GetSize() > 1) g_valueMap = static_cast<CFormulaNameMap*>(maps->GetAt(1));
  if (maps->GetSize() > 2) g_functionMap = static_cast<CFormulaNameMap*>(maps->GetAt(2));
}
CFormulaNameMap* GetGlobalFormulaMap() { return g_formulaMap; }
CFormulaNameMap* GetGlobalValueMap() { return g_valueMap; }
CFormulaNameMap* GetGlobalFunctionMap() { return g_functionMap; }

char GetKindKeyPrefix(int kind) {
  switch (kind) {
    case 1: return '1';
    case 4: return '2';
    case 2: return '3';
    case 8: return '4';
    case 17: return '5';
    case 16: return '6';
    // Other kinds use their own value as the character, so kind 0 yields NUL, which MakeFormulaKey
    // takes as no prefix.
    default: return (char)kind;
  }
}

// The name MA becomes 1MA for kind 1, 2MA for kind 4 and plain MA for kind 0, so formulas of
// different kinds can share a name within one map.
CString MakeFormulaKey(LPCSTR name, int kind) {
  CString key;
  char prefix = GetKindKeyPrefix(kind);
  if (prefix) key = CString(prefix, 1);
  key += name;
  return key;
}

// ---- construction

CExpression::CExpression() = default;

CExpression::CExpression(void*, void*, void*) {}

CExpression::CExpression(const CExpression* source) { CopyFrom(source); }

CExpression::~CExpression() {
  FreeTree(m_pRoot);
  m_pRoot = nullptr;
  FreeOwnMaps();
}

void CExpression::FreeOwnMaps() {
  DestroyNameMap(m_pVariables, TRUE);
  m_pVariables = nullptr;
  DestroyNameMap(m_pParameters, TRUE);
  m_pParameters = nullptr;
}

void CExpression::CopyFrom(const CExpression* source) {
  if (source == nullptr || source == this) return;
  FreeTree(m_pRoot);
  FreeOwnMaps();
  m_strSource = source->m_strSource;
  // The source's maps are shared, never owned twice: they come in as inherited maps.
  m_pInheritedVariables = source->m_pVariables ? source->m_pVariables : source->m_pInheritedVariables;
  // When the source only inherits its parameters, the copy points straight at the owner's map.
  m_pInheritedParameters = source->GetParameterMap();
  m_pHolder = source->m_pHolder;
  m_nKind = source->m_nKind;
  m_nPosition = 0;
  m_pRoot = CloneTree(source->m_pRoot);
  m_pParent = nullptr;
  m_strName.Empty();
  m_strDescription.Empty();
  m_strNotes.Empty();
  m_strParamWizard.Empty();
  m_strText5.Empty();
  m_strText6.Empty();
  // Style and both values return to their constructor defaults instead of following the source;
  // CopyDefinitionFrom is the call that carries them over.
  m_nValueA = 0;
  m_nValueB = 64;
  m_dwStyle = 16;
}

// Takes ownership of the tree. With a null parent, the kind, holder and inherited maps stay as
// they were.
void CExpression::AttachToParent(CExpression* parent, ExpNode* tree) {
  FreeTree(m_pRoot);
  m_pRoot = nullptr;
  FreeOwnMaps();
  if (parent) {
    m_pHolder = parent->m_pHolder;
    // Just the parent's own variables are passed down, whereas its parameters may themselves be
    // inherited from further up.
    m_pInheritedVariables = parent->m_pVariables;
    m_pInheritedParameters = parent->GetParameterMap();
    m_nKind = parent->m_nKind;
  }
  m_pParent = parent;
  m_pRoot = tree;
}

// Drops what a compilation produces, the tree and the variables, but keeps the parameters and
// inherited maps, unlike ClearDefinitionState.
void CExpression::ResetTree() {
  FreeTree(m_pRoot);
  m_pRoot = nullptr;
  DestroyNameMap(m_pVariables, TRUE);
  m_pVariables = nullptr;
  m_nPosition = 0;
}

void CExpression::ClearDefinitionState() {
  FreeTree(m_pRoot);
  m_pRoot = nullptr;
  FreeOwnMaps();
  m_pInheritedVariables = m_pInheritedParameters = nullptr;
  m_pParent = nullptr;
  m_pHolder = nullptr;
  m_nPosition = 0;
}

void CExpression::SetName(LPCSTR name) { m_strName.Format("%s", name ? name : ""); }

CString CExpression::GetKeyName() const { return MakeFormulaKey(m_strName, m_nKind); }

void CExpression::SetTexts(LPCSTR description, LPCSTR notes, LPCSTR paramWizard) {
  m_strDescription = description ? description : "";
  m_strNotes = notes ? notes : "";
  m_strParamWizard = paramWizard ? paramWizard : "";
}

int CExpression::GetParamCount() const {
  CFormulaNameMap* map = GetParameterMap();
  return map ? (int)map->GetCount() : 0;
}

CFormulaNameMap* CExpression::GetParameterMap() const {
  // An own map hides the inherited one completely; the two are never merged. The first
  // AddParameter on an expression with inherited parameters therefore puts all of those out of
  // reach.
  return m_pParameters ? m_pParameters : m_pInheritedParameters;
}

CQvDataSource* CExpression::GetDataSource() { return m_pHolder ? m_pHolder->source : nullptr; }

// The map takes over the value and frees it with the expression. When a null or empty name is
// refused, the value stays with the caller.
void CExpression::AddParameter(LPCSTR name, CValue* value) {
  if (name == nullptr || *name == 0 || value == nullptr) return;
  if (m_pParameters == nullptr) m_pParameters = new CFormulaNameMap;
  m_pParameters->SetAt(NormalizeName(name), value);
}

void CExpression::AddVariable(LPCSTR name, CValue* value) {
  if (name == nullptr || *name == 0 || value == nullptr) return;
  if (m_pVariables == nullptr) m_pVariables = new CFormulaNameMap;
  m_pVariables->SetAt(NormalizeName(name), value);
}

// Searches the expression's own variables only, not the inherited ones, and ignores case by
// raising the name to upper case.
CValue* CExpression::FindLine(LPCSTR name) const {
  if (m_pVariables == nullptr || name == nullptr) return nullptr;
  CString key = name;
  key.MakeUpper();
  return m_pVariables->LookupValue(key);
}

CValue* CExpression::GetVariableAt(int index) const {
  CPtrList* order = m_pVariables ? m_pVariables->GetOrderList() : nullptr;
  if (order == nullptr || order->IsEmpty()) return nullptr;
  // With three variables, -1 and 2 both give the last one, while 3 and -2 give null.
  if (index == -1) return static_cast<CValue*>(order->GetTail());
  if (index < 0 || index >= order->GetCount()) return nullptr;
  POSITION pos = order->FindIndex(index);
  return pos ? static_cast<CValue*>(order->GetAt(pos)) : nullptr;
}

// ---- definitions copied from elsewhere

void CExpression::CopyDefinitionFrom(const CExpression* source) {
  if (source == nullptr || source->m_strName.IsEmpty()) return;
  try {
    m_nKind = source->m_nKind;
    m_dwStyle = source->m_dwStyle;
    m_strText5 = source->m_strText5;
    m_strSource = source->m_strSource;
    m_strDescription = source->m_strDescription;
    m_strNotes = source->m_strNotes;
    m_strParamWizard = source->m_strParamWizard;
    m_strText6 = source->m_strText6;
    m_nValueA = source->m_nValueA;
    m_nValueB = source->m_nValueB;
    // A name set beforehand survives, so a definition can be copied under a new name.
    if (m_strName.IsEmpty()) m_strName = source->m_strName;
    ClearDefinitionState();
    if (CFormulaNameMap* params = source->GetParameterMap()) {
      // Follows the order list because position matters: InstantiateReference pairs arguments with
      // parameters by index.
      for (POSITION pos = params->GetOrderList() ? params->GetOrderList()->GetHeadPosition() : nullptr; pos;) {
        auto* value = static_cast<CValue*>(params->GetOrderList()->GetNext(pos));
        CString key = params->FindKeyOf(value);
        if (key.IsEmpty()) continue;
        auto* copy = new CNumericValue;
        copy->CopyFrom(value);
        AddParameter(key, copy);
      }
    }
    // These NULs count in GetLength, which is why MatchText and FindText cut the source at its
    // first NUL before searching.
    m_strSource.AppendChar('\0');
    m_strSource.AppendChar('\0');
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
}

namespace {

CString EditorString(const FormulaEditorText* text) {
  if (text == nullptr || text->length <= 0) return CString();
  return CString(text->chars, text->length);
}

}  // namespace

void CExpression::ImportRecord(const void* editorRecord) {
  auto* record = static_cast<const FormulaEditorRecord*>(editorRecord);
  if (record == nullptr || record->header == nullptr) return;
  int type = record->header[1];
  m_dwStyle = 0;
  // Types 3 and 4 both become kind 1 and differ only in style, 8 against 16; an unlisted type
  // gives kind 0.
  switch (type) {
    case 1: m_nKind = 4; break;
    case 3: m_nKind = 1, m_dwStyle = 8; break;
    case 4: m_nKind = 1, m_dwStyle = 16; break;
    case 5: m_nKind = 8; break;
    case 0: m_nKind = 2; break;
    default: m_nKind = 0; break;
  }
  m_strText5.Empty();
  m_strText6.Empty();
  // A null block keeps the present text, while a block of length 0 empties it.
  if (record->description) m_strDescription = EditorString(record->description);
  if (record->source) m_strSource = EditorString(record->source);
  if (record->notes) m_strNotes = EditorString(record->notes);
  // The length field starts at byte 9 and the characters at byte 13; the packed struct allows this
  // unaligned layout.
  if (record->wizard) m_strParamWizard = EditorString(reinterpret_cast<const FormulaEditorText*>(record->wizard + 9));
  m_nValueA = m_nValueB = 0;
  ClearDefinitionState();
  if (record->params)
    for (int i = 0; i < record->params->count; ++i) {
      const FormulaEditorParam* entry = record->params->data[i];
      if (entry == nullptr || entry->name[0] == 0) continue;
      auto* value = new CNumericValue;
      value->SetFromFloats(entry->minimum, entry->maximum, entry->value);
      AddParameter(entry->name, value);
    }
  m_strSource.AppendChar('\0');
  m_strSource.AppendChar('\0');
}

void CExpression::InstantiateReference(CExpression* referring, FormulaRef* ref) {
  CExpression* referenced = ref ? ref->referenced : nullptr;
  if (referring == nullptr || referenced == nullptr) return;
  try {
    m_nKind = referenced->m_nKind;
    m_dwStyle = referenced->m_dwStyle;
    m_strSource = referenced->m_strSource;
    m_strDescription.Empty();
    m_strNotes.Empty();
    m_strParamWizard.Empty();
    m_strText5.Empty();
    m_strText6.Empty();
    m_nValueA = m_nValueB = 0;
    ClearDefinitionState();
    CFormulaNameMap* params = referenced->GetParameterMap();
    CPtrList* order = params ? params->GetOrderList() : nullptr;
    int i = 0;
    // Walks parameters and arguments in step. For parameters N and M with arguments (tree, null),
    // N is bound to the tree and M gets a copy of its own numeric value.
    for (POSITION pos = order ? order->GetHeadPosition() : nullptr; pos; ++i) {
      auto* parameter = static_cast<CValue*>(order->GetNext(pos));
      CString key = params->FindKeyOf(parameter);
      auto* argument = ref->args ? static_cast<ExpNode*>(ref->args->GetAt(i)) : nullptr;
      if (argument) {
        auto* bound = new CExpression;
        // The argument belongs to the referring formula, so it is given that formula's maps and
        // holder rather than those of this instance. The cloned tree still borrows objects from
        // the original, so the referring tree has to stay alive.
        bound->AttachToParent(referring, CloneTree(argument));
        bound->AddStyle(FORMULA_STYLE_ARGUMENT);
        auto* value = new CExpValue;
        value->AddFlags(VALUE_ARGUMENT);
        value->SetHeldObject(bound);
        AddParameter(key, value);
      } else {
        auto* copy = new CNumericValue;
        copy->CopyFrom(parameter);
        AddParameter(key, copy);
      }
    }
    m_strSource.AppendChar('\0');
    m_strSource.AppendChar('\0');
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
}

// ---- search

namespace {
CString Upper(const CString& text) {
  CString upper = text;
  upper.MakeUpper();
  return upper;
}
}  // namespace

int CExpression::MatchText(LPCSTR search, int* resultFlag, DWORD flags) const {
  // The low byte of the flags is the kind and the higher bits choose the fields: 0x201 searches
  // the names of kind 1 formulas.
  if ((flags & 0xFF) != m_nKind) return 0;
  CString s = Upper(search);
  const struct {
    DWORD bit;
    const CString* text;
  } fields[] = {{0x200, &m_strName}, {0x400, &m_strDescription}, {0x800, &m_strNotes}, {0x1000, &m_strParamWizard}};
  for (const auto& field : fields)
    if ((flags & field.bit) && Upper(*field.text).Find(s) >= 0) return 1;
  if (flags & 0x2000) {
    CString source(m_strSource, (int)strnlen(m_strSource, m_strSource.GetLength()));
    // Set to 1 when the whole source equals the search text, case aside, and then left alone, so
    // one flag can serve a run over many formulas. It is reached only if no earlier field matched.
    if (resultFlag && *resultFlag == 0) *resultFlag = source.CompareNoCase(search) == 0;
    if (Upper(source).Find(s) >= 0) return 1;
  }
  return 0;
}

// Unlike MatchText, this ignores the kind in the low byte of the flags.
int CExpression::FindText(LPCSTR search, CString& description, DWORD flags) const {
  description.Empty();
  CString s = Upper(search);
  CString source(m_strSource, (int)strnlen(m_strSource, m_strSource.GetLength()));
  const struct {
    DWORD bit;
    CString text;
  } fields[] = {{0x200, m_strName}, {0x400, m_strDescription}, {0x800, m_strNotes}, {0x1000, m_strParamWizard},
                {0x2000, source}};
  int found = 0;
  for (const auto& field : fields)
    if (!found && (flags & field.bit) && Upper(field.text).Find(s) >= 0) found = 1;
  // Built whether or not anything matched. Each label follows the text it belongs to, starting
  // with the key name, which includes the kind prefix.
  description = GetKeyName() + "公式全名" + m_strDescription + "公式描述" + m_strNotes + "公式注释" + m_strParamWizard +
                "参数精灵" + source + "公式表达式";
  return found;
}
