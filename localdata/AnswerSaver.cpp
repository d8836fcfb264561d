/*
 * Stores server answers in the local files. SaveAnswerToDisk picks a saver by the type word in the
 * answer's head; the savers for counted records read through AnswerView, compare the count with
 * the answer's length, and then write a history file or a whole file. Intraday types go through
 * the replaceable pointer g_intradaySaver, while information and download answers share a second
 * layout checked by AnswerData. StoreAnswerPacket is the entrance that stops exceptions, and
 * SaveAfterHoursData takes bars that are already unpacked. A result of 0 means that nothing was
 * kept.
 */
#include "localdata/AnswerSaver.h"

#include "foundation/FileRoutines.h"
#include "foundation/IniAccess.h"
#include "foundation/InfoItems.h"
#include "foundation/InfoPaths.h"
#include "foundation/PackedDate.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RunLog.h"
#include "localdata/DownloadInstaller.h"
#include "localdata/FuturesFileCode.h"
#include "localdata/HisDataBaseFile.h"
#include "localdata/KLineFile.h"
#include "localdata/LargeOrderFile.h"
#include "localdata/LiveCommentary.h"
#include "market/MarketTable.h"
#include "market/StockFind.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/StoreFile.h"
#include "companions/RecvSend/PacketTypes.h"

namespace {

const char kSource[] = "AnswerSaver.cpp";
enum { kSpecialBlock = 0, kSpecialSetting = 4, kSpecialDownloadTemp = 8 };

// With option bit 0x2000 set, the multiplier alone decides and the period code is not looked at.
// Without it, just the codes 16, 48 and 192 pass, whatever the multiplier.
bool IsStorablePeriod(const KLinePeriodBlock& block) {
  if (GetServerOptionWord() & 0x2000) return IsLocalPeriodSupported(block.nMultiplier) != FALSE;
  return block.wPeriodCode == 16 || block.wPeriodCode == 48 || block.wPeriodCode == 192;
}

// An answer with bounds: every field read is checked against its length.
class AnswerView {
 public:
  AnswerView(const BYTE* data, int length) : m_data(data), m_length(length) {}
  // The sum is made in 64 bits, so a large count cannot wrap round to a small end. For 240 trend
  // records the test is 140 + 240 * 20 = 4940 <= length.
  bool Has(long long offset, long long bytes) const {
    return offset >= 0 && bytes >= 0 && offset + bytes <= m_length;
  }
  // A field that does not fit entirely in the answer reads as zero. The copy also lets fields lie
  // at unaligned offsets.
  template <class T>
  T At(int offset) const {
    T value{};
    if (Has(offset, sizeof(T))) memcpy(&value, m_data + offset, sizeof(T));
    return value;
  }
  // No check is made here: callers first prove the range with Has. Head likewise relies on
  // SaveAnswerToDisk having refused anything shorter than a RequestHead.
  const BYTE* Ptr(int offset) const { return m_data + offset; }
  const RequestHead& Head() const { return *reinterpret_cast<const RequestHead*>(m_data); }

 private:
  // Borrowed from the caller, so the answer's buffer must outlive the view.
  const BYTE* m_data;
  int m_length;
};

// Gives 0 for a market without an entry; the savers that date their records by the market store
// nothing then.
int MarketDate(WORD type) {
  const MarketInfo* info = GetMarketInfoOfMarket(type);
  return info ? info->nDate : 0;
}

CString HistoryFile(const CodeInfo& code, WORD type) {
  return GetLocalDataFileName(&code, type, NAME_NORMAL, "", nullptr);
}

// The body is a table of `count` rows with one 16-byte cell for each bit set in the mask. The mask
// is read signed, so one with its top bit set is refused together with zero. The SHORT at 22
// becomes the end of the file name.
int SaveOtherFile(const AnswerView& a) {
  const SHORT mask = a.At<SHORT>(16), count = a.At<SHORT>(18);
  if (mask <= 0 || count <= 0) return 0;
  int bits = 0;
  // Each step clears the lowest set bit, so the loop runs once per set bit: mask 0x0005 gives 2,
  // and 100 rows then need 100 * 2 * 16 = 3200 bytes.
  for (WORD m = static_cast<WORD>(mask); m; m &= m - 1) ++bits;
  const long long bytes = static_cast<long long>(count) * bits * 16;
  if (!a.Has(24, bytes)) return 0;
  CString path;
  path.Format("%s%d", (LPCSTR)CLargeOrderFile::GetOtherFileName(a.Head().code.wMarketType, DATA_MARKET_OTHER),
              a.At<SHORT>(22));
  // The 24 bytes ahead of the table are kept too, so the file holds the answer from its first
  // byte. Has(24, bytes) above covers this whole copy.
  std::vector<BYTE> whole(a.Ptr(0), a.Ptr(0) + 24 + bytes);
  CDiskLock lock;
  if (!WriteFileWhole(path, whole.data(), whole.size())) {
    ReportStoreError(STORE_MODULE, kSource, __LINE__, "打开81文件失败");
    return 0;
  }
  return 1;
}

// Stores one day of 20-byte trend points under the date at offset 16. A count of 0 is let through
// to WriteDay; a negative one is not.
int SaveTrendDay(const AnswerView& a) {
  const SHORT count = a.At<SHORT>(136);
  if (count < 0 || !a.Has(140, count * 20LL)) return 0;
  CHisDataBaseFile file(HistoryFile(a.Head().code, DATA_TREND), HISDB_TREND);
  file.LoadIndex();
  // The entry is an index entry followed by the day head. The index part is passed as zeros and
  // just the head comes from the answer.
  BYTE entry[sizeof(HisDbIndexEntry) + HISDB_DAY_HEAD_SIZE] = {};
  memcpy(entry + sizeof(HisDbIndexEntry), a.Ptr(16), HISDB_DAY_HEAD_SIZE);
  return file.WriteDay(a.Ptr(140), count, entry, a.At<int>(16));
}

// Shared by the tick answers, which differ in record size and in where count and records lie. The
// day comes from the market table, not from the answer, so the ticks are filed under the market's
// current date.
int SaveTicks(const AnswerView& a, int kind, int recordSize, int countAt = 16, int recordsAt = 20) {
  const SHORT count = a.At<SHORT>(countAt);
  const int date = MarketDate(a.Head().code.wMarketType);
  if (count <= 0 || date == 0 || !a.Has(recordsAt, static_cast<long long>(count) * recordSize)) return 0;
  CHisDataBaseFile file(HistoryFile(a.Head().code, DATA_TICKS), kind);
  file.LoadIndex();
  return file.WriteDay(a.Ptr(recordsAt), count, nullptr, date);
}

// Stores 96-byte day records. A date of 0 in the answer stands for the market's current date, and
// nothing is stored while that date is unknown, even if the answer names its own.
int SaveDayRecords(const AnswerView& a) {
  const int marketDate = MarketDate(a.Head().code.wMarketType);
  if (marketDate == 0) return 0;
  int date = a.At<int>(20);
  if (date == 0) date = marketDate;
  const int count = a.At<int>(24);
  if (count < 0 || count > 0xFFFF || !a.Has(28, count * 96LL)) return 0;
  CHisDataBaseFile file(HistoryFile(a.Head().code, DATA_DAY_RECORDS), HISDB_DAY_RECORDS);
  file.LoadIndex();
  // Just the current day is compared with what is stored; an answer for another date goes straight
  // to WriteDay.
  if (date == marketDate) {
    // A fuller day already stored is not replaced by a shorter answer.
    CDataBuffer stored;
    // Length counts bytes: 4800 stored bytes are 50 records, so an answer of 40 is dropped while
    // one of 50 or more is written.
    if (file.ReadDay(&stored, nullptr, date, -1, 0, marketDate) && stored.Length / 96 > count) return 0;
  }
  return file.WriteDay(a.Ptr(28), count, nullptr, date);
}

// The code's finance file is replaced as a whole by the answer's 160-byte items, without the 20
// bytes ahead of them; earlier items are not merged in.
int SaveFinanceItems(const AnswerView& a) {
  const SHORT count = a.At<SHORT>(16);
  if (count < 0 || !a.Has(20, count * 160LL)) return 0;
  const CString path = HistoryFile(a.Head().code, DATA_FINANCE);
  if (path.IsEmpty()) return 0;
  CDiskLock lock;
  return WriteFileWhole(path, a.Ptr(20), count * 160u) ? 1 : 0;
}

// The count is passed on as a SHORT, so values above 0x7FFF are refused first: 0x8000 would arrive
// as -32768.
int SaveLargeOrders(const AnswerView& a) {
  const WORD count = a.At<WORD>(144);
  if (count > 0x7FFF || !a.Has(148, static_cast<long long>(count) * sizeof(MassRecord))) return 0;
  CLargeOrderFile orders;
  return orders.StoreRecords(reinterpret_cast<const MassRecord*>(a.Ptr(148)), static_cast<SHORT>(count));
}

// Never null, because SetIntradayAnswerSaver turns null into the default; it is therefore called
// without a check.
IntradayAnswerSaver g_intradaySaver = SaveIntradayAnswer;

// Types that SaveAnswerToDisk forwards unchanged to the intraday saver. DATA_TICKS is handled in a
// case of its own because it is also written to the tick file.
bool IsIntradayAnswer(WORD type) {
  switch (type) {
    case PACKET_QUOTES: case PACKET_FIELD_QUOTES: case PACKET_SORTED_PAGE: case PACKET_TREND: case PACKET_OVERLAY_TREND: case PACKET_BUY_SELL_FORCE:
    case 0x0603: case 0x060B: case 0x0702: case 0x0703: case 0x0704: case 0x0705: case 0x0706:
      return true;
    default:
      return false;
  }
}

}  // namespace

void SetIntradayAnswerSaver(IntradayAnswerSaver saver) { g_intradaySaver = saver ? saver : SaveIntradayAnswer; }

int StoreAnswerPacket(WORD kind, const BYTE* packet, int length, int flag) {
  if (kind != PACKET_LOCAL_STORE || !packet || length <= 0 || flag != length) return 0;
  // MFC exceptions are thrown as pointers and must be deleted by whoever catches them. Both
  // handlers fall through to the 0 below.
  try {
    return SaveAnswerToDisk(packet, length);
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  return 0;
}

// The length test must come before the view is used, since the type and code are read straight
// from the head.
int SaveAnswerToDisk(const BYTE* answer, int length) {
  if (!answer || length < static_cast<int>(sizeof(RequestHead))) return 0;
  const AnswerView a(answer, length);
  const WORD type = a.Head().wType;
  // Answers about one code are kept only for codes the market tables know.
  const bool known = FindStockByCode(&a.Head().code, FALSE) != nullptr;
  switch (type) {
    case DATA_MARKET_OTHER:
      return SaveOtherFile(a);
    case DATA_TREND:
    case DATA_TREND_DAYS:
      return known ? SaveTrendDay(a) : 0;
    case DATA_TICKS: {
      // The day's last quote goes to the intraday cache, its ticks to the code's tick file.
      const int quote = g_intradaySaver(answer, length);
      // Either half counts as success. For an unknown code the ticks are skipped, but the result
      // still reports the quote.
      return (known ? SaveTicks(a, HISDB_TICK, 24, 152, 156) : 0) | quote;
    }
    case PACKET_TICKS:
      return known ? SaveTicks(a, HISDB_TICK, 24) : 0;
    case 0x0605:
      return known ? SaveTicks(a, HISDB_TICK16, 16) : 0;
    case DATA_DAY_RECORDS:
      return known ? SaveDayRecords(a) : 0;
    case DATA_FINANCE:
      return known ? SaveFinanceItems(a) : 0;
    case DATA_LARGE_ORDERS:
      return SaveLargeOrders(a);
    case DATA_NOTICE:
      return SaveDownloadedFile(answer, length);
    case 0x0501: case 0x0502: case 0x0503: case 0x0504:
      return SaveInfoFile(answer, length);
    case PACKET_LIVE_COMMENTARY:
      return SaveLiveCommentary(answer, length) > 0 ? 1 : 0;
    default:
      return IsIntradayAnswer(type) ? g_intradaySaver(answer, length) : 0;
  }
}

// Replaces the K-line file of the block's code and period with these bars. The refusals made here
// each leave a line in the run log.
int SaveAfterHoursData(const KLinePeriodBlock* block, const KLineRecord* records, int count) {
  if (!block || !records || count <= 0) {
    WriteRunLog("盘后数据保存:数据为空");
    return 0;
  }
  if (!IsStorablePeriod(*block)) {
    WriteRunLog("盘后数据保存:类型错误");
    return 0;
  }
  // The block is const, so the futures mapping is written to a copy that starts as the block's own
  // code; the file name is built from the copy.
  CodeInfo code = block->code;
  MapFuturesFileCode(block->code, &code);
  const CString path = GetLocalDataFileName(&code, block->wPeriodCode, NAME_NORMAL, "", &block->nMultiplier);
  if (path.IsEmpty()) {
    WriteRunLog("盘后数据保存:行情数据没有初始化或代码不存在");
    return 0;
  }
  CDiskLock lock;
  if (!WriteKLineFile(path, records, count)) {
    WriteRunLog("盘后数据保存:文件不能打开" + path);
    return 0;
  }
  return 1;
}


namespace {

// The data of an information or download answer, or null when the answer is shorter than it says.
const BYTE* AnswerData(const BYTE* answer, int length, int& dataLength) {
  // The fixed part of 420 bytes must be there before the length field at 416 can be read.
  if (!answer || length < DOWNLOAD_DATA_AT) return nullptr;
  memcpy(&dataLength, answer + DOWNLOAD_LENGTH_AT, sizeof(dataLength));
  // The limit is found by subtraction because adding 420 to a huge dataLength could overflow. A
  // 1000-byte answer may carry at most 580 bytes of data.
  if (dataLength < 0 || dataLength > length - DOWNLOAD_DATA_AT) {
    ReportStoreError(STORE_MODULE, kSource, __LINE__, "download answer shorter than its data");
    return nullptr;
  }
  return answer + DOWNLOAD_DATA_AT;
}

// A text that fills its field has no terminating zero, so the search stops at `size`. The caller
// must already know that the field lies inside the answer; AnswerData establishes that.
CString AnswerText(const BYTE* answer, int offset, int size) {
  const char* text = reinterpret_cast<const char*>(answer + offset);
  return CString(text, static_cast<int>(strnlen(text, size)));
}

// Records the descriptor in the folder's download list, then writes the file whole.
bool WriteAnswerFile(const BYTE* answer, const CString& folder, const CString& name, const BYTE* data, int length) {
  // Names are simply joined, here and for DownLoadCfg.cfg, so the folder must end in a backslash.
  const CString target = folder + name;
  WriteProfileBinary(target, "1", answer + DOWNLOAD_DESCRIPTOR_AT, 16, folder + "DownLoadCfg.cfg");
  CDiskLock lock;
  if (!WriteFileWhole(target, data, static_cast<size_t>(length))) {
    ReportStoreError(STORE_MODULE, kSource, __LINE__, target);
    return false;
  }
  return true;
}

}  // namespace

// Type 0x0504 goes to the user's information folder without a code check. The other types need a
// known code and a link that resolves to a folder.
int SaveInfoFile(const BYTE* answer, int length) {
  int dataLength = 0;
  const BYTE* data = AnswerData(answer, length, dataLength);
  if (!data) return 0;
  const RequestHead& head = *reinterpret_cast<const RequestHead*>(answer);
  CString folder, name = FileNamePart(AnswerText(answer, DOWNLOAD_NAME_AT, DOWNLOAD_NAME_SIZE));
  if (head.wType == 0x0504) {
    folder = GetUserInfoFolder();
  } else {
    if (!FindStockByCode(&head.code, FALSE)) return 0;
    CString part0, part1, part2, part3;
    ParseInfoLink(AnswerText(answer, DOWNLOAD_LINK_AT, DOWNLOAD_NAME_AT - DOWNLOAD_LINK_AT), part0, part1, part2, part3);
    if (!ResolveInfoPath(&head.code, part0, nullptr, &folder, part1, part2, part3, nullptr)) return 0;
    if (head.wType == 0x0503) {
      // Built from the server's title: keep it a plain name.
      name = GetInfoItemFileName(answer + 16);
      name.Replace('\\', '_');
      name.Replace('/', '_');
    }
  }
  // This test comes after both ways of naming the file, so a name built from the title passes
  // through it as well.
  if (name.IsEmpty() || !IsSafeRelativeName(name) || folder.IsEmpty()) return 0;
  if (folder[folder.GetLength() - 1] != '\\') folder += "\\";
  CreatePathFolders(folder, TRUE);
  return WriteAnswerFile(answer, folder, name, data, dataLength) ? 1 : 0;
}

// The stored name is checked before any use. Comparisons use its last part, but the file is
// written under the full stored name, which keeps a subfolder the name may contain.
int SaveDownloadedFile(const BYTE* answer, int length) {
  int dataLength = 0;
  const BYTE* data = AnswerData(answer, length, dataLength);
  if (!data) return 0;
  const CString stored = AnswerText(answer, DOWNLOAD_NAME_AT, DOWNLOAD_NAME_SIZE);
  if (!IsSafeRelativeName(stored)) {
    ReportStoreError(STORE_MODULE, kSource, __LINE__, "download name refused: " + stored);
    return 0;
  }
  const CString name = FileNamePart(stored);
  CString base, extension;
  SplitBaseAndExtension(name, base, extension);
  if (name.CompareNoCase("welcome.htm") == 0) return 0;
  if (name.CompareNoCase("curfinance.fin") == 0 || name.CompareNoCase("exright.dat") == 0)
    return InstallFinanceData(data, dataLength, name);

  // Help files go with the settings but are never opened on arrival: a server must not be able
  // to make the terminal run what it sent.
  const bool setting = extension.CompareNoCase(".cfg") == 0 || extension.CompareNoCase(".htm") == 0 ||
                       extension.CompareNoCase(".ini") == 0 || extension.CompareNoCase(".chm") == 0 ||
                       base.CompareNoCase("sysblock") == 0 || name.CompareNoCase("hkstatic.dat") == 0;
  const CString folder = GetSpecialPath(setting ? kSpecialSetting : kSpecialDownloadTemp);
  if (!WriteAnswerFile(answer, folder, stored, data, dataLength)) return 0;
  // Runs after the write has succeeded. Its outcome does not change the result, so 1 means that
  // the file was written.
  InstallDownloadedFile(answer);
  return 1;
}
