/*
 * Runs the process's one HTML dialog, whose tabs show pages in an embedded browser view, and
 * exchanges binary packets on behalf of those pages. Command parameters are split into name and
 * value parts, built into an express or add-account packet and sent to the active page frame.
 * Answers come back through OnDownloadData, which stores the files they carry in the temporary
 * folder and may open the first one in the view. The request builders share one serial counter,
 * and ShowHtmlDialog keeps the dialog pointer in a single slot. The tab control must hold a tab
 * before the view is created, because the page area is measured from it.
 */
#include "info/web/QvHtmlDlg.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/FileRoutines.h"
#include "foundation/ProgramPaths.h"
#include "foundation/TextCodec.h"
#include "globals/Messages.h"
#include "pageframe/InfoServer.h"
#include "pages/PageFrameLink.h"
#include "uikit/TevMessageBox.h"
#include "win32/Resources.h"

namespace {

// One byte wide, as in the packets, so 0 follows 255.
BYTE g_htmlPacketSerial = 0;
// Typed as the base class because the dialog's m_ppOwnerSlot takes the address of a base pointer;
// GetHtmlDialog casts it back.
CTevBaseDialog* g_pHtmlDialog = nullptr;

// The tab control keeps this object's address as item data, so it has to be static and outlive the
// dialog. Its target is the resource number in decimal, which must match the name the page is
// registered under.
const HtmlDlgTabItem& AddAccountTab() {
  static HtmlDlgTabItem item = [] {
    HtmlDlgTabItem tab;
    tab.flags = HTMLTAB_RESOURCE_PAGE | HTMLTAB_RESOURCE_ID;
    tab.caption = "添加账户";
    tab.target.Format("%i", (int)IDR_ADD_ACCOUNT_PAGE);
    return tab;
  }();
  return item;
}

// The add-account form (GB2312 as the program keeps it). The form's checks are the dialog's.
constexpr char kAddAccountPage[] =
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
    "<title>添加账户</title></head><body style=\"font-size:12px\">"
    "<p><b>添加账户</b> 带*号的项必须填写</p>"
    "<form name=\"frmLogin\"><table>"
    "<tr><td>选择营业部</td><td><select name=\"TevAddUsrCommand\">"
    "<option value=\"1\">总部营业部</option><option value=\"2\">第一营业部</option>"
    "<option value=\"3\">第二营业部</option></select></td></tr>"
    "<tr><td>用户名称*</td><td><input type=\"text\" name=\"user\" maxlength=\"16\"></td></tr>"
    "<tr><td>密码*</td><td><input type=\"password\" name=\"password\" maxlength=\"16\"></td></tr>"
    "<tr><td>确认密码*</td><td><input type=\"password\" name=\"checkpassword\" maxlength=\"16\"></td></tr>"
    "<tr><td>同时最大登录数*</td><td><input type=\"text\" name=\"limit\" maxlength=\"2\"></td></tr>"
    "<tr><td>最大超时（分）*</td><td><input type=\"text\" name=\"overtime\" maxlength=\"3\"></td></tr>"
    "<tr><td>简短说明</td><td><textarea name=\"comment\" rows=\"5\" cols=\"40\"></textarea></td></tr>"
    "</table><input type=\"submit\" value=\"确认/添加\"> <input type=\"reset\" value=\"重新填写\"></form>"
    "</body></html>";

// The template holds just the tab control, filling the whole dialog; the browser view is added at
// run time by CreateView.
const platform::DialogItem kHtmlDialogItems[] = {
    {WC_TABCONTROL, IDC_HTML_DIALOG_TABS, 0, 0, 317, 204, WS_TABSTOP, ""},
};

void HtmlCopyField(BYTE* field, int size, const CString& value) {
  // Copies no terminating zero and does not clear the rest, so the caller must pass a zeroed
  // field. A value of 20 characters in a 16-byte field keeps its first 16 and fills it without a
  // zero.
  std::memcpy(field, (LPCSTR)value, (size_t)std::min(value.GetLength(), size));
}

const HtmlCommandPart* HtmlFindPart(const std::vector<HtmlCommandPart>& parts, LPCSTR name) {
  // Names compare without regard to case, and the first of several equal names wins. The pointer
  // leads into the vector and is valid as long as that lives unchanged.
  for (const HtmlCommandPart& part : parts)
    if (part.name.CompareNoCase(name) == 0) return &part;
  return nullptr;
}

// A byte field of the packet: the value, a default for a part without "=", 0 for no part.
BYTE HtmlPartByte(const std::vector<HtmlCommandPart>& parts, LPCSTR name, BYTE withoutValue) {
  const HtmlCommandPart* part = HtmlFindPart(parts, name);
  if (!part) return 0;
  // The cast keeps the low eight bits, so "300" gives 44. A part written "limit=" has a value,
  // though an empty one, and yields 0 instead of the default.
  return part->hasValue ? (BYTE)std::atol(part->value) : withoutValue;
}

// A file name a server gives stays a plain name inside the folder; anything else is "临时.tmp".
CString HtmlAnswerFileName(const CString& name, const CString& folder) {
  CString bare = name;
  if (bare.IsEmpty() || bare.FindOneOf("\\/:*\"<>|?") >= 0 || bare == "." || bare == ".." || !IsSafeRelativeName(bare))
    bare = "临时.tmp";
  // The folder is joined directly and must end in a separator. A name already taken gets a number
  // before its extension: "page.htm" becomes "page1.htm", then "page2.htm". When the numbers run
  // out the result is empty, and the caller skips that entry.
  if (::GetFileAttributes(folder + bare) == INVALID_FILE_ATTRIBUTES) return bare;
  const int dot = bare.ReverseFind('.');
  const CString title = dot > 0 ? bare.Left(dot) : bare;
  const CString extension = dot > 0 ? bare.Mid(dot + 1) : CString();
  for (int i = 1; i < 100000; ++i) {
    CString candidate;
    candidate.Format("%s%i.%s", (LPCSTR)title, i, (LPCSTR)extension);
    if (::GetFileAttributes(folder + candidate) == INVALID_FILE_ATTRIBUTES) return candidate;
  }
  return CString();
}

}  // namespace

std::vector<HtmlCommandPart> SplitHtmlCommandParameter(const CString& parameter) {
  std::vector<HtmlCommandPart> parts;
  CStringArray pieces;
  SplitStringByText(parameter, "&", pieces);
  for (INT_PTR i = 0; i < pieces.GetSize(); ++i) {
    HtmlCommandPart part;
    // The split is at the first "=", so "a=b=c" gives the name "a" and the value "b=c". hasValue
    // keeps "limit" and "limit=" apart, which HtmlPartByte relies on. No percent decoding happens
    // here.
    const int eq = pieces[i].Find('=');
    part.hasValue = eq >= 0;
    part.name = eq >= 0 ? pieces[i].Left(eq) : pieces[i];
    if (eq >= 0) part.value = pieces[i].Mid(eq + 1);
    parts.push_back(part);
  }
  return parts;
}

std::vector<BYTE> BuildExpressCommandPacket(const CString& parameter) {
  std::vector<HtmlCommandPart> parts = SplitHtmlCommandParameter(parameter);
  // Parts beyond the limit are dropped before the packet is sized, which bounds both its length
  // and the count in the head.
  if (parts.size() > (size_t)kExpressMaxParts) parts.resize(kExpressMaxParts);
  const int n = (int)parts.size();
  std::vector<BYTE> packet((size_t)n * kExpressSlotBytes + 280, 0);
  ExpressCommandPacket head{};
  head.type = 9;
  head.serial = g_htmlPacketSerial++;
  head.count = n;
  std::memcpy(packet.data(), &head, sizeof head);
  int slot = 0;
  for (const HtmlCommandPart& part : parts) {
    CString name = part.name;
    // The prefix is 17 letters long; what follows it is the encoded text. Only the names travel in
    // this packet, the values are ignored.
    if (name.Left(17).CompareNoCase("TevExpressCommand") == 0) name = name.Mid(17);
    BYTE decoded[kExpressSlotBytes + 1] = {};
    TextDecodeHexLetters(name, name.GetLength(), decoded, kExpressSlotBytes);
    const size_t length = strnlen((const char*)decoded, kExpressSlotBytes);
    // A name that decodes to nothing takes no slot: later ones move up, and the slots left over at
    // the end stay zero.
    if (length == 0) continue;
    std::memcpy(&packet[sizeof head + (size_t)slot * kExpressSlotBytes], decoded, length);
    ++slot;
  }
  return packet;
}

std::vector<BYTE> BuildAddAccountPacket(const CString& parameter) {
  const std::vector<HtmlCommandPart> parts = SplitHtmlCommandParameter(parameter);
  // Zeroed first, so that short texts are padded and parts that are absent read as 0.
  AddAccountPacket packet{};
  packet.type = 0x0B30;
  packet.serial = ++g_htmlPacketSerial;
  packet.one = 1;
  // The form check does not cover this part, so 0xFF can really be sent when it comes without "=".
  // The defaults of limit and overtime below matter only to a caller that has not run
  // CheckAddAccountForm, since the check refuses parts with no value.
  packet.department = HtmlPartByte(parts, "TevAddUsrCommand", 0xFF);
  if (const HtmlCommandPart* user = HtmlFindPart(parts, "user")) HtmlCopyField((BYTE*)packet.user, 16, user->value);
  if (const HtmlCommandPart* password = HtmlFindPart(parts, "password")) HtmlCopyField((BYTE*)packet.password, 16, password->value);
  packet.limit = HtmlPartByte(parts, "limit", 1);
  packet.overtime = HtmlPartByte(parts, "overtime", 5);
  if (const HtmlCommandPart* comment = HtmlFindPart(parts, "comment")) HtmlCopyField((BYTE*)packet.comment, 128, comment->value);
  std::vector<BYTE> bytes((const BYTE*)&packet, (const BYTE*)&packet + sizeof packet);
  std::memset(&packet, 0, sizeof packet);  // no copy of the password stays on the stack
  return bytes;
}

CString CheckAddAccountForm(const CString& parameter) {
  const std::vector<HtmlCommandPart> parts = SplitHtmlCommandParameter(parameter);
  struct Required {
    const char* name;
    const char* message;
  } static const kRequired[] = {
      {"user", "请输入用户名称！"},       {"password", "请输入密码！"},
      {"checkpassword", "请输入确认密码！"}, {"limit", "请输入同时最大登录数！"},
      {"overtime", "请输入最大超时（分）！"},
  };
  // The table's order decides which message appears first, and an empty result means that the form
  // passed. The loop also guarantees that both password parts exist, so the comparison after it
  // can use the found pointers without a null test.
  for (const Required& r : kRequired) {
    const HtmlCommandPart* part = HtmlFindPart(parts, r.name);
    if (!part || part->value.IsEmpty()) return r.message;
  }
  if (HtmlFindPart(parts, "password")->value != HtmlFindPart(parts, "checkpassword")->value) return "密码不一致，请重新输入密码！";
  return CString();
}

std::vector<CString> StoreHtmlDialogAnswer(const BYTE* block, size_t size, const CString& folder) {
  std::vector<CString> written;
  if (!block || size < 20) return written;
  WORD type;
  std::memcpy(&type, block, 2);
  // The low four bits select the kind of answer; other kinds than 8 and 9 write nothing. The
  // 20-byte head carries the entry count at offset 16.
  const int kind = type & 0x0F;
  if (kind != 8 && kind != 9) return written;
  int count;
  std::memcpy(&count, block + 16, 4);
  size_t at = 20;
  for (int i = 0; i < count && at + 264 <= size; ++i) {
    // An entry: a 260-byte name, a 32-bit size, the data and one further byte; each checked
    // against what arrived before it is used.
    const char* rawName = (const char*)block + at;
    const CString name(rawName, (int)strnlen(rawName, 260));
    int dataSize;
    std::memcpy(&dataSize, block + at + 260, 4);
    // The loop condition has already ensured at + 264 <= size, so this subtraction cannot wrap. A
    // bad size ends the walk, but files written before it stay in the result.
    if (dataSize < 0 || (size_t)dataSize > size - (at + 264)) break;
    const CString file = HtmlAnswerFileName(name, folder);
    // An entry that gets no name or fails to write is left out of the result, and the walk goes on
    // with the next.
    if (!file.IsEmpty() && WriteFileWhole(folder + file, block + at + 264, (size_t)dataSize)) written.push_back(folder + file);
    // 265 is the 260-byte name, the 4-byte size and the one further byte. An entry at 20 with 100
    // data bytes has its data at 284 and its successor at 385.
    at += (size_t)dataSize + 265;
  }
  return written;
}

// ---- tabs

void HtmlDlgTabItem::Run(CQvHtmlDlg* dialog, LPCSTR address) const {
  // The flags are tested from the most specific case down. With both resource flags the page is
  // loaded from the program's resources, 23 being the number of RT_HTML. RunCurrentTab passes an
  // empty address, so a plain tab then opens its own target, while a tab with the resource page
  // flag alone navigates nowhere.
  if (!dialog) return;
  CString go;
  if ((flags & HTMLTAB_RESOURCE_PAGE) && (flags & HTMLTAB_RESOURCE_ID)) {
    if (CQvHtmlView* view = dialog->GetView()) view->LoadFromResource("23/" + target);
    return;
  }
  if (flags & HTMLTAB_RESOURCE_PAGE) {
    go = address ? address : "";
  } else if (flags & HTMLTAB_INDEX_REQUEST) {
    // The type is at 0, the serial at 2 and the target from 16, at most 260 bytes, which makes
    // 276. The serial is also put into the URL ahead of the encoded block.
    BYTE request[276] = {};
    const WORD type = 8;
    std::memcpy(request, &type, 2);
    request[2] = ++g_htmlPacketSerial;
    HtmlCopyField(request + 16, 260, target);
    go = BuildInfoServerUrl("info/Info.dll?", "TevDownIndexCommand");
    go += (char)request[2];
    go += "&" + EncodeMarkedBlock(request, sizeof request);
  } else {
    go = address && *address ? CString(address) : target;
  }
  if (dialog->GetView() && !go.IsEmpty()) dialog->GetView()->Navigate2(go);
}

// ---- the dialog

IMPLEMENT_DYNAMIC(CQvHtmlDlg, CTevBaseDialog)

BEGIN_MESSAGE_MAP(CQvHtmlDlg, CTevBaseDialog)
  ON_WM_SIZE()
  ON_WM_DESTROY()
  ON_NOTIFY(TCN_SELCHANGE, IDC_HTML_DIALOG_TABS, OnTabChange)
  ON_REGISTERED_MESSAGE(g_nMsgDownloadDataOther, OnDownloadData)
END_MESSAGE_MAP()

void RegisterHtmlDialogResources() {
  // The constructor calls this every time; finding the template already registered ends all later
  // calls.
  if (platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_HTML_DIALOG))) return;
  static const platform::DialogTemplate templates[] = {
      {IDD_HTML_DIALOG, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | DS_SETFONT, 0,
       0, 317, 204, "", kHtmlDialogItems, (int)std::size(kHtmlDialogItems), "宋体", 9},
  };
  platform::RegisterDialogTemplates(templates);
  // The size leaves out the literal's terminating zero, so that it does not become part of the
  // page.
  platform::RegisterResource(nullptr, RT_HTML, "10045", kAddAccountPage, sizeof kAddAccountPage - 1);
}

// The comma expression registers the template before the base class receives its id, so it is
// known by the time Create looks for it.
CQvHtmlDlg::CQvHtmlDlg(CWnd* parent) : CTevBaseDialog((RegisterHtmlDialogResources(), (UINT)IDD_HTML_DIALOG), parent) {}

CQvHtmlDlg::~CQvHtmlDlg() = default;

BOOL CQvHtmlDlg::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  m_tabs.SubclassDlgItem(IDC_HTML_DIALOG_TABS, this);
  // The page lies over the tab control's body: the control leaves it alone when it paints.
  m_tabs.ModifyStyle(0, WS_CLIPSIBLINGS);
  TCITEM item{};
  item.mask = TCIF_TEXT | TCIF_PARAM;
  item.pszText = const_cast<LPSTR>((LPCSTR)AddAccountTab().caption);
  item.lParam = (LPARAM)&AddAccountTab();
  m_tabs.InsertItem(0, &item);
  // Comes after the tab is inserted: GetPageRect measures item 0, and RunCurrentTab reads the item
  // data of the selected tab.
  CreateView();
  CenterWindow();
  return TRUE;
}

// Takes the tab control's rectangle in dialog coordinates and moves its top below the tab row: a
// row 20 high puts the page 22 below the control's top. At least one tab must exist.
CRect CQvHtmlDlg::GetPageRect() {
  CRect page, tab;
  m_tabs.GetWindowRect(page);
  ScreenToClient(page);
  m_tabs.GetItemRect(0, tab);
  page.top += tab.Height() + 2;
  return page;
}

CQvHtmlView* CQvHtmlDlg::CreateView() {
  if (m_pView) return m_pView;
  auto* view = new CQvHtmlView;
  view->m_pHost = this;
  if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, GetPageRect(), this, IDC_HTML_DIALOG_TABS, nullptr)) return nullptr;
  view->ModifyStyleEx(0, WS_EX_CLIENTEDGE);
  // Must be set before RunCurrentTab, because the tab reaches the view through the dialog's
  // GetView and would load nothing otherwise.
  m_pView = view;
  const CRect page = GetPageRect();
  ::SetWindowPos(view->m_hWnd, HWND_TOP, page.left, page.top, page.Width(), page.Height(), SWP_SHOWWINDOW);
  // Called by hand, since no MFC frame window does the initial update for a view placed in a
  // dialog.
  view->OnInitialUpdate();
  RunCurrentTab();
  return m_pView;
}

void CQvHtmlDlg::RunCurrentTab() {
  if (!::IsWindow(m_tabs.m_hWnd)) return;
  const int current = m_tabs.GetCurSel();
  if (current < 0) return;
  TCITEM item{};
  item.mask = TCIF_PARAM;
  if (!m_tabs.GetItem(current, &item) || !item.lParam) return;
  reinterpret_cast<const HtmlDlgTabItem*>(item.lParam)->Run(this, "");
}

void CQvHtmlDlg::OnSize(UINT nType, int cx, int cy) {
  CTevBaseDialog::OnSize(nType, cx, cy);
  // A size of zero by zero, as when minimized, keeps the old layout, and the window test covers
  // sizes that arrive before the tabs are attached. The tab control is resized first because the
  // page rectangle is derived from it.
  if ((cx == 0 && cy == 0) || !::IsWindow(m_tabs.m_hWnd)) return;
  m_tabs.SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER);
  if (m_pView) m_pView->MoveWindow(GetPageRect(), TRUE);
}

void CQvHtmlDlg::OnDestroy() {
  if (m_pView && ::IsWindow(m_pView->m_hWnd)) m_pView->DestroyWindow();
  m_pView = nullptr;
  CTevBaseDialog::OnDestroy();
}

void CQvHtmlDlg::OnTabChange(NMHDR*, LRESULT* result) {
  RunCurrentTab();
  *result = 0;
}

void CQvHtmlDlg::SendPacket(const std::vector<BYTE>& packet) {
  // SendMessage returns after the frame has handled the packet, so the receiver may use the bytes
  // during the call only. With no active frame the packet is dropped silently.
  if (CFrameWnd* frame = GetActivePageFrameWnd())
    frame->SendMessage(g_nMsgZiXunDataRequest, (WPARAM)packet.size(), (LPARAM)packet.data());
}

int CQvHtmlDlg::RunExpressCommand(LPCSTR parameter) {
  if (!parameter || !*parameter) return 0;
  SendPacket(BuildExpressCommandPacket(parameter));
  return 0;
}

void CQvHtmlDlg::RunAddUserCommand(LPCSTR parameter) {
  if (!parameter || !*parameter) return;
  // A form that fails the check shows its message and sends nothing.
  const CString problem = CheckAddAccountForm(parameter);
  if (!problem.IsEmpty()) {
    TevMessageBox(m_hWnd, problem, "提示", MB_OK | MB_ICONINFORMATION);
    return;
  }
  std::vector<BYTE> packet = BuildAddAccountPacket(parameter);
  SendPacket(packet);
  // The password leaves no copy behind in the program's memory.
  std::fill(packet.begin(), packet.end(), 0);
}

LRESULT CQvHtmlDlg::OnDownloadData(WPARAM, LPARAM lParam) {
  const BYTE* notice = reinterpret_cast<const BYTE*>(lParam);
  if (!notice) return 0;
  DWORD code, length;
  const BYTE* block;
  // The notice is read by offset: code at 16, length at 24, block pointer at 32. Codes other than
  // 0x400 are ignored.
  std::memcpy(&code, notice + 16, 4);
  std::memcpy(&length, notice + 24, 4);
  std::memcpy(&block, notice + 32, sizeof block);
  if (code != 0x400 || !block) return 0;
  const std::vector<CString> files = StoreHtmlDialogAnswer(block, length, GetSpecialPath(SF_SELFTEMP));
  WORD type;
  std::memcpy(&type, block, 2);
  // Kind 8 opens the first stored file in the view; kind 9 is stored without being shown.
  if ((type & 0x0F) == 8 && !files.empty() && m_pView) m_pView->Navigate2(files.front());
  return 0;
}

CQvHtmlDlg* GetHtmlDialog() { return static_cast<CQvHtmlDlg*>(g_pHtmlDialog); }

CQvHtmlDlg* ShowHtmlDialog(int showCommand) {
  if (g_pHtmlDialog) {
    // showCommand applies to a dialog that already exists; a new one becomes visible through its
    // template's WS_VISIBLE style.
    g_pHtmlDialog->ShowWindow(showCommand);
    return GetHtmlDialog();
  }
  CWinThread* thread = AfxGetThread();
  auto* dialog = new CQvHtmlDlg(thread ? thread->m_pMainWnd : nullptr);
  dialog->m_ppOwnerSlot = &g_pHtmlDialog;
  // The slot is filled before Create because OnInitDialog runs inside that call, and code reached
  // from there can already find the dialog. If creation fails, the slot is emptied again so that
  // the next call starts afresh.
  g_pHtmlDialog = dialog;
  if (!dialog->Create(IDD_HTML_DIALOG, thread ? thread->m_pMainWnd : nullptr)) {
    g_pHtmlDialog = nullptr;
    delete dialog;
    return nullptr;
  }
  return dialog;
}
