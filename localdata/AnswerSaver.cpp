#include "localdata/AnswerSaver.h"

#include "foundation/IniAccess.h"
#include "foundation/PackedDate.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RunLog.h"
#include "localdata/DownloadInstaller.h"
#include "localdata/KLineFile.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/StoreFile.h"

namespace {

const char kSource[] = "AnswerSaver.cpp";
enum { kSpecialBlock = 0, kSpecialSetting = 4, kSpecialDownloadTemp = 8 };

bool IsStorablePeriod(const KLinePeriodBlock& block) {
  if (GetServerOptionWord() & 0x2000) return IsLocalPeriodSupported(block.nMultiplier) != FALSE;
  return block.wPeriodCode == 16 || block.wPeriodCode == 48 || block.wPeriodCode == 192;
}

CString FileNamePart(const CString& path) {
  const int cut = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
  return cut < 0 ? path : path.Mid(cut + 1);
}

}  // namespace

int SaveAfterHoursData(const KLinePeriodBlock* block, const KLineRecord* records, int count) {
  if (!block || !records || count <= 0) {
    WriteRunLog("盘后数据保存:数据为空");
    return 0;
  }
  if (!IsStorablePeriod(*block)) {
    WriteRunLog("盘后数据保存:类型错误");
    return 0;
  }
  // Futures contracts kept under another code are mapped by the download slice before they get here.
  const CString path = GetLocalDataFileName(&block->code, block->wPeriodCode, NAME_NORMAL, "", &block->nMultiplier);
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

bool IsSafeRelativeName(const CString& name) {
  if (name.IsEmpty() || name[0] == '\\' || name[0] == '/' || name.Find(':') >= 0) return false;
  CString rest = name;
  rest.Replace('/', '\\');
  for (int start = 0; start <= rest.GetLength();) {
    int end = rest.Find('\\', start);
    if (end < 0) end = rest.GetLength();
    // Windows drops trailing dots and blanks, so "..." and ". ." climb as well.
    const CString part = rest.Mid(start, end - start);
    if (part.GetLength() >= 2 && part.SpanIncluding(". ").GetLength() == part.GetLength()) return false;
    start = end + 1;
  }
  return true;
}

int SaveDownloadedFile(const BYTE* answer, int length) {
  if (!answer || length < DOWNLOAD_DATA_AT) return 0;
  int dataLength;
  memcpy(&dataLength, answer + DOWNLOAD_LENGTH_AT, sizeof(dataLength));
  if (dataLength < 0 || dataLength > length - DOWNLOAD_DATA_AT) {
    ReportStoreError(STORE_MODULE, kSource, __LINE__, "download answer shorter than its data");
    return 0;
  }
  const char* text = reinterpret_cast<const char*>(answer + DOWNLOAD_NAME_AT);
  const CString stored(text, static_cast<int>(strnlen(text, DOWNLOAD_NAME_SIZE)));
  if (!IsSafeRelativeName(stored)) {
    ReportStoreError(STORE_MODULE, kSource, __LINE__, "download name refused: " + stored);
    return 0;
  }
  const CString name = FileNamePart(stored);
  CString base, extension;
  SplitBaseAndExtension(name, base, extension);
  const BYTE* data = answer + DOWNLOAD_DATA_AT;
  if (name.CompareNoCase("welcome.htm") == 0) return 0;
  if (name.CompareNoCase("curfinance.fin") == 0 || name.CompareNoCase("exright.dat") == 0)
    return InstallFinanceData(data, dataLength, name);

  // Help files go with the settings but are never opened on arrival: a server must not be able
  // to make the terminal run what it sent.
  const bool setting = extension.CompareNoCase(".cfg") == 0 || extension.CompareNoCase(".htm") == 0 ||
                       extension.CompareNoCase(".ini") == 0 || extension.CompareNoCase(".chm") == 0 ||
                       base.CompareNoCase("sysblock") == 0 || name.CompareNoCase("hkstatic.dat") == 0;
  const CString folder = GetSpecialPath(setting ? kSpecialSetting : kSpecialDownloadTemp);
  const CString target = folder + stored;
  WriteProfileBinary(target, "1", answer + DOWNLOAD_DESCRIPTOR_AT, 16, folder + "DownLoadCfg.cfg");
  {
    CDiskLock lock;
    if (!WriteFileWhole(target, data, static_cast<size_t>(dataLength))) {
      ReportStoreError(STORE_MODULE, kSource, __LINE__, target);
      return 0;
    }
  }
  InstallDownloadedFile(answer);
  return 1;
}
