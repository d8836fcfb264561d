#pragma once
// Process-wide tables of the connection classes 0-6: the login flags each class's server sent
// (class state) and whether the class is connected. Used on the UI thread only.
#include "market/Packets.h"

// The class's bit in a login-flags word: 1 -> 0x01, 5 -> 0x02, 6 -> 0x04, 2 -> 0x08, 4 -> 0x10.
int GetClassLoginFlag(int commClass, int loginFlags);
// The class's own bit in the flags its server sent.
int IsClassStateSet(int commClass);
// Stores the class's login flags and returns them; -1 clears both tables and gives 0.
int SetClassState(int commClass, int value);
// Stores 1 or 0 for classes 0-6 and returns it; -1 clears the connected table and gives 0.
int SetClassConnected(int commClass, int value);
int IsClassConnected(int commClass);
// The per-class random-server byte (class 1-6, 7 the trading byte) of the site-common record.
int GetSiteClassByte(const SiteCommonRecord* record, int commClass);
// One-shot timer callback: the timer id is a CCommLink's address; connects it and kills the timer.
void CALLBACK ConnectLinkTimerProc(HWND window, UINT message, UINT_PTR timerId, DWORD time);
