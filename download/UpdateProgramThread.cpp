/*
 * Decides whether the program or its configuration files need an update and hands the work to a
 * separate updater executable. StartUpdateCheckThread raises the running flag and starts a thread
 * whose InitInstance makes one pass through CUpdateCheck::Run and then ends. Run fills the local
 * version into the address, downloads the version file, compares the dotted versions and checks an
 * updater's checksum before starting it. The asked flag, shared by the whole process, decides
 * whether Run reports its result aloud or stays quiet; an automatic check that finds no newer
 * program raises it.
 */
#include "download/UpdateProgramThread.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "foundation/FileRoutines.h"
#include "foundation/ProgramPaths.h"
#include "pageframe/HostRoles.h"
#include "win32/ProcessApi.h"
#include "win32/UrlMon.h"

namespace {

constexpr UINT kVersionString = 136;
constexpr UINT kExitCommand = 57665;
// The deployment's version file; an installation names its own in "FilterMenu.cfg".
const char kDefaultVersionUrl[] = "";

// Both flags are atomic because the check runs on a thread of its own while other threads may read
// them.
std::atomic<bool> g_asked{false};
std::atomic<bool> g_updateRunning{false};

CString ProgramFolder() { return GetProgramDir(); }

// A missing file, section or key gives an empty string; a value is cut at 260 characters.
CString ReadIni(LPCSTR section, LPCSTR key, const CString& file) {
  char text[261] = {};
  ::GetPrivateProfileString(section, key, "", text, sizeof text, file);
  return CString(text);
}

// The version without its description.
CString VersionPart(const CString& text) {
  const int bar = text.Find('|');
  CString part = bar >= 0 ? text.Left(bar) : text;
  return part.Trim();
}

std::vector<long> Numbers(const CString& version) {
  std::vector<long> parts;
  const CString text = VersionPart(version);
  int at = 0;
  while (at <= text.GetLength() && !text.IsEmpty()) {
    const int dot = text.Find('.', at);
    const CString part = dot < 0 ? text.Mid(at) : text.Mid(at, dot - at);
    parts.push_back(atol(part));
    if (dot < 0) break;
    at = dot + 1;
  }
  return parts;
}

}  // namespace

int CompareVersions(const CString& local, const CString& server) {
  const std::vector<long> a = Numbers(local), b = Numbers(server);
  for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    // The shorter version is padded with zeros, so "1.2" equals "1.2.0" and a version file without
    // a version compares like 0.
    const long x = i < a.size() ? a[i] : 0, y = i < b.size() ? b[i] : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

CString FileChecksum(const CString& path) {
  std::vector<BYTE> data;
  if (!ReadWholeFile(path, data)) return CString();
  CString text;
  text.Format("%08X", (unsigned)CrcUpdate(0, data.data(), data.size()));
  return text;
}

BOOL CUpdateCheck::IsAsked() { return g_asked.load(); }
void CUpdateCheck::SetAsked(BOOL asked) { g_asked = asked != FALSE; }

CString CUpdateCheck::LocalVersion() {
  CString version;
  if (!version.LoadString(kVersionString)) version.Empty();
  return version;
}

int CUpdateCheck::Ask(LPCSTR text, UINT type) { return ::MessageBox(nullptr, text, "提示", type); }

BOOL CUpdateCheck::StartProgram(const CString& path, const CString& parameters, const CString& folder, int show) {
  const HINSTANCE started = ::ShellExecute(nullptr, "open", path, parameters.IsEmpty() ? nullptr : (LPCSTR)parameters,
                                           folder.IsEmpty() ? nullptr : (LPCSTR)folder, show);
  // ShellExecute reports success by a value above 32; the result is not a real instance handle.
  return (INT_PTR)started > 32;
}

void CUpdateCheck::CloseProgram() {
  // The confirmation is cleared before the exit command is posted, or the command could be handled
  // while the question is still due.
  Host<CProgramUpdateHost>().ClearExitConfirmation();
  if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_COMMAND, kExitCommand);
}

int CUpdateCheck::Run() {
  const CString local = LocalVersion();
  char module[MAX_PATH] = {};
  ::GetModuleFileName(nullptr, module, MAX_PATH);
  const CString setting = GetSpecialPath(SF_SETTING);
  CString address = GetUpdateAddress();
  ::DeleteUrlCacheEntry(address);
  address.Replace("#LocVersion#", local);
  // The automatic check passes silently over what is missing; the user who asked is told.
  if (address.IsEmpty()) {
    if (IsAsked()) Ask(kNoUpdateAddressText, MB_OK | MB_ICONINFORMATION);
    return 1;
  }
  const CString versionFile = setting + "UpdateConfig.ini";
  // Without a callback the call blocks until the file has arrived or failed, so the calling thread
  // waits here.
  if (::URLDownloadToFile(nullptr, address, versionFile, 0, nullptr) != S_OK) {
    if (IsAsked()) Ask("无法取得新版本信息，请稍后再试。", MB_OK | MB_ICONINFORMATION);
    return 0;
  }
  const CString server = ReadIni("UPDATE", "Version", versionFile);
  const CString folder = ProgramFolder();
  if (CompareVersions(local, server) < 0) {
    if (Ask("发现新的客户端版本，是否立即更新？", MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return 1;
    // The updater runs only as the version file describes it: a program that is not the one
    // the server names is never started.
    const CString updater = folder + "AutoUpdate.exe";
    const CString expected = ReadIni("UPDATE", "AutoUpdateCRC", versionFile);
    // An empty expected value is refused first: FileChecksum gives an empty string for an
    // unreadable file, and the two would otherwise match. The case of the digits does not matter,
    // but leading zeros do.
    if (expected.IsEmpty() || FileChecksum(updater).CompareNoCase(expected) != 0) {
      Ask("升级程序校验失败，没有启动升级。", MB_OK | MB_ICONEXCLAMATION);
      return 1;
    }
    CString exe(module);
    // "C:\App\Main.exe" leaves "Main.exe"; with local version 7.07 the updater receives
    // "/Main.exe/7.07".
    exe = exe.Mid(exe.ReverseFind('\\') + 1);
    StartProgram(updater, "/" + exe + "/" + local, CString(), SW_SHOWNA);
    CloseProgram();
    return 1;
  }
  if (IsAsked()) {
    Ask("当前版本是最新版本！", MB_OK | MB_ICONINFORMATION);
    return 1;
  }
  // Set before the configuration offer, whatever its answer: a later Run that finds no newer
  // version stops at the message above, unless the flag is cleared in between.
  SetAsked(TRUE);
  char section[16] = {};
  // Only whether the section has entries matters, so a small buffer does: a longer section is
  // truncated but still returns a nonzero count.
  if (::GetPrivateProfileSection("FileConfig", section, sizeof section, versionFile) == 0) return 1;
  // New configuration files: offered, and their updater checked as the program's is.
  if (Ask("发现新的配置文件，是否立即更新？", MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return 1;
  const CString configUpdater = folder + "ConfigUpdate.exe";
  const CString expected = ReadIni("FileConfig", "ConfigUpdateCRC", versionFile);
  if (expected.IsEmpty() || FileChecksum(configUpdater).CompareNoCase(expected) != 0) {
    Ask("配置升级程序校验失败，没有启动升级。", MB_OK | MB_ICONEXCLAMATION);
    return 1;
  }
  CString workFolder = folder;
  if (workFolder.Right(1) == "\\") workFolder = workFolder.Left(workFolder.GetLength() - 1);
  StartProgram(configUpdater, CString(), workFolder, SW_SHOWNORMAL);
  return 1;
}

IMPLEMENT_DYNCREATE(CUpdateProgramThread, CWinThread)

BOOL CUpdateProgramThread::InitInstance() {
  g_updateRunning = true;
  CUpdateCheck check;
  check.Run();
  // Cleared only after Run returns, so the time its message boxes stay open counts as running.
  g_updateRunning = false;
  // Nothing is left for the thread to do: it ends rather than idling until the program does.
  return FALSE;
}

CString GetUpdateAddress() {
  const CString address = ReadIni("VersionInfo", "VerURL", GetSpecialPath(SF_SETTING) + "FilterMenu.cfg");
  return address.IsEmpty() ? CString(kDefaultVersionUrl) : address;
}

BOOL IsUpdateThreadRunning() { return g_updateRunning ? TRUE : FALSE; }

void StartUpdateCheckThread() {
  // Running from the start: the frame's timer asks before the thread has got going.
  g_updateRunning = true;
  // Without a thread nothing would clear the flag, so a failed start takes it back here.
  if (!AfxBeginThread(RUNTIME_CLASS(CUpdateProgramThread), THREAD_PRIORITY_HIGHEST)) g_updateRunning = false;
}
