#pragma once
// Listing what an ini file holds: its section names, or the keys (and values) of one section.
// Both append to the caller's arrays and return their count afterwards.
#include "mfc/Afx.h"

int ReadIniSectionNames(LPCSTR path, CStringArray& names);
// Values are cut to 1023 characters; with no value array only the keys are listed.
int ReadIniSectionEntries(LPCSTR path, LPCSTR section, CStringArray& keys, CStringArray* values);
