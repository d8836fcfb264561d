/*
 * Shows one pushed message or one caller's notice in a single topmost window that is reused for
 * the next one. The entry functions reach it through g_pPrompt and create it when there is none.
 * m_nSourceMode decides which data counts: 0 for the pushed record, 1 for the title and code of a
 * notice; painting and the click on the text both follow it. A pushed message passes through
 * OnCommData, which may add it to the ring file before it replaces the record on display.
 */
#include "info/browse/DlgAutoInfoPrompt.h"

#include <algorithm>
#include <cstring>

#include "companions/RecvSend/CommNotice.h"
#include "foundation/FileRoutines.h"
#include "foundation/IniAccess.h"
#include "foundation/InfoPaths.h"
#include "globals/Messages.h"
#include "info/browse/DlgZarnetDataBrowse.h"
#include "pageframe/FrameUtilities.h"
#include "pageframe/QvChildFrame.h"
#include "chartbase/MainDataObject.h"
#include "pages/ViewInfo.h"
#include "win32/Resources.h"

namespace {

const platform::DialogItem kPromptItems[] = {
    {WC_BUTTON, IDC_PROMPT_SETTINGS, 150, 2, 20, 10, BS_PUSHBUTTON, "*"},
    {WC_BUTTON, IDC_PROMPT_CLOSE, 172, 2, 10, 10, BS_PUSHBUTTON, "#"},
    {WC_STATIC, IDC_INFO_PROMPT_TEXT, 8, 22, 170, 60, SS_LEFT, ""},
};

UINT RegisterPromptTemplate() {
  if (!platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_INFO_PROMPT))) {
    static const platform::DialogTemplate templates[] = {
        {IDD_INFO_PROMPT, WS_POPUP | WS_BORDER | DS_SETFONT, 0, 0, 186, 90, "", kPromptItems, (int)std::size(kPromptItems),
         "宋体", 9},
    };
    platform::RegisterDialogTemplates(templates);
  }
  return IDD_INFO_PROMPT;
}

// The one pop-up. The constructor stores itself here through its slot argument, so the functions
// below read the pointer from here and not from new.
CTevBaseDialog* g_pPrompt = nullptr;

// A record's text field may fill its array without a terminator, so the search for the end stops
// at the array's size.
CString PromptField(const char* text, size_t size) { return CString(text, (int)strnlen(text, size)); }

}  // namespace

// Adds 65 to the remainder and to the quotient of each byte divided by 16. Byte 0x41 gives "BE" (1
// and 4). Bytes from 0x80 up are negative and can fall below 'A': 0xFF is -1, with remainder -1
// and quotient 0, and gives "@A". A reader must undo the same signed arithmetic.
CString TextEncodeHexLetters(const BYTE* bytes, int count) {
  CString text;
  for (int i = 0; i < count; ++i) {
    const int b = (signed char)bytes[i];
    text += (char)(65 + b % 16);
    text += (char)(65 + b / 16);
  }
  return text;
}

// With create set, a window still open is destroyed first, so two never stand side by side.
// Without it the call just returns the current pop-up, or null. After a failed creation the slot
// is null as well.
CDlgAutoInfoPrompt* ShowInfoPromptWindow(CWnd* parent, BOOL create) {
  if (create) {
    if (g_pPrompt && ::IsWindow(g_pPrompt->m_hWnd)) g_pPrompt->DestroyWindow();
    new CDlgAutoInfoPrompt(parent, &g_pPrompt);
  }
  return static_cast<CDlgAutoInfoPrompt*>(g_pPrompt);
}

void SetInfoPromptSource(const CString& title, const CString& code) {
  CDlgAutoInfoPrompt* prompt = ShowInfoPromptWindow(AfxGetMainWnd(), g_pPrompt == nullptr);
  if (prompt) prompt->SetSource(title, code);
}

void SetInfoPromptRecord(const InfoPromptRecord& record) {
  CDlgAutoInfoPrompt* prompt = ShowInfoPromptWindow(AfxGetMainWnd(), g_pPrompt == nullptr);
  if (prompt) prompt->SetRecord(record);
}

BOOL TakePushedPrompt(CommNotice* notice) {
  // Checked before the window is asked for, so that an answer of another type or a short one does
  // not make a pop-up appear.
  if (!notice || notice->nStage != 4 || !notice->pData || notice->nReceived < (int)sizeof(InfoPromptRecord)) return FALSE;
  WORD type = 0;
  memcpy(&type, notice->pData, sizeof type);
  if (type != INFO_PUSH_PROMPT) return FALSE;
  CDlgAutoInfoPrompt* prompt = ShowInfoPromptWindow(AfxGetMainWnd(), g_pPrompt == nullptr);
  if (!prompt) return FALSE;
  prompt->OnCommData(0, (LPARAM)notice);
  // OnCommData only takes the data and repaints; this call moves the window into its corner and
  // shows it.
  prompt->PlaceWindow();
  return TRUE;
}

IMPLEMENT_DYNAMIC(CDlgAutoInfoPrompt, CTevBaseDialog)

BEGIN_MESSAGE_MAP(CDlgAutoInfoPrompt, CTevBaseDialog)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_REGISTERED_MESSAGE(g_nMsgTevCommData, OnCommData)
END_MESSAGE_MAP()

CDlgAutoInfoPrompt::CDlgAutoInfoPrompt(CWnd* parent, CTevBaseDialog** slot) : CTevBaseDialog(RegisterPromptTemplate(), parent) {
  // The slot is filled before Create, so the pop-up can be found through it while the window is
  // being made, and it is cleared again if that fails.
  m_ppOwnerSlot = slot;
  if (slot) *slot = this;
  if (!Create(IDD_INFO_PROMPT, parent)) {
    if (slot) *slot = nullptr;
    return;
  }
  PlaceWindow();
}

CDlgAutoInfoPrompt::~CDlgAutoInfoPrompt() = default;

BOOL CDlgAutoInfoPrompt::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  // The template's controls serve only to give the positions, in client coordinates, that painting
  // and HitTest use afterwards.
  auto rectOf = [this](UINT id) {
    CRect r;
    if (CWnd* item = GetDlgItem(id)) {
      item->GetWindowRect(&r);
      ScreenToClient(&r);
      item->ShowWindow(SW_HIDE);  // the window draws them itself
    }
    return r;
  };
  m_settings = rectOf(IDC_PROMPT_SETTINGS);
  // Widens the settings area by 20 pixels to the left, for the word that OnPaint draws there
  // aligned to the right.
  m_settings.left -= 20;
  m_close = rectOf(IDC_PROMPT_CLOSE);
  m_text = rectOf(IDC_INFO_PROMPT_TEXT);
  m_font.CreateFont(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体");
  return TRUE;
}

// Puts the pop-up's right edge 4 pixels and its bottom edge 26 pixels inside the main window. With
// the main window's right at 1000 and bottom at 800, a pop-up of 300 by 150 goes to 696, 624.
void CDlgAutoInfoPrompt::PlaceWindow() {
  CRect reference;
  CWnd* main = AfxGetMainWnd();
  if (main && ::IsWindow(main->m_hWnd)) main->GetWindowRect(&reference);
  // A minimised window lies at negative coordinates, so the screen takes its place then, as it
  // does when there is no main window.
  if (!main || (reference.right < 0 && reference.bottom < 0))
    reference.SetRect(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN) - 26);
  CRect own;
  GetWindowRect(&own);
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, reference.right - 4 - own.Width(), reference.bottom - 26 - own.Height(), 0, 0,
                 SWP_NOSIZE | SWP_NOACTIVATE);
  // Shows the window without activating it, so a message that arrives does not take the keyboard
  // from the user.
  ShowWindow(SW_SHOWNA);
}

void CDlgAutoInfoPrompt::SetSource(const CString& title, const CString& code) {
  m_nSourceMode = 1;
  m_title = title;
  m_code = code;
  PlaceWindow();
  Invalidate();
}

void CDlgAutoInfoPrompt::SetRecord(const InfoPromptRecord& record) {
  m_nSourceMode = 0;
  m_record = record;
  PlaceWindow();
  Invalidate();
}

// A bracketed part of a pushed title becomes the header: "[News]Rates cut" gives "News" and "Rates
// cut". Text in front of the bracket is dropped with it. Without a complete pair the header stays
// empty and the title is kept whole.
void CDlgAutoInfoPrompt::GetShownText(CString& header, CString& text) const {
  header.Empty();
  if (m_nSourceMode == 1) {
    header = "信息速递";
    text = m_title;
    return;
  }
  text = PromptField(m_record.szTitle, sizeof m_record.szTitle);
  text.Trim();
  const int open = text.Find('['), close = open >= 0 ? text.Find(']', open) : -1;
  if (open >= 0 && close > open) {
    header = text.Mid(open + 1, close - open - 1);
    text = text.Mid(close + 1);
  }
}

int CDlgAutoInfoPrompt::HitTest(CPoint point) const {
  if (m_text.PtInRect(point)) return 1;
  if (m_close.PtInRect(point)) return 8;
  if (m_settings.PtInRect(point)) return 7;
  return 0;
}

void CDlgAutoInfoPrompt::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, RGB(255, 250, 225));
  dc.FillSolidRect(0, 0, client.Width(), 20, RGB(60, 100, 170));
  dc.SetBkMode(TRANSPARENT);
  CFont* old = dc.SelectObject(&m_font);
  dc.SetTextColor(RGB(255, 255, 255));
  dc.DrawText("×", (LPRECT)&m_close, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  dc.SetTextColor(RGB(255, 0, 0));
  dc.DrawText("设置", (LPRECT)&m_settings, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
  CString header, text;
  GetShownText(header, text);
  if (!header.IsEmpty()) {
    dc.SetTextColor(RGB(255, 255, 255));
    CRect band(client.left + 10, client.top + 2, m_settings.left - 5, client.top + 20);
    dc.DrawText(header, &band, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  }
  dc.SetTextColor(RGB(0, 0, 0));
  dc.DrawText(text, (LPRECT)&m_text, DT_LEFT | DT_WORDBREAK);
  // The member font must not stay selected in the device context when that is released.
  dc.SelectObject(old);
}

void CDlgAutoInfoPrompt::OnLButtonDown(UINT flags, CPoint point) {
  switch (HitTest(point)) {
    case 8:
      // Nothing may touch the members after this call, because the object can go with its window.
      DestroyWindow();
      return;
    case 7:
      return;
    case 1:
      OnClickText();
      return;
    default:
      // The window has no caption, so a press in the 20-pixel band at the top is passed on as a
      // caption press, which lets the user drag it.
      if (point.y < 20) PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, 0);
      else CTevBaseDialog::OnLButtonDown(flags, point);
  }
}

void CDlgAutoInfoPrompt::OnClickText() {
  CQvChildFrame* frame = GetActivePageFrame();
  if (m_nSourceMode == 0 && frame) {
    // The column the message names: its information menu entry, never a name written back into
    // the information tree.
    CString path = PromptField(m_record.szPath, sizeof m_record.szPath);
    path.Replace('/', '\\');
    // Takes the part before the first separator: "a/b" gives "a". A path without one, or starting
    // with one, is used whole.
    const int slash = path.Find('\\');
    const CString column = slash > 0 ? path.Left(slash) : path;
    // Set before the link is opened, so that the position is already there when the page appears.
    InfoBrowserPreselect() = m_record.nPosition;
    CString key, section;
    const CString link = IsSafeRelativeName(column) ? FindMenuIniEntry("InfoTree.ini", 0, &key, &section, column) : CString();
    if (!link.IsEmpty()) frame->OpenInfoLink(link, key, section, FALSE);
  } else if (m_nSourceMode == 1 && frame && !m_code.IsEmpty()) {
    // The stock's information page: the frame opens the named item, which the page shows from
    // its first kind on.
    StockScope scope;
    scope.SetName(m_code);
    frame->SendMessage(g_nMsgCompileDragData, 0x1009, (LPARAM)&scope);
    if (auto* info = DYNAMIC_DOWNCAST(CViewInfo, frame->GetCutPageView())) info->SetInfoKind(0);
  }
  // The pop-up closes after a click on its text even when there was nothing to open.
  DestroyWindow();
}

LRESULT CDlgAutoInfoPrompt::OnCommData(WPARAM, LPARAM lParam) {
  auto* notice = reinterpret_cast<CommNotice*>(lParam);
  if (!notice || notice->nStage != 4 || !notice->pData || notice->nReceived < (int)sizeof(InfoPromptRecord)) return 0;
  WORD type = 0;
  memcpy(&type, notice->pData, sizeof type);
  if (type != INFO_PUSH_PROMPT) return 0;
  m_nMessage = 1;
  InfoPromptRecord record;
  memcpy(&record, notice->pData, sizeof record);
  // A push that repeats the title on display, ignoring case, is not listed a second time. m_record
  // is replaced before saving because SaveToPromptList writes that member.
  if (m_nSourceMode == 0) {
    const CString shown = PromptField(m_record.szTitle, sizeof m_record.szTitle);
    if (shown.CompareNoCase(PromptField(record.szTitle, sizeof record.szTitle)) != 0) {
      m_record = record;
      SaveToPromptList(GetInfoTempFolder(2, GetCurrentInfoServer()));
    }
  }
  m_record = record;
  InfoBrowserPreselect() = record.nPosition;
  Invalidate();
  return 0;
}

// Keeps a ring in an ini file: LISTCOUNT is the number of slots, LIST the next slot to write, and
// each slot's number is its key. With 20 slots, a record written to slot 19 sets LIST back to 0,
// so the oldest entry is overwritten next.
BOOL CDlgAutoInfoPrompt::SaveToPromptList(const CString& folder) {
  if (folder.IsEmpty()) return FALSE;
  const CString file = folder + "PrompList.dat";
  if (::GetFileAttributes(file) == INVALID_FILE_ATTRIBUTES) {
    CFile created;
    if (!created.Open(file, CFile::modeCreate | CFile::modeWrite)) return FALSE;
    created.Close();
    WriteProfileStringValue("PROMP", "LISTCOUNT", "20", file);
    WriteProfileStringValue("PROMP", "LIST", "0", file);
  }
  // The file is the user's: a count or slot out of range starts the ring again within bounds.
  const int count = std::clamp(ReadProfileIntDefault("PROMP", "LISTCOUNT", 20, file), 1, PROMPT_LIST_MAX);
  int slot = ReadProfileIntDefault("PROMP", "LIST", 0, file);
  if (slot < 0 || slot >= count) slot = 0;
  CString key;
  key.Format("%d", slot);
  // The binary record is stored as plain characters, two for each byte, because an ini value
  // cannot hold arbitrary bytes.
  WriteProfileStringValue("PROMP", key, TextEncodeHexLetters(reinterpret_cast<const BYTE*>(&m_record), sizeof m_record), file);
  slot = slot + 1 >= count ? 0 : slot + 1;
  key.Format("%d", slot);
  return WriteProfileStringValue("PROMP", "LIST", key, file);
}
