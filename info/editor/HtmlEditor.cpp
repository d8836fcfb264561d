/*
 * Runs an HTML editor as two windows over one placeholder, a browser view and a source text
 * window, with at most one of them shown. CreateEditor builds both and navigates to a blank page;
 * when that completes, the control's document is attached, put in its mode and given a starting
 * text. A repeating timer then waits until the document is ready, tells the host window and runs a
 * pending clean-up. Loading a text or pasting marks a clean-up as pending again. Commands go
 * through the document object, and SetViewMode carries the text between the two windows.
 */
#include "info/editor/HtmlEditor.h"

#include "foundation/FileRoutines.h"
#include "info/editor/HtmlEditorWindows.h"
#include "mfc/FileDialog.h"
#include "win32/OleAuto.h"
#include "win32/Registry.h"

#include <vector>

namespace htmleditor {

constexpr UINT kSourceIdBase = 55553;
constexpr UINT kViewIdBase = 55554;
// The visible bit is absent here, unlike in the view's style: the source window stays hidden until
// ShowEditor finds the source view on.
constexpr DWORD kSourceStyle = 0x403130C4;  // child, both scroll bars, tab stop, multi-line, want-return
constexpr DWORD kViewStyle = 0x50010000;    // child, visible, tab stop
constexpr char kInitialDocument[] =
    "<HTML><HEAD><META http-equiv=MSThemeCompatible content=%s></HEAD><BODY><P></P></BODY></HTML>";

// Every editor of the process draws its number from here; its windows' ids and its timer follow.
int g_instanceCounter = 0;

// A text loaded into an editor's document is cleaned once the document is ready again; the
// document's boxes belong to the editor's parent and its notices go to the editor's host.
const bool g_documentHooksBound = [] {
  // The hook is one for the whole process, so the editor concerned comes in as the argument; the
  // lambda captures nothing and can therefore be stored as a plain function pointer.
  CHtmlDocument::SetLoadedHook([](CHtmlEditor* editor) {
    if (editor) editor->ScheduleCleanUp();
  });
  HtmlEditorWindowLookup lookup;
  lookup.parent = [](const CHtmlEditor* editor) { return editor ? editor->GetParentWindow() : nullptr; };
  lookup.notify = [](const CHtmlEditor* editor) { return editor ? editor->GetNotifyWindow() : nullptr; };
  BindHtmlEditorWindows(lookup);
  return true;
}();

// Creates the key under the current user if it is not there yet. A failure is dropped without
// notice, so callers cannot rely on the value having been written.
void WriteValue(LPCSTR key, LPCSTR name, DWORD type, const void* data, DWORD size) {
  HKEY handle = nullptr;
  if (::RegCreateKeyEx(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr) != ERROR_SUCCESS)
    return;
  ::RegSetValueEx(handle, name, 0, type, (const BYTE*)data, size);
  ::RegCloseKey(handle);
}

void WriteDword(LPCSTR key, LPCSTR name, DWORD value) { WriteValue(key, name, REG_DWORD, &value, sizeof value); }

void WriteText(LPCSTR key, LPCSTR name, LPCSTR value) {
  // The size of a REG_SZ value includes its terminating zero: "yes" is stored as 4 bytes.
  WriteValue(key, name, REG_SZ, value, (DWORD)strlen(value) + 1);
}

// The browser's own style settings would override the item's look: they are turned off.
void WriteBrowserStyleSettings() {
  WriteDword("Software\\Microsoft\\Internet Explorer\\Styles", "Use My Stylesheet", 0);
  WriteDword("Software\\Microsoft\\Internet Explorer\\Settings", "Always Use My Colors", 0);
  WriteDword("Software\\Microsoft\\Internet Explorer\\Settings", "Always Use My Font Face", 0);
  WriteDword("Software\\Microsoft\\Internet Explorer\\Settings", "Always Use My Font Size", 0);
  WriteText("Software\\Microsoft\\Internet Explorer\\Main", "Display Inline Images", "yes");
}

// Converts to code page 936 in two passes, the first to learn the size. The length is given
// explicitly, so the result has no terminator counted in it; null or empty input gives an empty
// string.
CString FromWide(const WCHAR* text, int length) {
  CString out;
  if (text == nullptr || length <= 0) return out;
  const int size = ::WideCharToMultiByte(936, 0, text, length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return out;
  std::vector<char> bytes((size_t)size);
  ::WideCharToMultiByte(936, 0, text, length, bytes.data(), size, nullptr, nullptr);
  return CString(bytes.data(), size);
}

// The reverse of FromWide for a zero-terminated text, which must not be null. The buffer has at
// least one zero element, so a failed conversion still gives an empty BSTR. The caller owns the
// result and must free it.
BSTR ToBstr(LPCSTR text) {
  const int length = ::MultiByteToWideChar(936, 0, text, -1, nullptr, 0);
  std::vector<WCHAR> wide((size_t)std::max(length, 1), 0);
  if (length > 0) ::MultiByteToWideChar(936, 0, text, -1, wide.data(), length);
  return ::SysAllocString(wide.data());
}

}  // namespace htmleditor

// ---------------------------------------------------------------------------------------------

BOOL CHtmlServerWnd::PreTranslateMessage(MSG* pMsg) {
  // TRUE means the key is used up here and is not dispatched to the control. In source view and in
  // browse mode every key goes its normal way.
  if (pMsg->message != WM_KEYDOWN || m_pEditor == nullptr) return FALSE;
  CHtmlDocument& document = m_pEditor->Document();
  if (m_pEditor->IsSourceView() || !document.IsDesignMode()) return FALSE;
  const bool ctrl = ::GetKeyState(VK_CONTROL) < 0, shift = ::GetKeyState(VK_SHIFT) < 0,
             alt = ::GetKeyState(VK_MENU) < 0;
  // Ctrl must be held alone: AltGr reports itself as Ctrl with Alt, and characters typed with it
  // must not trigger these commands.
  if (ctrl && !shift && !alt) {
    switch (pMsg->wParam) {
      case 'H': m_pEditor->ExecCommandInt(2150, 0, 1); return TRUE;
      // Ctrl+N is swallowed without any action, so the control does not get it.
      case 'N': return TRUE;
      case 'O': document.InsertColumn(1); return TRUE;
      case 'R': document.InsertRow(1); return TRUE;
      case 'S': m_pEditor->SaveToFile(); return TRUE;
      case 'T': document.InsertTable(2, 2); return TRUE;
      case 'X': m_pEditor->ExecCommandInt(16, 0, 1); return TRUE;
      case 'Y': m_pEditor->ExecCommandInt(29, 0, 1); return TRUE;
      case 'Z': m_pEditor->ExecCommandInt(43, 0, 1); return TRUE;
      default: break;
    }
  }
  // A plain space is typed like any character, so a sentence wraps between its words (the
  // document keeps a space that would collapse as a no-break one); Ctrl+Space asks for a
  // no-break space where the user wants one.
  if (pMsg->wParam == VK_SPACE && ctrl) {
    document.PasteHtml("&nbsp;");
    return TRUE;
  }
  return FALSE;
}

LRESULT CHtmlServerWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CONTEXTMENU && m_pEditor && !m_pEditor->IsSourceView() && m_pEditor->Document().IsDesignMode())
    return 0;
  // The base class handles the message first, so a paste arriving as command 26 is already carried
  // out when its clean-up is scheduled below. Such a command comes straight to this window and
  // does not pass through ExecCommand.
  const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
  if (m_pEditor) {
    if (message == WM_KILLFOCUS) m_pEditor->Notify(HTML_EDITOR_FOCUS_LOST, FALSE);
    if (message == WM_COMMAND && LOWORD(wParam) == 26) m_pEditor->ScheduleCleanUp();
  }
  return result;
}

// ---------------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CHtmlEditor, CHtmlView)

BEGIN_MESSAGE_MAP(CHtmlEditor, CHtmlView)
ON_WM_MOUSEACTIVATE()
END_MESSAGE_MAP()

CHtmlEditor::CHtmlEditor() {
  OSVERSIONINFO version{};
  // GetVersionEx fails unless the size is filled in beforehand. Platform 2 is the NT family of
  // Windows.
  version.dwOSVersionInfoSize = sizeof version;
  m_bWideWndProc = ::GetVersionEx(&version) && version.dwPlatformId == 2;
}

CHtmlEditor::~CHtmlEditor() {
  // The source window is a child of the parent, not of this view, so destroying the view does not
  // take it along.
  if (::IsWindow(m_sourceWnd.m_hWnd)) m_sourceWnd.DestroyWindow();
  m_document.Attach(nullptr, nullptr);
}

int CHtmlEditor::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
  // A click edits the text; it does not make the editor its frame's active view.
  return (int)CWnd::DefWindowProc(WM_MOUSEACTIVATE, (WPARAM)(pDesktopWnd ? pDesktopWnd->m_hWnd : nullptr),
                                  MAKELPARAM(nHitTest, message));
}

CWnd* CHtmlEditor::CreateBrowserWindow() {
  m_pServerWnd = new CHtmlServerWnd(this);
  return m_pServerWnd;
}

// Returns 1 once the windows exist, not when the document is usable; the host learns that from
// HTML_EDITOR_FIRST_READY. On a failure the windows made so far are left standing, and the caller
// destroys the view and deletes the editor.
int CHtmlEditor::CreateEditor(CWnd* placeholder, CWnd* notify, CWnd* parent, int bodyOnly, int themed,
                              int designMode) {
  if (placeholder == nullptr || parent == nullptr || !::IsWindow(placeholder->m_hWnd)) return 0;
  m_pNotify = notify;
  m_bBodyOnly = bodyOnly;
  m_hPlaceholder = placeholder->m_hWnd;
  m_bThemed = themed;
  m_bDesignMode = designMode;
  m_pParent = parent;
  m_bReadyReported = m_bCleanUpPending = m_bInitialised = 0;

  CRect rect;
  placeholder->GetWindowRect(rect);
  placeholder->ShowWindow(SW_HIDE);
  parent->ScreenToClient(rect);
  // The first editor gets 0 and so timer 5006, the second 1 and timer 5007. The number must be set
  // before the windows are created, as their ids are built from it.
  m_nInstance = htmleditor::g_instanceCounter++;

  if (!m_sourceWnd.Create(WS_EX_CLIENTEDGE, htmleditor::kSourceStyle, rect, parent,
                          htmleditor::kSourceIdBase + (UINT)m_nInstance))
    return 0;
  // The font is made once and kept for a later call, since a CFont that already holds a handle
  // must not be created again.
  if (m_font.m_hObject == nullptr &&
      !m_font.CreateFont(12, 0, 0, 0, 400, FALSE, FALSE, FALSE, 134, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                         DEFAULT_QUALITY, DEFAULT_PITCH, "宋体"))
    return 0;
  htmleditor::WriteBrowserStyleSettings();
  if (!CHtmlView::Create(nullptr, "DHtmlEditor", htmleditor::kViewStyle, rect, parent,
                         htmleditor::kViewIdBase + (UINT)m_nInstance))
    return 0;
  SetFont(&m_font);
  m_sourceWnd.SetFont(&m_font);
  // The completion of this navigation is what starts the document's set-up in OnNavigateComplete2.
  CHtmlView::Navigate2("about:blank");
  return 1;
}

// Shown, the editor displays the source window or the view according to m_bSourceView and hides
// the placeholder. Hidden, it hides both and lets the placeholder appear in their position.
void CHtmlEditor::ShowEditor(int shown) {
  m_bShown = shown;
  if (m_hPlaceholder && ::IsWindow(m_hPlaceholder)) ::ShowWindow(m_hPlaceholder, shown ? SW_HIDE : SW_SHOW);
  if (::IsWindow(m_sourceWnd.m_hWnd)) m_sourceWnd.ShowWindow(shown && m_bSourceView ? SW_SHOW : SW_HIDE);
  if (::IsWindow(m_hWnd)) ShowWindow(shown && !m_bSourceView ? SW_SHOW : SW_HIDE);
}

void CHtmlEditor::MoveEditor(int x, int y, int cx, int cy, unsigned flags) {
  // Moves asked for before the first readiness are dropped, not remembered; the host has to place
  // the editor again when it gets HTML_EDITOR_FIRST_READY.
  if (!m_bReadyReported) return;
  flags |= SWP_NOZORDER | SWP_NOACTIVATE;
  if (::IsWindow(m_hWnd)) SetWindowPos(nullptr, x, y, cx, cy, flags);
  if (::IsWindow(m_sourceWnd.m_hWnd)) m_sourceWnd.SetWindowPos(nullptr, x, y, cx, cy, flags);
  if (m_hPlaceholder && ::IsWindow(m_hPlaceholder)) ::SetWindowPos(m_hPlaceholder, nullptr, x, y, cx, cy, flags);
  if (m_pBrowserWnd && ::IsWindow(m_pBrowserWnd->m_hWnd))
    m_pBrowserWnd->SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CHtmlEditor::MoveEditorRect(int left, int top, int right, int bottom, unsigned flags) {
  // The window calls take a size, not a far corner: 10, 40, 410, 240 becomes position 10, 40 with
  // size 400 by 200.
  MoveEditor(left, top, right - left, bottom - top, flags);
}

void CHtmlEditor::SetViewMode(int source, int design) {
  m_document.MakeImageSourcesAbsolute();
  // The numbers are compared as they are, so source must be exactly 0 or 1. When the view changes,
  // design is ignored in that call; the mode is switched only while the browser view stays on.
  if (source != m_bSourceView) {
    m_bSourceView = source;
    if (source) {
      // The clean-up comes before the text is read, so the source shows what is really kept.
      m_document.CleanUp();
      CString text = m_bBodyOnly ? m_document.GetBody(0).GetInnerHtml() : m_document.GetHtml();
      // Starts a new source line at each BR so that long paragraphs stay readable.
      text.Replace("<BR>", "\r\n<BR>");
      m_sourceWnd.SetWindowText(text);
    } else {
      CString text;
      m_sourceWnd.GetWindowText(text);
      if (m_bBodyOnly) {
        CHtmlElement body = m_document.GetBody(1);
        if (body.IsValid()) body.SetInnerHtml(text);
        // Setting the body's inner HTML does not go through SetHtml and its loaded hook, so the
        // clean-up is called directly here. The whole-document branch gets its clean-up from that
        // hook.
        m_document.CleanUp();
      } else {
        m_document.SetHtml(text);
      }
    }
  } else if (!m_bSourceView && m_document.IsValid() && (m_document.IsDesignMode() ? 1 : 0) != (design ? 1 : 0)) {
    // The text is taken before the mode is switched and loaded again afterwards, so the content
    // does not depend on surviving the switch.
    const CString html = m_document.GetHtml();
    m_document.GetDocument()->SetDesignMode(design ? L"On" : L"Off");
    m_document.SetHtml(html);
  }
  ShowEditor(m_bShown);
  Notify(HTML_EDITOR_STATE_CHANGED, TRUE);
}

int CHtmlEditor::GetViewMode() {
  if (m_bSourceView) return 2139;
  return m_document.IsValid() && m_document.IsDesignMode() ? 2127 : 2126;
}

// A result of 4 marks the view command as the current one. Source view and the mode beneath it are
// reported independently, so 2139 and 2127 can both give 4, where GetViewMode names the source
// view alone. Other ids give 0 outside design mode.
DWORD CHtmlEditor::QueryViewCommand(int id) {
  const BOOL design = m_document.IsValid() && m_document.IsDesignMode();
  switch (id) {
    case 2126: return design ? 0 : 4;
    case 2127: return design ? 4 : 0;
    case 2139: return m_bSourceView ? 4 : 0;
    default: return design ? m_document.QueryStatus((UINT)id) : 0;
  }
}

int CHtmlEditor::ExecCommand(int id, const VARIANT& value, int showUI) {
  if (!m_document.IsValid() || !m_document.Exec(id, value, showUI)) return 0;
  // Pasted content may bring tags the items do not keep: it is cleaned once the document is ready.
  if (id == 26) ScheduleCleanUp();
  return 1;
}

int CHtmlEditor::ExecCommandText(int id, LPCSTR text, int showUI) {
  VARIANT value;
  ::VariantInit(&value);
  // A null text leaves the variant empty, which differs from passing an empty string. The BSTR
  // belongs to this method and is freed by the VariantClear after the command.
  if (text != nullptr) {
    value.vt = VT_BSTR;
    value.bstrVal = htmleditor::ToBstr(text);
  }
  const int result = ExecCommand(id, value, showUI);
  ::VariantClear(&value);
  return result;
}

int CHtmlEditor::ExecCommandInt(int id, long value, int showUI) {
  VARIANT number;
  ::VariantInit(&number);
  number.vt = VT_I4;
  number.lVal = value;
  return ExecCommand(id, number, showUI);
}

int CHtmlEditor::QueryCommandValue(int id, VARIANT& out) {
  return m_document.IsValid() && m_document.QueryValue(id, out) ? 1 : 0;
}

// Gives 0 when the query fails. A value of a type not listed here still gives 1, with an empty
// text.
int CHtmlEditor::QueryCommandText(int id, CString& out) {
  out.Empty();
  VARIANT value;
  ::VariantInit(&value);
  if (!QueryCommandValue(id, value)) {
    ::VariantClear(&value);
    return 0;
  }
  switch (value.vt) {
    case VT_I4: out.Format("%d", (int)value.lVal); break;
    // A true value reads "-1", not "1", because VARIANT_TRUE is -1.
    case VT_BOOL: out.Format("%d", (int)value.boolVal); break;
    case VT_BSTR: out = htmleditor::FromWide(value.bstrVal, (int)::SysStringLen(value.bstrVal)); break;
    default: break;
  }
  ::VariantClear(&value);
  return 1;
}

void CHtmlEditor::CopySelection() {
  // An answer of 1 to WM_COPY means the copy was handled; with any other answer the document
  // copies its selection itself.
  if (SendMessage(WM_COPY, (WPARAM)GetDlgCtrlID()) != 1) m_document.CopySelection();
}

void CHtmlEditor::SaveToFile() {
  if (ExecCommandText(71, "C:\\DhtmlEdit.htm", 1)) return;
  // The engine has no save dialog of its own: the user picks the file as the engine's dialog
  // would let him, and the document is written whole.
  CWnd* owner = m_pParent ? m_pParent : this;
  CFileDialog dialog(FALSE, "htm", "DhtmlEdit.htm", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     "HTML 文件 (*.htm;*.html)|*.htm;*.html|所有文件 (*.*)|*.*||", owner);
  if (dialog.DoModal() != IDOK) return;
  const CString html = m_document.GetHtml();
  if (!m_document.IsValid() || !WriteFileWhole(dialog.GetPathName(), (LPCSTR)html, (size_t)html.GetLength()))
    ::MessageBox(owner->m_hWnd, "Error saving the file", "Error", MB_ICONERROR);
}

// A successful SetHtml calls the loaded hook, so this starting text also leaves a clean-up
// pending.
void CHtmlEditor::LoadInitialDocument() {
  CString text;
  text.Format(htmleditor::kInitialDocument, m_bThemed ? "yes" : "no");
  m_document.SetHtml(text);
}

int CHtmlEditor::Navigate(LPCSTR url, DWORD flags, LPCSTR targetFrame, LPCSTR headers, const void* postData,
                          DWORD postLength) {
  if (m_bSourceView) return 0;
  // Design mode is turned off first, so the page opens for browsing. It stays off afterwards, as
  // the starting mode is applied on the first completed navigation alone.
  SetViewMode(0, 0);
  CHtmlView::Navigate2(url, flags, targetFrame, headers, postData, postLength);
  return 1;
}

int CHtmlEditor::NavigateResource(LPCSTR name) {
  if (m_bSourceView) return 0;
  char module[MAX_PATH] = {};
  ::GetModuleFileName(nullptr, module, sizeof module);
  CString url;
  url.Format("res://%s/%s", module, name ? name : "");
  return Navigate(url);
}

// Tells whether the windows exist and a document is attached. It does not ask whether the document
// is still loading; IsReadyReported covers that the timer has once found it ready.
int CHtmlEditor::IsReady() {
  return m_pServerWnd && ::IsWindow(m_pServerWnd->m_hWnd) && ::IsWindow(m_sourceWnd.m_hWnd) && m_document.IsValid()
             ? 1
             : 0;
}

void CHtmlEditor::ScheduleCleanUp() {
  m_bCleanUpPending = 1;
  // Setting a timer whose id is already running restarts it, so several calls in quick succession
  // end in one clean-up. Without a window the mark stays set until a later timer serves it.
  if (::IsWindow(m_hWnd)) SetTimer(ReadinessTimerId(), 100, nullptr);
}

void CHtmlEditor::OnUpdateUI() { Notify(HTML_EDITOR_STATE_CHANGED, TRUE); }

// A sent code runs the host's handler before this returns; a posted one reaches it after the
// current work. A missing or destroyed notify window is passed over.
void CHtmlEditor::Notify(UINT code, BOOL post) {
  if (m_pNotify == nullptr || !::IsWindow(m_pNotify->m_hWnd)) return;
  if (post)
    m_pNotify->PostMessage(WM_HTML_EDITOR_NOTIFY, code, 0);
  else
    m_pNotify->SendMessage(WM_HTML_EDITOR_NOTIFY, code, 0);
}

void CHtmlEditor::OnBeforeNavigate2(LPCSTR, DWORD, LPCSTR, CByteArray&, LPCSTR, BOOL* cancel) {
  if (cancel) *cancel = FALSE;
}

// Needed after each completed navigation, as the control may then have another document. Without a
// browser object the document becomes invalid, and commands on it give 0.
void CHtmlEditor::AttachControlDocument() {
  m_document.Attach(m_pBrowserApp ? m_pBrowserApp->EditableDocument() : nullptr, this);
}

void CHtmlEditor::OnNavigateComplete2(LPCSTR) {
  AttachControlDocument();
  if (!m_bInitialised) {
    // Set before the starting text is loaded, so a further completion during the load does not
    // begin the set-up again.
    m_bInitialised = 1;
    if (m_document.IsValid()) m_document.GetDocument()->SetDesignMode(m_bDesignMode ? L"On" : L"Off");
    LoadInitialDocument();
    VARIANT on;
    ::VariantInit(&on);
    on.vt = VT_BOOL;
    on.boolVal = VARIANT_TRUE;
    ExecCommand(2410, on, 1);
    ExecCommand(2400, on, 1);
  }
  if (::IsWindow(m_hWnd)) SetTimer(ReadinessTimerId(), 100, nullptr);
}

BOOL CHtmlEditor::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  // The sender is compared as well as the code, so a notice from another child window goes on to
  // the base class.
  if (header && header->code == WBN_UPDATEUI && m_pBrowserWnd && header->hwndFrom == m_pBrowserWnd->m_hWnd) {
    OnUpdateUI();
    if (pResult) *pResult = 0;
    return TRUE;
  }
  return CHtmlView::OnNotify(wParam, lParam, pResult);
}

LRESULT CHtmlEditor::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == ReadinessTimerId()) {
    OnReadinessTimer();
    return 0;
  }
  return CHtmlView::WindowProc(message, wParam, lParam);
}

void CHtmlEditor::OnReadinessTimer() {
  // Returning here leaves the timer running, so the test is repeated every 100 ms until the
  // document is idle and has a body.
  if (GetBusy() || !m_document.IsValid() || !m_document.GetBody(0).IsValid()) return;
  // The timer stops before the host is told: its handlers may schedule a clean-up, and stopping
  // afterwards would cancel the timer they had just started.
  KillTimer(ReadinessTimerId());
  if (!m_bReadyReported) {
    // Set ahead of the notices because MoveEditor refuses to work without it, and the host places
    // the editor while handling the first one.
    m_bReadyReported = 1;
    Notify(HTML_EDITOR_FIRST_READY, FALSE);
    Notify(HTML_EDITOR_LOADED, FALSE);
  }
  if (m_bCleanUpPending) {
    // Cleared before the work, so a clean-up requested while CleanUp runs keeps its mark.
    m_bCleanUpPending = 0;
    m_document.CleanUp();
  }
  Notify(HTML_EDITOR_ADDRESS_CHANGED, TRUE);
}

int GetMshtmlVersion() {
  // The layer's engine is the program's own and carries no file version; nothing relies on one.
  return 0;
}
