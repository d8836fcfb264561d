/*
 * Shows a notice in a popup window, either as plain text in a read-only box or as a page in an
 * embedded browser view. SetNoticeText classifies the text and picks the form: an address is
 * opened directly, markup is first written to a file, and the rest goes to the text box. Once the
 * page view exists, it takes the whole client area and sizing and background painting follow it
 * instead of the text box and buttons. The constructor creates the window, and the object deletes
 * itself when that window is destroyed, so it must be allocated with new.
 */
#include "info/browse/DlgPromptEx.h"

#include <algorithm>

#include "foundation/FileRoutines.h"
#include "foundation/ProgramPaths.h"
#include "foundation/TextCodec.h"
#include "globals/Messages.h"
#include "mfc/DataExchange.h"
#include "pages/TitleStrip.h"
#include "tabs/QvHtmlManView.h"
#include "uikit/TevFileDialogBase.h"
#include "win32/Resources.h"

namespace {

constexpr UINT kNoticeTextBox = 1309, kNoticeSave = 10060, kNoticePage = 10001;

UINT RegisterPromptExTemplate() {
  if (!platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_PROMPT_EX))) {
    static const platform::DialogItem items[] = {
        {"RichEdit20A", (int)kNoticeTextBox, 0, 0, 223, 151, ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER, ""},
        {WC_BUTTON, (int)kNoticeSave, 117, 154, 50, 14, BS_PUSHBUTTON | WS_TABSTOP, "另存为..."},
        {WC_BUTTON, IDOK, 170, 154, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "关闭"},
    };
    // The creator gives the caption: the template has none.
    static const platform::DialogTemplate templates[] = {
        {IDD_PROMPT_EX, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT, 0, 0, 224, 171, "", items,
         (int)std::size(items), "宋体", 9},
    };
    platform::RegisterDialogTemplates(templates);
  }
  return IDD_PROMPT_EX;
}

CString NoticeFilePath() { return GetSpecialPath(SF_SETTING) + "Notice.cfg"; }

}  // namespace

// Returns 1 for an address, 2 for markup and 0 for plain text. Leading blanks and letter case do
// not matter. The address test comes first, so an address that also contains markup characters
// still counts as an address. Markup needs the word "html" and both angle brackets, so a sentence
// that merely mentions html stays text.
int ClassifyNoticeText(const CString& text) {
  CString lower = text;
  lower.TrimLeft();
  lower.MakeLower();
  if (lower.Left(5) == "http:" || lower.Left(3) == "www") return 1;
  if (lower.Find("html") >= 0 && lower.Find('<') >= 0 && lower.Find('>') >= 0) return 2;
  return 0;
}

IMPLEMENT_DYNAMIC(CDlgPromptEx, CTevBaseDialog)

BEGIN_MESSAGE_MAP(CDlgPromptEx, CTevBaseDialog)
  ON_COMMAND(kNoticeSave, OnSaveAs)
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_REGISTERED_MESSAGE(g_nMsgOnTitleChange, OnTitleChange)
END_MESSAGE_MAP()

CDlgPromptEx::CDlgPromptEx(CWnd* parent, LPCSTR caption, LPCSTR text, CWnd** owner)
    : CTevBaseDialog(RegisterPromptExTemplate(), parent), m_caption(caption ? caption : ""), m_text(text ? text : ""),
      m_owner(owner) {
  // The caption and text are stored before this call because OnInitDialog, which runs inside it,
  // reads them.
  Create(IDD_PROMPT_EX, parent);
}

void CDlgPromptEx::DoDataExchange(CDataExchange* pDX) {
  CTevBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kNoticeSave, m_save);
  DDX_Control(pDX, kNoticeTextBox, m_textBox);
  if (m_textBox.m_hWnd) {
    m_textBox.SendMessage(EM_AUTOURLDETECT, TRUE, 0);
    // Adds link events to the mask already set, so that the box keeps reporting its other events.
    m_textBox.SetEventMask(m_textBox.GetEventMask() | ENM_LINK);
    m_textBox.SendMessage(WM_USER + 102, 0x20, 0);  // EM_SETWORDWRAPMODE: break at word ends
  }
}

// The base call binds the controls that SetNoticeText fills. The caption is set before the notice,
// because a page may replace it with its own title. Returns FALSE so that the focus set by
// ShowAsText stays.
BOOL CDlgPromptEx::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  if (!m_caption.IsEmpty()) SetWindowText(m_caption);
  SetNoticeText(m_text);
  return FALSE;
}

BOOL CDlgPromptEx::ShowWindow(int command) {
  // An empty notice is not shown: SW_SHOW is refused when there is neither stored text nor text in
  // the box. Other show commands pass through.
  if (command == SW_SHOW && m_text.IsEmpty() && (!m_textBox.m_hWnd || m_textBox.GetWindowTextLength() == 0))
    return FALSE;
  return CTevBaseDialog::ShowWindow(command) != 0;
}

void CDlgPromptEx::SetNoticeText(LPCSTR textIn) {
  m_text = textIn ? textIn : "";
  const int kind = ClassifyNoticeText(m_text);
  if (kind == 1) {
    CString text = m_text;
    text.TrimLeft();
    CStringArray parts;
    SplitStringByText(text, ";", parts);
    int width = -1, height = -1;
    CString title;
    // An address may carry a size and a title: "address;400;300;News" opens a 400 by 300 window
    // titled News. With fewer than three parts the whole text is taken as the address and the size
    // stays -1.
    if (parts.GetSize() >= 3) {
      m_text = parts[0];
      width = atoi(parts[1]);
      height = atoi(parts[2]);
    } else {
      m_text = text;
    }
    if (parts.GetSize() >= 4) title = parts[3];
    ShowAsPage(width, height, title);
  } else if (kind == 2) {
    // Shown from a file of the settings folder: the page never runs script, whoever wrote it.
    const CString path = NoticeFilePath();
    // If the file cannot be written, nothing is opened. After success m_text holds the path and no
    // longer the markup, because ShowAsPage opens whatever m_text names.
    if (!WriteFileWhole(path, (LPCSTR)m_text, (size_t)m_text.GetLength())) return;
    m_text = path;
    ShowAsPage(-1, -1, CString());
  } else {
    ShowAsText(m_text);
  }
}

void CDlgPromptEx::ShowAsPage(int width, int height, CString title) {
  // The view is made once and used again for later pages. m_pPage is set only after creation has
  // succeeded, since OnSize and OnEraseBkgnd take it as the sign of page mode.
  if (!m_pPage) {
    auto* page = new CQvHtmlManView;
    if (!page->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kNoticePage, nullptr)) return;
    page->OnInitialUpdate();
    m_pPage = page;
  }
  m_pPage->ShowAddressBar(FALSE);
  m_pPage->OpenUrl(m_text);
  // The title given with the address wins, then the page's own, then a general one. OnTitleChange
  // may replace it later.
  if (title.IsEmpty()) title = m_pPage->GetTitleText();
  if (title.IsEmpty()) title = "提示";
  SetWindowText(title);
  for (CWnd* control : {(CWnd*)&m_textBox, (CWnd*)&m_save, GetDlgItem(IDOK)}) {
    if (!control || !control->m_hWnd) continue;
    control->EnableWindow(FALSE);
    control->ShowWindow(SW_HIDE);
  }
  // A -1 for either measure keeps the present size and place. The view is fitted explicitly below,
  // because no size message comes when the size does not change.
  if (width != -1 && height != -1) SetWindowPos(nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  CRect client;
  GetClientRect(&client);
  m_pPage->MoveWindow(&client);
}

// Sizes the window to the text, then fills the box. Three lines of height 16 whose widest is 300
// give a width of 300 + 20 = 320 and a height of (16 + 7) * (3 + 1) + 40 = 132.
void CDlgPromptEx::ShowAsText(const CString& text) {
  CStringArray lines;
  SplitStringByText(text, "\r\n", lines);
  CFont* font = GetInfoFont();
  if (!font) font = GetFont();
  if (!lines.IsEmpty() && m_textBox.m_hWnd) {
    CClientDC dc(&m_textBox);
    CFont* old = font ? dc.SelectObject(font) : nullptr;
    // This measurement does not break at line ends, so the height of the whole text is that of one
    // line.
    const int lineHeight = dc.GetTextExtent(text).cy;
    int widest = 0;
    for (int i = 0; i < lines.GetSize(); ++i) widest = std::max(widest, (int)dc.GetTextExtent(lines[i]).cx);
    if (old) dc.SelectObject(old);
    CRect frame(0, 0, 0, 0);
    if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd) main->GetWindowRect(&frame);
    int width = std::max(widest + 20, 200);
    // The limit from the main window comes after the minimum of 200 and overrides it: a main
    // window 220 wide gives 180.
    if (frame.Width() > 0) width = std::min(width, frame.Width() - 40);
    // Computed in 64 bits so that a very long text cannot overflow before the height is held
    // between 100 and 30000.
    const long long tall = (long long)(lineHeight + 7) * ((long long)lines.GetSize() + 1) + 40;
    int height = (int)std::min<long long>(std::max<long long>(tall, 100), 30000);
    if (frame.Height() > 0) height = std::min(height, frame.Height() - 40);
    m_textSize = CSize(width, height);
    SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CenterWindow();
  }
  SetWindowText(m_caption);
  if (!m_textBox.m_hWnd) return;
  m_textBox.ClearAll();
  m_textBox.SetTimeStamp(false);
  m_textBox.SetReadOnly(TRUE);
  if (font) m_textBox.SetFont(font);
  m_textBox.SetBackgroundColor(FALSE, RGB(255, 255, 255));
  m_textBox.AddLine(text);
  // Puts the caret at the start, so that a long notice is read from its top.
  m_textBox.SetSel(0, 0);
  if (CWnd* close = GetDlgItem(IDOK)) close->SetFocus();
}

void CDlgPromptEx::OnSize(UINT type, int cx, int cy) {
  CTevBaseDialog::OnSize(type, cx, cy);
  CRect client;
  GetClientRect(&client);
  if (m_pPage && m_pPage->m_hWnd) {
    m_pPage->MoveWindow(&client);
    return;
  }
  CWnd* close = GetDlgItem(IDOK);
  // Size messages also arrive during creation, before the controls are bound.
  if (!m_save.m_hWnd || !close || !m_textBox.m_hWnd) return;
  CRect save, shut;
  m_save.GetWindowRect(&save);
  close->GetWindowRect(&shut);
  CRect box = client;
  // Keeps a strip for the buttons, with 5 above and below them: a client height of 300 and buttons
  // 20 high put the box's end at 270 and the buttons at 275. In a very low window the box shrinks
  // to nothing instead of getting a negative height.
  box.bottom = std::max(box.top, box.bottom - (save.Height() + 10));
  m_textBox.MoveWindow(&box);
  const int top = box.bottom + 5;
  // The close button is placed by the save button's width, which works because the template gives
  // both the same width.
  close->MoveWindow(box.right - save.Width() - 5, top, shut.Width(), shut.Height());
  m_save.MoveWindow(box.right - shut.Width() - save.Width() - 10, top, save.Width(), save.Height());
  close->SetFocus();
}

BOOL CDlgPromptEx::OnEraseBkgnd(CDC* dc) {
  // The page covers the whole client area, so erasing behind it would only flicker.
  if (m_pPage) return TRUE;
  return CTevBaseDialog::OnEraseBkgnd(dc);
}

// Takes over the page's title unless it is just the notice file's path or name, or the program's
// own resource page; the caption then stays as it was.
LRESULT CDlgPromptEx::OnTitleChange(WPARAM, LPARAM lParam) {
  if (!lParam) return 0;
  const CString title = reinterpret_cast<LPCSTR>(lParam);
  CString empty;
  empty.Format("res://%s.exe/%d", AfxGetAppName() ? AfxGetAppName() : "", 131);
  if (title.CompareNoCase(NoticeFilePath()) != 0 && title.CompareNoCase("Notice.cfg") != 0 &&
      title.CompareNoCase(empty) != 0)
    SetWindowText(title);
  return 0;
}

void CDlgPromptEx::OnSaveAs() {
  CTevFileDialogBase dialog(FALSE, "txt", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                            "文本文件 (*.txt)|*.txt|所有文件 (*.*)|*.*||", this);
  dialog.m_ofn.lpstrTitle = "保存数据";
  dialog.m_ofn.nMaxFile = std::min<DWORD>(dialog.m_ofn.nMaxFile, 260);
  if (dialog.DoModal() != IDOK) return;
  CString text;
  // Saves what the box holds, not m_text.
  if (m_textBox.m_hWnd) m_textBox.GetWindowText(text);
  // Written whole: a file chosen to be replaced holds the old text or the whole new one.
  WriteFileWhole(dialog.GetPathName(), (LPCSTR)text, (size_t)text.GetLength());
}

void CDlgPromptEx::OnCancel() {
  if (m_owner) DestroyWindow();
  else CTevBaseDialog::OnCancel();
}

// The owner's pointer is cleared before the object goes, since m_owner is itself a member. Nothing
// may use the object after this.
void CDlgPromptEx::PostNcDestroy() {
  if (m_owner) *m_owner = nullptr;
  delete this;
}
