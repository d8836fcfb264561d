/*
 * Keeps share-weighted price indices over sets of stocks, from their text definitions to their day
 * bars. A definition file is parsed into member lines, which turn into code records that the stock
 * lists can look up. The computation starts from members already resolved to stock records: it
 * loads each stock's bars once, adjusts them if asked, and makes a weighted bar per reference day.
 * The result is stored twice, in the index folder and in the local day store. The caller joins
 * these steps.
 */
#include "localdata/SectorIndex.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>

#include "foundation/FileRoutines.h"
#include "foundation/ProgramPaths.h"
#include "foundation/TextCodec.h"
#include "localdata/KLineFile.h"
#include "localdata/LocalDataPaths.h"
#include "market/ExRights.h"
#include "market/MarketTable.h"
#include "market/MarketType.h"
#include "market/Records.h"
#include "market/StockFind.h"

namespace {

constexpr int kDayPeriod = 16;
// A definition is a few hundred lines; anything far larger is not one.
constexpr ULONGLONG kMaxDefinitionBytes = 4 * 1024 * 1024;

// A zero in the time or in one of the four prices marks a bar as unusable. Volume and amount are
// not tested, so a bar without trades but with prices still counts.
bool Complete(const KLineRecord& bar) { return bar.nTime && bar.nOpen && bar.nHigh && bar.nLow && bar.nClose; }

}  // namespace

bool LoadLocalDayBars(const CodeInfo& code, std::vector<KLineRecord>& bars) {
  const SHORT one = 1;
  bars.clear();
  return ReadKLineFile(GetLocalDataFileName(&code, kDayPeriod, NAME_NORMAL, CString(), &one), bars) && !bars.empty();
}

bool IsSectorIndexMemberType(WORD type) { return (type & 0xF000) == 0x1000 && !IsIndexKind(type); }

CString GetSectorIndexFolder() { return GetSpecialPath(SF_SECTOR_INDEX); }

// Reads the last three characters of each six-character title as a number and does not look at the
// first three. Files 888007 and 888012 give 888013; an empty folder gives 888001. The folder must
// end in a backslash, as the pattern is joined straight on.
CString NextIndexCode(LPCSTR folder) {
  int largest = 0;
  WIN32_FIND_DATA found;
  HANDLE find = ::FindFirstFile(CString(folder) + "*.*", &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      CString title = found.cFileName;
      const int dot = title.ReverseFind('.');
      if (dot >= 0) title = title.Left(dot);
      if (title.GetLength() != 6) continue;
      largest = std::max(largest, atoi(title.Right(3)));
    } while (::FindNextFile(find, &found));
    ::FindClose(find);
  }
  if (largest >= 999) return CString();
  CString code;
  code.Format("888%03i", largest + 1);
  return code;
}

bool IsPlainIndexCode(const CString& code) {
  if (code.GetLength() != 6) return false;
  for (int i = 0; i < 6; ++i)
    if (!isalnum((unsigned char)code[i])) return false;
  return true;
}

bool IsPlainIndexName(const CString& name) { return name.FindOneOf("\\/:*?\"<>|") < 0; }

BOOL WriteSectorIndexDefinition(LPCSTR path, const SectorIndexDefinition& definition) {
  CString text;
  text.Format("%s,%i\r\n", (LPCSTR)definition.name, definition.baseDate);
  for (const SectorIndexMemberLine& member : definition.members) {
    CString line;
    line.Format("%s,%i,%f,%i\r\n", (LPCSTR)member.code, member.baseClose, member.shares, (int)member.market);
    text += line;
  }
  return WriteFileWhole(path, (LPCSTR)text, (size_t)text.GetLength());
}

BOOL ReadSectorIndexDefinition(LPCSTR path, SectorIndexDefinition& definition) {
  // Reset first, so a failed read hands back an empty definition and not the caller's old one.
  definition = SectorIndexDefinition();
  std::vector<BYTE> bytes;
  if (!ReadWholeFile(path, bytes) || bytes.size() > kMaxDefinitionBytes) return FALSE;
  const CString text(reinterpret_cast<const char*>(bytes.data()), (int)bytes.size());
  CStringArray lines;
  SplitString(text, "\r\n", lines);
  for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
    CStringArray fields;
    SplitStringByText(lines[i], ",", fields);
    if (i == 0) {
      definition.name = fields.GetSize() > 0 ? fields[0] : CString();
      definition.baseDate = fields.GetSize() > 1 ? atoi(fields[1]) : 0;
      continue;
    }
    if (fields.GetSize() < 4) continue;
    SectorIndexMemberLine member;
    member.code = fields[0].Left(6);
    member.baseClose = atoi(fields[1]);
    member.shares = atof(fields[2]);
    member.market = (WORD)atoi(fields[3]);
    definition.members.push_back(member);
  }
  return TRUE;
}

// Counts bars from the base date on, so the bars must be in date order. With base date 20240105
// and bars of 20240104, 20240105 and 20240108 the close of 20240108 is returned. When fewer than
// two bars qualify, found is left untouched.
int GetBaseDayRecord(const std::vector<KLineRecord>& bars, int baseDate, KLineRecord* found) {
  int seen = 0;
  for (const KLineRecord& bar : bars) {
    if (bar.nTime < baseDate) continue;
    if (++seen == 2) {
      if (found) *found = bar;
      return bar.nClose;
    }
  }
  return 0;
}

namespace {

// A member's first bar of a day: found by halving in bars kept in time order (as day files
// are), else by walking them, so a whole history costs a search a day rather than a walk.
struct MemberBars {
  std::vector<KLineRecord> bars;
  // Set once when the bars are loaded. It must be true only for sorted bars, since halving in
  // unsorted ones could miss a day that is there.
  bool ordered = false;
};

const KLineRecord* FirstBarAt(const MemberBars& member, int time) {
  const std::vector<KLineRecord>& bars = member.bars;
  if (member.ordered) {
    const auto at = std::lower_bound(bars.begin(), bars.end(), time,
                                     [](const KLineRecord& b, int t) { return b.nTime < t; });
    return at != bars.end() && at->nTime == time ? &*at : nullptr;
  }
  for (const KLineRecord& b : bars)
    if (b.nTime == time) return &b;
  return nullptr;
}

}  // namespace

// Each price is the sum of shares times price over the sum of shares times base close. With 100
// shares at base 10000 and 50 at base 20000 the weight is 2000000; closes of 11000 and 20000 add
// up to 2100000, a ratio of 1.05, which stands for an index close of 105.000. The same weight
// divides open, high and low. Without a loader the local day files are used.
std::vector<KLineRecord> ComputeSectorIndexDays(const std::vector<SectorIndexMember>& members,
                                                const std::vector<KLineRecord>& reference,
                                                SectorIndexDayLoader load, bool adjust) {
  std::vector<KLineRecord> days;
  if (load == nullptr) load = LoadLocalDayBars;
  std::map<const CStockInfo*, MemberBars> buffers;
  for (const SectorIndexMember& member : members) {
    // A stock that is listed again is not loaded again. One that yields no bars gets no buffer,
    // and the day loop then passes it over.
    if (!member.stock || member.baseClose <= 0 || member.shares <= 0 || buffers.count(member.stock)) continue;
    std::vector<KLineRecord> bars;
    if (!load(member.stock->m_code, bars) || bars.empty()) continue;
    CExRightsList items;
    if (adjust && GetExRights(&member.stock->m_code, items) > 0) {
      const int unit = GetPriceUnitOfCode(&member.stock->m_code);
      for (KLineRecord& bar : bars) {
        bar.nReserved2 = 0;
        ApplyExRightsToKLines(reinterpret_cast<int*>(&bar), &items, EXRIGHTS_FORWARD, unit, nullptr);
      }
    }
    const bool ordered = std::is_sorted(bars.begin(), bars.end(),
                                        [](const KLineRecord& a, const KLineRecord& b) { return a.nTime < b.nTime; });
    buffers.emplace(member.stock, MemberBars{std::move(bars), ordered});
  }
  for (const KLineRecord& day : reference) {
    // Started afresh for each day, since only members with a complete bar that day enter. A member
    // that does not trade drops out of the weight as well as the prices, so its absence does not
    // pull the index towards zero.
    double weight = 0, open = 0, high = 0, low = 0, close = 0, volume = 0, amount = 0;
    for (const SectorIndexMember& member : members) {
      if (member.baseClose <= 0 || member.shares <= 0) continue;
      auto it = buffers.find(member.stock);
      if (it == buffers.end()) continue;
      const KLineRecord* bar = FirstBarAt(it->second, day.nTime);
      if (bar == nullptr || !Complete(*bar)) continue;
      weight += member.shares * member.baseClose;
      open += bar->nOpen * member.shares;
      high += bar->nHigh * member.shares;
      low += bar->nLow * member.shares;
      close += bar->nClose * member.shares;
      volume += (double)bar->nVolume;
      amount += bar->nAmount;
    }
    if (weight <= 0) continue;
    KLineRecord out{};
    out.nTime = day.nTime;
    out.nOpen = (int)(1 / weight * open * 100000);
    out.nHigh = (int)(1 / weight * high * 100000);
    out.nLow = (int)(1 / weight * low * 100000);
    out.nClose = (int)(1 / weight * close * 100000);
    // Sums beyond their 32-bit fields stay at the field's limit rather than wrap.
    out.nAmount = (int)std::clamp(amount, (double)INT_MIN, (double)INT_MAX);
    out.nVolume = (DWORD)std::min(volume, (double)UINT_MAX);
    days.push_back(out);
  }
  return days;
}

BOOL StoreSectorIndexDays(LPCSTR folder, const CString& code, const std::vector<KLineRecord>& days) {
  if (!IsPlainIndexCode(code)) return FALSE;
  const CString dayFolder = CString(folder) + "day\\";
  ::CreateDirectory(dayFolder, nullptr);
  CString path;
  path.Format("%s%s.day", (LPCSTR)dayFolder, (LPCSTR)code);
  // A definition whose members never traded makes an empty day file.
  auto write = [&](LPCSTR file) {
    return days.empty() ? WriteFileWhole(file, "", 0) : WriteKLineFile(file, days.data(), (int)days.size());
  };
  // The folder's own file comes first: if it fails, the local store's copy is not touched.
  if (!write(path)) return FALSE;
  CodeInfo index{};
  index.wMarketType = SECTOR_INDEX_TYPE;
  std::memcpy(index.szCode, (LPCSTR)code, 6);
  const SHORT one = 1;
  return write(GetLocalDataFileName(&index, kDayPeriod, NAME_NORMAL, CString(), &one));
}

// The code is checked before it is joined to the folder, so a separator or dot in it cannot lead
// to another path. On failure members is left empty.
bool GetSectorIndexMembers(const CString& code, std::vector<CodeInfo>& members) {
  members.clear();
  SectorIndexDefinition definition;
  if (!IsPlainIndexCode(code) || !ReadSectorIndexDefinition(GetSectorIndexFolder() + code, definition)) return false;
  for (const SectorIndexMemberLine& line : definition.members) members.push_back(MemberCodeOf(line));
  return true;
}

CodeInfo MemberCodeOf(const SectorIndexMemberLine& member) {
  CodeInfo code{};
  code.wMarketType = member.market;
  memcpy(code.szCode, (LPCSTR)member.code, std::min<size_t>(sizeof code.szCode, (size_t)member.code.GetLength()));
  return code;
}

// Members the stock lists do not know are skipped, so the number can be lower than the
// definition's. New entries follow what the array already holds.
int AppendSectorIndexStocks(const CString& code, CPtrArray* stocks) {
  std::vector<CodeInfo> members;
  if (stocks == nullptr || !GetSectorIndexMembers(code, members)) return 0;
  int count = 0;
  for (const CodeInfo& member : members)
    if (CStockInfo* stock = FindStockByCode(&member, FALSE)) {
      stocks->Add(stock);
      ++count;
    }
  return count;
}
