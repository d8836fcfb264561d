#pragma once
// Sector indices: a capitalisation-weighted price index over a set of domestic stocks, each member
// weighted by its circulating shares and 100.000 (100000 in thousandths) when every member stands
// at its base close. One text definition file per index (named by its "888nnn" code) in the
// folder "板块指数\", and its day bars computed from the members' local day bars.
#include <vector>

#include "localdata/Records.h"
#include "mfc/Afx.h"

class CStockInfo;

// The day bars of a stock from the local store, in date order; false when it has none.
using SectorIndexDayLoader = bool (*)(const CodeInfo& code, std::vector<KLineRecord>& bars);
bool LoadLocalDayBars(const CodeInfo& code, std::vector<KLineRecord>& bars);

// A stock an index may hold: a domestic stock that is not an index.
bool IsSectorIndexMemberType(WORD type);
// Sector indices are listed in the Shenzhen market's index kind 0xE.
constexpr WORD SECTOR_INDEX_TYPE = 0x120E;
inline bool IsSectorIndexType(WORD type) { return type == SECTOR_INDEX_TYPE; }
// The members of the index named by its code, as its definition file in the index folder lists
// them and the stock lists know them; false when the code has no definition.
bool GetSectorIndexMembers(const CString& code, std::vector<CodeInfo>& members);
// Appends the stock records of those members (a sector named by its index's code); their number.
int AppendSectorIndexStocks(const CString& code, CPtrArray* stocks);

CString GetSectorIndexFolder();
// The next free code of the folder: "888" and one more than the largest number any 6-character file
// title ends with; empty when the numbers are used up (past 999 the code would not fit its six
// characters).
CString NextIndexCode(LPCSTR folder);
// Six digits or letters: a code that can only name a file of the folder.
bool IsPlainIndexCode(const CString& code);
// A name without any of \ / : * ? " < > |.
bool IsPlainIndexName(const CString& name);

struct SectorIndexMemberLine {
  CString code;        // 6 characters
  int baseClose = 0;   // thousandths of a yuan
  double shares = 0;   // circulating shares
  WORD market = 0;
};

// The member's code record: its market type and its code.
CodeInfo MemberCodeOf(const SectorIndexMemberLine& member);

struct SectorIndexDefinition {
  CString name;
  int baseDate = 0;  // YYYYMMDD
  std::vector<SectorIndexMemberLine> members;
};

// "name,date\r\n" then "code,close,shares,market\r\n" per member; written through a temporary file,
// so a failed write leaves the old definition. FALSE when it could not be written.
BOOL WriteSectorIndexDefinition(LPCSTR path, const SectorIndexDefinition& definition);
// Lines with fewer than four fields are skipped; FALSE when the file cannot be read.
BOOL ReadSectorIndexDefinition(LPCSTR path, SectorIndexDefinition& definition);

// The close of the second day bar on or after the base date (its record copied out), 0 when there
// is none.
int GetBaseDayRecord(const std::vector<KLineRecord>& bars, int baseDate, KLineRecord* found);

struct SectorIndexMember {
  CStockInfo* stock = nullptr;
  double baseClose = 0;
  double shares = 0;
};

// One bar per reference day on which a member has a complete bar: prices weighted by shares over
// the weighted base closes, times 100000; amounts and volumes summed (clamped to their fields).
// Members' bars are ex-rights adjusted first when `adjust`.
std::vector<KLineRecord> ComputeSectorIndexDays(const std::vector<SectorIndexMember>& members,
                                                const std::vector<KLineRecord>& reference,
                                                SectorIndexDayLoader load, bool adjust);

// Writes the index's day file "day\<code>.day" of the folder and copies it onto the local day file
// of {0x120E, code}; FALSE when either could not be written whole.
BOOL StoreSectorIndexDays(LPCSTR folder, const CString& code, const std::vector<KLineRecord>& days);
