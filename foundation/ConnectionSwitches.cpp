/*
 * Reads and writes small settings that live in ini files and in the current user's registry. The
 * switches share one section and one path helper; the proxy and dialling readers open registry
 * keys, log the step that failed and return FALSE. A proxy read goes from the enable flag to the
 * server text and then through ParseProxyServerText, which also works alone. The ini paths are
 * built from the settings folder or from the folder and file names the caller passes.
 */
#include "foundation/ConnectionSwitches.h"

#include <cstdlib>
#include <memory>
#include <mutex>

#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RunLog.h"
#include "foundation/TextCodec.h"

namespace {

const char kSiteSection[] = "行情站点信息";
const char kInternetSettings[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
const REGSAM kKeyAccess = 0x2003F;

CString CommunicationIni() { return GetSpecialPath(SF_SETTING) + "Communication.ini"; }

// The fallback passed is 0 and just the value 1 counts as on, so a missing key or any other number
// reads as off.
BOOL ReadSwitch(LPCSTR key) {
  return ReadProfileIntDefault(kSiteSection, key, 0, CommunicationIni()) == 1;
}

BOOL WriteSwitch(LPCSTR key, BOOL on) {
  // Any nonzero value is written as "1", the one number ReadSwitch takes for on.
  return WritePrivateProfileString(kSiteSection, key, on ? "1" : "0", CommunicationIni());
}

void Report(int line, LPCSTR text) {
  WriteErrorReport(RUNLOG_MODULE_BASE, "ConnectionSwitches.cpp", line, text);
}

// Closes the key on every way out.
struct RegKey {
  HKEY h = NULL;
  ~RegKey() {
    if (h) RegCloseKey(h);
  }
};

bool QueryDword(HKEY key, LPCSTR name, DWORD& value) {
  DWORD size = sizeof value, type = 0;
  return RegQueryValueEx(key, name, NULL, &type, (LPBYTE)&value, &size) == ERROR_SUCCESS;
}

// Reads a text value in two steps, size then text. 0 ok, 1 query failed, 2 no memory.
int QueryText(HKEY key, LPCSTR name, CString& text) {
  DWORD size = 0, type = 0;
  if (RegQueryValueEx(key, name, NULL, &type, NULL, &size) != ERROR_SUCCESS) return 1;
  // The buffer is zeroed and one byte longer than the stored size, because a registry text may
  // lack its terminator. A value that grows between the two queries makes the second one fail,
  // which gives 1.
  std::unique_ptr<char[]> buf(new (std::nothrow) char[size + 1]());
  if (!buf) return 2;
  if (RegQueryValueEx(key, name, NULL, &type, (LPBYTE)buf.get(), &size) != ERROR_SUCCESS) return 1;
  text = buf.get();
  return 0;
}

BOOL ReadProxyOf(HKEY key, IEProxyInfo& proxy, int protocol) {
  CString server;
  switch (QueryText(key, "ProxyServer", server)) {
    case 1: Report(__LINE__, "RegQueryValueEx regedit HKEY_CURRENT_USER - ProxyServer error"); return FALSE;
    case 2: Report(__LINE__, "Memory malloc error"); return FALSE;
  }
  return ParseProxyServerText(server, protocol, proxy);
}

}  // namespace

// With "http=proxy:8080;ftp=other:21" and PROXY_HTTP the first entry is chosen, "http=" is cut off
// and "proxy:8080" splits into host "proxy" and port 8080. The record is written after the last
// check, so FALSE leaves it as it was.
BOOL ParseProxyServerText(LPCSTR server, int protocol, IEProxyInfo& proxy) {
  CStringArray entries;
  SplitStringByText(server, ";", entries);
  CString chosen;
  if (entries.GetSize() > 1) {
    const char* word = protocol == PROXY_HTTP ? "http" : "sockets";
    for (int i = 0; i < entries.GetSize(); ++i)
      if (entries[i].Find(word) >= 0) {
        chosen = entries[i];
        break;
      }
  } else if (entries.GetSize() == 1) {
    // A lone entry is taken for whichever protocol was asked, since "host:port" names none.
    chosen = entries[0];
  }
  if (chosen.IsEmpty()) return FALSE;
  int eq = chosen.Find('=');
  if (eq >= 0) chosen = chosen.Mid(eq + 1);
  CStringArray parts;
  if (SplitStringByText(chosen, ":", parts) != 2) return FALSE;
  proxy.nKind = protocol;
  proxy.strHost = parts[0];
  proxy.nPort = (WORD)std::atoi(parts[1]);
  return TRUE;
}

BOOL IsAutoReconnect() { return ReadSwitch("断线自动重连"); }
BOOL IsReconnectToBackup() { return ReadSwitch("重连使用备分站点"); }
BOOL IsUseIEProxy() { return ReadSwitch("使用IE网络设置"); }
BOOL IsAutoSelectSite() { return ReadSwitch("自动选择站点"); }
BOOL SetAutoReconnect(BOOL on) { return WriteSwitch("断线自动重连", on); }
BOOL SetReconnectToBackup(BOOL on) { return WriteSwitch("重连使用备分站点", on); }
BOOL SetUseIEProxy(BOOL on) { return WriteSwitch("使用IE网络设置", on); }
BOOL SetAutoSelectSite(BOOL on) { return WriteSwitch("自动选择站点", on); }

// A proxy that is switched off returns FALSE without a log entry; a key or value that cannot be
// read is logged first.
BOOL ReadIEProxySettings(IEProxyInfo& proxy, int protocol) {
  DWORD enabled = 0;
  {
    // The inner scope closes this key before the calls at the end open it again for themselves.
    RegKey key;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kInternetSettings, 0, kKeyAccess, &key.h) != ERROR_SUCCESS) {
      Report(__LINE__, "open regedit HKEY_CURRENT_USER error");
      return FALSE;
    }
    if (!QueryDword(key.h, "ProxyEnable", enabled)) {
      Report(__LINE__, "RegQueryValueEx regedit HKEY_CURRENT_USER - ProxyEnable error");
      return FALSE;
    }
    if (!enabled) return FALSE;
    if (protocol != PROXY_ANY) return ReadProxyOf(key.h, proxy, protocol);
  }
  // Reached for PROXY_ANY. HTTP is tried first and SOCKS when that fails; both calls name a
  // protocol, so the recursion is one level deep.
  return ReadIEProxySettings(proxy, PROXY_HTTP) || ReadIEProxySettings(proxy, PROXY_SOCKS);
}

// The name is emptied first and set last, so it stays empty on FALSE. noNetAutodial may already
// have been overwritten when a later step fails.
BOOL ReadIEAutodialSettings(DWORD& noNetAutodial, CString& connectionName) {
  connectionName.Empty();
  RegKey key;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kInternetSettings, 0, kKeyAccess, &key.h) != ERROR_SUCCESS) {
    Report(__LINE__, "open regedit HKEY_CURRENT_USER error");
    return FALSE;
  }
  DWORD enabled = 0;
  if (!QueryDword(key.h, "EnableAutodial", enabled)) {
    Report(__LINE__, "RegQueryValueEx regedit HKEY_CURRENT_USER - ProxyEnable error");
    return FALSE;
  }
  if (!enabled) return FALSE;
  if (!QueryDword(key.h, "NoNetAutodial", noNetAutodial)) {
    Report(__LINE__, "RegQueryValueEx regedit HKEY_CURRENT_USER - ProxyEnable error");
    return FALSE;
  }
  RegKey remote;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, "RemoteAccess", 0, kKeyAccess, &remote.h) != ERROR_SUCCESS) {
    Report(__LINE__, "open regedit RemoteAccess error");
    return FALSE;
  }
  CString name;
  switch (QueryText(remote.h, "InternetProfile", name)) {
    case 1: Report(__LINE__, "RegQueryValueEx regedit HKEY_CURRENT_USER - InternetProfile error"); return FALSE;
    case 2: Report(__LINE__, "Memory malloc error"); return FALSE;
  }
  connectionName = name;
  return TRUE;
}

// The path is built on the first call and kept for the life of the process, so a later change of
// the settings folder does not reach it. call_once lets threads race to the first call.
CString GetAdvanceFileCfgPath() {
  static std::once_flag once;
  static CString* path;
  std::call_once(once, [] { path = new CString(GetSpecialPath(SF_SETTING) + "AdvanceFile.cfg"); });
  return *path;
}

// The data file's full path serves as the section name, so one cfg file can hold the records of
// many data files. ReadFlagRecord16 must be given the same folder and names to find the record
// again; null names count as empty.
BOOL WriteFlagRecord16(const BYTE* record16, LPCSTR folder, LPCSTR dataFile, LPCSTR cfgFile) {
  if (!record16) return FALSE;
  CString dir(folder ? folder : "");
  return WriteProfileBinary(dir + (dataFile ? dataFile : ""), "1", record16, 16,
                            dir + (cfgFile ? cfgFile : ""));
}

int ReadFlagRecord16(BYTE* record16, LPCSTR folder, LPCSTR dataFile, LPCSTR cfgFile) {
  if (!record16) return 0;
  CString dir(folder ? folder : "");
  CString dataPath = dir + (dataFile ? dataFile : "");
  CString cfgPath = dir + (cfgFile ? cfgFile : "");
  if (GetFileAttributes(dataPath) == INVALID_FILE_ATTRIBUTES) {
    // A null key name deletes the whole section, so a record does not outlive its data file.
    WritePrivateProfileString(dataPath, NULL, NULL, cfgPath);
    return 0;
  }
  return ReadProfileBinary(dataPath, "1", record16, 16, cfgPath);
}

// Gives the number of sections kept. The list is cleared first, so nothing from an earlier call
// remains.
int ReadInfoTreeItems(CStringArray& sections) {
  sections.RemoveAll();
  CStringArray all;
  ReadProfileSectionKeys(NULL, all, GetSpecialPath(SF_SETTING) + "InfoTree.ini");
  for (int i = 0; i < all.GetSize(); ++i)
    if (all[i].Find("网上个股资料") >= 0) sections.Add(all[i]);
  return (int)sections.GetSize();
}

// Joins the keys of the given sections in the order of the sections; a key present in two of them
// appears twice. Empty names are skipped.
int ReadInfoTreeSectionKeys(const CStringArray& sections, CStringArray& keys) {
  keys.RemoveAll();
  CString ini = GetSpecialPath(SF_SETTING) + "InfoTree.ini";
  for (int i = 0; i < sections.GetSize(); ++i) {
    if (sections[i].IsEmpty()) continue;
    CStringArray some;
    ReadProfileSectionKeys(sections[i], some, ini);
    keys.Append(some);
  }
  return (int)keys.GetSize();
}

BOOL HasInfoTreeItems() {
  CStringArray sections, keys;
  // The order matters: the first call fills the sections that the second one reads, and && skips
  // the second when there are none.
  return ReadInfoTreeItems(sections) > 0 && ReadInfoTreeSectionKeys(sections, keys) > 0;
}
