// The common answers the servers push besides quotes and reference files: information lists and
// notices, archives, initialisation data, index summaries, the floating commentary and stock base
// values. Every count and length is held against the bytes that arrived.
#include <vector>

#include "foundation/InfoItems.h"
#include "foundation/InfoPaths.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RequestSerial.h"
#include "foundation/RunLog.h"
#include "foundation/ZipDll.h"
#include "market/AnswerFiles.h"
#include "market/PageFrameState.h"
#include "market/QvChildFrameComm.h"
#include "market/ServicePacket.h"
#include "market/StockFind.h"
#include "globals/Messages.h"
#include "companions/RecvSend/PacketTypes.h"

namespace {

UINT CommDataMessage() {
  return g_nMsgTevCommData;
}

// Packet fields can sit at odd offsets, so the value is copied out instead of read through an int
// pointer.
int ReadInt(const BYTE* p) {
  int value;
  memcpy(&value, p, 4);
  return value;
}

// Count (int16 at 16) of the units of `size` bytes from 20, cut to what was received.
int UnitCount(const BYTE* answer, int received, int size, LPCSTR what) {
  // An answer too short to hold the count has no units. With 100 bytes received and units of 32,
  // (100 - 20) / 32 leaves room for 2, so a count of 5 is logged and cut to 2; a negative count is
  // never above the room and ends up as 0.
  if (received < 20) return 0;
  SHORT count;
  memcpy(&count, answer + 16, 2);
  const int fit = (received - 20) / size;
  if (count > fit) {
    CString text;
    text.Format("%s: count past the answer", what);
    WriteRunLog(text);
    return fit;
  }
  return count < 0 ? 0 : count;
}

// The one floating commentary window of the process.
HWND g_floatWindow = nullptr;

}  // namespace

// SendMessage waits for the window, so the notice need only live for this call.
// OnFloatWindowAnswer reads a result of 1 as the window having taken the answer.
int CQvFrameServices::PassFloatWindowAnswer(HWND window, CommNotice* notice) {
  return (int)SendMessage(window, CommDataMessage(), 0, (LPARAM)notice);
}

void CQvChildFrameComm::OnServerPushAnswer(CommNotice* notice, int received) {
  const BYTE* answer = notice->pData;
  WORD type;
  memcpy(&type, answer, 2);
  switch (type) {
    case 0x0906:
      if (HWND prompt = m_services->GetInfoPromptWindow()) SendMessage(prompt, CommDataMessage(), 0, (LPARAM)notice);
      break;
    case 0x0502:
      OnInfoListAnswer(answer, received);
      break;
    case 0x0806:
    case PACKET_NAMED_ARCHIVE:
      SaveArchiveAnswer(answer, received);
      break;
    case PACKET_INIT:
      if (received > 0) {
        // The queue gets a zeroed record with only these fields set, marked partial, its total and
        // received both the arrived length. The bytes are not copied here; pData is passed on as
        // it came.
        CommNotice record{};
        record.nSize = COMMNOTICE_SIZE;
        record.nSender = notice->nSender;
        record.nValue = notice->nValue;
        record.nStage = COMM_STAGE_PARTIAL;
        record.nTotal = record.nReceived = received;
        record.pData = notice->pData;
        m_services->EnqueueInitPacket(record);
      }
      break;
    case PACKET_INDEX_QUOTES:
      OnIndexSummary(notice, received);
      break;
    case PACKET_LIVE_COMMENTARY:
      OnFloatWindowAnswer(notice);
      break;
    case 0x0105:
      ApplyStockValues(answer, received);
      break;
    default:
      break;
  }
}

// The window gets the notice first, whatever its type; only then does the type decide between
// requesting the information tree and reading one that came back.
void CQvChildFrameComm::OnServiceAnswer(CommNotice* notice, int sender) {
  if (HWND window = m_services->GetServiceMessageWindow()) SendMessage(window, CommDataMessage(), 0, (LPARAM)notice);
  WORD type;
  memcpy(&type, notice->pData, 2);
  if (type == PACKET_SERVICE_NOTICE) {
    if (CCommLink* link = m_pManager->FindLinkByHandle(sender)) RequestInfoTree(link);
  } else if (type == PACKET_SERVICE) {
    OnInfoTreeAnswer(notice);
  }
}

// A list answer of the latest request: its items for the request's stock open in the browser;
// without items a stock list for the report information page may follow.
void CQvChildFrameComm::OnInfoListAnswer(const BYTE* answer, int received) {
  // A list whose serial byte is not the current one belongs to another request and is dropped.
  if ((signed char)answer[2] != GetCurrentSerialByte()) return;
  int length = 0;
  const BYTE* list = WholeFileBody(answer, received, length);
  if (!list) return;
  const RequestHead* head = reinterpret_cast<const RequestHead*>(answer);
  const CString link((const char*)answer + 32, (int)strnlen((const char*)answer + 32, 128));
  int count = 0;
  const InfoItem* items = length > 0 ? LocateInfoItems(list, length, &count) : nullptr;
  // The top four bits of the market type decide: 0x1101 masks to 0x1000 and counts as domestic,
  // 0x2101 masks to 0x2000 and does not.
  const BOOL domestic = (head->code.wMarketType & 0xF000) == 0x1000;
  const CString code(head->code.szCode, (int)strnlen(head->code.szCode, sizeof head->code.szCode));
  for (int i = 0; items && i < count; ++i) {
    InfoItem item;
    memcpy(&item, &items[i], sizeof item);
    const CString title(item.szTitle, (int)strnlen(item.szTitle, sizeof item.szTitle));
    // A domestic stock takes the first item whose title holds its code, other markets the first
    // item outright. The code after the loop therefore also runs when there were items but no
    // title matched.
    if (domestic && title.Find(code) < 0) continue;
    m_services->ShowInfoBrowserDialog(link, item);
    return;
  }
  CString part0, part1, part2, part3;
  ParseInfoLink(link, part0, part1, part2, part3);
  if (part0.CompareNoCase("%s报表资讯路径") != 0) return;
  ParseInfoListText((const char*)list, length, &GetReportInfoTable());
  m_services->ShowReportInfoPage(GetReportInfoTable());
}

// 0x0806 carries the system sectors, unpacked into the sector folder; 0x0808 a named archive for
// the program folder of the kind it gives. Only plain names are saved, and archive entries never
// leave the folder they are unpacked into.
void CQvChildFrameComm::SaveArchiveAnswer(const BYTE* answer, int received) {
  int length = 0;
  const BYTE* bytes = WholeFileBody(answer, received, length);
  if (!bytes) return;
  WORD type;
  memcpy(&type, answer, 2);
  if (type == 0x0806) {
    // The update stamp comes last: a failed save or unpack returns before it, so the sectors are
    // not marked as updated.
    const CString path = SaveAnswerFile(bytes, length, "sysblock");
    if (path.IsEmpty() || !UnZipArchive(path, GetSpecialPath(SF_BLOCK))) return;
    m_services->ReloadSectorIndex();
    SetLastUpdated("sysblock", GetShanghaiTradingDate());
    return;
  }
  CString name;
  if (!TakeServerFileName((const char*)answer + 224, 192, name)) {
    WriteRunLog("archive answer: name refused");
    return;
  }
  const int kind = ReadInt(answer + 28);
  if (kind == SF_USERDEFINEINDEX_FILE) {
    WriteRunLog("archive answer: no folder of that kind");
    return;
  }
  const CString path = SaveAnswerFile(bytes, length, name);
  if (path.IsEmpty() || !UnZipArchive(path, GetSpecialPath(kind))) return;
  // The date here is the one the answer carries at 16, not the trading date used for the sectors.
  SetLastUpdated(name, ReadInt(answer + 16));
}

// Each 32-byte record is a CodeInfo followed by its values and is drawn on its own; the whole
// notice then goes to TakeIndexSummary. Without a status window neither happens.
void CQvChildFrameComm::OnIndexSummary(CommNotice* notice, int received) {
  if (!m_services->HasStatusWindow()) return;
  const BYTE* answer = notice->pData;
  const int count = UnitCount(answer, received, 32, "index summary");
  for (int i = 0; i < count; ++i) {
    const BYTE* record = answer + 20 + i * 32;
    CodeInfo code;
    memcpy(&code, record, sizeof code);
    m_services->DrawIndexPanel(code, record + sizeof code, 32 - (int)sizeof code);
  }
  m_services->TakeIndexSummary(notice);
}

// Creating or showing the window can move the keyboard focus, so it is remembered first and given
// back at the end. One window serves successive answers; a handle whose window was closed fails
// IsWindow and is replaced.
void CQvChildFrameComm::OnFloatWindowAnswer(CommNotice* notice) {
  const HWND focus = GetFocus();
  BOOL created = FALSE;
  if (!g_floatWindow || !IsWindow(g_floatWindow)) {
    g_floatWindow = m_services->CreateFloatWindow();
    if (!g_floatWindow || !IsWindow(g_floatWindow)) {
      if (g_floatWindow) DestroyWindow(g_floatWindow);
      g_floatWindow = nullptr;
      return;
    }
    created = TRUE;
  }
  const HWND window = g_floatWindow;
  // A window made just for this answer is closed again if it does not take it; one that was
  // already open stays and is brought forward.
  if (m_services->PassFloatWindowAnswer(window, notice) != 1 && created) {
    SendMessage(window, WM_CLOSE, 0, 0);
  } else {
    ShowWindow(window, IsIconic(window) ? SW_RESTORE : SW_SHOW);
    BringWindowToTop(window);
  }
  if (focus && IsWindow(focus)) SetFocus(focus);
}

// A unit has the stock's code at 16 and the two values at 24 and 28. Codes that FindStockByCode
// does not find are passed over. The result is 1 even when nothing changed, and 0 only for a null
// answer.
int CQvChildFrameComm::ApplyStockValues(const BYTE* answer, int received) {
  if (!answer) return 0;
  const int count = UnitCount(answer, received, 32, "stock values");
  int changed = 0;
  for (int i = 0; i < count; ++i) {
    const BYTE* unit = answer + 20 + i * 32;
    CodeInfo code;
    memcpy(&code, unit + 16, sizeof code);
    CStockInfo* stock = FindStockByCode(&code, FALSE);
    if (!stock) continue;
    const int prevClose = ReadInt(unit + 24), avgVolume = ReadInt(unit + 28);
    if (prevClose == stock->m_nPrevClose || avgVolume == stock->m_nAvgVolume) continue;
    stock->m_nPrevClose = prevClose;
    stock->m_nAvgVolume = avgVolume;
    m_services->RefreshStock(stock);
    ++changed;
  }
  if (changed) m_services->OnStockValuesApplied(count);
  return 1;
}
