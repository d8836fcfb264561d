#pragma once
// Resources of a module by type and name or MAKEINTRESOURCE id. The resource tables register
// the bytes at start-up (tests register their own); the data stays where it was registered and
// lives as long as the program, as resource data does.
#include "win32/WinDef.h"

#ifndef MAKEINTRESOURCE
#define MAKEINTRESOURCE(i) ((LPSTR)(ULONG_PTR)((WORD)(i)))
#define MAKEINTRESOURCEA MAKEINTRESOURCE
#endif
#ifndef IS_INTRESOURCE
#define IS_INTRESOURCE(p) ((((ULONG_PTR)(p)) >> 16) == 0)
#endif

#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)
#define RT_VERSION MAKEINTRESOURCE(16)
#define RT_HTML MAKEINTRESOURCE(23)

#ifndef ERROR_RESOURCE_DATA_NOT_FOUND
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#endif

namespace platform {

// Adds (or replaces) a resource of a module; a null module is the program's. Names and types
// are ids or texts; texts match without regard to ASCII case, and "#123" names id 123.
void RegisterResource(HMODULE module, LPCSTR type, LPCSTR name, const void* data, size_t size);
// Forgets every registered resource; handles found before fail from then on.
void ClearResources();

}  // namespace platform

// NULL module: the program's. NULL with ERROR_RESOURCE_TYPE_NOT_FOUND or _NAME_NOT_FOUND.
HRSRC FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType);
#define FindResource FindResourceA
HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo);
DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo);
// The resource's bytes; they stay valid, so no unlock is needed.
LPVOID LockResource(HGLOBAL hResData);
// Resource data is never freed: FALSE, as on Windows.
BOOL FreeResource(HGLOBAL hResData);
