#pragma once
// What the server data download dialog makes of the server's data answers: history bars merged
// into the local K-line files, current-day bars and history trend records written anew, the
// server's current-day files received into a download folder and, once complete, copied to the
// current-day data path. Every length and name from the answer is checked before it is used, and
// every file is written whole.
#include <cstddef>
#include <vector>

#include "mfc/Afx.h"
#include "foundation/CodeInfo.h"

struct KLineRecord;

// Sub-codes of the server data answer (type 0x0403) at offset 16.
enum : WORD {
  SERVER_ANSWER_CURRENT_BARS = 1,
  SERVER_ANSWER_FILE = 4,
  SERVER_ANSWER_HISTORY_BARS = 8,
  SERVER_ANSWER_DELETING = 0x10,
  SERVER_ANSWER_MARKETS = 0x80,
  SERVER_ANSWER_FINISHED = 0x1000,
};
// Periods of the request and of bar answers.
enum : DWORD { SERVER_PERIOD_DAY = 0x10, SERVER_PERIOD_MIN5 = 0x30, SERVER_PERIOD_MIN1 = 0xC0, SERVER_PERIOD_TREND = 0x304 };

// Offsets of a bar or file answer.
constexpr int SERVER_ANSWER_CODE_AT = 8, SERVER_ANSWER_SUBCODE_AT = 16, SERVER_ANSWER_PERIOD_AT = 18,
              SERVER_ANSWER_LENGTH_AT = 22, SERVER_ANSWER_DATA_AT = 26, SERVER_FILE_NAME_AT = 26,
              SERVER_FILE_NAME_SIZE = 256, SERVER_FILE_DATA_AT = 282;
#pragma pack(push, 1)
// The common head of a server data answer (type 0x0403) of one stock's bars or trend records; a
// file answer has its length at the same place and its name from offset 26.
struct ServerDataAnswer {
  WORD wType;
  WORD wReserved;
  DWORD dwRequester;
  CodeInfo code;
  WORD wSubCode;
  WORD wPeriod;
  WORD wReserved2;
  int nLength;
};
#pragma pack(pop)
static_assert(sizeof(ServerDataAnswer) == SERVER_ANSWER_DATA_AT);
static_assert(offsetof(ServerDataAnswer, wSubCode) == SERVER_ANSWER_SUBCODE_AT &&
              offsetof(ServerDataAnswer, wPeriod) == SERVER_ANSWER_PERIOD_AT &&
              offsetof(ServerDataAnswer, nLength) == SERVER_ANSWER_LENGTH_AT);

// The most a single answer may carry: a bar file of ten years of minutes is far below it.
constexpr int SERVER_ANSWER_MAX_DATA = 64 * 1024 * 1024;

// What the routines need of the dialog that received the answer.
class CServerDataOwner {
 public:
  virtual ~CServerDataOwner() = default;
  // Answers go on to a forwarding window instead of into files.
  virtual BOOL IsForwarding() const = 0;
  // The after-close data path ("盘后数据"), empty for the local data tree.
  virtual CString GetAfterClosePath() const = 0;
  // The folder that receives the server's current-day files (ends with a backslash).
  virtual CString GetDownloadFolder() const = 0;
  virtual BOOL IsSunLinuxLayout() const { return FALSE; }
  virtual BOOL IsBigTrendLayout() const { return FALSE; }
  // The first (0) or second (1) status line.
  virtual void ShowStatus(int line, const CString& text) = 0;
  // A message box over the dialog.
  virtual void Say(const CString& text) = 0;
};

// The name of a market's data folder ("国内股票-上证证券"; "%hx" of the type when it has none),
// copied into the zero-cleared buffer with at most `size` bytes; returns the buffer.
char* GetMarketFolderName(WORD marketType, char* buffer, int size);

// Old bars and a new block, both in ascending time order: the block takes the place of the old
// bars of its time span. FALSE (out untouched) when either part is empty or the block runs
// backwards.
BOOL MergeBars(std::vector<KLineRecord>& out, const KLineRecord* old, int oldCount, const KLineRecord* block,
               int blockCount);

// The three answers that write files: 1 when a file was written, else 0.
int WriteHistoryBars(CServerDataOwner* owner, const BYTE* answer, int received);
int WriteCurrentDayBars(CServerDataOwner* owner, const BYTE* answer, int received);
int SaveReceivedFile(CServerDataOwner* owner, const BYTE* answer, int received);

// A name a server gives a file: one plain name, no folder, drive or "..", no control characters.
bool IsPlainFileName(const char* name, int length);
// A code text the local file name may be made of: letters and digits, blanks at the end only.
bool IsPlainCodeText(const CodeInfo& code);

// The file of a code's bars for a period (0x10, 0x30, 0xC0, 0x304): below the after-close path
// when one is set, else in the local data tree; empty for another period or an unsafe code.
CString GetServerBarFileName(const CodeInfo& code, DWORD period, const CString& afterClosePath);

// The current-day file set of one market in a folder: complete and sized right. The list gets the
// nine names (file and extension), the size of "real" and the full name of "tick" are handed back.
BOOL CheckCurrentDayFiles(const CString& folder, WORD marketType, CStringArray& names, ULONGLONG* realSize,
                          CString* tickName);
// Checks the owner's download folder for the market and copies the set to the current-day path.
int CopyCurrentDayFiles(CServerDataOwner* owner, const CString& currentDayPath, WORD marketType);
// A tick file of one empty block per stock of "real".
BOOL CreateEmptyTickFile(ULONGLONG realSize, const CString& tickName);
// History trend records (170-byte head, entries of 20) in their compacted form (122-byte head).
// FALSE when a record's entries run past the data.
BOOL CompactTrendRecords(const BYTE* data, int length, std::vector<BYTE>& out);
// The byte order of the first eight 32-bit words of each 40-byte unit reversed.
void SwapBarWords(BYTE* data, int length);
void AddFileNameToList(CStringArray& names, const CString& path);
// The size of a file, 0 when it cannot be read.
ULONGLONG GetFileSize(const CString& path);
