#pragma once
// The title bar above a report, quote, detail or analysis view: a thin modeless dialog that shows
// the view's title (stock name, code in brackets, a dash and a text) and the controls of its
// template, and passes keys and commands on to the page. Owners create docked bars (flag 1); a
// split view may own a floating bar (flag 0x10) that shows when the mouse touches its top edge,
// with the drop-down buttons "窗口", "图表" and "菜单" and a tool bar of the page's commands.
#include "docking/UiButton.h"
#include "docking/UiToolControlBar.h"
#include "uikit/TevBaseDialog.h"

class CCmdTarget;
class CSplitViewLink;

// Title-bar flags.
enum : WORD {
  TITLE_DOCKED_LEFT = 0x0001,
  TITLE_LIMITED = 0x0002,
  TITLE_FLOATING = 0x0010,
  TITLE_PINNED = 0x0020,
};

// Templates of the bars.
enum : UINT { IDD_SUPERTITLE = 30844, IDD_SUPERTITLE_REPORT = 30846, IDD_SUPERTITLE_FLOAT = 30855 };
enum : UINT { IDC_TITLE_AREA = 10206, IDC_TITLE_TIP1 = 10221, IDC_TITLE_TIP2 = 10223, IDC_TITLE_TIP3 = 10225 };
// The floating bar's buttons ("窗口", "图表", "菜单") and its tool bar.
enum : UINT { IDC_TITLE_WINDOW = 1201, IDC_TITLE_CHART = 1202, IDC_TITLE_MENU = 1203, IDC_TITLE_TOOLBAR = 1032 };
// Tool-bar pages: the page commands of report, K-line and intraday pages.
enum : int { TITLE_TOOLS_REPORT = 30862, TITLE_TOOLS_KLINE = 30863, TITLE_TOOLS_TREND = 30864 };
// The display settings' switch that lets split views float their title bars.
constexpr DWORD kFloatingTitleSwitch = 0x40000000;

// Colours and font of the title bars (the display settings fill these at start-up).
struct TitleLook {
  COLORREF background = RGB(0, 0, 64);
  COLORREF text = RGB(255, 255, 0);
  HFONT font = nullptr;  // the title font; the dialog's own when none
};
TitleLook& GetTitleLook();

// The drop-down buttons of a floating bar: they show their arrow and leave the menu to the bar.
class CSuperTitleButton : public CUiButton {
 public:
  bool HasDropDownMenu() const override;
  void OnClicked(bool bKeyboard, bool bArrowPart) override;
};

// The floating bar's tool bar: keys typed on it go to the page, as on the bar.
class CSuperTitleToolBar : public CUiToolControlBar {
 public:
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // Shows the buttons of a tool-bar page; FALSE for an unknown page.
  BOOL LoadPage(int page);
};

class CSuperTitle : public CTevBaseDialog {
  DECLARE_DYNAMIC(CSuperTitle)
 public:
  CSuperTitle(CWnd* owner, UINT templateId, WORD flags);
  ~CSuperTitle() override;

  BOOL OnInitDialog() override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  virtual void GetTitleRect(RECT* rect, int* runningHeight);
  virtual void SetItemText(UINT id, LPCSTR text);
  virtual void SetTitle(LPCSTR text, const struct CodeInfo* code);
  virtual int ShowItem(UINT id, int showCommand);
  virtual void SetItemWidth(UINT id, int width);
  // Hides the current bar and makes this one current, showing the tool-bar page (-1 none).
  void ShowExclusive(int page);
  // Places a floating bar at the right end of the zone (the owner's window rectangle), or, without
  // a zone, its children; without a view a bar the cursor left is hidden.
  void PositionOver(const RECT* zone, CWnd* view);
  const CString& GetTitle() const { return m_strTitle; }
  WORD GetFlags() const { return m_wFlags; }
  int GetToolbarPage() const { return m_nToolbarPage; }
  CSuperTitleToolBar* GetToolBar() { return m_toolBar.m_hWnd ? &m_toolBar : nullptr; }
  CSuperTitleButton* GetButton(UINT id) const;
  // The bar last shown, and the floating bar of a split view's window.
  static CSuperTitle* GetCurrent();
  static CSuperTitle* FindFloatingBar(HWND splitView);
  // The mouse hook's step for one mouse message at a screen point.
  static void TrackMouse(POINT screen);

  void OnPaint();
  BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonDblClk(UINT flags, CPoint point);
  void OnDestroy();
  void OnButtonCommand(UINT id);
  HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);

 protected:
  DECLARE_MESSAGE_MAP()
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  CFont* TitleFont();
  BOOL IsFloating() const { return (m_wFlags & TITLE_FLOATING) != 0; }
  CSplitViewLink* OwnerSplitView() const;
  // Pins or unpins the bar into its split view (query 0 a click, 1 a double click).
  void TogglePin(int query);
  // Screen point below a tool-bar button (the cursor when the button is not there).
  CPoint PointBelowTool(UINT id);
  CPoint PointBelowButton(UINT id);
  void AddButton(UINT id, LPCSTR text);

  WORD m_wFlags;
  CString m_strTitle;
  CUIntArray m_tipControls;
  CMap<UINT, UINT, CSuperTitleButton*, CSuperTitleButton*> m_buttons;
  CSuperTitleToolBar m_toolBar;
  int m_nToolbarPage = -1;
  CWnd* m_pOwner;
  HWND m_hOwner = nullptr;
  CBrush m_background;
};

// Runs the target's command-update handlers over a popup menu's items (every item and submenu
// when recursive, else the last item); items without a handler are disabled.
void UpdateMenuItemsUI(CMenu* menu, CCmdTarget* target, BOOL recursive);
