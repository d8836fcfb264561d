#pragma once
// The open and save dialogs of the common dialogs: a modal box of the layer listing a folder's
// sub-folders and the files of the chosen filter, with a name box for names, folders, patterns
// and full paths. Windows paths as everywhere in the layer (Z: is the Linux root).
#include "win32/WinDef.h"
#include "win32/WinUser.h"

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_ENABLEHOOK 0x00000020
#define OFN_NOVALIDATE 0x00000100
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_EXPLORER 0x00080000

#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define FNERR_INVALIDFILENAME 0x3002
#define FNERR_BUFFERTOOSMALL 0x3003

typedef UINT_PTR(CALLBACK* LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEA {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCSTR lpstrFilter;  // pairs "text\0pattern;pattern\0", ending with an empty text
  LPSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;  // 1-based; 0 is read as 1
  LPSTR lpstrFile;
  DWORD nMaxFile;
  LPSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCSTR lpstrDefExt;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCSTR lpTemplateName;
  // Only in the full record.
  void* pvReserved;
  DWORD dwReserved;
  DWORD FlagsEx;
};
typedef OPENFILENAMEA OPENFILENAME;
typedef OPENFILENAMEA* LPOPENFILENAME;

// The two record sizes callers of the 32-bit system pass: the older one ends before pvReserved.
// The layer also takes its own sizeof(OPENFILENAME).
#define OPENFILENAME_SIZE_VERSION_400 76
#define OPENFILENAME_SIZE_FULL 88

BOOL GetOpenFileNameA(LPOPENFILENAME ofn);
BOOL GetSaveFileNameA(LPOPENFILENAME ofn);
#define GetOpenFileName GetOpenFileNameA
#define GetSaveFileName GetSaveFileNameA
DWORD CommDlgExtendedError();

// Control ids of the box.
enum : int {
  kFileDlgFolder = 0x0440,  // static: the folder shown
  kFileDlgUp = 0x0441,      // button: the parent folder
  kFileDlgList = 0x0460,    // list box: "[sub-folder]" lines, then files
  kFileDlgType = 0x0470,    // combo box: the filter texts
  kFileDlgName = 0x0480,    // edit: the name
};

namespace platform {
void SetCommDlgError(DWORD error);
}  // namespace platform
