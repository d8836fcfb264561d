#pragma once
// The program update check: the version file named in "FilterMenu.cfg" is fetched over HTTP into
// "UpdateConfig.ini" and its version compared with the program's. A newer version is offered; the
// updater starts only when the user agrees and its checksum is the one the version file gives,
// and the program then closes. A check the user asked for says when the version is current.
#include "mfc/Afx.h"
#include "mfc/WinThread.h"

// Versions as dotted numbers, part by part ("10.0" is newer than "7.07.11.59"); a description
// after "|" plays no part. <0, 0, >0 as local is older, equal or newer than the server's.
int CompareVersions(const CString& local, const CString& server);
// The CRC-32 of a file as eight hexadecimal digits; empty when it cannot be read.
CString FileChecksum(const CString& path);

// The check itself, on whatever thread runs it; the asks and starts go through virtuals.
class CUpdateCheck {
 public:
  virtual ~CUpdateCheck() = default;
  // 0 when the version file could not be fetched, else 1.
  int Run();

  // Whether a check was asked for (by the user, or done once automatically) in this process.
  static BOOL IsAsked();
  static void SetAsked(BOOL asked);

 protected:
  virtual CString LocalVersion();
  virtual int Ask(LPCSTR text, UINT type);
  // Starts a program of the program folder; FALSE when it did not start.
  virtual BOOL StartProgram(const CString& path, const CString& parameters, const CString& folder, int show);
  // The program closes without its exit question.
  virtual void CloseProgram();
};

class CUpdateProgramThread : public CWinThread {
  DECLARE_DYNCREATE(CUpdateProgramThread)
 public:
  BOOL InitInstance() override;
};

void StartUpdateCheckThread();
// TRUE from the start of the update check's thread until its check is over.
BOOL IsUpdateThreadRunning();
// The version file's address as "FilterMenu.cfg" names it (the deployment's default when it
// names none), its placeholder not yet filled in; empty when there is none.
CString GetUpdateAddress();
// The user's check without an address is answered at once: nothing is fetched.
constexpr const char* kNoUpdateAddressText = "没有设置升级地址，请与您的证券公司联系。";
