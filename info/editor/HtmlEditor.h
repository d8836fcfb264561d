#pragma once
// The WYSIWYG editor in which information items are written and reviewed: the browser control in
// design mode over a placeholder of its host dialog, with a rich-edit window beside it that shows
// the same document as HTML source. It reports its state to the host with message 0x0363.
#include "info/editor/HtmlDocument.h"
#include "info/editor/HtmlSourceEdit.h"
#include "mfc/HtmlView.h"

class CHtmlEditor;

// The editor's notification to its host (wParam one of the codes, lParam 0).
enum : UINT {
  WM_HTML_EDITOR_NOTIFY = 0x0363,
  HTML_EDITOR_FIRST_READY = 5000,      // sent: the document is ready the first time
  HTML_EDITOR_STATE_CHANGED = 5001,    // posted: selection, command state or view mode changed
  HTML_EDITOR_FOCUS_LOST = 5002,       // sent
  HTML_EDITOR_LOADED = 5003,           // sent: first readiness and after every clean-up
  HTML_EDITOR_ADDRESS_CHANGED = 5004,  // posted at the end of every readiness
};

// The browser control's window seen by the editor: its keys in design mode and its context menu.
class CHtmlServerWnd : public CWnd {
 public:
  explicit CHtmlServerWnd(CHtmlEditor* editor) : m_pEditor(editor) {}
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  CHtmlEditor* m_pEditor;
};

class CHtmlEditor : public CHtmlView {
  DECLARE_DYNCREATE(CHtmlEditor)
 public:
  CHtmlEditor();
  ~CHtmlEditor() override;

  int CreateEditor(CWnd* placeholder, CWnd* notify, CWnd* parent, int bodyOnly, int themed, int designMode);
  void ShowEditor(int shown);
  void MoveEditor(int x, int y, int cx, int cy, unsigned flags);
  void MoveEditorRect(int left, int top, int right, int bottom, unsigned flags);
  void SetViewMode(int source, int design);
  // 2139 source view, 2127 design mode, 2126 browse mode.
  int GetViewMode();
  DWORD QueryViewCommand(int id);
  int ExecCommand(int id, const VARIANT& value, int showUI);
  int QueryCommandValue(int id, VARIANT& out);
  int QueryCommandText(int id, CString& out);
  void CopySelection();
  void SaveToFile();
  void LoadInitialDocument();
  int Navigate(LPCSTR url, DWORD flags = 0, LPCSTR targetFrame = nullptr, LPCSTR headers = nullptr,
               const void* postData = nullptr, DWORD postLength = 0);
  int NavigateResource(LPCSTR name);
  virtual int IsReady();

  // Commands with a text (none: an empty value) or an integer value.
  int ExecCommandText(int id, LPCSTR text, int showUI);
  int ExecCommandInt(int id, long value, int showUI);
  // Marks the document for clean-up once it is ready again and restarts the readiness timer (after
  // loading a text and after a paste).
  void ScheduleCleanUp();

  CHtmlDocument& Document() { return m_document; }
  CHtmlSourceEdit& SourceWindow() { return m_sourceWnd; }
  CWnd* GetParentWindow() const { return m_pParent; }
  CWnd* GetNotifyWindow() const { return m_pNotify; }
  int GetInstance() const { return m_nInstance; }
  int IsSourceView() const { return m_bSourceView; }
  int IsShown() const { return m_bShown; }
  int IsReadyReported() const { return m_bReadyReported; }
  UINT ReadinessTimerId() const { return 5006 + (UINT)m_nInstance; }
  CHtmlServerWnd* GetServerWindow() const { return m_pServerWnd; }
  // The document host's UI update: the selection or a command state changed.
  virtual void OnUpdateUI();
  // Sends or posts a notification code to the notify window.
  void Notify(UINT code, BOOL post);

 protected:
  DECLARE_MESSAGE_MAP()
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  void OnNavigateComplete2(LPCSTR url) override;
  void OnBeforeNavigate2(LPCSTR url, DWORD flags, LPCSTR targetFrame, CByteArray& postData, LPCSTR headers,
                         BOOL* cancel) override;
  CWnd* CreateBrowserWindow() override;
  // The owner deletes the editor (a view would delete itself here).
  void PostNcDestroy() override {}
  int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  void OnReadinessTimer();
  void AttachControlDocument();

  friend class CHtmlServerWnd;

  int m_bSourceView = 0;
  int m_bShown = 1;
  CHtmlDocument m_document;
  CHtmlServerWnd* m_pServerWnd = nullptr;  // the browser window's object, owned by the view
  CHtmlSourceEdit m_sourceWnd;
  CWnd* m_pNotify = nullptr;
  HWND m_hPlaceholder = nullptr;  // its CWnd may be a temporary one, gone at the next idle
  int m_bBodyOnly = 0;
  int m_bReadyReported = 0;
  int m_bCleanUpPending = 0;
  int m_bInitialised = 0;
  int m_bThemed = 0;
  int m_bWideWndProc = 0;
  CWnd* m_pParent = nullptr;
  int m_bDesignMode = 1;
  int m_nInstance = 0;
  CFont m_font;
};

// Major × 10 + minor of the HTML engine's version; 0 when it cannot be read.
int GetMshtmlVersion();
