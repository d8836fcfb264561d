#pragma once
// The user's common indicators (one process-wide formula map in registration order), the quote
// field mask of report column ids, and packed date-and-time stamps as calendar times.
#include <ctime>

#include "mfc/Afx.h"

class CFormulaNameMap;
class CValue;

// The common indicator list, created empty on first use.
CFormulaNameMap* GetFormulaNameMap();
// Deletes the list (its values belong to the formula library); the display settings call it at exit.
void ReleaseFormulaNameMap();
// The command function handed to the formula library: '+' registers a technical indicator, '-'
// takes one out, 'd' empties the list. Always 1.
int UpdateGlobalFormulaMap(CValue* value, void* reserved1, void* reserved2, char command);
CString GetFormulaNameAt(int index);
// Entries in the order list; 0 without a list.
int GetFormulaMapCount();
// The entry after (forward) or before the named one, wrapping at both ends.
CString GetAdjacentFormulaName(LPCSTR name, BOOL forward);

// ORs the bits of each field id (read as 16 bits, the list ended by 0) into both outputs, which
// start at 0. TRUE when either is non-zero.
BOOL BuildQuoteFieldMask(DWORD* mask, DWORD* second, int fieldId, ...);

// A stamp YYMMDDHHMM (YY = year - 1990; unsigned, as it passes the signed range from 2012 on),
// YYYYMMDD, or MMDDHHMM of the current year, as local calendar time; -1 when not a valid time.
time_t PackedDateTimeToTime(DWORD packed);
