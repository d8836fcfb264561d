/*
 * Turns the notices of the server connections into progress display, login state and stored data
 * for one page frame. A notice enters through OnCommData, where the manager picks its route;
 * OnCommNotice settles connection events itself and passes data on to DispatchCommAnswer. That
 * method takes complete answers only, unpacks or splits them, gives logins to OnServerIdentity and
 * runs most others through OnCommonAnswer before the frame's own DispatchAnswer. Progress is kept
 * per endpoint in m_progress, while the login values are shared by the whole process. Handlers
 * read raw bytes at fixed offsets, so length checks must stay ahead of the reads they cover.
 */
#include "market/QvChildFrameComm.h"

#include "foundation/IniAccess.h"
#include "foundation/MarketFilter.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RequesterIds.h"
#include "foundation/RunLog.h"
#include "market/AnswerFiles.h"
#include "market/ClassTables.h"
#include "market/CommIdle.h"
#include "market/CurrentFinance.h"
#include "market/ExRights.h"
#include "market/FloatingDataWindow.h"
#include "market/MarketFiles.h"
#include "market/MarketTable.h"
#include "market/MarketType.h"
#include "market/NegativeIndex.h"
#include "market/PacketRoutines.h"
#include "market/PageFrameState.h"
#include "globals/Messages.h"
#include "companions/RecvSend/PacketTypes.h"

namespace {

// Process-wide, so the latest quotes login wins whichever frame received it. The identity is
// stored for every quotes login, the flags only when LOGIN_FLAG_DONE is not set.
int g_quotesIdentity = 0;
int g_quotesLoginFlags = 0;
int g_hkDelay = 0;

int ReadInt32(const BYTE* p) {
  int value;
  memcpy(&value, p, 4);
  return value;
}

WORD ReadWord(const BYTE* p) {
  WORD value;
  memcpy(&value, p, 2);
  return value;
}

// The field may fill all its bytes without a closing zero; strnlen stops at size, so the text
// never runs into the next field.
CString FieldText(const BYTE* field, int size) {
  return CString((const char*)field, (int)strnlen((const char*)field, size));
}

const char kCommSiteSection[] = "站点公共信息";

}  // namespace

int GetQuotesServerIdentity() { return g_quotesIdentity; }
int GetQuotesLoginFlags() { return g_quotesLoginFlags; }
int GetHKDelay() { return g_hkDelay; }
void SetHKDelay(int delay) { g_hkDelay = delay; }

// The name is written even when the result is FALSE, so callers must go by the result. "abc.dat"
// with blanks around it passes trimmed; "a\b.dat", "c:x" and ".." are refused.
BOOL TakeServerFileName(const char* field, int size, CString& name) {
  name = CString(field, (int)strnlen(field, size));
  name.Trim();
  if (name.IsEmpty() || name == "." || name == "..") return FALSE;
  if (name.FindOneOf("\\/:") >= 0) return FALSE;
  return TRUE;
}

// The first parse collects the section's keys, then each value is looked up on its own. Keys are
// written one at a time, so entries of the file that the text does not name keep their values.
void ApplyServerIniSection(LPCSTR section, LPCSTR file, LPCSTR iniText, int length) {
  CStringArray keys;
  if (!ParseIniText(section, nullptr, nullptr, &keys, iniText, length)) return;
  for (int i = 0; i < keys.GetSize(); ++i) {
    CString value;
    ParseIniText(section, keys[i], &value, nullptr, iniText, length);
    WritePrivateProfileString(section, keys[i], value, file);
  }
}

namespace {
// Stands in when a frame passes no services, so m_services is never null and is called without a
// check.
CQvFrameServices g_noServices;
}

CQvChildFrameComm::CQvChildFrameComm(HWND frame, CCommDataManager* manager, CQvFrameServices* services)
    : m_fIndicator(0.0f),
      m_hFrame(frame),
      m_pManager(manager ? manager : &GetCommDataManager()),
      m_services(services ? services : &g_noServices) {}

// Answers still under way for the frame's requests name nobody once it is gone.
CQvChildFrameComm::~CQvChildFrameComm() { ReleaseRequesterId(this); }

CString CQvChildFrameComm::ServerPrefix(int sender) {
  CString prefix;
  prefix.Format("%s:", (LPCSTR)m_pManager->GetServerNameOfHandle(sender));
  return prefix;
}

LRESULT CQvChildFrameComm::OnCommData(WPARAM wParam, LPARAM lParam) {
  CommNotice* notice = nullptr;
  LRESULT result = 0;
  switch (m_pManager->RouteNotice(wParam, lParam, &notice, &result)) {
    case CommNoticeRoute::Done:
      break;
    case CommNoticeRoute::Comm:
      result = OnCommNotice(wParam, notice);
      break;
    case CommNoticeRoute::Info:
      result = OnInfoNotice(wParam, notice);
      break;
    // Both handlers see the same notice, the connection side first; their results are dropped and
    // 0 is returned.
    case CommNoticeRoute::Both:
      OnCommNotice(wParam, notice);
      OnInfoNotice(wParam, notice);
      result = 0;
      break;
  }
  // The handlers only change m_progress. This one call after every route is what brings the change
  // to the window.
  m_services->UpdateProgressWindow(m_progress);
  return result;
}

// The information site's notices go the page's road when its frame takes them; a sender without
// a link here had its notice handled already.
LRESULT CQvChildFrameComm::OnInfoNotice(WPARAM wParam, CommNotice* notice) {
  int commClass = 0;
  if (!notice || !m_services->TakesInfoNotices() || !m_pManager->FindLinkByHandle(notice->nSender, &commClass) ||
      commClass != COMM_CLASS_INFO)
    return 1;
  return OnCommNotice(wParam, notice);
}

void CQvChildFrameComm::SetConnectIndicator(float value) {
  m_fIndicator = value;
  m_services->OnConnectIndicator(value);
}

// Gives 0 without touching a connection when the class has no site or link, or when the site it
// depends on has a link that is not connected. A dependency of 0xFFFF stands for none. Otherwise
// the site's own link is dropped before ConnectSite opens it again.
int CQvChildFrameComm::ReconnectSiteByClass(int commClass, int, BOOL disconnectAll) {
  CommThreadData* site = m_pManager->FindSite((WORD)commClass);
  if (!site || !site->m_pLink) return 0;
  if (site->m_wDependency != 0xFFFF) {
    CommThreadData* dependency = m_pManager->FindSite(site->m_wDependency);
    if (dependency && dependency->m_pLink && !dependency->m_pLink->IsConnected()) return 0;
  }
  if (disconnectAll) m_pManager->Reconnect(-1, nullptr);
  site->m_pLink->Disconnect();
  return m_pManager->ConnectSite(commClass, TRUE, 0, nullptr, 0);
}

// Events return from inside the switch; only COMM_EVENT_DATA breaks out of it and reaches the
// answer code below. The site stays null for a sender the manager has no link for, so each use of
// it is guarded.
LRESULT CQvChildFrameComm::OnCommNotice(WPARAM wParam, CommNotice* notice) {
  if (wParam != 0 || !notice) return 0;
  CommThreadData* site = nullptr;
  m_pManager->FindLinkByHandle(notice->nSender, nullptr, &site);
  switch (notice->nEvent) {
    case COMM_EVENT_CONNECTING:
      if (m_pManager->IsClassReady(notice->nSender)) {
        m_progress.bExists = TRUE;
        m_progress.strStatus = ServerPrefix(notice->nSender) + "正在尝试连接...";
      }
      return 0;
    case COMM_EVENT_FAILED: {
      const CString name = m_pManager->GetServerNameOfHandle(notice->nSender);
      if (m_progress.bExists) {
        m_progress.fPosition = 1.0f;
        if (notice->pszError)
          m_progress.strStatus.Format("登陆失败,服务器%s:%s", (LPCSTR)name, notice->pszError);
        else
          m_progress.strStatus.Format("登陆失败,服务器%s:请查看网络", (LPCSTR)name);
        m_progress.fPosition = 0.0f;
      }
      SetConnectIndicator(-1.0f);
      if (site) {
        // A failure with a text is remembered on the site, and a later one without a text clears
        // it. A nonzero stage also prompts the user and turns reconnecting off for that login
        // value; DispatchCommAnswer turns it on again when a PACKET_SITE_TIMER answer arrives.
        if (notice->pszError) {
          site->m_strLastError = notice->pszError;
          if (notice->nStage) {
            m_services->ShowPrompt(site->m_strLastError);
            m_pManager->EnableReconnect(FALSE, notice->nValue, TRUE);
          }
          // The tip is shown once per request: the flag is cleared afterwards, so repeated
          // failures do not bring it up again. Its place is just inside the frame's lower right
          // corner.
          if (m_pManager->m_byStatusTip) {
            CString status;
            m_pManager->GetConnectStatusText(status);
            RECT frame{};
            if (m_hFrame) GetWindowRect(m_hFrame, &frame);
            m_services->ShowDataTip(frame.right - 5, frame.bottom - 18, "连接/断开", status);
            m_pManager->m_byStatusTip = 0;
          }
        } else if (!site->m_strLastError.IsEmpty()) {
          site->m_strLastError.Empty();
        }
      }
      return 0;
    }
    case COMM_EVENT_LOGGEDIN: {
      if (m_pManager->IsRelay()) {
        // A relay does not handle the login here but posts it to the frame, with the low 16 bits
        // of nValue in the high word of lParam: 0x0102 becomes 0x01020000.
        if (m_hFrame) PostMessage(m_hFrame, g_nMsgGetTevMain, g_nMsgGetTevMain + 103, (LPARAM)((notice->nValue & 0xFFFF) << 16));
        return 1;
      }
      // The login bytes come in pLogin, not pData, so a copy of the notice is dressed up as
      // complete data and OnServerIdentity can treat both ways in alike. nReceived is kept from
      // the event and serves as the length there.
      CommNotice login = *notice;
      login.nEvent = COMM_EVENT_DATA;
      login.nStage = COMM_STAGE_COMPLETE;
      login.pData = const_cast<BYTE*>(notice->pLogin);
      return OnServerIdentity(&login);
    }
    case COMM_EVENT_CLOSED:
      SetConnectIndicator(-1.0f);
      return 0;
    case COMM_EVENT_CLOSEPAGE:
      if (m_hFrame) DestroyWindow(m_hFrame);
      return 0;
    case COMM_EVENT_STATUS:
      if (site && site->m_byProgress && m_progress.bExists && notice->pszStatus) m_progress.strMessage = notice->pszStatus;
      return 0;
    case COMM_EVENT_PUMP:
      return PumpIdleThenOneMessage();
    case COMM_EVENT_DATA:
      break;
    default:
      return 0;
  }
  // Answer data.
  const BOOL local = m_services->IsLocalDiskSender(notice->nSender);
  // A notice without data or with fewer than two bytes keeps type 0, which is outside the range
  // below, so it moves no progress.
  WORD type = 0;
  if (notice->pData && notice->nReceived >= 2) type = ReadWord(notice->pData);
  // Partial notices pass here too, which is what makes progress move: 512 of 2048 bytes give 0.25.
  // The test of nTotal keeps the division from a zero total. The floating window gets the notice
  // as it arrived, before any unpacking.
  if (!local && type >= 0x0100 && type <= 0x8FFF && notice->nTotal != 0) {
    if (HWND floating = GetFloatingDataWindow()) {
      SendMessage(floating, g_nMsgTevCommData, 0, (LPARAM)notice);
    }
    const float progress = (float)notice->nReceived / (float)notice->nTotal;
    if (m_progress.bExists && type != PACKET_INDEX_QUOTES) {
      // While answers are being watched, quote packets of 512 bytes or less leave the bar alone,
      // so small pushes do not make it jump.
      if (!(type == PACKET_QUOTES && notice->nTotal <= 512 && m_progress.bWatchAnswers)) m_progress.fPosition = progress;
    } else {
      SetConnectIndicator(progress);
    }
  }
  DispatchCommAnswer(notice);
  return 0;
}

// Also calls itself for the parts of a bundle, so every part goes through the same checks as an
// answer of its own. Partial notices end at the first line.
void CQvChildFrameComm::DispatchCommAnswer(CommNotice* notice) {
  if (!notice || notice->nStage != COMM_STAGE_COMPLETE || !notice->pData) return;
  // What a receiver may read is what arrived.
  const int received = notice->nReceived;
  if (received < 2) return;
  WORD type = ReadWord(notice->pData);
  if (m_progress.bExists && !m_progress.bWatchAnswers) {
    m_progress.strStatus = ServerPrefix(notice->nSender) + "初始化传输完成";
    // Assigning a fresh state sets bExists back to FALSE and so ends the progress display. It is
    // held back for index quotes, while FindDisconnectedFlagged still names a link, and in mode
    // 999.
    if (type != PACKET_INDEX_QUOTES && m_pManager->FindDisconnectedFlagged() == -1 && m_progress.nMode != 999)
      m_progress = CommProgressState();
  }
  if (type < 0x0100 || type > 0x8FFF) return;

  // After unpacking, own.pData points into this vector, so it must live until the last receiver
  // below has returned. Working on a copy leaves the caller's notice unchanged.
  std::vector<BYTE> unpacked;
  CommNotice own = *notice;
  if (type == PACKET_COMPRESSED) {
    if (!UnpackCompressedAnswer(notice->pData, received, unpacked)) return;
    own.pData = unpacked.data();
    own.nTotal = own.nReceived = (int)unpacked.size();
    if (own.nReceived < 2) return;
    // The type is read again because the packed answer's own type only said that it was
    // compressed; the range test must hold for the inner one as well.
    type = ReadWord(own.pData);
    if (type < 0x0100 || type > 0x8FFF) return;
  }
  CommNotice* n = &own;
  // Handlers further on read the bytes as a RequestHead, so anything shorter stops here, after
  // unpacking and not before.
  if (n->nReceived < (int)sizeof(RequestHead)) {
    WriteRunLog("answer shorter than its head dropped");
    return;
  }
  if (type == PACKET_SITE_TIMER) {
    // The login type at 16 needs 18 bytes. If it belongs to no known class, the answer is not
    // consumed and goes on like an ordinary one.
    const WORD login = n->nReceived >= 18 ? ReadWord(n->pData + 16) : 0;
    if (GetClassOfLoginType(login)) {
      m_pManager->EnableReconnect(TRUE, login, TRUE);
      return;
    }
  }
  if (type == PACKET_BUNDLE) {
    for (const AnswerPart& part : SplitBundleAnswer(n->pData, n->nReceived)) {
      CommNotice piece = *n;
      piece.nStage = COMM_STAGE_COMPLETE;
      piece.pszError = nullptr;
      piece.nTotal = piece.nReceived = part.nLength;
      piece.pData = part.pData;
      DispatchCommAnswer(&piece);
    }
    return;
  }
  if (type == LOGIN_QUOTES || type == LOGIN_HONGKONG || type == LOGIN_FUTURES || type == LOGIN_FOREX ||
      type == LOGIN_OUTER) {
    OnServerIdentity(n);
    return;
  }
  // These three types skip both the common handling and the local store and go straight to the
  // frame. For the others, storing is also left out when the sender is the local disk or the type
  // is in the list.
  if (type != 259 && type != 260 && type != 270) {
    OnCommonAnswer(n, n->nReceived, n->nSender);
    static const WORD notStored[] = {0x0C0A, 0x010F, 0x0403, 0x0A01, 0x0A02, 0x0A03, 0x0A04, 0x0A09};
    BOOL store = !m_services->IsLocalDiskSender(n->nSender);
    for (WORD t : notStored) store = store && t != type;
    if (store) m_services->StoreAnswerLocally(n);
  }
  // A refreshed list file of the negative-index texts is read again on its market's next load.
  if (type == PACKET_FILE && n->nReceived > 224)
    MarkNegativeIndexFileReceived(LastPathPart(FieldText(n->pData + 224, std::min(192, n->nReceived - 224))));
  m_services->DispatchAnswer(n);
}

// Reached from the logged-in event as well as from DispatchCommAnswer. The first way does no
// unpacking, which is why a compressed answer is opened here again.
int CQvChildFrameComm::OnServerIdentity(CommNotice* notice) {
  if (!notice || !notice->pData) return 0;
  std::vector<BYTE> unpacked;
  const BYTE* answer = notice->pData;
  int length = notice->nReceived;
  if (length >= 2 && ReadWord(answer) == PACKET_COMPRESSED) {
    if (!UnpackCompressedAnswer(answer, length, unpacked)) return 0;
    answer = unpacked.data();
    length = (int)unpacked.size();
  }
  if (length < (int)sizeof(LoginAnswerHead)) {
    WriteRunLog("login answer shorter than its head dropped");
    return 0;
  }
  LoginAnswerHead head;
  memcpy(&head, answer, sizeof head);
  if (head.wLoginKind == LOGIN_QUOTES) g_quotesIdentity = head.nIdentity;
  CommThreadData* site = nullptr;
  int commClass = 0;
  if (CCommLink* link = m_pManager->FindLinkByHandle(notice->nSender, &commClass, &site)) {
    link->m_params.wIdentity = (WORD)head.nIdentity;
    const CString name = FieldText((const BYTE*)link->m_params.szName, 128);
    if (!name.IsEmpty())
      WriteProfileInt("服务器标识", name, head.nIdentity, GetAppProfilePath());
  }
  // From here on the login is still in progress. An answer with the done flag has updated the
  // identity but leaves login flags, delay and class state as they were.
  if (head.wLoginFlags & LOGIN_FLAG_DONE) return 1;
  if (head.wLoginKind == LOGIN_QUOTES) g_quotesLoginFlags = head.wLoginFlags;
  // The delay is ten times the figure in the answer: 15 gives 150. A set flag with a figure of
  // zero or less gives 1, so a nonzero value still marks a delay; without the flag it is 0.
  if (head.wType == LOGIN_HONGKONG)
    g_hkDelay = (head.wLoginFlags & LOGIN_FLAG_HKDELAY) ? (head.chHKDelay > 0 ? head.chHKDelay * 10 : 1) : 0;
  if (site) {
    site->m_wLoginFlags = head.wLoginFlags;
    SetClassState(commClass, head.wLoginFlags);
  }
  // A zero or positive nConfig announces a configuration, and the message behind the head is then
  // not shown. Otherwise the message is shown only if it fits in the bytes after the head.
  const BOOL configFollows = head.nConfig >= 0;
  StartInfoConfig(notice, answer, length, head.wLoginKind == LOGIN_QUOTES, configFollows, head.wType);
  if (configFollows) {
    ReadHyperStatusOptions(notice);
  } else if (head.nMessageLength > 0) {
    if (head.nMessageLength <= length - (int)sizeof head)
      m_services->ShowPrompt(CString((const char*)answer + sizeof head, head.nMessageLength));
    else
      WriteRunLog("login answer: message longer than the answer");
  }
  return 0;
}

void CQvChildFrameComm::OnCommonAnswer(CommNotice* notice, int received, int sender) {
  if (!notice || notice->nStage != COMM_STAGE_COMPLETE || !notice->pData) return;
  const BYTE* answer = notice->pData;
  if (received < (int)sizeof(RequestHead)) return;
  const RequestHead* head = reinterpret_cast<const RequestHead*>(answer);
  switch (head->wType) {
    case PACKET_STOCK_POOL:
      // Sector files are taken only for this one requester number; the same type under another
      // number is ignored here.
      if (head->dwRequester == 27190) SaveServerBlockFiles(answer, received);
      break;
    case PACKET_FUNCTION_FILE:
      SaveFunctionFile(answer, received);
      break;
    case PACKET_SERVER_CONFIG:
      ApplyServerConfig(answer, received);
      // The server's settings may announce the types it answers by type data.
      LoadKnownMarketTypes();
      break;
    case PACKET_FILE: {
      int length = 0;
      const BYTE* body = WholeFileBody(answer, received, length);
      // The body test comes first, so the name is not looked at when WholeFileBody refused the
      // answer. Other file names are left to the frame's DispatchAnswer.
      if (body && LastPathPart(FieldText(answer + 224, 192)).CompareNoCase("hkstatic.dat") == 0)
        WriteFileBytes(GetSpecialPath(SF_SETTING) + "hkstatic.dat", body, length);
      break;
    }
    case 0x0811:
    case 0x0813: {
      int length = 0;
      const BYTE* body = WholeFileBody(answer, received, length);
      // The loaders take a path, so the body is saved to a file first. The update date is set only
      // when loading gave a positive result.
      const CString temp = body ? SaveAnswerFile(body, length, "") : CString();
      if (temp.IsEmpty()) break;
      if (head->wType == 0x0811 ? LoadCurrentFinance(temp) > 0 : LoadExRights(temp) > 0)
        SetLastUpdated(head->wType == 0x0811 ? "curfinance.fin" : "exright.dat", GetShanghaiTradingDate());
      break;
    }
    case PACKET_FINANCE_UPDATE:
      ApplyFinanceIncrements(answer, received);
      break;
    case 0x0803:
      ApplyExRightsIncrements(answer, received);
      break;
    case 0x0C0A:
    case 0x0D04:
      ForwardServiceAnswer(notice);
      OnServiceAnswer(notice, sender);
      break;
    case 0x010C: {
      // The text starts at 24 and need not end in a zero; the arrived length limits it.
      if (received <= 24) break;
      const CString text((const char*)answer + 24, (int)strnlen((const char*)answer + 24, received - 24));
      if (!text.IsEmpty()) m_services->ShowTextMessage(text);
      break;
    }
    default:
      OnServerPushAnswer(notice, received);
      break;
  }
}

void CQvChildFrameComm::ApplyFinanceIncrements(const BYTE* answer, int received) {
  if (received < 20) return;
  SHORT count;
  memcpy(&count, answer + 16, 2);
  // Each record takes 168 bytes after the 20-byte head. With 524 bytes received 3 fit, so a count
  // of 5 becomes 3. A negative count makes the loop run zero times.
  const int fit = (received - 20) / 168;
  if (count > fit) {
    WriteRunLog("finance increments: count past the answer");
    count = (SHORT)fit;
  }
  for (int i = 0; i < count; ++i) {
    const BYTE* record = answer + 20 + i * 168;
    CodeInfo code;
    memcpy(&code, record, sizeof code);
    // A known stock's record is overwritten in place, so pointers to it stay good. A new one
    // belongs to the table once AddCurrentFinance accepts it and is deleted here if it does not.
    if (CurrentFinance* known = FindFinanceRecord(&code)) {
      memcpy(known, record + 8, sizeof *known);
      continue;
    }
    auto* value = new CurrentFinance;
    memcpy(value, record + 8, sizeof *value);
    if (!AddCurrentFinance(GetCodeText(&code), value)) delete value;
  }
  SetLastUpdated("curfinance.fin", GetShanghaiTradingDate());
  LoadCurrentFinance(GetSpecialPath(SF_SETTING) + "curfinance.fin");
}

// Groups of a code head and its events, each group ended by -1; a -1 head ends the list. A group
// or event that runs past the received bytes ends the walk.
void CQvChildFrameComm::ApplyExRightsIncrements(const BYTE* answer, int received) {
  if (received < 20) return;
  const int listLength = ReadInt32(answer + 16);
  // The stated list length is used only when it fits: with 100 bytes received, 60 ends the walk at
  // 80, while 90 or a negative value makes it end at 100.
  const int end = listLength < 0 || listLength > received - 20 ? received : 20 + listLength;
  int pos = 20;
  bool cut = false;
  while (!cut && pos + 4 <= end && ReadInt32(answer + pos) != -1) {
    if (pos + 16 > end) {
      cut = true;
      break;
    }
    CodeInfo code;
    memcpy(&code, answer + pos, sizeof code);
    pos += 16;
    CExRightsList* list = GetExRightsList(&code);
    for (;;) {
      if (pos + 4 > end) {
        cut = true;
        break;
      }
      // The same -1 means two things: here it closes the group, while at the start of a group it
      // ends the list. pos must step over it so the outer loop sees the next code.
      if (ReadInt32(answer + pos) == -1) {
        pos += 4;
        break;
      }
      if (pos + 20 > end) {
        cut = true;
        break;
      }
      int date;
      float a, b, c, d;
      memcpy(&date, answer + pos, 4);
      memcpy(&a, answer + pos + 4, 4);
      memcpy(&b, answer + pos + 8, 4);
      memcpy(&c, answer + pos + 12, 4);
      memcpy(&d, answer + pos + 16, 4);
      pos += 20;
      // pos has already moved past the event, so a code without a list is skipped without losing
      // the place of the following groups.
      if (!list) continue;
      auto* item = new ExRightsItem;
      item->byKind = 1;
      item->nDay = date;
      // With a = 0.1, b = 0.2, c = 5 and d = 0.3 the factor is 1.3 and the cash term 5 * 0.2 - 0.3
      // = 0.7. A factor of exactly zero is stored as 1.
      const float factor = 1 + a + b;
      item->fFactor = factor == 0 ? 1.0f : factor;
      item->fCashTerm = c * b - d;
      item->fBonus = a;
      item->fRights = b;
      item->fPrice = c;
      item->fCash = d;
      list->Add(item);
    }
  }
  if (cut) WriteRunLog("ex-rights increments: a group runs past the answer");
  SetLastUpdated("exright.dat", GetShanghaiTradingDate());
  LoadExRights(GetSpecialPath(SF_SETTING) + "default.PWR");
}

void CQvChildFrameComm::ForwardServiceAnswer(CommNotice* notice) {
  HWND window = m_services->GetServiceWindow();
  if (!window || !notice || notice->nStage != COMM_STAGE_COMPLETE || notice->nReceived < 20) return;
  const int length = ReadInt32(notice->pData + 16);
  if (length < 0 || length > notice->nReceived - 20) {
    WriteRunLog("service answer: length past the answer");
    return;
  }
  // The block is two ints, 35 and the full size, followed by the payload: 100 bytes of payload
  // make 108, also given in wParam. SendMessage returns only after the window is done, so the
  // local buffer lives long enough.
  std::vector<BYTE> copy(8 + length);
  const int head[2] = {35, length + 8};
  memcpy(copy.data(), head, 8);
  memcpy(copy.data() + 8, notice->pData + 20, length);
  SendMessage(window, g_nMsgKormapx, (WPARAM)(length + 8), (LPARAM)copy.data());
}

// The name takes 32 bytes at 16, the size stands at 48 and the content starts at 52. The frame
// hears of the file only after it was written.
void CQvChildFrameComm::SaveServerBlockFiles(const BYTE* answer, int length) {
  if (length < 52) return;
  const int size = ReadInt32(answer + 48);
  if (size < 0 || size > length - 52) {
    WriteRunLog("sector file answer: length past the answer");
    return;
  }
  CString name;
  if (!TakeServerFileName((const char*)answer + 16, 32, name)) {
    WriteRunLog("sector file answer: name refused");
    return;
  }
  if (WriteFileBytes(GetSpecialPath(SF_BLOCK) + name + ".BLK", answer + 52, size)) m_services->OnSectorFileSaved(name);
}

// Received files are stored for the user's own import; nothing downloaded is run or loaded here.
void CQvChildFrameComm::SaveFunctionFile(const BYTE* answer, int length) {
  if (length < 284) return;
  const int n = ReadInt32(answer + 280);
  if (n < 0 || n > length - 284) {
    WriteRunLog("function file answer: length past the answer");
    return;
  }
  CString name;
  if (!TakeServerFileName((const char*)answer + 24, 256, name)) {
    WriteRunLog("function file answer: name refused");
    return;
  }
  const CString path = GetSpecialPath(SF_EXTERNDLL) + name;
  const BYTE* data = answer + 284;
  // A .fun file is stored as received. Other names get the framed layout built below.
  if (name.GetLength() > 4 && name.Right(4).CompareNoCase(".fun") == 0) {
    WriteFileBytes(path, data, n);
    return;
  }
  // The data is cut in two: n = 1001 gives 500 and 501 bytes. The file is a length and half, 285
  // bytes, the other length and half, and 285 bytes again, so n + 578 in all.
  const int h = n / 2;
  // Zeroed because an answer of exactly 284 bytes fills one byte less than the block holds.
  BYTE block[285] = {0};
  memcpy(block, answer, std::min(length, 285));
  std::vector<BYTE> out;
  auto put = [&out](const void* p, size_t size) {
    out.insert(out.end(), (const BYTE*)p, (const BYTE*)p + size);
  };
  put(&h, 4);
  put(data, h);
  BYTE mixed[285];
  memcpy(mixed, block, 285);
  // The first 285-byte block carries the first 256 data bytes from 24 on, the last block the
  // answer's own head. With 256 bytes of data or fewer the two are equal.
  if (n > 256) memcpy(mixed + 24, data, 256);
  put(mixed, 285);
  const int rest = n - h;
  put(&rest, 4);
  put(data + h, rest);
  put(block, 285);
  WriteFileBytes(path, out.data(), (int)out.size());
}

// The target is the named ini file in the settings folder: only its file name is taken.
void CQvChildFrameComm::ApplyServerConfig(const BYTE* answer, int length) {
  if (length < 280) return;
  const int textLength = ReadInt32(answer + 276);
  if (textLength < 0 || textLength > length - 280) {
    WriteRunLog("configuration answer: length past the answer");
    return;
  }
  CString name = LastPathPart(FieldText(answer + 20, 256));
  CString checked;
  if (!TakeServerFileName(name, name.GetLength(), checked)) {
    WriteRunLog("configuration answer: name refused");
    return;
  }
  const CString target = GetSpecialPath(SF_SETTING) + checked;
  const char* text = (const char*)answer + 280;
  CString version, forced;
  ParseIniText(kCommSiteSection, "当前版本号", &version, nullptr, text, textLength);
  ParseIniText(kCommSiteSection, "强制使用服务器配置", &forced, nullptr, text, textLength);
  CStringArray received;
  ParseIniText(nullptr, nullptr, nullptr, &received, text, textLength);
  if (!forced.IsEmpty() && atoi(forced) != 0) {
    const CString backup = target + "Bak";
    // MoveFile does not replace an existing file, so an old backup must go first. If writing the
    // new text fails, the half-written target is removed and the backup moved back.
    DeleteFile(backup);
    const BOOL hadFile = MoveFile(target, backup);
    if (!WriteFileBytes(target, text, textLength) && hadFile) {
      DeleteFile(target);
      MoveFile(backup, target);
    }
    return;
  }
  WritePrivateProfileString(kCommSiteSection, "当前版本号", version, target);
  CStringArray existing;
  ReadProfileSectionKeys(nullptr, existing, target);
  for (int i = 0; i < existing.GetSize(); ++i) {
    if (existing[i] == kCommSiteSection) continue;
    for (int j = 0; j < received.GetSize(); ++j) {
      if (received[j] == existing[i]) {
        ApplyServerIniSection(received[j], target, text, textLength);
        received.RemoveAt(j);
        // RemoveAt shifts the next name into this slot, so j steps back to look at it too. What is
        // left in received afterwards are sections not yet applied, which the last loop writes.
        --j;
      }
    }
  }
  for (int j = 0; j < received.GetSize(); ++j) ApplyServerIniSection(received[j], target, text, textLength);
}
