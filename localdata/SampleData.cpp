#include "localdata/SampleData.h"

#include "foundation/IniAccess.h"
#include "foundation/InfoRecords.h"
#include "foundation/PackedDate.h"
#include "foundation/FileRoutines.h"
#include "foundation/ProgramPaths.h"
#include "foundation/WholeFileBatch.h"
#include "localdata/AnswerSaver.h"
#include "localdata/EtfFile.h"
#include "localdata/FinanceStatmentFile.h"
#include "localdata/HisDataBaseFile.h"
#include "localdata/KLineFile.h"
#include "localdata/LargeOrderFile.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/MassDataFile.h"
#include "localdata/SectorIndex.h"
#include "market/CodeListFile.h"
#include "market/CurrentFinance.h"
#include "market/ExRights.h"
#include "market/FieldValues.h"
#include "market/HKStaticData.h"
#include "market/MarketTable.h"
#include "market/MarketType.h"
#include "market/Pinyin.h"
#include "market/StockFind.h"
#include "mfc/File.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>
#include "companions/RecvSend/PacketTypes.h"

namespace {

constexpr int kUnit = 1000;

// The same numbers on every run and machine.
class SampleRandom {
 public:
  explicit SampleRandom(unsigned seed) : m_state(seed * 2654435761u + 12345u) {}
  unsigned Next() {
    m_state = m_state * 1664525u + 1013904223u;
    return m_state >> 8;
  }
  // -range .. range
  int Step(int range) { return (int)(Next() % (unsigned)(2 * range + 1)) - range; }
  int Between(int low, int high) { return low + (int)(Next() % (unsigned)(high - low + 1)); }

 private:
  unsigned m_state;
};

struct IndexSpec {
  const char* code;
  const char* name;
};
// The classified indices follow the first ones, so that each market has six after its third (the
// multi-index page); the first ones keep their places and with them their data.
const IndexSpec kShanghaiIndices[] = {{"1A0001", "上证指数"}, {"1A0002", "Ａ股指数"}, {"1A0003", "Ｂ股指数"},
                                      {"1B0001", "工业指数"}, {"1B0007", "上证180"},  {"1B0002", "商业指数"},
                                      {"1B0004", "地产指数"}, {"1B0005", "公用指数"}, {"1B0006", "综合指数"}};
const IndexSpec kShenzhenIndices[] = {{"2A01", "深证成指"}, {"2A02", "成份Ａ指"}, {"2A03", "成份Ｂ指"},
                                      {"2C01", "深证综指"}, {"2C02", "深证Ａ指"}, {"2C03", "深证Ｂ指"},
                                      {"2D01", "深证工业"}, {"2D02", "深证商业"}, {"2D03", "深证金融"},
                                      {"2D04", "深证地产"}};
// System sectors over the A shares of both markets, in two groups of "block.def": each sector a
// member file of the sector folder (888, then the codes), members picked by place so that the
// sectors overlap as real ones do.
struct SampleSector {
  const char* name;
  int step, first;  // every step-th share from the first
};
const SampleSector kSampleSectors[] = {{"银行", 3, 0}, {"地产", 3, 1}, {"科技", 3, 2},
                                       {"新能源", 4, 0}, {"消费", 4, 1}, {"低价股", 5, 2}};

// Each sector has its index in the Shenzhen market's index kind 0xE, "888001" on, in the order above.
CString SectorIndexCodeText(int sector) {
  CString code;
  code.Format("888%03d", sector + 1);
  return code;
}

// How many indices each market had before the classified ones: the stocks' random streams are
// seeded by their place as it was then.
constexpr int kFormerShanghaiIndices = 5, kFormerShenzhenIndices = 4;

// Stock names are a head and a tail.
const char* const kNameHeads[] = {"华", "东", "中", "新", "金", "海", "长", "天", "宏", "大"};
const char* const kNameTails[] = {"实业", "科技", "电子", "能源", "银行", "地产", "医药", "机械", "传媒", "化工"};
const char* const kFundNames[] = {"金泰", "泰和", "安信", "汉盛", "裕阳", "兴华", "景宏", "普惠"};

// The pinyin initials of every character of the sample's names, as "pyjc.dat" lists them: the
// terminal builds the stock records' pinyin keys from this file (also for markets a server sends).
const struct {
  char letter;
  const char* characters;
} kInitials[] = {
    {'A', "安,Ａ"},
    {'B', "Ｂ"},
    {'C', "长,传,产,成"},
    {'D', "东,大,电,地,低"},
    {'F', "份,费"},
    {'G', "工,股,国,公"},
    {'H', "华,海,宏,行,化,和,汉,惠,合"},
    {'J', "金,技,机,基,景,价"},
    {'K', "科"},
    {'M', "媒"},
    {'N', "能"},
    {'P', "普"},
    {'R', "融"},
    {'S', "实,上,数,深,盛,商"},
    {'T', "天,泰"},
    {'X', "新,械,信,兴,消"},
    {'Y', "业,源,银,药,医,裕,阳,用"},
    {'Z', "中,子,证,指,综,债"},
};

// Writes the settings folder's "pyjc.dat" and loads it; FALSE when it cannot be written.
BOOL WritePinyinTable() {
  const CString path = GetSpecialPath(SF_SETTING) + "pyjc.dat";
  CString text;
  for (const auto& entry : kInitials) {
    CString section;
    section.Format("[%c]\r\n%c=%s\r\n", entry.letter, entry.letter, entry.characters);
    text += section;
  }
  if (!WriteFileWhole(path, (LPCSTR)text, (size_t)text.GetLength())) return FALSE;
  LoadPinyinTable(path);
  return TRUE;
}

// The kinds each market holds besides its indices and A shares, with their first codes: B shares
// (three decimals), bonds and funds. Fund codes are those the terminal recognises as funds.
struct KindSpec {
  WORD kind;
  const char* name;
  int firstShanghai;
  int firstShenzhen;
  int decimals;
};
const KindSpec kOtherKinds[] = {{2, "Ｂ股", 900901, 200011, 3},
                                {3, "债券", 10101, 100101, 2},
                                {4, "基金", 500001, 184688, 3},
                                {9, "ETF", 510050, 159901, 3}};
constexpr WORD kEtfKind = 9;
constexpr int kOtherKindCount = 6;  // codes of each of them per market
// The first A shares of each market with their last days' minutes in the trend history.
constexpr int kTrendHistoryStocks = 8;
constexpr int kIntradayInfoStocks = 8;
constexpr int kTrendHistoryDays = 10;

void SetCode(CodeInfo& code, WORD type, const char* text) {
  code.wMarketType = type;
  memset(code.szCode, ' ', 6);
  memcpy(code.szCode, text, strnlen(text, 6));
}

void SetText(char* field, size_t size, const char* text) {
  memset(field, 0, size);
  memcpy(field, text, strnlen(text, size - 1));
}

StockTypeInfo TypeEntry(const char* name, WORD type, int first, int count) {
  StockTypeInfo entry{};
  SetText(entry.szName, sizeof entry.szName, name);
  entry.wType = type;
  entry.nFirst = (SHORT)first;
  entry.nCount = (SHORT)count;
  entry.nPriceUnit = kUnit;
  entry.nDayMinutes = 240;
  entry.nCurMinute = 240;
  entry.nDecimals = 2;
  for (TradingSession& s : entry.sessions) s.nOpen = s.nClose = -1;
  entry.sessions[0] = {570, 690};
  entry.sessions[1] = {780, 900};
  return entry;
}

// Name of the n-th code of a kind in a market.
CString NameOfCode(WORD kind, int n, bool sh) {
  CString name;
  const int head = n % 10, tail = (n / 10) % 10;
  switch (kind) {
    case 2: name.Format("%s%sＢ", kNameHeads[head], kNameTails[tail]); break;
    case 3: name.Format("国债%02d%02d", 20 + n % 5, 1 + n); break;
    case 4: name.Format("基金%s", kFundNames[n % 8]); break;
    case 9: {
      static const char* const kEtfNames[] = {"50", "180", "300", "红利", "中盘", "科技"};
      name.Format("%s%sETF", sh ? "" : "深", kEtfNames[n % 6]);
      break;
    }
    default: name.Format("%s%s%s", kNameHeads[head], kNameTails[tail], sh ? "" : "Ａ"); break;
  }
  return name;
}

// The stock's name and the keys it is found by (code, name, and the pinyin key the terminal builds
// from the name with the sample's "pyjc.dat").
void NameStock(CStockList* list, int i, const char* name) {
  CStockInfo* stock = list->GetStock(i);
  char text[17] = {};
  SetText(text, sizeof text, name);
  memcpy(stock->m_szName, text, 16);
  BuildPinyinKey(stock->m_szName, stock->m_szPinyin, sizeof stock->m_szName);
  list->AddStockKeys(GetCodeText(&stock->m_code), stock->GetName(),
                     CString(stock->m_szPinyin, (int)strnlen(stock->m_szPinyin, 16)), i);
}

// An empty list for the market, the market's old list and cache file let go first.
CStockList* NewSampleMarket(WORD market, const char* name, int date) {
  ReleaseMassDataFile(GetMarketList(market), TRUE);
  FreeMarket(market);
  auto* list = new CStockList(market);
  SetText(list->m_info.szName, sizeof list->m_info.szName, name);
  list->m_info.wType = market;
  list->m_info.nDate = date;
  return list;
}

CStockList* AddSampleMarket(CStockList* list) {
  if (AddMarket(list)) return list;
  delete list;
  return nullptr;
}

CStockList* BuildMarket(WORD market, int stocks, int date) {
  const bool sh = market == 0x1100;
  const IndexSpec* indices = sh ? kShanghaiIndices : kShenzhenIndices;
  const int indexCount = sh ? (int)std::size(kShanghaiIndices) : (int)std::size(kShenzhenIndices);
  const int otherCount = (int)std::size(kOtherKinds) * kOtherKindCount;
  const int sectorCount = sh ? 0 : (int)std::size(kSampleSectors);
  CStockList* list = NewSampleMarket(market, sh ? "上海" : "深圳", date);
  MarketInfo& info = list->m_info;
  // The market table finds a type's entry at its kind: kinds without codes keep empty entries.
  info.nTypeCount = sh ? kEtfKind + 1 : (SECTOR_INDEX_TYPE & 0xF) + 1;
  if (!sh)
    info.types[SECTOR_INDEX_TYPE & 0xF] = TypeEntry("板块指数", SECTOR_INDEX_TYPE, indexCount + stocks + otherCount, sectorCount);
  info.types[0] = TypeEntry("指数", market, 0, indexCount);
  info.types[1] = TypeEntry("Ａ股", (WORD)(market | 1), indexCount, stocks);
  for (size_t k = 0; k < std::size(kOtherKinds); ++k) {
    StockTypeInfo& entry = info.types[kOtherKinds[k].kind];
    entry = TypeEntry(kOtherKinds[k].name, (WORD)(market | kOtherKinds[k].kind),
                      indexCount + stocks + (int)k * kOtherKindCount, kOtherKindCount);
    entry.nDecimals = (SHORT)kOtherKinds[k].decimals;
  }
  for (int i = 0; i < info.nTypeCount; ++i) memcpy(info.szDisplayNames[i], info.types[i].szName, 20);
  list->Allocate(indexCount + stocks + otherCount + sectorCount);
  for (int i = 0; i < indexCount + stocks + otherCount + sectorCount; ++i) {
    CStockInfo* stock = list->GetStock(i);
    char name[17] = {};
    if (i >= indexCount + stocks + otherCount) {
      const int sector = i - indexCount - stocks - otherCount;
      SetCode(stock->m_code, SECTOR_INDEX_TYPE, SectorIndexCodeText(sector));
      SetText(name, sizeof name, kSampleSectors[sector].name);
    } else if (i < indexCount) {
      SetCode(stock->m_code, market, indices[i].code);
      SetText(name, sizeof name, indices[i].name);
    } else if (i < indexCount + stocks) {
      stock->m_code = SampleStockCode(market, i - indexCount);
      SetText(name, sizeof name, NameOfCode(1, i - indexCount, sh));
    } else {
      const int place = i - indexCount - stocks;
      const KindSpec& kind = kOtherKinds[place / kOtherKindCount];
      const int n = place % kOtherKindCount;
      char text[8];
      _snprintf(text, sizeof text, "%06d", (sh ? kind.firstShanghai : kind.firstShenzhen) + n);
      SetCode(stock->m_code, (WORD)(market | kind.kind), text);
      SetText(name, sizeof name, NameOfCode(kind.kind, n, sh));
    }
    NameStock(list, i, name);
  }
  return AddSampleMarket(list);
}

std::vector<int> TradingDays(int first, int last) {
  std::vector<int> days;
  for (int d = first; d <= last; d = AddDaysToPackedDate(d, 1)) {
    const int w = PackedDateWeekday(d);
    if (w != 0 && w != 6) days.push_back(d);
  }
  return days;
}

struct ExEvent {
  int date;
  float bonus;  // shares per share
  float cash;   // per share
};

// A price on the code's step (GetShownPriceStep): a trade is never between two shown prices.
int OnStep(int price, int step) { return step > 1 ? std::max(step, (price + step / 2) / step * step) : price; }

// Day bars of a random walk, every price on the step; prices fall on the stock's ex-rights days as
// the events say.
std::vector<KLineRecord> DayBars(SampleRandom& rnd, const std::vector<int>& days, int start, bool index,
                                 const std::vector<ExEvent>& events, int step) {
  std::vector<KLineRecord> bars;
  bars.reserve(days.size());
  int close = OnStep(start, step);
  size_t next = 0;
  for (int day : days) {
    if (next < events.size() && day >= events[next].date) {
      close = OnStep((int)((close - events[next].cash * kUnit) / (1.0f + events[next].bonus)), step);
      ++next;
    }
    KLineRecord r{};
    r.nTime = day;
    r.nOpen = OnStep(close + close * rnd.Step(10) / 1000, step);
    close = close + close * rnd.Step(25) / 1000;
    if (close < kUnit) close = kUnit + rnd.Between(0, 500);
    close = OnStep(close, step);
    r.nClose = close;
    r.nHigh = OnStep(std::max(r.nOpen, r.nClose) + close * rnd.Between(0, 15) / 1000, step);
    r.nLow = std::min(std::min(r.nOpen, r.nClose), OnStep(std::min(r.nOpen, r.nClose) - close * rnd.Between(0, 15) / 1000, step));
    r.nVolume = index ? rnd.Between(50000000, 200000000) : rnd.Between(20000, 900000);
    r.nAmount = (int)((double)r.nVolume * (index ? 1.0 : 100.0) * close / kUnit / 1000.0);
    bars.push_back(r);
  }
  return bars;
}

int MinuteOfIndex(int i) {  // 1..240 -> HHMM of the bar's last minute
  const int m = i <= 120 ? 570 + i : 780 + (i - 120);
  return m / 60 * 100 + m % 60;
}

struct DayMinutes {
  std::vector<KLineRecord> ones;
  std::vector<KLineRecord> fives;
  std::vector<TickItem> ticks;
};

std::vector<KLineRecord> FiveMinuteBars(const std::vector<KLineRecord>& ones) {
  std::vector<KLineRecord> fives;
  for (size_t b = 0; b + 5 <= ones.size(); b += 5) {
    KLineRecord bar = ones[b];
    for (size_t k = 1; k < 5; ++k) {
      const KLineRecord& r = ones[b + k];
      bar.nHigh = std::max(bar.nHigh, r.nHigh);
      bar.nLow = std::min(bar.nLow, r.nLow);
      bar.nVolume += r.nVolume;
      bar.nAmount += r.nAmount;
      bar.nClose = r.nClose;
      bar.nTime = r.nTime;
    }
    fives.push_back(bar);
  }
  return fives;
}

// A trade of the minute bar `bar` (1..240, the bar that ends at MinuteOfIndex(bar)) at `second`
// of its minute: its trading-minute index counts from the opening minute, 0. The last bar's trade
// is the closing match at 15:00:00, so that no trade comes after the close. The afternoon's first
// minute shares its index with the morning's close, so its trade is put at the bar's end.
void PlaceTrade(TickItem& t, int bar, int second) {
  if (bar >= 240 || bar == 121) {
    t.nMinute = (SHORT)bar;
    t.bySecond = 0;
    return;
  }
  t.nMinute = (SHORT)(bar - 1);
  t.bySecond = (BYTE)second;
}

// Ticks count the day's volume so far as the day quote does: shares for stocks (`share` 100),
// and the trades so far, as the quote's trade count does. The minutes' amounts are in thousands of
// yuan as the day bar's: an index's volume is not in hands.
// Prices keep to the day bar's step; the best bid and ask stand a cent, or a step when coarser, off.
DayMinutes LastDay(SampleRandom& rnd, int date, const KLineRecord& day, int step, DWORD share = 100, bool index = false) {
  DayMinutes out;
  int price = day.nOpen;
  const int perMinute = std::max(1, (int)(day.nVolume / 240));
  std::vector<int> seconds;
  for (int i = 1; i <= 240; ++i) {
    // Drift toward the day's close so the minutes end where the day bar does.
    const int target = day.nOpen + (day.nClose - day.nOpen) * i / 240;
    price = (price + target) / 2 + price * rnd.Step(3) / 1000;
    if (i == 240) price = day.nClose;
    price = std::min(std::max(OnStep(price, step), day.nLow), day.nHigh);
    KLineRecord r{};
    r.nTime = MinuteStamp(date, MinuteOfIndex(i));
    r.nOpen = r.nHigh = r.nLow = r.nClose = price;
    r.nVolume = perMinute / 2 + rnd.Between(0, perMinute);
    out.ones.push_back(r);
    seconds.push_back(rnd.Between(0, 59));
  }
  // The minutes share the day bar's volume exactly, so the last tick, the last minute point and
  // the day's quote all count the same day.
  long long drawn = 0;
  for (const KLineRecord& r : out.ones) drawn += r.nVolume;
  long long left = std::max(0LL, (long long)day.nVolume);
  for (size_t k = 0; k < out.ones.size(); ++k) {
    KLineRecord& r = out.ones[k];
    const long long part = k + 1 == out.ones.size() || drawn <= 0 ? left : (long long)r.nVolume * day.nVolume / drawn;
    r.nVolume = (int)std::min(part, left);
    left -= r.nVolume;
    r.nAmount = (int)((double)r.nVolume * (index ? 1.0 : 100.0) * r.nClose / kUnit / 1000.0);
  }
  DWORD cumulative = 0;
  int trades = 0;
  for (int i = 1; i <= 240; ++i) {
    const KLineRecord& r = out.ones[(size_t)i - 1];
    cumulative += (DWORD)r.nVolume;
    TickItem t{};
    PlaceTrade(t, i, seconds[(size_t)i - 1]);
    t.nPrice = r.nClose;
    t.dwVolume = cumulative * share;
    trades += 1 + r.nVolume / 50;
    t.nExtra = trades;
    t.nBuyPrice = r.nClose - std::max(step, 10);
    t.nSellPrice = r.nClose + std::max(step, 10);
    out.ticks.push_back(t);
  }
  out.fives = FiveMinuteBars(out.ones);
  return out;
}

#pragma pack(push, 1)
// The parts of a code's last quote as the intraday cache keeps them.
struct SampleTradeBlock {
  WORD wMinutes;
  BYTE bySecond;
  BYTE byZero;
  int nCurVolume;
  int nOuterVolume;
  int nInnerVolume;
  int nTradeCount;
  char info[4];
};
static_assert(sizeof(SampleTradeBlock) == 24);
struct SampleStockQuote {
  int nOpen, nHigh, nLow, nNew;
  DWORD dwVolume;
  float fAmount;
  int levels[20];  // five bid price/volume pairs, then five ask pairs
  SHORT nHand;
  SHORT nZero;
  int nExtra;
};
static_assert(sizeof(SampleStockQuote) == 112);
// An index's part: its values, the amount, then the day's rising and falling stocks (int32 6 of
// the part) and the number of stocks (upper half of int32 14).
struct SampleIndexQuote {
  int nOpen, nHigh, nLow, nNow;
  DWORD dwVolume;
  float fAmount;
  SHORT nRising, nFalling;
  BYTE gap[30];
  SHORT nTotal;
  BYTE rest[20];
};
constexpr int kIndexCountsOffset = 24;  // rising and falling, in the market part
constexpr int kIndexTotalOffset = 58;
static_assert(sizeof(SampleIndexQuote) == 80);
#pragma pack(pop)

// The average volume of the five days before the last one (the last day alone when it has none),
// in the day bars' unit: hands for stocks. The volume ratio of the reports compares the day with it.
int FiveDayAverageVolume(const std::vector<KLineRecord>& bars) {
  if (bars.empty()) return 0;
  const size_t end = bars.size() > 1 ? bars.size() - 1 : bars.size();
  const size_t first = end > 5 ? end - 5 : 0;
  unsigned long long sum = 0;
  for (size_t k = first; k < end; ++k) sum += (DWORD)bars[k].nVolume;
  return (int)(sum / (end - first));
}

// The last day in the market's intraday cache: the code's last quote in its record, the last 18
// ticks and the day's minute points in its block.
bool WriteIntradayCache(CMassDataFile* cache, const CodeInfo& code, bool index, const KLineRecord& day,
                        const DayMinutes& minutes) {
  if (cache == nullptr) return false;
  std::vector<BYTE> block(TICK_RING_SIZE + sizeof(TrendPoint) * TREND_DAY_POINTS, 0);
  const size_t ringFirst = minutes.ticks.size() - 18;
  memcpy(block.data(), &minutes.ticks[ringFirst], TICK_RING_SIZE);
  TrendPoint* points = reinterpret_cast<TrendPoint*>(block.data() + TICK_RING_SIZE);
  DWORD cumulative = 0;
  points[0].nValue = day.nOpen;
  // Minute bars count shares in hands; the points count shares, as the day's quote does, and run
  // on through the day. A market whose points carry each minute's own counts them as its bars do
  // (a rate its ticks; a Hong Kong stock its shares, its lot being one).
  const bool perMinute = HasPerMinuteTrendVolumes(code.wMarketType);
  const DWORD share = index || perMinute ? 1u : 100u;
  for (int i = 0; i < 240; ++i) {
    cumulative += (DWORD)minutes.ones[i].nVolume * share;
    points[i + 1].nValue = minutes.ones[i].nClose;
    points[i + 1].dwVolume = perMinute ? (DWORD)minutes.ones[i].nVolume * share : cumulative;
  }
  // An index's breadth follows its line: the unweighted lead, the constituents up and down and
  // their running difference (ADL), and the buying and selling force of the day's volume.
  if (index && day.nOpen > 0) {
    int adl = 0;
    for (int i = 0; i <= 240; ++i) {
      TrendPoint& p = points[i];
      const int value = i == 0 ? day.nOpen : p.nValue;
      const int deviation = (int)((long long)(value - day.nOpen) * 10000 / day.nOpen);  // in 1/10000
      const int wiggle = (int)((i * 37 + (int)code.szCode[5] * 11) % 41) - 20;
      p.nLead = (SHORT)std::clamp(deviation + deviation / 5 + wiggle, -3000, 3000);
      // A market of some 150 shares: the difference stays inside the bars' full scale of 200.
      const int rises = std::clamp(72 + deviation / 4 + wiggle, 5, 140);
      p.nRises = (SHORT)rises;
      p.nFalls = (SHORT)(150 - 6 - rises);
      adl += rises - p.nFalls;
      p.nADL = adl;
      const double buyShare = std::clamp(0.5 + deviation / 4000.0 + wiggle / 400.0, 0.1, 0.9);
      p.nBuyForce = (int)(p.dwVolume / 100 * buyShare);
      p.nSellForce = (int)(p.dwVolume / 100 * (1.0 - buyShare));
    }
  }
  if (!cache->WriteData(&code, block.data(), (int)block.size(), (int)block.size())) return false;
  SampleTradeBlock trade{};
  trade.wMinutes = 240;
  trade.nCurVolume = minutes.ones.back().nVolume;
  trade.nOuterVolume = (int)(cumulative / 2);
  trade.nInnerVolume = (int)(cumulative - cumulative / 2);
  // The day's trades, as its last tick counts them.
  trade.nTradeCount = minutes.ticks.back().nExtra;
  if (index) {
    SampleIndexQuote quote{};
    quote.nOpen = day.nOpen, quote.nHigh = day.nHigh, quote.nLow = day.nLow, quote.nNow = day.nClose;
    quote.dwVolume = (DWORD)day.nVolume;
    quote.fAmount = (float)day.nAmount * 10.0f;  // in hundreds: a few thousand 亿 a day
    if (!cache->WritePayload(&code, &quote, QUOTE_MARKET_OFFSET, sizeof quote)) return false;
  } else {
    SampleStockQuote quote{};
    quote.nOpen = day.nOpen, quote.nHigh = day.nHigh, quote.nLow = day.nLow, quote.nNew = day.nClose;
    quote.dwVolume = (DWORD)day.nVolume * 100;
    quote.fAmount = (float)day.nAmount * 1000.0f;
    // Each stock's book leans its own way, so the bid-ask ratio (委比) tells stocks apart.
    unsigned lean = 0;
    for (char c : code.szCode) lean = lean * 31 + (unsigned char)c;
    for (int level = 0; level < 5; ++level) {
      quote.levels[2 * level] = day.nClose - 10 * (level + 1);
      quote.levels[2 * level + 1] = 100 * (int)(1 + (lean / 7 + 13u * level) % 40);
      quote.levels[10 + 2 * level] = day.nClose + 10 * (level + 1);
      quote.levels[10 + 2 * level + 1] = 100 * (int)(1 + (lean / 11 + 5u * level) % 40);
    }
    quote.nHand = 100;
    if (!cache->WritePayload(&code, &quote, QUOTE_MARKET_OFFSET, sizeof quote)) return false;
  }
  return cache->WritePayload(&code, &trade, QUOTE_COMMON_OFFSET, sizeof trade) != 0;
}

// An ETF's extra lines of the day: the fund's levels a tenth of a cent apart around its price, the
// basket's value (IOPV) a small drifting premium off the price with the basket's levels around it,
// the prices at which creating or redeeming pays (automatic), the running average cost and the
// average of the last half hour.
bool WriteSampleEtfDay(const CodeInfo& code, unsigned seed, const KLineRecord& day, const DayMinutes& minutes, int date) {
  SampleRandom rnd(seed);
  constexpr int points = 241;
  EtfDayLines lines;
  lines.head.nMagic = ETF_FILE_MAGIC;
  lines.head.nDate = date;
  lines.head.nPoints = points;
  lines.head.nLines = ETF_FILE_LINES;
  for (int k = 0; k < 5; ++k) {
    lines.head.basketBidVolumes[k] = 100 * rnd.Between(10, 400);
    lines.head.basketAskVolumes[k] = 100 * rnd.Between(10, 400);
  }
  lines.values.assign((size_t)ETF_FILE_LINES * points, 0);
  auto at = [&](int id, int i) -> int& { return lines.values[(size_t)id * points + (size_t)i]; };
  int premium = 0;  // in 1/10000 of the price
  double amount = 0, volume = 0;
  for (int i = 0; i < points; ++i) {
    const int price = i == 0 ? day.nOpen : minutes.ones[(size_t)i - 1].nClose;
    const int traded = i == 0 ? 0 : minutes.ones[(size_t)i - 1].nVolume;
    premium = std::clamp(premium + rnd.Step(3), -30, 30);
    const int iopv = price - (int)((long long)price * premium / 10000);
    at(0, i) = price;
    at(1, i) = traded;
    for (int k = 0; k < 5; ++k) {
      at(2 + k, i) = price - (k + 1);
      at(7 + k, i) = price + (k + 1);
      at(12 + k, i) = iopv - 2 * (k + 1);
      at(17 + k, i) = iopv + 2 * (k + 1);
    }
    at(22, i) = iopv + 3;
    at(23, i) = iopv - 3;
    at(24, i) = iopv - 2;
    at(25, i) = iopv + 2;
    at(26, i) = iopv;
    amount += (double)price * traded;
    volume += traded;
    at(27, i) = volume > 0 ? (int)(amount / volume + 0.5) : price;
    long long sum = 0;
    const int from = std::max(0, i - 29);
    for (int j = from; j <= i; ++j) sum += at(0, j);
    at(28, i) = (int)(sum / (i - from + 1));
  }
  return WriteEtfFile(code, lines) != FALSE;
}

// A stock's information as an information server's files lie in the local information folder:
// the title list (256-byte items; the second key the time HHMMSS) and one text file their ranges
// point into. "infopath.ini" names them under the local server and the path key ("%s盘后资讯路径",
// "%s分时资讯路径" of the stock's market), so the chart pages ask for the lists and mark their days
// and minutes, and the information page opens an item's text.
constexpr const char* kInfoServer = "本地资讯";
struct SampleInfoItem {
  int date, time;  // yyyymmdd, HHMMSS
  const char* title;  // "%s" is the stock's name
  CString text;
};

bool WriteInfoItems(const CodeInfo& code, const CString& name, LPCSTR keyFormat, LPCSTR part,
                    const std::vector<SampleInfoItem>& entries) {
  const CString codeText(code.szCode, (int)strnlen(code.szCode, sizeof code.szCode));
  CString key;
  key.Format(keyFormat, (code.wMarketType & 0xFFF0) == 0x1100 ? "上证" : "深证");
  const CString folder = GetSpecialPath(SF_INFODATA) + kInfoServer + "\\" + key + "\\";
  if (!CreatePathFolders(folder, TRUE)) return false;
  CString files;
  files.Format("%s/%%s.lst;%s/%%s;txt", part, part);
  WriteProfileStringValue(kInfoServer, key, files, GetSpecialPath(SF_SETTING) + "infopath.ini");
  std::vector<InfoItem> items;
  CString texts;
  for (const SampleInfoItem& entry : entries) {
    InfoItem item{};
    item.nDate = entry.date;
    item.nKey2 = entry.time;
    CString title;
    title.Format(entry.title, (LPCSTR)name);
    strncpy(item.szTitle, title, sizeof item.szTitle - 1);
    strncpy(item.szFileName, codeText + ".txt", sizeof item.szFileName - 1);
    item.nOffset = texts.GetLength();
    item.nLength = entry.text.GetLength();
    texts += entry.text;
    items.push_back(item);
  }
  return WriteFileWhole(folder + codeText + ".lst", items.data(), items.size() * sizeof(InfoItem)) &&
         WriteFileWhole(folder + codeText + ".txt", (LPCSTR)texts, (size_t)texts.GetLength());
}

// The day's news of a stock, published during trading: the intraday page marks their minutes.
bool WriteIntradayInfo(const CodeInfo& code, const CString& name, int date) {
  const std::vector<SampleInfoItem> items = {
      {date, 93512, "%s:关于股东增持公司股份的公告", "公司控股股东通过集中竞价方式增持了公司股份。"},
      {date, 103120, "%s:股票交易异常波动公告", "公司股票连续三个交易日收盘价格涨幅偏离值累计达到规定标准。"},
      {date, 103145, "%s:澄清公告", "近日有媒体报道涉及公司，经核实，公司不存在应披露而未披露的重大信息。"},
      {date, 133000, "%s:关于获得政府补助的公告", "公司及子公司近日收到与收益相关的政府补助资金。"},
      {date, 145500, "%s:投资者关系活动记录表", "公司接待了机构投资者调研，介绍了生产经营情况。"},
  };
  return WriteInfoItems(code, name, "%s分时资讯路径", "trend", items);
}

// A share's company information (F10): its profile, its share capital and its per-share values,
// from the sample's own numbers, dated the last trading day. The chart's information bar and the
// information page list and open them.
bool WriteCompanyInfo(const CodeInfo& code, const CString& name, const CurrentFinance& current, int close, int date) {
  const bool sh = (code.wMarketType & 0xFFF0) == 0x1100;
  const CString codeText(code.szCode, (int)strnlen(code.szCode, sizeof code.szCode));
  const double total = current.f[11151 - 11149], tradable = current.f[11157 - 11149];
  const double earnings = current.f[11195 - 11161];
  // A share's name is a one-character head and the two-character tail that names its trade.
  const CString industry = name.Mid(2, 4);
  CString profile, capital, values;
  profile.Format("%s(%s)\r\n上市地点：%s证券交易所\r\n证券类别：Ａ股\r\n所属行业：%s\r\n"
                 "公司主要从事%s相关业务，经营稳健。",
                 (LPCSTR)name, (LPCSTR)codeText, sh ? "上海" : "深圳", (LPCSTR)industry, (LPCSTR)industry);
  capital.Format("总股本：%.2f万股\r\n流通Ａ股：%.2f万股\r\n流通比例：%.2f%%\r\nＢ股、Ｈ股：无", total, tradable,
                 total > 0 ? tradable * 100 / total : 0.0);
  values.Format("每股收益：%.3f元\r\n最新收盘：%.2f元\r\n市盈率：%.1f倍", earnings, close / (double)kUnit,
                earnings > 0 ? close / (double)kUnit / earnings : 0.0);
  const std::vector<SampleInfoItem> items = {
      {date, 90000, "公司概况", profile}, {date, 90001, "股本结构", capital}, {date, 90002, "财务指标", values}};
  return WriteInfoItems(code, name, "%sF10资讯路径", "f10", items);
}

// The stock's previous trading days minute by minute in its trend history file, as a server's
// day answers are stored: the day head (date, previous close, quote block, point count) and 241
// points (the open, then each minute's close with the day's volume so far in shares).
bool WriteTrendDays(const CodeInfo& code, unsigned seed, const std::vector<int>& days,
                    const std::vector<KLineRecord>& bars, int count) {
  CHisDataBaseFile file(GetLocalDataFileName(&code, DATA_TREND, NAME_NORMAL, "", nullptr), HISDB_TREND);
  if (!file.LoadIndex()) return false;
  bool ok = true;
  const size_t last = bars.size() - 1;
  for (size_t k = last - std::min<size_t>((size_t)count, last); k < last; ++k) {
    SampleRandom rnd(seed + (unsigned)k);
    const DayMinutes minutes = LastDay(rnd, days[k], bars[k], GetShownPriceStep(&code));
    std::vector<BYTE> points(20 * TREND_DAY_POINTS, 0);
    DWORD cumulative = 0;
    auto put = [&](int i, int price, DWORD volume) {
      memcpy(&points[20 * (size_t)i], &price, 4);
      memcpy(&points[20 * (size_t)i + 4], &volume, 4);
    };
    put(0, bars[k].nOpen, 0);
    for (int i = 0; i < 240; ++i) {
      cumulative += (DWORD)minutes.ones[i].nVolume * 100u;
      put(i + 1, minutes.ones[i].nClose, cumulative);
    }
    BYTE entry[sizeof(HisDbIndexEntry) + HISDB_DAY_HEAD_SIZE] = {};
    BYTE* head = entry + sizeof(HisDbIndexEntry);
    const int prevClose = k > 0 ? bars[k - 1].nClose : bars[k].nOpen;
    SampleStockQuote quote{};
    quote.nOpen = bars[k].nOpen, quote.nHigh = bars[k].nHigh, quote.nLow = bars[k].nLow, quote.nNew = bars[k].nClose;
    quote.dwVolume = cumulative;
    quote.nHand = 100;
    const int pointCount = TREND_DAY_POINTS;
    memcpy(head, &days[k], 4);
    memcpy(head + 4, &prevClose, 4);
    memcpy(head + 8, &quote, sizeof quote);
    memcpy(head + 120, &pointCount, 4);
    ok &= file.WriteDay(points.data(), TREND_DAY_POINTS, entry, days[k]) != 0;
  }
  return ok;
}

// The after-hours news of a stock's last days: the K-line page marks their bars.
// A share's bid/ask snapshots of the day (96 bytes each, as the snapshot answer carries them), one
// per tick: its minute, the cumulative volume, the trade and five levels a side from the tick's
// best bid and ask outwards a cent at a time.
bool WriteBidAskDay(const CodeInfo& code, const std::vector<TickItem>& ticks, int date) {
  if (ticks.empty()) return true;
  std::vector<BYTE> records(ticks.size() * 96, 0);
  for (size_t i = 0; i < ticks.size(); ++i) {
    BYTE* r = records.data() + 96 * i;
    const TickItem& t = ticks[i];
    const SHORT hand = 100;
    const int bid = t.nBuyPrice > 0 ? t.nBuyPrice : t.nPrice - 10, ask = t.nSellPrice > 0 ? t.nSellPrice : t.nPrice + 10;
    memcpy(r, &t.nMinute, 2);
    memcpy(r + 2, &hand, 2);
    memcpy(r + 4, &t.dwVolume, 4);
    memcpy(r + 8, &t.nPrice, 4);
    for (int k = 0; k < 5; ++k) {
      const int levelBid = bid - 10 * k, levelAsk = ask + 10 * k;
      const int bidVolume = 100 * (int)(1 + (i * 7 + (size_t)k * 13) % 40);
      const int askVolume = 100 * (int)(1 + (i * 11 + (size_t)k * 5) % 40);
      memcpy(r + 16 + 8 * k, &levelBid, 4);
      memcpy(r + 20 + 8 * k, &bidVolume, 4);
      memcpy(r + 56 + 8 * k, &levelAsk, 4);
      memcpy(r + 60 + 8 * k, &askVolume, 4);
    }
  }
  CHisDataBaseFile file(GetLocalDataFileName(&code, DATA_DAY_RECORDS, NAME_NORMAL, "", nullptr), HISDB_DAY_RECORDS);
  if (!file.LoadIndex()) return false;
  if (file.GetHeader().nDayCount == 0) file.SetStamp((int)PackedDateToTime((UINT)date).GetTime());
  return file.WriteDay(records.data(), (int)ticks.size(), nullptr, date) != 0;
}

bool WriteAfterHoursInfo(const CodeInfo& code, const CString& name, const std::vector<int>& days) {
  const struct {
    int daysBack;  // trading days before the last
    const char* title;
    const char* text;
  } kAfterHoursItems[] = {
      {3, "%s:董事会决议公告", "公司董事会审议通过了关于年度经营计划的议案，全体董事一致同意。"},
      {3, "%s:关于召开临时股东大会的通知", "公司定于下月召开临时股东大会，审议董事会提交的各项议案。"},
      {12, "%s:分红派息实施公告", "每10股派发现金红利1.50元(含税)，股权登记日后除息。"},
      {27, "%s:第三季度报告摘要", "报告期内公司营业收入同比增长，归属于股东的净利润稳定。"},
      {45, "%s:重大合同公告", "公司与客户签订了供货合同，合同金额约占上年营业收入的百分之八。"},
  };
  std::vector<SampleInfoItem> items;
  for (const auto& entry : kAfterHoursItems) {
    if ((size_t)entry.daysBack >= days.size()) continue;
    items.push_back({days[days.size() - 1 - entry.daysBack], 170000 + (int)items.size(), entry.title, entry.text});
  }
  return WriteInfoItems(code, name, "%s盘后资讯路径", "after", items);
}

// A listed company's figures, consistent with its trading: shares in 万, amounts in thousands of
// yuan, per-share values in yuan, ratios in percent. Built from the stock's place, its volume and
// its close, so that the sample's prices stay as they were; draws of the random walk only vary it.
struct SampleCompany {
  double total = 0, tradable = 0;  // 万 shares
  double earnings = 0;             // per share, the latest year
  double equityPerShare = 0;
  double equityRatio = 0.5;        // equity over assets
  double reserveShare = 0.3;       // capital reserve over equity
  double retainedShare = 0.2;      // undistributed profit over equity
  double netMargin = 0.1;          // net profit over revenue
  double grossMargin = 0.3;        // main-business profit over revenue
  double growth = 1.05;            // a year's growth of the flows and the balance
};

// A draw of the walk (1..50000) as a fraction in (0, 1].
double Fraction(int draw) { return std::clamp(draw, 1, 50000) / 50000.0; }

// Shares: a day's volume turns over 0.5 % to 5 % of the tradable A shares, the total capital is a
// fifth to twice as large again, no B or H shares. Earnings per share give a price-earnings ratio
// of 8 to 60; the return on equity lies between 4 % and 22 % with a price-to-book ratio of 0.8
// to 8, as listed companies' statements show.
SampleCompany CompanyOf(int place, int averageHands, int close, const std::vector<int>& draws) {
  auto u = [&](size_t k) { return Fraction(draws.empty() ? 25000 : draws[k % draws.size()]); };
  SampleCompany c;
  const double turnoverPercent = 0.5 + (place * 37 % 451) / 100.0;
  c.tradable = std::max(averageHands, 1) / turnoverPercent;
  c.total = c.tradable * (1.2 + (place * 13 % 81) / 100.0);
  const double price = (double)close / kUnit, earningsRatio = 8 + place * 29 % 53;
  c.earnings = price / earningsRatio;
  const double roe = std::clamp(4 + 18 * u(0), 80 / earningsRatio, 800 / earningsRatio);
  c.equityPerShare = c.earnings * 100 / std::min(roe, 22.0);
  c.equityRatio = 0.35 + 0.35 * u(1);
  c.reserveShare = 0.1 + 0.3 * u(2);
  c.retainedShare = 0.1 + 0.25 * u(3);
  c.netMargin = 0.04 + 0.16 * u(4);
  c.grossMargin = std::max(c.netMargin * 1.8, 0.15 + 0.25 * u(5));
  c.growth = 1.0 + 0.15 * u(6);
  return c;
}

// The figures of one report: `years` back from the latest year (flows and the balance shrink by
// the growth), flows summed over `quarters` of the year (4: the whole year).
struct CompanyReport {
  double total, tradable, state, founders, legal;     // 万 shares
  double assets, current, fixed, intangible, investments, receivables, inventory, cash;
  double currentDebt, longDebt, equity, reserve, retained, surplus;
  double revenue, mainProfit, operating, investIncome, subsidy, nonOperating, beforeTax, net;
  double salesCost, adminCost, financeCost;
  double perShareEarnings, perShareEquity, perShareReserve, perShareRetained, roe;
};

CompanyReport ReportOf(const SampleCompany& c, int years, int quarters) {
  CompanyReport r{};
  const double scale = std::pow(c.growth, -years), part = quarters / 4.0;
  r.total = c.total, r.tradable = c.tradable;
  const double held = std::max(0.0, c.total - c.tradable);
  r.state = held * 0.6, r.founders = held * 0.3, r.legal = held - r.state - r.founders;
  const double shares = c.total * 10;  // in thousands, as the amounts
  r.equity = c.equityPerShare * shares * scale;
  r.assets = r.equity / c.equityRatio;
  const double debt = r.assets - r.equity;
  r.currentDebt = debt * 0.65, r.longDebt = debt - r.currentDebt;
  r.current = r.assets * 0.45, r.fixed = r.assets * 0.35, r.intangible = r.assets * 0.04, r.investments = r.assets * 0.08;
  r.receivables = r.assets * 0.1, r.inventory = r.assets * 0.12, r.cash = r.assets * 0.15;
  r.reserve = r.equity * c.reserveShare, r.retained = r.equity * c.retainedShare, r.surplus = r.equity * 0.08;
  r.net = c.earnings * shares * scale * part;
  r.revenue = r.net / c.netMargin;
  r.mainProfit = r.revenue * c.grossMargin;
  r.beforeTax = r.net / 0.75;
  r.investIncome = r.beforeTax * 0.05, r.subsidy = r.beforeTax * 0.01, r.nonOperating = r.beforeTax * 0.004;
  r.operating = r.beforeTax - r.investIncome - r.subsidy - r.nonOperating;
  r.financeCost = r.revenue * 0.01;
  r.salesCost = std::max(0.0, (r.mainProfit - r.operating - r.financeCost) * 0.55);
  r.adminCost = std::max(0.0, r.mainProfit - r.operating - r.financeCost - r.salesCost);
  r.perShareEarnings = r.net / shares;
  r.perShareEquity = r.equity / shares;
  r.perShareReserve = r.reserve / shares;
  r.perShareRetained = r.retained / shares;
  r.roe = r.net * 100 / r.equity;
  return r;
}

// The 39 values of a current-finance block or a finance item (fields 1..39 of the finance chart).
void FillFinanceValues(float f[39], const CompanyReport& r) {
  const double values[39] = {r.receivables, 0, r.total, r.state, r.founders, r.legal, 0, 0, r.tradable, 0, 0,
                             r.assets, r.current, r.fixed, r.intangible, r.investments, r.currentDebt, r.longDebt,
                             r.reserve, r.perShareReserve, r.equity, r.revenue, r.mainProfit,
                             r.operating * 0.02, r.operating, r.investIncome, r.subsidy, r.nonOperating, 0,
                             r.beforeTax, r.net, r.net, r.retained, r.perShareRetained, r.perShareEarnings,
                             r.perShareEquity, r.perShareEquity * 0.98, r.equity * 100 / r.assets, r.roe};
  for (int i = 0; i < 39; ++i) f[i] = (float)values[i];
}

FinanceRecord StatementOf(SampleRandom& rnd, const CodeInfo& code, int date, int stamp, const SampleCompany& company,
                          int years) {
  FinanceRecord r{};
  memcpy(r.szCode, code.szCode, 6);
  r.nDate = date;
  memcpy(r.unused, &stamp, 4);
  // The walk's draws are taken as before, so that the stocks after this one keep their data.
  for (int i = 0; i < 118; ++i) rnd.Between(1, 100000);
  const int quarters = std::max(1, (date % 10000) / 300);
  const CompanyReport c = ReportOf(company, years, quarters);
  const double shares = c.total * 10, debt = c.currentDebt + c.longDebt;
  const double operatingIn = c.revenue * 1.05, operatingOut = c.revenue * 0.95;
  const double investIn = c.assets * 0.02 * quarters / 4, investOut = c.assets * 0.05 * quarters / 4;
  const double financeIn = c.assets * 0.05 * quarters / 4, financeOut = c.assets * 0.04 * quarters / 4;
  const double cashChange = operatingIn - operatingOut + investIn - investOut + financeIn - financeOut;
  const double growthPercent = (company.growth - 1) * 100;
  const struct {
    const char* keyword;
    double value;
  } fields[] = {
      {"ZGB", c.total}, {"GJG", c.state}, {"FQRG", c.founders}, {"FRG", c.legal}, {"LTAG", c.tradable},
      {"HBZJ", c.cash}, {"DQTZJE", c.assets * 0.02}, {"YSZKJE", c.receivables}, {"YSZK", c.receivables * 1.03},
      {"YSPJ", c.assets * 0.02}, {"CHJE", c.inventory}, {"LDZC", c.current}, {"CQTZJE", c.investments},
      {"GDZCHJ", c.fixed * 1.15}, {"GDZCJZ", c.fixed}, {"WXZC", c.intangible}, {"WXJQTZC", c.intangible * 1.2},
      {"ZZC", c.assets}, {"DQJK", debt * 0.2}, {"YFZK", debt * 0.25}, {"LDFZ", c.currentDebt}, {"CQFZ", c.longDebt},
      {"FZHJ", debt}, {"GDQYHJ", c.equity}, {"GB", shares}, {"ZBGJ", c.reserve}, {"YYGJ", c.surplus},
      {"WFPLR", c.retained}, {"FZHGDQYZJ", c.assets}, {"ZYYWSR", c.revenue}, {"ZYYWSRJE", c.revenue},
      {"ZYYWCB", c.revenue - c.mainProfit}, {"ZYYWLR", c.mainProfit}, {"QTYWLR", c.operating * 0.02},
      {"BTSR", c.subsidy}, {"YYWSR", c.nonOperating * 2}, {"YYWZC", c.nonOperating}, {"YYFY", c.salesCost},
      {"GLFY", c.adminCost}, {"CWFY", c.financeCost}, {"YYLR", c.operating}, {"TZSY", c.investIncome},
      {"LRZE", c.beforeTax}, {"SDS", c.beforeTax - c.net}, {"JLR", c.net}, {"KGFPLR", c.net + c.retained},
      {"KCFJCXSYHDJLR", c.net * 0.97}, {"JYHDXJLR", operatingIn}, {"JYHDXJLC", operatingOut},
      {"JYHDXJJE", operatingIn - operatingOut}, {"TZXJLR", investIn}, {"TZXJLC", investOut},
      {"TZXJJE", investIn - investOut}, {"CCXJLR", financeIn}, {"CCXJLC", financeOut},
      {"CCXJJE", financeIn - financeOut}, {"XJJDJWJZJE", cashChange}, {"XSSPSDDXJ", operatingIn},
      {"YSZKZE", c.receivables * 1.03}, {"HZZB", c.receivables * 0.03}, {"YSZKJEZZCZEBL", c.receivables * 100 / c.assets},
      {"YSZK1", c.receivables * 0.7}, {"YSZK2", c.receivables * 0.2}, {"YSZK3", c.receivables * 0.07},
      {"YSZK4", c.receivables * 0.06}, {"QTYSZKZE", c.assets * 0.02}, {"QTYSK1", c.assets * 0.014},
      {"QTYSK2", c.assets * 0.004}, {"QTYSK3", c.assets * 0.001}, {"QTYSK4", c.assets * 0.001},
      {"MGSYKC", c.net * 0.97 / shares}, {"MGTBSY", c.perShareEarnings}, {"MGJQSY", c.perShareEarnings},
      {"MGSY", c.perShareEarnings}, {"MGJZC", c.perShareEquity}, {"TZHMGJZC", c.perShareEquity * 0.98},
      {"MGZBGJJ", c.perShareReserve}, {"MGWFPLR", c.perShareRetained}, {"MGXJJLL", cashChange / shares},
      {"MGJYHDXJLL", (operatingIn - operatingOut) / shares}, {"XSMLL", company.grossMargin * 100},
      {"ZYYWLRL", company.grossMargin * 100}, {"XSJLL", company.netMargin * 100}, {"ZZCSYL", c.net * 100 / c.assets},
      {"JZCSYL", c.roe}, {"JQJZCSYL", c.roe * 0.97}, {"YSZKZZL", c.revenue / c.receivables},
      {"CHZZL", (c.revenue - c.mainProfit) / c.inventory}, {"GDZCZZL", c.revenue / c.fixed},
      {"GDQYZZL", c.revenue / c.equity}, {"ZZCZZL", c.revenue / c.assets}, {"LDBL", c.current / c.currentDebt},
      {"SDBL", (c.current - c.inventory) / c.currentDebt}, {"LXBZBS", c.beforeTax / c.financeCost},
      {"GDQYYGDZCBL", c.equity * 100 / c.fixed}, {"CQFZYYYZJBL", c.longDebt * 100 / (c.longDebt + c.equity)},
      {"ZCFZBL", debt * 100 / c.assets}, {"GDQYBL", c.equity * 100 / c.assets}, {"GDZCBL", c.fixed * 100 / c.assets},
      {"ZYYWSRZZL", growthPercent}, {"YYLRZZL", growthPercent}, {"SHLRZZL", growthPercent},
      {"JZCZZL", growthPercent}, {"LRZEZZL", growthPercent}, {"ZZCZZHANGL", growthPercent},
      {"ZGDS", 20000 + c.tradable * 2},
  };
  GetFinanceFieldMap();  // the keywords are looked up in it
  for (const auto& field : fields) {
    const int id = GetFinanceFieldId(field.keyword);
    if (id >= 50000 && id < 50118) r.fields[id - 50000] = (float)field.value;
  }
  return r;
}

// The code's finance items (FINANCE\<code>.fin, 160 bytes each) as a finance answer stores them:
// a report a year, the oldest first, as a station sends them (the finance chart shows a bar each).
bool WriteFinanceItems(SampleRandom& rnd, const CodeInfo& code, int date, const SampleCompany& company) {
  constexpr int kItems = 4, kItemSize = 160;
  std::vector<BYTE> answer(20 + kItems * kItemSize, 0);
  RequestHead head{};
  head.wType = PACKET_FINANCE;
  head.code = code;
  memcpy(answer.data(), &head, sizeof head);
  const SHORT items = kItems;
  memcpy(answer.data() + 16, &items, 2);
  for (int i = 0; i < kItems; ++i) {
    // An item is the report date (YYYYMMDD) and then the 39 values.
    BYTE* item = answer.data() + 20 + i * kItemSize;
    const int itemDate = date - (kItems - 1 - i) * 10000;
    memcpy(item, &itemDate, 4);
    for (int f = 4; f + 4 <= kItemSize; f += 4) rnd.Between(1, 100000);  // the walk's draws, as before
    float values[39];
    FillFinanceValues(values, ReportOf(company, kItems - 1 - i, 4));
    memcpy(item + 4, values, sizeof values);
  }
  return SaveAnswerToDisk(answer.data(), (int)answer.size()) == 1;
}

// ---- Hong Kong and futures

struct OtherCode {
  const char* code;
  const char* name;
  WORD type;
  int price;  // a start near which the days walk, in thousandths
};
const OtherCode kHongKongCodes[] = {
    {"00001", "长和", 0x2101, 52000},     {"00005", "汇丰控股", 0x2101, 66000}, {"00011", "恒生银行", 0x2101, 98000},
    {"00388", "香港交易所", 0x2101, 290000}, {"00700", "腾讯控股", 0x2101, 390000}, {"00941", "中国移动", 0x2101, 72000},
    {"15001", "腾讯认购", 0x2103, 260},   {"15002", "腾讯认沽", 0x2103, 190},   {"15003", "汇丰认购", 0x2103, 120},
};
const OtherCode kFuturesCodes[] = {
    {"IF2501", "沪深当月", 0x4501, 3900000}, {"IF2502", "沪深下月", 0x4501, 3912000}, {"IF2503", "沪深季月", 0x4501, 3930000},
    {"SR2505", "白糖连五", 0x4502, 5800000}, {"MA2505", "甲醇连五", 0x4502, 2600000}, {"RB2505", "螺纹连五", 0x4502, 3300000},
};
// Outer markets' contracts, in thousandths; exchange rates, in ten-thousandths. Each market
// holds one kind, its first.
const OtherCode kOuterCodes[] = {
    {"CLF5", "纽约原油", 0x5100, 72500},     {"GCG5", "纽约黄金", 0x5100, 2650000}, {"SIH5", "纽约白银", 0x5100, 30500},
    {"ESH5", "标普迷你", 0x5100, 5900000}, {"NQH5", "纳指迷你", 0x5100, 21000000},
};
const OtherCode kForexCodes[] = {
    {"USDCNY", "美元人民币", 0x8100, 71850}, {"EURUSD", "欧元美元", 0x8100, 10850}, {"GBPUSD", "英镑美元", 0x8100, 12700},
    {"USDJPY", "美元日元", 0x8100, 1530000}, {"AUDUSD", "澳元美元", 0x8100, 6400},   {"USDHKD", "美元港币", 0x8100, 77800},
};
// Trading units of the Hong Kong codes, in the order above.
const int kTradingUnits[] = {500, 400, 100, 100, 100, 500, 5000, 5000, 10000};

// The brokers of the queues: names, second (English) names and seat ranges.
const struct {
  const char* name;
  const char* english;
  int first, last;
  const char* more;
} kBrokers[] = {
    {"高盛亚洲", "Goldman Sachs (Asia)", 1451, 1453, "1455"}, {"摩根士丹利", "Morgan Stanley HK", 4400, 4402, ""},
    {"汇丰证券", "HSBC Securities", 8577, 8579, ""},          {"瑞银证券", "UBS Securities HK", 6996, 6998, ""},
    {"中银国际", "BOCI Securities", 8128, 8130, ""},          {"富途证券", "Futu Securities", 8506, 8507, "9001"},
};

// The rows of the basic-information page: the labels of report "基本资料" in the program's
// profile, each naming its field of the stock's finance reports by keyword.
BOOL WriteBasicInfoLabels() {
  const CString profile = GetSpecialPath(SF_SETTING) + "Merowlind.ini";
  static const char* const kRows[][2] = {
      {"每股收益", "MGSY"},   {"每股净资产", "MGJZC"}, {"净资产收益率", "JZCSYL"}, {"每股公积金", "MGZBGJJ"},
      {"每股未分配利润", "MGWFPLR"}, {"总股本", "ZGB"}, {"流通A股", "LTAG"},   {"总资产", "ZZC"},
      {"主营业务收入", "ZYYWSR"}, {"净利润", "JLR"}, {"资产负债比率", "ZCFZBL"}, {"报告期", "RQ"}};
  BOOL ok = TRUE;
  for (const auto& row : kRows) ok &= WritePrivateProfileString("财务-基本资料-报表标签设置", row[0], row[1], profile);
  return ok;
}

// The program's home page ("首页超文本" of the profile names it, relative to the program folder):
// what the main menu and the data search page open, with links to the sample's reports and pages.
BOOL WriteHomePage() {
  static const char* const kReports[][2] = {{"1101", "上证A股"}, {"1201", "深证A股"}};
  static const char* const kPages[] = {"技术分析", "财务分析", "财务图示", "两股对比", "多图组合",
                                       "板块热点追踪", "资料浏览", "信息树浏览", "报表分析", "数据搜索页面"};
  CString page = "<html><head><title>首页</title></head><body><h2>首页</h2><h3>行情报表</h3><ul>";
  for (const auto& report : kReports) page += CString("<li><a href=\"qv&report&") + report[0] + "\">" + report[1] + "</a></li>";
  page += "</ul><h3>分析页面</h3><ul>";
  for (const char* name : kPages) page += CString("<li><a href=\"qv&page&") + name + "\">" + name + "</a></li>";
  page += "</ul><p>键盘精灵：输入股票代码或拼音简称后回车，打开该股的技术分析页面。</p></body></html>";
  const CString folder = GetSpecialPath(SF_SELFMENU);
  if (!CreatePathFolders(folder, TRUE)) return FALSE;
  return WriteFileWhole(folder + "home.htm", (LPCSTR)page, (size_t)page.GetLength()) &&
         WritePrivateProfileString("首页超文本", "首页超文本", "SelfMenu\\home.htm",
                                   GetSpecialPath(SF_SETTING) + "Merowlind.ini");
}

BOOL WriteBrokerList() {
  const CString path = GetSpecialPath(SF_SETTING) + "broker.ini";
  DeleteFile(path);
  CString number;
  number.Format("%d", (int)std::size(kBrokers));
  BOOL ok = WritePrivateProfileString("BROKER", "NUM", number, path);
  for (int i = 0; i < (int)std::size(kBrokers); ++i) {
    CString key, value;
    auto put = [&](const char* name, const CString& text) {
      key.Format("%s%01d", name, i);
      ok &= WritePrivateProfileString("DETAIL", key, text, path);
    };
    put("NC", kBrokers[i].name);
    put("NE", kBrokers[i].english);
    value.Format("%d", kBrokers[i].first), put("CS", value);
    value.Format("%d", kBrokers[i].last), put("CE", value);
    put("CO", kBrokers[i].more);
    put("TEL", "2868 0000");
  }
  return ok;
}

// "hkstatic.dat": a code index, then one record per Hong Kong code: a text at 80, the trading
// unit at 124, two ratios at 128 and 132, the counts of related stocks, call and put warrants at
// 144 and their codes from 152.
BOOL WriteHongKongStatic() {
  std::vector<std::vector<BYTE>> records;
  for (size_t i = 0; i < std::size(kHongKongCodes); ++i) {
    std::vector<CodeInfo> stocks, calls, puts;
    auto code = [&](const char* text) { return SampleOtherCode(text[0] == '1' ? 0x2103 : 0x2101, text); };
    if (strcmp(kHongKongCodes[i].code, "00700") == 0) {
      stocks = {code("00388")};
      calls = {code("15001")};
      puts = {code("15002")};
    } else if (strcmp(kHongKongCodes[i].code, "00005") == 0) {
      stocks = {code("00011")};
      calls = {code("15003")};
    }
    std::vector<BYTE> record(152 + 8 * (stocks.size() + calls.size() + puts.size()), 0);
    CString text;
    text.Format("%s 每手%d股", kHongKongCodes[i].name, kTradingUnits[i]);
    memcpy(&record[80], (LPCSTR)text, std::min(39, text.GetLength()));
    memcpy(&record[124], &kTradingUnits[i], 4);
    const float yield = 1.5f + 0.25f * (float)i, ratio = 12000.0f + 500.0f * (float)i;
    memcpy(&record[128], &yield, 4);
    memcpy(&record[132], &ratio, 4);
    const SHORT counts[3] = {(SHORT)stocks.size(), (SHORT)calls.size(), (SHORT)puts.size()};
    memcpy(&record[144], counts, sizeof counts);
    size_t at = 152;
    for (const auto* list : {&stocks, &calls, &puts})
      for (const CodeInfo& c : *list) memcpy(&record[at], &c, 8), at += 8;
    records.push_back(std::move(record));
  }
  std::vector<BYTE> file(16 + 16 * records.size(), 0);
  const int head[4] = {12344321, 0, 4000, (int)records.size()};
  memcpy(file.data(), head, sizeof head);
  for (size_t i = 0; i < records.size(); ++i) {
    CodeIndexEntry entry{};
    entry.code = SampleOtherCode(kHongKongCodes[i].type, kHongKongCodes[i].code);
    entry.nOffset = (int)file.size();
    entry.nSize = (int)records[i].size();
    memcpy(&file[16 + 16 * i], &entry, sizeof entry);
    file.insert(file.end(), records[i].begin(), records[i].end());
  }
  return WriteFileWhole(GetSpecialPath(SF_SETTING) + "hkstatic.dat", file.data(), file.size());
}

CStockList* BuildOtherMarket(WORD market, const char* name, const OtherCode* codes, int count, int date) {
  CStockList* list = NewSampleMarket(market, name, date);
  MarketInfo& info = list->m_info;
  // The type entries stand at their kind's place (the market table finds a type's entry by its
  // kind); a kind without codes gets an empty entry. Codes come ordered by kind.
  const WORD category = MarketCategory(market);
  static const char* const kHongKongKinds[] = {"指数", "港股主板", "创业板", "窝轮"};
  static const char* const kFuturesKinds[] = {"指数", "股指期货", "商品期货"};
  // The outer and forex reports open their markets' first kind.
  static const char* const kOuterKinds[] = {"外盘期货"};
  static const char* const kForexKinds[] = {"基本汇率"};
  const char* const* names = category == 0x2000   ? kHongKongKinds
                             : category == 0x5000 ? kOuterKinds
                             : category == 0x8000 ? kForexKinds
                                                  : kFuturesKinds;
  int types = 0;
  for (int i = 0; i < count; ++i) types = std::max(types, MarketKind(codes[i].type) + 1);
  for (int kind = 0; kind < types; ++kind) {
    int first = 0, n = 0;
    while (first < count && MarketKind(codes[first].type) < kind) ++first;
    while (first + n < count && MarketKind(codes[first + n].type) == kind) ++n;
    StockTypeInfo& entry = info.types[kind];
    entry = TypeEntry(names[kind], (WORD)(market | kind), first, n);
    switch (category) {
      case 0x2000: entry.nDecimals = 3; break;
      case 0x5000: entry.nDecimals = 2; break;
      // Rates in ten-thousandths, shown to the last of them.
      case 0x8000: entry.nPriceUnit = 10000, entry.nDecimals = 4; break;
      default: entry.nDecimals = kind == 1 ? 1 : 0; break;
    }
    memcpy(info.szDisplayNames[kind], entry.szName, 20);
  }
  info.nTypeCount = types;
  list->Allocate(count);
  for (int i = 0; i < count; ++i) {
    SetCode(list->GetStock(i)->m_code, codes[i].type, codes[i].code);
    NameStock(list, i, codes[i].name);
  }
  return AddSampleMarket(list);
}

// The last quote of a Hong Kong code in its own layout: prices, shares and amount, the best
// prices, five queue levels a side with their orders, the equilibrium and the trading unit.
bool WriteHongKongQuote(CMassDataFile* cache, const CodeInfo& code, const KLineRecord& day, const DayMinutes& minutes,
                        int unit) {
  BYTE part[108] = {};
  const int step = std::max(1, day.nClose / 500);
  // The day's shares are its minutes' (the points count them), so the day's volume and the minute
  // volumes a chart adds up agree.
  DWORD shares = 0;
  for (const KLineRecord& m : minutes.ones) shares += (DWORD)m.nVolume;
  const float amount = (float)shares * (float)day.nClose / 1000.0f;
  const int values[] = {day.nOpen, day.nHigh, day.nLow, day.nClose};
  memcpy(part, values, sizeof values);
  memcpy(part + 16, &shares, 4);
  memcpy(part + 20, &amount, 4);
  const int bid = day.nClose - step, ask = day.nClose;
  memcpy(part + 24, &bid, 4);
  memcpy(part + 28, &ask, 4);
  const int valuation = day.nClose / 10;
  memcpy(part + 32, &valuation, 4);
  for (int level = 0; level < 5; ++level) {
    const int bidShares = unit * (4 + 3 * level), askShares = unit * (3 + 2 * level);
    const WORD bidOrders = (WORD)(2 + level), askOrders = (WORD)(1 + 2 * level);
    memcpy(part + 36 + 4 * level, &bidShares, 4);
    memcpy(part + 56 + 4 * level, &askShares, 4);
    memcpy(part + 76 + 2 * level, &askOrders, 2);
    memcpy(part + 86 + 2 * level, &bidOrders, 2);
  }
  const int equilibrium = day.nClose, matched = unit * 20;
  memcpy(part + 96, &equilibrium, 4);
  memcpy(part + 100, &matched, 4);
  memcpy(part + 104, &unit, 4);
  SampleTradeBlock trade{};
  trade.wMinutes = 240;
  trade.nCurVolume = (int)minutes.ticks.back().dwVolume;
  trade.nOuterVolume = (int)(amount / (float)std::max<DWORD>(shares, 1) * 1000.0f);  // weighted average price
  trade.nTradeCount = 240;
  const int ratio = 1250;  // hundredths
  memcpy(trade.info, &ratio, 4);
  return cache->WritePayload(&code, part, QUOTE_MARKET_OFFSET, sizeof part) &&
         cache->WritePayload(&code, &trade, QUOTE_COMMON_OFFSET, sizeof trade);
}

// The last quote of a futures contract: prices, contracts and open interest, the best bid and
// ask, the settlements, the day's opening and closing by side and the average price.
bool WriteFuturesQuote(CMassDataFile* cache, const CodeInfo& code, const KLineRecord& day, int prevClose) {
  BYTE part[96] = {};
  const int step = std::max(1, GetPriceUnitOfCode(&code) / 10);
  const int interest = 50000 + day.nVolume % 20000, volume = day.nVolume / 10;
  const int values[] = {day.nOpen, day.nHigh, day.nLow, day.nClose, volume, interest, day.nClose - step, 12,
                        day.nClose + step, 9, prevClose, (day.nHigh + day.nLow) / 2};
  memcpy(part, values, sizeof values);
  const int sides[] = {interest - 800, volume / 4, volume / 5, volume / 4, volume / 6, (day.nHigh + day.nLow + 2 * day.nClose) / 4};
  memcpy(part + 72, sides, sizeof sides);
  SampleTradeBlock trade{};
  trade.wMinutes = 240;
  trade.nCurVolume = 3;
  trade.nOuterVolume = volume / 2;
  trade.nInnerVolume = volume - volume / 2;
  trade.nTradeCount = volume / 3;  // contracts opened today
  const int closed = volume / 4;
  memcpy(trade.info, &closed, 4);
  return cache->WritePayload(&code, part, QUOTE_MARKET_OFFSET, sizeof part) &&
         cache->WritePayload(&code, &trade, QUOTE_COMMON_OFFSET, sizeof trade);
}

// The last quote of an exchange rate: prices and the best bid and ask, no volume.
bool WriteForexQuote(CMassDataFile* cache, const CodeInfo& code, const KLineRecord& day) {
  const int step = std::max(1, GetShownPriceStep(&code));
  const int values[6] = {day.nOpen, day.nHigh, day.nLow, day.nClose, day.nClose - step, day.nClose + step};
  SampleTradeBlock trade{};
  trade.wMinutes = 240;
  return cache->WritePayload(&code, values, QUOTE_MARKET_OFFSET, sizeof values) &&
         cache->WritePayload(&code, &trade, QUOTE_COMMON_OFFSET, sizeof trade);
}

// The companies of the joint analysis: an A share and its H share each (types in decimal).
BOOL WriteUniteAnalysisStocks() {
  const CString path = GetSpecialPath(SF_SETTING) + "UniteAnalyseStock.ini";
  DeleteFile(path);
  static const char* const kPairs[][4] = {{"4353", "600000", "8449", "00005"}, {"4609", "000001", "8449", "00941"},
                                          {"4353", "600003", "8449", "00388"}, {"4353", "600005", "8449", "00700"}};
  BOOL ok = TRUE;
  for (int i = 0; i < (int)std::size(kPairs); ++i) {
    CString section;
    section.Format("%d", i);
    ok &= WritePrivateProfileString(section, "A-Type", kPairs[i][0], path);
    ok &= WritePrivateProfileString(section, "A-Code", kPairs[i][1], path);
    ok &= WritePrivateProfileString(section, "H-Type", kPairs[i][2], path);
    ok &= WritePrivateProfileString(section, "H-Code", kPairs[i][3], path);
  }
  return ok;
}

// The A/H comparison list: the same companies, as "A code,H code" lines.
BOOL WriteAHComparisonList() {
  static const char kLines[] = "600000,00005\r\n600003,00388\r\n600005,00700\r\n";
  return WriteFileWhole(GetSpecialPath(SF_SETTING) + "HACompare.txt", kLines, sizeof kLines - 1);
}

// The futures calculator's varieties of the sample's contracts: margin %, fee (per mille or yuan
// a lot), tons or points a lot, fee mode, T+0 fee and mode.
BOOL WriteFuturesCalcSettings() {
  const CString path = GetSpecialPath(SF_SETTING) + "FuturesCalc.ini";
  DeleteFile(path);
  static const char* const kVarieties[][2] = {{"沪深300", "12.000;0.050;300.000000;0;0.000;0"},
                                              {"白糖", "7.000;3.000;10.000000;1;0.000;0"},
                                              {"甲醇", "8.000;2.000;10.000000;1;0.000;0"},
                                              {"螺纹钢", "9.000;0.100;10.000000;0;0.000;0"}};
  BOOL ok = TRUE;
  for (const auto& v : kVarieties) ok &= WritePrivateProfileString("futures", v[0], v[1], path);
  ok &= WritePrivateProfileString("system", "Loss", "2.000", path);
  ok &= WritePrivateProfileString("system", "minprofit", "1.000", path);
  return ok;
}

BOOL MakeOtherMarkets(const std::vector<int>& days, int lastDay) {
  BOOL ok = WriteBrokerList() && WriteHongKongStatic() && WriteUniteAnalysisStocks() && WriteAHComparisonList() &&
            WriteFuturesCalcSettings();
  const struct {
    WORD market;
    const char* name;
    const OtherCode* codes;
    int count;
  } markets[] = {{SAMPLE_HONG_KONG, "香港", kHongKongCodes, (int)std::size(kHongKongCodes)},
                 {SAMPLE_FUTURES, "期货", kFuturesCodes, (int)std::size(kFuturesCodes)},
                 {SAMPLE_OUTER, "外盘", kOuterCodes, (int)std::size(kOuterCodes)},
                 {SAMPLE_FOREX, "外汇", kForexCodes, (int)std::size(kForexCodes)}};
  for (const auto& m : markets) {
    CStockList* list = BuildOtherMarket(m.market, m.name, m.codes, m.count, lastDay);
    if (list == nullptr || !WriteCodeListFile(list)) return FALSE;
    ReleaseMassDataFile(list, TRUE);
    DeleteFile(GetMarketFileName(list, "fen", TRUE));
    CMassDataFile* cache = GetMassDataFile(list);
    const bool hk = m.market == SAMPLE_HONG_KONG;
    for (int i = 0; i < m.count; ++i) {
      CStockInfo* stock = list->GetStock(i);
      const CodeInfo code = stock->m_code;
      SampleRandom rnd((unsigned)(m.market * 7919 + i));
      const int start = m.codes[i].price;
      const int step = GetShownPriceStep(&code);
      std::vector<KLineRecord> bars = DayBars(rnd, days, start, false, {}, step);
      // The walk's floor is for shares; a warrant of a few cents keeps its own scale.
      for (KLineRecord& bar : bars)
        if (start < 1000) {
          const int scale = 1000 / std::max(1, start);
          bar.nOpen /= scale, bar.nHigh /= scale, bar.nLow /= scale, bar.nClose /= scale;
        }
      SHORT one = 1;
      ok &= WriteKLineFile(GetLocalDataFileName(&code, PERIOD_DAY, NAME_NORMAL, "", &one), bars.data(), (int)bars.size());
      DayMinutes minutes = LastDay(rnd, lastDay, bars.back(), step, 1u);
      if (hk) {
        // Hong Kong ticks carry their own shares, in whole lots, and a trade kind.
        for (size_t k = minutes.ticks.size(); k-- > 1;) minutes.ticks[k].dwVolume -= minutes.ticks[k - 1].dwVolume;
        for (TickItem& t : minutes.ticks) {
          t.dwVolume = std::max<DWORD>(1, t.dwVolume / 50) * (DWORD)kTradingUnits[i];
          t.nExtra = 'A';
        }
      } else {
        for (TickItem& t : minutes.ticks) t.nExtra = 50000 + (int)(t.dwVolume % 3000);  // open interest
      }
      ok &= WriteKLineFile(GetLocalDataFileName(&code, PERIOD_MIN1, NAME_NORMAL, "", &one), minutes.ones.data(), 240);
      ok &= WriteKLineFile(GetLocalDataFileName(&code, PERIOD_MIN5, NAME_NORMAL, "", &one), minutes.fives.data(), 48);
      {
        CHisDataBaseFile ticks(GetLocalDataFileName(&code, DATA_TICKS, NAME_NORMAL, "", nullptr), HISDB_TICK);
        ok &= ticks.LoadIndex();
        if (ticks.GetHeader().nDayCount == 0) ticks.SetStamp((int)PackedDateToTime((UINT)lastDay).GetTime());
        ok &= ticks.WriteDay(minutes.ticks.data(), (int)minutes.ticks.size(), nullptr, lastDay);
      }
      const int prevClose = bars.size() > 1 ? bars[bars.size() - 2].nClose : bars.back().nOpen;
      ok &= WriteIntradayCache(cache, code, false, bars.back(), minutes);
      // Outer contracts share the futures' layout.
      if (hk) ok &= WriteHongKongQuote(cache, code, bars.back(), minutes, kTradingUnits[i]);
      else if (m.market == SAMPLE_FOREX) ok &= WriteForexQuote(cache, code, bars.back());
      else ok &= WriteFuturesQuote(cache, code, bars.back(), prevClose);
      stock->m_nPrevClose = prevClose;
      stock->m_nAvgVolume = FiveDayAverageVolume(bars);
    }
    ok &= WriteCodeListFile(list);
    ReleaseMassDataFile(list, TRUE);
  }
  FreeHKStaticData(TRUE);
  FreeBrokerTable(TRUE);
  return ok;
}

}  // namespace

CodeInfo SampleOtherCode(WORD type, const char* text) {
  CodeInfo code;
  SetCode(code, type, text);
  return code;
}

int MinuteStamp(int date, int hhmm) {
  const unsigned stamp = (unsigned)(date / 10000 - 1990) * 100000000u + (unsigned)(date % 10000) * 10000u + (unsigned)hhmm;
  return (int)stamp;
}

CodeInfo SampleStockCode(WORD market, int index) {
  CodeInfo code;
  char text[8];
  if (market == 0x1100)
    _snprintf(text, sizeof text, "%06d", 600000 + index);
  else
    _snprintf(text, sizeof text, "%06d", 1 + index);
  SetCode(code, (WORD)(market | 1), text);
  return code;
}

CodeInfo SampleIndexCode(WORD market) {
  CodeInfo code;
  SetCode(code, market, market == 0x1100 ? kShanghaiIndices[0].code : kShenzhenIndices[0].code);
  return code;
}

namespace {

// An index's day as the index minute answer carries it (16 bytes a minute: value, volume and amount
// so far, the rising and falling stocks), in the index's tick file. The amount is in hundreds of
// yuan, as the index's quote carries it: the pushed quotes carry the day on from the last minute.
// Record i is trading minute i, as the trend's points: the opening value at 0 (nothing traded
// yet), the minute that ends at 09:31 at 1, and so on to the close at 15:00.
BOOL WriteIndexMinutes(const CodeInfo& code, int open, const std::vector<KLineRecord>& ones, SHORT rising,
                       SHORT falling, int date) {
#pragma pack(push, 1)
  struct IndexMinute {
    int value;
    DWORD volume;
    float amount;
    SHORT rising, falling;
  };
#pragma pack(pop)
  static_assert(sizeof(IndexMinute) == 16);
  std::vector<IndexMinute> records;
  records.push_back({open, 0, 0.0f, 0, 0});
  DWORD volume = 0;
  double amount = 0;
  // The breadth follows the index: the stocks that moved by the close, more of them up in a minute
  // the index stood higher than at the close (a fifth of them a percent), the day's counts at the end.
  const int moved = rising + falling;
  const double close = ones.empty() ? 0 : std::max(1, ones.back().nClose);
  for (size_t i = 0; i < ones.size(); ++i) {
    volume += (DWORD)ones[i].nVolume;
    amount += ones[i].nAmount * 10.0;  // thousands of yuan -> hundreds
    const double lean = (ones[i].nClose - close) / close * 20.0 * moved;
    const SHORT up = (SHORT)std::clamp((int)std::lround(rising + lean), 0, moved);
    records.push_back({ones[i].nClose, volume, (float)amount, up, (SHORT)(moved - up)});
  }
  CHisDataBaseFile file(GetLocalDataFileName(&code, DATA_TICKS, NAME_NORMAL, "", nullptr), HISDB_TICK16);
  if (!file.LoadIndex()) return FALSE;
  if (file.GetHeader().nDayCount == 0) file.SetStamp((int)PackedDateToTime((UINT)date).GetTime());
  return file.WriteDay(records.data(), (int)records.size(), nullptr, date) != 0;
}

// The day's large trades of a market ("OTHER\901.MSS"): a few of its A shares, sizes in hands on
// both sides of the default class (400 to 799 hands) and one trade count too large to show.
BOOL WriteSampleLargeOrders(CStockList* list) {
  static const int kHands[] = {300, 400, 550, 799, 800, 1200, 420, 650, 399, 760, 5000, 480};
  std::vector<MassRecord> records;
  int share = 0;
  for (int i = 0; i < list->GetCount() && share < (int)std::size(kHands); ++i) {
    const CStockInfo* stock = list->GetStock(i);
    if ((stock->m_code.wMarketType & 0x000F) != 1) continue;
    MassRecord record{};
    record.nValue0 = 5 + 19 * share;  // trading minute
    record.code = stock->m_code;
    record.nValue12 = stock->m_nPrevClose + (share % 3 - 1) * 10;
    record.nValue16 = kHands[share];
    record.nValue20 = share == 5 ? 999999 : 1 + share % 4;  // number of trades
    records.push_back(record);
    ++share;
  }
  return records.empty() || CLargeOrderFile().StoreRecords(records.data(), (SHORT)records.size()) != 0;
}

BOOL WriteSampleSectors(const std::vector<CodeInfo>& shares) {
  const CString folder = GetSpecialPath(SF_BLOCK);
  BOOL ok = TRUE;
  for (const SampleSector& sector : kSampleSectors) {
    std::vector<BYTE> bytes(4, 0);
    const LONG magic = 888;
    memcpy(bytes.data(), &magic, 4);
    for (size_t i = (size_t)sector.first; i < shares.size(); i += (size_t)sector.step) {
      const BYTE* code = reinterpret_cast<const BYTE*>(&shares[i]);
      bytes.insert(bytes.end(), code, code + sizeof(CodeInfo));
    }
    ok &= WriteFileWhole(folder + sector.name + ".blk", bytes.data(), bytes.size());
  }
  CString definitions = "[行业]\r\n";
  for (int s = 0; s < 3; ++s) definitions += CString(kSampleSectors[s].name) + "=1\r\n";
  definitions += "[概念]\r\n";
  for (int s = 3; s < 6; ++s) definitions += CString(kSampleSectors[s].name) + "=1\r\n";
  ok &= WriteFileWhole(folder + "block.def", (LPCSTR)definitions, (size_t)definitions.GetLength());
  return ok;
}

// The one-minute bars of a code's last day, as its minute file keeps them.
bool LoadMinuteBars(const CodeInfo& code, std::vector<KLineRecord>& bars) {
  const SHORT one = 1;
  bars.clear();
  return ReadKLineFile(GetLocalDataFileName(&code, PERIOD_MIN1, NAME_NORMAL, "", &one), bars) && !bars.empty();
}

// Each sample sector as a sector index: its definition (based on the first trading day, each
// member with its base close and circulating shares), its day bars generated from the members'
// day bars as the sector index tool generates them, its last day minute by minute the same way
// from the members' minutes, and its last quote in the Shenzhen market's intraday cache, with the
// members that rose and fell as an index's breadth.
BOOL MakeSampleSectorIndices(const std::vector<CodeInfo>& shares, const std::vector<int>& days, int lastDay) {
  CStockList* list = GetMarketList(SECTOR_INDEX_TYPE & 0xFFF0);
  std::vector<KLineRecord> calendar, minuteCalendar;
  if (list == nullptr || !LoadLocalDayBars(SampleIndexCode(0x1100), calendar) ||
      !LoadMinuteBars(SampleIndexCode(0x1100), minuteCalendar))
    return FALSE;
  const CString folder = GetSectorIndexFolder();
  ::CreateDirectory(folder, nullptr);
  CMassDataFile* cache = GetMassDataFile(list);
  BOOL ok = TRUE;
  for (int s = 0; s < (int)std::size(kSampleSectors); ++s) {
    const SampleSector& sector = kSampleSectors[s];
    const CString codeText = SectorIndexCodeText(s);
    CodeInfo index{};
    SetCode(index, SECTOR_INDEX_TYPE, codeText);
    CStockInfo* stock = FindStockByCode(&index, FALSE);
    if (stock == nullptr) return FALSE;
    SectorIndexDefinition definition;
    definition.name = sector.name;
    definition.baseDate = days.front();
    std::vector<SectorIndexMember> members;
    SHORT rising = 0, falling = 0, total = 0;
    for (size_t i = (size_t)sector.first; i < shares.size(); i += (size_t)sector.step) {
      const CodeInfo& code = shares[i];
      CStockInfo* member = FindStockByCode(&code, FALSE);
      std::vector<KLineRecord> bars;
      if (member == nullptr || !LoadLocalDayBars(code, bars)) continue;
      double circulating = GetScaledShareField(FindFinanceRecord(&code), &code);
      if (circulating == INVALID_FIELD_VALUE) circulating = 0;
      const int baseClose = GetBaseDayRecord(bars, definition.baseDate, nullptr);
      definition.members.push_back({GetCodeText(&code).Left(6), baseClose, circulating, code.wMarketType});
      if (baseClose > 0 && circulating > 0) members.push_back({member, (double)baseClose, circulating});
      ++total;
      if (bars.back().nClose > member->m_nPrevClose) ++rising;
      if (bars.back().nClose < member->m_nPrevClose) ++falling;
    }
    ok &= WriteSectorIndexDefinition(folder + codeText, definition);
    const std::vector<KLineRecord> dayBars = ComputeSectorIndexDays(members, calendar, nullptr, true);
    ok &= StoreSectorIndexDays(folder, codeText, dayBars);
    DayMinutes minutes;
    minutes.ones = ComputeSectorIndexDays(members, minuteCalendar, LoadMinuteBars, false);
    if (dayBars.size() < 2 || minutes.ones.size() != 240) {
      ok = FALSE;
      continue;
    }
    minutes.fives = FiveMinuteBars(minutes.ones);
    DWORD cumulative = 0;
    for (int m = 0; m < 240; ++m) {
      const KLineRecord& one = minutes.ones[(size_t)m];
      cumulative += (DWORD)one.nVolume;
      TickItem tick{};
      tick.nMinute = (SHORT)(m + 1);
      tick.nPrice = one.nClose;
      tick.dwVolume = cumulative;
      minutes.ticks.push_back(tick);
    }
    const SHORT one = 1;
    ok &= WriteKLineFile(GetLocalDataFileName(&index, PERIOD_MIN1, NAME_NORMAL, "", &one), minutes.ones.data(), 240);
    ok &= WriteKLineFile(GetLocalDataFileName(&index, PERIOD_MIN5, NAME_NORMAL, "", &one), minutes.fives.data(),
                         (int)minutes.fives.size());
    // The cache's directory holds a market's first codes only: in a market of many thousands of
    // stocks the sector indices, listed last, have no record there (nor do the stocks past it).
    if (cache == nullptr) {
      ok = FALSE;
    } else if (cache->FindLocator(&index)) {
      ok &= WriteIntradayCache(cache, index, true, dayBars.back(), minutes);
      const SHORT counts[2] = {rising, falling};
      ok &= cache->WritePayload(&index, counts, QUOTE_MARKET_OFFSET + kIndexCountsOffset, sizeof counts) != 0;
      ok &= cache->WritePayload(&index, &total, QUOTE_MARKET_OFFSET + kIndexTotalOffset, sizeof total) != 0;
    }
    ok &= WriteIndexMinutes(index, dayBars.back().nOpen, minutes.ones, rising, falling, lastDay);
    stock->m_nPrevClose = dayBars[dayBars.size() - 2].nClose;
    stock->m_nAvgVolume = FiveDayAverageVolume(dayBars);
  }
  ok &= WriteCodeListFile(list);  // with the indices' previous closes
  ReleaseMassDataFile(list, TRUE);
  return ok;
}

}  // namespace

// Information columns of an information station: news, comments and exchange notices about the
// sample's stocks and markets, each in "InfoTree.ini" with its list file (256-byte titles, oldest
// first) and one text file. The news
// items are HTML pages with an author, a source, a column number and a star level; every fifth
// carries two attachments (trailer records after its text, files in the column's "attach").
BOOL WriteInformationColumns(const std::vector<CodeInfo>& shares, const std::vector<int>& days) {
  struct Column { const char* server; const char* key; const char* file; int service; bool pages; };
  static const Column kColumns[] = {{"财经资讯", "要闻", "yaowen", 1, true},
                                    {"财经资讯", "公司新闻", "gsxw", 2, true},
                                    {"财经资讯", "市场评论", "scpl", 3, false},
                                    {"交易所公告", "上证公告", "shgg", 4, false},
                                    {"交易所公告", "深证公告", "szgg", 5, false}};
  static const char* const kHeads[] = {"%s发布年度业绩预告", "%s签订重大合同", "%s获机构调研", "%s董事会决议公告",
                                       "%s股东大会通知", "%s分红派息实施", "%s新产品投产", "%s回购股份进展"};
  static const char* const kAuthors[] = {"王明    ", "李华    ", "张强    ", "陈静    "};
  static const char* const kSources[] = {"证券日报    ", "财经时报    ", "本站编辑    "};
  const CString tree = GetSpecialPath(SF_SETTING) + "InfoTree.ini";
  if (shares.empty() || days.empty()) return TRUE;
  BOOL ok = TRUE;
  for (const Column& column : kColumns) {
    // One menu entry per column: a request names it by its key and section the other way round,
    // and the path lookup reads the entry either way.
    CString value;
    value.Format("news/%s.lst;news/%%s;html", column.file);
    ok &= WriteProfileStringValue(column.server, column.key, value, tree);
    const CString folder = GetSpecialPath(SF_INFODATA) + column.key + "\\" + column.server + "\\";
    const CString mirror = GetSpecialPath(SF_INFODATA) + column.server + "\\" + column.key + "\\";
    if (!CreatePathFolders(folder + "attach\\", TRUE)) return FALSE;
    std::vector<InfoItem> items;
    CString texts;
    for (int i = 0; i < 80; ++i) {
      const CodeInfo& code = shares[(size_t)(i * 7 + column.service) % shares.size()];
      if (column.key == CString("上证公告") && (code.wMarketType & 0xFF00) != 0x1100) continue;
      if (column.key == CString("深证公告") && (code.wMarketType & 0xFF00) != 0x1200) continue;
      const CString name = GetStockNameText(FindStockByCodeOrDefault(&code));
      BYTE raw[sizeof(InfoItem)] = {};
      InfoItem& item = *reinterpret_cast<InfoItem*>(raw);
      item.nDate = days[days.size() - 1 - (size_t)(79 - i) / 2 % days.size()];
      const int minute = 9 * 60 + 30 + (i % 12) * 25;  // within the trading day
      item.nKey2 = minute / 60 * 10000 + minute % 60 * 100 + i % 7;
      CString title;
      title.Format(kHeads[i % 8], (LPCSTR)name);
      if (!column.pages) title = CString(column.key) + "：" + title;
      strncpy(item.szTitle, title, sizeof item.szTitle - 1);
      CString file;
      file.Format("%s.txt", column.file);
      strncpy(item.szFileName, file, sizeof item.szFileName - 1);
      CString text;
      if (column.pages) {
        raw[0] = 127;  // a page item
        memcpy(raw + 163, kAuthors[i % 4], 8);
        memcpy(raw + 171, kSources[i % 3], 12);
        const int level = 0x800000 << (i % 5);
        memcpy(raw + 207, &level, 4);
        const int grade = 1;
        memcpy(raw + 231, &grade, 4);
        text.Format("<html><head><title>%s</title></head><body><h3>%s</h3><p>%s：本报讯，%s(%.6s)今日公告，"
                    "公司经营情况良好，各项业务稳步推进。</p><p>分析人士认为，公司所在行业景气度回升，"
                    "后续值得关注。</p></body></html>",
                    (LPCSTR)title, (LPCSTR)title, kSources[i % 3], (LPCSTR)name, code.szCode);
      } else {
        text.Format("%s\r\n\r\n%s(%.6s)：本公司及董事会全体成员保证信息披露内容的真实、准确和完整。\r\n%s。",
                    (LPCSTR)title, (LPCSTR)name, code.szCode, (LPCSTR)title);
      }
      int service = column.service;
      memcpy(raw + 199, &service, 4);
      if (column.pages && i % 5 == 0) {
        // The item's number names its attachments: the number, then 001, 002.
        const int index = column.service * 1000 + i + 1, count = 2;
        memcpy(raw + 247, &index, 4);
        memcpy(raw + 211, &count, 4);
        text += "<p>附件见下。</p>";
        for (int a = 1; a <= count; ++a) {
          char trailer[82] = {};
          snprintf(trailer, 80, "附件%d-%.6s.txt", a, code.szCode);
          text += CString(trailer, 82);
          CString part;
          part.Format("%d%03d", index, a);
          CString body;
          body.Format("%s 附件%d\r\n%s\r\n", (LPCSTR)title, a, (LPCSTR)name);
          ok &= WriteFileWhole(folder + "attach\\" + part, (LPCSTR)body, (size_t)body.GetLength());
          if (CreatePathFolders(mirror + "attach\\", TRUE))
            ok &= WriteFileWhole(mirror + "attach\\" + part, (LPCSTR)body, (size_t)body.GetLength());
        }
      }
      item.nOffset = texts.GetLength();
      item.nLength = text.GetLength();
      texts += text;
      items.push_back(item);
    }
    CString list;
    list.Format("%s.lst", column.file);
    for (const CString& at : {folder, mirror}) {
      if (!CreatePathFolders(at + "attach\\", TRUE)) return FALSE;
      ok &= WriteFileWhole(at + list, items.data(), items.size() * sizeof(InfoItem));
      ok &= WriteFileWhole(at + CString(column.file) + ".txt", (LPCSTR)texts, (size_t)texts.GetLength());
    }
  }
  return ok;
}

BOOL MakeSampleData(const SampleDataSpec& spec) {
  InitLocalDataRoots();
  BOOL ok = TRUE;
  const std::vector<int> days = TradingDays(spec.firstDate, spec.lastDate);
  if (days.empty()) return FALSE;
  const int lastDay = days.back();

  LoadExRights("");  // makes the ex-rights map, loading whatever the default file holds
  FreeExRightsMap(FALSE);
  ClearFinanceMap(FALSE);
  // The sample's statements start from nothing, so a second run writes the same files.
  DeleteFolderTree(CFinanceStatmentFile::GetStockFilePath(nullptr).TrimRight('\\'));
  CFinanceStatmentFile statements;

  if (!WritePinyinTable()) return FALSE;
  // Tens of thousands of files: flushed once at the end, not one by one (the maker marks the tree
  // complete only after this returns).
  CWholeFileBatch batch(GetProgramDir());
  std::vector<CodeInfo> shares;  // the A shares of both markets, for the sectors
  for (WORD market : {WORD(0x1100), WORD(0x1200)}) {
    CStockList* list = BuildMarket(market, spec.stocksPerMarket, lastDay);
    if (list == nullptr || !WriteCodeListFile(list)) return FALSE;
    ReleaseMassDataFile(list, TRUE);
    DeleteFile(GetMarketFileName(list, "fen", TRUE));
    CMassDataFile* cache = GetMassDataFile(list);
    SHORT rising = 0, falling = 0, total = 0;  // the market's stocks on the last day
    struct IndexDay {
      CodeInfo code;
      int open;
      std::vector<KLineRecord> ones;
    };
    std::vector<IndexDay> indexDays;
    int historyStocks = 0;
    for (int i = 0; i < list->GetCount(); ++i) {
      const CodeInfo code = list->GetStock(i)->m_code;
      const int kind = code.wMarketType & 0x000F;
      if (code.wMarketType == SECTOR_INDEX_TYPE) continue;  // made from their members below
      const bool index = kind == 0;
      const int indexCount = (int)list->m_info.types[0].nCount;
      const int former = market == 0x1100 ? kFormerShanghaiIndices : kFormerShenzhenIndices;
      const int place = !index ? i - indexCount + former : i < former ? i : 50000 + i;
      SampleRandom rnd((unsigned)(market * 7919 + place));

      std::vector<ExEvent> events;
      if (kind == 1 && place % 4 == 0) {
        // A short span keeps its events inside the span rather than past its end.
        const auto dayAt = [&](size_t at) { return days[std::min(at, days.size() - 1)]; };
        events.push_back({dayAt(days.size() / 3 + place % 20), 0.0f, 0.1f + 0.05f * (place % 3)});
        if (place % 8 == 0) events.push_back({dayAt(days.size() * 2 / 3 + place % 20), 0.3f, 0.05f});
      }
      // Bonds trade near their face value of 100, B shares and funds near 1.
      const int start = index ? rnd.Between(2000, 3500) * kUnit
                        : kind == 3 ? rnd.Between(95000, 110000)
                        : kind == 1 ? rnd.Between(4000, 40000) : rnd.Between(1000, 3000);
      const int step = GetShownPriceStep(&code);
      std::vector<KLineRecord> bars = DayBars(rnd, days, start, index, events, step);
      const DayMinutes minutes = LastDay(rnd, lastDay, bars.back(), step, index ? 1u : 100u, index);
      // The last day traded at its minutes' prices: its amount is theirs, so that its average
      // price (amount over volume) is the one the intraday average line ends at.
      long long dayAmount = 0;
      for (const KLineRecord& minute : minutes.ones) dayAmount += minute.nAmount;
      bars.back().nAmount = (int)std::min<long long>(dayAmount, INT_MAX);
      SHORT one = 1;
      ok &= WriteKLineFile(GetLocalDataFileName(&code, PERIOD_DAY, NAME_NORMAL, "", &one), bars.data(), (int)bars.size());

      ok &= WriteKLineFile(GetLocalDataFileName(&code, PERIOD_MIN1, NAME_NORMAL, "", &one), minutes.ones.data(), 240);
      ok &= WriteKLineFile(GetLocalDataFileName(&code, PERIOD_MIN5, NAME_NORMAL, "", &one), minutes.fives.data(), 48);
      // The first A shares of each market have news of the day on their intraday page.
      if (kind == 1 && place - former < kIntradayInfoStocks) {
        const char* name = list->GetStock(i)->m_szName;
        ok &= WriteIntradayInfo(code, CString(name, (int)strnlen(name, 16)), lastDay);
      }
      if (index) {
        // An index's day is kept minute by minute (written below, once the breadth is known).
        indexDays.push_back({code, bars.back().nOpen, minutes.ones});
      } else {
        CHisDataBaseFile ticks(GetLocalDataFileName(&code, DATA_TICKS, NAME_NORMAL, "", nullptr), HISDB_TICK);
        ok &= ticks.LoadIndex();
        if (ticks.GetHeader().nDayCount == 0) ticks.SetStamp((int)PackedDateToTime((UINT)lastDay).GetTime());
        ok &= ticks.WriteDay(minutes.ticks.data(), (int)minutes.ticks.size(), nullptr, lastDay);
      }
      if (kind == 1) ok &= WriteBidAskDay(code, minutes.ticks, lastDay);
      // The market's intraday cache has room for its first codes only (larger markets on a real
      // station are the same); the others' day and minute files above are all they have.
      if (i < CODE_INDEX_MAX_CODES) ok &= WriteIntradayCache(cache, code, index, bars.back(), minutes);
      if (kind == kEtfKind) ok &= WriteSampleEtfDay(code, (unsigned)(market * 131 + place), bars.back(), minutes, lastDay);
      // A few stocks of each market keep their last days minute by minute (最近N日, history days).
      if (kind == 1 && historyStocks++ < kTrendHistoryStocks) {
        ok &= WriteTrendDays(code, (unsigned)(market * 104729 + place), days, bars, kTrendHistoryDays);
        const char* name = list->GetStock(i)->m_szName;
        ok &= WriteAfterHoursInfo(code, CString(name, (int)strnlen(name, 16)), days);
      }
      list->GetStock(i)->m_nPrevClose = bars.size() > 1 ? bars[bars.size() - 2].nClose : bars.back().nOpen;
      list->GetStock(i)->m_nAvgVolume = FiveDayAverageVolume(bars);
      if (index) continue;
      // The indices' breadth counts the market's A shares.
      if (kind == 1) {
        shares.push_back(code);
        ++total;
        if (bars.back().nClose > list->GetStock(i)->m_nPrevClose) ++rising;
        if (bars.back().nClose < list->GetStock(i)->m_nPrevClose) ++falling;
      }

      CExRightsList* exRights = GetExRightsList(&code);
      for (const ExEvent& e : events) {
        auto* item = new ExRightsItem{};
        item->byKind = 1;
        item->nDay = e.date;
        item->fBonus = e.bonus;
        item->fCash = e.cash;
        item->fFactor = e.bonus + 1.0f;
        item->fCashTerm = -e.cash;
        if (exRights) exRights->Add(item); else delete item;
      }
      auto* current = new CurrentFinance{};
      current->nTag = 1;
      std::vector<int> draws(39);
      for (int& draw : draws) draw = rnd.Between(1, 50000);
      const SampleCompany company = CompanyOf(place, FiveDayAverageVolume(bars), bars.back().nClose, draws);
      FillFinanceValues(current->f, ReportOf(company, 0, 4));
      if (kind == 1) {
        const char* name = list->GetStock(i)->m_szName;
        ok &= WriteCompanyInfo(code, CString(name, (int)strnlen(name, 16)), *current, bars.back().nClose, lastDay);
      }
      if (!AddCurrentFinance(GetCodeText(&code), current)) delete current;
      ok &= WriteFinanceItems(rnd, code, lastDay, company);
      // The stock's eight quarters in one write: the newest stamp is looked up and kept once.
      FinanceRecord quarters[8];
      for (int q = 0; q < 8; ++q) {
        const int year = lastDay / 10000 - 2 + q / 4;
        static const int kQuarterEnds[] = {331, 630, 930, 1231};
        // The latest year's report is the current finance's.
        quarters[q] = StatementOf(rnd, code, year * 10000 + kQuarterEnds[q % 4], year * 100 + q, company, 1 - q / 4);
      }
      ok &= statements.WriteRecords(quarters, 8, TRUE);
    }
    // Every index of the market counts the market's stocks that rose and fell.
    const SHORT counts[2] = {rising, falling};
    for (int i = 0; cache && i < list->GetCount(); ++i) {
      const CodeInfo code = list->GetStock(i)->m_code;
      if ((code.wMarketType & 0x000F) != 0) continue;
      ok &= cache->WritePayload(&code, counts, QUOTE_MARKET_OFFSET + kIndexCountsOffset, sizeof counts) != 0;
      ok &= cache->WritePayload(&code, &total, QUOTE_MARKET_OFFSET + kIndexTotalOffset, sizeof total) != 0;
    }
    for (const IndexDay& day : indexDays) ok &= WriteIndexMinutes(day.code, day.open, day.ones, rising, falling, lastDay);
    ok &= WriteSampleLargeOrders(list);
    ok &= WriteCodeListFile(list);  // again, with the previous closes
    ReleaseMassDataFile(list, TRUE);
  }
  if (spec.hongKongAndFutures) ok &= MakeOtherMarkets(days, lastDay);
  ok &= WriteSampleSectors(shares);
  ok &= MakeSampleSectorIndices(shares, days, lastDay);
  ok &= WriteBasicInfoLabels();
  ok &= WriteHomePage();
  ok &= WriteInformationColumns(shares, days);
  ok &= WriteServiceSample(lastDay);
  statements.CloseAll();
  ok &= batch.Commit();
  const CString setting = GetSpecialPath(SF_SETTING);
  LoadExRights(setting + "default.PWR");
  LoadCurrentFinance(setting + "curfinance.fin");
  return ok;
}

BOOL HasCodeListFiles() {
  WIN32_FIND_DATA found;
  HANDLE find = FindFirstFile(GetSpecialPath(SF_INITDAT) + "*.int", &found);
  if (find == INVALID_HANDLE_VALUE) return FALSE;
  FindClose(find);
  return TRUE;
}

BOOL MakeSampleDataIfMissing(const SampleDataSpec& spec) { return HasCodeListFiles() || MakeSampleData(spec); }
