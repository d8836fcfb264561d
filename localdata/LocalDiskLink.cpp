/*
 * Answers request packets from the data files on disk and hands each answer back as if a server
 * had sent it. ServeBundle checks a packet and splits it, ServeRequest picks a Serve method by the
 * type's category, and that method builds its answer in memory. DeliverAnswer and DeliverBuffer
 * then append the bytes to a sink, if one is set, or show them to the link's window.
 * ServeFromLocalStore runs the same path with a sink and returns the answers directly. A link owns
 * its cached file, its scratch memory and the buffer of the last bars read.
 */
#include "localdata/LocalDiskLink.h"

#include "localdata/AnswerSaver.h"
#include "localdata/KLineFile.h"
#include "localdata/LargeOrderFile.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/LocalDiskComm.h"
#include "localdata/MassDataFile.h"
#include "localdata/ReportServing.h"
#include "localdata/StoreFile.h"
#include "companions/RecvSend/CommNotice.h"
#include "market/MarketTable.h"
#include "market/MarketType.h"
#include "market/StockFind.h"
#include "market/Packets.h"

#include <cstring>
#include <vector>

namespace {

// Keeps the five category bits of a type, so 0x0304 gives 0x0300; the low byte picks the request
// within the category.
constexpr WORD CATEGORY_MASK = 0x1F00;
constexpr int QUOTE_ITEM_SPACE = 296;  // the largest item of a quote answer

// Reads the signed count at offset 16 by memcpy, since a packet inside a bundle may start at an
// odd address. The caller must already know that 18 bytes are there.
SHORT CountOf(const void* packet) {
  SHORT count;
  memcpy(&count, static_cast<const BYTE*>(packet) + 16, sizeof count);
  return count;
}

}  // namespace

// Bytes of the market-dependent part of a quote, copied from QUOTE_MARKET_OFFSET of the record. 0
// marks a market without a quote layout, and ServeRealtimeQuotes then writes no item for the code.
int QuotePartSize(WORD type) {
  switch (CategoryNibble(type)) {
    case CATEGORY_DOMESTIC:
      return (MarketKind(type) == 0 || MarketKind(type) == 0xE) ? 80 : 112;
    case CATEGORY_HONGKONG:
      return 108;
    case CATEGORY_FUTURES:
    case CATEGORY_OUTER:
      return 96;
    case CATEGORY_FOREX:
      return 24;
    default:
      return 0;
  }
}

// Gives null at the first thing lacking: the market's list, its file, an open file, or readiness
// for this very code. The callers only borrow the file and must not delete it.
CMassDataFile* ReadyMassFile(const CodeInfo& code) {
  CStockList* list = GetMarketList(MarketOfType(code.wMarketType));
  if (list == nullptr) return nullptr;
  CMassDataFile* file = GetMassDataFile(list);
  return file && file->IsOpen() && file->IsReady(&code) ? file : nullptr;
}

// Echoes the request's head at the front of an answer, or zeros when there is no request. Fields
// that differ from the request, such as the item count, must be written after this call.
void CopyRequestHead(void* answer, const RequestHead* request) {
  if (request)
    memcpy(answer, request, sizeof(RequestHead));
  else
    memset(answer, 0, sizeof(RequestHead));
}

// The roots must be read before the first path is built, so every link makes sure of it here.
CLocalDiskLink::CLocalDiskLink(HWND window, UINT messageId) : m_hWnd(window), m_uMessage(messageId) {
  InitLocalDataRoots();
}

CLocalDiskLink::~CLocalDiskLink() {
  delete[] m_pScratch;
  if (m_pCachedFile) {
    m_pCachedFile->Abort();
    delete m_pCachedFile;
  }
}

bool CLocalDiskLink::Open(CString, int*) { return true; }

// Reads the bars of the code in the block that follows the 20-byte head. The result points at the
// link's own m_records: the next call frees it, and the caller must not. Null stands for no
// request, no path, an unreadable or empty file, or no memory.
CDataBuffer* CLocalDiskLink::ReadKLines(const RequestHead* request, int) {
  CDataBuffer& records = m_records;
  records.Free();
  if (request == nullptr) return nullptr;
  CodeInfo code;
  memcpy(&code, reinterpret_cast<const BYTE*>(request) + 20 + offsetof(KLinePeriodBlock, code), sizeof code);
  const CString path = GetLocalDataFileName(&code, request->wType, NAME_NORMAL, CString(), nullptr);
  if (path.IsEmpty()) return nullptr;
  std::vector<KLineRecord> read;
  if (!ReadKLineFile(path, read) || read.empty()) return nullptr;
  const int bytes = (int)(read.size() * sizeof(KLineRecord));
  if (!records.Alloc(bytes)) return nullptr;
  memcpy(records.Data, read.data(), (size_t)bytes);
  return &records;
}

// Brings the link back to an empty cache with a new state; window, handle and sink stay. The
// pointers are nulled because the destructor releases them again.
void CLocalDiskLink::Reset(BYTE state) {
  if (m_pCachedFile) {
    m_pCachedFile->Abort();
    delete m_pCachedFile;
    m_pCachedFile = nullptr;
  }
  m_strCachedPath.Empty();
  delete[] m_pScratch;
  m_pScratch = nullptr;
  m_byState = state;
  InitLocalDataRoots();
}

// Keeps one file open between calls, matched by path whatever the case. On a hit the file comes
// back as it was left: its position is not rewound and forRead is not looked at, so nothing is
// truncated. *reused tells the two cases apart. The link keeps ownership, and a call with another
// path closes the file handed out before.
CFile* CLocalDiskLink::OpenCachedDataFile(CString path, bool* reused, bool forRead) {
  if (reused) *reused = false;
  if (m_pCachedFile && !path.IsEmpty() && m_strCachedPath.CompareNoCase(path) == 0) {
    if (reused) *reused = true;
    return m_pCachedFile;
  }
  if (m_pCachedFile) {
    m_pCachedFile->Abort();
    delete m_pCachedFile;
    m_pCachedFile = nullptr;
  }
  // Cleared before the open and set only on success, so a failed open leaves no path that a later
  // call could match.
  m_strCachedPath.Empty();
  m_pCachedFile = OpenDataFile(path, forRead);
  if (m_pCachedFile) m_strCachedPath = path;
  return m_pCachedFile;
}

// Gives 1 when at least one request was taken, else 0. A packet that is no bundle is served
// directly. Parts go straight to ServeRequest, so a bundle inside a bundle is not unpacked.
int CLocalDiskLink::ServeBundle(const void* packet, int length, int serveAll) {
  if (packet == nullptr || length < (int)sizeof(RequestHead)) return 0;
  const RequestHead* head = static_cast<const RequestHead*>(packet);
  if (head->wType != PACKET_BUNDLE) return ServeRequest(head, length, serveAll) == 1 ? 1 : 0;
  if (length < (int)sizeof(BundleHead)) return 0;
  const int parts = CountOf(packet);
  if (parts < 0) return 0;
  const BYTE* lengths = static_cast<const BYTE*>(packet) + sizeof(BundleHead);
  long long total = (long long)sizeof(BundleHead) + 2LL * parts;
  // The table of part lengths must fit before it is read: 3 parts need 6 bytes after the bundle
  // head.
  if (total > length) return 0;
  for (int i = 0; i < parts; ++i) {
    SHORT part;
    memcpy(&part, lengths + 2 * i, sizeof part);
    // A negative part length would walk backwards through the packet.
    if (part < 0) return 0;
    total += part;
  }
  // All lengths are added up before the first part is served, so a bundle that does not fit is
  // refused whole and the walk below stays inside the packet.
  if (total > length) return 0;
  const BYTE* sub = lengths + 2 * parts;
  int taken = 0;
  for (int i = 0; i < parts; ++i) {
    SHORT part;
    memcpy(&part, lengths + 2 * i, sizeof part);
    // A part too short for a header is passed over, yet its length still moves the walk on to the
    // next one.
    if (part >= (int)sizeof(RequestHeader) && ServeRequest(reinterpret_cast<const RequestHead*>(sub), part, serveAll) == 1)
      ++taken;
    sub += part;
  }
  return taken > 0 ? 1 : 0;
}

// Gives 1 for taken, 0 for a category not served in this mode and -2 for a packet too short. Taken
// does not mean answered: a Serve method without data delivers nothing and the result is still 1.
int CLocalDiskLink::ServeRequest(const RequestHead* request, int length, int serveAll) {
  if (request == nullptr || length < (int)sizeof(RequestHeader)) return -2;
  const WORD category = request->wType & CATEGORY_MASK;
  if (!serveAll && category != 0x0500 && request->wType != PACKET_LIVE_COMMENTARY) return 0;
  // Seat codes are 4 bytes each: the 8-byte unit check below does not fit them.
  if (request->wType == 0x0805) {
    ServeSeatQueues(request, length);
    return 1;
  }
  const SHORT count = CountOf(request);
  // Each unit is 8 bytes after the 20-byte head, so a count of 3 needs 44 bytes. A negative count
  // asks for one unit, 28 bytes.
  const int required = count < 0 ? 28 : count * 8 + 20;
  if (length < required) return -2;
  switch (category) {
    case 0x0100:
    case 0x0A00:
      if (request->wType == 0x0A05)
        ServeBrokerQueue(request, length);
      else
        ServeInitRequest(request, length);
      break;
    case 0x0200:
      if (request->wType == 0x0209)
        ServeExtraLevels(request, length);
      else if (request->wType == 0x020E)
        ServeOptionSeries(request, length);
      else if (request->wType == 0x0207)
        ServeLimitPrices(request, length);
      else
        ServeQuoteRequest(request, length);
      break;
    case 0x0300:
      request->wType == DATA_TICKS ? ServeTickRequest(request, length) : ServeTrendRequest(request, length);
      break;
    case 0x0600:
      if (request->wType == 0x060B)
        ServeMinuteValueRequest(request, length);
      else if (request->wType == 0x060A)
        ServeAverages(request, length);
      else if (request->wType == 0x0609)
        ServeHKStatistics(request, length);
      else
        ServeTickRequest(request, length);
      break;
    case 0x0700:
      ServeIndexTrendRequest(request, length);
      break;
    case 0x0400:
      ServeKLineRequest(request, length);
      break;
    case 0x0500:
      ServeInfoRequest(request, length);
      break;
    case 0x0800:
      ServeFinanceRequest(request);
      break;
    case 0x0900:
      ServeLargeOrderRequest(request, length);
      break;
    default:
      // Categories the store keeps no files for yet: taken, answered with nothing.
      break;
  }
  return 1;
}

BOOL CLocalDiskLink::StoreAnswer(const LocalSendBlock* block) {
  // The saver checks that the block describes the whole answer before anything is written.
  if (block == nullptr) return FALSE;
  return StoreAnswerPacket((WORD)block->nKind, static_cast<const BYTE*>(block->pPacket), block->nLength,
                           block->nFlag) != 0;
}

// SendMessage returns only after the window has handled the notice. The notice and its data live
// just as long as the call, so posting the message instead would leave the window with dead
// pointers.
LRESULT CLocalDiskLink::Notify(WPARAM wParam, LPARAM lParam) {
  if (m_hWnd == nullptr || !IsWindow(m_hWnd)) return 0;
  return SendMessage(m_hWnd, m_uMessage, wParam, lParam);
}

// The caller keeps its own bytes. The window path works on a copy because DeliverBuffer frees what
// it is given; when that copy cannot be allocated, the answer is dropped.
void CLocalDiskLink::DeliverAnswer(const void* answer, int length) {
  if (answer == nullptr || length < 1) return;
  if (m_pSink) {
    const BYTE* bytes = static_cast<const BYTE*>(answer);
    m_pSink->emplace_back(bytes, bytes + length);
    return;
  }
  CDataBuffer copy;
  if (!copy.Alloc(length)) return;
  memcpy(copy.Data, answer, (size_t)length);
  DeliverBuffer(copy);
}

// Uses up the buffer: after a delivery it is empty. The window gets two notices for one answer,
// first partial with 0 bytes received, then complete with the full length. Both point at the same
// data, which is freed right after, so a receiver that needs it longer must copy it.
void CLocalDiskLink::DeliverBuffer(CDataBuffer& answer) {
  if (answer.Data == nullptr || answer.Length < 1) return;
  if (m_pSink) {
    m_pSink->emplace_back(answer.Data, answer.Data + answer.Length);
    answer.Free();
    return;
  }
  CommNotice notice{};
  notice.nSize = COMMNOTICE_SIZE;
  notice.nSender = m_nHandle;
  notice.nEvent = COMM_EVENT_DATA;
  notice.nStage = COMM_STAGE_PARTIAL;
  notice.nTotal = answer.Length;
  notice.nReceived = 0;
  notice.pData = answer.Data;
  Notify(0, (LPARAM)&notice);
  notice.nStage = COMM_STAGE_COMPLETE;
  notice.nReceived = answer.Length;
  Notify(0, (LPARAM)&notice);
  answer.Free();
}

namespace {

// One 32-byte item of an index answer: the code, then the latest value, volume and amount and the
// rising, falling and other counts of the index part from the code's quote record. False when the
// code's market file is not ready; an unreadable record leaves the values 0, or with `needRecord`
// gives false.
bool WriteIndexItem(BYTE* item, const CodeInfo& code, bool needRecord) {
  CMassDataFile* file = ReadyMassFile(code);
  if (file == nullptr) return false;
  CodeIndexRecord record{};
  const bool read = file->ReadRecord(&code, &record, sizeof record) != 0;
  // Nothing is written to the item before this point, so after false the caller can give the same
  // slot to the next code.
  if (!read && needRecord) return false;
  memcpy(item, &code, sizeof(CodeInfo));
  if (read) {
    const BYTE* q = record.payload + QUOTE_MARKET_OFFSET;
    memcpy(item + 8, q + 3 * 4, 4);
    memcpy(item + 12, q + 4 * 4, 4);
    memcpy(item + 16, q + 5 * 4, 4);
    // Payload offsets: the index part begins at the market part (payload offset 24).
    const int halves[] = {48, 50, 66, 68, 70, 82};
    for (int i = 0; i < 6; ++i) memcpy(item + 20 + 2 * i, record.payload + halves[i], 2);
  }
  return true;
}

}  // namespace

// The start-up answer is always 84 bytes: a 20-byte head and two 32-byte items. An index that is
// unknown or not ready leaves its slot to the next one, so the empty item comes last while the
// count stays 2. A known index whose market has no list cancels the whole answer.
void CLocalDiskLink::ServeInitRequest(const RequestHead* request, int length) {
  if (request != nullptr && request->wType == PACKET_INDEX_QUOTES) return ServeIndexRequest(request, length);
  // Only the start-up request has an answer here; the admitted push type has none.
  if (request != nullptr && request->wType != PACKET_INIT) return;
  BYTE answer[84] = {};
  const WORD type = PACKET_INDEX_QUOTES;
  const SHORT items = 2;
  memcpy(answer, &type, 2);
  memcpy(answer + 16, &items, 2);
  BYTE* item = answer + 20;
  for (int category : {18, 27}) {
    const CStockInfo* index = GetReferenceIndexStock(category);
    if (index == nullptr) continue;
    if (GetMarketList(MarketOfType(index->m_code.wMarketType)) == nullptr) return;
    if (WriteIndexItem(item, index->m_code, false)) item += 32;
  }
  DeliverAnswer(answer, sizeof answer);
}

void CLocalDiskLink::ServeIndexRequest(const RequestHead* request, int length) {
  // The index quotes of the status strip, answered from the day's last quotes of the store as the
  // start-up answer carries them; codes the store does not know are left out.
  const SHORT n = CountOf(request);
  if (n <= 0 || length < 20 + n * (int)sizeof(CodeInfo)) return;
  std::vector<BYTE> answer(20 + 32 * (size_t)n, 0);
  CopyRequestHead(answer.data(), request);
  const BYTE* codes = reinterpret_cast<const BYTE*>(request) + 20;
  SHORT written = 0;
  for (int i = 0; i < n; ++i) {
    CodeInfo code;
    memcpy(&code, codes + i * sizeof(CodeInfo), sizeof code);
    if (code.wMarketType == 0 || GetMarketList(MarketOfType(code.wMarketType)) == nullptr) continue;
    // Slots are numbered by items written, not by codes asked. With 5 codes and 2 left out, the
    // answer carries a count of 3 and 116 bytes.
    if (WriteIndexItem(answer.data() + 20 + 32 * written, code, true)) ++written;
  }
  if (written == 0) return;
  memcpy(answer.data() + 16, &written, sizeof written);
  DeliverAnswer(answer.data(), 20 + 32 * written);
}

// A type not listed here gets no answer, though ServeRequest still reports it as taken.
void CLocalDiskLink::ServeQuoteRequest(const RequestHead* request, int length) {
  if (request->wType == PACKET_QUOTES)
    ServeRealtimeQuotes(request, length);
  else if (request->wType == PACKET_FIELD_QUOTES)
    ServeFieldReport(request, length);
  else if (request->wType == PACKET_SORTED_PAGE)
    ServeSortedReport(request, length);
  else if (request->wType == PACKET_RANKING)
    Serve81File(request, length);
}

// Sends a saved ranking file whole: the page fields are only checked, and number is appended to
// the file name. Without a file the ranking is built from the market's quotes, and an error is
// reported only when that fails too.
void CLocalDiskLink::Serve81File(const RequestHead* request, int length) {
  if (!RequestSizeOk(request, 8, 0) || length < 28) return;
  const BYTE* body = reinterpret_cast<const BYTE*>(request);
  WORD market;
  SHORT pages, pageSize, number;
  memcpy(&market, body + 20, 2);
  memcpy(&pages, body + 22, 2);
  memcpy(&pageSize, body + 24, 2);
  memcpy(&number, body + 26, 2);
  if (pages < 1 || pageSize == 0) return;
  CString path;
  path.Format("%s%d", (LPCSTR)CLargeOrderFile::GetOtherFileName(market, DATA_MARKET_OTHER), (int)number);
  auto fail = [&](LPCSTR format) {
    CString text;
    text.Format(format, (LPCSTR)path);
    ReportStoreError(STORE_MODULE, "DiVadu", __LINE__, text);
  };
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) {
    // No ranking saved from a server: the lists are ranked from the market's own quotes.
    std::vector<BYTE> ranked;
    if (BuildRankingAnswer(request, length, ranked)) return DeliverAnswer(ranked.data(), (int)ranked.size());
    return fail("打开81文件:%s失败");
  }
  std::vector<BYTE> answer;
  try {
    const ULONGLONG size = file.GetLength();
    if ((LONGLONG)size <= 0) return fail("81文件长度<=于0:%s失败");
    // A file is 8 bytes plus 16 for each row, with at least one row: 40 bytes pass as two rows, 48
    // are refused.
    if (size < 24 || (size - 8) % 16 != 0 || size > 0x7FFFFFFF) return fail("81文件长度不合法:%s失败");
    answer.resize((size_t)size);
    if (file.Read(answer.data(), (UINT)size) != (UINT)size) return fail("读入81文件:%s失败");
    file.Close();
  } catch (CException* e) {
    e->Delete();
    return fail("读入81文件:%s失败");
  }
  // The saved head belongs to an earlier request, so this request's head replaces it; the rest
  // goes out as stored.
  CopyRequestHead(answer.data(), request);
  DeliverAnswer(answer.data(), (int)answer.size());
}

// Items are packed one after another, each 32 bytes plus its market part, for example 112 bytes
// when that part is 80. A code whose record cannot be read keeps its place with zero values, while
// one without a layout or market list takes no place. The count stays as asked.
void CLocalDiskLink::ServeRealtimeQuotes(const RequestHead* request, int length) {
  const SHORT n = CountOf(request);
  if (n <= 0 || length < 20 + n * (int)sizeof(CodeInfo)) return;
  // 296 bytes for each code plus one spare item, zeroed. The whole buffer is delivered, not just
  // the used part: one code gives 612 bytes.
  std::vector<BYTE> answer(20 + (size_t)QUOTE_ITEM_SPACE * (n + 1), 0);
  CopyRequestHead(answer.data(), request);
  memcpy(answer.data() + 16, &n, sizeof n);
  const BYTE* codes = reinterpret_cast<const BYTE*>(request) + 20;
  size_t at = 20;
  for (int i = 0; i < n; ++i) {
    CodeInfo code;
    memcpy(&code, codes + i * sizeof(CodeInfo), sizeof code);
    memcpy(answer.data() + at, &code, sizeof code);
    const int size = QuotePartSize(code.wMarketType);
    if (size == 0 || GetMarketList(MarketOfType(code.wMarketType)) == nullptr) continue;  // the next code takes this place
    CodeIndexRecord record{};
    CMassDataFile* file = ReadyMassFile(code);
    if (file && file->ReadRecord(&code, &record, sizeof record)) {
      memcpy(answer.data() + at + 8, record.payload + QUOTE_COMMON_OFFSET, 24);
      memcpy(answer.data() + at + 32, record.payload + QUOTE_MARKET_OFFSET, (size_t)size);
    }
    at += 32 + (size_t)size;
  }
  DeliverAnswer(answer.data(), (int)answer.size());
}

// The request must reach up to nTail before its fields are read. When no answer can be built,
// nothing is delivered.
void CLocalDiskLink::ServeKLineRequest(const RequestHead* request, int length) {
  if (length < (int)offsetof(KLineRequest, nTail)) return;
  // Read into the block the window is handed: no second copy of years of bars.
  CDataBuffer answer;
  if (BuildKLineAnswer(request, answer)) DeliverBuffer(answer);
}

// Serves on a temporary link with every category allowed. The sink is filled during ServeBundle,
// so the answers are complete on return and stand in the order served. A refused packet or one
// without data gives an empty list.
std::vector<std::vector<BYTE>> ServeFromLocalStore(const void* packet, int length) {
  std::vector<std::vector<BYTE>> answers;
  InitLocalDataRoots();
  CLocalDiskLink reader;
  reader.SetAnswerSink(&answers);
  reader.ServeBundle(packet, length, 1);
  return answers;
}
