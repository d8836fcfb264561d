#pragma once
// What the page frame asks of the windows around it that live in other folders: the page views
// (pages/), the main frame (app/) and the page registry's record of a page. The views implement
// CPageViewLink beside their window class; the main frame binds the host roles it answers for
// (HostRoles.h). Without them the frame works as for a page of plain views in a terminal without
// bars.
#include "foundation/CodeInfo.h"
#include "mfc/Afx.h"
#include "mfc/Collections.h"
#include "pageframe/HostRoles.h"

class CStockInfo;
class CView;
class CControlBar;
class CFrameWnd;
class CCmdUI;
struct CommNotice;

// The codes a watch window shows ("Compile Data" 7 fills one).
using CCodeInfoArray = CArray<CodeInfo, const CodeInfo&>;

// The part of a page definition the frame keeps and reads (the page registry's record copies
// itself into it).
struct PageFrameDescriptor {
  CString strName;
  int nPageId = 26043;     // template id; 26043 is every user page kept in a page file
  int nMenuId = 0;         // "菜单ID": the page's context menu
  int nMainMenuId = 0;     // "主菜单ID"
  int nToolbarId = 0;      // "工具条ID"
  int bNoResize = 0;       // "不允许改变窗口大小"
  int bAutoScale = 1;      // "自动缩放"
  int bNoOverwrite = 0;    // "不可覆盖"
  CString strGroup;        // "所属组别"
};

// The views of the layers above that the frame tells apart. Each view class answers its own
// kind; the frame never asks for a class by its name.
enum class PageViewKind {
  Other,
  CutPage,          // the page view itself
  Multi,            // several stocks in panes
  MenuPage,         // a page of menu buttons (no page view)
  Report,           // a market report
  Compare,          // two stocks side by side
  Detail,           // a report with a title bar
  Info,             // information text
  ReportAnalysis,   // report analysis with its grid
  InfoBrowser,      // the information browser's pane
  InfoText,         // the information text window
  FinanceGraphics,  // finance graphics
  TabManager,       // a page of tabbed pages
};

// The kind question alone, for windows that are no page view (the menu page) or that sit
// inside one.
class CViewKindLink {
public:
  virtual ~CViewKindLink() = default;
  virtual PageViewKind GetViewKind() const { return PageViewKind::Other; }
  // The page view and every view built on it (the frame's "data" views).
  virtual BOOL IsCutPageView() const { return FALSE; }
};

// What a page view offers its frame: its requests, its current stock and its refresh. A view
// class derives from this beside CView; the frame finds it by a cross cast.
class CPageViewLink : public CViewKindLink {
public:
  // The view's request packet (the frame takes it); more packets may be appended to the arrays
  // when they are given. The stocks the view shows go to receivers, or one to *extra: the batch
  // names them so that their pushed quotes keep the view current.
  virtual BYTE* CollectPageRequests(void** extra, int serial, SHORT* length, CPtrArray* receivers,
                                    CPtrArray* packets, CShortArray* lengths) = 0;
  // Those stocks alone, without building requests.
  virtual void CollectShownStocks(CPtrArray&) {}
  virtual CStockInfo* GetViewStock() { return nullptr; }
  // A side view (the right-hand panel) does not answer for its page unless its host is in state 2.
  virtual BOOL IsSideView() { return FALSE; }
  virtual int GetHostState() { return 0; }
  virtual void RefreshContent(int, int) {}
  virtual void FullRefresh() {}
  // The view became, or stopped being, the page's current view.
  virtual void OnCurrentViewChanged(CView*) {}
  // The activation notice of a tab or split page's views (1 parent, 2 listed view).
  virtual void OnPageActivation(int) {}
  // Answers of the page's stock base values.
  virtual void OnStockValuesChanged(CStockInfo*) {}
};

// What the page's function-group bar (bar 4096 of the frame's bar map) offers the frame: the page
// view it records, and the right column of its search panes.
class CPageBarLink {
public:
  virtual ~CPageBarLink() = default;
  virtual CView* GetRecordedPageView() { return nullptr; }
  virtual void ShowRightColumn(int, int) {}
};

// The page-loading guard: set from the start, cleared while a page file is read. Requests leave
// only while it is set.
BOOL IsPageLoadingGuardSet();
void SetPageLoadingGuard(BOOL set);
