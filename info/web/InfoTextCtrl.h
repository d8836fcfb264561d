#pragma once
// The read-only rich text view of the information page: company (F10) and information texts, with
// copying, timed automatic scrolling, the memo book of the page's stock, function keys to the
// quote pages and printing with margins kept in the profile.
#include "mfc/RichEditView.h"
#include "pages/TitleStrip.h"

class CQvSplitViewBase;

struct CommNotice;

enum : UINT {
  ID_INFOTEXT_BACK = 30009,
  ID_INFOTEXT_FIND = 57636,
  ID_INFOTEXT_COPY = 32790,
  ID_INFOTEXT_SELECT_ALL = 32789,
  ID_INFOTEXT_LINE_UP = 32794,
  ID_INFOTEXT_LINE_DOWN = 32795,
  ID_INFOTEXT_PAGE_UP = 32798,
  ID_INFOTEXT_PAGE_DOWN = 32799,
  ID_INFOTEXT_STOP_SCROLL = 32793,
  ID_INFOTEXT_MEMO = 10019,
  ID_INFOTEXT_FORE_COLOR = 32791,
  ID_INFOTEXT_BACK_COLOR = 32792,
  ID_INFOTEXT_FULL_SCREEN = 29996,
};
constexpr UINT kInfoTextTitleMessage = WM_USER + 10003;
constexpr int kInfoPageId = 28491;

// The shared character format's line: character height plus baseline offset, in twips (0 before
// the first text view set its colours).
int InfoTextLineTwips();

class CInfoTextCtrl : public CRichEditView, public CInfoTextWindow {
  DECLARE_DYNCREATE(CInfoTextCtrl)
 public:
  CInfoTextCtrl();
  ~CInfoTextCtrl() override;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  HMENU GetContextMenu(WORD selectionType, void* oleObject, CHARRANGE* selection) override;
  HRESULT QueryAcceptData(void*, UINT*, DWORD, BOOL, HGLOBAL) override { return (HRESULT)-1; }

  void SetText(const CString& text);
  void SetForeColorF10(int printing);
  void SetBackColorF10(int printing);
  int ApplyColors(WPARAM, LPARAM);
  CWnd* GetHostPage() const;
  COLORREF ReadF10Color(LPCSTR section, LPCSTR key, COLORREF fallback) const;
  void StartAutoScroll(int step);
  BOOL IsAtScrollLimit(BOOL up) const;
  int GetScrollStep() const { return m_nScrollStep; }
  UINT GetScrollInterval() const { return m_nInterval; }
  const CString& GetTitle() const { return m_strTitle; }
  const CRect& GetMargins() const { return m_rectMargin; }
  // Lines a page step moves for a formatting rectangle of that height (never 0: a missing or tiny
  // line height gives the font's own).
  int LinesPerPage(int rectHeight) const;

  // CInfoTextWindow
  CWnd* GetWnd() override { return this; }
  void SetF10Colours(BOOL print) override;
  BOOL OnPreparePrinting(CPrintInfo* info) override;
  void OnPrint(CDC* dc, CPrintInfo* info) override;
  void ShowContextMenu(CPoint at) override;
  // The split view the text sits in (its window operations and contents join the menu); null
  // outside split pages.
  CQvSplitViewBase* GetSplitViewAbove() const;
  void Destroy() override;
  void DrawMarginLines(CDC* dc);

  LRESULT OnTitleMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnCommData(WPARAM wParam, LPARAM lParam);

 protected:
  DECLARE_MESSAGE_MAP()
  int OnCreate(LPCREATESTRUCT lpcs);
  void OnSize(UINT nType, int cx, int cy);
  void OnTimer(UINT_PTR id);
  void OnDestroy();
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  void OnLButtonDown(UINT nFlags, CPoint point);
  int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  void OnBack();
  void OnCopy();
  void OnSelectAll();
  void OnScrollCommand(UINT id);
  void OnMemo();
  void OnForeColor() { SetForeColorF10(0); }
  void OnBackColor() { SetBackColorF10(0); }
  void OnFullScreen();
  // Page commands of the host (the frame runs them for the host page) and the quote-page keys'
  // commands (a quote page of the frame runs them).
  void OnHostPageCommand(UINT id);
  void OnQuotePageCommand(UINT id);
  void OnLButtonDblClk(UINT flags, CPoint point);
  LRESULT OnZero(WPARAM, LPARAM) { return 0; }

 private:
  int FirstVisibleLine() const;
  BOOL RestFits() const;
  void ScrollTick();

  CString m_strTitle;
  int m_nScrollStep = 0;
  UINT m_nInterval = 0;
};

// The text view as the information page's text window.
CInfoTextWindow* CreateInfoTextCtrl(DWORD style, CWnd* parent, UINT id);
