#pragma once
// The page frame of the terminal's page templates: the page frame of the data road (CChildFrame)
// that is also the page layer's frame (CPageFrameLink), so documents, views and the page registry
// reach it by their own interface.
#include "pageframe/ChildFrame.h"
#include "pages/PageFrameLink.h"
#include "pages/PageSettings.h"

class CTerminalPageFrame : public CChildFrame, public CPageFrameLink {
  DECLARE_DYNCREATE(CTerminalPageFrame)
 public:
  CTerminalPageFrame();
  ~CTerminalPageFrame() override;

  // ---- CPageFrameLink
  const PageSetting* GetPageSetting() override { return &m_page; }
  void SetPageDescriptor(const PageSetting* page, int registerOpen) override;
  void RecalcLayoutOnce() override { CQvChildFrame::RecalcLayoutOnce(); }
  void SetMainView(CView* view) override { CQvChildFrame::SetMainView(view); }
  // Collects the requests of the page's views and sends them as one batch.
  void RefreshRequests() override;
  void RefreshCurrentView() override { RefreshPage(); }
  void SerializeFrame(CArchive& ar) override { CChildFrame::Serialize(ar); }
  int IsViewList() override { return ViewsFormList() ? 1 : 0; }
  CPtrArray* GetPageViews() override;
  CView* GetCutPageView() override { return CQvChildFrame::GetCutPageView(); }
  CView* GetCurrentView() override { return CQvChildFrame::GetCurrentView(); }
  void SetCurrentView(CView* view) override { CQvChildFrame::SetCurrentView(view); }
  void ActivatePage(int showCmd) override { ActivateFrame(showCmd); }
  void SetStateBit(DWORD bit, BOOL on) override { on ? AddFlags(bit) : ClearFlags(bit); }
  // One-word targets: 26203 the Shanghai A-share report, 30013 the technical page of the current
  // stock.
  void SetPageTarget(const void* target, int a, int b, INT_PTR extra) override;
  void UpdatePageTitle() override;
  CString GetListedName(const CString& registered) override;
  // The page's name as the caption shows it: on the technical page, the chart it shows (its
  // K-line, its intraday chart), else the page's own name.
  CString GetShownPageName();
  // Answers of the local-disk store.
  int IsFromLocalLink(const struct CommNotice* notice) override;
  int SendPageRequest(const BYTE* packet, int length, int kind) override { return SendRequest(packet, length, kind, 0); }
  // The frame's own floating data box, made on first use (a child of the frame, hidden until a
  // view shows values in it).
  class CCutPageBox* GetBoxFrame() override { return GetCutPageBox(); }
  class CCutPageBox* GetCutPageBox();
  // The view, else the page's view, brings its linked side panel in line with its page.
  void SyncViewPanel(CView* view, int flag) override;
  // The page's right bar (4096) hears of the page kind with the entry, then of its market type.
  int NotifyPageBar(int kind, class CStockInfo* entry) override;
  void ShowPageRightBar(BOOL show, int kind) override;
  // The caption's page title ("name-view title"), set by the shell's caption code.
  const CString& GetCaptionTitle() const { return m_strCaptionTitle; }
  void SetCaptionTitle(LPCSTR title) { m_strCaptionTitle = title; }

  // ---- the chart library's data object: a chart host's stock change sends the page's requests
  int RefreshView(void* view, int value) override;
  // A stock chosen in the keyboard wizard or dropped on the page opens its technical page.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // The cross-hair command's switch shows or puts away the K-line page's cross-hair.
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
  void SyncCrossHair();
  // The page's view becomes the frame's single view, so the frame finds it while inactive too.
  BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* context) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnMDIActivate(BOOL activate, CWnd* activated, CWnd* deactivated);
  // A menu holding the first ranking item gets the profile's rankings in its place, the ranking
  // the page's report shows checked.
  void ShowRankingMenuFor(CCmdUI* ui);

 protected:
  DECLARE_MESSAGE_MAP()
  PageSetting m_page;
  CPtrArray m_singleViewList;
  CString m_strCaptionTitle;
  class CCutPageBox* m_pBox = nullptr;
};

// The frame of the split page kind: its views form a list (answers, activation and focus go to
// every view of the list); it paints nothing, collects no requests of its own and ignores the
// right button. Its inert client view outlives its window: the frame deletes it.
class CChildFrameSplit : public CTerminalPageFrame {
  DECLARE_DYNCREATE(CChildFrameSplit)
 public:
  ~CChildFrameSplit() override;
  BOOL ViewsFormList() override { return TRUE; }
  BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* context) override;
  void RefreshRequests() override {}
  void OnPaint();
  void OnRButtonDown(UINT, CPoint) {}
  void OnContextMenu(CWnd*, CPoint) {}

 protected:
  DECLARE_MESSAGE_MAP()
  CView* m_pInertView = nullptr;
};

// The K-line period of a period menu command (29844-29851), 0 for other ids.
int KLinePeriodOfCommand(UINT id);
