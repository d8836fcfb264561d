/*
 * Turns a server name, a key and an entry of a settings file into a remote path and a local folder
 * for information content. Both resolvers first settle server and key, then split the entry at
 * ";": lists take its first part, files its second, and either can hand out the third. The current
 * server name is shared state behind one mutex; it is chosen on first use, and the market words
 * and calls without a server argument depend on it. Links pack the resolvers' text arguments into
 * one string and take them apart again.
 */
#include "foundation/InfoPaths.h"

#include <cstring>
#include <mutex>

#include "foundation/FileRoutines.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "foundation/TextCodec.h"
#include "win32/Paths.h"

namespace {

const char kCommunicationIni[] = "Communication.ini";
const char kInfoPathIni[] = "infopath.ini";
const char kProviderSection[] = "资讯商配置";

// The chosen server is read by the user-interface thread and reset by the configuration worker.
std::mutex g_serverLock;
// Empty means that no choice has been made yet; storing an empty name makes the next
// GetCurrentInfoServer choose again.
CString g_currentServer;

CString SettingPath(LPCSTR name) { return GetSpecialPath(SF_SETTING) + name; }

// The result serves as the key below the provider section, so the information server is remembered
// separately for each quote server.
CString QuoteServerName() {
  return ReadProfileStringCopy("行情站点信息", "Socket/Http/Https_Cur_Server", "",
                               SettingPath(kCommunicationIni));
}

CString AppProfileString(LPCSTR section, LPCSTR key) {
  CWinApp* app = AfxGetApp();
  return app ? app->GetProfileString(section, key, "") : CString();
}

void AppProfileWrite(LPCSTR section, LPCSTR key, LPCSTR value) {
  // Without an application object the write is dropped, just as a read then gives an empty text.
  if (CWinApp* app = AfxGetApp()) app->WriteProfileString(section, key, value);
}

// The six code characters without padding.
CString CodeText(const CodeInfo* code) {
  // The length stops at the field's width, so a code that fills the field without a zero is not
  // read past its end.
  CString text(code->szCode, (int)strnlen(code->szCode, sizeof code->szCode));
  text.Trim(" ");
  return text;
}

// The last component of a path, either separator.
CString LastComponent(const CString& path) {
  return path.Mid((int)platform::FileNameOffset((LPCSTR)path));
}

CString MakeFolder(const CString& folder) {
  CreatePathFolders(folder, TRUE);
  return folder;
}

// Server and path key for a resolution; false when either is missing.
bool PickServerAndKey(const CodeInfo* code, LPCSTR keyTemplate, LPCSTR server, LPCSTR pathKey,
                      CString& serverName, CString& key) {
  // A given server wins over the current one, and a given key over the template. The template
  // needs a code for its market word, so with neither key nor code the result is false.
  serverName = server && *server ? CString(server) : GetCurrentInfoServer();
  if (serverName.IsEmpty()) return false;
  key = pathKey ? pathKey : "";
  if (key.IsEmpty() && code)
    key = FormatOneString(keyTemplate, GetInfoSourceName(code->wMarketType));
  // Server and key name a folder below the information folder; texts from a server never leave it.
  return !key.IsEmpty() && IsSafeRelativeName(serverName) && IsSafeRelativeName(key);
}

// Reads the path entry; a missing one is written empty so the file shows what is wanted. A menu
// entry's request names its entry key as the server and its section as the key, so the entry as
// the menu holds it (section server, key) answers too.
bool ReadPathEntry(const CString& serverName, const CString& key, LPCSTR pathFile,
                   CString& value) {
  CString file = SettingPath(pathFile);
  // The order asked for is tried first, then server and key swapped. Only when both fail is the
  // empty entry written, in the order asked for.
  if (!ReadProfileString(serverName, key, value, file)) {
    if (ReadProfileString(key, serverName, value, file)) return true;
    WriteProfileStringValue(serverName, key, "", file);
    return false;
  }
  return true;
}

}  // namespace

CString FormatOneString(LPCSTR format, LPCSTR argument) {
  CString text = format ? format : "";
  // The inserted argument is not scanned again: "a%sb%s" with "X" gives "aXb%s". A null argument
  // just removes the mark, and a text without one comes back unchanged.
  int at = text.Find("%s");
  if (at >= 0) text = text.Left(at) + (argument ? argument : "") + text.Mid(at + 2);
  return text;
}

CString GetCurrentInfoServer() {
  {
    // The lock ends with this block. SaveInfoServerSelection below takes the same mutex, which is
    // not recursive, so holding it any longer would deadlock.
    std::lock_guard<std::mutex> guard(g_serverLock);
    if (!g_currentServer.IsEmpty()) return g_currentServer;
  }
  CString quoteServer = QuoteServerName();
  CString stored = AppProfileString(kProviderSection, quoteServer);
  CStringArray sections;
  ReadProfileSectionKeys(nullptr, sections, SettingPath(kInfoPathIni));
  if (!stored.IsEmpty()) {
    // Made current without a write, since the profile already holds it; the check against the
    // sections may still replace it.
    SaveInfoServerSelection(stored, FALSE);
    bool listed = false;
    for (int i = 0; i < sections.GetSize(); ++i)
      if (sections[i].CompareNoCase(stored) == 0) listed = true;
    // A remembered name that is not among the sections gives way to the first section, in the
    // profile too. When the file has no sections at all, the remembered name stays current.
    if (!listed && sections.GetSize() > 0) SaveInfoServerSelection(sections[0], TRUE);
  } else if (sections.GetSize() > 0) {
    SaveInfoServerSelection(sections[0], TRUE);
  }
  std::lock_guard<std::mutex> guard(g_serverLock);
  return g_currentServer;
}

void SaveInfoServerSelection(LPCSTR name, BOOL store) {
  {
    std::lock_guard<std::mutex> guard(g_serverLock);
    g_currentServer = name ? name : "";
  }
  // Written after the lock is released, under the quote server in use at this moment.
  if (store) AppProfileWrite(kProviderSection, QuoteServerName(), name ? name : "");
}

// Splits the type by masks; the low four bits count for one server's names only. 0x1103 gives
// category 0x1000, market 0x1100 and kind 3: "上证债券" under that server, "上证" under the others.
CString GetInfoSourceName(WORD marketType) {
  const int category = marketType & 0xF000;
  const int market = marketType & 0xFFF0;
  const int kind = marketType & 0x000F;
  const bool byKind = GetCurrentInfoServer() == "巨潮资讯";
  if (category == 0x2000) return "港股";
  if (market == 0x1100) {
    if (byKind && kind == 3) return "上证债券";
    if (byKind && kind == 10) return "上证权证";
    if (byKind && kind == 4) return "上证基金";
    return "上证";
  }
  if (market == 0x1200) {
    if (byKind && kind == 3) return "深证债券";
    if (byKind && kind == 10) return "深证权证";
    if (byKind && kind == 4) return "上证基金";  // the provider files Shenzhen funds under this word
    return "深证";
  }
  // Has to follow the 0x1100 and 0x1200 tests: both markets share this category and would
  // otherwise get the general word.
  if (category == 0x1000) return "股票";
  if (category == 0x4000) return "期货";
  if (category == 0x8000) return "外汇";
  if (category == 0x5000) return "外盘";
  return "未知";
}

CString FillCodeUrl(LPCSTR urlTemplate, const CodeInfo* code) {
  CString url = urlTemplate ? urlTemplate : "";
  if (!code) return url;
  // Lets marks of any case match and also turns "%S" into the "%s" the resolvers look for. It
  // comes before the code is inserted, so letters in the code keep their case.
  url.MakeLower();
  const int market = code->wMarketType & 0xFFF0;
  const int category = code->wMarketType & 0xF000;
  LPCSTR exchange = "";
  if (market == 0x1100) exchange = "shase";
  else if (market == 0x1200) exchange = "sznse";
  else if (category == 0x4000) exchange = "future";
  else if (category == 0x8000) exchange = "exchange";
  // For a market outside the four cases the exchange is empty and the mark simply disappears.
  url.Replace("$jys", exchange);
  url.Replace("$code", CodeText(code));
  return url;
}

BOOL ResolveInfoPath(const CodeInfo* code, LPCSTR keyTemplate, CString* remotePath,
                     CString* localFolder, LPCSTR server, LPCSTR pathKey, LPCSTR pathFile,
                     CString* extra) {
  CString serverName, key;
  if (!PickServerAndKey(code, keyTemplate, server, pathKey, serverName, key)) return FALSE;
  // The path file is needed only for values from the entry; a caller that wants just the local
  // folder gets by with server and key.
  if (remotePath || extra) {
    CString value;
    if (!pathFile || !*pathFile || !ReadPathEntry(serverName, key, pathFile, value)) return FALSE;
    CStringArray parts;
    if (SplitStringByText(value, ";", parts) < 1) return FALSE;
    if (remotePath) {
      *remotePath = FillCodeUrl(parts[0], code);
      // A template can take the code at "$code" or at "%s"; the first is already filled here, the
      // second is filled now.
      if (code && remotePath->Find("%s") >= 0) *remotePath = FormatOneString(*remotePath, CodeText(code));
    }
    // With fewer than three parts the caller's text stays as it was.
    if (extra && parts.GetSize() >= 3) *extra = parts[2];
  }
  if (localFolder)
    *localFolder = MakeFolder(GetSpecialPath(SF_INFODATA) + serverName + "\\" + key + "\\");
  return TRUE;
}

BOOL ResolveInfoFilePath(const CodeInfo* code, const InfoItem* item, LPCSTR keyTemplate,
                         CString* remotePath, CString* localFolder, LPCSTR server, LPCSTR pathKey,
                         LPCSTR pathFile, CString* extra) {
  CString serverName, key;
  if (!PickServerAndKey(code, keyTemplate, server, pathKey, serverName, key)) return FALSE;
  const bool namedFile = pathFile && *pathFile;
  if (remotePath || extra) {
    // Stands in for the entry when there is no path file: the second part becomes the item's file
    // name and the third gives "html".
    CString value = "%s;%s;html";
    if (namedFile && !ReadPathEntry(serverName, key, pathFile, value)) return FALSE;
    CStringArray parts;
    if (SplitStringByText(value, ";", parts) < 2) return FALSE;
    if (remotePath) {
      *remotePath = FillCodeUrl(parts[1], code);
      if (item && remotePath->Find("%s") >= 0) {
        // With a path file only the last component is inserted, "b.txt" for "a\b.txt", because the
        // template supplies the rest; without one the whole name is the remote path. It goes in
        // after the lower-casing and keeps its case.
        CString name(item->szFileName, (int)strnlen(item->szFileName, sizeof item->szFileName));
        *remotePath = FormatOneString(*remotePath, namedFile ? LastComponent(name) : name);
      }
    }
    if (extra && parts.GetSize() >= 3) *extra = parts[2];
  }
  if (localFolder)
    *localFolder = MakeFolder(GetSpecialPath(SF_INFODATA) + serverName + "\\" + key + "\\");
  return TRUE;
}

CString BuildInfoLink(LPCSTR part0, LPCSTR part1, LPCSTR part2, LPCSTR part3) {
  // "a", "", null and "b" give "a; ; ;b"; ParseInfoLink trims the blanks back to empty parts. A
  // part must not contain ";" itself, or the later ones would shift.
  auto part = [](LPCSTR text) { return CString(text && *text ? text : " "); };
  return part(part0) + ";" + part(part1) + ";" + part(part2) + ";" + part(part3);
}

void ParseInfoLink(LPCSTR link, CString& part0, CString& part1, CString& part2, CString& part3) {
  CStringArray parts;
  // Split before the outputs are written, so the link may point into one of them.
  SplitStringByText(link ? link : "", ";", parts);
  CString* out[4] = {&part0, &part1, &part2, &part3};
  for (int i = 0; i < 4; ++i) {
    *out[i] = i < parts.GetSize() ? parts[i] : CString();
    out[i]->Trim(" ");
  }
  // Decided by the number of parts, not by their content: a blank fourth part stays empty.
  if (parts.GetSize() < 4) part3 = kInfoPathIni;
}

CString GetUserInfoFolder() { return MakeFolder(GetSpecialPath(SF_INFODATA) + "UsrDefInfo\\"); }

CString GetSearchFolder() { return MakeFolder(GetSpecialPath(SF_INFODATA) + "Search\\"); }

CString GetFavoritesFolder(LPCSTR subFolder) {
  CString sub = subFolder && *subFolder ? subFolder : "Favorites\\";
  if (sub.Right(1) != "\\") sub += "\\";
  return MakeFolder(GetSpecialPath(SF_INFODATA) + sub);
}

BOOL IsInfoMenuEntry(LPCSTR text) {
  if (!text) return FALSE;
  const char* marks[] = {"添加主菜单", "添加资料子菜单", "_系统信息_", "$$$$$$"};
  // Only the start has to match, so more text may follow the mark.
  for (const char* mark : marks)
    if (strncmp(text, mark, strlen(mark)) == 0) return TRUE;
  return FALSE;
}
