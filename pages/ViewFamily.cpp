#include "pages/ViewFamily.h"

#include "chartbase/QvViewObj.h"
#include "pages/SuperTitle.h"

IMPLEMENT_DYNAMIC(CViewHundred, CViewCutPage)
IMPLEMENT_DYNCREATE(CViewQuote, CViewCutPage)
IMPLEMENT_DYNCREATE(CViewCompare, CViewQuote)
IMPLEMENT_DYNCREATE(CViewReport, CViewCutPage)
IMPLEMENT_DYNAMIC(CViewTitled, CViewHundred)
IMPLEMENT_DYNCREATE(CViewDetail, CViewTitled)
IMPLEMENT_DYNCREATE(CViewReportAnalysis, CViewTitled)
IMPLEMENT_DYNCREATE(CViewFinanceAnalysis, CViewHundred)
IMPLEMENT_DYNCREATE(CViewSearch, CViewHundred)
IMPLEMENT_DYNCREATE(CViewSpecial, CViewCutPage)
IMPLEMENT_DYNCREATE(CViewVOVSmall, CViewCutPage)
IMPLEMENT_DYNCREATE(CViewBlockPage, CViewCutPage)

BEGIN_MESSAGE_MAP(CViewTitled, CViewHundred)
  ON_WM_CREATE()
END_MESSAGE_MAP()

void CViewHundred::OnInitialUpdate() {
  CViewCutPage::OnInitialUpdate();
  SetScrollSizes(MM_TEXT, CSize(100, 100));
}

SHORT CViewCompare::ChangeStock(StockItemInfo* item, int lookUp, int notify, INT_PTR extra, int forceTrend) {
  if (!item) return 0;
  item->category = IsDomesticIndexType(item->code.wMarketType) ? 36 : 105;
  return CViewQuote::ChangeStock(item, lookUp, notify, extra, forceTrend);
}

CString CViewReport::GetTableState() { return IsTablePage() ? CViewCutPage::GetTableState() : CString(" "); }

CViewTitled::~CViewTitled() { delete m_pTitle; }

int CViewTitled::OnCreate(LPCREATESTRUCT lpcs) {
  if (CViewCutPage::OnCreate(lpcs) == -1) return -1;
  m_pTitle = new CSuperTitle(this, GetTitleTemplate(), TITLE_DOCKED_LEFT);
  return 0;
}

CWnd* CViewTitled::GetOwnedItem() { return m_pTitle && ::IsWindow(m_pTitle->m_hWnd) ? m_pTitle : nullptr; }

UINT CViewDetail::GetTitleTemplate() const { return IDD_SUPERTITLE; }
UINT CViewReportAnalysis::GetTitleTemplate() const { return IDD_SUPERTITLE_REPORT; }

CString CViewSpecial::GetTableState() {
  CString text;
  if (m_nTitleId < 0 || !text.LoadString((UINT)m_nTitleId)) return "";
  const int newline = text.Find('\n');
  return newline >= 0 ? text.Left(newline) : text;
}

namespace {

// Page files and other folders find these views by class name.
const struct FamilyClassNames {
  FamilyClassNames() {
    for (CRuntimeClass* viewClass :
         {RUNTIME_CLASS(CViewQuote), RUNTIME_CLASS(CViewCompare), RUNTIME_CLASS(CViewReport), RUNTIME_CLASS(CViewDetail),
          RUNTIME_CLASS(CViewReportAnalysis), RUNTIME_CLASS(CViewFinanceAnalysis), RUNTIME_CLASS(CViewSearch),
          RUNTIME_CLASS(CViewSpecial), RUNTIME_CLASS(CViewVOVSmall), RUNTIME_CLASS(CViewBlockPage)})
      AfxClassInit(viewClass);
  }
} g_familyClassNames;

}  // namespace
