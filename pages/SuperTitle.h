#pragma once
// The title bar above a report, quote, detail or analysis view: a thin modeless dialog that shows
// the view's title (stock name, code in brackets, a dash and a text) and the controls of its
// template, and passes keys and commands on to the page. Owners create docked bars (flag 1).
#include "uikit/TevBaseDialog.h"

class CCmdTarget;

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

// Colours and font of the title bars (the display settings fill these at start-up).
struct TitleLook {
  COLORREF background = RGB(0, 0, 64);
  COLORREF text = RGB(255, 255, 0);
  HFONT font = nullptr;  // the title font; the dialog's own when none
};
TitleLook& GetTitleLook();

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
  void ShowExclusive(int page);
  void PositionOver(const RECT* zone, CWnd* view) {}
  const CString& GetTitle() const { return m_strTitle; }
  WORD GetFlags() const { return m_wFlags; }

  void OnPaint();
  BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  void OnMouseMove(UINT flags, CPoint point);
  HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);

 protected:
  DECLARE_MESSAGE_MAP()
  CFont* TitleFont();

  WORD m_wFlags;
  CString m_strTitle;
  CUIntArray m_tipControls;
  int m_nToolbarPage = -1;
  CWnd* m_pOwner;
  CBrush m_background;
};

// Runs the target's command-update handlers over a popup menu's items (every item and submenu
// when recursive, else the last item); items without a handler are disabled.
void UpdateMenuItemsUI(CMenu* menu, CCmdTarget* target, BOOL recursive);
