// What the download pages and installers tell the page frame: reloads of local tables after an
// installation, unpacking of compressed blocks, prompts and the start of the update.
#include <vector>

#include "chartbase/FormerNames.h"
#include "companions/Download/DownloadOperation.h"
#include "chartbase/SectorLists.h"
#include "market/CodeListFile.h"
#include "market/CurrentFinance.h"
#include "market/ExRights.h"
#include "market/PacketRoutines.h"
#include "foundation/FileRoutines.h"
#include "foundation/ProgramPaths.h"
#include "localdata/InstallJob.h"
#include "pageframe/FrameServices.h"
#include "pageframe/KeyboardOrder.h"
#include "pageframe/PageCommands.h"
#include "pageframe/PageFrameUtil.h"
#include "uikit/VerInfoDlg.h"
#include "win32/ProcessApi.h"
#include "pageframe/QvChildFrame.h"

namespace {

int g_installRunning = 0;

std::vector<BYTE>& UnpackedBuffer() {
  static std::vector<BYTE> buffer;
  return buffer;
}

#pragma pack(push, 1)
struct DownloadProgress {
  int nState;
  int nTotal;
  int nDone;
};
struct InstallWorkerPair {
  void (*worker)(InstallJob*);
  InstallJob* request;
};
#pragma pack(pop)

}  // namespace

// The installer's report reaches the prompt road below: one record shape for both.
static_assert(sizeof(InstallReportRecord) == sizeof(PromptTextRecord) &&
              offsetof(InstallReportRecord, pszText) == offsetof(PromptTextRecord, pszText));

int* GetInstallRunningFlag() { return &g_installRunning; }

namespace {
DownloadEngineCall g_downloadEngine = nullptr;
}  // namespace

void SetDownloadEngine(DownloadEngineCall call) { g_downloadEngine = call; }
DownloadEngineCall GetDownloadEngine() { return g_downloadEngine; }

namespace {

// The engine's answer to a file-list job of a frame: 0 when there is no engine or it took nothing.
int HandJobToEngine(HWND frame, DownloadJob* job) {
  if (!job || !g_downloadEngine) return 0;
  const CString folder = GetSpecialPath(SF_DOWNLOADTEMP);
  job->nFlag = 1;
  job->strRequest.Empty();
  job->strDownloadFolder = folder;
  job->hNotifyWindow = frame;
  job->nNotifyMessage = g_nMsgDownloadData;
  job->nFlag2 = 1;
  job->strProgramFolder = GetProgramDir();
  job->strTargetFolder = folder;
  return g_downloadEngine(job);
}

// A package installation given a web address: the engine fetches the package into the download
// folder and the frame installs it when the engine says the job ended. One such fetch at a time.
struct PackageFetch {
  HWND frame = nullptr;
  std::vector<CString> files;  // full names in the download folder
};
PackageFetch g_packageFetch;

bool IsPackageAddress(const InstallJob* job) {
  return job && (job->wFlags & INSTALL_JOB_PACKAGE) && !(job->wFlags & INSTALL_JOB_FINANCE) &&
         job->strPath.Left(7).CompareNoCase("http://") == 0;
}

// The package's name in the download folder: the address's last part without its query, a plain
// file name; empty when the address names none.
CString PackageNameOfAddress(const CString& address) {
  CString path = address.Mid(7);
  const int query = path.FindOneOf("?#");
  if (query >= 0) path = path.Left(query);
  const int slash = path.ReverseFind('/');
  if (slash < 0) return CString();
  const CString name = path.Mid(slash + 1);
  if (name.IsEmpty() || name.FindOneOf("\\/:*?\"<>|%") >= 0 || name.Find("..") >= 0 || name.GetLength() > 200) return CString();
  return name;
}

}  // namespace

void CQvChildFrame::StartDownloadJob(DownloadJob* job) { HandJobToEngine(m_hWnd, job); }

int CQvChildFrame::StartBackgroundJob(const InstallJob* job) {
  if (!IsPackageAddress(job)) return StartPackageInstall(this, job);
  int* running = GetInstallRunningFlag();
  if (*running || g_packageFetch.frame) {
    if (Host<CDialogHost>().Ask("当前正在处理...，是否终止？", "提示：", MB_YESNO | MB_DEFBUTTON2) == IDYES) *running = 0;
    return 0;
  }
  const CString name = PackageNameOfAddress(job->strPath);
  if (name.IsEmpty()) {
    ShowErrorPromptText("数据地址不能识别: " + job->strPath);
    return 0;
  }
  // Only what this job fetches is installed: an earlier copy of the package goes first.
  const CString target = GetSpecialPath(SF_DOWNLOADTEMP) + name;
  ::DeleteFile(target);
  g_packageFetch.frame = m_hWnd;
  g_packageFetch.files.assign(1, target);
  DownloadJob fetch;
  fetch.AddFile(name, job->strPath);
  if (HandJobToEngine(m_hWnd, &fetch)) return 1;
  g_packageFetch = PackageFetch();
  ShowErrorPromptText("数据下载不能开始: " + job->strPath);
  return 0;
}

void CQvChildFrame::InstallFetchedPackages() {
  if (g_packageFetch.frame != m_hWnd) return;
  InstallJob install;
  install.wFlags = INSTALL_JOB_LIST;
  install.hWindow = m_hWnd;
  for (const CString& file : g_packageFetch.files)
    if (GetFileAttributes(file) != INVALID_FILE_ATTRIBUTES) install.items.push_back(file);
  g_packageFetch = PackageFetch();
  if (install.items.empty()) {
    ShowErrorPromptText("数据下载失败，没有可安装的数据。");
    return;
  }
  StartPackageInstall(this, &install);
}

int ShowErrorPromptText(LPCSTR text) {
  const CString shown = CString("错误提示...\r\n\r\n") + (text ? text : "");
  if (CQvChildFrame* frame = GetActivePageFrame()) {
    // The prompt road takes a record that points to the text, never the bare text.
    PromptTextRecord record{0, shown};
    frame->SendMessage(g_nMsgDownloadData, 8, (LPARAM)&record);
    return 1;
  }
  Host<CDialogHost>().Ask(text ? text : "", "", MB_OK);
  return 0;
}

LRESULT CQvChildFrame::OnDownloadQvMessage(WPARAM wParam, LPARAM lParam) {
  switch (wParam) {
    case 0:
      if (m_data.HasCodeSlots()) LoadCurrentFinance("");
      return 0;
    case 1:
      if (m_data.HasCodeSlots()) LoadExRights("");
      return 0;
    case 2:
      LoadBlockIndexData(TRUE);
      LoadKeyboardWizardOrder();
      WriteCodeListOfType(0x1400);
      return 0;
    case 4:
      LoadFormerNames(0);
      LoadKeyboardWizardOrder();
      WriteCodeListOfType(0x1400);
      return 0;
    case 5:
      return GetLocalDiskLinkHandle();
    case 6: {
      // The finance-history installation: the sender runs the worker on the request.
      static InstallJob request;
      static InstallWorkerPair pair{&RunInstallJob, &request};
      request.hWindow = reinterpret_cast<HWND>(lParam);
      request.wFlags = INSTALL_JOB_PACKAGE | INSTALL_JOB_FINANCE;
      request.strPath = GetSpecialPath(SF_SETTING) + "hisfinance.dat";
      return (LRESULT)&pair;
    }
    case 1000: {
      // The sender's block: lengths at 4 and 8, the stream from 12. The announced sizes are held
      // to what an answer may be before anything is read or taken.
      std::vector<BYTE>& buffer = UnpackedBuffer();
      buffer.clear();
      const BYTE* block = reinterpret_cast<const BYTE*>(lParam);
      if (!block) return 0;
      int packed;
      memcpy(&packed, block + 4, 4);
      if (packed <= 0 || packed > MAX_UNPACKED_ANSWER) return 0;
      if (!UnpackCompressedAnswer(block, 12 + packed, buffer)) {
        buffer.clear();
        return 0;
      }
      return buffer.empty() ? 0 : (LRESULT)buffer.data();
    }
    default:
      return 0;
  }
}

LRESULT CQvChildFrame::OnDownloadDataMsg(WPARAM wParam, LPARAM lParam) {
  switch (wParam) {
    case 2: {
      const DownloadProgress* progress = reinterpret_cast<const DownloadProgress*>(lParam);
      if (!progress || progress->nState < 0 || progress->nState > 9) return 0;
      CProgressWindowLink*& window = SharedProgressWindow();
      switch (progress->nState) {
        case 0:
          // A window that died is replaced; a live one is kept.
          if (window && !window->IsAlive()) {
            window->Destroy();
            window = nullptr;
          }
          if (!window) window = Host<CDialogHost>().CreateProgressWindow(nullptr);
          if (window) {
            window->SetText("准备...");
            window->SetMode(4);
          }
          g_installRunning = 1;
          return (LRESULT)&g_installRunning;
        case 1:
          if (window) window->SetText("进行中...");
          return 0;
        case 2:
          if (window) {
            window->SetText("终止...");
            window->Destroy();
            window = nullptr;
          }
          // The end of a package fetch of this frame starts its installation.
          InstallFetchedPackages();
          return 0;
        case 4:
        case 5:
          if (window) {
            const float ratio = progress->nTotal ? (float)(unsigned)progress->nDone / (float)(unsigned)progress->nTotal : 0.0f;
            window->Show();
            CString text;
            text.Format("进行中: %i / %i", progress->nDone, progress->nTotal);
            window->SetText(text);
            window->SetPos(ratio);
          }
          return 0;
        default:
          break;
      }
      if (progress->nState == 9) {
        g_installRunning = 0;
        StartDownloadedSetup();
      }
      return 0;
    }
    case 4:
    case 5:
      StartBackgroundJob(reinterpret_cast<const InstallJob*>(lParam));
      return 0;
    case 10: {
      InstallJob* request = reinterpret_cast<InstallJob*>(lParam);
      if (!request) return 0;
      request->wFlags = 0x2000;
      if (!request->hWindow) request->hWindow = m_hWnd;
      StartBackgroundJob(request);
      return 0;
    }
    case 8: {
      const PromptTextRecord* record = reinterpret_cast<const PromptTextRecord*>(lParam);
      if (record && record->pszText) {
        CString text;
        text.Format("%s", record->pszText);
        Host<CStatusStripHost>().ShowPromptText(text);
      }
      return 0;
    }
    case 9:
      SendMessage(WM_COMMAND, 30016);
      return 1;
    default:
      return 0;
  }
}

int CQvChildFrame::StartDownloadedSetup() {
  // A downloaded program runs only when the user agrees, from the program folder, and directly
  // rather than through the shell; the terminal closes only when it started.
  const CString path = GetProgramDir() + "Setup.EXE";
  if (GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES) {
    WritePageFrameError("QvChildFrame2", __LINE__, "downloaded setup program missing");
    return 0;
  }
  if (Host<CDialogHost>().Ask("新版本程序已下载，是否现在安装？", "提示", MB_YESNO | MB_ICONQUESTION) != IDYES) return 0;
  char module[MAX_PATH] = {};
  GetModuleFileName(nullptr, module, MAX_PATH);
  CString own(module);
  own = own.Mid(own.ReverseFind('\\') + 1);
  CString commandLine = "\"" + path + "\" /" + own;
  STARTUPINFO startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcess(path, commandLine.GetBuffer(), nullptr, nullptr, FALSE, 0, nullptr, GetProgramDir(), &startup,
                     &process)) {
    commandLine.ReleaseBuffer();
    return 0;
  }
  commandLine.ReleaseBuffer();
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  Host<CProgramUpdateHost>().ClearExitConfirmation();
  PostMessage(WM_COMMAND, 57665);
  return 1;
}

namespace {
constexpr LPCSTR kVersionHeader =
    ";说明\r\n;按Ctrl+Shift+Alt+F11快键产生此版本信息文件\r\n;如使用HTTP升级方式，那么请正确设置其URL路径\r\n"
    ";如果全用TCP方式下载，那么可直接将此文件内容使用到升级配置中\r\n";
constexpr LPCSTR kUpdateAddress = "http://127.0.0.1/exe/HqVersion.DAT";
}  // namespace

CString BuildVersionFile() {
  const CString folder = GetProgramDir();
  const CString path = GetSpecialPath(SF_SETTING) + "HqVersion.dat";
  CString header;
  if (!header.LoadString(30667) || header.IsEmpty()) header = kVersionHeader;
  // Made whole beside the old file and put in its place at the end: a kill or a full disk leaves the
  // old file as it was.
  const CString building = path + WHOLE_FILE_TEMP_SUFFIX;
  BOOL ok = WriteFileWhole(building, (LPCSTR)header, (size_t)header.GetLength());
  CPtrArray records;
  CollectModuleVersions(folder + "*.exe", &records);
  CollectModuleVersions(folder + "*.dll", &records);
  CString prefix;
  if (!prefix.LoadString(30662) || prefix.IsEmpty()) prefix = kUpdateAddress;
  const int slash = prefix.ReverseFind('/');
  if (slash >= 0) prefix = prefix.Left(slash + 1);
  for (INT_PTR i = 0; i < records.GetSize(); ++i) {
    auto* record = static_cast<ModuleVersionRecord*>(records[i]);
    const CString version(record->version, (int)strnlen(record->version, sizeof record->version));
    ok = ok && WritePrivateProfileString("version", record->name, version.GetLength() > 3 ? version.Mid(3) : CString(),
                                         building);
    ok = ok && WritePrivateProfileString("HTTP", record->name, prefix + record->name, building);
    ok = ok && WritePrivateProfileString("TCP", record->name, record->name, building);
    delete record;
  }
  if (ok && MoveFileEx(building, path, MOVEFILE_REPLACE_EXISTING)) return path;
  DeleteFile(building);
  return CString();
}

void CQvChildFrame::OnMakeVersionFile() {
  const CString path = BuildVersionFile();
  if (path.IsEmpty())
    Host<CDialogHost>().Ask("版本信息文件产生失败: " + GetSpecialPath(SF_SETTING) + "HqVersion.dat", nullptr, MB_OK);
  else
    Host<CDialogHost>().Ask("文件产生成功: " + path, nullptr, MB_OK);
}
