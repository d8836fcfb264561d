#pragma once
// Sector files: "Block\<name>.blk", the magic 888 followed by 8-byte code records. Files of the old
// layout (16-bit 165, 12-byte entries) are converted in place when read through the stock readers.
// Sector groups list their sectors in "block.def" and "UsrDefblock.def" of the same folder.
#include "foundation/CodeInfo.h"

constexpr LONG BLK_MAGIC = 888;
constexpr SHORT BLK_OLD_MAGIC = 165;

// A sector name names a file of the sector folder only: not empty, not "." or "..", and no path
// separator, drive colon or control character (a GBK character's trail byte may be any byte).
bool IsPlainSectorName(LPCSTR name);

// Code records of the sector in a new movable global block (magic removed); their count, 0 on
// any failure. Does not convert the old layout.
int ReadBlkFile(HGLOBAL& hCodes, LPCSTR sectorName);
// Appends the stock of each record to stocks (when given); returns the record count.
int ReadBlkCodes(CPtrArray* stocks, LPCSTR sectorName);
// Without membership: appends stock, name and code text of each record to the given outputs and
// returns the count. With membership: 1 when a record equals code in all 8 bytes, else 0.
int ReadBlkStocks(CPtrArray* stocks, LPCSTR sectorName, BOOL membership, const CodeInfo* code,
                  CStringArray* names, CStringArray* codeTexts);
// Names of the sectors that hold the code: those of the group in the two definition files, or
// without a group every ".blk" of the folder but the stock-selection result.
int FindSectorsOfStock(const CodeInfo* code, CStringArray* sectors, LPCSTR group);
// The stocks of the first sector holding the code, in one shared list refilled by every call.
CPtrArray* CollectBlocksOfStock(LPCSTR group, const CodeInfo* code);
// Empties that shared list (the sector cache) and, with the flag, deletes it; the next
// CollectBlocksOfStock makes a new one. 0 when there was no list.
int FreeBlockCache(BOOL deleteCache);
