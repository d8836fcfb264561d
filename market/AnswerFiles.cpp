/*
 * Finds the file bytes inside a pushed answer, writes them to the settings folder and keeps
 * refresh dates in the profile. A caller takes the pointer and length from WholeFileBody, which
 * copies nothing: the pointer stays good only as long as the answer buffer does.
 */
#include "market/AnswerFiles.h"

#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RunLog.h"
#include "market/MarketFiles.h"
#include "market/MarketTable.h"
#include "market/PageFrameState.h"

const BYTE* WholeFileBody(const BYTE* answer, int received, int& length) {
  length = 0;
  if (!answer || received < 420) {
    WriteRunLog("file answer shorter than its head dropped");
    return nullptr;
  }
  memcpy(&length, answer + 416, 4);
  // The head check above keeps received - 420 from going negative: 500 bytes received allow a
  // length of 0 to 80.
  if (length < 0 || length > received - 420) {
    WriteRunLog("file answer: length past the answer");
    length = 0;
    return nullptr;
  }
  return answer + 420;
}

CString SaveAnswerFile(const BYTE* bytes, int length, LPCSTR name) {
  const CString path = GetSpecialPath(SF_SETTING) + (name && *name ? name : "temp.txt");
  return WriteFileBytes(path, bytes, length) ? path : CString();
}

void SetLastUpdated(LPCSTR key, int value) { WriteProfileInt("LastUpdated", key, value, GetAppProfilePath()); }

int GetShanghaiTradingDate() {
  const MarketInfo* info = GetMarketInfo(0x1100);
  return info ? info->nDate : 0;
}

CString LastPathPart(const CString& path) {
  const int slash = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
  return slash >= 0 ? path.Mid(slash + 1) : path;
}
