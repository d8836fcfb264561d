#pragma once
// Small routines of the page frame's connection side that other windows may call: the
// site-information request for a login, network byte order, hexadecimal digits and the frame's
// object list.
#include "mfc/Afx.h"

// Builds the site-information request for "Setting\Communication.ini", marks it for the
// connection class of the login answer type and appends it and its length to the lists (the
// caller frees the packets with delete[]). 1 when a request was appended.
int SendSiteInfoRequest(BYTE serial, CPtrArray& requests, CWordArray& lengths, int loginType);
// Size 4 stores the 32-bit value in network byte order, any other size its low 16 bits; returns
// the size.
int SwapNetValue(void* destination, DWORD value, int size);
// "0"-"9" and "A"-"F" for 0 to 15, "0" for anything else.
char HexDigitChar(int value);
// The first object of the list whose class is, or derives from, the given class; null when none.
CObject* FindObjectOfClass(const CObArray& objects, const CRuntimeClass* runtimeClass);
