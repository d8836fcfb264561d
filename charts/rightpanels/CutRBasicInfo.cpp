/*
 * Shows a table of finance labels and values for one stock, or a centred note when the report has
 * no labels in the settings. The constructor sets up the labels once and remembers in m_bRows
 * whether there were any; Fill and Draw go by that flag. A new stock only refills the values and
 * asks the host to redraw.
 */
#include "charts/rightpanels/CutRBasicInfo.h"

#include <algorithm>

#include "chartbase/PaneFactory.h"
#include "chartbase/QvViewObj.h"
#include "charts/rightpanels/DrawRBasicInfo.h"
#include "mfc/DC.h"

namespace {

constexpr char kBasicInfoReport[] = "基本资料";
constexpr int kBasicInfoWidth = 640;
constexpr int kBasicInfoRowHeight = 24;

}  // namespace

CCutRBasicInfo::CCutRBasicInfo(const RECT* area, CStockInfo* stock, CQvViewObj* host) : CCutBase(area, host) {
  SetDisplayName("[基本资料]");
  if (stock) CQvDrawObj::SetStock(stock);
  m_pTable = new CDrawRBasicInfo(area);
  m_pTable->SetOwner(this);
  m_bRows = m_pTable->SetupFinanceLabels(host, kBasicInfoReport);
  m_pTable->SetShown(m_bRows, nullptr);
  m_children.Add(m_pTable);
  Fill();
}

CCutRBasicInfo::~CCutRBasicInfo() {
  // The child list is emptied before the table goes, so it holds no pointer to a deleted object.
  m_children.RemoveAll();
  delete m_pTable;
}

int CCutRBasicInfo::AttachToHost(CQvViewObj* host, int addSelf) {
  const int result = CCutBase::AttachToHost(host, addSelf);
  // The page owns its table; the host knows the page only.
  if (m_pTable && host) m_pTable->SetHostOnly(host);
  // Made empty by the host: the host's stock is the page's.
  if (host && !GetStock())
    if (CStockInfo* stock = host->GetStock()) OnStockChange(stock);
  return result;
}

void CCutRBasicInfo::Fill() {
  CStockInfo* stock = GetStock();
  // Without a stock the table is handed a null code. Without labels there is nothing to fill, so
  // the call is skipped.
  if (m_pTable && m_bRows) m_pTable->FillFinanceValues(stock ? &stock->m_code : nullptr);
}

int CCutRBasicInfo::OnStockChange(CStockInfo* stock) {
  if (!stock) return -1;
  CQvDrawObj::SetStock(stock);
  Fill();
  if (m_pHost) m_pHost->RedrawObject(nullptr);
  return 1;
}

int CCutRBasicInfo::RecalcLayout(const RECT* area, CQvViewObj* host, int) {
  if (host) m_pHost = host;
  if (!area) return 0;
  m_rcArea = *area;
  if (!m_pTable) return 1;
  // Rows of a text line and a half in a table of reading width at the page's top left.
  RECT table = *area;
  table.right = std::min(table.right, table.left + kBasicInfoWidth);
  const int rows = std::max(1, m_pTable->GetRowsPerGroup());
  // The 2 is added once to the height of the rows: 10 rows give 10 * 24 + 2 = 242. An area 1000
  // wide and 200 high is cut to a table of 640 by 200, and max keeps room for one row when the
  // table reports none.
  table.bottom = std::min(table.bottom, table.top + rows * kBasicInfoRowHeight + 2);
  m_pTable->MoveTo(&table, nullptr);
  return 1;
}

int CCutRBasicInfo::MoveTo(const RECT* rect, CMoveNotifyTarget* notify) {
  if (!CQvDrawObj::MoveTo(rect, notify)) return 0;
  return RecalcLayout(rect, m_pHost, 0);
}

void CCutRBasicInfo::Draw(CDC* dc, const RECT* clip) {
  if (!dc || !IsShown()) return;
  dc->FillSolidRect(&m_rcArea, *PanelColour(4));
  if (m_bRows && m_pTable) {
    m_pTable->Draw(dc, clip);
    return;
  }
  CString note;
  note.Format("没有财务报表\"%s\"的标签设置", kBasicInfoReport);
  RECT text = m_rcArea;
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(*PanelColour(5));
  dc->DrawText(note, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

namespace {

CCutBase* CreateDefaultBasicInfo() { return new CCutRBasicInfo(nullptr, nullptr, nullptr); }

CCutBase* CreateBasicInfo(const PaneCreateArgs& args) {
  return new CCutRBasicInfo(nullptr, args.pStock, args.pHost);
}

}  // namespace

void RegisterBasicInfoPane() {
  PaneClassEntry entry;
  entry.createDefault = CreateDefaultBasicInfo;
  entry.create = CreateBasicInfo;
  RegisterPaneClass(PANE_BASIC_INFO, entry);
}
