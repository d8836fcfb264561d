/*
 * Builds the request for a server's load report, recognises the answer, stores it on disk and
 * turns it into samples. A notice is unpacked if compressed, matched to its requester, checked for
 * length, written to the report file and read back from there into the caller's list. Merging
 * works on such a list and only adds to its output, so a caller who wants a fresh result passes an
 * empty one.
 */
#include "tools/monitor/ServerReport.h"

#include <algorithm>
#include <cstring>

#include "foundation/FileRoutines.h"
#include "foundation/RunLog.h"
#include "market/PacketRoutines.h"
#include "market/Packets.h"

namespace {

// Copies the bytes out because a field at an arbitrary packet offset need not be aligned for T.
template <class T>
T FieldAt(const BYTE* data, int offset) {
  T value;
  memcpy(&value, data + offset, sizeof value);
  return value;
}

CString ReportPath(LPCSTR folder) {
  CString base(folder ? folder : "");
  if (base.IsEmpty()) {
    char current[MAX_PATH] = {};
    GetCurrentDirectory(MAX_PATH, current);
    base = current;
  }
  // The empty check comes first, since indexing the last character of an empty string would use
  // -1. "C:\data" and "C:\data\" give the same path.
  if (!base.IsEmpty() && base[base.GetLength() - 1] != '\\') base += "\\";
  return base + SERVER_REPORT_FILE;
}

}  // namespace

ServerReportRequest BuildServerReportRequest(HWND requester, int kind, LPCSTR name, int nameLength) {
  ServerReportRequest request;
  memset(&request, 0, sizeof request);
  request.wType = PACKET_SERVER_REPORT;
  // The handle is cut to 32 bits here, and IsReportAnswerFor cuts it the same way before
  // comparing; the two must change together.
  request.dwRequester = (uint32_t)(uintptr_t)requester;
  request.wBodyLength = (uint16_t)(sizeof request - 20);
  request.nKind = (int16_t)kind;
  if (name && nameLength > 0) {
    // The last byte stays NUL whatever the caller's length.
    const size_t n = std::min(strnlen(name, (size_t)nameLength), sizeof request.szFileName - 1);
    memcpy(request.szFileName, name, n);
  }
  return request;
}

bool IsReportAnswerFor(const BYTE* answer, int received, HWND requester) {
  // Eight bytes cover the type at 0 and the four-byte requester at 4, the only fields read here.
  if (!answer || received < 8) return false;
  return FieldAt<uint16_t>(answer, 0) == PACKET_SERVER_REPORT &&
         FieldAt<uint32_t>(answer, 4) == (uint32_t)(uintptr_t)requester;
}

int GetReportAnswerFile(const BYTE* answer, int received, const BYTE** file) {
  if (file) *file = nullptr;
  if (!answer || received < SERVER_REPORT_DATA_AT) return -1;
  const int32_t length = FieldAt<int32_t>(answer, SERVER_REPORT_LENGTH_AT);
  // A negative length counts as an empty report too, so the checks below see positive values only.
  if (length <= 0) return 0;
  // The length comes from the wire: it must fit in what arrived and in a day of samples.
  if (length > received - SERVER_REPORT_DATA_AT) return -2;
  // The division drops a partial record, so a file of the maximum number of samples plus a few
  // stray bytes still passes; ReadReportFile leaves those bytes out.
  if (length / (int)sizeof(ServerSample) > SERVER_REPORT_MAX_SAMPLES) return -2;
  if (file) *file = answer + SERVER_REPORT_DATA_AT;
  return length;
}

LPCSTR ReportStoreMessage(ReportStoreResult result) {
  switch (result) {
    case ReportStoreResult::Empty:
      return "服务器无监控数据";
    case ReportStoreResult::CreateFailed:
      return "本地操作失败";
    case ReportStoreResult::Unreadable:
    case ReportStoreResult::Malformed:
      return "服务器下载数据失败,请重新打开连接";
    default:
      return "";
  }
}

ReportStoreResult StoreReportAnswer(const BYTE* answer, int received, ServerSampleList& samples, LPCSTR folder) {
  const BYTE* file = nullptr;
  const int length = GetReportAnswerFile(answer, received, &file);
  if (length == 0) return ReportStoreResult::Empty;
  if (length < 0) {
    WriteErrorReport("Corvanex", ".\\ServerDataDlg", __LINE__, "监控数据长度不符!");
    return ReportStoreResult::Malformed;
  }
  const CString path = ReportPath(folder);
  // Written whole: when the new file cannot be made the last report stays.
  if (!WriteFileWhole(path, file, (size_t)length)) {
    WriteErrorReport("Corvanex", ".\\ServerDataDlg", __LINE__, "建立文件失败!");
    return ReportStoreResult::CreateFailed;
  }
  // Cleared only once the file is written, because reading appends. After an empty, malformed or
  // unwritable answer the caller keeps the earlier samples.
  samples.clear();
  return ReadReportFile(path, samples) ? ReportStoreResult::Stored : ReportStoreResult::Unreadable;
}

bool TakeReportNotice(const CommNotice* notice, HWND requester, ServerSampleList& samples, ReportStoreResult* result) {
  if (!notice || notice->nEvent != COMM_EVENT_DATA || notice->nStage != COMM_STAGE_COMPLETE || !notice->pData ||
      notice->nTotal == 0 || notice->nReceived < 2)
    return false;
  WORD type;
  memcpy(&type, notice->pData, 2);
  if (type < 0x0100 || type > 0x8FFF) return false;
  const BYTE* data = notice->pData;
  int length = notice->nReceived;
  // Declared outside the block because data points into it until the answer has been stored.
  std::vector<BYTE> unpacked;
  if (type == PACKET_COMPRESSED) {
    if (!UnpackCompressedAnswer(data, length, unpacked)) return false;
    data = unpacked.data();
    length = (int)unpacked.size();
  }
  // Tested after unpacking, as the report's own type and requester are in the unpacked bytes. The
  // result is set only when the function returns true.
  if (!IsReportAnswerFor(data, length, requester)) return false;
  const ReportStoreResult stored = StoreReportAnswer(data, length, samples);
  if (result) *result = stored;
  return true;
}

int ReadReportFile(LPCSTR path, ServerSampleList& samples) {
  const CString name = (path && *path) ? CString(path) : ReportPath("");
  std::vector<BYTE> data;
  if (!ReadWholeFile(name, data) || data.empty()) return 0;
  const size_t count = std::min(data.size() / sizeof(ServerSample), (size_t)SERVER_REPORT_MAX_SAMPLES);
  const size_t first = samples.size();
  samples.resize(first + count);
  // With no whole record, first equals the list's size and indexing there would be out of range.
  // The call still returns 1, as the file was not empty.
  if (count) memcpy(&samples[first], data.data(), count * sizeof(ServerSample));
  return 1;
}

BOOL WriteSampleFile(const ServerSampleList& samples, LPCSTR path) {
  // An empty vector's data() may be null, so an empty string supplies a valid pointer for the zero
  // bytes.
  return WriteFileWhole(path, samples.empty() ? "" : (const void*)samples.data(), samples.size() * sizeof(ServerSample));
}

// Takes one pass with a single open group, which is closed when a sample falls a full window or
// more after its start. With one minute and times 100, 130, 159 and 160, the first three form a
// record stamped 100, and 160 opens the next. Gaps produce no empty records. The two lists must be
// different objects, since appending to the one being walked could invalidate the loop.
void MergeSamples(const ServerSampleList& samples, int minutes, ServerSampleList& merged) {
  if (minutes <= 0 || samples.empty()) return;
  const int64_t window = (int64_t)minutes * 60;
  struct Group {
    int32_t start = 0;
    // Sums are 64-bit because adding many 32-bit values could overflow the record's own field
    // type.
    int64_t cpu = 0, connections = 0, total = 0, used = 0, received = 0, sent = 0;
    int count = 0;
  } group;
  group.start = samples.front().time;
  auto close = [&]() {
    if (group.count == 0) return;
    ServerSample record;
    memset(&record, 0, sizeof record);
    record.time = group.start;
    // Integer division drops the fraction: CPU values 10 and 11 average to 10.
    record.cpu = (int32_t)(group.cpu / group.count);
    record.connections = (int32_t)(group.connections / group.count);
    record.totalMemory = (int32_t)(group.total / group.count);
    record.usedMemory = (int32_t)(group.used / group.count);
    // Byte sums of a long interval can pass the 32-bit field: they stop at its top.
    record.received = (int32_t)std::min<int64_t>(group.received, INT32_MAX);
    record.sent = (int32_t)std::min<int64_t>(group.sent, INT32_MAX);
    merged.push_back(record);
  };
  for (const ServerSample& s : samples) {
    // Samples of one stamp stay in one interval.
    if ((int64_t)s.time - group.start >= window) {
      close();
      group = Group();
      group.start = s.time;
    }
    group.cpu += s.cpu;
    group.connections += s.connections;
    group.total += s.totalMemory;
    group.used += s.usedMemory;
    group.received += s.received;
    group.sent += s.sent;
    ++group.count;
  }
  // No later sample arrives to close the last group, so without this call its samples would be
  // lost.
  close();
}
