#pragma once
// The sector report's saved results ("BlockReport.dat" in the settings folder): a five-word head
// (version 1001, date and time of the save), a kept int32 array, then one row per sector (its
// index record's market, code, long name and short name) with its result cells by column id.
// Counts and lengths read from the file are bounded by the bytes left before anything is made,
// and the file is written whole: a crash mid-write leaves the old file.
#include <map>
#include <vector>

#include "formula/ConditionRecords.h"
#include "mfc/Afx.h"

constexpr int BLOCK_REPORT_VERSION = 1001;
#define BLOCK_REPORT_FILE "BlockReport.dat"

struct BlockReportRow {
  WORD market = 0;
  CString code;  // at most 6 characters
  CString name;  // the sector's long name, at most 32
  CString text;  // the index record's 16-character name
  std::map<int, ByteTwoTexts> cells;  // by column id: kind, value text, name text
};

struct BlockReportState {
  int version = BLOCK_REPORT_VERSION;
  int date = 0;  // YYYYMMDD of the save
  int time = 0;  // HHMMSS of the save
  int reserved[2] = {0, 0};
  std::vector<int> kept;  // the file's int32 array, written empty
  std::map<CString, BlockReportRow> rows;  // by code text

  void Clear();
  // Valid results: our version, a non-negative fifth word, at least one row, saved today less
  // than an hour ago in the hhmm digits ((now - saved) / 100 below 100).
  bool IsValid(int today, int now) const;
};

// The file's bytes of the state.
std::vector<BYTE> EncodeBlockReport(const BlockReportState& state);
// Reads the bytes into the state (emptied first); false for a truncated or malformed file, which
// leaves the state empty.
bool DecodeBlockReport(const BYTE* data, size_t size, BlockReportState& state);

// The default path: the settings folder's "BlockReport.dat".
CString GetBlockReportPath();
BOOL SaveBlockReportFile(LPCSTR path, const BlockReportState& state);
BOOL LoadBlockReportFile(LPCSTR path, BlockReportState& state);

// Strings of the file: the length as one byte below 255, else 0xFF and a 16-bit length below
// 0xFFFE, else 0xFF, 0xFFFF and a 32-bit length; the bytes follow without a terminator.
void AppendReportString(std::vector<BYTE>& out, const CString& text);
