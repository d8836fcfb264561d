#pragma once
// The index-bar settings of the status bar: which index each of the four groups shows in each of
// the six rotation steps, the rotation interval and which groups are shown. The records are kept
// in "UserDefineIndex\UserDefineIndex.dat", the show flags in the profile section "指数状态条".
#include "market/Records.h"
#include "mfc/Afx.h"

#pragma pack(push, 1)
// One index quote as the index-quote answer (0x0A02) carries it.
struct IndexQuote {
  int price;        // price units of the code
  int reserved;
  float amount;     // turnover
  SHORT rising;
  SHORT falling;
  SHORT statA;
  SHORT statB;
  SHORT statC;
  SHORT total;
};
static_assert(sizeof(IndexQuote) == 24);

// An entry of the index-quote answer: the code, then its quote.
struct IndexQuoteEntry {
  CodeInfo code;
  IndexQuote quote;
};
static_assert(sizeof(IndexQuoteEntry) == 32);

// A panel record: the index's stock record and its last quote.
struct IndexPanelRecord {
  CStockInfo stock;
  IndexQuote quote;
  BOOL IsEmpty() const { return stock.m_code.wMarketType == 0; }
};
static_assert(sizeof(IndexPanelRecord) == 76);
#pragma pack(pop)

// Answer layout of 0x0A02: the entry count at byte 16 of the body, the entries from byte 20.
constexpr int INDEX_ANSWER_COUNT_OFFSET = 16;
constexpr int INDEX_ANSWER_ENTRIES_OFFSET = 20;

class CUserDefineIndex {
public:
  enum { kPanels = 4, kSteps = 6 };

  // Loads the settings file and the show flags.
  CUserDefineIndex();
  CUserDefineIndex(const CUserDefineIndex&) = delete;
  CUserDefineIndex& operator=(const CUserDefineIndex&) = delete;

  // Load (FALSE) or save (TRUE). A damaged file is refused and logged, the defaults kept.
  BOOL LoadSave(BOOL save);
  // Appends every non-empty record (filling the default indices first when panel 0 is empty).
  INT_PTR CollectCodes(CPtrArray& out);
  // -1 advances the step (wrapping 5 -> 0), 0..5 selects one; returns the step now shown.
  int ShowStep(int step);
  // The first item of the group (0, 5, 10, 15) whose record holds the code, -1 when none.
  int FindIndexSlotByCode(const CodeInfo* code, IndexPanelRecord** record);

  IndexPanelRecord& Record(int panel, int step) { return m_records[panel * kSteps + step]; }

  IndexPanelRecord m_records[kPanels * kSteps];
  int m_step = 0;
  int m_interval = 5000;  // milliseconds; 0: no rotation
  BYTE m_show[kPanels] = {1, 0, 0, 0};
};

// The settings object of the one status bar; null while no status bar exists.
CUserDefineIndex* GetUserDefineIndex();
void SetUserDefineIndex(CUserDefineIndex* settings);
