// "Download.dll": the download engine. OperatorA takes a file-list job or an information-server
// command, copies it, and fetches the files over HTTP on a thread of its own into the job's
// download folder, reporting to the job's window with its message: start (whose answer is the run
// flag the user clears to stop), one step per file, end. Packages without an address of their own
// come from the package site given with TevSetOption(1, address).
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "companions/Companions.h"
#include "companions/Download/DownloadOperation.h"
#include "win32/FileApi.h"
#include "win32/LibLoader.h"
#include "win32/UrlMon.h"
#include "win32/WinUser.h"
#include "win32/web/WebAddress.h"

namespace downloaddll {

struct Fetch {
  CString url;
  CString file;  // a bare name inside the folder
};

struct Task {
  HWND window = nullptr;
  UINT message = 0;
  CString folder;
  std::vector<Fetch> fetches;
};

std::mutex g_lock;
CString g_packageSite;  // ends with "/"
CString g_application;

// A name the server gives may only name a file inside the folder: no separators, drive or "..".
bool IsBareFileName(const CString& name) {
  if (name.IsEmpty() || name.FindOneOf("\\/:*?\"<>|") >= 0) return false;
  CString rest = name;
  return rest.Trim(". ").GetLength() > 0;
}

CString EscapeQueryText(const CString& text) {
  return platform::web::EscapeQuery(std::string_view(text, (size_t)text.GetLength()), false).c_str();
}

int* Report(const Task& task, int event, int total, int done) {
  if (!task.window || !::IsWindow(task.window)) return nullptr;
  DownloadProgressEvent progress{event, total, done};
  return reinterpret_cast<int*>(::SendMessage(task.window, task.message, DOWNLOAD_MSG_PROGRESS, (LPARAM)&progress));
}

// Fetched beside the target and put in its place once whole: a cut connection leaves the old file.
bool FetchWhole(const Fetch& fetch, const CString& folder) {
  const CString target = folder + fetch.file;
  const CString part = target + ".part";
  if (FAILED(::URLDownloadToFile(nullptr, fetch.url, part, 0, nullptr))) {
    ::DeleteFile(part);
    return false;
  }
  if (::MoveFileEx(part, target, MOVEFILE_REPLACE_EXISTING)) return true;
  ::DeleteFile(part);
  return false;
}

void Run(std::unique_ptr<Task> task) {
  const int total = (int)task->fetches.size();
  int* running = Report(*task, DOWNLOAD_EVENT_START, total, 0);
  Report(*task, DOWNLOAD_EVENT_RUNNING, total, 0);
  int done = 0;
  for (const Fetch& fetch : task->fetches) {
    if (running && *running == 0) break;
    if (FetchWhole(fetch, task->folder)) ++done;
    Report(*task, DOWNLOAD_EVENT_STEP, total, done);
  }
  // The run flag is the window's, shared with its installers: the job lets go of it before it
  // says it ended, so what the window starts on the end is not taken for a job still running.
  if (running) *running = 0;
  Report(*task, DOWNLOAD_EVENT_END, total, done);
}

CString WithSlash(CString text, char slash) {
  if (!text.IsEmpty() && text[text.GetLength() - 1] != slash) text += slash;
  return text;
}

int Start(std::unique_ptr<Task> task) {
  if (!task->window || task->fetches.empty()) return 0;
  ::CreateDirectory(task->folder, nullptr);
  std::thread(Run, std::move(task)).detach();
  return 1;
}

int WINAPI OperatorA(void* record) {
  auto* operation = static_cast<DownloadOperation*>(record);
  if (!operation) return 0;
  auto task = std::make_unique<Task>();
  task->window = operation->hNotifyWindow;
  task->message = (UINT)operation->nNotifyMessage;
  task->folder = WithSlash(operation->strDownloadFolder, '\\');
  switch (operation->nOperation) {
    case DOWNLOAD_OP_INIT: {
      std::lock_guard<std::mutex> guard(g_lock);
      g_application = operation->strRequest;
      return 1;
    }
    case DOWNLOAD_OP_FILES: {
      auto* job = static_cast<DownloadJob*>(operation);
      CString site;
      {
        std::lock_guard<std::mutex> guard(g_lock);
        site = g_packageSite;
      }
      for (INT_PTR i = 0; i < job->files.GetSize(); ++i) {
        const auto* entry = static_cast<const DownloadFileEntry*>(job->files[i]);
        if (!entry || !IsBareFileName(entry->strFileName)) continue;
        const CString url = !entry->strSource.IsEmpty() ? entry->strSource : site.IsEmpty() ? CString() : site + entry->strFileName;
        if (!url.IsEmpty()) task->fetches.push_back({url, entry->strFileName});
      }
      return Start(std::move(task));
    }
    case DOWNLOAD_OP_INFO_COMMAND:
    case DOWNLOAD_OP_INFO_COMMAND_2: {
      auto* command = static_cast<DownloadCommand*>(operation);
      CString url = command->strRequest;
      for (INT_PTR i = 0; i < command->names.GetSize() && i < command->values.GetSize(); ++i) {
        if (!url.IsEmpty() && url.Right(1) != "&" && url.Right(1) != "?") url += "&";
        url += EscapeQueryText(command->names[i]) + "=" + EscapeQueryText(command->values[i]);
      }
      if (url.Left(7).CompareNoCase("http://") != 0) return 0;
      task->folder = WithSlash(operation->strTargetFolder, '\\');
      task->fetches.push_back({url, "InfoCommand.dat"});
      return Start(std::move(task));
    }
    default:
      // The engine's own window (0x800000) and the name-list jobs are not offered here.
      return 0;
  }
}

int WINAPI TevStart(void*) { return 1; }
int WINAPI TevEnd(void*) { return 1; }

// Option 1: the package site, an HTTP address.
int WINAPI TevSetOption(int option, void* value) {
  if (option != 1 || !value) return 0;
  const CString site = static_cast<const char*>(value);
  if (site.Left(7).CompareNoCase("http://") != 0) return 0;
  std::lock_guard<std::mutex> guard(g_lock);
  g_packageSite = WithSlash(site, '/');
  return 1;
}

}  // namespace downloaddll

void RegisterDownloadDll() {
  platform::RegisterBuiltinModule("Download.dll", {{"TevStart", &downloaddll::TevStart},
                                                   {"TevEnd", &downloaddll::TevEnd},
                                                   {"OperatorA", &downloaddll::OperatorA},
                                                   {"TevSetOption", &downloaddll::TevSetOption}});
}
