#pragma once
// The record the transport hands to the notify window with "TEV Comm Data" (wParam 0, lParam a
// pointer to it). It lives in memory only and is valid for the call; its pointer slots are
// pointer-sized in this build, and the receiver copies what it keeps.
#include "win32/WinDef.h"

struct CommNotice {
  int nSize;            // COMMNOTICE_SIZE
  int nSender;          // connection handle of the link
  int nEvent;
  int nValue;           // login answer type for events 2 and 4
  union {
    INT_PTR nStage;     // event 32: 1 partial, 4 complete; event 2: final; event 8: given up
    LPCSTR pszStatus;   // event 256
  };
  union {
    LPCSTR pszError;    // event 2, may be null
    const BYTE* pLogin; // event 4: the login answer packet
  };
  int nTotal;           // event 32
  int nReceived;        // event 32
  BYTE* pData;          // event 32: begins with a RequestHead
};
constexpr int COMMNOTICE_SIZE = 36;
