#include "jobs/alarm/AlarmManager.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/DamagedFiles.h"
#include "foundation/FileRoutines.h"
#include "foundation/ProgramPaths.h"
#include "localdata/LocalDiskLink.h"
#include "market/MarketTable.h"
#include "market/Records.h"
#include "market/StockFind.h"

const double kAlarmDefaultThresholds[ALARM_THRESHOLD_COUNT] = {5, 5, 5, 0.1, 50, 0.1, 50, 500};

namespace {

int g_alarmRunning = -1;
int g_alarmShowOnHit = 0;

// A file holds at most this many stocks; a larger count is a damaged file.
constexpr int kMaxAlarmRecords = 100000;
// Every condition bit the settings know.
constexpr int kAllConditions = 0x7FF;
constexpr int kAlarmFileHead = 76;
constexpr int kAnswerHead = 20;
constexpr int kQuoteHead = 32;

uint64_t AlarmCodeKey(const CodeInfo& code) {
  char text[6] = {};
  // Codes compare over at most six characters, stopping at a zero byte.
  for (int i = 0; i < 6 && code.szCode[i]; ++i) text[i] = code.szCode[i];
  uint64_t key = code.wMarketType;
  for (int i = 0; i < 6; ++i) key = key << 8 | (BYTE)text[i];
  return key;
}

size_t AlarmHitHash(const AlarmHit& hit) {
  size_t h = std::hash<std::string>()(std::string(hit.reason.GetString(), hit.reason.GetLength()));
  uint64_t bits;
  memcpy(&bits, &hit.price, 8);
  uint64_t code;
  memcpy(&code, &hit.code, 8);
  h ^= std::hash<uint64_t>()(bits) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  h ^= std::hash<uint64_t>()(code ^ ((uint64_t)(uint32_t)hit.time << 32 | (uint32_t)hit.hands)) + (h << 6) + (h >> 2);
  return h;
}

// Bounded reader of the alarm file's bytes.
struct AlarmFileReader {
  const std::vector<BYTE>& data;
  size_t at = 0;
  template <class T>
  bool Read(T& out) {
    if (data.size() - at < sizeof(T)) return false;
    memcpy(&out, data.data() + at, sizeof(T));
    at += sizeof(T);
    return true;
  }
  // The archive's string length: a byte, 255 escapes to a 16-bit length, 65535 to a 32-bit one.
  bool ReadLength(uint32_t& length) {
    BYTE small;
    if (!Read(small)) return false;
    if (small != 0xFF) return length = small, true;
    WORD middle;
    if (!Read(middle)) return false;
    if (middle != 0xFFFF) return length = middle, true;
    return Read(length);
  }
};

template <class T>
void PutValue(std::string& out, const T& value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void AppendReason(CString& reason, LPCSTR text) {
  if (!reason.IsEmpty()) reason += "|";
  reason += text;
}

}  // namespace

int GetAlarmRunning() { return g_alarmRunning; }
void SetAlarmRunning(int running) { g_alarmRunning = running == 1 ? 1 : -1; }
int GetAlarmShowOnHit() { return g_alarmShowOnHit; }
void SetAlarmShowOnHit(int on) { g_alarmShowOnHit = on ? 1 : 0; }

int GetAlarmPriceScale(WORD marketType) {
  int digits = 0;
  for (int unit = GetPriceUnit(marketType) / 10; unit > 0; unit /= 10) ++digits;
  int scale = 1;
  while (digits-- > 0) scale *= 10;
  return scale;
}

bool AlarmHit::operator==(const AlarmHit& other) const {
  return time == other.time && memcmp(&code, &other.code, sizeof code) == 0 && price == other.price &&
         hands == other.hands && reason == other.reason;
}

CQvAlarmManager::CQvAlarmManager(LPCSTR path) : m_path(path ? CString(path) : DefaultPath()) {
  // Hits come by the hundred on a busy push; the array grows in large steps.
  m_hits.SetSize(0, 1024);
  ResetDefaults();
  Load(m_path);
}

CQvAlarmManager::~CQvAlarmManager() {
  if (!m_bFileRefused) Save(m_path);
}

CString CQvAlarmManager::DefaultPath() { return GetSpecialPath(SF_SETTING) + "HqAlarm.Dat"; }

void CQvAlarmManager::ResetDefaults() {
  m_nConditionMask = ALARM_DEFAULT_MASK;
  for (int i = 0; i < ALARM_THRESHOLD_COUNT; ++i) m_thresholds[i] = kAlarmDefaultThresholds[i];
  m_records.RemoveAll();
  m_nIndexedCount = -1;
}

namespace {

// The file's fields when it reads whole and valid; false for a damaged one.
bool ParseAlarmFile(const std::vector<BYTE>& data, double (&thresholds)[ALARM_THRESHOLD_COUNT], int& mask, int& showOnHit,
                    CArray<AlarmRecord, const AlarmRecord&>& records) {
  AlarmFileReader in{data};
  int count = 0, reserved = 0;
  bool good = true;
  for (double& t : thresholds) good = good && in.Read(t);
  good = good && in.Read(count) && in.Read(mask) && in.Read(reserved);
  // A record takes 35 bytes at least; a count the file cannot hold is damage.
  good = good && count >= 0 && count <= kMaxAlarmRecords && (size_t)count * 35 <= data.size() - in.at;
  for (int i = 0; good && i < count; ++i) {
    AlarmRecord record;
    uint32_t length = 0;
    // Codes are written in the one-byte form, six characters at most.
    good = in.ReadLength(length) && length <= 6 && length <= data.size() - in.at;
    if (!good) break;
    memcpy(record.code.szCode, data.data() + in.at, length);
    in.at += length;
    short market = 0;
    good = in.Read(market) && in.Read(record.upper) && in.Read(record.lower) && in.Read(record.high) &&
           in.Read(record.low) && in.Read(record.lastTotalVolume);
    good = good && std::isfinite(record.upper) && std::isfinite(record.lower);
    record.code.wMarketType = (WORD)market;
    if (good) records.Add(record);
  }
  good = good && in.Read(showOnHit);
  // Values out of their range are damage, not settings: a flag that is neither 0 nor 1, bits no
  // condition has, a threshold that is no number or below 0 (each is a size), bytes after the last field.
  for (double t : thresholds) good = good && std::isfinite(t) && t >= 0;
  good = good && (showOnHit == 0 || showOnHit == 1) && (mask & ~kAllConditions) == 0 && in.at == data.size();
  return good;
}

}  // namespace

BOOL CQvAlarmManager::CheckFileAtStart() {
  const CString path = DefaultPath();
  std::vector<BYTE> data;
  if (::GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES || !ReadWholeFile(path, data)) return TRUE;
  double thresholds[ALARM_THRESHOLD_COUNT];
  int mask = 0, showOnHit = 0;
  CArray<AlarmRecord, const AlarmRecord&> records;
  if (ParseAlarmFile(data, thresholds, mask, showOnHit, records)) return TRUE;
  SetAsideDamagedFile(path, "does not read whole and valid", "预警设置使用缺省值");
  return FALSE;
}

BOOL CQvAlarmManager::Load(LPCSTR path) {
  std::vector<BYTE> data;
  if (!path || !ReadWholeFile(path, data)) return FALSE;
  double thresholds[ALARM_THRESHOLD_COUNT];
  int mask = 0, showOnHit = 0;
  CArray<AlarmRecord, const AlarmRecord&> records;
  const bool good = ParseAlarmFile(data, thresholds, mask, showOnHit, records);
  if (!good) {
    // A damaged file is refused whole and set aside: the user's stocks are not replaced by a part of
    // them, and what the user confirms next is saved beside it.
    m_bFileRefused = TRUE;
    SetAsideDamagedFile(path, "does not read whole and valid", "预警设置使用缺省值");
    return FALSE;
  }
  m_bFileRefused = FALSE;
  memcpy(m_thresholds, thresholds, sizeof thresholds);
  m_nConditionMask = mask;
  m_records.Copy(records);
  m_nIndexedCount = -1;
  SetAlarmShowOnHit(showOnHit);
  return TRUE;
}

BOOL CQvAlarmManager::Save(LPCSTR path) {
  if (!path || !*path) return FALSE;
  std::string out;
  for (double t : m_thresholds) PutValue(out, t);
  PutValue(out, (int)m_records.GetSize());
  PutValue(out, m_nConditionMask);
  PutValue(out, 0);
  for (INT_PTR i = 0; i < m_records.GetSize(); ++i) {
    const AlarmRecord& r = m_records[i];
    const BYTE length = (BYTE)strnlen(r.code.szCode, 6);
    out += (char)length;
    out.append(r.code.szCode, length);
    PutValue(out, (short)r.code.wMarketType);
    PutValue(out, r.upper);
    PutValue(out, r.lower);
    PutValue(out, r.high);
    PutValue(out, r.low);
    PutValue(out, r.lastTotalVolume);
  }
  PutValue(out, GetAlarmShowOnHit());
  if (!WriteFileWhole(path, out.data(), out.size())) return FALSE;
  // What is on disk now is the engine's own.
  m_bFileRefused = FALSE;
  return TRUE;
}

void CQvAlarmManager::RebuildIndex() {
  m_index.clear();
  for (int i = (int)m_records.GetSize() - 1; i >= 0; --i) m_index[AlarmCodeKey(m_records[i].code)] = i;
  m_nIndexedCount = (int)m_records.GetSize();
}

int CQvAlarmManager::FindRecord(const CodeInfo& code) {
  // The settings pages may change the array directly; its size tells the index is stale.
  if (m_nIndexedCount != m_records.GetSize()) RebuildIndex();
  auto it = m_index.find(AlarmCodeKey(code));
  if (it == m_index.end() || it->second >= m_records.GetSize()) return -1;
  // Same market type and code over at most six characters.
  return AlarmCodeKey(m_records[it->second].code) == AlarmCodeKey(code) ? it->second : -1;
}

void CQvAlarmManager::SetRecords(const CArray<AlarmRecord, const AlarmRecord&>& records) {
  m_records.Copy(records);
  m_nIndexedCount = -1;
}

AlarmRecord CQvAlarmManager::CreateAlarmRecord(const CStockInfo* stock, const CodeInfo& code) {
  AlarmRecord record;
  record.code = code;
  const double p = stock ? (double)stock->m_nPrevClose / GetAlarmPriceScale(code.wMarketType) : -1;
  record.upper = p * 1.05;
  record.lower = p - p * 0.05;
  record.high = record.low = (int)(p * 1000);
  record.lastTotalVolume = -1;
  return record;
}

BOOL CQvAlarmManager::AddHit(const AlarmHit& hit) {
  const size_t hash = AlarmHitHash(hit);
  auto range = m_hitIndex.equal_range(hash);
  for (auto it = range.first; it != range.second; ++it)
    if (it->second < m_hits.GetSize() && m_hits[it->second] == hit) return FALSE;
  m_hitIndex.emplace(hash, (int)m_hits.Add(hit));
  return TRUE;
}

void CQvAlarmManager::ClearHits() {
  m_hits.SetSize(0, 1024);
  m_hitIndex.clear();
}

void CQvAlarmManager::ClearRecords() {
  m_records.RemoveAll();
  m_nIndexedCount = -1;
}

int CQvAlarmManager::CollectRecords(CPtrArray* records) {
  if (!records || GetAlarmRunning() != 1) return 0;
  for (INT_PTR i = 0; i < m_records.GetSize(); ++i) records->Add(&m_records[i]);
  return (int)m_records.GetSize();
}

int CQvAlarmManager::CheckAnswer(const BYTE* answer, int length) {
  if (!answer || length < kAnswerHead) return 0;
  int count;
  memcpy(&count, answer + 16, 4);
  BOOL added = FALSE;
  int at = kAnswerHead;
  for (int i = 0; i < count && length - at >= kQuoteHead; ++i) {
    CodeInfo code;
    memcpy(&code, answer + at, sizeof code);
    const int part = QuotePartSize(code.wMarketType);
    // A market class without a known layout ends the walk: where its next record starts is unknown.
    if (part <= 0) break;
    const int size = std::min(kQuoteHead + part, length - at);
    AlarmQuote quote{};
    memcpy(&quote, answer + at, std::min<int>(size, sizeof quote));
    AlarmHit hit;
    if (CheckItem(quote, hit) && AddHit(hit)) added = TRUE;
    at += kQuoteHead + part;
  }
  return added ? 1 : 0;
}

int CQvAlarmManager::ScaleOf(WORD marketType) {
  auto it = m_scales.find(marketType);
  if (it != m_scales.end()) return it->second;
  const int scale = GetAlarmPriceScale(marketType);
  // A market not loaded yet says 1: asked again once it is there.
  if (scale > 1) m_scales.emplace(marketType, scale);
  return scale;
}

BOOL CQvAlarmManager::CheckItem(const AlarmQuote& q, AlarmHit& hit) {
  const int index = FindRecord(q.code);
  if (index < 0) return FALSE;
  AlarmRecord& record = m_records[index];
  const int mask = m_nConditionMask;
  const WORD market = q.code.wMarketType;
  const int scale = ScaleOf(market);
  const unsigned hand = q.handSize > 0 ? (unsigned)q.handSize : 100u;
  CString reason;
  if ((mask & ALARM_HALT) && q.trade52 == 0.0f && q.totalVolume == 0 && q.trade40 == 0 && q.last == 0 &&
      q.trade32 == 0) {
    reason = "停板预警";
  } else {
    const double price = (double)q.last / scale;
    if (price > record.upper)
      AppendReason(reason, "冲破上破价预警");
    else if (price < record.lower)
      AppendReason(reason, "冲破下破价预警");
    const CStockInfo* stock = FindStockByCode(&q.code, FALSE);
    // The amount of the last deal in units of 10,000.
    const unsigned dealHands = q.curVolume / hand;
    const double amount = dealHands == 0 ? 0 : (double)q.last * dealHands / scale * hand * 0.0001;
    double ratio = 0;
    if (stock && stock->m_nAvgVolume != 0) {
      const double m = GetDayMinuteCount16(stock->m_code.wMarketType);
      ratio = VolumeRatioHundredths((double)q.totalVolume, (int)hand, (int)m, q.minute, (DWORD)stock->m_nAvgVolume);
    }
    const unsigned totalHands = q.totalVolume / hand;
    const double share = dealHands > 0 && totalHands > 0 ? (double)dealHands * 100 / totalHands : 0;
    // Volumes and prices of a station are any int: sums and differences in 64 bits.
    long long bids = 0, asks = 0;
    for (int i = 0; i < 5; ++i) bids += q.bids[i].volume, asks += q.asks[i].volume;
    const long long difference = (bids - asks) / (long long)hand;
    const double bidRatio = bids + asks <= 0 ? 0 : (double)(bids - asks) * 100 / (double)(bids + asks);
    const int prev = stock ? stock->m_nPrevClose : -1;
    const long long diff = (long long)q.last - prev;
    // A previous close of 0 gives no percentage.
    const double pct = prev == 0 ? 0 : std::fabs((double)diff) * 100 / prev;
    const double* t = m_thresholds;
    if ((mask & ALARM_BIG_DEAL_AMOUNT) && amount > t[ALARM_T_BIG_DEAL_AMOUNT]) AppendReason(reason, "大笔限值预警");
    if ((mask & ALARM_BIG_DEAL_SHARE) && share > t[ALARM_T_BIG_DEAL_SHARE]) AppendReason(reason, "大笔份额预警");
    if ((mask & ALARM_BIG_DEAL_MOVE) && ratio > t[ALARM_T_BIG_DEAL_MOVE] && amount > t[ALARM_T_BIG_DEAL_AMOUNT])
      AppendReason(reason, "单笔升跌预警");
    if ((mask & ALARM_BID_ASK_DIFFERENCE) && difference > t[ALARM_T_BID_ASK_DIFFERENCE]) AppendReason(reason, "委差预警");
    if ((mask & ALARM_BID_ASK_RATIO) && bidRatio > t[ALARM_T_BID_ASK_RATIO]) AppendReason(reason, "委比预警");
    if ((mask & ALARM_VOLUME_RATIO) && ratio > t[ALARM_T_VOLUME_RATIO]) AppendReason(reason, "量比预警");
    if ((mask & ALARM_RISE) && diff >= 0 && pct > t[ALARM_T_RISE]) AppendReason(reason, "涨幅预警");
    if ((mask & ALARM_FALL) && diff < 0 && pct > t[ALARM_T_FALL]) AppendReason(reason, "跌幅预警");
    if ((mask & ALARM_NEW_HIGH) && q.last > record.high) {
      record.high = q.last;
      AppendReason(reason, "创新高预警");
    }
    if ((mask & ALARM_NEW_LOW) && q.last <= record.high && q.last < record.low) {
      record.low = q.last;
      AppendReason(reason, "创新低预警");
    }
  }
  const BOOL met = !reason.IsEmpty();
  if (met) {
    hit.reason = reason;
    hit.price = (double)q.last / scale;
    hit.hands = (int)(q.curVolume / hand);
    const int minute = TradingIndexToMinute(market, q.minute, nullptr);
    hit.time = minute / 60 * 100 + minute % 60;
    hit.code = q.code;
  }
  record.lastTotalVolume = (int)q.totalVolume;
  return met;
}
