#pragma once
// The shell namespace over the Linux tree: item identifier lists (PIDLs), the desktop folder and
// its children, the shell allocator and the system image lists.
//
// The desktop holds "我的文档" (the documents folder), "我的电脑" (a virtual folder whose only
// drive is Z:, the Linux root) and the items of the desktop folder. Every identifier the shell
// hands out is allocated with the task allocator (SHGetMalloc, CoTaskMemAlloc) and is the
// caller's to free. Names starting with '.' are hidden, as Linux file managers hide them.
#include "win32/Com.h"
#include "win32/ImageList.h"

#pragma pack(push, 1)
struct SHITEMID {
  USHORT cb;  // size of the item, this field included
  BYTE abID[1];
};
#pragma pack(pop)
struct ITEMIDLIST {
  SHITEMID mkid;
};
typedef ITEMIDLIST* LPITEMIDLIST;
typedef const ITEMIDLIST* LPCITEMIDLIST;
typedef LPITEMIDLIST PIDLIST_ABSOLUTE;
typedef LPCITEMIDLIST PCIDLIST_ABSOLUTE;
typedef LPITEMIDLIST PITEMID_CHILD;
typedef LPCITEMIDLIST PCUITEMID_CHILD;
typedef LPCITEMIDLIST PCUIDLIST_RELATIVE;

// Identifier lists; the new ones come from the task allocator.
UINT ILGetSize(LPCITEMIDLIST pidl);  // bytes of the whole list with its 2-byte terminator; 0 for NULL
LPITEMIDLIST ILGetNext(LPCITEMIDLIST pidl);  // the next item; NULL at the terminator
LPITEMIDLIST ILFindLastID(LPCITEMIDLIST pidl);
BOOL ILIsEmpty(LPCITEMIDLIST pidl);
LPITEMIDLIST ILClone(LPCITEMIDLIST pidl);
LPITEMIDLIST ILCloneFirst(LPCITEMIDLIST pidl);  // the first item alone, terminated
// The first list without its terminator followed by the second; either may be NULL.
LPITEMIDLIST ILCombine(LPCITEMIDLIST pidl1, LPCITEMIDLIST pidl2);
void ILFree(LPITEMIDLIST pidl);

struct IMalloc : IUnknown {
  virtual void* Alloc(SIZE_T cb) = 0;
  virtual void* Realloc(void* pv, SIZE_T cb) = 0;
  virtual void Free(void* pv) = 0;
  virtual SIZE_T GetSize(void* pv) = 0;
  virtual int DidAlloc(void* pv) = 0;
  virtual void HeapMinimize() = 0;
};
typedef IMalloc* LPMALLOC;
extern const IID IID_IMalloc;
// The task allocator, the one CoTaskMemAlloc and CoTaskMemFree use.
HRESULT SHGetMalloc(LPMALLOC* ppMalloc);

#define STRRET_WSTR 0x0000
#define STRRET_OFFSET 0x0001
#define STRRET_CSTR 0x0002

// A name handed back by the shell: a wide string of the task allocator (the caller frees it), an
// offset into the item identifier asked about, or 8-bit text in place.
struct STRRET {
  UINT uType;
  union {
    LPWSTR pOleStr;
    UINT uOffset;
    char cStr[MAX_PATH];
  };
};
typedef STRRET* LPSTRRET;

typedef DWORD SHCONTF;
#define SHCONTF_FOLDERS 0x0020
#define SHCONTF_NONFOLDERS 0x0040
#define SHCONTF_INCLUDEHIDDEN 0x0080

typedef DWORD SHGDNF;
#define SHGDN_NORMAL 0x0000
#define SHGDN_INFOLDER 0x0001
#define SHGDN_FOREDITING 0x1000
#define SHGDN_FORADDRESSBAR 0x4000
#define SHGDN_FORPARSING 0x8000

typedef ULONG SFGAOF;
#define SFGAO_CANCOPY 0x00000001L
#define SFGAO_CANMOVE 0x00000002L
#define SFGAO_CANLINK 0x00000004L
#define SFGAO_CANRENAME 0x00000010L
#define SFGAO_CANDELETE 0x00000020L
#define SFGAO_HASPROPSHEET 0x00000040L
#define SFGAO_DROPTARGET 0x00000100L
#define SFGAO_LINK 0x00010000L
#define SFGAO_READONLY 0x00040000L
#define SFGAO_HIDDEN 0x00080000L
#define SFGAO_FILESYSANCESTOR 0x10000000L
#define SFGAO_FOLDER 0x20000000L
#define SFGAO_FILESYSTEM 0x40000000L
#define SFGAO_HASSUBFOLDER 0x80000000L
#define SFGAO_CONTENTSMASK 0x80000000L
#define SFGAO_VALIDATE 0x01000000L

// The column a comparison sorts by is in the low 16 bits of its lParam; 0 is the name.
#define SHCIDS_COLUMNMASK 0x0000FFFFL

struct IBindCtx;
typedef IBindCtx* LPBC;

struct IEnumIDList : IUnknown {
  // Up to `celt` items, each a one-item list the caller frees. S_FALSE when fewer were left.
  virtual HRESULT Next(ULONG celt, LPITEMIDLIST* rgelt, ULONG* pceltFetched) = 0;
  virtual HRESULT Skip(ULONG celt) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumIDList** ppenum) = 0;
};
typedef IEnumIDList* LPENUMIDLIST;

struct IShellFolder : IUnknown {
  // A Windows path ("Z:\tmp\a", GBK converted to wide) into an identifier relative to this
  // folder; only the desktop parses full paths.
  virtual HRESULT ParseDisplayName(HWND hwnd, LPBC pbc, LPOLESTR pszDisplayName, ULONG* pchEaten,
                                   LPITEMIDLIST* ppidl, ULONG* pdwAttributes) = 0;
  // Fails with the Windows error of a folder that cannot be listed (gone, not readable).
  virtual HRESULT EnumObjects(HWND hwnd, SHCONTF grfFlags, IEnumIDList** ppenumIDList) = 0;
  // The folder an identifier relative to this one names (IID_IShellFolder only).
  virtual HRESULT BindToObject(PCUIDLIST_RELATIVE pidl, LPBC pbc, REFIID riid, void** ppv) = 0;
  virtual HRESULT BindToStorage(PCUIDLIST_RELATIVE pidl, LPBC pbc, REFIID riid, void** ppv) = 0;
  // The order of two identifiers relative to this folder in the low 16 bits of a success code:
  // special folders first, then folders before files, then names as people sort them.
  virtual HRESULT CompareIDs(LPARAM lParam, PCUIDLIST_RELATIVE pidl1, PCUIDLIST_RELATIVE pidl2) = 0;
  virtual HRESULT CreateViewObject(HWND hwndOwner, REFIID riid, void** ppv) = 0;
  // The attributes asked for in *rgfInOut that every item given has.
  virtual HRESULT GetAttributesOf(UINT cidl, PCUITEMID_CHILD* apidl, SFGAOF* rgfInOut) = 0;
  virtual HRESULT GetUIObjectOf(HWND hwndOwner, UINT cidl, PCUITEMID_CHILD* apidl, REFIID riid, UINT* rgfReserved,
                                void** ppv) = 0;
  virtual HRESULT GetDisplayNameOf(PCUITEMID_CHILD pidl, SHGDNF uFlags, STRRET* pName) = 0;
  virtual HRESULT SetNameOf(HWND hwnd, PCUITEMID_CHILD pidl, LPCOLESTR pszName, SHGDNF uFlags,
                            LPITEMIDLIST* ppidlOut) = 0;
};
typedef IShellFolder* LPSHELLFOLDER;
extern const IID IID_IShellFolder;
extern const IID IID_IEnumIDList;
extern const CLSID CLSID_MyComputer;
extern const CLSID CLSID_MyDocuments;

HRESULT SHGetDesktopFolder(IShellFolder** ppshf);
// The Windows path of a file-system item (GBK, at most MAX_PATH with the terminator); FALSE for a
// virtual one such as "我的电脑".
BOOL SHGetPathFromIDListA(PCIDLIST_ABSOLUTE pidl, LPSTR pszPath);
#define SHGetPathFromIDList SHGetPathFromIDListA
#define CSIDL_DRIVES 0x0011
// CSIDL_DESKTOP, CSIDL_DRIVES, CSIDL_PERSONAL, or any folder SHGetFolderPath knows.
HRESULT SHGetSpecialFolderLocation(HWND hwnd, int csidl, LPITEMIDLIST* ppidl);

struct SHFILEINFOA {
  HICON hIcon;
  int iIcon;
  DWORD dwAttributes;
  CHAR szDisplayName[MAX_PATH];
  CHAR szTypeName[80];
};
typedef SHFILEINFOA SHFILEINFO;

#define SHGFI_LARGEICON 0x000000000
#define SHGFI_SMALLICON 0x000000001
#define SHGFI_OPENICON 0x000000002
#define SHGFI_PIDL 0x000000008
#define SHGFI_USEFILEATTRIBUTES 0x000000010
#define SHGFI_ICON 0x000000100
#define SHGFI_DISPLAYNAME 0x000000200
#define SHGFI_TYPENAME 0x000000400
#define SHGFI_ATTRIBUTES 0x000000800
#define SHGFI_SYSICONINDEX 0x000004000

// Facts about a path (or, with SHGFI_PIDL, an absolute identifier): with SHGFI_SYSICONINDEX the
// result is the system image list (small or large) and iIcon the item's index in it; otherwise
// nonzero on success. A path must exist unless SHGFI_USEFILEATTRIBUTES takes dwFileAttributes in
// its place. Programs ask for the image list with the root of the system drive ("C:\"), which on
// this system is not a drive: the root of any drive letter answers with the lists.
DWORD_PTR SHGetFileInfoA(LPCSTR pszPath, DWORD dwFileAttributes, SHFILEINFOA* psfi, UINT cbFileInfo, UINT uFlags);
#define SHGetFileInfo SHGetFileInfoA

namespace platform {

// Shell folder and enumerator objects alive now, and blocks of the task allocator not yet freed:
// tests check that a caller released what the shell handed it.
long LiveShellObjects();
long TaskMemoryBlocksInUse();

}  // namespace platform
