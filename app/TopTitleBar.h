#pragma once
// The top title bar of the main window and the title button sets it shares with the menu bar's top
// buttons: rows of picture buttons configured in "TopTitleButton.cfg", each sending a command to
// the active page, popping up a market menu, opening a workspace or an information item, showing
// the information-tree bar, or opening a web address with the user's login filled in.
#include <memory>
#include <vector>

#include "mfc/Afx.h"
#include "mfc/GdiObject.h"
#include "resources/Resource.h"
#include "uikit/DialogBarBase.h"

class CDC;
class CFrameWnd;

enum : WORD {
  TITLE_BUTTON_HOT = 0x01,
  TITLE_BUTTON_MARKET_MENU = 0x02,
  TITLE_BUTTON_WORKSPACE = 0x04,
  TITLE_BUTTON_INFO = 0x08,
  TITLE_BUTTON_WITH_INFO_TREE = 0x10,
  TITLE_BUTTON_WEB = 0x80,
};

struct TitleButton {
  WORD flags = 0;
  CRect rect;
  int command = 0;
  CBitmap normal, hot;
  CString text1, text2, tip, text4;
};

class TitleButtonSet {
public:
  std::vector<std::unique_ptr<TitleButton>> buttons;
  int cellWidth = 0, cellHeight = 0;
  int gap = 1;
  int offset = 0;
  CRect area;

  // Loads the image ("Face\3\images\<name>", the hot image with ".bmp" appended) and appends the
  // button; null, with nothing added, when the normal image cannot be read.
  TitleButton* Add(LPCSTR image, WORD flags, int command, LPCSTR text1, LPCSTR text2);
  // Paints from x rightwards (or from `right` leftwards) until the next cell would pass the limit;
  // the width used.
  int PaintLeftToRight(CDC* dc, int x, int top, int bottom, int limit);
  int PaintRightToLeft(CDC* dc, int right, int top, int bottom, int limit);
  void SetArea(int left, int top, int right, int bottom, BOOL vertical);
  // The button with a positive command under the point, or null.
  TitleButton* HitTest(int x, int y) const;
  // Hot flags follow the point; TRUE when some button is under it. Changed buttons are invalidated
  // in the window.
  BOOL Hover(int x, int y, CWnd* wnd);
  void ClearHot();
  // From the first button's rectangle to the last one's; empty without buttons.
  CRect Bounds() const;
  int IndexOf(const TitleButton* button) const;
};

// Fills the set from a section of "TopTitleButton.cfg" in the settings folder; nothing when the
// file is missing. Values with fewer than three fields are skipped.
void LoadTitleButtonSet(TitleButtonSet& set, LPCSTR section);

// A button's action for the page frame (null when none): market menu, information item, workspace,
// the information-tree bar or a command. See the title bar's click.
int RunTitleButton(TitleButton* button, CFrameWnd* page, int x, int y);

// The address of a web button with the user's information-service login filled in; empty when the
// address asks for the login but is not https (a login never travels in clear) or there is none.
// Name and password are URL-escaped.
CString FillLoginIntoUrl(const CString& url, const CString& user, const CString& password);
// TRUE for the addresses a web button may hand to the system: http and https only.
BOOL IsWebAddress(const CString& url);

// Shows the information-tree bar (made when missing) on the page with the number; 1 when it existed.
int ShowInformationTreeBar(int key);

class CMainFrmTopTitle : public CDialogBarBase {
  DECLARE_DYNAMIC(CMainFrmTopTitle)
public:
  // Mode 0: buttons from the configuration file named by the text; mode 1: a web view of the address.
  CMainFrmTopTitle(int mode, LPCSTR source);
  ~CMainFrmTopTitle() override;

  BOOL Create(CWnd* frame, UINT templateId, UINT style, UINT controlId);
  void SetTitleText(LPCSTR text);
  // TRUE when the bar has nothing to show (no buttons configured, no web view).
  BOOL IsEmpty() const;
  // Marks the middle-set buttons of the page's current command.
  void HighlightCommand(int command);
  // "HTML_MSG_CLICKURL": lParam is a title button; text 1 is the code, text 2 the address or
  // scope name. Answers 0.
  LRESULT OnClickUrl(WPARAM, LPARAM lParam);
  void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}

  int m_mode = 0;
  CString m_source;
  TitleButtonSet m_left, m_middle, m_right;
  CWnd* m_webView = nullptr;

  int OnCreate(LPCREATESTRUCT cs);
  void OnSize(UINT type, int cx, int cy);
  void OnPaint();
  void OnMouseMove(UINT flags, CPoint point);
  LRESULT OnMouseLeave(WPARAM, LPARAM);
  void OnLButtonDown(UINT flags, CPoint point);
  // The painting steps, on any device context of the bar's client size.
  void PaintButtons(CDC* dc, const CRect& client);

protected:
  DECLARE_MESSAGE_MAP()
  void AfterLeave();
};
