#pragma once
// URLDownloadToFile and the cache call that goes before it: a synchronous HTTP GET into a file,
// over libcurl, bounded in size and time. Only http and https addresses are fetched; the file is
// replaced whole or left as it was.
#include "win32/Com.h"
#include "win32/WinDef.h"

#include <cstddef>

#ifndef S_OK
#define S_OK ((HRESULT)0L)
#endif
#define INET_E_DOWNLOAD_FAILURE ((HRESULT)0x800C0008L)
#define INET_E_RESOURCE_NOT_FOUND ((HRESULT)0x800C0005L)

// The most a downloaded file may hold.
constexpr size_t URL_DOWNLOAD_MAX_BYTES = 64u << 20;

HRESULT URLDownloadToFileA(void* caller, LPCSTR url, LPCSTR fileName, DWORD reserved, void* callback);
#define URLDownloadToFile URLDownloadToFileA
// There is no cache: every download goes to the server. TRUE.
BOOL DeleteUrlCacheEntryA(LPCSTR url);
#define DeleteUrlCacheEntry DeleteUrlCacheEntryA
