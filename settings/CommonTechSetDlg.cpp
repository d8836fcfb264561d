/*
 * Edits which technical formulas carry the common style and the order in which they stand in the
 * global common-formula map. OnInitDialog fills one list from that map and the other from a
 * formula table; the buttons then move text lines between the two, a marker on the table side
 * showing that a line is already chosen. The lists are a working copy: formulas and map change in
 * OnOK alone, which takes off the old styles and then registers the chosen lines from top to
 * bottom. Lines hold plain pointers to records that m_records owns.
 */
#include "settings/CommonTechSetDlg.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "app/CompanionDlls.h"
#include "chartbase/CommonIndicators.h"
#include "chartbase/PublicData.h"
#include "foundation/RecordSort.h"
#include "formula/Expression.h"
#include "formula/SharedRecords.h"
#include "formula/Values.h"
#include "formulastore/RuziZev.h"
#include "globals/Messages.h"
#include "settings/SettingsTemplates.h"
#include "settings/SystemSetProSheet.h"

namespace common_tech_set_detail {

constexpr DWORD kCommonStyle = 0x1;
constexpr char kMarker = '*';

#pragma pack(push, 1)
// The sort record: the entry and its line text cut to 63 bytes and a terminator.
struct IndicatorSortRecord {
  uint32_t index;
  char text[64];
};
#pragma pack(pop)
// SortFixedRecords is given this size as the stride: 4 bytes of index plus 64 of text.
static_assert(sizeof(IndicatorSortRecord) == 68);

CExpression* ExpressionOf(CValue* value) { return value ? value->GetExpression() : nullptr; }

// Cuts a text to at most 63 bytes without splitting a double-byte character.
void CopyCut(char (&into)[64], const CString& text) {
  int length = 0;
  const int limit = (int)sizeof into - 1;
  while (length < text.GetLength()) {
    // A byte from 0x81 up counts as the first half of a pair only if another byte follows. With 62
    // bytes taken and a pair next, 64 would exceed the limit of 63, so the copy ends at 62 with
    // the terminator at offset 62.
    const int step = ((BYTE)text[length] >= 0x81 && length + 1 < text.GetLength()) ? 2 : 1;
    if (length + step > limit) break;
    length += step;
  }
  memcpy(into, (LPCSTR)text, length);
  into[length] = '\0';
}

// The formula library's store once it started (the common indicators are its formulas, kept in
// its pack), else the display settings' table.
CFormulaNameMap* FormulaTable() {
  CFormulaNameMap* store = ruzizev::GetStoreMap();
  return store ? store : GetPublicData()->GetNameMap(0);
}

void TellPlugin(CExpression* formula) {
  if (g_pRuziZevDll && formula) g_pRuziZevDll->OnMessage(g_nMsgCompileDragData, 0x100A, formula);
}

}  // namespace common_tech_set_detail
using namespace common_tech_set_detail;

// Besides being shown, this text is what MoveLine and RemoveAll compare to pair a line of one list
// with its line in the other, so both lists must build their lines from it.
CString IndicatorLineText(const CExpression* formula) {
  if (!formula) return CString();
  const CString name = formula->GetName(), description = formula->GetDescription();
  if (description.IsEmpty()) return name;
  return name + "-" + description;
}

IMPLEMENT_DYNAMIC(CCommonTechSetDlg, CQvPropertyPageBase)

CCommonTechSetDlg::CCommonTechSetDlg(CWnd* frame) : CQvPropertyPageBase(IDD_SETTINGS_COMMON_INDICATORS, frame) {
  // The page's template has to be registered before its window is created.
  RegisterSettingsTemplates();
}

// Deleting a list line does not free its record, so every record made by NewRecord is released
// here, through its real type because the array stores void pointers.
CCommonTechSetDlg::~CCommonTechSetDlg() {
  for (INT_PTR i = 0; i < m_records.GetSize(); ++i) delete static_cast<IndicatorLineRecord*>(m_records[i]);
}

BOOL CCommonTechSetDlg::OnInitDialog() {
  CQvPropertyPageBase::OnInitDialog();
  // The list members need their windows before FillLists can add lines to them.
  m_selected.SubclassDlgItem(IDC_INDICATORS_CHOSEN, this);
  m_all.SubclassDlgItem(IDC_INDICATORS_ALL, this);
  m_selected.m_nMode = CQvDragListBox::MODE_INDICATORS;
  m_all.m_nMode = CQvDragListBox::MODE_INDICATORS;
  FillLists();
  UpdateButtons();
  return TRUE;
}

// The page owns the record from here on; callers only place the pointer in a line's item data.
// Each line gets a record of its own, since ReplaceLine rewrites the record's text.
IndicatorLineRecord* CCommonTechSetDlg::NewRecord(CValue* formula, const CString& text) {
  auto* record = new IndicatorLineRecord;
  record->formula = formula;
  record->text = text;
  m_records.Add(record);
  return record;
}

IndicatorLineRecord* CCommonTechSetDlg::RecordAt(CListBox& list, int line) const {
  if (line < 0 || line >= list.GetCount()) return nullptr;
  const DWORD_PTR data = list.GetItemData(line);
  // LB_ERR, which is -1, is what the list returns on failure, and 0 is a line without item data;
  // neither may be used as a pointer.
  return data == 0 || data == (DWORD_PTR)-1 ? nullptr : reinterpret_cast<IndicatorLineRecord*>(data);
}

// The line keeps its record; the record's text follows the line's.
void CCommonTechSetDlg::ReplaceLine(CListBox& list, int line, const CString& text) {
  // A list box cannot change a line's text in place, so the line is deleted and inserted again at
  // the same index. The record is fetched first because the deletion drops the item data. The
  // selection is lost if this line had it, so callers set it again.
  IndicatorLineRecord* record = RecordAt(list, line);
  list.DeleteString((UINT)line);
  list.InsertString(line, text);
  list.SetItemData(line, (DWORD_PTR)record);
  if (record) record->text = text;
}

void CCommonTechSetDlg::FillLists() {
  m_selected.ResetContent();
  m_all.ResetContent();
  // The chosen list keeps the map's own order, which OnOK later writes back.
  CFormulaNameMap* common = GetFormulaNameMap();
  if (CPtrList* order = common ? common->GetOrderList() : nullptr) {
    for (POSITION pos = order->GetHeadPosition(); pos;) {
      auto* value = static_cast<CValue*>(order->GetNext(pos));
      CExpression* formula = ExpressionOf(value);
      if (!formula) continue;
      const CString text = IndicatorLineText(formula);
      const int line = m_selected.AddString(text);
      m_selected.SetItemData(line, (DWORD_PTR)NewRecord(value, text));
    }
  }
  if (m_selected.GetCount() > 0) m_selected.SetCurSel(0);
  m_nCurrent = m_selected.GetCurSel();

  std::vector<CValue*> entries;
  std::vector<IndicatorSortRecord> sortable;
  CFormulaNameMap* table = m_pTable ? m_pTable : FormulaTable();
  if (CPtrList* order = table ? table->GetOrderList() : nullptr) {
    for (POSITION pos = order->GetHeadPosition(); pos;) {
      auto* value = static_cast<CValue*>(order->GetNext(pos));
      CExpression* formula = ExpressionOf(value);
      if (!formula || formula->GetKind() != FORMULA_KIND_TECH) continue;
      CString text = IndicatorLineText(formula);
      if (formula->HasStyle(kCommonStyle)) text += kMarker;
      IndicatorSortRecord record{};
      // The sort moves whole records, so each one carries the position of its entry. A formula
      // collected third keeps index 2 wherever it lands, and entries[2] still finds it.
      record.index = (uint32_t)entries.size();
      CopyCut(record.text, text);
      entries.push_back(value);
      sortable.push_back(record);
    }
  }
  // nLast is the index of the last record, 2 for three records; an empty vector would give -1 and
  // no data to sort.
  if (!sortable.empty()) {
    RecordSortDesc sort{};
    sort.pData = reinterpret_cast<BYTE*>(sortable.data());
    sort.nRecSize = (SHORT)sizeof(IndicatorSortRecord);
    sort.nKeyOffset = (SHORT)offsetof(IndicatorSortRecord, text);
    sort.nKeyType = (SHORT)sizeof(IndicatorSortRecord::text);
    sort.nFirst = 0;
    sort.nLast = (LONG)sortable.size() - 1;
    SortFixedRecords(&sort);
  }
  for (const IndicatorSortRecord& record : sortable) {
    const CString text(record.text);
    const int line = m_all.AddString(text);
    m_all.SetItemData(line, (DWORD_PTR)NewRecord(entries[record.index], text));
  }
}

void CCommonTechSetDlg::MoveLine(CQvDragListBox* list, LPCSTR) {
  if (list == &m_selected) {
    const int line = m_selected.GetCurSel();
    if (line < 0) return;
    CString text;
    m_selected.GetText(line, text);
    m_selected.DeleteString((UINT)line);
    const int count = m_selected.GetCount();
    if (count > 0) m_selected.SetCurSel(line < count ? line : count - 1);
    m_nCurrent = m_selected.GetCurSel();
    for (int i = 0; i < m_all.GetCount(); ++i) {
      CString entry;
      m_all.GetText(i, entry);
      if (entry.Find(text) < 0) continue;
      // Writing back the bare text takes the marker off, which makes the line available to add
      // again.
      ReplaceLine(m_all, i, text);
      m_all.SetCurSel(i);
      break;
    }
  } else if (list == &m_all) {
    const int line = m_all.GetCurSel();
    if (line < 0) return;
    CString text;
    m_all.GetText(line, text);
    // AddAll also passes lines that are already marked; stripping first keeps a second marker from
    // being appended and gives the bare text used in the other list.
    if (text.Find(kMarker) >= 0) text.Delete(text.GetLength() - 1);
    ReplaceLine(m_all, line, text + kMarker);
    // Selecting the following line lets repeated adds walk down the list; the last line stays
    // selected.
    m_all.SetCurSel(line + 1 < m_all.GetCount() ? line + 1 : line);
    int found = m_selected.FindStringExact(-1, text);
    // A formula already chosen is not added twice, its existing line is only selected. A new line
    // gets a fresh record that points to the same formula entry.
    if (found < 0) {
      IndicatorLineRecord* from = RecordAt(m_all, line);
      found = m_selected.AddString(text);
      m_selected.SetItemData(found, (DWORD_PTR)NewRecord(from ? from->formula : nullptr, text));
    }
    m_selected.SetCurSel(found);
    m_nCurrent = found;
  }
  UpdateButtons();
}

void CCommonTechSetDlg::AddAll() {
  const int kept = m_all.GetCurSel();
  // MoveLine works on the selected line, so each line is selected in turn. It replaces lines
  // without changing their number, which keeps the index valid during the loop.
  for (int i = 0; i < m_all.GetCount(); ++i) {
    m_all.SetCurSel(i);
    MoveLine(&m_all, "");
  }
  m_all.SetCurSel(kept >= 0 ? kept : 0);
  UpdateButtons();
}

void CCommonTechSetDlg::RemoveAll() {
  for (int s = 0; s < m_selected.GetCount(); ++s) {
    CString text;
    m_selected.GetText(s, text);
    for (int i = 0; i < m_all.GetCount(); ++i) {
      CString entry;
      m_all.GetText(i, entry);
      if (entry.Find(text) < 0) continue;
      ReplaceLine(m_all, i, text);
      break;
    }
  }
  // The chosen texts are needed to find the marked lines above, so the list is emptied only after
  // the loop.
  m_selected.ResetContent();
  m_nCurrent = -1;
  UpdateButtons();
}

void CCommonTechSetDlg::MoveSelected(int step) {
  const int line = m_selected.GetCurSel();
  // When the lines are not exchanged, the current index and the buttons stay as they were.
  if (!ExchangeListLines(m_selected, line, step)) return;
  m_nCurrent = line + step;
  UpdateButtons();
}

// SetCurSel sends no LBN_SELCHANGE, so code that changes a selection itself must call this to
// bring the buttons up to date.
void CCommonTechSetDlg::UpdateButtons() {
  OnChosenSelectionChanged();
  OnAllSelectionChanged();
}

void CCommonTechSetDlg::OnChosenSelectionChanged() {
  if (!::IsWindow(m_selected.m_hWnd)) return;
  const int line = m_selected.GetCurSel(), count = m_selected.GetCount();
  auto enable = [this](UINT id, BOOL on) {
    if (CWnd* button = GetDlgItem(id)) button->EnableWindow(on);
  };
  enable(IDC_INDICATORS_DOWN, line >= 0 && line < count - 1);
  enable(IDC_INDICATORS_UP, line > 0);
  enable(IDC_INDICATORS_REMOVE, line >= 0);
  m_nCurrent = line;
}

void CCommonTechSetDlg::OnAllSelectionChanged() {
  if (!::IsWindow(m_all.m_hWnd)) return;
  const int line = m_all.GetCurSel();
  CString text;
  if (line >= 0) m_all.GetText(line, text);
  // A marked line is already chosen, so it cannot be added again.
  if (CWnd* button = GetDlgItem(IDC_INDICATORS_ADD)) button->EnableWindow(line >= 0 && text.Find(kMarker) < 0);
}

BOOL CCommonTechSetDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  // A nonzero lParam means that a control sent the notification; menu and accelerator commands
  // carry 0 there and could otherwise match these codes.
  if (lParam != 0 && code == LBN_SELCHANGE) {
    if (id == IDC_INDICATORS_CHOSEN) return OnChosenSelectionChanged(), TRUE;
    if (id == IDC_INDICATORS_ALL) return OnAllSelectionChanged(), TRUE;
  }
  if (lParam != 0 && code == BN_CLICKED) {
    switch (id) {
      case IDC_INDICATORS_ADD: return MoveLine(&m_all, ""), TRUE;
      case IDC_INDICATORS_REMOVE: return MoveLine(&m_selected, ""), TRUE;
      case IDC_INDICATORS_ADD_ALL: return AddAll(), TRUE;
      case IDC_INDICATORS_REMOVE_ALL: return RemoveAll(), TRUE;
      case IDC_INDICATORS_UP: return MoveSelected(-1), TRUE;
      case IDC_INDICATORS_DOWN: return MoveSelected(+1), TRUE;
      default: break;
    }
  }
  return CQvPropertyPageBase::OnCommand(wParam, lParam);
}

void CCommonTechSetDlg::OnOK() {
  CFormulaNameMap* common = GetFormulaNameMap();
  // The style is taken off while the map still lists the previous choice. A formula that remains
  // chosen gets it back in the loop below.
  if (CPtrList* order = common ? common->GetOrderList() : nullptr) {
    for (POSITION pos = order->GetHeadPosition(); pos;) {
      CExpression* formula = ExpressionOf(static_cast<CValue*>(order->GetNext(pos)));
      if (!formula || formula->GetKind() != FORMULA_KIND_TECH) continue;
      formula->RemoveStyle(kCommonStyle);
      TellPlugin(formula);
    }
  }
  UpdateGlobalFormulaMap(nullptr, nullptr, nullptr, 'd');
  // The list order decides the order of the '+' calls. They must follow the 'd' call above, and
  // each formula has its style before it is passed on.
  for (int i = 0; ::IsWindow(m_selected.m_hWnd) && i < m_selected.GetCount(); ++i) {
    IndicatorLineRecord* record = RecordAt(m_selected, i);
    CExpression* formula = record ? ExpressionOf(record->formula) : nullptr;
    if (!formula) continue;
    formula->AddStyle(kCommonStyle);
    TellPlugin(formula);
    UpdateGlobalFormulaMap(record->formula, nullptr, nullptr, '+');
  }
  // Sent last, when styles and map already hold the new choice.
  if (g_pRuziZevDll) {
    FormulaSelectInfo request;
    request.requestCode = 0x2000;
    g_pRuziZevDll->OpenExpress(0, &request);
  }
  CQvPropertyPageBase::OnOK();
}
