#pragma once
// Builders of the information requests (category 0x500), the site-information request and the
// download-file request. Each returns a new packet (delete[] by the caller) or null.
#include "foundation/InfoRecords.h"

BYTE* BuildInfoRequest(const CodeInfo* code, BYTE serial, WORD* length, WORD type, LPCSTR part0,
                       DWORD requester, const InfoItem* item, LPCSTR part1, LPCSTR part2,
                       LPCSTR part3);
// The version is read from the file's "站点公共信息" only for kind 0x0405 without the flag.
BYTE* BuildSiteInfoRequest(LPCSTR fileName, BYTE serial, WORD* length, short value, WORD kind,
                           BOOL flag);
// Without the flag the file's download record of "DownLoadCfg.cfg" is copied in; a nonzero
// value replaces its first int32.
BYTE* BuildDownloadFileRequest(LPCSTR filePath, BYTE serial, WORD* length, BOOL flag, int value);

// A new zero-filled text request (type 0x0506) of 20 + 8 * n bytes, n = ceil((length + 9) / 8),
// so at least one zero byte follows the text; delete[] by the caller. Texts too long for the
// 16-bit unit count give null and size 0.
BYTE* BuildTextQueryRequest(LPCSTR text, BYTE serial, WORD* size, DWORD value);

// Connection class of a login answer type: 258 quotes 1 ... 266 outer markets 6, else 0.
int ClassOfLoginAnswer(int loginType);
