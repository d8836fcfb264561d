#pragma once
// The HTML information window: a borderless window that hosts one page of the program's face
// folder, or a web address, inside a bar of the main window. Until the page has loaded it shows a
// picture and "数据装载中..."; clicks in the page come back as "&"-separated texts and become
// actions: a local page, a link through the active page frame, a web address in the browser page,
// a main-window command, or an information column in the information browser.
#include "docking/UiFaceImage.h"
#include "mfc/Afx.h"
#include "uikit/TevBaseDialog.h"

class CQvHtmlView;

enum : UINT { IDD_HTML_INFO = 10275, IDC_HTML_INFO_VIEW = 10163 };

class CHtmlInfoDlg : public CTevBaseDialog {
  DECLARE_DYNCREATE(CHtmlInfoDlg)
 public:
  CHtmlInfoDlg();
  CHtmlInfoDlg(CWnd* parent, CHtmlInfoDlg** ownerSlot, LPCSTR address);
  ~CHtmlInfoDlg() override;

  void Navigate(LPCSTR address);
  CQvHtmlView* View() const { return m_view; }
  const CString& Address() const { return m_address; }
  BOOL IsLoaded() const { return m_loaded != 0; }
  // The click handler ("HTML_MSG_CLICKURL").
  LRESULT OnClickUrl(WPARAM wParam, LPARAM lParam);

 protected:
  DECLARE_MESSAGE_MAP()
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnBeforeCancel() override;
  void PostNcDestroy() override;
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* dc);
  void OnSize(UINT type, int cx, int cy);
  int RunFields(const CStringArray& fields);

  CQvHtmlView* m_view = nullptr;
  CHtmlInfoDlg** m_ownerSlot = nullptr;
  CString m_address;
  int m_loaded = 0;
};

// Featured information of an information column: its request in a download window.
void DownloadFeaturedInfo(LPCSTR columnName, LPCSTR section, CWnd* requester);
BOOL IsWebAddress(LPCSTR text);
// "%username%" becomes the information-service login; "%password%" its password, but only in an
// https address (elsewhere it becomes empty). The result is never logged.
CString SubstituteLoginPlaceholders(LPCSTR text);
// GetModuleFolder, GetFaceFolder and GetFaceImagePath are the docking framework's (UiFaceImage.h).
BOOL DrawFaceBitmap(CDC* dc, int x, int y, int width, int height, LPCSTR fileName, int skin);
BOOL LoadDibBitmapFile(CBitmap& bitmap, LPCSTR path, CPalette* palette = nullptr);
CString HexDecodeText(LPCSTR text);
// What a page's "URL" field may open: an http or https address (in the browser page); empty else.
CString AllowedBrowserAddress(const CString& text);

// How the window reaches what lies above the information libraries (bound by the program).
struct HtmlInfoHooks {
  // The first submenu of the menu bar's current menu, tracked at the cursor for the page frame.
  void (*trackMainMenu)(CWnd* frame) = nullptr;
  // The information-service login (user and password); FALSE when not logged in.
  BOOL (*login)(CString& user, CString& password) = nullptr;
};
HtmlInfoHooks& GetHtmlInfoHooks();
