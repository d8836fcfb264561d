/*
 * Copies the bars of chosen dates out of per-stock files into one result file: a header, then an
 * item head and its bars for each stock that has matches, then a closing pair of -1 and 0.
 * Generate sets the folders, collects the file list, turns the job's start and count into dates
 * and passes them to GenerateDates, from which single and multiple dates both end in Run. Run
 * tells the market of a file only by its position in m_files, so collection has to come first and
 * Shanghai has to be collected before Shenzhen.
 */
#include "localdata/DataGenerator.h"

#include "foundation/FileRoutines.h"
#include "foundation/PackedDate.h"
#include "foundation/ProgramPaths.h"
#include "localdata/KLineSource.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/StoreFile.h"

#include <algorithm>

namespace {

// One list shared by all generators of the process, built on first use. While it is empty,
// CollectFilesOfMarket takes whole folders instead.
std::vector<CodeInfo>& Selection() {
  static std::vector<CodeInfo> codes;
  return codes;
}

CString CutTrailingSeparators(CString path) {
  path.TrimRight("\\/");
  return path;
}

bool IsFolder(const CString& path) {
  const DWORD attributes = GetFileAttributes(path);
  // The failure value has all bits set, the directory bit included, so without the first
  // comparison a missing path would pass as a folder.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsReadableFile(const CString& path) {
  const DWORD attributes = GetFileAttributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Contains(const std::vector<int>& dates, int date) {
  return std::find(dates.begin(), dates.end(), date) != dates.end();
}

// The whole file as 40-byte records; false for a missing or empty file or one cut inside a record.
bool ReadRecords(const CString& path, std::vector<BYTE>& data) {
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return false;
  const ULONGLONG length = file.GetLength();
  // The upper bound keeps the length inside the UINT that Read takes. A file of 4,000 bytes holds
  // 100 records; one of 4,010 is refused as a whole.
  if (length == 0 || length % GEN_SOURCE_RECORD != 0 || length > 0x7FFFFFFF) return false;
  data.resize(static_cast<size_t>(length));
  return file.Read(data.data(), static_cast<UINT>(length)) == length;
}

// The leading integer of a record is its key: YYYYMMDD in day files, while in minute files
// dividing it by 10,000 leaves month and day.
int FirstField(const std::vector<BYTE>& data, size_t record) {
  int value;
  memcpy(&value, &data[record * GEN_SOURCE_RECORD], sizeof(value));
  return value;
}

const char kNoTarget[] = "^_^ 请您告诉我您要将结果输出到何处?\r\n\r\n或者您指定的日期为无效日期\r\n\r\n";

}  // namespace

void SetGeneratorSelection(const std::vector<CodeInfo>& codes) { Selection() = codes; }

CDataGenerator::CDataGenerator() : m_pHeader(new GenDataHeader{GEN_DATA_MAGIC, 0, 0, GEN_DATA_VERSION}) {}

CDataGenerator::~CDataGenerator() {
  m_files.RemoveAll();
  delete m_pHeader;
}

void CDataGenerator::SetNotify(HWND window, UINT message) {
  m_hNotifyWindow = window;
  m_nNotifyMessage = message;
}

CString CDataGenerator::Generate(const GenerationParams& job) {
  // The profile's data root wins; the "data" folder under the program folder serves only when the
  // setting is empty.
  CString root = ReadStoreProfileString(DATA_ROOT_SECTION, DATA_ROOT_KEY, "");
  if (root.IsEmpty()) root = GetProgramDir() + "data";
  CString result;
  result.Format("%s", (LPCSTR)job.strResultPath);
  SetFolders(root, result);
  m_files.RemoveAll();
  CollectStockFiles(job.nMinute);
  std::vector<int> dates;
  BuildDateList(job.nStartDate, job.nDayCount, dates);
  return GenerateDates(dates, job.nMinute);
}

void CDataGenerator::SetFolders(CString root, CString resultPath) {
  m_strDataRoot = CutTrailingSeparators(root);
  m_strResultPath = resultPath;
}

void CDataGenerator::CollectStockFiles(int minute) {
  const char* kind = minute ? "min" : "day";
  // Shanghai goes first because Run marks every index below m_nShanghaiCount as 0x1100 and the
  // rest as 0x1200.
  m_nShanghaiCount = CollectFilesOfMarket(m_strDataRoot + "\\shase\\" + kind, 0x1100);
  m_nShenzhenCount = CollectFilesOfMarket(m_strDataRoot + "\\sznse\\" + kind, 0x1200);
  m_pHeader->nCreated = static_cast<int>(CTime::GetCurrentTime().GetTime());
  m_pHeader->nFileCount = m_nShanghaiCount + m_nShenzhenCount;
}

int CDataGenerator::CollectFilesOfMarket(CString folder, WORD market) {
  if (folder.IsEmpty() || !IsFolder(folder)) return 0;
  folder = CutTrailingSeparators(folder);
  const INT_PTR before = m_files.GetSize();
  if (!Selection().empty()) {
    for (const CodeInfo& code : Selection()) {
      // The low four bits of the market type are ignored, so 0x1101 still counts as 0x1100.
      if ((code.wMarketType & 0xFFF0) != market) continue;
      const CString path = folder + "\\" + CString(code.szCode, 6) + ".day";
      if (IsReadableFile(path)) m_files.Add(path);
    }
    return static_cast<int>(m_files.GetSize() - before);
  }
  // Sorted by name, so a result never depends on the order the disk lists a folder in.
  std::vector<CString> names;
  WIN32_FIND_DATA found;
  HANDLE search = FindFirstFile(folder + "\\*", &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      names.push_back(found.cFileName);
    } while (FindNextFile(search, &found));
    FindClose(search);
  }
  // The comparison is by byte value, so upper and lower case sort apart.
  std::sort(names.begin(), names.end(), [](const CString& a, const CString& b) { return strcmp(a, b) < 0; });
  for (const CString& name : names) m_files.Add(folder + "\\" + name);
  return static_cast<int>(m_files.GetSize() - before);
}

void CDataGenerator::BuildDateList(int start, int count, std::vector<int>& dates) {
  if (count == 0) {
    // The flag makes ReadStockBars add dates that the first file lacks but a later file has. The
    // list built here is therefore only a starting point.
    m_nAllDates = 1;
    std::vector<BYTE> data;
    if (m_files.GetSize() > 0 && ReadRecords(m_files[0], data)) {
      for (size_t k = 0; k < data.size() / GEN_SOURCE_RECORD; ++k)
        if (!Contains(dates, FirstField(data, k))) dates.push_back(FirstField(data, k));
    } else {
      // With no file, or an unreadable first one, the start date alone is asked for.
      dates.push_back(start);
    }
    return;
  }
  if (count < 0) return;
  // The size of the count decides its meaning: 5 is five calendar days, while 20240105 is an end
  // date that is itself included. From 20240130 a count of 3 gives 20240130, 20240131 and
  // 20240201.
  const bool endDate = count >= 10000000;
  int date = start;
  for (int n = 0; endDate ? date <= count : n < count; ++n) {
    // An invalid start leaves the list empty, which GenerateDates answers with the no-target text
    // as long as m_nAllDates is 0.
    if (!IsValidPackedDate(date)) break;
    dates.push_back(date);
    date = AddDaysToPackedDate(date, 1);
  }
}

int CDataGenerator::ReadStockBars(int date, const CString& path, std::vector<BYTE>& out, int minute,
                                  std::vector<int>* dates) {
  if (path.IsEmpty() || !IsValidPackedDate(date)) return 0;
  std::vector<BYTE> data;
  if (!ReadRecords(path, data)) return 0;
  const size_t count = data.size() / GEN_SOURCE_RECORD;
  // New dates go to the end of the caller's list, which Run is walking at that moment, so they are
  // reached for this same file and for the files after it.
  if (dates && m_nAllDates == 1)
    for (size_t k = 0; k < count; ++k)
      if (!Contains(*dates, FirstField(data, k))) dates->push_back(FirstField(data, k));
  int bytes = 0;
  for (size_t k = 0; k < count; ++k) {
    const int field = FirstField(data, k);
    // Minute records carry no year, so only month and day are compared: a field of 10210935 gives
    // 1021, which matches 20041021 % 10000.
    const bool match = minute ? field / 10000 == date % 10000 : field == date;
    if (!match) continue;
    const BYTE* record = &data[k * GEN_SOURCE_RECORD];
    out.insert(out.end(), record, record + GEN_DATA_BAR);
    bytes += GEN_DATA_BAR;
    // A day file gives at most one bar for a date, its first match; a minute file is read on to
    // the end for all bars of that day.
    if (!minute) break;
  }
  return bytes;
}

CString CDataGenerator::GenerateOneDate(int date, int minute) {
  if (m_strResultPath.IsEmpty() || !IsValidPackedDate(date)) return kNoTarget;
  std::vector<int> dates{date};
  return Run(dates, minute, true);
}

CString CDataGenerator::GenerateDates(std::vector<int>& dates, int minute) {
  if ((m_nAllDates == 0 && dates.empty()) || m_strResultPath.IsEmpty()) return kNoTarget;
  // Every date of the first file that turns out to be one date is still that date.
  if (dates.size() == 1) return GenerateOneDate(dates[0], minute);
  return Run(dates, minute, false);
}

int* CDataGenerator::SendNotice(int kind, int total, int done) {
  if (!m_hNotifyWindow) return nullptr;
  InstallProgress progress{kind, total, done, m_strResultPath};
  // SendMessage returns only after the window has handled the message, which is why a progress
  // record on the stack will do. The window answers with the address of an int, not with a value.
  return reinterpret_cast<int*>(SendMessage(m_hNotifyWindow, m_nNotifyMessage, 2, reinterpret_cast<LPARAM>(&progress)));
}

CString CDataGenerator::Run(std::vector<int>& dates, int minute, bool single) {
  CString text;
  // Made beside the target and put in its place when whole: a stop, a failure or a kill leaves the
  // result of an earlier run as it was.
  const CString building = m_strResultPath + WHOLE_FILE_TEMP_SUFFIX;
  CFile result;
  if (!result.Open(building, CFile::modeCreate | CFile::modeReadWrite)) {
    text.Format(":-( 操作文件:%s失败\r\n\r\n", (LPCSTR)m_strResultPath);
    return text;
  }
  try {
    result.Write(m_pHeader, sizeof(GenDataHeader));
    const int total = static_cast<int>(m_files.GetSize());
    // The address is fetched once and read again before each file, so the int must stay valid for
    // the whole run. Setting it to 0 stops the run; a null address means it can't be stopped.
    const int* proceed = SendNotice(0, -1, 0);
    bool found = false;
    std::vector<BYTE> item, bars;
    for (int f = 0; f < total; ++f) {
      if (proceed && *proceed == 0) {
        result.Close();
        DeleteFile(building);
        text.Format("O_O 用户终止生成%s\r\n\r\n", (LPCSTR)m_strResultPath);
        return text;
      }
      GenDataItemHead head{};
      head.nMark = -1;
      CString title = GetFileTitle(m_files[f]);
      const int dot = title.ReverseFind('.');
      if (dot >= 0) title = title.Left(dot);
      head.code.wMarketType = f < m_nShanghaiCount ? 0x1100 : 0x1200;
      // "600000.day" has become "600000" here. A shorter title leaves the remaining characters
      // zero, since the head starts out zeroed.
      memcpy(head.code.szCode, (LPCSTR)title, std::min(6, title.GetLength()));
      item.clear();
      for (size_t d = 0; d < dates.size(); ++d) {  // the list may grow while every date is asked for
        bars.clear();
        // The date is passed by value, so the list may reallocate during the call without harm.
        if (ReadStockBars(dates[d], m_files[f], bars, minute, single ? nullptr : &dates) > 0) {
          item.insert(item.end(), bars.begin(), bars.end());
          found = true;
        }
      }
      // The bars are gathered first because the head before them needs their total size: two bars
      // make nLength 60. A stock without bars writes nothing.
      if (!item.empty()) {
        head.nLength = static_cast<int>(item.size());
        result.Write(&head, sizeof(head));
        result.Write(item.data(), static_cast<UINT>(item.size()));
      }
      SendNotice(INSTALL_PROGRESS_PACKAGE, total, f + 1);
    }
    if (!found) {
      result.Close();
      DeleteFile(building);
      text.Format(":-( 没有找到任何数据,生成 %s 失败!\r\n\r\n", (LPCSTR)m_strResultPath);
      return text;
    }
    const int endMark[2] = {-1, 0};
    result.Write(endMark, sizeof(endMark));
    // The file has to be closed before the move, and a failed move is thrown so that it shares the
    // cleanup below.
    result.Close();
    if (!MoveFileEx(building, m_strResultPath, MOVEFILE_REPLACE_EXISTING))
      AfxThrowFileException(CFileException::accessDenied, (LONG)GetLastError(), m_strResultPath);
  } catch (CException* e) {
    e->Delete();
    // Abort closes the file without throwing, which lets the temporary be deleted.
    result.Abort();
    DeleteFile(building);
    text.Format(":-( 数据生成过程中出现异常错误,结果文件:%s可能数据不完整!\r\n\r\n", (LPCSTR)m_strResultPath);
    return text;
  }
  if (single) return "^_^ 数据生成成功!\r\n\r\n^_^ 结果文件:" + m_strResultPath + "!\r\n\r\n";
  text.Format("^_^ 数据生成成功,结果文件:%s\r\n\r\n", (LPCSTR)m_strResultPath);
  return text;
}

// Keeps the extension: "C:\x\600000.day" gives "600000.day", and Run cuts the ending itself.
CString CDataGenerator::GetFileTitle(const CString& path) {
  if (path.GetLength() <= 1) return path;
  int cut = path.ReverseFind('/');
  if (cut < 0) cut = path.ReverseFind('\\');
  return cut < 0 ? path : path.Mid(cut + 1);
}
