#pragma once
// Binding of the transport library "RecvSend.dll": its ten exports behind virtual operations.
// A missing library or export gives each operation its fixed result.
#include "mfc/Afx.h"

class CRecvSendDll : public CObject {
public:
  CRecvSendDll();
  ~CRecvSendDll() override;
  virtual int CommInit(LPCSTR iniPath, void* params);
  virtual int Connect(void* params);
  virtual int IsConnect(int handle);
  virtual int Disconnect(int handle);
  virtual int SendData(int handle, const void* buffer, int length);
  virtual int SendFile(int handle, int value);
  virtual int GetLastError(int a, int b);
  virtual int SetCommOptions(int zero, void* params, HWND window, int option, void* params2);
  virtual void SetControlColor(int a, int b);
  virtual int GetConnectStatus(int handle, int value);

  BOOL IsLoaded() const { return m_hModule != nullptr; }

private:
  HMODULE m_hModule;
};

// Put before "RecvSend.dll" when not empty.
void SetRecvSendFolder(LPCSTR folder);
