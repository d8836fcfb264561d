#include "charts/rightpanels/DrawRAverages.h"

#include <cstring>

#include "chartbase/MainDataObject.h"
#include "chartbase/PublicData.h"
#include "chartbase/RequestBatch.h"
#include "charts/rightpanels/PanelRecords.h"
#include "market/MarketTable.h"

namespace {

const char* const kLabels[7] = {"10天均价", "20天均价", "50天均价", "月最高", "月最低", "52周最高", "52周最低"};

}  // namespace

CDrawRAverages::CDrawRAverages(const RECT* area) : CDrawRTable(area) {
  m_nStyle &= ~0x0F00;
  m_nStyle |= 0x4000000;
}

void CDrawRAverages::Init(CQvViewObj* host) {
  // Bit 4 of the window style: two groups, the labels indented.
  const BOOL twoGroups = GetPublicData()->TestStyleBits(0x10) != 0;
  std::vector<TableItemDef> rows;
  for (LPCSTR label : kLabels)
    rows.emplace_back(0, twoGroups ? CString("  ") + label : CString(label), 0x0A00, 2, PanelColour(5), nullptr);
  SetupValueColumn(rows, "", 0x0300, 2, twoGroups ? 2 : 1, host);
}

BYTE* CDrawRAverages::MakeRequests(const CodeInfo*, int serial, SHORT* length, INT_PTR, INT_PTR, CPtrArray*,
                                   CArray<SHORT, SHORT>*) {
  if (length) *length = 0;
  CStockInfo* stock = GetStock();
  return stock ? NewCodeRequest(ANSWER_AVERAGES, serial, this, stock->m_code, length) : nullptr;
}

void CDrawRAverages::FillAverages(const BYTE* a) {
  CStockInfo* stock = GetStock();
  if (!stock) return;
  const int unit = GetPriceUnitOfCode(&stock->m_code), decimals = GetDisplayDecimals(&stock->m_code);
  int reference;
  memcpy(&reference, a + AVERAGES_REFERENCE, 4);
  for (int i = 0; i < 7; ++i) {
    int value;
    memcpy(&value, a + AVERAGES_VALUES + 4 * i, 4);
    SetCellText(0, i, paneltext::Long(value, reference, unit, decimals));
  }
}

int CDrawRAverages::OnCommData(CommNotice* notice, CWnd*) {
  const BYTE* data;
  int received;
  WORD type;
  if (TestStyle(TABLE_NO_INPUT) || !TakeAnswer(notice, &data, &received, &type)) return 0;
  // Live quotes leave the seven values as the day's answer gave them.
  if (type != ANSWER_AVERAGES || received < AVERAGES_LENGTH) return 0;
  if (!IsSameCode(reinterpret_cast<const CodeInfo*>(data + 8), &GetStock()->m_code)) return 0;
  FillAverages(data);
  Redraw();
  return 1;
}
