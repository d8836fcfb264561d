#pragma once
// One connection site of a connection manager: the link of one class, its reconnect timer and
// the state of its walk through the servers of the class.
#include "market/CommLink.h"

class CCommDataManager;

class CommThreadData {
public:
  CommThreadData(CCommDataManager* manager, WORD commClass, HWND window, int loginType, WORD dependency,
                 const ProxyEntry* proxy);
  ~CommThreadData();
  CommThreadData(const CommThreadData&) = delete;
  CommThreadData& operator=(const CommThreadData&) = delete;

  void EnableReconnectTimer(BOOL on);
  // One tick of the reconnect timer: probe a live link, else connect to the current, a random
  // or the next server of the class.
  void OnTimer();
  static void CALLBACK TimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);

  BOOL IsClass(int commClass) const { return m_wClass == (WORD)commClass; }
  WORD GetClass() const { return m_wClass; }
  BOOL IsLoginType(int loginType) const { return m_nLoginType == loginType; }
  int IsLinkConnected(int commClass);

  HWND m_hWnd;
  WORD m_wClass;
  int m_nLoginType;
  WORD m_wDependency;     // 0xFFFF: none
  BYTE m_byProgress;      // connection events drive the start-up progress window while set
  BYTE m_byPending;       // not yet counted by the start-up progress window
  CCommLink* m_pLink;
  UINT_PTR m_nTimer;
  int m_nValues[2];
  CString m_strCurrentServer;
  BYTE m_byTried;
  signed char m_chCountdown;
  CCommDataManager* m_pManager;
  CString m_strLastError;
  WORD m_wLoginFlags;
};
