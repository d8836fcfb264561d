/*
 * Supplies the data side of the nine ranking lists: their table, the request packet, the splitting
 * of a combined answer and the text of a value. An answer goes through SplitRankingAnswer, whose
 * parts repeat the head with a single mask bit, so that a grid can match its own list and count
 * entries with RankingPartEntries. Nothing is kept between calls.
 */
#include "pages/Ranking.h"

#include <cstring>
#include <functional>

namespace {

struct RankingDefault {
  const char* title;
  WORD mask;
};
// The position here is the list index, which differs from the mask's bit order: index 1 has mask
// 0x0004, while 0x0002 belongs to index 3.
const RankingDefault kLists[RANKING_LISTS] = {
    {"今日涨幅排名", 0x0001},   {"快速涨幅排名", 0x0004}, {"今日委比前几名", 0x0010},
    {"今日跌幅排名", 0x0002},   {"快速跌幅排名", 0x0008}, {"今日委比后几名", 0x0020},
    {"今日震幅排名", 0x0040},   {"今日量比排名", 0x0080}, {"今日总金额排名", 0x0100},
};

// Low byte first, read bytewise so that the address needs no alignment.
WORD ReadWord(const BYTE* p) { return (WORD)(p[0] | (p[1] << 8)); }

}  // namespace

void InitRankingTable(RankingEntry (&table)[RANKING_LISTS]) {
  for (int i = 0; i < RANKING_LISTS; i++) {
    table[i].title = kLists[i].title;
    table[i].index = i;
    table[i].mask = kLists[i].mask;
    table[i].grid = nullptr;
  }
}

void SetRankingTitles(RankingEntry (&table)[RANKING_LISTS], int minutes) {
  if (minutes != 0) {
    table[1].title.Format("%d分钟涨幅排名", minutes);
    table[4].title.Format("%d分钟跌幅排名", minutes);
  } else {
    table[1].title = "快速涨幅排名";
    table[4].title = "快速跌幅排名";
  }
}

int RankingRowsWanted(int gridHeight, int rowHeight, BOOL measured) {
  if (!measured || rowHeight <= 0) return 9;
  // A height of 200 with rows of 20 gives 199.5 / 20 = 9 whole rows, less one for the header: 8.
  const int rows = (int)(((double)gridHeight - 0.5) / rowHeight) - 1;
  return rows <= 0 ? 9 : rows;
}

RankingRequest BuildRankingRequest(WORD market, BYTE serial, DWORD requester, int rows, WORD kindByte) {
  RankingRequest r;
  std::memset(&r, 0, sizeof r);
  const WORD asked = (market & 0x40) ? 0x1301 : market;
  r.type = PACKET_RANKING;
  r.serial = serial;
  r.requester = requester;
  r.market = asked;
  r.two = 2;
  r.market2 = asked;
  r.rows = (WORD)max(0, min(rows, 0x7FFF));
  // All nine mask bits are set, whichever grid asks.
  r.lists = 0x01FF;
  r.kindByte = kindByte;
  return r;
}

WORD SplitRankingAnswer(const BYTE* answer, int length,
                        const std::function<void(WORD mask, const BYTE* part, int partLength)>& take) {
  if (!answer || length < RANKING_HEAD) return 0;
  // Read as signed, so a mask with the top bit set is refused like an empty one.
  const SHORT mask = (SHORT)ReadWord(answer + 16);
  if (mask <= 0) return 0;
  const int count = ReadWord(answer + 18);
  // One count holds for all lists. With mask 0x0005 and count 10, each list takes 160 bytes and
  // the answer needs 24 + 320 = 344; at 200 bytes only the first is handed out.
  const int listBytes = count * RANKING_ENTRY;
  WORD handed = 0;
  int offset = RANKING_HEAD;
  CByteArray part;
  for (int bit = 0; bit < RANKING_LISTS; bit++) {
    const WORD single = (WORD)(1 << bit);
    if (!(mask & single)) continue;
    // The count comes from the server: a list that would run past the answer ends the split.
    if (offset + listBytes > length) break;
    part.SetSize(RANKING_HEAD + listBytes);
    std::memcpy(part.GetData(), answer, RANKING_HEAD);
    part[16] = (BYTE)(single & 0xFF);
    part[17] = (BYTE)(single >> 8);
    if (listBytes) std::memcpy(part.GetData() + RANKING_HEAD, answer + offset, listBytes);
    offset += listBytes;
    handed |= single;
    // The buffer is reused for the next list, so the receiver must copy what it wants to keep.
    take(single, part.GetData(), (int)part.GetSize());
  }
  return handed;
}

int RankingPartEntries(const BYTE* part, int length) {
  if (!part || length < RANKING_HEAD) return 0;
  const int count = ReadWord(part + 18);
  // A count of 10 in a part of 100 bytes gives (100 - 24) / 16 = 4 entries.
  return min(count, (length - RANKING_HEAD) / RANKING_ENTRY);
}

CString FormatRankingValue(int listIndex, int value, BOOL unscaled) {
  CString text;
  // With unscaled set, 321 becomes 3.21; otherwise the value is first multiplied by 10000.
  const double scaled = (double)value * (unscaled ? 1.0 : 10000.0) / 100.0;
  switch (listIndex) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6:
      // The grid takes the first character as the colour and draws the rest: the change keeps its
      // own minus behind it, so a fall reads "-3.21%". Percentages keep two decimals whatever the
      // price's are.
      text.Format("%c%.2f%%", value > 0 ? '+' : value < 0 ? '-' : ' ', scaled);
      break;
    case 7: case 8:
      text.Format("%.2f", value / 100.0);
      break;
    default:
      break;
  }
  return text;
}
