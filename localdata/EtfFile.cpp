/*
 * Keeps an ETF's day of minute lines on disk and builds the binary answers to line and quote
 * requests from it. Writing and reading check the same head and size rules, so that a line's
 * position can be computed from its id alone. For a line request, ReadEtfLineIds settles which
 * lines are wanted and BuildEtfLineAnswer copies them, taking price and volume from the day's
 * minute points where those exist. The quote answer joins the intraday payload with the last
 * stored minute of the basket.
 */
#include "localdata/EtfFile.h"

#include <algorithm>
#include <cstring>

#include "foundation/FileRoutines.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/LocalDiskLink.h"
#include "localdata/MarketIntraday.h"
#include "market/MarketType.h"

namespace {

constexpr WORD kEtfLinesRequest = 0x0306;  // mode 1: two fixed ids, then the listed ones
constexpr int kEtfIdsAt = 30, kEtfGivenAt = 28;
constexpr int kEtfAnswerLinesAt = 20;

template <class T>
T EtfField(const BYTE* data, int offset) {
  T value;
  memcpy(&value, data + offset, sizeof value);
  return value;
}

// Returns the bit pattern of the float, not a rounded number, because the answer's level arrays
// are declared as int: 1234 becomes the bits of 1.234f.
int PutEtfPrice(int price) {
  // The answer's prices are float yuan.
  const float yuan = (float)price / 1000.0f;
  int bits;
  memcpy(&bits, &yuan, 4);
  return bits;
}

}  // namespace

CString GetEtfFileName(const CodeInfo& code) {
  const CString folder = GetMarketFolder(code.wMarketType);
  if (folder.IsEmpty()) return CString();
  const CString text = GetCodeText(&code);
  // Separators, dots and colons are refused so that the code text stays a plain name inside the
  // ETF folder. Both the reader and the writer take the empty result as failure.
  if (text.IsEmpty() || text.FindOneOf("\\/.:") >= 0) return CString();
  return folder + "ETF\\" + text + ".etf";
}

BOOL WriteEtfFile(const CodeInfo& code, const EtfDayLines& lines) {
  const EtfFileHead& h = lines.head;
  // Line computes its address from the head, so head and values must agree: 240 points need 29 x
  // 240 = 6,960 values.
  if (h.nMagic != ETF_FILE_MAGIC || h.nLines != ETF_FILE_LINES || h.nPoints <= 0 || h.nPoints > ETF_MAX_POINTS ||
      lines.values.size() != (size_t)h.nLines * h.nPoints)
    return FALSE;
  const CString path = GetEtfFileName(code);
  if (path.IsEmpty()) return FALSE;
  std::vector<BYTE> bytes(sizeof h + lines.values.size() * 4);
  memcpy(bytes.data(), &h, sizeof h);
  memcpy(bytes.data() + sizeof h, lines.values.data(), lines.values.size() * 4);
  CreateFolderPath(path);
  return WriteFileWhole(path, bytes.data(), bytes.size());
}

BOOL ReadEtfFile(const CodeInfo& code, EtfDayLines* out) {
  if (!out) return FALSE;
  const CString path = GetEtfFileName(code);
  std::vector<BYTE> bytes;
  if (path.IsEmpty() || !ReadWholeFile(path, bytes) || bytes.size() < sizeof(EtfFileHead)) return FALSE;
  EtfFileHead h;
  memcpy(&h, bytes.data(), sizeof h);
  if (h.nMagic != ETF_FILE_MAGIC || h.nLines != ETF_FILE_LINES || h.nPoints <= 0 || h.nPoints > ETF_MAX_POINTS)
    return FALSE;
  const size_t values = (size_t)h.nLines * h.nPoints;
  // The size has to match exactly: 240 points make 52 + 27,840 = 27,892 bytes. The output is
  // touched only after this last check, so a failed read leaves the caller's lines as they were.
  if (bytes.size() != sizeof h + values * 4) return FALSE;
  out->head = h;
  out->values.resize(values);
  memcpy(out->values.data(), bytes.data() + sizeof h, values * 4);
  return TRUE;
}

std::vector<SHORT> ReadEtfLineIds(const BYTE* data, int received) {
  std::vector<SHORT> ids;
  if (!data || received < kEtfIdsAt) return ids;
  const int given = std::max(0, (int)EtfField<SHORT>(data, kEtfGivenAt));
  // In mode 1 the given number is halved and the two fixed ids are added, so 6 means 5 ids;
  // otherwise it is a plain count, held to 4.
  const int count = EtfField<WORD>(data, 0) == kEtfLinesRequest ? 2 + given / 2 : std::min(given, 4);
  // Stops at the last id that lies wholly in the received bytes: 34 bytes hold two ids, at 30 and
  // 32, whatever count was given.
  for (int i = 0; i < count && i < ETF_FILE_LINES && kEtfIdsAt + 2 * i + 2 <= received; ++i) {
    const SHORT id = EtfField<SHORT>(data, kEtfIdsAt + 2 * i);
    // Ids out of range and repeats are dropped, so the result can be shorter than the request and
    // BuildEtfLineAnswer sizes its answer by what is left.
    if (id >= 0 && id < ETF_FILE_LINES && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  }
  return ids;
}

std::vector<BYTE> BuildEtfLineAnswer(const RequestHead* request, int length, const EtfDayLines& lines,
                                     const TrendPoint* points, int pointCount) {
  const std::vector<SHORT> ids = ReadEtfLineIds(reinterpret_cast<const BYTE*>(request), length);
  const int n = lines.head.nPoints;
  if (ids.empty() || n <= 0) return {};
  // Each line is a 4-byte head, of which the id fills two bytes, and one int per point. Three
  // lines of 240 points take 20 + 3 x 964 = 2,912 bytes.
  const size_t lineBytes = 4 + 4 * (size_t)n;
  std::vector<BYTE> answer(kEtfAnswerLinesAt + lineBytes * ids.size(), 0);
  CopyRequestHead(answer.data(), request);
  const SHORT count = (SHORT)ids.size(), shown = (SHORT)n;
  memcpy(&answer[16], &count, 2);
  memcpy(&answer[18], &shown, 2);
  for (size_t k = 0; k < ids.size(); ++k) {
    BYTE* at = answer.data() + kEtfAnswerLinesAt + lineBytes * k;
    memcpy(at, &ids[k], 2);
    int* values = reinterpret_cast<int*>(at + 4);
    const int* stored = lines.Line(ids[k]);
    for (int i = 0; i < n; ++i) {
      int v = stored ? stored[i] : 0;
      // The price and volume of a minute are those of the day's points (the walk moves the last).
      if (points && i < pointCount) {
        if (ids[k] == 0) v = points[i].nValue;
        // The points carry a running total, so a minute's volume is the difference from the point
        // before: totals of 500 and 800 give 500, then 300.
        if (ids[k] == 1) v = (int)(points[i].dwVolume - (i > 0 ? points[i - 1].dwVolume : 0));
      }
      memcpy(&values[i], &v, 4);
    }
  }
  return answer;
}

std::vector<BYTE> BuildEtfQuoteAnswer(const RequestHead* request, const BYTE* payload, const EtfDayLines& lines) {
  EtfQuoteAnswer a{};
  CopyRequestHead(&a, request);
  if (payload) {
    memcpy(a.trade, payload + QUOTE_COMMON_OFFSET, sizeof a.trade);
    int quote[28];
    // No length comes with the payload, so the caller must supply at least 112 bytes from this
    // offset.
    memcpy(quote, payload + QUOTE_MARKET_OFFSET, sizeof quote);
    const int* q = quote;
    a.fOpen = q[0] / 1000.0f, a.fHigh = q[1] / 1000.0f, a.fLow = q[2] / 1000.0f, a.fNew = q[3] / 1000.0f;
    memcpy(&a.dwVolume, &q[4], 4);
    // The amount is already a float held in an int slot, so its bits are copied; a cast would
    // change the value.
    memcpy(&a.fAmount, &q[5], 4);
    // Even places are prices and are converted, odd places are volumes and stay whole: q[6] is the
    // first bid price and q[7] its volume.
    for (int k = 0; k < 20; ++k) a.ownLevels[k] = k % 2 == 0 ? PutEtfPrice(q[6 + k]) : q[6 + k];
    // The four bytes fill nHand and the nZero that follows it.
    memcpy(&a.nHand, &q[26], 4);
    a.nExtra = q[27];
  }
  // With no points this is -1 and the basket and IOPV stay zero.
  const int last = lines.head.nPoints - 1;
  if (last >= 0) {
    for (int k = 0; k < 5; ++k) {
      const int* bid = lines.Line(12 + k);
      const int* ask = lines.Line(17 + k);
      a.basketBids[2 * k] = PutEtfPrice(bid ? bid[last] : 0);
      // Volumes come from the head, which holds one set for the day, while the prices come from
      // the last minute of their lines.
      a.basketBids[2 * k + 1] = lines.head.basketBidVolumes[k];
      a.basketAsks[2 * k] = PutEtfPrice(ask ? ask[last] : 0);
      a.basketAsks[2 * k + 1] = lines.head.basketAskVolumes[k];
    }
    const int* iopv = lines.Line(26);
    a.fIopv = iopv ? iopv[last] / 1000.0f : 0;
  }
  std::vector<BYTE> bytes(sizeof a);
  memcpy(bytes.data(), &a, sizeof a);
  return bytes;
}
