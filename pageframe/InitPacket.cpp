/*
 * Builds the initialisation request that tells a server which markets are held locally, and
 * applies the market tables that come back. SendInitRequest sends the login batch over a connected
 * link; BuildInitRequest lays out one packet with the check value of each matching market.
 * ProcessInitPacket walks the answer block by block, updates the market lists and their files, and
 * then derives the stock types. Both directions rely on fixed byte offsets, so a layout change
 * must be made at every offset that uses it.
 */
#include "pageframe/InitPacket.h"
#include "pageframe/LoginRequests.h"

#include "chartbase/RequestBatch.h"
#include "foundation/RunLog.h"
#include "localdata/MarketIntraday.h"
#include "market/CodeListFile.h"
#include "market/MarketTable.h"
#include "market/MarketType.h"
#include "market/Packets.h"
#include "market/PacketRoutines.h"
#include "pageframe/PageFrameLinks.h"
#include "pageframe/PageFrameUtil.h"
#include "pageframe/QvChildFrame.h"

#include <string>

namespace {

// Sent as a two-byte signed value, so it must not exceed 32767.
constexpr int kInitProtocol = 10761;
const char kSource[] = ".\\QvChildFrame2";

// The result is compared with the top four bits of a market type. Login type 258 therefore selects
// types 0x1000 to 0x1FFF; a value not listed is used as the category itself.
int CategoryOfLoginType(int loginType) {
  switch (loginType) {
    case 258:
      return 0x1000;
    case 263:
      return 0x2000;
    case 264:
      return 0x4000;
    case 265:
      return 0x8000;
    case 266:
      return 0x5000;
    default:
      return loginType;
  }
}

CString BlockName(const BYTE* block) { return CString((const char*)block, (int)strnlen((const char*)block, 20)); }

// A market's trading date and its codes in list order: when a packet leaves them as they were
// (a reconnection on the same day), the market's intraday cache keeps the day it holds.
std::string MarketShape(WORD type) {
  // An empty result means there is no list at all. A list without stocks still yields the bytes of
  // its date, so the two cases stay distinguishable.
  const CStockList* list = GetMarketList(MarketOfType(type));
  if (list == nullptr) return {};
  std::string shape(reinterpret_cast<const char*>(&list->m_info.nDate), sizeof list->m_info.nDate);
  for (int i = 0; i < list->GetCount(); ++i)
    if (const CStockInfo* stock = list->GetStock(i))
      shape.append(reinterpret_cast<const char*>(&stock->m_code), sizeof stock->m_code);
  return shape;
}

// Copies the bytes because offsets in a packet need not be aligned for T. It checks no bounds: the
// caller must know that the bytes have arrived.
template <class T>
T ReadAt(const BYTE* p) {
  T value;
  memcpy(&value, p, sizeof value);
  return value;
}

}  // namespace

namespace {
// Null until a hook is set, so whoever fetches it has to test it before calling.
InitPacketQueueHook g_initPacketQueue = nullptr;
}  // namespace

void SetInitPacketQueue(InitPacketQueueHook hook) { g_initPacketQueue = hook; }
InitPacketQueueHook GetInitPacketQueue() { return g_initPacketQueue; }

int CollectLocalMarketTypes(CWordArray& types) {
  types.RemoveAll();
  ForEachMarket([&types](int key, CStockList*) {
    const WORD type = (WORD)key;
    // These two types are left out, and so are markets whose date is still zero, which have
    // nothing to report.
    if (type == 0x1400 || type == 0xF000) return false;
    const MarketInfo* info = GetMarketInfoOfMarket(type);
    if (info && info->nDate != 0) types.Add(type);
    return false;
  });
  return (int)types.GetSize();
}

// The caller owns the returned buffer and must release it with delete[]. In mode 2 only the head
// and the count at 16 are filled; the rest stays zero.
BYTE* BuildInitRequest(DWORD requester, int serial, int* length, int mode, int loginType) {
  CWordArray types;
  const int local = CollectLocalMarketTypes(types);
  // The size allows for every local market, even though the category filter may use fewer units.
  // With 3 markets it is 60 bytes: units can occupy 24 to 47, and unused space stays zero through
  // the () initialiser.
  const int size = 36 + 8 * local;
  BYTE* request = new BYTE[size]();
  RequestHead* head = reinterpret_cast<RequestHead*>(request);
  head->wType = PACKET_INIT;
  head->bySerial = (BYTE)serial;
  head->dwRequester = requester;
  const SHORT count = (SHORT)(local + 2);
  memcpy(request + 16, &count, 2);
  if (mode != 2) {
    const SHORT protocol = kInitProtocol;
    memcpy(request + 22, &protocol, 2);
    const int category = CategoryOfLoginType(loginType);
    SHORT units = 0;
    for (int i = 0; i < local; ++i) {
      const WORD type = types[i];
      if ((type & 0xF000) != category) continue;
      // Indexed by units rather than i, so that the matching markets lie without gaps and agree
      // with the count stored at 20.
      BYTE* unit = request + 24 + 8 * units;
      memcpy(unit, &type, 2);
      if (const MarketInfo* info = GetMarketInfoOfMarket(type)) memcpy(unit + 4, &info->dwCheck, 4);
      ++units;
    }
    memcpy(request + 20, &units, 2);
  }
  if (length) *length = size;
  return request;
}

// Returns null when no link of the login's class is connected; nothing is sent then. Without a
// frame the global manager is used.
CCommLink* SendInitRequest(CQvChildFrame* frame, BOOL, int loginType) {
  SetPageLoadingGuard(TRUE);
  const int commClass = GetClassOfLoginType(loginType);
  CCommDataManager* manager = frame ? frame->GetCommManager() : &GetCommDataManager();
  CCommLink* link = manager->GetConnectedLink(commClass);
  if (!link || !link->HasHandle()) return nullptr;
  const int serial = (BYTE)NextRequestSerial(1);
  // The start-up requests of the login: the initialisation request with the data tables (current
  // finance, ex-rights, sectors), configuration files and the status strip's indices; the first
  // batch goes ahead of the rest.
  CPtrArray packets, rest;
  CShortArray lengths, restLengths;
  MakeLoginRequests(frame, serial, packets, lengths, rest, restLengths, 0, loginType);
  // Appending keeps the first batch in front, and both arrays must be extended alike, since a
  // packet and its length share an index.
  packets.Append(rest);
  lengths.Append(restLengths);
  SendRequestBatch(serial, &packets, &lengths, nullptr, BATCH_SEND_NOW | BATCH_NO_CODE_LISTS, frame);
  // The packets are released here after sending, including those taken over from rest.
  for (INT_PTR i = 0; i < packets.GetSize(); ++i) delete[] static_cast<BYTE*>(packets[i]);
  return link;
}

// Returns 0 in every case; progress shows in the notice's stage, which is -2 during processing and
// 0 on leaving.
int ProcessInitPacket(CommNotice* notice, CInitProgress* progress, CCommDataManager* manager) {
  if (!notice) return 0;
  if (!notice->pData || notice->nTotal <= 20 || notice->nReceived == 0) {
    notice->nStage = 0;
    return 0;
  }
  if (!manager) manager = &GetCommDataManager();
  try {
    const BYTE* data = notice->pData;
    // What may be read is what arrived.
    const int received = std::min(notice->nTotal, notice->nReceived);
    const CString prefix = manager->GetServerNameOfHandle(notice->nSender) + ":";
    if (progress) progress->SetText(prefix + "正在处理代码表...");
    notice->nStage = -2;
    const SHORT blocks = ReadAt<SHORT>(data + 16);
    // 52 bytes are the packet's 20-byte start plus the 32-byte head of one block, which the log
    // line below reads before any size check.
    if (blocks < 1 || received < 20 + 32) {
      WriteErrorReport("Corvanex", kSource, 2072, "非法初始化包");
      notice->nStage = 0;
      return 0;
    }
    if (progress) progress->SetPos(0.05f);
    const BYTE* first = data + 20;
    CString log;
    log.Format("收到==%s初始化包==市场个数：%d -包含市场:%s(%x)", ReadAt<SHORT>(data + 18) ? "主推" : "请求", (int)blocks,
               (LPCSTR)BlockName(first), (unsigned)ReadAt<WORD>(first + 20));
    WriteErrorReport("Corvanex", kSource, 2096, log);
    log += "\r\n\t\t\t    市场信息如下:";
    int accepted = 0, offset = 20;
    WORD lastCategory = 0;
    for (int i = 0; i < blocks; ++i) {
      const BYTE* block = data + offset;
      // The size must be known before the fields are read. A negative one ends the loop, because
      // the start of the next block can no longer be found; blocks already applied stay applied.
      const int size = GetServerMarketBlockSize(block, received - offset);
      if (size < 0) {
        WriteErrorReport("Corvanex", kSource, __LINE__, "初始化包: 市场数据超出包长度");
        break;
      }
      const SHORT typeCount = ReadAt<SHORT>(block + 22);
      // The stock count follows the type entries of 80 bytes each: with 3 types it lies at 32 +
      // 240 = 272 within the block.
      const SHORT stocks = ReadAt<SHORT>(block + 32 + 80 * typeCount);
      CStockList* list = nullptr;
      // Taken before the block is applied, as the old date and codes could not be compared
      // afterwards. An empty shape means the market had no list, and this counts as changed below.
      const std::string before = MarketShape(ReadAt<WORD>(block + 20));
      if (ApplyServerMarketInfo(block, size, stocks, &list, nullptr, TRUE)) {
        CString line;
        line.Format("\r\n\t\t\t\t市场%d:%s(%x), Date:%d, Count:%d, CRC:%x", i + 1, (LPCSTR)BlockName(block),
                    (unsigned)ReadAt<WORD>(block + 20), ReadAt<int>(block + 24), (int)typeCount,
                    (unsigned)ReadAt<DWORD>(block + 28));
        log += line;
        ++accepted;
        lastCategory = ReadAt<WORD>(block + 20) & 0xF000;
        if (list) {
          OpenMarketMassFile(list, before.empty() || before != MarketShape(list->m_wType));
          WriteCodeListFile(list);
        }
        // Blocks share the range from 0.05 to 0.65: with 4 blocks, the first ends at 0.20.
        if (progress) progress->SetPos(0.05f + 0.6f * (float)(i + 1) / (float)blocks);
      }
      // A refused block is stepped over as well, so the following ones still get their turn;
      // accepted then stays below blocks and the final log reports a partial result.
      offset += size;
    }
    // Derived types are added only when every block was accepted, whereas type ids are assigned
    // after a partial success too, for the category of the last accepted block.
    if (accepted == blocks) AddDerivedStockTypes(0x1140);
    if (accepted > 0) AssignStockTypeIds(lastCategory);
    if (progress) progress->SetPos(0.7f);
    if (accepted == blocks) {
      if (progress) {
        progress->SetPos(0.85f);
        progress->SetPos(0.95f);
      }
      log += "\r\n\t\t\t\t当前包初始化==全部==成功!";
      WriteErrorReport("Corvanex", kSource, 2207, log);
    } else {
      CString line;
      line.Format("\r\n\t\t\t\t当前包初始化--部分(%d/%d)--成功!", (int)blocks, accepted);
      log += line;
      WriteErrorReport("Corvanex", kSource, 2214, log);
    }
    if (progress) {
      progress->SetPos(1.0f);
      progress->SetText(prefix + "处理代码表完成");
      // The window stays open while the manager still reports a flagged link as disconnected.
      if (manager->FindDisconnectedFlagged() == -1) progress->Close();
    }
  } catch (...) {
  }
  // Also reached after an exception, so the notice does not keep the stage -2.
  notice->nStage = 0;
  return 0;
}
