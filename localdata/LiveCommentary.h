#pragma once
// Live commentary items (answer 0x0A08) kept as favourites lists of the information service: one
// list per channel, named in the server settings.
#include "mfc/Afx.h"

#pragma pack(push, 1)
struct LiveCommentaryItem {
  int nGroupId;
  int nItemId;
  char szTitle[64];
  SHORT nItemKind;
  WORD wTextLength;  // the text follows
};
#pragma pack(pop)
static_assert(sizeof(LiveCommentaryItem) == 76);

// The list name of a channel ("" when no server class names it) and its server class (-1 then);
// with `lists`, every list name of every class as well.
CString ReadLiveCommentaryConfig(WORD channel, CStringArray* lists, int* serverClass);
// Writes one item (its text follows the head) into the list's folder and ".fav" file.
void StoreLiveCommentaryItem(const LiveCommentaryItem* item, CString listName, int serverClass);
// The items of a 0x0A08 answer of `length` bytes; the number stored.
int SaveLiveCommentary(const BYTE* answer, int length);
