#pragma once
// The shell: special folders, shell links (".lnk" files) and change notices. The user's special
// folders are the XDG folders under the home folder; the ones every Windows user has are
// created when first asked for.
#include <string>

#include "win32/Com.h"
#include "win32/FileApi.h"

#define CSIDL_DESKTOP 0x0000
#define CSIDL_PROGRAMS 0x0002
#define CSIDL_PERSONAL 0x0005
#define CSIDL_STARTUP 0x0007
#define CSIDL_STARTMENU 0x000B
#define CSIDL_DESKTOPDIRECTORY 0x0010
#define CSIDL_FONTS 0x0014
#define CSIDL_TEMPLATES 0x0015
#define CSIDL_COMMON_STARTMENU 0x0016
#define CSIDL_COMMON_PROGRAMS 0x0017
#define CSIDL_COMMON_STARTUP 0x0018
#define CSIDL_COMMON_DESKTOPDIRECTORY 0x0019
#define CSIDL_APPDATA 0x001A
#define CSIDL_LOCAL_APPDATA 0x001C
#define CSIDL_COMMON_APPDATA 0x0023
#define CSIDL_COMMON_DOCUMENTS 0x002E
#define CSIDL_FLAG_CREATE 0x8000
#define SHGFP_TYPE_CURRENT 0

// The folder's Windows path (GBK, no trailing separator) in a MAX_PATH buffer. FALSE for a
// folder this system has no counterpart of, or one that cannot be made.
BOOL SHGetSpecialFolderPathA(HWND hwnd, LPSTR pszPath, int csidl, BOOL fCreate);
#define SHGetSpecialFolderPath SHGetSpecialFolderPathA
// The same as a result code: S_OK, E_INVALIDARG for an unknown folder, E_FAIL otherwise.
HRESULT SHGetFolderPathA(HWND hwnd, int csidl, HANDLE hToken, DWORD dwFlags, LPSTR pszPath);
#define SHGetFolderPath SHGetFolderPathA

#define SHCNE_CREATE 0x00000002L
#define SHCNE_DELETE 0x00000004L
#define SHCNE_MKDIR 0x00000008L
#define SHCNE_UPDATEDIR 0x00001000L
#define SHCNE_ASSOCCHANGED 0x08000000L
#define SHCNF_IDLIST 0x0000u
#define SHCNF_PATHA 0x0001u
#define SHCNF_PATH SHCNF_PATHA
#define SHCNF_FLUSH 0x1000u
#define SHCNF_FLUSHNOWAIT 0x2000u
// Nothing here listens for shell notices: accepted and dropped.
void SHChangeNotify(LONG wEventId, UINT uFlags, LPCVOID dwItem1, LPCVOID dwItem2);

#define SLGP_SHORTPATH 0x1u
#define SLGP_RAWPATH 0x4u
#define SLR_NO_UI 0x1u
#define STGM_READ 0x00000000u

// A shell link. The target, working folder, icon and texts are GBK Windows paths.
struct IShellLinkA : IUnknown {
  virtual HRESULT GetPath(LPSTR pszFile, int cch, WIN32_FIND_DATAA* pfd, DWORD fFlags) = 0;
  virtual HRESULT GetDescription(LPSTR pszName, int cch) = 0;
  virtual HRESULT SetDescription(LPCSTR pszName) = 0;
  virtual HRESULT GetWorkingDirectory(LPSTR pszDir, int cch) = 0;
  virtual HRESULT SetWorkingDirectory(LPCSTR pszDir) = 0;
  virtual HRESULT GetArguments(LPSTR pszArgs, int cch) = 0;
  virtual HRESULT SetArguments(LPCSTR pszArgs) = 0;
  virtual HRESULT GetHotkey(WORD* pwHotkey) = 0;
  virtual HRESULT SetHotkey(WORD wHotkey) = 0;
  virtual HRESULT GetShowCmd(int* piShowCmd) = 0;
  virtual HRESULT SetShowCmd(int iShowCmd) = 0;
  virtual HRESULT GetIconLocation(LPSTR pszIconPath, int cch, int* piIcon) = 0;
  virtual HRESULT SetIconLocation(LPCSTR pszIconPath, int iIcon) = 0;
  // Links are not tracked: S_OK when the target exists, S_FALSE otherwise.
  virtual HRESULT Resolve(HWND hwnd, DWORD fFlags) = 0;
  virtual HRESULT SetPath(LPCSTR pszFile) = 0;
};
typedef IShellLinkA IShellLink;

struct IPersist : IUnknown {
  virtual HRESULT GetClassID(CLSID* pClassID) = 0;
};

// Save writes the ".lnk" file; Load reads one (from this layer or from Windows).
struct IPersistFile : IPersist {
  virtual HRESULT IsDirty() = 0;
  virtual HRESULT Load(LPCOLESTR pszFileName, DWORD dwMode) = 0;
  virtual HRESULT Save(LPCOLESTR pszFileName, BOOL fRemember) = 0;
  virtual HRESULT SaveCompleted(LPCOLESTR pszFileName) = 0;
  virtual HRESULT GetCurFile(LPOLESTR* ppszFileName) = 0;
};

extern const CLSID CLSID_ShellLink;
extern const IID IID_IShellLinkA;
#define IID_IShellLink IID_IShellLinkA
extern const IID IID_IPersist;
extern const IID IID_IPersistFile;

namespace platform {

// The home folder under which the special folders lie (a Linux path). Empty: $HOME, with the
// XDG variables honoured. Tests point it at a folder of their own; the XDG variables are then
// ignored, so nothing lands outside it.
void SetHomeFolder(const std::string& linuxPath);
std::string HomeFolder();  // what SetHomeFolder set, or empty

// The Linux path of a special folder (not created); empty when it has no counterpart here.
std::string SpecialFolderLinuxPath(int csidl);

}  // namespace platform
