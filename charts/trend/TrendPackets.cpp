/*
 * Packs the intraday page's requests into byte vectors and unpacks the answers at fixed offsets.
 * The builders fill a zeroed packet, with one helper writing the common head. The readers check
 * for null and for the shortest usable length before they write to the output, so a FALSE return
 * leaves it as it was. Most views point into the received buffer instead of copying it, so that
 * buffer must outlive them; the pushed tick and the real-time record are full copies.
 */
#include "charts/trend/TrendPackets.h"

#include <algorithm>
#include <cstring>

#include "charts/trend/EtfFieldMap.h"
#include "localdata/EtfFile.h"
#include "companions/RecvSend/PacketTypes.h"
#include "market/MarketType.h"

namespace {

// Copies the bytes out because packet offsets need not be aligned for T. It checks no bounds: the
// caller must have made sure that offset + sizeof(T) lies within the data.
template <class T>
T At(const BYTE* p, int offset) {
  T v;
  memcpy(&v, p + offset, sizeof v);
  return v;
}

void FillHead(RequestHead& head, WORD type, const CodeInfo& code, BYTE serial, DWORD requester) {
  head.wType = type;
  head.bySerial = serial;
  head.byFlags = 0;
  head.dwRequester = requester;
  head.code = code;
}

}  // namespace

std::vector<BYTE> MakeTrendRequest(WORD type, const CodeInfo& code, BYTE serial, DWORD requester) {
  // Value initialisation sends the fields not set below as zero. The record is packed to one byte,
  // so its raw bytes are the wire layout.
  TrendRequest r{};
  FillHead(r.head, type, code, serial, requester);
  r.Count = 1;
  r.Code = code;
  const BYTE* p = reinterpret_cast<const BYTE*>(&r);
  return std::vector<BYTE>(p, p + sizeof r);
}

std::vector<BYTE> MakeTrendDayRequest(WORD type, const CodeInfo& code, BYTE serial, DWORD requester, int day,
                                      BOOL multiDay) {
  TrendDayRequest r{};
  FillHead(r.head, type, code, serial, requester);
  r.Count = 2;
  r.Code = code;
  r.Day = day;
  const BYTE* p = reinterpret_cast<const BYTE*>(&r);
  // The short form drops only the last spare int: 40 - 4 = 36.
  return std::vector<BYTE>(p, p + (multiDay ? 40 : 36));
}

WORD GetDayRequestType(const CodeInfo& code) {
  const int category = GetCategoryOfCode(&code);
  return category == 18 || category == 27 ? PACKET_LEAD_TREND_DAY : PACKET_TREND_DAY;
}

BOOL ReadTrendAnswer(const BYTE* data, int received, TrendAnswerView* out) {
  if (!data || !out || received < TREND_ANSWER_POINTS) return FALSE;
  *out = TrendAnswerView{};
  const int said = At<SHORT>(data, 16);
  const int room = (received - TREND_ANSWER_POINTS) / (int)sizeof(StockTrendPoint);
  // The length check above keeps room at zero or more, which std::clamp needs, as its upper bound
  // must not be below the lower. A negative count becomes 0.
  const int count = std::clamp(said, 0, room);
  out->trade = data + TREND_ANSWER_TRADE;
  out->quote = data + TREND_ANSWER_QUOTE;
  out->count = count;
  // Some stations put extra bytes before the points: they are the last 8 x count bytes then.
  const long long extra = (long long)received - TREND_ANSWER_POINTS - (long long)count * sizeof(StockTrendPoint);
  // With 188 bytes and a count of 3, room is 32 / 8 = 4 and extra is 32 - 24 = 8, so the points
  // start at 164 and end exactly at 188. An extra that is no multiple of 8 is taken as trailing
  // bytes, and the points stay at 156.
  const int at = extra > 0 && extra % (long long)sizeof(StockTrendPoint) == 0 ? TREND_ANSWER_POINTS + (int)extra
                                                                              : TREND_ANSWER_POINTS;
  out->points = reinterpret_cast<const StockTrendPoint*>(data + at);
  return TRUE;
}

BOOL ReadTrendValues(const BYTE* data, int received, int itemSize, TrendValuesView* out) {
  if (!data || !out || itemSize <= 0 || received < 20) return FALSE;
  const int said = At<SHORT>(data, 16);
  out->count = std::clamp(said, 0, (received - 20) / itemSize);
  out->items = data + 20;
  return TRUE;
}

BOOL ReadTrendDayAnswer(const BYTE* data, int received, TrendDayView* out) {
  if (!data || !out || received < DAY_ANSWER_POINTS) return FALSE;
  // The 124 header bytes from 16 end at 140, where the points begin, so the one length check
  // covers this copy too. The copied PointCount stays as received; loops over the points must use
  // the clamped count.
  memcpy(&out->header, data + DAY_ANSWER_HEADER, sizeof out->header);
  const int said = out->header.PointCount;
  out->count = std::clamp(said, 0, (received - DAY_ANSWER_POINTS) / (int)sizeof(DayPoint));
  out->points = reinterpret_cast<const DayPoint*>(data + DAY_ANSWER_POINTS);
  return TRUE;
}

int IndexTrendItemSize(WORD type) {
  switch (type) {
    case 0x0703: return 8;
    case 0x0704: return 12;
    case 0x0702: case 0x0705: case 0x0706: return 16;
    default: return 0;
  }
}

BOOL ReadIndexTrendAnswer(const BYTE* data, int received, IndexTrendView* out) {
  if (!data || !out || received < INDEX_ANSWER_ITEMS) return FALSE;
  const int size = IndexTrendItemSize(At<WORD>(data, 0));
  // Refuses other packet types and also keeps the division below from dividing by zero.
  if (size == 0) return FALSE;
  out->quote = data + 16;
  out->open = At<int>(data, 16);
  out->high = At<int>(data, 20);
  out->low = At<int>(data, 24);
  // The count's low 16 bits, signed.
  const int said = (SHORT)(At<int>(data, INDEX_ANSWER_COUNT) & 0xFFFF);
  out->count = std::clamp(said, 0, (received - INDEX_ANSWER_ITEMS) / size);
  out->itemSize = size;
  out->items = data + INDEX_ANSWER_ITEMS;
  return TRUE;
}

BOOL ReadTickAnswer(const BYTE* data, int received, TickAnswerView* out) {
  if (!data || !out || received < TICK_ANSWER_ITEMS) return FALSE;
  out->quote = data + TICK_ANSWER_QUOTE;
  const int said = At<int>(data, TICK_ANSWER_COUNT);
  out->count = std::clamp(said, 0, (received - TICK_ANSWER_ITEMS) / (int)sizeof(TickItem));
  out->ticks = reinterpret_cast<const TickItem*>(data + TICK_ANSWER_ITEMS);
  return TRUE;
}

// Walks entries of varying length: an 8-byte code, an int32 tick count, then the ticks. Each entry
// must fit whole before the walk goes on, and each takes at least 12 bytes, so a huge entry count
// ends at the end of the data.
BOOL FindPushedTick(const BYTE* data, int received, const CodeInfo& code, TickItem* out) {
  if (!data || !out || received < 20) return FALSE;
  const int entries = At<int>(data, 16);
  if (entries <= 0) return FALSE;
  long long at = 20;
  for (int e = 0; e < entries; ++e) {
    if (at + 12 > received) return FALSE;
    const CodeInfo entryCode = At<CodeInfo>(data, (int)at);
    const int n = At<int>(data, (int)at + 8);
    if (n < 0) return FALSE;
    // Computed in 64 bits, since a large n times the tick size could overflow an int and pass the
    // check below.
    const long long end = at + 12 + (long long)n * (long long)sizeof(TickItem);
    if (end > received) return FALSE;
    if (entryCode.wMarketType == code.wMarketType && memcmp(entryCode.szCode, code.szCode, 6) == 0) {
      if (n < 1) return FALSE;
      memcpy(out, data + at + 12, sizeof *out);
      return TRUE;
    }
    at = end;
  }
  return FALSE;
}

BOOL ReadRealtimeRecord(const BYTE* record, int size, RealtimeRecord* out) {
  // 32 bytes before the quote plus the 80 bytes of an index quote; every fixed offset read below,
  // up to 79, lies inside these 112.
  if (!record || !out || size < 32 + 80) return FALSE;
  *out = RealtimeRecord{};
  out->minute = At<WORD>(record, 8);
  memcpy(out->trade, record + 8, sizeof out->trade);
  // A shorter index record fills only the front of the quote; the reset above leaves the rest
  // zero.
  memcpy(out->quote, record + 32, std::min<size_t>(sizeof out->quote, (size_t)size - 32));
  out->high = At<int>(record, 36);
  out->low = At<int>(record, 40);
  out->price = At<int>(record, 44);
  out->volume = At<DWORD>(record, 48);
  out->openInterest = At<int>(record, 52);
  out->openInterestF = At<float>(record, 52);
  out->leadRatio = At<SHORT>(record, 74);
  // Meaningful for indices only: in a stock's record, bytes 76 to 79 are the third bid volume (60
  // + 8 * 2).
  out->rises = At<SHORT>(record, 76);
  out->falls = At<SHORT>(record, 78);
  if (size >= 32 + 112)
    for (int k = 0; k < 5; ++k) {
      out->bidVolume += At<DWORD>(record, 60 + 8 * k);
      out->askVolume += At<DWORD>(record, 100 + 8 * k);
    }
  return TRUE;
}

std::vector<BYTE> MakeEtfRequest(const CEtfFieldMap& map, int mode, const CodeInfo& code, BYTE serial,
                                 DWORD requester) {
  const int b = mode == 1 ? map.GetCount() + 2 : 4;
  if (b <= 0) return {};
  const int units = (2 * b + 10) / 8 + 1;
  // Rounding up to whole 8-byte units always leaves room for the ids. For b = 4, units is 18 / 8 +
  // 1 = 3 and the packet has 44 bytes, while the four ids written from 30 end at 38.
  std::vector<BYTE> packet((size_t)(8 * units + 20), 0);
  RequestHead head{};
  FillHead(head, mode == 1 ? PACKET_ETF_TREND : PACKET_ETF_TREND2, code, serial, requester);
  memcpy(packet.data(), &head, sizeof head);
  const SHORT u = (SHORT)units;
  memcpy(&packet[16], &u, 2);
  memcpy(&packet[20], &code, sizeof code);
  SHORT written = 0;
  if (mode == 1) {
    std::vector<SHORT> ids((size_t)b, 0);
    const int n = map.GetLineIds(ids.data(), b - 2);
    written = (SHORT)(2 * n + 2);
    const SHORT first[2] = {1, 0};
    memcpy(&packet[30], first, sizeof first);
    memcpy(&packet[34], ids.data(), 2 * (size_t)n);
  } else {
    SHORT shown[4];
    written = (SHORT)map.GetShownIds(shown, 4);
    memcpy(&packet[30], shown, sizeof shown);
  }
  memcpy(&packet[28], &written, 2);
  return packet;
}

std::vector<SHORT> ReadEtfRequestIds(const BYTE* data, int received) { return ReadEtfLineIds(data, received); }

BOOL ReadEtfAnswer(const BYTE* data, int received, EtfAnswerView* out) {
  if (!data || !out || received < ETF_ANSWER_LINES) return FALSE;
  const int lines = std::clamp((int)At<SHORT>(data, 16), 0, (int)ETF_LINE_COUNT);
  const int points = std::max(0, (int)At<SHORT>(data, 18));
  out->points = points;
  out->lines.clear();
  const long long lineBytes = 4 + 4LL * points;
  for (int i = 0; i < lines; ++i) {
    const long long at = ETF_ANSWER_LINES + lineBytes * i;
    // Lines have equal length, so once one does not fit, no later one can. With 241 points a line
    // takes 4 + 964 = 968 bytes, and 2000 received bytes give two lines. A kept line therefore
    // holds all its points.
    if (at + lineBytes > received) break;
    EtfLineView line;
    line.id = At<SHORT>(data, (int)at);
    line.values = data + at + 4;
    out->lines.push_back(line);
  }
  return TRUE;
}
