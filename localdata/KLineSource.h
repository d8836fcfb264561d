#pragma once
// What hands out a code's K-line records: the local-disk link and the history package readers.
#include "localdata/DataBuffer.h"
#include "localdata/Records.h"

class CKLineSource {
 public:
  virtual ~CKLineSource() = default;
  // Package readers stop indexing when *continueFlag becomes 0.
  virtual bool Open(CString path, int* continueFlag) = 0;
  // The records of the code at offset 20 of the request (40 bytes each), or null.
  virtual CDataBuffer* ReadKLines(const RequestHead* request, int param) = 0;
};

// The progress notice of install jobs (the lParam of "TEV_DOWNLOADDATA_MSG" with wParam 2).
struct InstallProgress {
  int Kind;
  int Total;
  int Done;
  LPCSTR Text;
};
constexpr int INSTALL_PROGRESS_PACKAGE = 5;
#define INSTALL_MESSAGE_NAME "TEV_DOWNLOADDATA_MSG"

// Sends a progress notice to the install window; nothing without a window.
void SendInstallProgress(HWND window, InstallProgress* progress);
