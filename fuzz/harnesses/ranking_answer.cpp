// A comprehensive-ranking answer: split among the nine lists, each part filling a ranking grid.
#include <cstdint>
#include <cstring>

#include "pages/Ranking.h"
#include "pages/RankingGrid.h"

// The grids are static and made on the first input, then reused by later ones, while the ranking
// table is rebuilt on each call.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 16)) return 0;
  RankingEntry table[RANKING_LISTS];
  InitRankingTable(table);
  static CTevGridTableSpe* grids[RANKING_LISTS] = {};
  for (int i = 0; i < RANKING_LISTS; i++) {
    if (!grids[i]) {
      grids[i] = new CTevGridTableSpe;
      grids[i]->SetupColumns(nullptr);
    }
    grids[i]->SetRanking(&table[i]);
  }
  SplitRankingAnswer(data, (int)size, [&](WORD mask, const BYTE* part, int length) {
    for (int i = 0; i < RANKING_LISTS; i++)
      if (table[i].mask == mask) grids[i]->FillFromRanking(part, length, table[i].index);
  });
  // The grids outlive this call but the table is on its stack, so the pointers set above are
  // cleared before it goes.
  for (CTevGridTableSpe* grid : grids) grid->SetRanking(nullptr);
  return 0;
}
