#pragma once
// The page frame of the advanced information module: four panes in splitters (a left column of 176
// pixels with two panes, a right column with two), each a tab view of the module's pages. It keeps the module's
// stock and gives it to the shown pages, routes "Info Module Operate Message" between the pages and
// hands the module's commands to the shown pages.
#include <map>

#include "info/browse/InfoModule.h"
#include "info/browse/StSplitterWnd.h"
#include "pageframe/ChildFrame.h"
#include "pages/PageFrameLink.h"
#include "pages/PageSettings.h"

class CInfoAdvanceViewBase;
class CViewCutPage;
class CStockInfo;

class CInfoAdvanceFrame : public CChildFrame, public CPageFrameLink {
  DECLARE_DYNCREATE(CInfoAdvanceFrame)
 public:
  CInfoAdvanceFrame();
  ~CInfoAdvanceFrame() override;

  BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* context) override;
  BOOL ViewsFormList() override { return TRUE; }
  // No page file names the module: the window list of the 窗口 menu gives its own name.
  CString GetListedName(const CString& registered) override;
  void RecalcLayout(BOOL notify = TRUE) override;

  // ---- the page layer's view of the frame: requests of the module's pages go out through it
  const PageSetting* GetPageSetting() override { return &m_page; }
  void SetPageDescriptor(const PageSetting* page, int) override {
    if (page) m_page.CopyFrom(*page);
  }
  int IsViewList() override { return 1; }
  CPtrArray* GetPageViews() override { return const_cast<CPtrArray*>(&GetViewList()); }
  CView* GetCutPageView() override { return CQvChildFrame::GetCutPageView(); }
  CView* GetCurrentView() override { return CQvChildFrame::GetCurrentView(); }
  void SetCurrentView(CView* view) override { CQvChildFrame::SetCurrentView(view); }
  void ActivatePage(int showCmd) override { ActivateFrame(showCmd); }
  int SendPageRequest(const BYTE* packet, int length, int kind) override { return SendRequest(packet, length, kind, 0); }

  // The module's stock: the current one, else "UserData"/"LastCode", else 000001.
  CStockInfo* GetStock();
  // A new stock for every shown page (a domestic index is refused); 1 when taken.
  int SetStock(CStockInfo* stock);
  // The panes show their last pages and ask for their data.
  int OnPageOpened();
  int RefreshViews();
  // The shown pages ask for their data in one batch.
  void RequestModuleData();
  // A financial formula for the graphic analysis and the financial tables ("Compile Drag Data" 4098).
  void ApplyFinFormula(LPCSTR name);
  // "Compile Drag Data" on the module: a typed code shows the small trend first, a dropped object
  // goes to each shown page in turn (the index quotes keep theirs), 0x100B tells the formula page
  // it was asked for; the rest is the page frame's.
  LRESULT OnCompileDragData(WPARAM wParam, LPARAM lParam) override;
  int ApplyDragData(int kind, LPARAM record);

  int FindPaneOfView(CView* view);
  CInfoAdvanceViewBase* GetPaneView(int paneKey);
  int CollectActivePages(CPtrArray& pages);
  CViewCutPage* FindPageByCommand(int pageId, BOOL create, BOOL activate);
  // Visibility of the left column and of the panes.
  BOOL IsLeftColumnShown() const { return !m_main.IsPaneHidden(0); }
  BOOL IsPaneShown(int paneKey) const;
  // The main splitter (left and right column) and the stacked ones of each column.
  ST_SplitterWnd& GetSplitter(int id) { return id == 0 ? m_main : id == 1 ? m_left : m_right; }

  void OnSize(UINT type, int cx, int cy);
  void OnDestroy();
  LRESULT OnInfoModuleOperate(WPARAM wParam, LPARAM lParam);
  void OnModuleCommand(UINT id);
  void OnUpdateModuleCommand(UINT id, CCmdUI* ui);

 protected:
  DECLARE_MESSAGE_MAP()
  void LayoutPanes();
  int TogglePane(CInfoAdvanceViewBase* view);
  int ChangeStockFrom(const InfoModuleOperation& op);
  LRESULT FindAndForward(const InfoModuleOperation& op);
  // The pages of newly shown panes take the stock and ask for their data.
  void RefreshRevealed(const std::vector<int>& panes);
  // An empty browser page says how to fill it.
  void SayHowToFillTheBrowser();

  std::map<int, CInfoAdvanceViewBase*> m_panes;
  PageSetting m_page;
  CStockInfo* m_pStock = nullptr;
  // Their pane sizes and hidden panes are kept in the profile.
  ST_SplitterWnd m_main{0, true};
  ST_SplitterWnd m_left{1, false};
  ST_SplitterWnd m_right{2, false};
  BOOL SplittersReady() const;
};

// The module's page frame of the active page, or null.
CInfoAdvanceFrame* GetActiveInfoModuleFrame();
// Hands a module page the stock: its item record takes the code, its host changes stock.
void GiveStockToPage(CViewCutPage* page, CStockInfo* stock);
