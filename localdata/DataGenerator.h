#pragma once
// Gathers the bars of chosen dates out of an installed data folder ("shase"/"sznse", "day" or
// "min" files of 40-byte records) into one result file for other programs to read.
#include "localdata/Records.h"

#include <vector>

#pragma pack(push, 1)
struct GenDataHeader {
  int nMagic;      // 12344321
  int nCreated;    // seconds since 1970
  int nFileCount;  // stock files found, also those without data
  int nVersion;    // 4000
};
struct GenDataItemHead {
  int nMark;  // -1
  CodeInfo code;
  int nReserved[3];
  int nLength;  // bytes of GenDataBar records that follow
};
#pragma pack(pop)
static_assert(sizeof(GenDataHeader) == 16);
static_assert(sizeof(GenDataItemHead) == 28);
constexpr int GEN_DATA_MAGIC = 12344321;
constexpr int GEN_DATA_VERSION = 4000;
constexpr int GEN_DATA_BAR = 30;     // the first 30 bytes of a source record
constexpr int GEN_SOURCE_RECORD = 40;

// What a generation job asks for.
struct GenerationParams {
  int nStartDate = 0;  // YYYYMMDD
  // 0 every date of the first file; below 10,000,000 that many calendar days; else an end date.
  int nDayCount = 0;
  CString strResultPath;
  int nUnused = 0;
  int nMinute = 0;  // 0 day files, else minute files
};

// The stock set of the current selection job; when it holds codes only their files are read.
void SetGeneratorSelection(const std::vector<CodeInfo>& codes);

class CDataGenerator {
 public:
  CDataGenerator();
  virtual ~CDataGenerator();
  CDataGenerator(const CDataGenerator&) = delete;
  CDataGenerator& operator=(const CDataGenerator&) = delete;

  void SetNotify(HWND window, UINT message);
  // Runs a whole generation; the text is for the job's message window.
  CString Generate(const GenerationParams& job);

  void SetFolders(CString root, CString resultPath);
  void CollectStockFiles(int minute);
  int CollectFilesOfMarket(CString folder, WORD market);
  void BuildDateList(int start, int count, std::vector<int>& dates);
  // Bytes of bars of one date appended to `out`; 0 when the file holds none.
  int ReadStockBars(int date, const CString& path, std::vector<BYTE>& out, int minute, std::vector<int>* dates);
  CString GenerateOneDate(int date, int minute);
  CString GenerateDates(std::vector<int>& dates, int minute);
  static CString GetFileTitle(const CString& path);

  const CStringArray& Files() const { return m_files; }
  const GenDataHeader& Header() const { return *m_pHeader; }
  int ShanghaiCount() const { return m_nShanghaiCount; }
  int ShenzhenCount() const { return m_nShenzhenCount; }

 private:
  // The run shared by one date and many: `single` reads without a dates list and answers with
  // its own success text.
  CString Run(std::vector<int>& dates, int minute, bool single);
  int* SendNotice(int kind, int total, int done);

  HWND m_hNotifyWindow = nullptr;
  UINT m_nNotifyMessage = 0;
  CString m_strDataRoot;
  CString m_strResultPath;
  CStringArray m_files;
  GenDataHeader* m_pHeader;
  int m_nShanghaiCount = 0;
  int m_nShenzhenCount = 0;
  int m_nAllDates = 0;
};
