// The exports of the formula library stand-in and the dispatch of its requests.
#include "formulastore/RuziZev.h"

#include <cstring>
#include <vector>

#include "chartbase/CommonIndicators.h"
#include "chartbase/PublicData.h"
#include "formulastore/FormulaStore.h"
#include "formulastore/FormulaWindows.h"
#include "formulastore/KeyboardWizard.h"
#include "formula/Expression.h"
#include "formula/FormulaLibrary.h"
#include "formula/SharedRecords.h"
#include "mfc/Archive.h"
#include "mfc/File.h"
#include "win32/LibLoader.h"
#include "globals/Messages.h"

namespace ruzizev {

namespace {

struct LibraryState {
  bool started = false;
  CFormulaNameMap* store = nullptr;   // the formula library's map
  CFormulaNameMap* mirror = nullptr;  // the charts' map when it is another one
  HWND mainWindow = nullptr;
  COLORREF controlColor = CLR_INVALID;
};

LibraryState& State() {
  static LibraryState state;
  return state;
}

UINT CompileDataMessage() {
  return g_nMsgCompileData;
}

// A copy of a map value through its archive form.
CValue* CloneValue(CValue* value) {
  CMemFile file;
  {
    CArchive out(&file, CArchive::store);
    value->Serialize(out);
    out.Close();
  }
  file.SeekToBegin();
  CArchive in(&file, CArchive::load);
  BYTE marker = 0;
  in >> marker;
  auto* copy = new CExpValue;
  copy->SetHeldObject(new CExpression);
  try {
    copy->LoadAfterMarker(in, marker);
  } catch (CException* e) {
    e->Delete();
    delete copy;
    return nullptr;
  }
  if (CExpression* formula = copy->GetExpression(); formula && value->GetExpression())
    formula->SetName(value->GetExpression()->GetName());
  return copy;
}

void CopyMissing(CFormulaNameMap* from, CFormulaNameMap* to, bool replace) {
  if (!from || !to || from == to) return;
  CPtrList* order = from->GetOrderList();
  for (POSITION pos = order ? order->GetHeadPosition() : nullptr; pos;) {
    auto* value = static_cast<CValue*>(order->GetNext(pos));
    const CString key = from->FindKeyOf(value);
    CValue* old = to->LookupValue(key);
    if (key.IsEmpty() || (!replace && old)) continue;
    CValue* copy = CloneValue(value);
    if (!copy) continue;
    // A replaced common indicator stays one.
    CExpression* was = old ? old->GetExpression() : nullptr;
    if (was && was->HasStyle(1) && copy->GetExpression()) copy->GetExpression()->AddStyle(1);
    to->SetAt(key, copy);
  }
}

// The common indicators go to the program's list: the technical formulas the pack keeps marked
// (style bit 1, written back when a mark changes); a store without marks offers its built-in
// technical indicators, in their own order.
void RegisterCommonIndicators(CFormulaNameMap* store) {
  if (!store) return;
  std::vector<CValue*> marked, builtins;
  for (CExpression* formula : ListFormulas(store, FORMULA_KIND_TECH)) {
    CValue* value = store->LookupValue(MakeFormulaKey(formula->GetName(), formula->GetKind()));
    if (!value) continue;
    if (formula->HasStyle(1)) marked.push_back(value);
    for (const BuiltinFormula& builtin : BuiltinFormulas())
      if (builtin.kind == FORMULA_KIND_TECH && formula->GetName() == builtin.name) builtins.push_back(value);
  }
  for (CValue* value : marked.empty() ? builtins : marked) UpdateGlobalFormulaMap(value, nullptr, nullptr, '+');
}

// The store is read once, into the formula library's map, which is the charts' map when the
// library starts here; otherwise the charts' map gets copies.
void EnsureStarted(HWND window) {
  LibraryState& state = State();
  if (::IsWindow(window) && !state.mainWindow) state.mainWindow = window;
  if (state.started) return;
  CFormulaNameMap* charts = GetPublicData()->GetNameMap(0);
  if (!charts && ::IsWindow(window))
    charts = reinterpret_cast<CFormulaNameMap*>(::SendMessage(window, CompileDataMessage(), 0, 0));
  state.store = InitFormulaLibrary(nullptr, nullptr, charts).formulas;
  LoadFormulaStore(state.store);
  state.mirror = charts != state.store ? charts : nullptr;
  CopyMissing(state.store, state.mirror, false);
  RegisterCommonIndicators(state.store);
  state.started = true;
}

FormulaTarget Target() { return FormulaTarget{State().store, State().mirror, CString()}; }

HWND AnswerWindow(HWND owner) { return ::IsWindow(owner) ? owner : State().mainWindow; }

// ---- requests

// The page hot-key entry as the page registry hands it.
struct HotKeyEntryView {
  CString hotKey;
  CString pageName;
  int value;
  void* pointer;
};

HWND RegisterHotKeys(const FormulaSelectInfo* info) {
  if (info->first) {
    const auto* entry = static_cast<const HotKeyEntryView*>(info->first);
    RegisterWizardHotKey(entry->hotKey, entry->pageName);
    return nullptr;
  }
  const auto* record = static_cast<const KeyboardOrderRecord*>(info->second);
  if (!record || !record->entries) return nullptr;
  std::vector<WORD> order;
  // A market has a few dozen types at most; the list is the program's, bounded all the same.
  for (INT_PTR i = 0; i < record->entries->GetSize() && i < 1024; ++i)
    if (const auto* entry = static_cast<const KeyboardOrderEntry*>(record->entries->GetAt(i)))
      order.push_back(entry->marketType);
  SetWizardMarketOrder(order);
  return nullptr;
}

HWND OpenWizard(const FormulaSelectInfo* info) {
  const auto* text = static_cast<LPCSTR>(info->first);
  if (!text || !info->second) return nullptr;
  RECT rect{};
  WORD flags = 0;
  std::memcpy(&rect, info->second, sizeof rect);
  std::memcpy(&flags, static_cast<const BYTE*>(info->second) + sizeof rect, sizeof flags);
  HWND owner = static_cast<HWND>(info->fourth);
  if (!::IsWindow(owner)) owner = static_cast<HWND>(info->third);
  return OpenKeyboardWizardPopup(CString(text, (int)strnlen(text, 16)), rect, flags, owner, State().store);
}

HWND Import(const FormulaImportRecord* record) {
  if (!record || !record->text) return nullptr;
  const CString text(record->text, (int)strnlen(record->text, MAX_PATH));
  if (record->code == 18) return OpenFormulaEditor(nullptr, Target(), text, FORMULA_KIND_TECH);
  if (record->code != 0x8011) return nullptr;
  CFormulaNameMap pack;
  if (ReadFormulaPack(text, &pack, "未导入")) {
    // Replaced values are deleted: the common list lets them go and takes the new ones.
    UpdateGlobalFormulaMap(nullptr, nullptr, nullptr, 'd');
    CopyMissing(&pack, State().store, true);
    CopyMissing(&pack, State().mirror, true);
    RegisterCommonIndicators(State().store);
    SaveFormulaStore(State().store);
  }
  DestroyNameMap(&pack, FALSE);
  return nullptr;
}

struct ChooserRow {
  int code;
  int kind;
  WPARAM command;
  const char* caption;  // for a request that brings no title of its own
};

// Request codes of the chooser, the kind it lists, the command of its answer and the caption the
// selections' requests leave to it (they name the job the user chose, as its result summary does).
// The trading-system test (0x950) and the alarm formulas (0xE00) are windows of their own, not
// choosers: nothing in the terminal takes a chosen formula as their answer, so they open nothing here.
const ChooserRow kChoosers[] = {
    {0x701, FORMULA_KIND_TECH, 29862, nullptr},       {0x711, FORMULA_KIND_TECH, 29880, nullptr},
    {0x704, FORMULA_KIND_SYSTEM, 29900, nullptr},     {0x708, FORMULA_KIND_KCOLOR, 29901, nullptr},
    {0x70E, FORMULA_KIND_SYSTEM, 29874, nullptr},     {0x721, FORMULA_KIND_TECH, 29870, nullptr},
    {0x731, FORMULA_KIND_TECH, 29871, nullptr},       {0x801, FORMULA_KIND_TECH, 0x801, nullptr},
    {0x900, FORMULA_KIND_EXPLORER, 29864, "条件选股"}, {0x920, FORMULA_KIND_EXPLORER, 29866, "指标选股"},
    {0x930, FORMULA_KIND_EXPLORER, 29867, "智能选股"}, {0x960, FORMULA_KIND_SYSTEM, 29873, "交易系统优选"},
    {0xB00, 0, 29808, nullptr},                       {0xD00, 0, 29886, "公式查找"},
};

HWND OpenChooser(const FormulaSelectInfo* info, int code) {
  const ChooserRow* row = nullptr;
  for (const ChooserRow& r : kChoosers)
    if (r.code == code) row = &r;
  if (!row) return nullptr;
  const auto* title = static_cast<LPCSTR>(info->first);
  CString caption = title ? CString(title, (int)strnlen(title, 256)) : CString();
  if (caption.IsEmpty() && row->caption) caption = row->caption;
  const HWND owner = static_cast<HWND>(info->fourth);
  if ((code & 0xF00) == 0x800 && info->second) {
    *static_cast<CExpression**>(info->second) = ChooseFormula(AnswerWindow(owner), State().store, caption, row->kind);
    return nullptr;
  }
  HWND window = OpenFormulaChooser(AnswerWindow(owner), State().store, caption, row->kind, row->command,
                                   AnswerWindow(owner));
  if (info->second && (code & 0xF00) == 0x900) *static_cast<HWND*>(info->second) = window;
  return window;
}

// ---- exports

HWND TevOpenExpress(int mode, void* request) {
  if (request == nullptr) return nullptr;
  EnsureStarted(nullptr);
  int first = 0;
  std::memcpy(&first, request, sizeof first);
  if (mode == 0 && first == 1024) {
    struct BarRequest {
      int flags;
      HWND owner;
    };
    const auto* bar = static_cast<const BarRequest*>(request);
    return OpenFormulaTree(bar->owner, State().store, State().mainWindow);
  }
  const auto* info = static_cast<const FormulaSelectInfo*>(request);
  const int code = info->requestCode & 0xFFFF;
  if (mode == 5 || code == 0x600) return OpenWizard(info);
  switch (code) {
    case 0x500: return RegisterHotKeys(info);
    case 0x401: return OpenFormulaTree(static_cast<HWND>(info->fourth), State().store, State().mainWindow);
    case 0x910: return Import(static_cast<const FormulaImportRecord*>(info->second));
    case 0x2000: SaveFormulaStore(State().store); return nullptr;
    default: return OpenChooser(info, code);
  }
}

int TevOpenCompile(HWND window, int, int mode) {
  EnsureStarted(window);
  if (mode == 2) return 1;
  return OpenFormulaEditor(window, Target(), nullptr, FORMULA_KIND_TECH) ? 1 : 0;
}

int TevOnMessage(UINT, int code, void* record) {
  if (code != 0x100A || !record || !State().started) return 0;
  // A formula's common-indicator flag changed: it is kept with the formula in the pack.
  for (CExpression* formula : ListFormulas(State().store))
    if (formula == record) return SaveFormulaStore(State().store) ? 1 : 0;
  return 0;
}

void TevCloseCompile(int) {
  CloseKeyboardWizardPopup();
  CloseFormulaWindows();
}

int QvFindExpression(LPCSTR name) {
  if (!name) return 0;
  EnsureStarted(nullptr);
  const CString text(name, (int)strnlen(name, 64));
  for (CExpression* formula : ListFormulas(State().store, FORMULA_KIND_TECH))
    if (formula->GetName().CompareNoCase(text) == 0) return 1;
  return 0;
}

HWND QvShowExpression(LPCSTR name) {
  EnsureStarted(nullptr);
  return OpenFormulaEditor(State().mainWindow, Target(), name ? CString(name, (int)strnlen(name, 64)) : CString(),
                           FORMULA_KIND_TECH);
}

void SetControlColor(COLORREF color, void*) { State().controlColor = color; }

}  // namespace

CFormulaNameMap* GetStoreMap() { return State().store; }

void ResetLibraryForTests() {
  TevCloseCompile(0);
  // The list holds the store's values, which the next test's store replaces.
  UpdateGlobalFormulaMap(nullptr, nullptr, nullptr, 'd');
  ClearWizardHotKeys();
  SetWizardMarketOrder({});
  State() = LibraryState{};
}

}  // namespace ruzizev

void RegisterRuziZevDll() {
  using namespace ruzizev;
  platform::RegisterBuiltinModule("RuziZev.dll", {
      {"TevCloseCompile", &TevCloseCompile},
      {"TevOpenExpress", &TevOpenExpress},
      {"TevOpenCompile", &TevOpenCompile},
      {"TevOnMessage", &TevOnMessage},
      {"QvShowExpression", &QvShowExpression},
      {"QvFindExpression", &QvFindExpression},
      {"SetControlColor", &SetControlColor},
  });
}
