#pragma once
// The history window: one stock on one past trading day, the day's intraday chart on the left
// and the stock's right-hand panel beside it. One top-level window per process, created on first
// use and only hidden when closed; chart pages open it with command 40003.
#include "chartbase/FigureActions.h"
#include "formula/StockItemInfo.h"
#include "mfc/MDIFrameWnd.h"
#include "pageframe/QvChildFrame.h"

class CSplitterWnd;

// What the two panes offer the history frame. The page layer's quote view and right-hand view
// implement it; the frame creates them from the classes the application gives.
class CHistoryPaneLink {
public:
  virtual ~CHistoryPaneLink() = default;
  // The pane shows the target in history mode (view mode 2); the quote pane marks its trend page
  // with the day (date, the rest zero). first: the pane's first target.
  virtual void ShowHistoryTarget(const StockItemInfo& target, int date, CStockInfo* stock, BOOL first) = 0;
  virtual void LinkPeer(CView*) {}
  virtual void Redraw() {}
  // The right pane's own answer dispatch.
  virtual void DispatchAnswer(WPARAM, LPARAM) {}
};

class CHisFrameWnd : public CQvChildFrame {
  DECLARE_DYNCREATE(CHisFrameWnd)
public:
  CHisFrameWnd();
  ~CHisFrameWnd() override;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  // Command 40003 (the id is not examined) with an open-window record; 0.
  int ExecuteCommand(UINT id, void* argument) override;
  int OpenHistoryDay(UINT command, const OpenWindowParam* record);
  void RecalcPanes();
  const CString& GetTitleText() const { return m_strTitle; }
  OpenWindowParam* GetRecord() { return m_pRecord; }
  int GetStep() const { return m_nStep; }
  CView* GetQuotePane() const { return m_pQuotePane; }
  CView* GetRightPane() const { return m_pRightPane; }
  CSplitterWnd* GetSplitter() const { return m_pSplitter; }

  void OnSize(UINT type, int cx, int cy);
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  LRESULT OnHistoryCommData(WPARAM wParam, LPARAM lParam);

protected:
  CSplitterWnd* m_pSplitter;
  CView* m_pQuotePane;
  CView* m_pRightPane;
  int m_nStep;
  OpenWindowParam* m_pRecord;
  CString m_strTitle;

  DECLARE_MESSAGE_MAP()
};

class CHisMainWnd : public CMDIFrameWnd {
public:
  explicit CHisMainWnd(CHisMainWnd** holder);
  ~CHisMainWnd() override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void PostNcDestroy() override;

  CHisFrameWnd* GetHistoryFrame() const { return m_pFrame; }
  // -1 previous day, 1 next day, 0 the date dialog.
  void StepHistoryDay(int step);

  int OnCreate(LPCREATESTRUCT lpcs);
  void OnDestroy();
  void OnNcLButtonDown(UINT hit, CPoint point);
  BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  void OnPreviousDay() { OnDayCommand(-1); }
  void OnNextDay() { OnDayCommand(1); }
  void OnChooseDate();
  // The date button is grayed while the command host has no date dialog.
  void OnUpdateChooseDate(CCmdUI* ui);
  void OnContextHelp() {}

protected:
  void OnDayCommand(int step);

  CHisMainWnd** m_ppHolder;
  CHisFrameWnd* m_pFrame;

  DECLARE_MESSAGE_MAP()
};

// The history frame; with create the window is made when there is none (or it died).
CHisFrameWnd* GetHistoryMainWnd(BOOL create);
void HideHistoryWindow();
void ClearOpenWindowParam(OpenWindowParam* record);
// The view classes of the two panes (the page layer's quote and right-hand views).
void SetHistoryPaneClasses(CRuntimeClass* quote, CRuntimeClass* right);
// The date YYYYMMDD a number of days away.
int StepPackedDate(int date, int days);
