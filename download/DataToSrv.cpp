/*
 * Keeps a list of target servers and passes on to them the answers received from a source server.
 * Each target owns a communication manager, so its link connects, fails and closes apart from the
 * others. Row i of the list control and m_targets[i] describe the same target, so rows and targets
 * are added and removed together. Answers go out through ForwardAnswer, SendToAllTargets and
 * SendToTarget, which wraps them with the target's password. Notices from the links come back to
 * OnCommData, which finds the target by link handle and turns the event or reply into status text,
 * a message box or a file. The window is modeless and deletes itself once it is destroyed.
 */
#include "download/DataToSrv.h"

#include <cstring>

#include "download/DataDownload.h"
#include "download/InputDialog.h"
#include "foundation/FileRoutines.h"
#include "foundation/ProgramPaths.h"
#include "localdata/PacketField.h"
#include "globals/Messages.h"
#include "market/CommDataManager.h"
#include "market/CommLink.h"
#include "market/CommSiteSettings.h"
#include "market/PacketRoutines.h"
#include "mfc/FileDialog.h"
#include "pageframe/QvChildFrame.h"
#include "win32/Dialogs.h"

namespace {

using platform::DialogItem;
using platform::DialogTemplate;

// The values are column indexes, so they must follow the order of the InsertColumn calls in
// OnInitDialog. The password column is 0, the item's own text, which AddTarget sets through
// InsertItem instead of SetItemText.
enum : int { kColumnPassword, kColumnAddress, kColumnPort, kColumnStatus };

const DialogItem kTargetItems[] = {
    {WC_LISTVIEW, IDC_TARGET_LIST, 7, 7, 290, 120, LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_BORDER | WS_TABSTOP, ""},
    {WC_BUTTON, IDC_TARGET_CONNECT_ALL, 303, 7, 50, 14, WS_TABSTOP, "连接所有"},
    {WC_BUTTON, IDC_TARGET_DISCONNECT_ALL, 303, 24, 50, 14, WS_TABSTOP, "断开所有"},
    {WC_BUTTON, IDC_TARGET_CONNECT, 303, 41, 50, 14, WS_TABSTOP, "连接"},
    {WC_BUTTON, IDC_TARGET_DISCONNECT, 303, 58, 50, 14, WS_TABSTOP, "断开"},
    {WC_BUTTON, IDC_TARGET_ADD, 303, 75, 50, 14, WS_TABSTOP, "增加"},
    {WC_BUTTON, IDC_TARGET_DELETE, 303, 92, 50, 14, WS_TABSTOP, "删除"},
    {WC_BUTTON, IDC_TARGET_DELETE_ALL, 303, 109, 50, 14, WS_TABSTOP, "删除所有"},
    {WC_BUTTON, IDC_TARGET_CHANGE_PASSWORD, 7, 132, 56, 14, WS_TABSTOP, "修改密码"},
    {WC_BUTTON, IDC_TARGET_LOAD, 69, 132, 56, 14, WS_TABSTOP, "加载配置"},
    {WC_BUTTON, IDC_TARGET_SAVE, 131, 132, 56, 14, WS_TABSTOP, "保存配置"},
    {WC_EDIT, IDC_TARGET_EDIT, 193, 132, 104, 13, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_BUTTON, IDCANCEL, 303, 132, 50, 14, WS_TABSTOP, "关闭"},
};

// Runs in the constructor's base initializer, so the template is known before Create looks for it.
// The lookup keeps a second window from registering it again. The id is handed back unchanged so
// that the call can stand as the base class's argument.
UINT RegisterTargetTemplate(UINT id) {
  if (!platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_DATA_TO_SRV))) {
    static const DialogTemplate templates[] = {
        {IDD_DATA_TO_SRV, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, 0, 0, 360, 153, "需分发数据的服务器列表",
         kTargetItems, (int)std::size(kTargetItems), "宋体", 9},
    };
    platform::RegisterDialogTemplates(templates);
  }
  return id;
}

// The cast keeps the port unsigned on its way into the format: 40000 is shown as 40000, not as a
// negative number.
CString PortText(WORD port) {
  CString text;
  text.Format("%d", (int)port);
  return text;
}

// Two entries are the same server when port and address text agree; the user id plays no part. The
// compare is bounded by the field size, so an address that fills its field without a terminator is
// not read past its end.
bool SameServer(const ProxyEntry& a, const ProxyEntry& b) {
  return a.wPort == b.wPort && strncmp(a.szAddress, b.szAddress, sizeof a.szAddress) == 0;
}

// The password column shows that one is set, never what it is.
const char* PasswordShown(int password) { return password ? "******" : "0"; }

}  // namespace

// Layout: packet type at 0, password at 4, operation at 18, the answer from 20 on, and zeros
// everywhere else. An answer of 100 bytes makes a packet of 128, with the answer in bytes 20 to
// 119 and eight zero bytes behind it. A null answer or a negative length gives the bare 28 bytes.
std::vector<BYTE> BuildForwardPacket(int password, WORD operation, const BYTE* answer, int length) {
  if (!answer || length < 0) length = 0;
  std::vector<BYTE> packet(28 + (size_t)length, 0);
  memcpy(packet.data(), &PACKET_FORWARDED_ANSWER, 2);
  memcpy(packet.data() + 4, &password, 4);
  memcpy(packet.data() + 18, &operation, 2);
  if (length) memcpy(packet.data() + 20, answer, (size_t)length);
  return packet;
}

// The header takes 28 bytes, with the record count at 4, the text length at 12 and the length of
// an extra part at 16. Each record is a 4-byte value, the text and the extra part, which is
// skipped. A count of zero succeeds with an empty text.
BOOL FormatProcessList(const BYTE* answer, int received, CString& text) {
  text.Empty();
  if (!answer || received < 28) return FALSE;
  const DWORD count = Field<DWORD>(answer, 4), textLength = Field<DWORD>(answer, 12), extra = Field<DWORD>(answer, 16);
  // Every record lies inside what was received, whatever the counts say.
  if (textLength > 4096 || extra > 4096) return FALSE;
  // Worked out in 64 bits so that a huge count cannot wrap around and pass the check below. With a
  // text length of 32 and 8 extra bytes a record takes 44 bytes, so two records need at least 28 +
  // 88 = 116 received bytes.
  const long long record = 4 + (long long)textLength + extra;
  if ((long long)count * record > received - 28) return FALSE;
  for (DWORD i = 0; i < count; ++i) {
    const BYTE* at = answer + 28 + i * record;
    // The text may fill its field without a terminator, so its length is bounded by textLength
    // before it is copied and trimmed.
    const char* name = reinterpret_cast<const char*>(at + 4);
    CString line;
    line.Format("%i\t%s\r\n", Field<int>(at, 0), (LPCSTR)CString(name, (int)strnlen(name, textLength)).Trim());
    text += line;
  }
  return TRUE;
}

IMPLEMENT_DYNAMIC(CDataToSrv, CTevBaseDialog)

BEGIN_MESSAGE_MAP(CDataToSrv, CTevBaseDialog)
  ON_BN_CLICKED(IDC_TARGET_CONNECT_ALL, OnConnectAll)
  ON_BN_CLICKED(IDC_TARGET_DISCONNECT_ALL, OnDisconnectAll)
  ON_BN_CLICKED(IDC_TARGET_CONNECT, OnConnect)
  ON_BN_CLICKED(IDC_TARGET_DISCONNECT, OnDisconnect)
  ON_BN_CLICKED(IDC_TARGET_ADD, OnAdd)
  ON_BN_CLICKED(IDC_TARGET_DELETE, OnDelete)
  ON_BN_CLICKED(IDC_TARGET_DELETE_ALL, OnDeleteAll)
  ON_BN_CLICKED(IDC_TARGET_CHANGE_PASSWORD, OnChangePassword)
  ON_BN_CLICKED(IDC_TARGET_SAVE, OnSaveConfig)
  ON_BN_CLICKED(IDC_TARGET_LOAD, OnLoadConfig)
  ON_REGISTERED_MESSAGE(g_nMsgTevCommData, OnCommData)
END_MESSAGE_MAP()

CDataToSrv::Target::Target() = default;
// Stops the link before the manager is destroyed, so erasing a target from m_targets is enough to
// disconnect it. The destructor is defined here because the header only forward-declares
// CCommDataManager, and unique_ptr needs the complete type to delete it.
CDataToSrv::Target::~Target() {
  if (manager) manager->Reconnect(-1, nullptr);
}

// Create handles WM_INITDIALOG before it returns, so OnInitDialog has set up the list by the time
// the window is shown. As this happens inside the constructor, overrides of a derived class are
// not in effect yet.
CDataToSrv::CDataToSrv(CWnd* owner, CDataToSrv** ownerSlot, UINT templateId)
    : CTevBaseDialog(RegisterTargetTemplate(templateId), owner), m_ppOwner(ownerSlot) {
  Create(templateId, owner);
  CWnd::ShowWindow(SW_SHOW);
}

// By the time PostNcDestroy deletes the object the list window is gone; DeleteTargets tests for
// that and then only frees the targets.
CDataToSrv::~CDataToSrv() { DeleteTargets(); }

// The list must be subclassed before the other calls, since they go through m_list. The extended
// style is added to what is already set instead of replacing it.
BOOL CDataToSrv::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  m_list.SubclassDlgItem(IDC_TARGET_LIST, this);
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  m_list.InsertColumn(kColumnPassword, "发送密码", LVCFMT_LEFT, 70);
  m_list.InsertColumn(kColumnAddress, "目标地址", LVCFMT_LEFT, 100);
  m_list.InsertColumn(kColumnPort, "目标端口", LVCFMT_LEFT, 60);
  m_list.InsertColumn(kColumnStatus, "连接信息", LVCFMT_LEFT, 130);
  return TRUE;
}

// Hands this dialog's window handle to the new manager, so the window must exist before a target
// is made. The timer setting is made before CreateSites so that it is in place when the sites are
// created.
std::unique_ptr<CDataToSrv::Target> CDataToSrv::MakeTarget() {
  auto target = std::make_unique<Target>();
  target->manager = std::make_unique<CCommDataManager>();
  target->manager->SetTimersOnCreate(FALSE);
  target->manager->CreateSites(m_hWnd, 0, TRUE, FALSE, TRUE, TRUE, TRUE, TRUE, FALSE, nullptr);
  return target;
}

// Returns 1 for a new target, and 0 for a server already listed or when the list holds
// MAX_FORWARD_TARGETS. Without a record the target's own record stays zeroed, and ConnectTarget
// then takes the server from the entry.
int CDataToSrv::AddTarget(const ProxyEntry& entry, const ServerRecord* record) {
  for (const auto& target : m_targets)
    if (SameServer(target->entry, entry)) return 0;
  if ((int)m_targets.size() >= MAX_FORWARD_TARGETS) return 0;
  auto target = MakeTarget();
  target->entry = entry;
  if (record) target->record = *record;
  // The row goes to the end of the list and the target to the end of the vector, which gives both
  // the same index.
  const int row = m_list.InsertItem(m_list.GetItemCount(), PasswordShown(0));
  m_list.SetItemText(row, kColumnAddress, entry.szAddress);
  m_list.SetItemText(row, kColumnPort, PortText(entry.wPort));
  m_list.SetItemText(row, kColumnStatus, "没有连接");
  m_targets.push_back(std::move(target));
  return 1;
}

// Reads the connection parameters for the download data class and cuts them down to port, address
// and user id. It works on local copies of the parameters and the common record, and the entry is
// left untouched when it returns FALSE.
BOOL CDataToSrv::PickTargetServer(ProxyEntry* entry) {
  if (CQvChildFrame* frame = GetActivePageFrame()) frame->ResetCommOptions();
  ConnectParams params{};
  SiteCommonRecord common = GetSiteCommonRecord();
  if (!CCommSiteSettings().FillConnectParams(&params, CDataDownload::DataClass(), &common)) return FALSE;
  // The entry is cleared first and each copy leaves out the last byte of its field, so both texts
  // end with a zero.
  memset(entry, 0, sizeof *entry);
  entry->wPort = params.wPort;
  memcpy(entry->szAddress, params.szAddress, sizeof entry->szAddress - 1);
  memcpy(entry->szUserId, params.szUserId, sizeof entry->szUserId - 1);
  return TRUE;
}

// On cancel the password is not written, so the caller's value stands.
BOOL CDataToSrv::AskPassword(const CString& caption, int* password) {
  CInputDialog input(this, caption, "请输入密码（数字）");
  input.m_bNumber = TRUE;
  if (input.DoModal() != IDOK) return FALSE;
  *password = atoi(input.m_strText);
  return TRUE;
}

// The message boxes of this dialog go through this virtual method, so a derived class can answer
// them without showing a window.
int CDataToSrv::Ask(LPCSTR text, LPCSTR caption, UINT type) { return MessageBox(text, caption, type); }

// A source server must be set unless m_bAllowNoSource waives it. The target is listed before its
// password is asked for, so cancelling the password box leaves the target in the list with
// password 0.
void CDataToSrv::OnAdd() {
  if (!m_bAllowNoSource && !m_pSource) {
    Ask("原始数据服务器为空...", "提示", MB_OK);
    return;
  }
  ProxyEntry entry{};
  if (!PickTargetServer(&entry)) return;
  // A target equal to the source would be sent the very answers it gave, so it is refused. The
  // test is dropped when working without a source is allowed.
  if (m_pSource && !m_bAllowNoSource && SameServer(*m_pSource, entry)) {
    Ask("使用了和源相同地址,请重新设置...", "提示", MB_OK);
    return;
  }
  if (!AddTarget(entry, nullptr)) return;
  CString caption;
  caption.Format("输入%s:%d密码", entry.szAddress, (int)entry.wPort);
  int password = 0;
  if (AskPassword(caption, &password)) {
    // AddTarget has just appended the target, so the last element and the last row are the new
    // ones.
    m_targets.back()->password = password;
    m_list.SetItemText((int)m_targets.size() - 1, kColumnPassword, PasswordShown(password));
  }
}

// Gives -1 when nothing is selected or the row has no target. ConnectTarget, DisconnectTarget and
// RemoveTarget take -1 as nothing to do, so the button handlers pass the result straight on.
int CDataToSrv::SelectedRow() {
  const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  return row >= 0 && row < (int)m_targets.size() ? row : -1;
}

// SendToTarget reads the password for each packet, so a new one counts from the next packet on,
// without reconnecting.
void CDataToSrv::OnChangePassword() {
  const int row = SelectedRow();
  if (row < 0) return;
  CString caption;
  caption.Format("更新%s:%d密码", m_targets[row]->entry.szAddress, (int)m_targets[row]->entry.wPort);
  int password = 0;
  if (!AskPassword(caption, &password)) return;
  m_targets[row]->password = password;
  m_list.SetItemText(row, kColumnPassword, PasswordShown(password));
}

// An index out of range gives 0, the same as a target without a password.
int CDataToSrv::GetTargetPassword(int index) const {
  return index >= 0 && index < (int)m_targets.size() ? m_targets[index]->password : 0;
}

CString CDataToSrv::GetRowText(int row, int column) { return m_list.GetItemText(row, column); }

// The one place that checks an index before a link is used: callers test for null instead of
// checking the range themselves. The link is the one for the download data class in the target's
// own manager.
CCommLink* CDataToSrv::TargetLink(int index) {
  if (index < 0 || index >= (int)m_targets.size()) return nullptr;
  return m_targets[index]->manager->GetSiteLink(CDataDownload::DataClass());
}

// Drops the present connection first, so this also serves as a reconnect. A target loaded from a
// configuration file has a port in its record and connects with the full record; one the operator
// picked has only its entry.
void CDataToSrv::ConnectTarget(int index) {
  CCommLink* link = TargetLink(index);
  if (!link) return;
  link->Disconnect();
  Target& target = *m_targets[index];
  // The target's own server, without touching the program's current servers.
  if (target.record.params.wPort)
    CopyServerToParams(&link->m_params, &target.record, &GetSiteCommonRecord());
  else
    CopyEntryToParams(&link->m_params, &target.entry);
  // Set after the copies above, which fill m_params, and before Connect uses them.
  link->m_params.wOptions |= 0x3000;
  link->Connect();
}

// Makes the same call as the target's destructor but keeps the target and its row, so
// ConnectTarget can start it again.
void CDataToSrv::DisconnectTarget(int index) {
  if (index < 0 || index >= (int)m_targets.size()) return;
  m_targets[index]->manager->Reconnect(-1, nullptr);
  SetRowStatus(index, "手动停止");
}

void CDataToSrv::OnConnectAll() {
  for (int i = 0; i < (int)m_targets.size(); ++i) ConnectTarget(i);
}

void CDataToSrv::OnConnect() { ConnectTarget(SelectedRow()); }

void CDataToSrv::OnDisconnectAll() {
  for (int i = 0; i < (int)m_targets.size(); ++i) DisconnectTarget(i);
}

void CDataToSrv::OnDisconnect() { DisconnectTarget(SelectedRow()); }

// Erasing the target closes its link. The row goes with it, because the later targets move down by
// one and their rows must do the same.
void CDataToSrv::RemoveTarget(int index) {
  if (index < 0 || index >= (int)m_targets.size()) return;
  m_targets.erase(m_targets.begin() + index);
  if (::IsWindow(m_list.m_hWnd)) m_list.DeleteItem(index);
}

void CDataToSrv::OnDelete() { RemoveTarget(SelectedRow()); }

// Clearing the vector runs each target's destructor, which stops its link. The list control is
// only touched while its window exists.
void CDataToSrv::DeleteTargets() {
  m_targets.clear();
  if (::IsWindow(m_list.m_hWnd)) m_list.DeleteAllItems();
}

void CDataToSrv::OnDeleteAll() { DeleteTargets(); }

void CDataToSrv::OnSaveConfig() { Ask("暂不支持保存", "提示", MB_OK); }

CString CDataToSrv::ChooseConfigFile() {
  const CString initial = GetSpecialPath(SF_SETTING) + "Communication.ini";
  CFileDialog dialog(TRUE, ".ini", initial, OFN_HIDEREADONLY, "Config Files(*.ini)|*.ini|All files(*.*)|*.*|", this);
  return dialog.DoModal() == IDOK ? dialog.GetPathName() : initial;
}

void CDataToSrv::OnLoadConfig() { LoadTargets(ChooseConfigFile()); }

// An empty name changes nothing. Otherwise the old targets are disconnected and dropped before the
// file is read, so an unreadable file leaves the list empty. Servers whose record cannot be read
// are skipped, and the full record is kept with the target for ConnectTarget.
int CDataToSrv::LoadTargets(const CString& file) {
  if (file.IsEmpty()) return -1;
  m_strConfigFile = file;
  DeleteTargets();
  CCommSiteSettings settings;
  const int commClass = CDataDownload::DataClass();
  CStringArray names;
  settings.ListClassServers(names, commClass, file);
  for (int i = 0; i < names.GetSize() && (int)m_targets.size() < MAX_FORWARD_TARGETS; ++i) {
    ServerRecord record{};
    if (!settings.ReadServerRecord(names[i], &record, commClass, file)) continue;
    ProxyEntry entry{};
    entry.wPort = record.params.wPort;
    memcpy(entry.szAddress, record.params.szAddress, sizeof entry.szAddress - 1);
    if (!AddTarget(entry, &record)) break;
  }
  return (int)m_targets.size();
}

// A target counts as connected only when its link exists, has a handle and reports a connection.
BOOL CDataToSrv::IsTargetConnected(int index) {
  CCommLink* link = TargetLink(index);
  return link && link->HasHandle() && link->IsConnected();
}

int CDataToSrv::CountConnected() {
  int connected = 0;
  for (int i = 0; i < (int)m_targets.size(); ++i) connected += IsTargetConnected(i) ? 1 : 0;
  return connected;
}

// Returns 1 or 0, not the number of bytes sent, so the sum over the targets tells how many took
// the answer.
int CDataToSrv::SendToTarget(int index, const BYTE* answer, int length, WORD operation) {
  CCommLink* link = TargetLink(index);
  if (!link) return 0;
  if (!IsTargetConnected(index)) {
    SetRowStatus(index, "没有连接！");
    return 0;
  }
  // Built anew for each target because the packet carries that target's own password.
  const std::vector<BYTE> packet = BuildForwardPacket(m_targets[index]->password, operation, answer, length);
  return link->SendData(packet.data(), (int)packet.size()) > 0 ? 1 : 0;
}

int CDataToSrv::SendToAllTargets(const BYTE* answer, int length, WORD operation) {
  int sent = 0;
  for (int i = 0; i < (int)m_targets.size(); ++i) sent += SendToTarget(i, answer, length, operation);
  return sent;
}

// Nothing is sent for a notice without data. A null operation goes out as 0.
int CDataToSrv::ForwardAnswer(const CommNotice* notice, const WORD* operation) {
  if (!notice || !notice->pData || notice->nReceived <= 0) return 0;
  return SendToAllTargets(notice->pData, notice->nReceived, operation ? *operation : 0);
}

// Ignores an index outside the list, so callers may pass one whose row does not exist.
void CDataToSrv::SetRowStatus(int index, const CString& text) {
  if (index >= 0 && index < m_list.GetItemCount()) m_list.SetItemText(index, kColumnStatus, text);
}

// Asks each manager in turn whether the handle is one of its links; the first match gives the row.
// -1 means that no listed target owns the link, as for a target removed in the meantime.
int CDataToSrv::FindTargetByLink(int handle) {
  for (int i = 0; i < (int)m_targets.size(); ++i)
    if (m_targets[i]->manager->FindLinkByHandle(handle)) return i;
  return -1;
}

CCommLink* CDataToSrv::FindLinkByHandle(int handle) {
  const int index = FindTargetByLink(handle);
  return index < 0 ? nullptr : m_targets[index]->manager->FindLinkByHandle(handle);
}

// Progress is shown only while the link is up: a stock code 600000 reads as \"正在补数据: 600000!\".
// Otherwise the row is set to the not connected text.
void CDataToSrv::ShowFillInText(int index, const CString& text) {
  if (!IsTargetConnected(index)) {
    SetRowStatus(index, "没有连接！");
    return;
  }
  CString shown;
  shown.Format("正在补数据: %s!", (LPCSTR)text);
  SetRowStatus(index, shown);
}

// The target's manager sees the notice first through RouteNotice. When it reports Done or hands
// nothing back, its result is returned as it is; the events it passes on are shown in the target's
// row or, for data, taken apart below.
LRESULT CDataToSrv::OnCommData(WPARAM wParam, LPARAM lParam) {
  const auto* notice = reinterpret_cast<const CommNotice*>(lParam);
  if (wParam != 0 || !notice) return 0;
  const int index = FindTargetByLink(notice->nSender);
  if (index < 0) return 0;
  CommNotice* routed = nullptr;
  LRESULT result = 0;
  if (m_targets[index]->manager->RouteNotice(wParam, lParam, &routed, &result) == CommNoticeRoute::Done || !routed)
    return result;
  switch (routed->nEvent) {
    case COMM_EVENT_CONNECTING:
      SetRowStatus(index, "正在尝试连接...");
      return 0;
    case COMM_EVENT_STATUS:
      SetRowStatus(index, "正在连接...");
      return 0;
    case COMM_EVENT_LOGGEDIN:
      SetRowStatus(index, "连接成功!");
      return 0;
    case COMM_EVENT_FAILED:
      SetRowStatus(index, routed->pszError && *routed->pszError ? CString("服务器无权访问：") + routed->pszError
                                                                : CString("不能够连接到服务器,请确认地址、端口是否正确！"));
      return 0;
    // The one event handled here that answers 1; the others return 0.
    case COMM_EVENT_PUMP:
      return 1;
    case COMM_EVENT_DATA:
      break;
    default:
      return 0;
  }
  // Only complete answers go further, and at least 16 bytes must be there before the type is read.
  if (routed->nStage != COMM_STAGE_COMPLETE || !routed->pData || routed->nReceived < 16) return 0;
  std::vector<BYTE> unpacked;
  const BYTE* answer = routed->pData;
  int length = routed->nReceived;
  // A packed answer is unpacked and its length checked again. From then on the answer points into
  // the local vector, so it is valid only until this method returns; OnTargetAnswer uses it within
  // the call.
  if (Field<WORD>(answer, 0) == 0x8001) {
    if (!UnpackCompressedAnswer(answer, length, unpacked) || unpacked.size() < 16) return 0;
    answer = unpacked.data();
    length = (int)unpacked.size();
  }
  OnTargetAnswer(answer, length, index);
  return 0;
}

// Sorts the reply by the type word at 0: a process list goes to a file, a server notice to a
// message box, and server data to the row's status. Each branch checks the length it needs before
// reading further fields, and replies that are too short or of another type are dropped.
void CDataToSrv::OnTargetAnswer(const BYTE* answer, int length, int index) {
  const WORD type = Field<WORD>(answer, 0);
  if (type == PACKET_PROCESS_LIST) {
    CString text;
    if (!FormatProcessList(answer, length, text)) return;
    CCommLink* link = TargetLink(index);
    CString address = link ? CString(link->m_params.szAddress, (int)strnlen(link->m_params.szAddress, 128)) : CString();
    address.Remove(' ');
    CString path;
    // The name starts with the target's row index, so removing an earlier target changes the file
    // that a later one writes.
    path.Format("%s%i.%s.srvProcessinfo", (LPCSTR)GetSpecialPath(SF_SETTING), index, (LPCSTR)address);
    WriteFileWhole(path, (LPCSTR)text, (size_t)text.GetLength());
    return;
  }
  if (type == PACKET_SERVER_NOTICE) {
    if (length < 20) return;
    // The text length is at 16 and the text starts at 20. The claimed length must fit into what
    // arrived: an answer of 50 bytes can carry at most 30 bytes of text.
    const int textLength = Field<int>(answer, 16);
    if (textLength >= 1 && textLength <= length - 20)
      Ask(CString(reinterpret_cast<const char*>(answer + 20), textLength), "提示", MB_OK);
    return;
  }
  if (type != PACKET_SERVER_DATA || length < 18) return;
  switch (Field<WORD>(answer, 16)) {
    case SERVER_ANSWER_CURRENT_BARS:
    case SERVER_ANSWER_HISTORY_BARS: {
      // The code takes up to six bytes from 10 on, just before the word at 16, so the 18 bytes
      // checked above cover it.
      const char* code = reinterpret_cast<const char*>(answer + 10);
      ShowFillInText(index, CString(code, (int)strnlen(code, 6)));
      return;
    }
    case SERVER_ANSWER_FILE:
      if (length >= SERVER_FILE_DATA_AT) {
        const char* name = reinterpret_cast<const char*>(answer + SERVER_FILE_NAME_AT);
        ShowFillInText(index, CString(name, (int)strnlen(name, SERVER_FILE_NAME_SIZE)));
      }
      return;
    case SERVER_ANSWER_FINISHED:
      ShowFillInText(index, "顺利完成");
      return;
    default:
      return;
  }
}

void CDataToSrv::OnOK() { DeleteTargets(); }

// DestroyWindow leads to PostNcDestroy, which deletes this object, so nothing may use a member
// after it.
void CDataToSrv::OnCancel() {
  DeleteTargets();
  DestroyWindow();
}

// The owner's slot is cleared only if it still points to this window, so a newer window stored
// there is kept. As the object deletes itself, it must have been created with new.
void CDataToSrv::PostNcDestroy() {
  if (m_ppOwner && *m_ppOwner == this) *m_ppOwner = nullptr;
  delete this;
}
