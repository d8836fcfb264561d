/*
 * Drives the dialog that downloads or deletes market data over a connection of its own. After
 * login OnCommData asks for the market list, which fills the tree; OnStart turns the checked
 * items, kind and dates into one request, and the answers return through OnCommData to
 * OnServerAnswer, which passes them to the file writers until the finishing answer. Tree items
 * point to records owned by m_marketRecords, and the start button's caption serves as the running
 * flag. Process-wide counters join dialogs on different threads, so the last to close can show or
 * close the main window.
 */
#include "download/DataDownload.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "chartbase/MainDataObject.h"
#include "download/DataDownloadThread.h"
#include "download/DataToSrv.h"
#include "foundation/ProgramPaths.h"
#include "foundation/WholeFileBatch.h"
#include "localdata/PacketField.h"
#include "foundation/RequesterIds.h"
#include "globals/Messages.h"
#include "localdata/Records.h"
#include "market/CommDataManager.h"
#include "market/CommLink.h"
#include "market/CommSiteSettings.h"
#include "market/MarketTable.h"
#include "market/PacketRoutines.h"
#include "market/StockFind.h"
#include "pageframe/FrameKeys.h"
#include "pageframe/QvChildFrame.h"
#include "win32/Dialogs.h"

namespace {

using platform::DialogItem;
using platform::DialogTemplate;

// One row of the kind list. The kind is kept as the combo box item's data, while op and period go
// into the request.
struct DownloadKind {
  int kind;
  const char* text;
  WORD op;
  DWORD period;
};
// The order here is the order on screen. The code tests kinds by range, MIN1 to DAY for downloads
// and DELETE_MIN1 to DELETE_DAY for deletions, so the constants' numeric order matters as well.
// The edit row has no op because it goes out through ModifyServerData, not OnStart.
const DownloadKind kKinds[] = {
    {DOWNLOAD_KIND_CURRENT_DAY, "当日数据(服务器使用)", SERVER_OP_CURRENT_DAY, 0},
    {DOWNLOAD_KIND_MIN1, "1分钟数据", SERVER_OP_DOWNLOAD, SERVER_PERIOD_MIN1},
    {DOWNLOAD_KIND_MIN5, "5分钟数据", SERVER_OP_DOWNLOAD, SERVER_PERIOD_MIN5},
    {DOWNLOAD_KIND_DAY, "日线", SERVER_OP_DOWNLOAD, SERVER_PERIOD_DAY},
    {DOWNLOAD_KIND_HISTORY_TREND, "历史分时(服务器使用)", SERVER_OP_DOWNLOAD, SERVER_PERIOD_TREND},
    {DOWNLOAD_KIND_SEPARATOR, "------------------------------------------------------", 0, 0},
    {DOWNLOAD_KIND_DELETE_MIN1, "删除1分钟数据(针对服务器)", SERVER_OP_DELETE, SERVER_PERIOD_MIN1},
    {DOWNLOAD_KIND_DELETE_MIN5, "删除5分钟数据(针对服务器)", SERVER_OP_DELETE, SERVER_PERIOD_MIN5},
    {DOWNLOAD_KIND_DELETE_DAY, "删除日线(针对服务器)", SERVER_OP_DELETE, SERVER_PERIOD_DAY},
    {DOWNLOAD_KIND_SEPARATOR, "------------------------------------------------------", 0, 0},
    {DOWNLOAD_KIND_EDIT_DAY, "修改服务器端日线数据", 0, 0},
};

// Returns null for a separator or an unknown kind, which makes OnStart stop and put the focus back
// on the list.
const DownloadKind* FindKind(int kind) {
  for (const DownloadKind& k : kKinds)
    if (k.kind == kind && kind != DOWNLOAD_KIND_SEPARATOR) return &k;
  return nullptr;
}

// Decides by number alone: a new kind numbered between MIN1 and DAY would be offered to ordinary
// users too.
bool IsOperatorKind(int kind) { return kind < DOWNLOAD_KIND_MIN1 || kind > DOWNLOAD_KIND_DAY; }

const char kDownloadCaptionNoServer[] = "数据下载/维护(通讯只要配置主服务器即可)";

// Each label stands right before its control, because the dialog manager moves the focus from a
// label's mnemonic to the next control. TVS_CHECKBOXES supplies the checks that OnStart reads.
const DialogItem kDownloadItems[] = {
    {WC_STATIC, -1, 7, 5, 80, 9, SS_LEFT, "&D下载内容"},
    {WC_TREEVIEW, IDC_DOWNLOAD_TREE, 7, 15, 150, 170,
     TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_CHECKBOXES | TVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, ""},
    {WC_STATIC, -1, 165, 5, 80, 9, SS_LEFT, "&T类型/操作"},
    {WC_COMBOBOX, IDC_DOWNLOAD_KIND, 165, 15, 158, 120, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, ""},
    {WC_STATIC, -1, 165, 36, 18, 9, SS_LEFT, "&S从"},
    {DATETIMEPICK_CLASS, IDC_DOWNLOAD_FROM, 185, 34, 138, 13, WS_TABSTOP, ""},
    {WC_STATIC, -1, 165, 53, 18, 9, SS_LEFT, "&E到"},
    {DATETIMEPICK_CLASS, IDC_DOWNLOAD_TO, 185, 51, 138, 13, WS_TABSTOP, ""},
    {WC_BUTTON, IDC_DOWNLOAD_FILL_ALL, 165, 69, 70, 10, BS_AUTOCHECKBOX | WS_TABSTOP, "全部补充"},
    {WC_STATIC, -1, 240, 69, 24, 9, SS_LEFT, "密码："},
    {WC_EDIT, IDC_DOWNLOAD_PASSWORD, 266, 67, 57, 13, ES_AUTOHSCROLL | ES_NUMBER | ES_PASSWORD | WS_BORDER | WS_TABSTOP, ""},
    {WC_BUTTON, IDC_DOWNLOAD_START, 165, 86, 76, 16, BS_DEFPUSHBUTTON | WS_TABSTOP, "&B开始"},
    {WC_BUTTON, IDC_DOWNLOAD_RECONNECT, 247, 86, 76, 16, WS_TABSTOP, "重新连接"},
    {WC_BUTTON, IDC_DOWNLOAD_COMM_SETTINGS, 165, 106, 76, 16, WS_TABSTOP, "通讯设置"},
    {WC_BUTTON, IDC_DOWNLOAD_ADD_STOCK, 247, 106, 76, 16, WS_TABSTOP, "添加商品"},
    {WC_BUTTON, IDC_DOWNLOAD_NEW, 165, 126, 76, 16, WS_TABSTOP, "新建下载"},
    {WC_BUTTON, IDC_DOWNLOAD_TOGGLE_MAIN, 247, 126, 76, 16, WS_TABSTOP, "隐藏背后窗口"},
    {WC_BUTTON, IDC_DOWNLOAD_DATA_PATH, 165, 146, 158, 16, WS_TABSTOP, "设置数据存放路径"},
    {WC_BUTTON, IDC_DOWNLOAD_AUTO_CLOSE, 165, 166, 158, 10, BS_AUTOCHECKBOX | WS_TABSTOP, "完成后自动关闭本窗口。"},
    {WC_BUTTON, IDC_DOWNLOAD_CLOSE_ALL, 165, 178, 158, 10, BS_AUTOCHECKBOX | WS_TABSTOP, "全部完成主程序关闭。"},
    {WC_STATIC, IDC_DOWNLOAD_STATUS, 7, 192, 316, 9, SS_LEFT | SS_ENDELLIPSIS, ""},
    {WC_STATIC, IDC_DOWNLOAD_STATUS2, 7, 203, 316, 9, SS_LEFT | SS_ENDELLIPSIS, ""},
    {PROGRESS_CLASS, IDC_DOWNLOAD_PROGRESS, 7, 214, 316, 10, WS_BORDER, ""},
};

// Registers the template on first use and returns its id, so the constructor can call it while
// passing arguments to the base class.
UINT RegisterDownloadTemplate() {
  if (!platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_DATA_DOWNLOAD))) {
    static const DialogTemplate templates[] = {
        {IDD_DATA_DOWNLOAD, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_SETFONT | DS_CENTER, 0, 0, 330, 230,
         kDownloadCaptionNoServer, kDownloadItems, (int)std::size(kDownloadItems), "宋体", 9},
    };
    platform::RegisterDialogTemplates(templates);
  }
  return IDD_DATA_DOWNLOAD;
}

// Process-wide: the open dialogs, the remembered "全部完成主程序关闭。" and whether a dialog hid the
// main window.
std::atomic<int> g_openDialogs{0};
// Holds 1 or 0. These are atomic because OnNewDownload gives further dialogs threads of their own.
std::atomic<int> g_closeAllState{0};
std::atomic<bool> g_mainHidden{false};

// A code that fills the whole field has no terminating zero, so the length is bounded by the
// field's size.
CString CodeText(const CodeInfo& code) { return CString(code.szCode, (int)strnlen(code.szCode, sizeof code.szCode)).Trim(); }

// Packs a date into decimal digits, so numbers compare in date order: 15 March 2024 gives
// 20240315.
int DateNumber(const CTime& t) { return t.GetYear() * 10000 + t.GetMonth() * 100 + t.GetDay(); }

}  // namespace

// Writes the years since 1990, month, day, hour and minute as two digits each: 15 March 2009,
// 09:30 gives 1903150930. A zero time gives 0.
int PackMinuteTime(const CTime& time) {
  if (time.GetTime() == 0) return 0;
  CString text;
  text.Format("%02d%02d%02d%02d%02d", time.GetYear() - 1990, time.GetMonth(), time.GetDay(), time.GetHour(),
              time.GetMinute());
  return atoi(text);
}

// Builds a request as a fixed head followed by 8 bytes per entry. The buffer is sized by
// SERVER_REQUEST_HEAD while entries are placed at sizeof head, so both must agree, and CodeInfo
// must stay 8 bytes long.
std::vector<BYTE> BuildServerDataRequest(DWORD requester, WORD op, DWORD period, int start, int end, int password,
                                         BOOL noFillIn, const std::vector<CodeInfo>& entries) {
  const int n = (int)entries.size();
  std::vector<BYTE> request((size_t)SERVER_REQUEST_HEAD + 8 * (size_t)n, 0);
  ServerDataRequest head{};
  head.wType = PACKET_SERVER_DATA;
  head.dwRequester = requester;
  // Three entries give 8; a list request carries 5 whatever the entries.
  head.wCount = (WORD)(op == SERVER_OP_LIST ? 5 : n + 5);
  head.wOperation = op;
  // A list request leaves the period, range, password and flags at zero.
  if (op != SERVER_OP_LIST) {
    head.dwPeriod = period;
    head.nStart = start;
    head.nEnd = end;
    head.nPassword = password;
    // Bit 1 is set for any request but a list, bit 0 when noFillIn is given, so the value is 2 or
    // 3.
    head.byFlags = (BYTE)((noFillIn ? 1 : 0) | 2);
    head.dwEntries = (DWORD)n;
    if (n > 0) memcpy(request.data() + sizeof head, entries.data(), 8 * (size_t)n);
  }
  memcpy(request.data(), &head, sizeof head);
  return request;
}

// Writes a change of one code's bars at fixed byte offsets. The buffer is zeroed first, so bytes
// that no field covers go out as zero.
std::vector<BYTE> BuildServerModifyRequest(DWORD requester, DWORD period, const CodeInfo& code, const KLineRecord* bars,
                                           int count) {
  // A null pointer or a count of zero or less sends no bars. A record takes 40 bytes, so two bars
  // make a request of 325 + 80 = 405 bytes.
  const size_t bytes = count > 0 && bars ? 40 * (size_t)count : 0;
  std::vector<BYTE> request(325 + bytes, 0);
  PutField<WORD>(request.data(), 0, PACKET_SERVER_DATA);
  PutField<DWORD>(request.data(), 4, requester);
  PutField<WORD>(request.data(), 16, 298);
  PutField<WORD>(request.data(), 20, SERVER_OP_MODIFY);
  PutField<DWORD>(request.data(), 22, period);
  PutField<CodeInfo>(request.data(), 46, code);
  // This is the length in bytes, not the number of bars; the bars follow directly at 308.
  PutField<DWORD>(request.data(), 304, (DWORD)bytes);
  if (bytes) memcpy(request.data() + 308, bars, bytes);
  return request;
}

// Reads the market list, in which the count stands at 22 and the entries start at 26. The list is
// cleared first, so a FALSE result leaves it empty.
BOOL ParseServerMarketList(const BYTE* answer, int received, std::vector<ServerMarketEntry>& markets) {
  markets.clear();
  if (!answer || received < 26) return FALSE;
  const DWORD count = Field<DWORD>(answer, 22);
  // The count comes from the network. It is limited first and then multiplied in 64 bits, so a
  // huge value can't wrap around and pass the length test.
  if (count > SERVER_MAX_ENTRIES || 26 + (long long)count * SERVER_LIST_ENTRY > received) return FALSE;
  for (DWORD i = 0; i < count; ++i) {
    const BYTE* entry = answer + 26 + i * SERVER_LIST_ENTRY;
    // The name follows the two bytes of the market type and may fill its 64 bytes without a
    // terminating zero.
    const char* name = reinterpret_cast<const char*>(entry + 2);
    markets.push_back({Field<WORD>(entry, 0), CString(name, (int)strnlen(name, 64))});
  }
  return TRUE;
}

IMPLEMENT_DYNAMIC(CDataDownload, CTevBaseDialog)

BEGIN_MESSAGE_MAP(CDataDownload, CTevBaseDialog)
  ON_BN_CLICKED(IDC_DOWNLOAD_START, OnStart)
  ON_CBN_SELCHANGE(IDC_DOWNLOAD_KIND, OnSelectKind)
  ON_BN_CLICKED(IDC_DOWNLOAD_FILL_ALL, OnFillAll)
  ON_BN_CLICKED(IDC_DOWNLOAD_CLOSE_ALL, OnCloseAllCheck)
  ON_BN_CLICKED(IDC_DOWNLOAD_DATA_PATH, OnSetDataPath)
  ON_BN_CLICKED(IDC_DOWNLOAD_COMM_SETTINGS, OnCommSettings)
  ON_BN_CLICKED(IDC_DOWNLOAD_RECONNECT, OnReconnect)
  ON_BN_CLICKED(IDC_DOWNLOAD_ADD_STOCK, OnAddStock)
  ON_BN_CLICKED(IDC_DOWNLOAD_NEW, OnNewDownload)
  ON_BN_CLICKED(IDC_DOWNLOAD_TOGGLE_MAIN, OnToggleMainWindow)
  ON_REGISTERED_MESSAGE(g_nMsgTevCommData, OnCommData)
  ON_REGISTERED_MESSAGE(g_nMsgCompileDragData, OnDropStock)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CDataDownload::CDataDownload(CWnd* parent) : CTevBaseDialog(RegisterDownloadTemplate(), parent) {
  // Counted from construction, not from the window's creation. m_bCounted notes that this dialog
  // still has to be taken off, which either OnCancel or the destructor does, never both.
  ++g_openDialogs;
  m_bCounted = TRUE;
}

CDataDownload::~CDataDownload() {
  // Finds nothing to free after OnCancel, which has already emptied the list.
  FreeMarketRecords();
  // A dialog that never reached its cancel still leaves the count.
  if (m_bCounted) --g_openDialogs;
}

int CDataDownload::OpenCount() { return g_openDialogs.load(); }

// A class outside QUOTES to OUTER falls back to QUOTES. The setting is read on each call, and the
// same result serves to add the site, connect it and find its link.
int CDataDownload::DataClass() {
  const int commClass = GetDataServerClass();
  return commClass >= COMM_CLASS_QUOTES && commClass <= COMM_CLASS_OUTER ? commClass : COMM_CLASS_QUOTES;
}

BOOL CDataDownload::CreateModeless(CWnd* parent) {
  if (!Create(IDD_DATA_DOWNLOAD, parent)) return FALSE;
  CWnd::ShowWindow(SW_SHOW);
  return TRUE;
}

// Prepares the controls before the connection, because connection notices write to the status
// lines and fill the tree.
BOOL CDataDownload::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  m_tree.SubclassDlgItem(IDC_DOWNLOAD_TREE, this);
  m_kinds.SubclassDlgItem(IDC_DOWNLOAD_KIND, this);
  m_from.SubclassDlgItem(IDC_DOWNLOAD_FROM, this);
  m_to.SubclassDlgItem(IDC_DOWNLOAD_TO, this);
  m_progress.SubclassDlgItem(IDC_DOWNLOAD_PROGRESS, this);
  const BOOL operatorMode = IsServerOperatorMode();
  int day = -1;
  for (const DownloadKind& k : kKinds) {
    if (!operatorMode && IsOperatorKind(k.kind)) continue;
    const int at = m_kinds.AddString(k.text);
    // List positions shift when operator rows are left out, so later code reads the kind from here
    // and not from the position.
    m_kinds.SetItemData(at, (DWORD_PTR)k.kind);
    // The position of the daily row depends on the rows shown, so it is noted while filling and
    // selected below.
    if (k.kind == DOWNLOAD_KIND_DAY) day = at;
  }
  m_kinds.SetCurSel(day);
  if (!operatorMode)
    if (CWnd* path = GetDlgItem(IDC_DOWNLOAD_DATA_PATH)) path->ShowWindow(SW_HIDE);
  CheckDlgButton(IDC_DOWNLOAD_CLOSE_ALL, g_closeAllState.load() ? BST_CHECKED : BST_UNCHECKED);
  // The range starts a year back and ends today.
  const CTime now = CTime::GetCurrentTime();
  // Limiting the day to 28 keeps the date valid in any month: from 29 February 2024 the range
  // starts on 28 February 2023.
  const CTime yearBack(now.GetYear() - 1, now.GetMonth(), std::min(now.GetDay(), 28), 0, 0, 0);
  m_from.SetTime(&yearBack);
  m_to.SetTime(&now);
  // Reads the selected kind, so it has to follow SetCurSel.
  EnableControls(TRUE);
  if (CWnd* toggle = GetDlgItem(IDC_DOWNLOAD_TOGGLE_MAIN)) {
    CWnd* main = GetDownloadMainWindow();
    toggle->SetWindowText(main && !main->IsWindowVisible() ? "显示背后窗口" : "隐藏背后窗口");
  }

  // The dialog's own connection: its notices come to this window on this thread.
  m_pManager = std::make_unique<CCommDataManager>();
  // Set ahead of CreateSites, since it concerns what happens on creation.
  m_pManager->SetTimersOnCreate(FALSE);
  m_pManager->CreateSites(m_hWnd, 0, TRUE, FALSE, TRUE, TRUE, TRUE, TRUE, FALSE, nullptr);
  // A data class other than QUOTES gets a site of its own, so that Connect and DataLink can find
  // one under that class.
  if (DataClass() != COMM_CLASS_QUOTES) m_pManager->AddSite(DataClass(), m_hWnd, GetLoginTypeOfClass(DataClass()), 0xFFFF, nullptr);
  // Must come before Connect, which builds the caption from m_server.
  LoadServerList(&m_server);
  Connect();
  m_strDownloadFolder = GetSpecialPath(SF_MODIFIED_DATA) + "时时数据路径\\";
  CreatePathFolders(m_strDownloadFolder, TRUE);
  return TRUE;
}

// Fills the entry from the configured data server. When the settings give no parameters it returns
// FALSE and leaves the entry as it was.
BOOL CDataDownload::LoadServerList(ProxyEntry* entry) {
  if (!entry) return FALSE;
  ConnectParams params{};
  CCommSiteSettings settings;
  SiteCommonRecord common = GetSiteCommonRecord();
  if (!settings.FillConnectParams(&params, DataClass(), &common)) return FALSE;
  memset(entry, 0, sizeof *entry);
  entry->wPort = params.wPort;
  memcpy(entry->szAddress, params.szAddress, sizeof entry->szAddress);
  // The copy takes the field's full size, so the last byte is set to zero to end a text that fills
  // it.
  entry->szAddress[sizeof entry->szAddress - 1] = 0;
  memcpy(entry->szUserId, params.szUserId, sizeof entry->szUserId);
  entry->szUserId[sizeof entry->szUserId - 1] = 0;
  return TRUE;
}

// Shows the server in the caption and asks the manager to connect. m_server is used for the
// caption only; the site is chosen by its class, so changing m_server alone does not change the
// connection.
void CDataDownload::Connect() {
  CString caption;
  caption.Format("从 %s:%i 下载", m_server.szAddress, (int)m_server.wPort);
  // Without a configured data server the caption keeps the dialog's own words, which tell the user
  // to configure the main server, rather than an empty address.
  if (m_server.szAddress[0] == 0) caption = kDownloadCaptionNoServer;
  SetWindowText(caption);
  if (m_pManager) m_pManager->ConnectSite(DataClass(), TRUE, 0, nullptr, 4096);
}

CCommLink* CDataDownload::DataLink() const { return m_pManager ? m_pManager->GetSiteLink(DataClass()) : nullptr; }

CString CDataDownload::GetAfterClosePath() const { return GetDownloadPaths().afterClose; }

void CDataDownload::ShowStatus(int line, const CString& text) {
  SetDlgItemText(line == 0 ? IDC_DOWNLOAD_STATUS : IDC_DOWNLOAD_STATUS2, text);
}

int CDataDownload::Ask(LPCSTR text, LPCSTR caption, UINT type) { return MessageBox(text, caption, type); }

void CDataDownload::Say(const CString& text) { Ask(text, "提示", MB_OK | MB_ICONINFORMATION); }

// The running state has no member of its own: it is read from the start button's caption. The text
// compared here must match the one in SetStartButton exactly, or a second press would start again
// instead of stopping.
BOOL CDataDownload::IsRunning() const {
  CString text;
  if (CWnd* start = GetDlgItem(IDC_DOWNLOAD_START)) start->GetWindowText(text);
  return text == "&S终止";
}

// Gives -1 when nothing is selected, which EnableControls tests for.
int CDataDownload::SelectedKind() const {
  const int at = m_kinds.GetCurSel();
  return at < 0 ? -1 : (int)m_kinds.GetItemData(at);
}

void CDataDownload::SetStartButton(BOOL running) { SetDlgItemText(IDC_DOWNLOAD_START, running ? "&S终止" : "&B开始"); }

// Ends a run early, at the user's wish or when the receiving side is lost. It closes the batch of
// files, resets the connection so that the server's remaining answers are dropped with it,
// connects again and gives the controls back.
void CDataDownload::StopRunning(LPCSTR status) {
  m_writes.reset();
  if (m_pManager) m_pManager->Reconnect(-1, nullptr);
  Connect();
  SetStartButton(FALSE);
  ShowStatus(0, status);
  ShowStatus(1, "");
  EnableControls(TRUE);
}

LRESULT CDataDownload::OnCommData(WPARAM wParam, LPARAM lParam) {
  CommNotice* notice = nullptr;
  LRESULT result = 0;
  if (!m_pManager) return 0;
  // The manager sees each notice first and may finish it alone, in which case its result is
  // returned unchanged.
  if (m_pManager->RouteNotice(wParam, lParam, &notice, &result) == CommNoticeRoute::Done || !notice) return result;
  switch (notice->nEvent) {
    case COMM_EVENT_CONNECTING:
      ShowStatus(0, "正在尝试连接...");
      return 0;
    case COMM_EVENT_FAILED:
      ShowStatus(0, notice->pszError && *notice->pszError ? CString("服务器无权访问，原因：") + notice->pszError
                                                          : CString("不能够连接到服务器,请确认地址、端口是否正确！"));
      return 0;
    case COMM_EVENT_STATUS:
      ShowStatus(0, "正在连接...");
      return 0;
    case COMM_EVENT_LOGGEDIN:
      // The list is requested only while the tree has no root, so a new login after a broken
      // connection keeps the user's checks.
      if (!m_hRoot) {
        ShowStatus(0, "请求可下载数据列表...");
        if (CCommLink* link = DataLink()) {
          const std::vector<BYTE> request =
              BuildServerDataRequest(GetRequesterId(this), SERVER_OP_LIST, 0, 0, 0, 0, FALSE, {});
          link->SendData(request.data(), (int)request.size());
        }
      }
      return 0;
    case COMM_EVENT_PUMP: {
      MSG msg;
      LONG idle = 0;
      CWinThread* thread = AfxGetThread();
      // Does idle work until a message arrives or OnIdle has nothing more to do.
      while (!::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE))
        if (!thread || !thread->OnIdle(idle++)) break;
      // PumpMessage would block on an empty queue, so it is called only when a message is waiting,
      // and then for one message.
      if (::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE) && thread) thread->PumpMessage();
      return 1;
    }
    case COMM_EVENT_DATA:
      break;
    default:
      return 0;
  }
  // A current-day download shows its progress in bytes: 300 of 1200 sets the bar to 25. The
  // product is taken in 64 bits because a large file times 100 overflows an int. Other notices go
  // as text to the second status line.
  if (m_wOperation == SERVER_OP_CURRENT_DAY && notice->pData && notice->nReceived >= 2 && notice->nTotal > 0) {
    const WORD type = Field<WORD>(notice->pData, 0);
    if (type >= 0x0100 && type <= 0x8FFF) m_progress.SetPos((int)((long long)notice->nReceived * 100 / notice->nTotal));
  } else {
    CString text;
    text.Format("%i / %i", notice->nReceived, notice->nTotal);
    ShowStatus(1, text);
  }
  // Notices of a partly received answer end here, after updating the progress.
  if (notice->nStage != COMM_STAGE_COMPLETE || !notice->pData || notice->nReceived < (int)sizeof(RequestHead)) return 0;
  // Forwarding comes before unpacking, so the receiving servers get the packet as it arrived.
  // Without a root the market list is still to come, and that answer is not forwarded. A result of
  // 0 stops the run; otherwise the answer is also handled here.
  if (m_hRoot && m_pForward) {
    if (m_wOperation == SERVER_OP_CURRENT_DAY) m_progress.SetPos(0);
    if (m_pForward->ForwardAnswer(notice, &m_wOperation) == 0) {
      StopRunning("接收端网络断开,需要确定网络。");
      return 0;
    }
  }
  // Answer may point into this buffer, so it has to live until OnServerAnswer returns.
  std::vector<BYTE> unpacked;
  const BYTE* answer = notice->pData;
  int length = notice->nReceived;
  if (Field<WORD>(answer, 0) == PACKET_COMPRESSED) {
    if (!UnpackCompressedAnswer(answer, length, unpacked) || unpacked.size() < sizeof(RequestHead)) return 0;
    answer = unpacked.data();
    length = (int)unpacked.size();
  }
  OnServerAnswer(answer, length);
  return 0;
}

// Handles one complete, unpacked answer. The first word gives its type, and data answers are then
// told apart by a sub-code.
void CDataDownload::OnServerAnswer(const BYTE* answer, int length) {
  if (!answer || length < (int)sizeof(RequestHead)) return;
  const WORD type = Field<WORD>(answer, 0);
  if (type == PACKET_SERVER_NOTICE) {
    if (length < 20) return;
    const int textLength = Field<int>(answer, 16);
    // The text starts at 20, and its stated length is used only if it fits in what was received.
    if (textLength >= 1 && textLength <= length - 20) Say(CString(reinterpret_cast<const char*>(answer + 20), textLength));
    return;
  }
  // Answers of other requesters (a forwarding window's, another dialog's) are not this dialog's.
  if (type != PACKET_SERVER_DATA || length < 18 || Field<DWORD>(answer, 4) != GetRequesterId(this)) return;
  const WORD subCode = Field<WORD>(answer, SERVER_ANSWER_SUBCODE_AT);
  switch (subCode) {
    case SERVER_ANSWER_MARKETS: {
      std::vector<ServerMarketEntry> markets;
      // A second list is ignored while the tree is filled, so markets are not entered twice.
      if (m_hRoot || !ParseServerMarketList(answer, length, markets)) return;
      m_hRoot = m_tree.InsertItem("所有品种");
      for (const ServerMarketEntry& market : markets) {
        // A new record has an empty code, which stands for the whole market in OnStart. The tree
        // item only points to it; m_marketRecords owns it.
        auto* record = new CodeInfo{};
        record->wMarketType = market.marketType;
        m_marketRecords.push_back(record);
        HTREEITEM item = m_tree.InsertItem(market.name, m_hRoot);
        m_tree.SetItemData(item, (DWORD_PTR)record);
      }
      m_tree.Expand(m_hRoot, TVE_EXPAND);
      ShowStatus(0, "");
      return;
    }
    case SERVER_ANSWER_CURRENT_BARS:
      m_progress.SetPos(m_nProgressCount++);
      WriteCurrentDayBars(this, answer, length);
      return;
    case SERVER_ANSWER_HISTORY_BARS:
      // The bar moves one step per answer, towards the number of stocks that OnStart counted.
      m_progress.SetPos(m_nProgressCount++);
      WriteHistoryBars(this, answer, length);
      return;
    case SERVER_ANSWER_DELETING:
      m_progress.SetPos(m_nProgressCount++);
      if (length >= 16) ShowStatus(0, "正在删除： " + CodeText(Field<CodeInfo>(answer, SERVER_ANSWER_CODE_AT)));
      return;
    case SERVER_ANSWER_FILE:
      m_progress.SetPos(0);
      SaveReceivedFile(this, answer, length);
      return;
    case SERVER_ANSWER_FINISHED: {
      // Closes the batch first, so the received files are on disk before CopyCurrentDayFiles reads
      // them.
      m_writes.reset();
      int copied = 0;
      const BOOL currentDay = m_wOperation == SERVER_OP_CURRENT_DAY;
      // When forwarding is on, the data has gone to the other servers and no local copy is made.
      if (currentDay && !m_pForward) {
        for (const CodeInfo& market : m_selectedMarkets)
          copied += CopyCurrentDayFiles(this, GetDownloadPaths().currentDay, market.wMarketType);
        ShowStatus(0, "复制文件完成,顺利完成。");
      }
      if (IsDlgButtonChecked(IDC_DOWNLOAD_AUTO_CLOSE)) {
        // OnCancel destroys the window, and PostNcDestroy then deletes this object, so nothing may
        // touch a member afterwards.
        OnCancel();
        return;
      }
      SetStartButton(FALSE);
      // If files were copied, the message about the copy stays on the status line.
      if (copied < 1) {
        ShowStatus(0, "顺利完成");
        ShowStatus(1, "");
      }
      // Fills the bar even if fewer answers came than were counted.
      m_progress.SetPos(currentDay ? 100 : m_nProgressTotal);
      EnableControls(TRUE);
      return;
    }
    default:
      return;
  }
}

// Reads the date pickers into the numbers the request needs: dates such as 20240315 for daily
// data, packed minute times for the rest. An end before the start is refused with a message and
// the focus returns to the first picker; a single day is accepted. Start and end are written even
// when FALSE is returned.
BOOL CDataDownload::ReadRange(int kind, int* start, int* end) {
  CTime from, to;
  m_from.GetTime(from);
  m_to.GetTime(to);
  const bool days = kind == DOWNLOAD_KIND_DAY || kind == DOWNLOAD_KIND_DELETE_DAY;
  if (days) {
    *start = DateNumber(from);
    *end = DateNumber(to);
  } else {
    *start = PackMinuteTime(from) / 10000 * 10000;
    *end = PackMinuteTime(to) / 10000 * 10000 + 2400;
  }
  if (*end < *start) {
    Ask("起始终止日期不对", "提示", MB_OK | MB_ICONEXCLAMATION);
    m_from.SetFocus();
    return FALSE;
  }
  return TRUE;
}

// Serves as both start and stop, since one button does both. The checks run from connection to
// kind, range, target and selection, and any that fails returns before the request is sent.
void CDataDownload::OnStart() {
  if (IsRunning()) {
    StopRunning("用户终止");
    return;
  }
  CCommLink* link = DataLink();
  if (!link) {
    ShowStatus(0, "没有连接服务器，请关闭重新打开!");
    return;
  }
  if (!link->IsConnected()) {
    ShowStatus(0, "没有连接服务器，请重新连接!");
    return;
  }
  m_progress.SetPos(0);
  const int kind = SelectedKind();
  const DownloadKind* row = FindKind(kind);
  if (!row) {
    m_kinds.SetFocus();
    return;
  }
  // Stays -1 to -1 when no range applies, as with "全部补充" checked or a current-day download.
  int start = -1, end = -1;
  const bool deleting = kind >= DOWNLOAD_KIND_DELETE_MIN1 && kind <= DOWNLOAD_KIND_DELETE_DAY;
  const bool ranged = kind >= DOWNLOAD_KIND_MIN1 && kind <= DOWNLOAD_KIND_DAY && !IsDlgButtonChecked(IDC_DOWNLOAD_FILL_ALL);
  if ((deleting || ranged) && !ReadRange(kind, &start, &end)) return;
  if (kind == DOWNLOAD_KIND_CURRENT_DAY) {
    // Current-day data needs a target, so the path dialog is offered when neither a folder nor a
    // forwarding window is set. That dialog can create m_pForward, which is why both are tested
    // again below.
    if (!m_pForward && GetDownloadPaths().currentDay.IsEmpty()) OnSetDataPath();
    if (m_pForward && m_pForward->CountConnected() == 0) {
      Ask("\"补数据到服务器\"没有连接！", "提示", MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    if (!m_pForward && GetDownloadPaths().currentDay.IsEmpty()) return;
  } else {
    m_dwPeriod = row->period;
  }
  // The edit kind passes FindKind but is no download, so it stops here.
  if (kind < DOWNLOAD_KIND_CURRENT_DAY || kind > DOWNLOAD_KIND_DELETE_DAY) return;
  m_wOperation = row->op;
  if (!m_hRoot) {
    ShowStatus(0, "没有选中要下载的项,同时确认是否连接到服务器!");
    m_tree.SetFocus();
    return;
  }
  m_selectedMarkets.clear();
  std::vector<CodeInfo> entries;
  for (HTREEITEM item = m_tree.GetChildItem(m_hRoot); item; item = m_tree.GetNextSiblingItem(item)) {
    const auto* record = reinterpret_cast<const CodeInfo*>(m_tree.GetItemData(item));
    if (!record || !m_tree.GetCheck(item)) continue;
    entries.push_back(*record);
    // An empty code marks a whole market. Those are remembered apart, because the finishing answer
    // copies the current-day files market by market.
    if (record->szCode[0] == 0) m_selectedMarkets.push_back(*record);
  }
  if (entries.empty()) {
    ShowStatus(0, "没有选中要下载的项!");
    m_tree.SetFocus();
    return;
  }
  // The second button, No, is the default, so pressing Enter by habit deletes nothing.
  if (deleting && Ask("您执行了删除服务器数据的操作，确认是否继续?", "提示", MB_YESNO | MB_ICONSTOP | MB_DEFBUTTON2) != IDYES)
    return;
  m_nStart = start;
  m_nEnd = end;
  CString password;
  GetDlgItemText(IDC_DOWNLOAD_PASSWORD, password);
  // An empty password field gives 0.
  m_nPassword = atoi(password);
  m_nProgressCount = 0;
  m_nProgressTotal = 0;
  for (const CodeInfo& entry : entries) {
    if (entry.szCode[0]) {
      ++m_nProgressTotal;
      continue;
    }
    // Clearing the low four bits gives the market whose list holds the stocks, so 0x1101 looks up
    // 0x1100. A market of 1500 stocks and two single stocks together count 1502; an unknown market
    // adds nothing.
    const CStockList* market = GetMarketList((WORD)(entry.wMarketType & 0xFFF0));
    m_nProgressTotal += market ? std::max(0, market->GetCount()) : 0;
  }
  m_progress.SetRange32(0, m_wOperation == SERVER_OP_CURRENT_DAY ? 100 : (m_nProgressTotal & 0xFFFF));
  m_progress.SetPos(0);
  const std::vector<BYTE> request =
      BuildServerDataRequest(GetRequesterId(this), m_wOperation, m_dwPeriod, start, end, m_nPassword, m_bNoFillIn, entries);
  link->SendData(request.data(), (int)request.size());
  // The download's files are each written whole and flushed to disk once, when it ends.
  m_writes = std::make_unique<CWholeFileBatch>(GetProgramDir());
  // From here IsRunning is true, and the next press of the button stops the download.
  SetStartButton(TRUE);
  EnableControls(FALSE);
  if (m_pForward && m_pForward->CountConnected() > 0) {
    ShowStatus(0, "正在向远程服务器更新数据。");
    ShowStatus(1, "");
  }
}

// Sets the controls for the selected kind and is called after each change of kind or running
// state.
void CDataDownload::EnableControls(BOOL enable) {
  for (UINT id : {IDC_DOWNLOAD_KIND, IDC_DOWNLOAD_TREE, IDC_DOWNLOAD_DATA_PATH, IDC_DOWNLOAD_FILL_ALL, IDC_DOWNLOAD_FROM,
                  IDC_DOWNLOAD_TO})
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(enable);
  const int kind = SelectedKind();
  if (kind < 0) return;
  auto set = [&](UINT id, BOOL on) {
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(on);
  };
  BOOL fillAll = FALSE, pickers = FALSE;
  // A deletion needs a date range, so "全部补充" is not offered for it.
  if (kind >= DOWNLOAD_KIND_DELETE_MIN1 && kind <= DOWNLOAD_KIND_DELETE_DAY) {
    pickers = TRUE;
  } else if (kind >= DOWNLOAD_KIND_MIN1 && kind <= DOWNLOAD_KIND_DAY) {
    fillAll = TRUE;
    // Filling in everything makes the dates meaningless, so the pickers follow the check box.
    pickers = !IsDlgButtonChecked(IDC_DOWNLOAD_FILL_ALL);
  }
  set(IDC_DOWNLOAD_FILL_ALL, fillAll);
  set(IDC_DOWNLOAD_FROM, pickers);
  set(IDC_DOWNLOAD_TO, pickers);
}

namespace {
// Null until SetServerBarEditor is called; until then choosing the edit row opens nothing.
ServerBarEditor g_serverBarEditor = nullptr;
}  // namespace

void SetServerBarEditor(ServerBarEditor editor) { g_serverBarEditor = editor; }

void CDataDownload::OnKindChange() {
  // The editor belongs to the settings dialogs; this dialog only sends its bars.
  const int kind = SelectedKind();
  // The editor gets this dialog, so it can send its result back through ModifyServerData.
  if (kind >= DOWNLOAD_KIND_EDIT_MIN1 && kind <= DOWNLOAD_KIND_EDIT_DAY && g_serverBarEditor) g_serverBarEditor(this, kind);
  EnableControls(TRUE);
}

// Changes only the pickers, by the same rule EnableControls applies to downloads.
void CDataDownload::OnFillAll() {
  const BOOL pickers = !IsDlgButtonChecked(IDC_DOWNLOAD_FILL_ALL);
  if (CWnd* from = GetDlgItem(IDC_DOWNLOAD_FROM)) from->EnableWindow(pickers);
  if (CWnd* to = GetDlgItem(IDC_DOWNLOAD_TO)) to->EnableWindow(pickers);
}

// Stored for the whole process: the next dialog opens with this setting, and the last one to close
// acts on it.
void CDataDownload::OnCloseAllCheck() { g_closeAllState = IsDlgButtonChecked(IDC_DOWNLOAD_CLOSE_ALL) ? 1 : 0; }

void CDataDownload::OnSetDataPath() {
  CDataDownPath dialog(this);
  // A reference to the shared paths, so they change for the other dialogs too, but not before OK
  // is pressed.
  DownloadPaths& paths = GetDownloadPaths();
  dialog.m_strCurrentDay = paths.currentDay;
  dialog.m_strAfterClose = paths.afterClose;
  dialog.m_nNoFillIn = m_bNoFillIn;
  dialog.m_nSunLinux = m_bSunLinux;
  dialog.m_nBigTrend = m_bBigTrend;
  // Starts cleared each time, so pressing OK without choosing forwarding again ends a forwarding
  // window that is open.
  dialog.m_nForward = 0;
  if (dialog.DoModal() != IDOK) return;
  paths.afterClose = dialog.m_strAfterClose;
  paths.currentDay = dialog.m_strCurrentDay;
  if (!paths.currentDay.IsEmpty()) {
    // File names are appended directly to the folder, so it must end in a backslash. An empty path
    // is left empty, which OnStart takes as not set.
    if (paths.currentDay.Right(1) != "\\") paths.currentDay += "\\";
    CreatePathFolders(paths.currentDay, TRUE);
  }
  if (m_pForward) {
    m_pForward->DestroyWindow();
    m_pForward = nullptr;
  }
  m_bNoFillIn = dialog.m_nNoFillIn;
  m_bSunLinux = dialog.m_nSunLinux;
  m_bBigTrend = dialog.m_nBigTrend;
  if (dialog.m_nForward) {
    m_pForward = new CDataToSrv(this, &m_pForward, IDD_DATA_TO_SRV);
    m_pForward->SetSourceServer(&m_server);
    CRect rect;
    m_pForward->GetWindowRect(rect);
    // Moves the window left by its width less 200: at left 400 and width 500 it goes to 100. The
    // size is kept.
    m_pForward->SetWindowPos(nullptr, rect.left - (rect.Width() - 200), rect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
}

// Drops the connection, lets the active page frame change the settings and reloads the server. It
// does not connect again; that is left to the reconnect button.
void CDataDownload::OnCommSettings() {
  if (m_pManager) m_pManager->Reconnect(-1, nullptr);
  if (CQvChildFrame* frame = GetActivePageFrame()) frame->ResetCommOptions();
  LoadServerList(&m_server);
}

// Starts over. Clearing m_hRoot makes the next login request the market list again, and the items
// go before the records they point to. The user's checks and added stocks are lost.
void CDataDownload::OnReconnect() {
  m_hRoot = nullptr;
  m_tree.DeleteAllItems();
  FreeMarketRecords();
  if (m_pManager) m_pManager->Reconnect(-1, nullptr);
  Connect();
  EnableControls(TRUE);
  SetStartButton(FALSE);
}

void CDataDownload::OnAddStock() {
  // Acts as if the user had typed 6 in the tree, since the wizard opens on a key message.
  MSG msg{m_tree.m_hWnd, WM_CHAR, '6', 0};
  OpenKeyboardWizardOnKey(this, &msg);
}

// The new dialog runs on a thread of its own and deletes itself when its window is gone.
void CDataDownload::OnNewDownload() { StartDataDownloadThread(new CDataDownload(nullptr)); }

void CDataDownload::OnToggleMainWindow() {
  CWnd* main = GetDownloadMainWindow();
  if (!main || !::IsWindow(main->m_hWnd)) return;
  const BOOL visible = main->IsWindowVisible();
  main->ShowWindow(visible ? SW_HIDE : SW_SHOW);
  // Remembers whether the window is hidden by a dialog, so the last dialog to close knows to show
  // it again.
  g_mainHidden = visible != FALSE;
  SetDlgItemText(IDC_DOWNLOAD_TOGGLE_MAIN, visible ? "显示背后窗口" : "隐藏背后窗口");
}

// Adds a stock to the tree as a checked item. It does nothing before the market list has come, for
// this dialog's own messages, for an unknown stock, or for one already listed.
LRESULT CDataDownload::OnDropStock(WPARAM wParam, LPARAM lParam) {
  if (!m_hRoot || wParam == (WPARAM)this || wParam == (WPARAM)m_hWnd || wParam == 515 || !lParam) return 0;
  const auto* scope = reinterpret_cast<const StockScope*>(lParam);
  CodeInfo code = scope->code;
  CStockInfo* stock = FindStockByCode(&code, FALSE);
  if (!stock) return 0;
  for (HTREEITEM item = m_tree.GetChildItem(m_hRoot); item; item = m_tree.GetNextSiblingItem(item)) {
    const auto* record = reinterpret_cast<const CodeInfo*>(m_tree.GetItemData(item));
    if (record && record->wMarketType == stock->m_code.wMarketType &&
        memcmp(record->szCode, stock->m_code.szCode, sizeof record->szCode) == 0)
      return 0;
  }
  // The record keeps its non-empty code, so OnStart treats it as a single stock and not as a
  // market.
  auto* record = new CodeInfo(stock->m_code);
  m_marketRecords.push_back(record);
  HTREEITEM item = m_tree.InsertItem(CodeText(stock->m_code), m_hRoot);
  m_tree.SetItemData(item, (DWORD_PTR)record);
  m_tree.SetCheck(item, TRUE);
  m_tree.Expand(m_hRoot, TVE_EXPAND);
  return 0;
}

BOOL CDataDownload::PreTranslateMessage(MSG* pMsg) {
  // A character typed in the tree opens the keyboard wizard. Space is left to the tree, where it
  // switches the check box.
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= 0x109 && pMsg->hwnd == m_tree.m_hWnd && pMsg->wParam != VK_SPACE &&
      pMsg->message == WM_CHAR && m_hRoot) {
    OpenKeyboardWizardOnKey(this, pMsg);
    return TRUE;
  }
  return CTevBaseDialog::PreTranslateMessage(pMsg);
}

// Sends changed bars after the user confirms. The result 1 means that the request was handed to
// the link, not that the server accepted it; no link, a refusal or another kind gives 0.
int CDataDownload::ModifyServerData(int kind, const CodeInfo& code, const KLineRecord* bars, int count) {
  CCommLink* link = DataLink();
  if (!link) {
    ShowStatus(0, "没有连接服务器，请关闭重新打开!");
    return 0;
  }
  if (Ask("您执行了修改服务器数据的操作，确认是否继续?", "提示", MB_YESNO | MB_ICONSTOP | MB_DEFBUTTON2) != IDYES) return 0;
  DWORD period;
  switch (kind) {
    case DOWNLOAD_KIND_EDIT_MIN1:
      period = SERVER_PERIOD_MIN1;
      break;
    case DOWNLOAD_KIND_EDIT_MIN5:
      period = SERVER_PERIOD_MIN5;
      break;
    case DOWNLOAD_KIND_EDIT_DAY:
      period = SERVER_PERIOD_DAY;
      break;
    default:
      return 0;
  }
  m_wOperation = SERVER_OP_MODIFY;
  const std::vector<BYTE> request = BuildServerModifyRequest(GetRequesterId(this), period, code, bars, count);
  link->SendData(request.data(), (int)request.size());
  return 1;
}

// Tree items keep these pointers as their data, so no item data may be read after this until the
// tree is filled again.
void CDataDownload::FreeMarketRecords() {
  for (CodeInfo* record : m_marketRecords) delete record;
  m_marketRecords.clear();
}

void CDataDownload::OnCancel() {
  // A second call must not lower the count again, and the destructor tests the same flag.
  if (m_bCounted) {
    m_bCounted = FALSE;
    // Takes the value from the atomic decrement itself, so when two dialogs close at once just one
    // of them sees 0.
    const int left = --g_openDialogs;
    CWnd* main = GetDownloadMainWindow();
    // A main window this dialog hid comes back: the program is never left without a window.
    if (left == 0 && g_mainHidden.exchange(false) && main && ::IsWindow(main->m_hWnd)) main->ShowWindow(SW_SHOW);
    // Posted, not sent, so this dialog can finish closing without waiting for the main window,
    // which may belong to another thread.
    if (left == 0 && g_closeAllState.load() && main && ::IsWindow(main->m_hWnd)) main->PostMessage(WM_CLOSE);
  }
  m_writes.reset();
  FreeMarketRecords();
  m_tree.DeleteAllItems();
  m_hRoot = nullptr;
  if (m_pManager) m_pManager->Reconnect(-1, nullptr);
  // Comes last, because the object deletes itself once its window is destroyed.
  DestroyWindow();
}

// Releases what depends on the window: first the forwarding window, then the connection, then the
// requester id by which answers were recognised.
void CDataDownload::OnDestroy() {
  if (m_pForward) {
    m_pForward->DestroyWindow();
    m_pForward = nullptr;
  }
  // The connection goes with the window, on the thread it was made on.
  m_pManager.reset();
  ReleaseRequesterId(this);
  CTevBaseDialog::OnDestroy();
  // The dialog is its thread's only window: the thread ends with it.
  if (dynamic_cast<CDataDownloadThread*>(AfxGetThread())) ::PostQuitMessage(0);
}

// The dialog deletes itself here, so it must be created with new and not used after its window has
// gone.
void CDataDownload::PostNcDestroy() {
  OnPostNcDestroy();
  delete this;
}
