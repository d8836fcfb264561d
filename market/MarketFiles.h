#pragma once
// Where the market tables keep their files, how they report failures, and whole-file reads and
// writes through the Windows file calls.
#include "mfc/Afx.h"

#include <string>

// Folder kinds of the market files.
enum : int { MARKET_FOLDER_SETTING = 4, MARKET_FOLDER_MEMO = 13, MARKET_FOLDER_FENSHI = 18, MARKET_FOLDER_INITDAT = 19 };

// The program's folder of that kind with a trailing backslash.
CString GetMarketFileFolder(int kind);
// An error report of the stock manager ("DoDavor", "StockManager") in the run log.
void ReportMarketError(int line, LPCSTR description);
// TRUE when the user may not see the stock: its market is restricted or its category hidden.
BOOL IsStockHiddenFromUser(WORD marketType, LPCSTR code);

// The whole file; FALSE when it cannot be opened or read.
BOOL ReadFileBytes(LPCSTR path, std::string& out);
// Creates or truncates the file and writes the bytes.
BOOL WriteFileBytes(LPCSTR path, const void* data, size_t size);

// The reference data files of the settings folder ("curfinance.fin", "default.PWR") load from
// any path: a given file also becomes the new default file. Naming the default file itself asks
// for the loaded data to be written. Gives the default path; `bytes` is filled unless writing.
enum class DataFileAction { Write, Loaded, Missing };
DataFileAction LoadSettingsDataFile(LPCSTR path, LPCSTR defaultName, std::string& bytes, CString* defaultPath);
