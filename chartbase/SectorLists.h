#pragma once
// Sector files "Block\<name>.blk" and the sector definition files "block.def" (system sectors by
// group) and "UsrDefblock.def" (user sectors); the sector-index market 0x1400 built from them.
// The reading and writing operations themselves are members of CPublicData.
#include "mfc/Afx.h"

class CStockList;

// The group of "UsrDefblock.def" that lists the user's own sectors.
constexpr char kUserSectorSection[] = "自定义板块";

// Kinds of GetBlockNames (low four bits).
enum : int { BLOCK_NAMES_USER = 0xF1, BLOCK_NAMES_SYSTEM = 0xF2, BLOCK_NAMES_FILES = 0xF3 };
// Modes of SaveBlockFile.
enum : int {
  BLOCK_SAVE_CURRENT_STOCKS = 0,
  BLOCK_SAVE_STOCKS = 1,
  BLOCK_SAVE_CREATE = 2,
  BLOCK_SAVE_DELETE = 3,
  BLOCK_SAVE_REMOVE_FROM_GROUP = 4,
  BLOCK_SAVE_ADD_TO_GROUP = 5,
};

// Copies at most size bytes of the text without cutting a two-byte character; the count copied.
int CopyGbkPrefix(char* out, LPCSTR text, int size);

// TRUE for a name that stays a file inside "Block\": no path separator, drive or parent step.
BOOL IsSafeBlockName(LPCSTR name);
CString GetBlockFilePath(LPCSTR name);
// Looks at every sector file at start: a damaged one (no magic, a record cut short, a code of
// bytes no code has) is said and logged, and kept as it is; no edit of the sector writes over it.
// TRUE when every file is whole.
BOOL CheckSectorFilesAtStart();
CString GetBlockDefPath();
CString GetUserBlockDefPath();

int LoadBlockIndexData(BOOL force);
int BuildUserBlockStocks(CStockList* list);
// Start-up check of block.def against its kept copy; rebuilds it with the user sectors when it was
// replaced. Always 1.
int SyncBlockDefinitions();
