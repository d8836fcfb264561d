#pragma once
// One connection to a server: the parameters the transport reads, the handle it hands back and
// the login data for the next connect. Never moved or copied while connected: the transport
// keeps the parameters' address.
#include "market/Packets.h"
#include "market/RecvSendDll.h"

class CCommLink {
public:
  CCommLink();
  ~CCommLink();
  CCommLink(const CCommLink&) = delete;
  CCommLink& operator=(const CCommLink&) = delete;

  int CommInit(LPCSTR iniPath);
  int Connect();
  int IsConnected();
  int Disconnect();
  // A null buffer with length -1 probes whether the connection is alive. 0 without a handle.
  int SendData(const void* buffer, int length);
  int SendFile(int value);
  int GetConnectStatus(int value);
  int SetCommOptions(int option, HWND window);
  // Replaces the pending login data by a copy (none for length 0) and keeps the value.
  void SetLoginData(const void* bytes, int length, int value);
  int GetLastError(int a, int b);
  void SetControlColor(int a, int b);
  // Disconnects, points the parameters at the entry's non-empty fields and connects again.
  void ReconnectTo(const ProxyEntry* entry);
  void Release();

  BOOL HasHandle() const { return m_nHandle != 0; }
  BOOL IsHandle(int value) const { return m_nHandle == value; }
  BOOL HasFlagWord(int value) const { return m_params.wOptions == (WORD)value; }

  int m_nHandle;
  CRecvSendDll* m_pTransport;
  ConnectParams m_params;
  BYTE m_spare[2];
  SHORT m_nLoginLength;
  BYTE* m_pLoginData;
  int m_nLoginValue;

private:
  DWORD m_dwHandleSlot;
  DWORD m_dwLoginSlot;
};

// Set whenever a link is pointed at an explicitly given server.
extern BOOL g_bServerChanged;
