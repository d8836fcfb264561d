#pragma once
// The frames' docked bars: the main button strip (4098), the right information panel (4096), the
// status tool bar (4099, 4100) and the page-tab bar (4102), made on demand by GetOrCreateToolBar
// and kept in the frame's bar table.
//
// For the main frame: GetOrCreateToolBar(&m_barTable, this, nullptr, id) makes or finds a bar;
// CreateMainFrameStatusBar(frame, &m_barTable) makes the status tool bar with its status window;
// RegisterMainFrameBars() fills the tool-bar dialog table (createToolBarDialog and releaseToolBarDialog).
#include "app/DlgToolBarBase.h"
#include "uikit/TevToolBarCtrl.h"

class CQvStatusWnd;

// Bar ids of the frames' bar tables.
enum : WORD {
  BAR_ID_RIGHT = 4096,
  BAR_ID_INFO_TAB = 4097,
  BAR_ID_MAIN = 4098,
  BAR_ID_STATUS = 4099,
  BAR_ID_STATUS2 = 4100,
  BAR_ID_INFO_TREE = 4101,
  BAR_ID_PAGE = 4102,
  BAR_ID_ORDER = 4103,
};

// The status tool bar's height: 20, or 20 plus the hypertext option when that is set.
int StatusToolBarHeight();

// The main bar's buttons: their commands go to the active page frame.
class CPageToolBarCtrl : public CTevToolBarCtrl {
public:
  LRESULT SendCommand(WPARAM wParam, LPARAM lParam) override;
};

class CDlgToolBarMain : public CDlgToolBarBase {
public:
  CDlgToolBarMain();
  int OnCreate(LPCREATESTRUCT cs) override;
  BOOL PaintBackground(CDC*) override { return TRUE; }
  void LayoutChild() override;
  void DestroyChild() override;
  void GetOpenSize(CSize& size) override { size = CSize(30, 30); }
  CToolBarCtrl& GetToolBarCtrl() { return m_toolBar; }

  // The eleven commands of the strip, in order.
  static const UINT kCommands[11];

protected:
  CPageToolBarCtrl m_toolBar;
};

class CDlgToolBarRight : public CDlgToolBarBase {
public:
  CDlgToolBarRight();
  ~CDlgToolBarRight() override;
  int OnCreate(LPCREATESTRUCT cs) override;
  BOOL PaintBackground(CDC* dc) override;
  void LayoutChild() override;
  void DestroyChild() override;
  void SetOpen(int mode) override;
  void OnPageKindChanged(int entering, int kind, const void* code) override;
  HCURSOR GetEdge(CRect& rect, int width, int mode) override;
  void GetOpenSize(CSize& size) override { size = CSize(226, 200); }
  void OnPageChanged(int kind, const void* code) override;

  CSize GetSizeForPageKind(int kind);
  BOOL StoreSizeForPageKind(int kind, CSize size);
  CWnd* GetView() const { return m_view; }
  // Saves the per-kind sizes into the profile (done by the destructor).
  void SaveSizes();

protected:
  WORD KeyOf(int kind) const;
  void LoadSizes();

  CWnd* m_view = nullptr;
  SHORT m_pageKind = 0;
  CMapWordToPtr m_sizes{10};
};

class CDlgToolBarStatus : public CDlgToolBarBase {
public:
  CDlgToolBarStatus();
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnPaint() override;
  BOOL PaintBackground(CDC* dc) override { return CDlgToolBarBase::PaintBackground(dc); }
  void LayoutChild() override;
  void DestroyChild() override;
  void GetOpenSize(CSize& size) override { size = CSize(20, StatusToolBarHeight()); }

  CQvStatusWnd* CreateStatusWindow(CQvStatusWnd** owner);
  CWnd* CreateInfoView(int mode);
  void ShowInfoMessage(int messageId);
  CQvStatusWnd* GetStatusWindow() const { return m_status; }
  CWnd* GetInfoView() const { return m_infoView; }

protected:
  CQvStatusWnd* m_status = nullptr;
  CQvStatusWnd** m_owner = nullptr;
  CWnd* m_infoView = nullptr;
};

class CDlgToolBarPage : public CDlgToolBarBase {
public:
  CDlgToolBarPage();
  void LayoutChild() override;
  void DestroyChild() override;
  void GetOpenSize(CSize& size) override { size = CSize(20, 20); }
  CWnd* CreateTabStrip();
  CWnd* GetTabStrip() const { return m_tabStrip; }

protected:
  // The strip's tab notices go on to the frame that docks the bar.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  CWnd* m_tabStrip = nullptr;
};

// The bar of the id in the frame's table, made (and stored) when missing or gone. For 4096 the
// new bar's view is handed to `argument` (a CWnd** that receives it). Null for unknown ids.
CDlgToolBarBase* GetOrCreateToolBar(CMapWordToPtr* map, CFrameWnd* frame, void* argument, WORD id);
// Creates a bar made by its owner in the frame, out of the frame's control-bar list (the frame's
// bar table keeps it); FALSE, with the bar deleted, when its window cannot be made.
BOOL CreateTableBar(CDlgToolBarBase* bar, CFrameWnd* frame, UINT style, WORD id);
// The status tool bar 4099 with its status window, made when missing.
CDlgToolBarStatus* CreateMainFrameStatusBar(CFrameWnd* frame, CMapWordToPtr* map);
// Fills the main frame's links to the bars (tool-bar dialogs, connection progress).
void RegisterMainFrameBars();
// The stocks the order bar (4103) asked for, appended once each; nothing for any other bar.
void CollectOrderBarStocks(CControlBar* bar, CPtrArray& stocks);
