#pragma once
// The comprehensive ranking: nine ranking lists of one market, asked for with one 0x0205 request
// per list and answered together in one 0x0205 answer that the multi-stock page splits among its
// ranking grids. This holds the ranking table, the request packet, the answer split and the text
// of a ranked value, apart from the windows that show them.
#include <functional>

#include "mfc/Afx.h"
#include "companions/RecvSend/PacketTypes.h"

// One ranking list of the page: its title, position, the mask of its entries in an answer and the
// grid that shows it (null until a grid is set up for it).
struct RankingEntry {
  CString title;
  int index = 0;
  WORD mask = 0;
  CWnd* grid = nullptr;
};

constexpr int RANKING_LISTS = 9;
// Head of a ranking answer or of the part one grid gets; entries of 16 bytes follow it.
constexpr int RANKING_HEAD = 24;
constexpr int RANKING_ENTRY = 16;

#pragma pack(push, 1)
// The request of one ranking list (36 bytes).
struct RankingRequest {
  WORD type;        // 0x0205
  BYTE serial;
  BYTE zero;
  DWORD requester;  // the grid
  WORD market;      // 0x1301 when the asked type has bit 0x40
  BYTE zeros1[6];
  WORD two;         // 2
  WORD zero2;
  WORD market2;     // as at offset 8
  WORD rows;        // rows wanted
  WORD lists;       // 0x01FF
  WORD kindByte;    // the page target's kind, top byte (the multi-stock page sets it)
  BYTE zeros2[8];
};

// One entry of a ranking list in an answer.
struct RankingAnswerEntry {
  WORD market;
  char code[6];
  int price;
  int value;
};
#pragma pack(pop)
static_assert(sizeof(RankingRequest) == 36);
static_assert(sizeof(RankingAnswerEntry) == RANKING_ENTRY);

// The nine lists in page order, with their default titles.
void InitRankingTable(RankingEntry (&table)[RANKING_LISTS]);
// Titles of entries 1 and 4 from the minute count of the last answer ("快速..." for 0).
void SetRankingTitles(RankingEntry (&table)[RANKING_LISTS], int minutes);

// Rows a grid asks for: (height - 0.5) / row height - 1, 9 without a measure or when that gives 0
// or less.
int RankingRowsWanted(int gridHeight, int rowHeight, BOOL measured);
// The request of one list; `kindByte` goes to offset 26.
RankingRequest BuildRankingRequest(WORD market, BYTE serial, DWORD requester, int rows, WORD kindByte);

// Splits a ranking answer (head and entries, `length` bytes) into one part per list it carries, in
// mask order 0x0001 ... 0x0100: the part is the head with that single mask, then that list's
// entries. Lists whose entries would reach past the answer are not handed out, nor any after them.
// Returns the mask of the lists handed out; 0 for a head that is short or carries no list.
WORD SplitRankingAnswer(const BYTE* answer, int length,
                        const std::function<void(WORD mask, const BYTE* part, int partLength)>& take);

// The entries a part carries that fit in its length (its count is not trusted beyond that).
int RankingPartEntries(const BYTE* part, int length);

// The cell text of a ranked value by list index: percentages with two decimals for 0-6 behind their
// colour character (`unscaled` is the chart library's switch), plain hundredths for 7 and 8; other
// indexes give an empty text (the caller shows the price instead).
CString FormatRankingValue(int listIndex, int value, BOOL unscaled);

// What a ranking grid offers the multi page (the ranking grid class implements it).
class CRankingSink {
 public:
  virtual ~CRankingSink() = default;
  virtual void SetRanking(RankingEntry* entry) = 0;
  // Null without a ranking; the caller owns the packet (delete[]).
  virtual BYTE* BuildRankingPacket(WORD market, BYTE serial, SHORT* length) = 0;
  virtual void FillFromRanking(const BYTE* part, int length, int listIndex) = 0;
};

// The run-time class of the ranking grid (the multi page lays its ranking page out with it).
CRuntimeClass* RankingGridClass();
