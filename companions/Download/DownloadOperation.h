#pragma once
// The records the program hands to the download engine "Download.dll" (its export OperatorA), and
// the values of "TEV_DOWNLOADDATA_MSG" by which the engine reports to the window at offset 12. The
// records live in memory only, on the caller's stack for the call: the engine copies what it keeps.
#include "mfc/Afx.h"
#include "mfc/Collections.h"

enum : int {
  DOWNLOAD_OP_NAMES = 2,            // the record followed by a string array of package names
  DOWNLOAD_OP_FILES = 4,            // the record followed by a list of DownloadFileEntry
  DOWNLOAD_OP_INFO_COMMAND = 0x10000,
  DOWNLOAD_OP_INFO_COMMAND_2 = 0x20000,
  DOWNLOAD_OP_INIT = 0xA0000,       // the binding's first call: application name, site-name buffer
  DOWNLOAD_OP_SHOW = 0x800000,      // only the window at offset 12
};

// wParam of "TEV_DOWNLOADDATA_MSG".
enum : WPARAM {
  DOWNLOAD_MSG_PROGRESS = 2,  // lParam: DownloadProgressEvent
  DOWNLOAD_MSG_INSTALL = 4,   // lParam: a background job record, may be null
  DOWNLOAD_MSG_PROMPT = 8,    // lParam: uint8 0, then the text
};
// Events of DOWNLOAD_MSG_PROGRESS: 0 start (the answer is the address of the run flag), 1 under way,
// 2 ended, 4 and 5 a step (done of total), 9 a set-up program is ready.
enum : int { DOWNLOAD_EVENT_START = 0, DOWNLOAD_EVENT_RUNNING = 1, DOWNLOAD_EVENT_END = 2, DOWNLOAD_EVENT_STEP = 4 };

struct DownloadProgressEvent {
  int nEvent;
  int nTotal;
  int nDone;
};

struct DownloadOperation {
  CString strRequest;         // the command text of an information command, the application name
  CString strDownloadFolder;  // "DownloadDataTemp\" of the program folder
  int nFlag = 0;
  HWND hNotifyWindow = nullptr;
  INT_PTR nNotifyMessage = 0;  // the message id, or the site-name buffer of the first call
  int nFlag2 = 0;
  CString strProgramFolder;
  CString strTargetFolder;
  int nOperation = 0;
};

// One package of a file-list job: its name below the server's package folder and, for packages
// fetched over HTTP, the address it comes from.
struct DownloadFileEntry {
  CString strFileName;
  CString strSource;
};

// A file-list job: the record with its entries right behind it. The job owns the entries.
struct DownloadJob : DownloadOperation {
  CPtrArray files;  // DownloadFileEntry*
  DownloadJob() { nOperation = DOWNLOAD_OP_FILES; }
  ~DownloadJob() {
    for (INT_PTR i = 0; i < files.GetSize(); ++i) delete static_cast<DownloadFileEntry*>(files[i]);
    files.RemoveAll();
  }
  DownloadJob(const DownloadJob&) = delete;
  DownloadJob& operator=(const DownloadJob&) = delete;
  void AddFile(const CString& name, const CString& source = CString()) { files.Add(new DownloadFileEntry{name, source}); }
};

// An information-server command: the record with the command's parameters behind it.
struct DownloadCommand : DownloadOperation {
  CStringArray names, values;
};
