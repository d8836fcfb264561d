#pragma once
// The install jobs the page frame hands to its worker thread: history packages, finance statement
// packages and data generation, reported to the job's window as they go.
#include <vector>

#include "localdata/DataGenerator.h"

enum : WORD {
  INSTALL_JOB_NONE = 0x0400,
  INSTALL_JOB_PACKAGE = 0x0008,
  INSTALL_JOB_FINANCE = 0x8000,  // with INSTALL_JOB_PACKAGE
  INSTALL_JOB_GENERATE = 0x0800,
  INSTALL_JOB_LIST = 0x2000,  // the packages of `items`, each installed as a package job
};

// Kinds of the progress notices beyond the package readers' own.
enum : int { INSTALL_START = 0, INSTALL_FILE_FAILED = 8, INSTALL_FAILED = 7, INSTALL_END = 2 };
// wParam of the download message that carries the job's report.
constexpr WPARAM INSTALL_REPORT = 8;
// The report's record: a kind byte (0), then the address of the text, the shape of every prompt
// the window is sent.
#pragma pack(push, 1)
struct InstallReportRecord {
  BYTE byKind;
  LPCSTR pszText;
};
#pragma pack(pop)

struct InstallJob {
  WORD wFlags = 0;
  HWND hWindow = nullptr;  // null: the remembered install window
  CString strPath;         // package and finance jobs
  std::vector<CString> items;  // list jobs
  GenerationParams generation;
};

// Runs one job to its end on the calling thread; a null job does nothing.
void RunInstallJob(InstallJob* job);
