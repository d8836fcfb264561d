/*
 * Turns a stock's stored or received K-line data into bars of the page's period. PeriodToBlock
 * reduces a period number to a base code and a multiplier, which file reading, file deletion,
 * requests and merging then share. Base bars come from a local file or from a server answer that
 * MakeKLineRequest asks for and ParseKLineAnswer unpacks; MergeBaseBars joins the two by stamp.
 * BuildPeriodBars derives the period's bars from a copy, so one base can serve several periods.
 * Nothing is kept between calls except the local-file flag that travels in each bar's ninth word.
 */
#include "charts/kline/KLineBars.h"

#include <cctype>

#include <algorithm>
#include <cstring>

#include "charts/kline/KLineTimes.h"
#include "foundation/PackedDate.h"
#include "localdata/KLineFile.h"
#include "localdata/LocalDataPaths.h"
#include "companions/RecvSend/PacketTypes.h"

// Bars cross between the two types by memcpy of whole arrays, which is only valid while both have
// the same size.
static_assert(sizeof(KLineRecord) == sizeof(BarWords));

BOOL PeriodToBlock(int period, int multiDays, WORD* periodCode, SHORT* multiplier, int multiKind) {
  struct Entry {
    WORD code;
    SHORT multiplier;
  };
  // Indexed by the period number; entry 0 is never reached because periods below 1 are refused.
  // Period 5, for instance, merges twelve five-minute bars into one.
  static const Entry kEntries[11] = {{PERIOD_DAY, 1}, {PERIOD_MIN1, 1}, {PERIOD_MIN5, 1},  {PERIOD_MIN5, 3},
                                     {PERIOD_MIN5, 6}, {PERIOD_MIN5, 12}, {PERIOD_DAY, 1}, {PERIOD_DAY, 7},
                                     {PERIOD_DAY, 30}, {PERIOD_DAY, 10}, {PERIOD_MIN5, 36}};
  if (period < 1 || period > 10) return FALSE;
  *periodCode = kEntries[period].code;
  *multiplier = kEntries[period].multiplier;
  // The multi-period replaces its table entry: a count outside 1..1000 falls back to 3 for minutes
  // or seconds and to 10 for days.
  if (period == 9) {
    *multiplier = (SHORT)(multiDays < 1 || multiDays > 1000 ? (multiKind ? 3 : 10) : multiDays);
    if (multiKind == 1) *periodCode = PERIOD_MIN1;
    if (multiKind == 2) *periodCode = PERIOD_SECONDS;
  }
  return TRUE;
}

BOOL LoadBaseBars(const CodeInfo& code, int period, std::vector<BarWords>& out, int multiKind) {
  out.clear();
  WORD periodCode;
  SHORT multiplier;
  // Only the base code matters here, so the day count is a plain 1 and the multiplier goes unused;
  // the file name takes a multiplier of 1 for the same reason.
  if (!PeriodToBlock(period, 1, &periodCode, &multiplier, multiKind) || periodCode == PERIOD_SECONDS) return FALSE;
  SHORT one = 1;
  std::vector<KLineRecord> records;
  if (!ReadKLineFile(GetLocalDataFileName(&code, periodCode, NAME_NORMAL, "", &one), records) || records.empty())
    return FALSE;
  out.resize(records.size());
  memcpy(out.data(), records.data(), sizeof(BarWords) * records.size());
  // MergeBaseBars reads this flag: a flagged bar never replaces one already kept under the same
  // stamp.
  for (BarWords& bar : out) bar.v[8] |= BAR_FROM_LOCAL_FILES;
  return TRUE;
}

BOOL DeleteBaseBarsFile(const CodeInfo& code, int period, int multiKind) {
  // The code comes from answers: only letters and digits may shape the path of a deletion.
  int length = 0;
  while (length < 6 && code.szCode[length] && code.szCode[length] != ' ') {
    if (!isalnum((unsigned char)code.szCode[length])) return FALSE;
    length++;
  }
  if (length == 0) return FALSE;
  // After the first blank or zero only blanks and zeros may follow, so a code with a gap and
  // further characters is refused as well.
  for (int i = length; i < 6; i++)
    if (code.szCode[i] && code.szCode[i] != ' ') return FALSE;
  WORD periodCode;
  SHORT multiplier;
  if (!PeriodToBlock(period, 1, &periodCode, &multiplier, multiKind) || periodCode == PERIOD_SECONDS) return FALSE;
  SHORT one = 1;
  return ::DeleteFile(GetLocalDataFileName(&code, periodCode, NAME_NORMAL, "", &one));
}

BOOL BuildPeriodBars(const CodeInfo& code, int period, int multiDays, int exRights, const std::vector<BarWords>& base,
                     std::vector<BarWords>& out, int multiKind) {
  // out is emptied before base is read, so the two must be different vectors. A failure leaves out
  // empty.
  out.clear();
  KLinePeriodBlock block{};
  if (base.empty() || !PeriodToBlock(period, multiDays, &block.wPeriodCode, &block.nMultiplier, multiKind)) return FALSE;
  // Seconds bars were already merged by the server; keeping the multiplier would merge them a
  // second time.
  if (block.wPeriodCode == PERIOD_SECONDS) block.nMultiplier = 1;
  block.code = code;
  // The builder adjusts in place: it works on a copy, the base stays as received.
  std::vector<KLineRecord> records(base.size());
  memcpy(records.data(), base.data(), sizeof(BarWords) * base.size());
  KLineHolder* holder = GetHisDataRecords(records.data(), (int)records.size(), &block, 1, exRights);
  if (!holder || holder->nCount <= 0 || !holder->pRecords) return FALSE;
  out.resize(holder->nCount);
  memcpy(out.data(), holder->pRecords, sizeof(BarWords) * holder->nCount);
  return TRUE;
}

// Without a multiKind the multi-period always means days here. When the load fails, out is not
// touched and keeps its earlier contents, so the result has to be checked.
BOOL LoadPeriodBars(const CodeInfo& code, int period, int multiDays, int exRights, std::vector<BarWords>& out) {
  std::vector<BarWords> base;
  return LoadBaseBars(code, period, base) && BuildPeriodBars(code, period, multiDays, exRights, base, out);
}

std::vector<BYTE> MakeKLineRequest(const CodeInfo& code, int period, int want, int skip, BYTE serial, DWORD requester,
                                   int multiKind, int multiCount) {
  KLineRequest r{};
  WORD periodCode;
  SHORT multiplier;
  if (!PeriodToBlock(period, multiCount, &periodCode, &multiplier, multiKind)) return {};
  r.head.wType = PACKET_KLINE;
  r.head.bySerial = serial;
  r.head.dwRequester = requester;
  r.head.code = code;
  r.nCount = 3;
  r.wOption = KLINE_OPTION_BASE_BARS;
  // The count is of base bars: the period's bars times its multiplier, at most 32000.
  const long long base = (long long)std::max(want, 1) * std::max<SHORT>(multiplier, 1);
  r.block.nMultiplier = multiplier;
  r.block.wSkipCount = (WORD)std::clamp(skip, 0, 0xFFFF);
  r.block.wWantCount = (WORD)(base > 32767 ? 32000 : base);
  r.block.wPeriodCode = periodCode;
  r.block.code = code;
  std::vector<BYTE> bytes(sizeof r);
  memcpy(bytes.data(), &r, sizeof r);
  return bytes;
}

BOOL ParseKLineAnswer(const BYTE* answer, int received, CodeInfo* code, std::vector<BarWords>& out, int* startPosition) {
  out.clear();
  if (!answer || received < (int)sizeof(KLineAnswerHead)) return FALSE;
  KLineAnswerHead head;
  memcpy(&head, answer, sizeof head);
  if (head.head.wType != PACKET_KLINE_BARS && head.head.wType != PACKET_KLINE && head.head.wType != PACKET_KLINE_FROM)
    return FALSE;
  // 0x0409 carries the start position of its bars before them.
  int first = (int)sizeof head;
  if (head.head.wType == PACKET_KLINE_FROM) {
    // The four bytes of the position must have arrived too; without this check the copy would read
    // past the answer and the room below could turn negative.
    if (received < first + 4) return FALSE;
    if (startPosition) memcpy(startPosition, answer + first, 4);
    first += 4;
  } else if (startPosition) {
    *startPosition = -2;
  }
  if (code) *code = head.head.code;
  // The count is the sender's word: never a record past the bytes received.
  const int room = (received - first) / KLINE_ANSWER_RECORD_SIZE;
  // A negative count becomes 0, and an answer without bars still returns TRUE with out empty.
  const int count = std::clamp(head.nCount, 0, room);
  out.resize(count);
  for (int i = 0; i < count; ++i) {
    // Zeroed first, so that words a received record does not fill read as 0.
    BarWords bar{};
    memcpy(bar.v, answer + first + (size_t)i * KLINE_ANSWER_RECORD_SIZE, KLINE_ANSWER_RECORD_SIZE);
    out[i] = bar;
  }
  return TRUE;
}

void TrimServerDayBars(std::vector<BarWords>& bars) {
  if (bars.size() < 2) return;
  const BarWords& last = bars.back();
  const UINT stamp = (UINT)last.v[0];
  // Day stamps are YYYYMMDD and stay below this bound; larger ones carry a time and are left
  // alone.
  if (stamp > 100000000u) return;
  // Stamp 20240106 splits into 2024, 1 and 6, a Saturday, so that bar is dropped. At most one bar
  // goes per call.
  const int weekday = WeekdayOf((int)(stamp / 10000), (int)(stamp / 100 % 100), (int)(stamp % 100));
  if (last.v[0] == bars[bars.size() - 2].v[0] || weekday >= 5) bars.pop_back();
}

void MergeBaseBars(std::vector<BarWords>& base, const std::vector<BarWords>& fresh) {
  std::vector<BarWords> all = base;
  all.insert(all.end(), fresh.begin(), fresh.end());
  // The sort must be stable: bars of equal stamp stay in the order base, then fresh, and the loop
  // below relies on that to let the later bar win.
  std::stable_sort(all.begin(), all.end(), [](const BarWords& a, const BarWords& b) { return BarStampLess(a.v[0], b.v[0]); });
  std::vector<BarWords> kept;
  for (const BarWords& bar : all) {
    if (bar.v[1] <= 0 || bar.v[2] <= 0 || bar.v[3] <= 0 || bar.v[4] <= 0) continue;
    if (!kept.empty() && kept.back().v[0] == bar.v[0]) {
      if (!(bar.v[8] & BAR_FROM_LOCAL_FILES)) kept.back() = bar;
      continue;
    }
    kept.push_back(bar);
  }
  // When no bar passes the price check, base stays as it was instead of becoming empty.
  if (!kept.empty()) base.swap(kept);
}

void RestampEarlyBars(std::vector<BarWords>& bars, int openHHMM, BOOL seconds, int year) {
  // One day on; the seconds variant wraps a year end into January of the same stamp form.
  for (BarWords& bar : bars) {
    const UINT stamp = (UINT)bar.v[0];
    if (!seconds && stamp <= 100000000u) continue;  // a date
    // Minutes: (year - 1990) * 10^8 + MMDDHHMM; seconds: MMDDHHMMSS in the given year.
    const UINT hhmm = seconds ? stamp / 100 % 10000 : stamp % 10000;
    // Midnight stamps stay put, as do those after the opening time. The seconds form compares
    // HHMMSS, hence the opening time times 100.
    if (seconds ? stamp % 1000000u == 0 || stamp % 1000000u >= (UINT)openHHMM * 100u : hhmm == 0 || (int)hhmm > openHHMM)
      continue;
    const int y = seconds ? year : (int)(stamp / 100000000u) + 1990;
    const UINT mmdd = seconds ? stamp / 1000000 : stamp / 10000 % 10000;
    int month = (int)(mmdd / 100), day = (int)(mmdd % 100);
    // A stamp whose month or day does not exist is left unchanged rather than moved to a made-up
    // date.
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(y, month)) continue;
    int nextYear = y;
    if (++day > DaysInMonth(y, month)) {
      day = 1;
      if (++month > 12) month = 1, ++nextYear;
    }
    const UINT next = (UINT)(month * 100 + day);
    if (seconds)
      bar.v[0] = (int)(next * 1000000u + stamp % 1000000u);
    else if (nextYear - 1990 <= 42)
      bar.v[0] = (int)((UINT)(nextYear - 1990) * 100000000u + next * 10000u + hhmm);
  }
}
