#pragma once
// Former names of instruments ("Setting\oldname.ini"): each becomes a stock record of the
// former-name market 0xF000, a copy of the instrument's record under the old name, so that name
// and pinyin searches still find it.
#include "mfc/Afx.h"

class CStockList;

// 1 when the former-name market is current (loaded now or unchanged since the file's last change);
// 0 when the file or the market is missing, the file names no code, or no room could be had.
int LoadFormerNames(int force);
// Appends the records of one section behind those already counted; how many it stored.
int AddFormerNameStocks(const CStringArray& keys, LPCSTR section, LPCSTR path, WORD marketType, CStockList* list);
