#pragma once
// The quote alarm: the watched stocks with their break prices and the extremes seen, one set of
// conditions and thresholds for all of them, and the hits that real-time quotes produced. The
// alarm list dialog owns the one engine; the settings sheet edits it. Setting\HqAlarm.Dat keeps
// everything but the hits. UI thread only.
#include <unordered_map>

#include "foundation/CodeInfo.h"
#include "mfc/Afx.h"

class CStockInfo;

// Condition bits of the mask.
enum : int {
  ALARM_NEW_HIGH = 0x001,
  ALARM_NEW_LOW = 0x002,
  ALARM_HALT = 0x004,
  ALARM_RISE = 0x008,
  ALARM_VOLUME_RATIO = 0x010,
  ALARM_BIG_DEAL_MOVE = 0x020,
  ALARM_BIG_DEAL_AMOUNT = 0x040,
  ALARM_BIG_DEAL_SHARE = 0x080,
  ALARM_BID_ASK_DIFFERENCE = 0x100,
  ALARM_FALL = 0x200,
  ALARM_BID_ASK_RATIO = 0x400,
  ALARM_DEFAULT_MASK = 0x7FB,  // all but the halt condition
};

// Threshold slots, in the file's order.
enum : int {
  ALARM_T_RISE,
  ALARM_T_FALL,
  ALARM_T_VOLUME_RATIO,
  ALARM_T_BIG_DEAL_MOVE,
  ALARM_T_BIG_DEAL_AMOUNT,
  ALARM_T_BIG_DEAL_SHARE,
  ALARM_T_BID_ASK_RATIO,
  ALARM_T_BID_ASK_DIFFERENCE,
  ALARM_THRESHOLD_COUNT
};
extern const double kAlarmDefaultThresholds[ALARM_THRESHOLD_COUNT];

// One watched stock.
struct AlarmRecord {
  CodeInfo code{};
  double upper = 0;           // break prices in currency units
  double lower = 0;
  int high = 0;               // extremes of the latest price seen, price units
  int low = 0;
  int lastTotalVolume = -1;   // -1 until the first check
};

// One alarm as the list shows it.
struct AlarmHit {
  CodeInfo code{};
  int time = 0;  // HHMM
  double price = 0;
  int hands = 0;
  CString reason;  // the texts of the conditions met, joined by "|"

  bool operator==(const AlarmHit& other) const;
};

// The real-time quote record the engine reads: the 32-byte head and the stock part of class
// 0x1000; shorter records of other classes are read as if their missing fields were 0.
#pragma pack(push, 1)
struct AlarmQuote {
  CodeInfo code;
  WORD minute;        // trading minutes since the open
  WORD reserved0;
  DWORD curVolume;    // shares of the last deal
  BYTE reserved1[16];
  int trade32;
  int reserved2;
  int trade40;
  int last;           // price units
  DWORD totalVolume;  // shares
  float trade52;
  struct Level {
    int price;
    int volume;
  } bids[5], asks[5];
  int handSize;       // shares per hand; 0 or less means 100
  int reserved4;
};
#pragma pack(pop)
static_assert(sizeof(AlarmQuote) == 144);
static_assert(offsetof(AlarmQuote, last) == 44 && offsetof(AlarmQuote, bids) == 56);
static_assert(offsetof(AlarmQuote, asks) == 96 && offsetof(AlarmQuote, handSize) == 136);

// The price scale of a market type: 10 to the number of decimals of its price unit.
int GetAlarmPriceScale(WORD marketType);

// Whether the alarm runs (1) or not (-1), and whether a hit shows the list; both kept for the
// whole program.
int GetAlarmRunning();
void SetAlarmRunning(int running);
int GetAlarmShowOnHit();
void SetAlarmShowOnHit(int on);

class CQvAlarmManager {
 public:
  // Loads the file at the path (the program's Setting\HqAlarm.Dat when none is given).
  explicit CQvAlarmManager(LPCSTR path = nullptr);
  // Saves the file, unless the load refused a damaged one, which stays as it is on disk.
  ~CQvAlarmManager();
  CQvAlarmManager(const CQvAlarmManager&) = delete;
  CQvAlarmManager& operator=(const CQvAlarmManager&) = delete;

  static CString DefaultPath();
  // Reads the alarm file of the settings folder at start without taking it: a damaged one is set
  // aside and said before anything reads it. FALSE when it was damaged.
  static BOOL CheckFileAtStart();

  // FALSE when the file is missing or damaged; a damaged file is refused whole (the engine keeps
  // its defaults) and left on disk.
  BOOL Load(LPCSTR path);
  // Writes the file whole (through a temporary beside it); FALSE when it was not replaced.
  BOOL Save(LPCSTR path);
  BOOL Save() { return Save(m_path); }
  BOOL WasFileRefused() const { return m_bFileRefused; }

  // Checks every quote record of a quote answer of `length` bytes: 1 when a new hit was added,
  // else 0.
  int CheckAnswer(const BYTE* answer, int length);
  // Evaluates one record: TRUE with `hit` filled when the stock is watched and a condition holds.
  BOOL CheckItem(const AlarmQuote& quote, AlarmHit& hit);
  int FindRecord(const CodeInfo& code);
  // Appends the hit unless an equal one is there; whether it was appended.
  BOOL AddHit(const AlarmHit& hit);
  void ClearHits();
  void ClearRecords();
  // Appends every record to the array while the alarm runs; the number appended.
  int CollectRecords(CPtrArray* records);
  // Replaces the records by copies of these, in order.
  void SetRecords(const CArray<AlarmRecord, const AlarmRecord&>& records);
  // A new record for the stock: break prices 5% around its previous close.
  static AlarmRecord CreateAlarmRecord(const CStockInfo* stock, const CodeInfo& code);

  CArray<AlarmRecord, const AlarmRecord&> m_records;
  int m_nConditionMask = ALARM_DEFAULT_MASK;
  double m_thresholds[ALARM_THRESHOLD_COUNT];
  CArray<AlarmHit, const AlarmHit&> m_hits;  // oldest first

 private:
  void ResetDefaults();
  void RebuildIndex();

  CString m_path;
  BOOL m_bFileRefused = FALSE;
  // Watched codes to their record, rebuilt when the records change; hits by hash for the
  // duplicate check.
  std::unordered_map<uint64_t, int> m_index;
  int m_nIndexedCount = -1;
  std::unordered_multimap<size_t, int> m_hitIndex;
  // Price scales by market type: the market tables do not change while quotes arrive.
  std::unordered_map<WORD, int> m_scales;
  int ScaleOf(WORD marketType);
};
