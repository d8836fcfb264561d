#include "localdata/QuoteStation.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <set>
#include <utility>

#include "foundation/FileRoutines.h"
#include "foundation/ProgramPaths.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/LocalDiskLink.h"
#include "localdata/MarketIntraday.h"
#include "localdata/MassDataFile.h"
#include "localdata/PacketField.h"
#include "localdata/SectorIndex.h"
#include "localdata/ServerDataServing.h"
#include "market/CodeListFile.h"
#include "market/CommSiteSettings.h"
#include "market/MarketTable.h"
#include "market/MarketType.h"
#include "market/Packets.h"
#include "market/Records.h"
#include "market/CurrentFinance.h"
#include "market/StockFind.h"
#include "win32/Paths.h"

namespace {

constexpr size_t kFileNameAt = 228, kAnswerNameAt = 224, kNameSize = 192;
constexpr size_t kAnswerLengthAt = 416, kAnswerDataAt = 420;
// What the station tells every terminal that logs in (a tree's own "Setting/Notice.cfg" replaces it).
const char kDefaultNotice[] =
    "行情主站公告\r\n\r\n"
    "本站为行情试用站：报价为本站数据的模拟走势，每隔片刻推送一次，仅供熟悉软件之用，不构成任何投资建议。\r\n"
    "连接断开后系统会自动重新连接；也可在“系统”菜单中选择“连接主站”或“断开连接”。\r\n";

// A request for the minutes of a stock an intraday page shows: the page's own, or an overlaid
// stock's, which is asked by its overlay with a type of its own.
constexpr uint16_t kPasswordChange = 0x010C;
constexpr uint16_t kFeedbackRequest = 0x0C14;

bool ShowsMinutes(uint16_t type) { return type == PACKET_TREND || type == PACKET_OVERLAY_TREND; }

// Calls visit(part, length) for each packet of a plain or timed bundle, or for the packet itself.
// A bundle whose length table or parts run past its bytes yields nothing.
template <class Visit>
void ForEachPart(const uint8_t* packet, size_t length, Visit visit) {
  if (length < sizeof(RequestHead)) return;
  if (Field<uint16_t>(packet, 0) != PACKET_BUNDLE) {
    visit(packet, length);
    return;
  }
  if (length < sizeof(BundleHead)) return;
  const int n = Field<int16_t>(packet, 16);
  if (n <= 0 || 18 + 2 * (size_t)n > length) return;
  size_t at = 18 + 2 * (size_t)n, total = at;
  for (int i = 0; i < n; ++i) total += (uint16_t)Field<int16_t>(packet, 18 + 2 * i);
  if (total > length) return;
  for (int i = 0; i < n; ++i) {
    size_t part = (uint16_t)Field<int16_t>(packet, 18 + 2 * i);
    const uint8_t* p = packet + at;
    at += part;
    if (part >= 32 && Field<uint16_t>(p, 0) == PACKET_TIMED_ENVELOPE) p += 16, part -= 16;
    if (part >= sizeof(RequestHead) && Field<uint16_t>(p, 0) != PACKET_BUNDLE) visit(p, part);
  }
}

// A quote answer (0x0201) made into the push of its records (0x0A01): the records the answer
// holds, counted by int32 at 16, and nothing after the last one.
void MakeQuotePush(CQuoteStation::Packet& answer) {
  if (answer.size() < 20) return;
  const int listed = Field<int16_t>(answer.data(), 16);
  size_t at = 20;
  int records = 0;
  for (; records < listed && at + 32 <= answer.size(); ++records) {
    const int part = QuotePartSize(Field<uint16_t>(answer.data(), at));
    if (part == 0 || at + 32 + part > answer.size()) break;
    at += 32 + (size_t)part;
  }
  answer.resize(at);
  PutField<uint16_t>(answer.data(), 0, PACKET_QUOTE_PUSH);
  PutField<int32_t>(answer.data(), 16, records);
}

// The codes of the records a quote answer (0x0201), sorted page (0x0203) or push (0x0A01) holds.
void AddRecordCodes(const CQuoteStation::Packet& answer, std::set<uint64_t>& codes) {
  if (answer.size() < 20) return;
  const uint16_t type = Field<uint16_t>(answer.data(), 0);
  if (type != PACKET_QUOTES && type != PACKET_SORTED_PAGE && type != PACKET_QUOTE_PUSH) return;
  const int listed = type == PACKET_QUOTE_PUSH ? Field<int32_t>(answer.data(), 16) : Field<int16_t>(answer.data(), 16);
  size_t at = 20;
  for (int i = 0; i < listed && at + 32 <= answer.size(); ++i) {
    uint64_t key = 0;
    memcpy(&key, answer.data() + at, sizeof(CodeInfo));
    codes.insert(key);
    const int part = QuotePartSize(Field<uint16_t>(answer.data(), at));
    if (part == 0) break;
    at += 32 + (size_t)part;
  }
}

// The classes the quotes login serves: shares, Hong Kong stocks, futures, outer markets and
// exchange rates.
constexpr uint16_t kServedClasses =
    LOGIN_FLAG_CLASS1 | LOGIN_FLAG_CLASS5 | LOGIN_FLAG_CLASS2 | LOGIN_FLAG_CLASS6 | LOGIN_FLAG_CLASS4;

// Every served market but the sector indices moves with the walk.
bool IsQuotesMarket(WORD type) {
  const WORD category = type & 0xF000;
  return (category == 0x1000 && (type & 0xFFF0) != 0x1400) || category == 0x2000 || category == 0x4000 ||
         category == 0x5000 || category == 0x8000;
}

}  // namespace

CQuoteStation::CQuoteStation(uint32_t seed) : m_random(seed ? seed : 1) {}

CQuoteStation::~CQuoteStation() { Stop(); }

bool CQuoteStation::LoadTree(const std::string& linuxFolder) {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::absolute(linuxFolder, error);
  if (error || !std::filesystem::is_directory(folder / "InitDat", error)) return false;
  platform::SetModuleFileName(platform::WindowsPathFromLinux(folder.lexically_normal().string()) + "\\Merowlind.exe");
  ResetProgramDirCaches();
  ResetLocalDataRoots();
  InitLocalDataRoots();
  InstallStockLookup();
  LoadCodeListFiles();
  LoadCurrentFinance("");  // the tree's own finance values, served to the terminals
  return ForEachMarket([](int, CStockList* list) { return list && IsQuotesMarket(list->m_wType) && list->GetCount() > 0; }) !=
         nullptr;
}

CQuoteStation::Key CQuoteStation::KeyOf(const CodeInfo& code) {
  Key key = 0;
  memcpy(&key, &code, sizeof code);
  return key;
}

int CQuoteStation::PrepareWalk() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_walk.clear();
  m_order.clear();
  ForEachMarket([&](int, CStockList* list) {
    if (!list || !IsQuotesMarket(list->m_wType)) return false;
    for (int i = 0; i < list->GetCount(); ++i) {
      const CStockInfo* stock = list->GetStock(i);
      if (!stock || stock->m_code.wMarketType == 0 || QuotePartSize(stock->m_code.wMarketType) < 20) continue;
      Walk w{};
      w.prevClose = stock->m_nPrevClose;
      w.unit = std::max(1, GetPriceUnitOfCode(&stock->m_code));
      w.step = std::max(w.unit / 100, GetShownPriceStep(&stock->m_code));
      CMassDataFile* file = ReadyMassFile(stock->m_code);
      CodeIndexRecord record{};
      if (file && file->ReadRecord(&stock->m_code, &record, sizeof record)) {
        const uint8_t* q = record.payload + QUOTE_MARKET_OFFSET;
        w.open = Field<int>(q, 0), w.high = Field<int>(q, 4), w.low = Field<int>(q, 8), w.last = Field<int>(q, 12);
        // A rate's record has no volume: its bid and ask stand there.
        const bool rate = MarketCategory(stock->m_code.wMarketType) == CATEGORY_FOREX;
        w.volume = rate ? 0 : Field<uint32_t>(q, 16);
        w.amount = rate ? 0 : Field<float>(q, 20);
        // The day's points run from the opening minute, 0, to the close.
        const int closeMinute = GetDayMinuteCount(stock->m_code.wMarketType) - 1;
        w.closed = closeMinute > 0 && Field<WORD>(record.payload + QUOTE_COMMON_OFFSET, 0) >= closeMinute;
      }
      if (w.last <= 0) w.last = w.prevClose;
      if (w.last <= 0) continue;
      if (w.open <= 0) w.open = w.last;
      if (w.prevClose <= 0) w.prevClose = w.open;
      w.high = std::max({w.high, w.open, w.last});
      w.low = w.low > 0 ? std::min({w.low, w.open, w.last}) : std::min(w.open, w.last);
      w.sector = IsSectorIndexType(stock->m_code.wMarketType);
      w.perMinute = HasPerMinuteTrendVolumes(stock->m_code.wMarketType);
      if (w.perMinute) {
        CDataBuffer data;
        int count = 0;
        const TrendPoint* points = ReadTrendPoints(&stock->m_code, &data, &count);
        w.minuteVolume = points && count > 0 ? points[count - 1].dwVolume : 0;
        w.startVolume = w.volume;
      }
      const Key key = KeyOf(stock->m_code);
      if (m_walk.emplace(key, w).second) m_order.push_back(key);
    }
    return false;
  });
  PrepareSectors();
  return (int)m_order.size();
}

void CQuoteStation::PrepareSectors() {
  m_sectors.clear();
  const CString folder = GetSectorIndexFolder();
  for (Key key : m_order) {
    if (!m_walk[key].sector) continue;
    CodeInfo code;
    memcpy(&code, &key, sizeof code);
    const CString text = GetCodeText(&code).Trim();
    SectorIndexDefinition definition;
    if (!IsPlainIndexCode(text) || !ReadSectorIndexDefinition(folder + text, definition)) continue;
    SectorWalk sector{key, {}, 0};
    for (const SectorIndexMemberLine& line : definition.members) {
      auto found = m_walk.find(KeyOf(MemberCodeOf(line)));
      // Members without a base or shares take no part, as in the index's day bars.
      if (found == m_walk.end() || found->second.sector || line.baseClose <= 0 || line.shares <= 0) continue;
      sector.members.emplace_back(found->first, line.shares);
      sector.weight += line.shares * line.baseClose;
    }
    if (sector.weight > 0) m_sectors.push_back(std::move(sector));
  }
}

void CQuoteStation::StepSectors() {
  for (const SectorWalk& sector : m_sectors) {
    Walk& w = m_walk[sector.index];
    double sum = 0;
    uint32_t traded = 0;
    for (const auto& [member, shares] : sector.members) {
      const Walk& m = m_walk[member];
      sum += (double)m.last * shares;
      traded += m.current;
    }
    w.last = (int)std::clamp(sum / sector.weight * 100000, 1.0, (double)INT_MAX);
    w.high = std::max(w.high, w.last);
    w.low = std::min(w.low, w.last);
    // The members' trades in hands, as the index's day bars count them.
    w.current = traded / 100;
    w.volume += w.current;
    CodeInfo code;
    memcpy(&code, &sector.index, sizeof code);
    StoreWalk(code, w);
  }
}

int CQuoteStation::Start(int port) {
  if (m_walk.empty()) PrepareWalk();
  // The login answer says that configuration follows, so the terminal completes its login and
  // asks for the markets; the markets are also pushed unasked, as a main station does.
  // Its identity is the port, known once listening; a login before that gets the port asked for.
  // It serves the Hong Kong and futures classes on the same login, as a main station holding
  // those markets does, so their pages are asked for, answered and pushed here too.
  Packet answer = companions::QuoteServer::LoginAnswer(LOGIN_QUOTES, port, kServedClasses);
  PutField<int16_t>(answer.data(), 16, 0);
  m_server.SetLoginAnswer(LOGIN_QUOTES, answer);
  if (!m_initialSet) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_server.AddInitialPacket(BuildInitialPacket(1));
    m_initialSet = true;
  }
  m_server.SetSessionHandler([this](int connection, const Packet& request) { return Answer(connection, request); });
  const int actual = m_server.Start(port);
  if (actual == 0) return 0;
  PutField<int>(answer.data(), 4, actual);
  m_server.SetLoginAnswer(LOGIN_QUOTES, answer);
  return actual;
}

void CQuoteStation::Stop() {
  m_server.Stop();
  std::lock_guard<std::mutex> guard(m_lock);
  m_subscriptions.clear();
  m_pushLists.clear();
}

CQuoteStation::Packet CQuoteStation::BuildInitialPacket(uint16_t origin) const {
  Packet packet(20, 0);
  PutField<uint16_t>(packet.data(), 0, PACKET_INIT);
  PutField<uint16_t>(packet.data(), 18, origin);
  int16_t blocks = 0;
  ForEachMarket([&](int, CStockList* list) {
    if (!list || !IsQuotesMarket(list->m_wType) || list->GetCount() <= 0) return false;
    const MarketInfo& info = list->m_info;
    const int types = std::clamp<int>(info.nTypeCount, 0, MAX_STOCK_TYPES);
    if (types == 0 || blocks == INT16_MAX) return false;
    ServerMarketHead head{};
    memcpy(head.szName, info.szName, sizeof head.szName);
    head.wType = list->m_wType;
    head.nTypeCount = (SHORT)types;
    head.nDate = info.nDate;
    head.dwCheck = info.dwCheck;
    const uint8_t* h = reinterpret_cast<const uint8_t*>(&head);
    packet.insert(packet.end(), h, h + sizeof head);
    const uint8_t* t = reinterpret_cast<const uint8_t*>(info.types);
    packet.insert(packet.end(), t, t + sizeof(StockTypeInfo) * types);
    const int count = list->GetCount();
    const uint8_t* c = reinterpret_cast<const uint8_t*>(&count);
    packet.insert(packet.end(), c, c + 4);
    for (int i = 0; i < count; ++i) {
      ServerStockRecord record{};
      if (const CStockInfo* stock = list->GetStock(i)) {
        memcpy(record.szName, stock->m_szName, sizeof record.szName);
        record.code = stock->m_code;
        record.nPrevClose = stock->m_nPrevClose;
        record.nAvgVolume = stock->m_nAvgVolume;
      }
      const uint8_t* r = reinterpret_cast<const uint8_t*>(&record);
      packet.insert(packet.end(), r, r + sizeof record);
    }
    ++blocks;
    return false;
  });
  PutField<int16_t>(packet.data(), 16, blocks);
  return packet;
}

uint32_t CQuoteStation::NextRandom() {
  // xorshift32: the same seed gives the same walk on every machine.
  uint32_t x = m_random;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  return m_random = x;
}

void CQuoteStation::Subscribe(int connection, const uint8_t* packet, size_t length) {
  if (length < 20) return;
  const uint16_t type = Field<uint16_t>(packet, 0);
  // A code list names the stocks whose pushes the connection's page keeps; a batch without
  // stocks of its own sends it empty, which changes nothing.
  if (type == PACKET_QUOTE_PUSH) {
    const int count = Field<int16_t>(packet, 16);
    if (count <= 0 || count > kMaxSubscribedCodes || length < 20 + 8 * (size_t)count) return;
    std::vector<CodeInfo>& list = m_pushLists[connection];
    list.clear();
    std::set<Key> seen;
    for (int i = 0; i < count; ++i) {
      const CodeInfo code = Field<CodeInfo>(packet, 20 + 8 * (size_t)i);
      if (seen.insert(KeyOf(code)).second) list.push_back(code);
    }
    return;
  }
  // An ETF page's lines and its panel's basket are asked again at every push, as the quotes are.
  const bool etf = type == PACKET_ETF_TREND || type == PACKET_ETF_TREND2 || type == PACKET_ETF_QUOTE;
  if (type != PACKET_QUOTES && type != PACKET_SORTED_PAGE && type != PACKET_INDEX_QUOTES && !ShowsMinutes(type) && !etf)
    return;
  const int count = Field<int16_t>(packet, 16);
  if (count <= 0 || count > kMaxSubscribedCodes || length < 20 + 8 * (size_t)count) return;
  auto& mine = m_subscriptions[connection];
  const SubscriptionKey key = (SubscriptionKey)Field<uint32_t>(packet, 4) << 16 | type;
  if (mine.find(key) == mine.end() && (int)mine.size() >= kMaxSubscriptions) {
    // The request renewed longest ago makes room, whatever its requester's number.
    auto oldest = mine.begin();
    for (auto it = mine.begin(); it != mine.end(); ++it)
      if (it->second.renewed < oldest->second.renewed) oldest = it;
    mine.erase(oldest);
  }
  Subscription& subscription = mine[key];
  subscription.renewed = ++m_nRenewals;
  subscription.request.assign(packet, packet + length);
}

// The walk's values become the day's last quote of the code in the tree's intraday cache, so
// that every answer (quotes, sorted pages, rankings) is served from the same prices.
bool CQuoteStation::StoreWalk(const CodeInfo& code, const Walk& w) {
  CMassDataFile* file = ReadyMassFile(code);
  if (file == nullptr) return false;
  uint8_t part[0x68] = {};
  PutField<int>(part, 0, w.open), PutField<int>(part, 4, w.high), PutField<int>(part, 8, w.low), PutField<int>(part, 12, w.last);
  PutField<uint32_t>(part, 16, w.volume);
  // The day's last minute follows the walk, so that the minutes asked for again show it.
  CDataBuffer data;
  int count = 0;
  if (const TrendPoint* points = ReadTrendPoints(&code, &data, &count)) {
    if (count > 0) {
      TrendPoint* last = const_cast<TrendPoint*>(points + count - 1);
      last->nValue = w.last;
      // The minute's own volume grows by what the walk traded where the points carry it.
      last->dwVolume = w.perMinute ? w.minuteVolume + (w.volume - w.startVolume) : w.volume;
      WriteCodeData(&code, data.Data, data.Length, data.Length);
    }
  }
  const WORD category = code.wMarketType & 0xF000;
  const int step = std::max(1, w.step);
  if (category == 0x8000) {
    // A rate has no volume: its best prices follow the prices.
    PutField<int>(part, 16, std::max(step, w.last - step)), PutField<int>(part, 20, w.last + step);
    return file->WritePayload(&code, part, QUOTE_MARKET_OFFSET, 24) != 0;
  }
  if (category == 0x2000 || category == 0x4000 || category == 0x5000) {
    // Hong Kong, futures and outer parts keep their own fields; the best prices follow the walk.
    if (!file->WritePayload(&code, part, QUOTE_MARKET_OFFSET, 20)) return false;
    const int bid = std::max(step, w.last - step), ask = w.last + step;
    if (category == 0x2000) PutField<float>(part, 0, w.amount), PutField<int>(part, 4, bid), PutField<int>(part, 8, ask);
    if (category == 0x2000) return file->WritePayload(&code, part, QUOTE_MARKET_OFFSET + 20, 12) != 0;
    PutField<int>(part, 0, bid), PutField<int>(part, 8, ask);
    return file->WritePayload(&code, part, QUOTE_MARKET_OFFSET + 24, 4) &&
           file->WritePayload(&code, part + 8, QUOTE_MARKET_OFFSET + 32, 4);
  }
  const bool stock = QuotePartSize(code.wMarketType) >= (int)sizeof part;
  if (!stock) return file->WritePayload(&code, part, QUOTE_MARKET_OFFSET, 20) != 0;
  // The last trade's volume sits after the trade time of the common part; the walk's first step
  // writes it, so the terminal's 现手 follows the pushes as 总手 does.
  if (w.current != 0) {
    const int current = (int)w.current;
    if (!file->WritePayload(&code, &current, QUOTE_COMMON_OFFSET + 4, sizeof current)) return false;
  }
  // A share: its amount and five bid and ask levels around the latest price.
  PutField<float>(part, 20, w.amount);
  // Each side's depth follows the last trade and the price, so bid ratios spread between stocks and
  // ticks after the close too, when no trade is made.
  const uint32_t mix = (uint32_t)(w.last / step) * 2654435761u + w.current;
  const uint32_t bidDepth = mix % 41, askDepth = (mix >> 11) % 41;
  for (int k = 0; k < 5; ++k) {
    PutField<int>(part, 0x18 + 8 * k, std::max(step, w.last - step * (k + 1)));
    PutField<uint32_t>(part, 0x1C + 8 * k, 100u * ((uint32_t)k + 1 + bidDepth));
    PutField<int>(part, 0x40 + 8 * k, w.last + step * (k + 1));
    PutField<uint32_t>(part, 0x44 + 8 * k, 100u * ((uint32_t)k + 1 + askDepth));
  }
  return file->WritePayload(&code, part, QUOTE_MARKET_OFFSET, sizeof part) != 0;
}

std::string CQuoteStation::NoticeText() {
  std::vector<BYTE> data;
  const CString path = GetSpecialPath(SF_SETTING) + "Notice.cfg";
  // A notice is a page of text: a larger file is not the station's notice.
  if (ReadWholeFile(path, data) && !data.empty() && data.size() <= 64 * 1024)
    return std::string(data.begin(), data.end());
  return kDefaultNotice;
}

CQuoteStation::Packet CQuoteStation::BuildNoticeAnswer(const uint8_t* request, const std::string& text) {
  Packet packet(kAnswerDataAt + text.size(), 0);
  if (request) memcpy(packet.data(), request, sizeof(RequestHead));
  else PutField<uint16_t>(packet.data(), 0, PACKET_FILE);
  memcpy(packet.data() + kAnswerNameAt, "Notice.cfg", 10);
  PutField<int>(packet.data(), kAnswerLengthAt, (int)text.size());
  memcpy(packet.data() + kAnswerDataAt, text.data(), text.size());
  return packet;
}

CQuoteStation::Packet CQuoteStation::BuildFinanceAnswer(const uint8_t* request) {
  // Every listed stock's current finance values, whatever the date the terminal last had: the
  // terminal then knows the capital of the stocks its own tree lacked (their turnover).
  Packet packet(20, 0);
  memcpy(packet.data(), request, sizeof(RequestHead));
  int16_t count = 0;
  ForEachMarket([&](int, CStockList* list) {
    if (!list || !IsQuotesMarket(list->m_wType)) return false;
    for (int i = 0; i < list->GetCount() && count < INT16_MAX; ++i) {
      const CStockInfo* stock = list->GetStock(i);
      const CurrentFinance* finance = stock ? FindFinanceRecord(&stock->m_code) : nullptr;
      if (!finance) continue;
      const uint8_t* c = reinterpret_cast<const uint8_t*>(&stock->m_code);
      packet.insert(packet.end(), c, c + sizeof(CodeInfo));
      const uint8_t* f = reinterpret_cast<const uint8_t*>(finance);
      packet.insert(packet.end(), f, f + sizeof(CurrentFinance));
      ++count;
    }
    return false;
  });
  PutField<int16_t>(packet.data(), 16, count);
  return packet;
}

std::vector<CQuoteStation::Packet> CQuoteStation::Serve(const Packet& request, int streamTo, size_t* streamed) {
  std::vector<Packet> answers;
  ForEachPart(request.data(), request.size(), [&](const uint8_t* part, size_t length) {
    if (Field<uint16_t>(part, 0) == PACKET_INIT) {
      Packet packet = BuildInitialPacket(0);
      memcpy(packet.data(), part, sizeof(RequestHead));
      answers.push_back(std::move(packet));
      return;
    }
    // The download dialogs' history data, from the tree's own store.
    if (Field<uint16_t>(part, 0) == 0x0403) {
      // A market's history is hundreds of megabytes: each stock's answer leaves before the next
      // is read, rather than all of them being held until the last is made.
      if (streamTo >= 0 && streamed) {
        ServeServerData(part, length, [&](Packet&& answer) {
          *streamed += answer.size();
          return m_server.SendTo(streamTo, answer);
        });
        return;
      }
      for (auto& answer : ServeServerData(part, length)) answers.push_back(std::move(answer));
      return;
    }
    if (Field<uint16_t>(part, 0) == PACKET_FINANCE_UPDATE) {
      answers.push_back(BuildFinanceAnswer(part));
      return;
    }
    // Feedback asks no answer: the station keeps the text in its tree for whoever runs it.
    if (Field<uint16_t>(part, 0) == kFeedbackRequest) {
      KeepFeedback(part, length);
      return;
    }
    if (Field<uint16_t>(part, 0) == kPasswordChange) {
      answers.push_back(ChangePassword(part, length));
      return;
    }
    if (Field<uint16_t>(part, 0) == PACKET_FILE && length >= kFileNameAt + kNameSize) {
      const std::string name((const char*)part + kFileNameAt, strnlen((const char*)part + kFileNameAt, kNameSize));
      if (name == "Notice.cfg") answers.push_back(BuildNoticeAnswer(part, NoticeText()));
      return;
    }
    for (auto& answer : ServeFromLocalStore(part, (int)length)) answers.push_back(std::move(answer));
  });
  return answers;
}

bool CQuoteStation::KeepFeedback(const uint8_t* request, size_t length) {
  // The text's length rides in the requester field and its 8-byte units in the count: both are
  // checked against what arrived before a byte of the text is taken.
  if (length < 20) return false;
  const int32_t textLength = Field<int32_t>(request, 4);
  const int16_t units = Field<int16_t>(request, 16);
  if (units <= 0 || 20 + 8 * (size_t)units > length || textLength <= 0 || textLength > 8 * units) return false;
  const size_t bytes = strnlen((const char*)request + 20, (size_t)textLength);
  const CString file = GetProgramDir() + "Feedback.txt";
  HANDLE handle = ::CreateFile(file, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  ::SetFilePointer(handle, 0, nullptr, FILE_END);
  DWORD written = 0;
  const BOOL done = ::WriteFile(handle, request + 20, (DWORD)bytes, &written, nullptr) && written == bytes;
  ::CloseHandle(handle);
  return done;
}

CQuoteStation::Packet CQuoteStation::ChangePassword(const uint8_t* request, size_t length) {
  constexpr size_t kField = 64, kUserAt = 20, kBody = kUserAt + 3 * kField, kTextAt = 24;
  Packet answer(kTextAt + kField, 0);
  memcpy(answer.data(), request, std::min(length, sizeof(RequestHead)));
  auto field = [&](size_t at) { return std::string((const char*)request + at, strnlen((const char*)request + at, kField)); };
  std::string text;
  if (length < kBody || field(kUserAt).empty()) {
    text = "修改密码请求不完整,密码没有修改!";
  } else {
    const std::string user = field(kUserAt);
    const std::string oldPassword = (LPCSTR)UnscramblePassword(field(kUserAt + kField).c_str());
    const std::string newPassword = (LPCSTR)UnscramblePassword(field(kUserAt + 2 * kField).c_str());
    // The station takes any password at a login: only a password changed here is checked.
    auto known = m_passwords.find(user);
    if (newPassword.empty()) {
      text = "新密码无效,密码没有修改!";
    } else if (known != m_passwords.end() && known->second != oldPassword) {
      text = "旧密码不正确,密码没有修改!";
    } else {
      m_passwords[user] = newPassword;
      text = "密码修改成功!";
    }
  }
  memcpy(answer.data() + kTextAt, text.data(), std::min(text.size(), kField - 1));
  return answer;
}

std::vector<CQuoteStation::Packet> CQuoteStation::Answer(int connection, const Packet& request) {
  std::vector<Packet> answers;
  size_t streamed = 0;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    ForEachPart(request.data(), request.size(),
                [&](const uint8_t* part, size_t length) { Subscribe(connection, part, length); });
    answers = Serve(request, connection, &streamed);
  }
  AddLoadReport(request, answers, streamed);
  return answers;
}

void CQuoteStation::AddLoadReport(const Packet& request, std::vector<Packet>& answers, size_t streamed) {
  const int connections = m_server.LiveConnections();
  ForEachPart(request.data(), request.size(), [&](const uint8_t* part, size_t length) {
    if (CStationLoad::IsReportRequest(part, length)) answers.push_back(m_load.BuildReportAnswer(part, connections));
  });
  size_t sent = streamed;
  for (const Packet& answer : answers) sent += answer.size();
  m_load.NoteRequest(request.size(), sent, connections);
}

int CQuoteStation::PushTick() {
  std::vector<std::pair<int, Packet>> out;
  const std::vector<int> live = m_server.LoggedInConnections();
  {
    std::lock_guard<std::mutex> guard(m_lock);
    for (Key key : m_order) {
      Walk& w = m_walk[key];
      if (w.sector) continue;
      const uint32_t r = NextRandom();
      // In 64 bits: prices come from the tree's files and may be anything.
      const long long step = std::max(1, w.step), base = w.prevClose;
      const long long floor = std::max(step, base - base / 10), ceiling = std::max(floor, base + base / 10);
      w.last = (int)std::clamp<long long>(w.last + ((long long)(r % 5) - 2) * step, floor, std::min<long long>(ceiling, INT_MAX));
      w.high = std::max(w.high, w.last);
      w.low = std::min(w.low, w.last);
      if (!w.closed) {
        const uint32_t traded = 100 * (1 + (r >> 8) % 50);
        w.volume += traded;
        w.current = traded;
        w.amount += (float)traded * (float)w.last / (float)w.unit;
      }
      CodeInfo code;
      memcpy(&code, &key, sizeof code);
      StoreWalk(code, w);
    }
    StepSectors();
    // What gone connections left is dropped.
    auto dropGone = [&](auto& byConnection) {
      for (auto it = byConnection.begin(); it != byConnection.end();)
        it = std::find(live.begin(), live.end(), it->first) == live.end() ? byConnection.erase(it) : std::next(it);
    };
    dropGone(m_subscriptions);
    dropGone(m_pushLists);
    for (int connection : live) {
      const size_t first = out.size();
      const auto subscribed = m_subscriptions.find(connection);
      if (subscribed != m_subscriptions.end()) PushSubscriptions(connection, subscribed->second, out);
      // The listed stocks whose records no answer above carried are pushed once more.
      const auto listed = m_pushLists.find(connection);
      if (listed == m_pushLists.end()) continue;
      std::set<Key> sent;
      for (size_t i = first; i < out.size(); ++i) AddRecordCodes(out[i].second, sent);
      Packet quotes(20, 0);
      PutField<uint16_t>(quotes.data(), 0, PACKET_QUOTES);
      int16_t count = 0;
      for (const CodeInfo& code : listed->second) {
        if (sent.count(KeyOf(code))) continue;
        const uint8_t* c = reinterpret_cast<const uint8_t*>(&code);
        quotes.insert(quotes.end(), c, c + sizeof code);
        ++count;
      }
      if (count == 0) continue;
      PutField<int16_t>(quotes.data(), 16, count);
      quotes.resize(quotes.size() + 8);
      PushQuotes(connection, quotes, out);
    }
  }
  int sent = 0;
  size_t bytes = 0;
  for (const auto& [connection, answer] : out) {
    sent += m_server.SendTo(connection, answer) ? 1 : 0;
    bytes += answer.size();
  }
  m_load.NoteSent(bytes, (int)live.size());
  std::lock_guard<std::mutex> guard(m_lock);
  m_lastPush = std::move(out);
  return sent;
}

int CQuoteStation::PushAgain() {
  std::vector<std::pair<int, Packet>> out;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    out = m_lastPush;
  }
  const std::vector<int> live = m_server.LoggedInConnections();
  int sent = 0;
  size_t bytes = 0;
  for (const auto& [connection, answer] : out)
    if (std::find(live.begin(), live.end(), connection) != live.end() && m_server.SendTo(connection, answer)) {
      ++sent;
      bytes += answer.size();
    }
  m_load.NoteSent(bytes, (int)live.size());
  return sent;
}

// Each recorded request of a connection answered again: a page that shows a stock's minutes (its
// own or an overlaid stock's), or asked for the quotes of its stocks by list (the int16 at 18 is
// 0; a report's rows say 6), gets their real-time records pushed: trading minute, price and day
// volume move the page's last minute or last bar.
void CQuoteStation::PushSubscriptions(int connection, const std::map<SubscriptionKey, Subscription>& requests,
                                      std::vector<std::pair<int, Packet>>& out) {
  for (const auto& [key, subscription] : requests) {
    const Packet& request = subscription.request;
    const uint16_t type = Field<uint16_t>(request.data(), 0);
    if (ShowsMinutes(type) || (type == PACKET_QUOTES && Field<int16_t>(request.data(), 18) == 0)) {
      Packet quotes = request;
      PutField<uint16_t>(quotes.data(), 0, PACKET_QUOTES);
      PutField<int16_t>(quotes.data(), 18, 0);
      PushQuotes(connection, quotes, out);
      continue;
    }
    for (auto& answer : Serve(request)) out.emplace_back(connection, std::move(answer));
  }
}

void CQuoteStation::PushQuotes(int connection, const Packet& quotes, std::vector<std::pair<int, Packet>>& out) {
  for (auto& answer : Serve(quotes)) {
    MakeQuotePush(answer);
    out.emplace_back(connection, std::move(answer));
  }
}

int CQuoteStation::PushNotice() {
  const Packet notice = BuildNoticeAnswer(nullptr, NoticeText());
  int sent = 0;
  for (int connection : m_server.LoggedInConnections()) sent += m_server.SendTo(connection, notice) ? 1 : 0;
  return sent;
}

int CQuoteStation::LatestPrice(const CodeInfo& code) const {
  std::lock_guard<std::mutex> guard(m_lock);
  auto found = m_walk.find(KeyOf(code));
  return found == m_walk.end() ? 0 : found->second.last;
}

int PointQuotesAtStation(const char* iniPath, int port, const char* serverName) {
  if (iniPath == nullptr || serverName == nullptr || port <= 0 || port > 65535) return FALSE;
  ServerRecord record{};
  strncpy(record.params.szName, serverName, sizeof record.params.szName - 1);
  strcpy(record.params.szAddress, "127.0.0.1");
  strcpy(record.params.szUserId, "guest");
  record.params.wPort = (WORD)port;
  CCommSiteSettings settings;
  if (!settings.WriteServerRecord(serverName, &record, iniPath)) return FALSE;
  SiteCommonRecord common{};
  if (!settings.ReadSiteCommon(&common, iniPath)) common = SiteCommonRecord{};
  memset(common.szServer[0], 0, sizeof common.szServer[0]);
  strncpy(common.szServer[0], serverName, sizeof common.szServer[0] - 1);
  common.byAutoConnect = 1;
  return settings.WriteSiteCommon(&common, iniPath);
}
