/*
 * Packs requests to the server into zeroed heap buffers, which the caller must release with
 * delete[]. Each builder checks its input, fills fields at fixed places and reports the packet
 * size through the length pointer; a null result means there is nothing to send. List and content
 * requests get their remote path from the resolvers in InfoPaths and carry a connection class in
 * the flag byte.
 */
#include "foundation/InfoRequests.h"

#include <cstring>

#include "foundation/ConnectionSwitches.h"
#include "foundation/InfoPaths.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "foundation/TextRoutines.h"
#include "win32/Paths.h"
#include "companions/RecvSend/PacketTypes.h"

namespace {

const int kInformationClass = 3;
const int kQuotesClass = 1;

// Fills a fixed field the way the server reads it: no terminator when the text fills it.
void PutText(char* field, size_t width, const CString& text) {
  CopyZeroPadded(field, text, (int)width);
}

void PutClass(BYTE& flags, int connectionClass) {
  // Bits 0 and 1 survive, the class replaces bits 2-4 and the top three are cleared: on a zero
  // byte class 3 gives 0x0C and class 1 gives 0x04.
  flags = (BYTE)((flags & 0x03) | ((connectionClass & 0x07) << 2));
}

}  // namespace

// The results fit the three bits PutClass has for them; an unknown login type gives class 0.
int ClassOfLoginAnswer(int loginType) {
  switch (loginType) {
    case 258: return 1;
    case 264: return 2;
    case 267: return 3;
    case 265: return 4;
    case 263: return 5;
    case 266: return 6;
    default: return 0;
  }
}

BYTE* BuildInfoRequest(const CodeInfo* code, BYTE serial, WORD* length, WORD type, LPCSTR part0,
                       DWORD requester, const InfoItem* item, LPCSTR part1, LPCSTR part2,
                       LPCSTR part3) {
  if (length) *length = 0;
  // A coarse test of the high byte's low five bits. Only the exact values in the switch yield a
  // packet; for others the buffer is freed at the end.
  if ((type & 0x1F00) != 0x500) return nullptr;
  if (length) *length = sizeof(InfoRequest);
  BYTE* packet = new BYTE[sizeof(InfoRequest)]();
  InfoRequest* request = reinterpret_cast<InfoRequest*>(packet);
  request->wType = type;
  request->bySerial = serial;
  // Requests based on one of these two path files, in any letter case, go out with the information
  // class, the rest with the quotes class.
  const bool secret = part3 && (_stricmp(part3, "secrettree.ini") == 0 ||
                                _stricmp(part3, "baseinfotree.ini") == 0);
  PutClass(request->byFlags, secret ? kInformationClass : kQuotesClass);
  request->dwRequester = requester;
  request->nCount = 50;
  const CString link = BuildInfoLink(part0, part1, part2, part3);
  CString remote;
  switch (type) {
    case 0x0501:
    case 0x0502:
      // Here part0 is the key template, part1 the server, part2 the key and part3 the path file.
      // No local folder is asked for, so none is created. A failure breaks out to the delete[]
      // below.
      if (!ResolveInfoPath(code, part0, &remote, nullptr, part1, part2, part3, nullptr)) break;
      PutText(request->szPath, sizeof request->szPath, remote);
      if (code) request->code = *code;
      PutText(request->szLink, sizeof request->szLink, link);
      return packet;
    case 0x0503:
    case 0x0507:
      if (!ResolveInfoFilePath(code, item, part0, &remote, nullptr, part1, part2, part3, nullptr))
        break;
      // Overrides the class set above: for this server without a path file the item's login type
      // decides, so 265 gives class 4.
      if (item && part1 && strcmp(part1, "实时解盘") == 0 && (!part3 || !*part3))
        PutClass(request->byFlags, ClassOfLoginAnswer(item->nLoginType));
      if (item) {
        PutText(request->szTitle, sizeof request->szTitle,
                CString(item->szTitle, (int)strnlen(item->szTitle, sizeof item->szTitle)));
        request->nFirst = item->nOffset;
        // A position, not a length: offset 1000 and length 200 are sent as 1000 and 1200.
        request->nEnd = item->nOffset + item->nLength;
      }
      PutText(request->szPath, sizeof request->szPath, remote);
      if (code) request->code = *code;
      PutText(request->szLink, sizeof request->szLink, link);
      return packet;
    case 0x0504:
      if (item)
        PutText(request->szTitle, sizeof request->szTitle,
                CString(item->szTitle, (int)strnlen(item->szTitle, sizeof item->szTitle)));
      // For this type part0 is the remote path itself and is sent unresolved; code and link stay
      // zero.
      PutText(request->szPath, sizeof request->szPath, part0 ? part0 : "");
      return packet;
  }
  delete[] packet;
  return nullptr;
}

BYTE* BuildSiteInfoRequest(LPCSTR fileName, BYTE serial, WORD* length, short value, WORD kind,
                           BOOL flag) {
  if (!fileName || !*fileName) return nullptr;
  if (length) *length = sizeof(SiteInfoRequest);
  BYTE* packet = new BYTE[sizeof(SiteInfoRequest)]();
  SiteInfoRequest* request = reinterpret_cast<SiteInfoRequest*>(packet);
  request->wType = PACKET_SERVER_CONFIG;
  request->bySerial = serial;
  request->nCount = 35;
  request->nValue = value;
  // The kind affects only this field, not the packet type. The version comes from the named file
  // itself; in the other cases it stays 0.
  if (kind == PACKET_SERVER_CONFIG && !flag)
    request->nVersion = ReadProfileIntDefault("站点公共信息", "当前版本号", 0, fileName);
  PutText(request->szFile, sizeof request->szFile, fileName);
  return packet;
}

BYTE* BuildDownloadFileRequest(LPCSTR filePath, BYTE serial, WORD* length, BOOL flag, int value) {
  if (!filePath || !*filePath) return nullptr;
  if (length) *length = sizeof(DownloadFileRequest);
  BYTE* packet = new BYTE[sizeof(DownloadFileRequest)]();
  DownloadFileRequest* request = reinterpret_cast<DownloadFileRequest*>(packet);
  request->wType = PACKET_FILE;
  request->bySerial = serial;
  request->nCount = 51;
  CString path = filePath;
  const int cut = (int)platform::FileNameOffset((LPCSTR)path);
  CString folder = path.Left(cut);
  CString name = path.Mid(cut);
  PutText(request->szName, sizeof request->szName, name);
  if (!flag) {
    ReadFlagRecord16(request->record, folder, name, "DownLoadCfg.cfg");
    const int one = 1;
    // The record starts at packet offset 20, so its byte 12 is the int32 at 32 that flags "read".
    // Set after the record is loaded, or the stored value could replace it.
    memcpy(request->record + 12, &one, sizeof one);
  }
  // A nonzero value takes the record's first four bytes, whether or not the record was loaded.
  if (value) memcpy(request->record, &value, sizeof value);
  return packet;
}

BYTE* BuildTextQueryRequest(LPCSTR text, BYTE serial, WORD* size, DWORD value) {
  const size_t length = text ? std::strlen(text) : 0;
  // Rounds up to whole 8-byte units; the 9 covers value, text length and a closing zero. 7
  // characters need 16 bytes, 2 units; 8 need 17, 3 units. A null text counts as length 0 and
  // still takes 2 units.
  const size_t units = (length + 9 + 7) / 8;
  // 20 bytes precede the units. The 16-bit total is the tighter limit below: 8189 units make 65532
  // bytes, so the longest text that fits has 65503.
  const size_t total = 20 + 8 * units;
  // The size travels in 16 bits: a text that does not fit is not sent at all.
  if (units > 0x7FFF || total > 0xFFFF) {
    if (size) *size = 0;
    return nullptr;
  }
  BYTE* packet = new BYTE[total]();
  const WORD type = PACKET_TEXT_REQUEST;
  const WORD count = (WORD)units;
  const DWORD textLength = (DWORD)length;
  std::memcpy(packet, &type, 2);
  packet[2] = serial;
  std::memcpy(packet + 16, &count, 2);
  std::memcpy(packet + 20, &value, 4);
  std::memcpy(packet + 24, &textLength, 4);
  if (length) std::memcpy(packet + 28, text, length);
  if (size) *size = (WORD)total;
  return packet;
}
