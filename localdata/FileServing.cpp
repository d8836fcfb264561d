// Requests whose data lie in plain local files: information texts (0x0501 .. 0x0504), a code's
// finance items (0x0802) and the large-order records of whole markets (0x0901).
#include "foundation/InfoItems.h"
#include "foundation/InfoPaths.h"
#include "foundation/InfoRecords.h"
#include "foundation/ProgramPaths.h"
#include "localdata/AnswerSaver.h"
#include "localdata/LargeOrderFile.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/LocalDiskLink.h"
#include "localdata/ReportServing.h"
#include "win32/Paths.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int INFO_ANSWER_TEXT_AT = 160;
constexpr int FINANCE_ITEM_SIZE = 160;
constexpr int LARGE_ORDER_ECHO_AT = 24;
constexpr int LARGE_ORDER_ECHO_SIZE = 128;
constexpr int LARGE_ORDER_MARKETS_AT = 152;

CString Bounded(const char* text, size_t size) { return CString(text, (int)strnlen(text, size)); }

CString WithBackslash(CString folder) {
  if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != '\\') folder += "\\";
  return folder;
}

bool OpenShared(CFile& file, CString path) {
  SanitizeFileName(path);
  return file.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary) != FALSE;
}

bool Missing(CString path) {
  SanitizeFileName(path);
  return GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES;
}

// The local folder of the request's information link; empty when it cannot be resolved.
CString InfoFolder(const InfoRequest& request) {
  CString part0, part1, part2, part3, folder;
  ParseInfoLink(Bounded(request.szLink, sizeof request.szLink), part0, part1, part2, part3);
  if (!ResolveInfoPath(&request.code, part0, nullptr, &folder, part1, part2, part3, nullptr)) return CString();
  return WithBackslash(folder);
}

// Opens the file a request names and gives the byte range to send (start, then -1 or a length).
// `noList` is set for a title list the request's folder has no file of: nothing of that kind.
bool OpenInfoFile(const InfoRequest& request, CFile& file, int& start, int& length, bool& noList) {
  const CString name = FileNamePart(Bounded(request.szPath, sizeof request.szPath));
  start = 0;
  length = -1;
  noList = false;
  switch (request.wType) {
    case 0x0501:
    case 0x0502: {
      CString part0, part1, part2, part3;
      ParseInfoLink(Bounded(request.szLink, sizeof request.szLink), part0, part1, part2, part3);
      if (part0 == "%s报表资讯路径") return false;
      const CString folder = InfoFolder(request);
      if (folder.IsEmpty() || name.IsEmpty()) return false;
      if (OpenShared(file, folder + name)) return true;
      noList = Missing(folder + name);
      return false;
    }
    case 0x0503: {
      const CString folder = InfoFolder(request);
      if (folder.IsEmpty()) return false;
      // The item's own file first; the plain file holds many items, so only the asked range.
      CString item = GetInfoItemFileName(reinterpret_cast<const BYTE*>(&request) + 20);
      item.Replace('\\', '_');
      item.Replace('/', '_');
      if (OpenShared(file, folder + item)) return true;
      if (!OpenShared(file, folder + name)) return false;
      start = request.nFirst;
      length = request.nEnd - request.nFirst;
      return true;
    }
    case 0x0504:
      return OpenShared(file, GetUserInfoFolder() + name);
    default:
      return false;
  }
}

}  // namespace

void CLocalDiskLink::ServeInfoRequest(const RequestHead* head, int length) {
  if (!RequestSizeOk(head, 400, 0) || length < (int)sizeof(InfoRequest)) return;
  if (head->wType < 0x0501 || head->wType > 0x0504) return;
  InfoRequest request;
  memcpy(&request, head, sizeof request);
  CFile file;
  int start = 0, bytes = -1;
  bool noList = false;
  if (!OpenInfoFile(request, file, start, bytes, noList)) {
    // A code without information of the kind gets an empty list, as a server answers it: the
    // page that asked then says so instead of waiting for ever.
    if (noList) DeliverInfoAnswer(head, request, std::vector<BYTE>((size_t)DOWNLOAD_DATA_AT + 1, 0), 0);
    return;
  }
  std::vector<BYTE> answer;
  try {
    const ULONGLONG size = file.GetLength();
    if (size > (ULONGLONG)(0x7FFFFFFF - DOWNLOAD_DATA_AT - 1)) return;
    const int fileLength = (int)size;
    if (start < 0 || start >= fileLength) start = 0;
    if (bytes <= 0 || (long long)start + bytes > fileLength) bytes = fileLength - start;
    if (bytes <= 0) return;
    answer.assign((size_t)DOWNLOAD_DATA_AT + bytes + 1, 0);
    file.Seek(start, CFile::begin);
    if (file.Read(answer.data() + DOWNLOAD_DATA_AT, (UINT)bytes) != (UINT)bytes) return;
    file.Close();
  } catch (CException* e) {
    e->Delete();
    return;
  }
  DeliverInfoAnswer(head, request, std::move(answer), bytes);
}

void CLocalDiskLink::DeliverInfoAnswer(const RequestHead* head, const InfoRequest& request, std::vector<BYTE> answer,
                                       int bytes) {
  CopyRequestHead(answer.data(), head);
  memcpy(answer.data() + DOWNLOAD_LINK_AT, request.szLink, strnlen(request.szLink, sizeof request.szLink));
  memcpy(answer.data() + INFO_ANSWER_TEXT_AT, request.szTitle, strnlen(request.szTitle, sizeof request.szTitle));
  memcpy(answer.data() + DOWNLOAD_LENGTH_AT, &bytes, 4);
  DeliverAnswer(answer.data(), (int)answer.size());
}

void CLocalDiskLink::ServeFinanceRequest(const RequestHead* request) {
  if (request == nullptr || request->wType != DATA_FINANCE) return;
  const CString path = GetLocalDataFileName(&request->code, DATA_FINANCE, NAME_NORMAL, CString(), nullptr);
  if (path.IsEmpty()) return;
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) return;
  std::vector<BYTE> answer;
  try {
    // The count is 16-bit: a longer file sends as many items as it can name.
    const SHORT items = (SHORT)std::min<ULONGLONG>(file.GetLength() / FINANCE_ITEM_SIZE, 0x7FFF);
    if (items <= 0) return;
    answer.assign(20 + (size_t)FINANCE_ITEM_SIZE * items, 0);
    const UINT bytes = (UINT)FINANCE_ITEM_SIZE * items;
    if (file.Read(answer.data() + 20, bytes) != bytes) return;
    file.Close();
    CopyRequestHead(answer.data(), request);
    memcpy(answer.data() + 16, &items, 2);
  } catch (CException* e) {
    e->Delete();
    return;
  }
  DeliverAnswer(answer.data(), (int)answer.size());
}

void CLocalDiskLink::ServeLargeOrderRequest(const RequestHead* request, int length) {
  if (!RequestSizeOk(request, 138, DATA_LARGE_ORDERS) || length < LARGE_ORDER_MARKETS_AT + 4) return;
  const BYTE* bytes = reinterpret_cast<const BYTE*>(request);
  int markets;
  memcpy(&markets, bytes + LARGE_ORDER_MARKETS_AT, 4);
  // Never more market types than the request holds.
  markets = std::min(markets, (length - LARGE_ORDER_MARKETS_AT - 4) / 2);
  if (markets < 1) return;
  CDataBuffer collected;
  CLargeOrderFile orders;
  for (int i = 0; i < markets; ++i) {
    WORD market;
    memcpy(&market, bytes + LARGE_ORDER_MARKETS_AT + 4 + 2 * i, 2);
    CDataBuffer records;
    if (orders.ReadAll(&records, market)) collected.AppendBuffer(&records);
  }
  if (!collected.IsValid()) return;
  const int count = collected.Length / (int)sizeof(MassRecord);
  std::vector<BYTE> answer(148 + (size_t)count * sizeof(MassRecord), 0);
  CopyRequestHead(answer.data(), request);
  memcpy(answer.data() + 16, bytes + LARGE_ORDER_ECHO_AT, LARGE_ORDER_ECHO_SIZE);
  memcpy(answer.data() + 144, &count, 4);
  memcpy(answer.data() + 148, collected.Data, (size_t)count * sizeof(MassRecord));
  DeliverAnswer(answer.data(), (int)answer.size());
}
