/*
 * Builds the paths of the program's folder tree and creates, deletes and registers folders.
 * GetSpecialPath joins the cached program folder, a market prefix for the block kinds and a name
 * from a table indexed by kind, then creates the folder if needed. The three cached folders share
 * one lock, which is not recursive, so a function holding it must not call another that takes it.
 * The registered folders live in a separate map keyed by id.
 */
#include "foundation/ProgramPaths.h"

#include <cstring>
#include <mutex>

namespace {

// The caches are filled on first use from any thread; the lock keeps a worker's first call from
// racing the UI thread's.
std::mutex g_cacheLock;
// An empty string means "not computed yet", so clearing a cache makes the next call fill it again.
CString g_programDir;
CString g_exeDir;
CString g_infoDataDir;

// Indexed by the SpecialFolder numbers, so the order must not change. The null entry is kind 11,
// which GetSpecialPath answers before it reaches the table.
const char* const kFolderOfKind[] = {
    "Block\\",         "SaveDrawInfo\\",    "SaveGridInfo\\",    "SavePageInfo\\", "Setting\\",
    "SelfDir\\",       "SelfMenu\\",        "SelfTemp\\",        "DownloadDataTemp\\",
    "Default\\",       "InfoData\\",        nullptr,             "QQBasePath\\",   "Memo\\",
    "FinancialData\\", "html\\",            "Keyboard\\",        "UserDefineIndex\\",
    "FenshiDat\\",     "InitDat\\",         "XiaDan\\",          "修改数据\\",     "板块指数\\",
    "ExternDll\\",     "SplitDir\\",        "SplitRestoreDir\\", "SplitSetting\\", "Block\\",
    "Face\\",
};

// Keeps everything up to and including the last backslash: "C:\App\bin\x.exe" gives "C:\App\bin\".
CString FolderOfModule() {
  char name[MAX_PATH + 1] = {0};
  GetModuleFileName(NULL, name, MAX_PATH);
  CString dir(name);
  int slash = dir.ReverseFind('\\');
  if (slash >= 0) dir = dir.Left(slash + 1);
  return dir;
}

BOOL PathExists(LPCSTR path) { return GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES; }

CString InfoDataFolder() {
  std::lock_guard<std::mutex> lock(g_cacheLock);
  if (!g_infoDataDir.IsEmpty()) return g_infoDataDir;
  CWinApp* app = AfxGetApp();
  // Without an application object nothing is cached, so a later call can still read the profile.
  if (!app) return CString();
  g_infoDataDir = app->GetProfileString("数据读取路径", "当前缺省资讯数据路径", "wsat");
  // Callers append names directly, so a backslash is ensured: the default "wsat" becomes "wsat\".
  if (g_infoDataDir.IsEmpty() || g_infoDataDir[g_infoDataDir.GetLength() - 1] != '\\')
    g_infoDataDir += '\\';
  return g_infoDataDir;
}

}  // namespace

CString GetProgramDir() {
  std::lock_guard<std::mutex> lock(g_cacheLock);
  if (g_programDir.IsEmpty()) g_programDir = FolderOfModule();
  return g_programDir;
}

void GetProgramDir(CString& out) { out = GetProgramDir(); }

BOOL InitProgramDir() { return GetProgramDir().IsEmpty(); }

CString GetExeDir() {
  std::lock_guard<std::mutex> lock(g_cacheLock);
  if (g_exeDir.IsEmpty()) g_exeDir = FolderOfModule();
  return g_exeDir;
}

// Null or an empty text makes the next GetProgramDir compute the module's folder again. The text
// is stored as given and must end with a backslash, since folder names are appended to it
// directly.
BOOL SetProgramDir(LPCSTR dir) {
  std::lock_guard<std::mutex> lock(g_cacheLock);
  g_programDir = dir ? dir : "";
  return TRUE;
}

void ResetProgramDirCaches(LPCSTR folder) {
  std::lock_guard<std::mutex> lock(g_cacheLock);
  g_programDir = folder ? folder : "";
  g_exeDir = folder ? folder : "";
  g_infoDataDir.Empty();
}

CString GetBlockFolderPrefix(int marketType) {
  // The mask is needed because of the sign: 0x8100 is negative as a SHORT and shifts to -8, whose
  // low four bits are 8, giving "WH". 0x1234 gives 1, "HQ".
  switch (((int)(SHORT)marketType >> 12) & 0xF) {  // sign-extended top nibble
    case 0x1: return "HQ";
    case 0x2: return "GG";
    case 0x4: return "QH";
    case 0x8: return "WH";
    default: return "";
  }
}

// An unknown kind falls back to "Default\". The prefix joins the folder name without a separator:
// kind 0 with market 0x2000 under "C:\App\" gives "C:\App\GGBlock\".
CString GetSpecialPath(int kind, int marketType) {
  if (kind == SF_INFODATA_PROFILE) return InfoDataFolder();
  const int kinds = (int)(sizeof kFolderOfKind / sizeof kFolderOfKind[0]);
  const char* folder = (kind >= 0 && kind < kinds) ? kFolderOfKind[kind] : "Default\\";
  CString path = GetProgramDir();
  if (kind == SF_BLOCK || kind == SF_BLOCK2) path += GetBlockFolderPrefix(marketType);
  path += folder;
  // Single level: a missing parent leaves it uncreated and the caller's file call fails instead.
  if (!PathExists(path)) CreateDirectory(path, NULL);
  // Added after the folder was created, so that no folder with the file's name appears.
  if (kind == SF_USERDEFINEINDEX_FILE) path += "UserDefineIndex.dat";
  return path;
}

void GetSpecialPath(CString& out, int kind, int marketType) { out = GetSpecialPath(kind, marketType); }

CString GetSpecialPathOfMarket(int kind, const WORD* marketType) {
  if (!marketType) return CString();
  // The cast makes a kind of 0xFF into -1, which GetSpecialPath maps to the default folder.
  return GetSpecialPath((signed char)kind, *marketType);
}

BOOL CreatePathFolders(LPCSTR path, BOOL createAll) {
  if (!path) return FALSE;
  if (PathExists(path)) return TRUE;
  if (!createAll) {
    CreateDirectory(path, NULL);
    return TRUE;
  }
  CString rest(path);
  CString prefix;
  bool rooted = !rest.IsEmpty() && rest[0] == '\\';
  int start = 0;
  // Grows prefix by one level per round and creates what is missing: "C:\a\b" is tried as "C:",
  // "C:\a" and "C:\a\b". Empty pieces from doubled or trailing backslashes are skipped. Levels
  // created before a failure remain.
  while (start <= rest.GetLength()) {
    int slash = rest.Find('\\', start);
    CString piece = slash < 0 ? rest.Mid(start) : rest.Mid(start, slash - start);
    if (!piece.IsEmpty()) {
      if (prefix.IsEmpty())
        prefix = rooted ? "\\" + piece : piece;
      else
        prefix += "\\" + piece;
      if (!PathExists(prefix) && !CreateDirectory(prefix, NULL)) return FALSE;
    }
    if (slash < 0) break;
    start = slash + 1;
  }
  return TRUE;
}

BOOL CreatePathFoldersAlt(LPCSTR path, BOOL createAll) { return CreatePathFolders(path, createAll); }

BOOL DeleteFolderTree(LPCSTR path) {
  if (!path || !*path) return FALSE;
  // A path that is already gone counts as deleted.
  if (!PathExists(path)) return TRUE;
  CString folder(path);
  folder.Replace('/', '\\');
  folder.TrimRight('\\');
  DWORD attrs = GetFileAttributes(folder);
  if (!(attrs & FILE_ATTRIBUTE_DIRECTORY)) return DeleteFile(folder);
  folder += '\\';
  WIN32_FIND_DATA fd;
  HANDLE find = FindFirstFile(folder + "*.*", &fd);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      // Following these two entries would recurse into the same folder or its parent.
      if (!std::strcmp(fd.cFileName, ".") || !std::strcmp(fd.cFileName, "..")) continue;
      CString entry = folder + fd.cFileName;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        DeleteFolderTree(entry);
      else if (!DeleteFile(entry))
        break;
    } while (FindNextFile(find, &fd));
    // Must come before RemoveDirectory, because an open search handle keeps the folder in use.
    FindClose(find);
  }
  folder.TrimRight('\\');
  return RemoveDirectory(folder);
}

// Only the name between the last separator and the last dot is cut; the other parts are put back
// unchanged. "C:\data\a?b.txt" becomes "C:\data\a.txt".
BOOL SanitizeFileName(CString& path) {
  // Drive, folder, name and extension, as the CRT splits a path.
  CString drive, dir, name, ext;
  CString rest = path;
  if (rest.GetLength() >= 2 && rest[1] == ':') {
    drive = rest.Left(2);
    rest = rest.Mid(2);
  }
  int slash = -1;
  for (int i = 0; i < rest.GetLength(); ++i)
    if (rest[i] == '\\' || rest[i] == '/') slash = i;
  dir = rest.Left(slash + 1);
  rest = rest.Mid(slash + 1);
  int dot = rest.ReverseFind('.');
  if (dot >= 0) {
    ext = rest.Mid(dot);
    name = rest.Left(dot);
  } else {
    name = rest;
  }
  int cut = name.FindOneOf("/\\:*?\"<>|");
  if (cut >= 0) name = name.Left(cut);
  path.Format("%s%s%s%s", (LPCSTR)drive, (LPCSTR)dir, (LPCSTR)name, (LPCSTR)ext);
  return TRUE;
}

// The numbers are SpecialFolder kinds; a kind without a backup archive gives an empty text.
CString GetSelfBackupZipName(int kind) {
  switch (kind) {
    case 4: return "_selfSetting.zip";
    case 5: return "_selfSelfDir.zip";
    case 23: return "_selfExternDll.zip";
    case 24: return "_selfSplitDir.zip";
    case 25: return "_selfSplitRestoreDir.zip";
    case 26: return "_selfSplitSetting.zip";
    case 27: return "selfBlock.zip";
    case 28: return "_selfFace.zip";
    default: return "";
  }
}

CFolderMap& GetFolderMap() {
  // Built on the first call and never freed, so references to it stay valid until the process
  // ends.
  static CFolderMap* map = [] {
    CFolderMap* m = new CFolderMap;
    m->InitHashTable(17);
    return m;
  }();
  return *map;
}

CString GetRegisteredFolder(DWORD id) {
  FolderEntry entry;
  if (!GetFolderMap().Lookup(id, entry)) return CString();
  return entry.path;
}

FolderEntry RegisterFolderEntry(DWORD id, LPCSTR name, LPCSTR path, CFolderMap* map, LPCSTR prefix) {
  FolderEntry entry;
  // The first registration wins: for a known id the name, path and prefix passed now are ignored
  // and no folder is created.
  if (map && map->Lookup(id, entry)) return entry;
  entry.id = id;
  entry.name = name ? name : "";
  entry.path = CString(prefix ? prefix : "") + (path ? path : "");
  // The result is ignored, as the call also fails for a folder that already exists. Prefix
  // "C:\App\" and path "Sub" create "C:\App\Sub" and store "C:\App\Sub\".
  CreateDirectory(entry.path, NULL);
  entry.path += '\\';
  if (map) map->SetAt(id, entry);
  return entry;
}
