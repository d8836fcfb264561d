#pragma once
// Records of the information service: the item the server lists, the local item file's record and
// the request packets of the information category. Packed, little-endian.
#include "foundation/CodeInfo.h"

#pragma pack(push, 1)

// One item of an information list, as the server sends it.
struct InfoItem {
  BYTE head[3];          // server's own, copied unchanged
  int nDate;             // items are grouped and searched by it; 0: none
  int nKey2;             // second key: with date and title it tells duplicates apart
  char szTitle[64];
  char szFileName[80];   // file (or path) holding the content
  int nOffset;           // content's offset in that file
  int nLength;           // content's length
  BYTE reserved[91];     // server's own
  short nLoginType;      // login answer type of the serving connection
};
static_assert(sizeof(InfoItem) == 256);

// A record of the favourites, user lists and search results files.
struct InfoItemRecord {
  InfoItem item;
  CodeInfo code;         // stock the item belongs to, zeros when none
  char szLink[256];      // information link, zero-terminated when shorter
};
static_assert(sizeof(InfoItemRecord) == 520);

// Request of the information category (0x0501-0x0507).
struct InfoRequest {
  WORD wType;
  BYTE bySerial;
  BYTE byFlags;          // bits 2-4: connection class
  DWORD dwRequester;
  CodeInfo code;
  short nCount;          // 50
  BYTE zero1[6];
  int nFirst;            // content offset
  int nEnd;              // content offset + length
  BYTE zero2[4];
  char szLink[128];      // not terminated when full
  char szTitle[64];
  char szPath[192];      // remote path
};
static_assert(sizeof(InfoRequest) == 420);

// Site-information request (0x0405).
struct SiteInfoRequest {
  WORD wType;
  BYTE bySerial;
  BYTE byFlags;
  DWORD dwRequester;
  BYTE zero1[8];
  short nCount;          // 35
  BYTE zero2[2];
  short nValue;
  BYTE zero3[2];
  int nVersion;
  BYTE zero4[8];
  char szFile[256];
  BYTE tail[16];
};
static_assert(sizeof(SiteInfoRequest) == 308);

// Download-file request (0x0505).
struct DownloadFileRequest {
  WORD wType;
  BYTE bySerial;
  BYTE byFlags;
  DWORD dwRequester;
  BYTE zero1[8];
  short nCount;          // 51
  BYTE zero2[2];
  BYTE record[16];       // download record of "DownLoadCfg.cfg"; its int32 at 32 flags "read"
  BYTE zero3[192];
  char szName[192];      // file name with extension
  BYTE tail[16];
};
static_assert(sizeof(DownloadFileRequest) == 436);

#pragma pack(pop)
