/*
 * Builds a two-group table of finance items from the label keys of one settings section and fills
 * it from a stock's stored finance reports. SetupFinanceLabels must come first: it makes one row
 * and one entry of m_fieldIds for each key, in the same order. FillFinanceValues then walks
 * m_fieldIds and writes the cell of the same index, so the two must stay in step.
 */
#include "charts/rightpanels/DrawRBasicInfo.h"

#include <cmath>

#include "chartbase/QvViewObj.h"
#include "chartbase/SettingsFiles.h"
#include "localdata/DataBuffer.h"
#include "localdata/FinanceStatmentFile.h"
#include "market/FieldValues.h"

namespace {

// A report value as the panels show amounts: 亿 and 万 past their sizes, two decimals.
CString BasicInfoValueText(double value) {
  // The unit is picked by size without the sign, so -250000 gives " -25.00万". The leading blank
  // takes the place of the colour code that table cells carry before their text.
  CString text;
  const double size = std::fabs(value);
  if (size >= 1e8)
    text.Format(" %.2f亿", value / 1e8);
  else if (size >= 1e4)
    text.Format(" %.2f万", value / 1e4);
  else
    text.Format(" %.2f", value);
  return text;
}

}  // namespace

IMPLEMENT_DYNCREATE(CDrawRBasicInfo, CDrawRTable)

CDrawRBasicInfo::CDrawRBasicInfo() = default;

CDrawRBasicInfo::CDrawRBasicInfo(const RECT* area) : CDrawRTable(area) {
  m_nStyle |= 0x9F00;
  m_nStyle &= ~TABLE_SELECTABLE;
  // A value stays clear of the next group's label.
  m_nValueMargin = 6;
}

int CDrawRBasicInfo::AttachToOwner(CQvViewObj* owner, int) {
  if (!owner) return 0;
  m_pHost = owner;
  owner->AddPane(this);
  return 1;
}

BOOL CDrawRBasicInfo::SetupFinanceLabels(CQvViewObj* host, LPCSTR name) {
  if (host) m_pHost = host;
  CString section;
  section.Format("财务-%s-报表标签设置", name ? name : "");
  CStringArray keys;
  ReadIniNames(section, keys, GetProfileIniPath(), nullptr);
  // A table needs a row: a report without labels is not set up.
  if (keys.IsEmpty()) return FALSE;
  m_fieldIds.clear();
  GetFinanceFieldMap();  // the keywords are looked up in it
  for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
    char field[64] = {};
    ::GetPrivateProfileString(section, keys[i], "", field, sizeof field, GetProfileIniPath());
    // An id outside 50000 to 50118 is stored as -1 rather than dropped, which keeps later ids on
    // their own rows.
    const int id = GetFinanceFieldId(field[0] ? field : (LPCSTR)keys[i]);
    m_fieldIds.push_back(id >= 50000 && id <= 50118 ? id : -1);
  }
  const COLORREF* fixed = PanelColour(5);
  std::vector<TableItemDef> columns{TableItemDef(0, name, 0x0300, 1, fixed, nullptr)};
  std::vector<TableItemDef> rows;
  for (INT_PTR i = 0; i < keys.GetSize(); ++i) rows.emplace_back(0, keys[i], 0x8A00, 2, fixed, nullptr).Separated();
  m_nUsedRows = (int)rows.size();
  TableSetup setup = PanelTableSetup(2003, columns, rows, m_pHost);
  setup.wStyleBits = 0;
  setup.nGroups = 2;
  SetupTable(setup);
  return TRUE;
}

int CDrawRBasicInfo::FillFinanceValues(const CodeInfo* code) {
  // Clearing comes before the early returns, so a stock without reports does not keep the values
  // of the one before.
  for (int row = 0; row < (int)m_fieldIds.size(); ++row) SetCellText(0, row, "");
  if (!code || m_fieldIds.empty()) return 0;
  char name[7] = {};
  memcpy(name, code->szCode, 6);
  CDataBuffer statements;
  if (!CFinanceStatmentFile::LoadFinanceStatements(name, &statements)) return 0;
  // The division drops an incomplete record at the end of the data.
  const int count = statements.Length / (int)sizeof(FinanceRecord);
  if (count < 1) return 0;
  // Sorted by date: the last record is the latest report.
  FinanceRecord latest;
  memcpy(&latest, statements.Data + (size_t)(count - 1) * sizeof(FinanceRecord), sizeof latest);
  for (int row = 0; row < (int)m_fieldIds.size(); ++row) {
    if (m_fieldIds[(size_t)row] < 0) continue;
    const double value = GetFinanceFieldValue(&latest, m_fieldIds[(size_t)row]);
    // The size limit also keeps the int conversion of field 50118 in range.
    if (value == INVALID_FIELD_VALUE || std::isnan(value) || std::fabs(value) >= 2147483647.0) continue;
    CString text;
    if (m_fieldIds[(size_t)row] == 50118)
      text.Format(" %d", (int)value);
    else
      text = BasicInfoValueText(value);
    SetCellText(0, row, text);
  }
  return latest.nDate;
}
