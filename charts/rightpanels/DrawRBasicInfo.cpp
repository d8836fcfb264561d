#include "charts/rightpanels/DrawRBasicInfo.h"

#include "chartbase/QvViewObj.h"
#include "chartbase/SettingsFiles.h"

IMPLEMENT_DYNCREATE(CDrawRBasicInfo, CDrawRTable)

CDrawRBasicInfo::CDrawRBasicInfo() = default;

CDrawRBasicInfo::CDrawRBasicInfo(const RECT* area) : CDrawRTable(area) {
  m_nStyle |= 0x9F00;
  m_nStyle &= ~TABLE_SELECTABLE;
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
