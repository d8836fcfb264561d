#pragma once
// The floating drawing tool bar: twenty image buttons, one per drawing tool and one that deletes
// every drawn line. It sits at the top right of the active page, sends its commands to the page's
// view and hides itself when the page is no technical-analysis page.
#include "charts/drawtools/TopTitleToolBarCtrl.h"
#include "uikit/TevBaseDialog.h"

class CFrameWnd;

enum : UINT {
  IDD_DRAW_TOOL_BAR = 10033,
  IDB_DRAW_TOOL_IMAGES = 28605,
  ID_VIEW_DRAW_TOOL_BAR = 29797,
};

class CDrawToolBar : public CTevBaseDialog {
  DECLARE_DYNAMIC(CDrawToolBar)

 public:
  // slot: the global pointer to the bar, cleared when the window goes.
  explicit CDrawToolBar(CDrawToolBar** slot, CWnd* parent = nullptr);
  ~CDrawToolBar() override;

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnOK() override {}
  void OnCancel() override;
  void PostNcDestroy() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  // The strip of buttons in the client area, created once.
  void CreateToolButtons();
  CTopTitleToolBarCtrl* GetToolStrip() const { return m_pToolStrip; }

 protected:
  DECLARE_MESSAGE_MAP()
  void OnTimer(UINT_PTR id);
  void OnDestroy();

  CDrawToolBar** m_ppSlot;
  CTopTitleToolBarCtrl* m_pToolStrip = nullptr;
  // The page's view the bar was made for: it takes the commands.
  HWND m_hTarget = nullptr;
};

// The command of the buttons, in strip order.
extern const UINT DRAW_TOOL_BAR_COMMANDS[20];
// 29797: shows or hides the bar of the page frame, creating it at the top right of the page.
void ToggleDrawToolBar(CFrameWnd* pageFrame);
// The bar, or null while it does not exist.
CDrawToolBar* GetDrawToolBar();
// 1 shown, 0 hidden, -1 no bar.
int IsDrawToolBarVisible();
// Templates, images, texts and the drawn-line menu of the drawing tools.
void RegisterDrawingResources();
