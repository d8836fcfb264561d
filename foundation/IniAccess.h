#pragma once
// Ini access for every settings file: free functions taking the file's full path last. They guard
// against a missing path or file, give integer reads a sure sign of an absent key, read values of
// any length and list sections, keys or values. ParseIniText reads ini text held in memory.
#include "mfc/Afx.h"

// Default passed to integer reads; a read that yields it counts as absent.
constexpr int INI_INT_ABSENT = (-2147483647 - 1);

BOOL ReadProfileString(LPCSTR section, LPCSTR key, CString& out, LPCSTR file);
CString ReadProfileStringCopy(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPCSTR file);
BOOL ReadProfileInt(LPCSTR section, LPCSTR key, int& out, LPCSTR file);
int ReadProfileIntDefault(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR file);
BOOL WriteProfileStringValue(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);
BOOL WriteProfileInt(LPCSTR section, LPCSTR key, int value, LPCSTR file);
// Key names of the section, or the file's section names for a null section, in file order.
BOOL ReadProfileSectionKeys(LPCSTR section, CStringArray& out, LPCSTR file);
// The value of every key of the section, in key order.
BOOL ReadProfileSectionValues(LPCSTR section, CStringArray& out, LPCSTR file);
inline BOOL ReadProfileSectionPairs(LPCSTR section, CStringArray& out, LPCSTR file) {
  return ReadProfileSectionValues(section, out, file);
}
BOOL RenameProfileSection(LPCSTR newSection, LPCSTR oldSection, LPCSTR file);
// Writes "1;2;3;"; reading such a list back is not offered (the reader empties its list, gives 0).
BOOL WriteProfileIntList(LPCSTR section, LPCSTR key, const CUIntArray& values, LPCSTR file);
BOOL ReadProfileIntList(LPCSTR section, LPCSTR key, CUIntArray& out, LPCSTR file);
// TRUE when one of the texts, read as hexadecimal and cut to 16 bits, equals the code.
BOOL IsCodeInHexList(const CStringArray& list, WORD code);

// A fixed-size record kept as a two-letter-coded value. The reader zeroes the buffer first and
// returns the length of the stored text (0 when absent).
int ReadProfileBinary(LPCSTR section, LPCSTR key, void* buffer, int size, LPCSTR file);
BOOL WriteProfileBinary(LPCSTR section, LPCSTR key, const void* data, int size, LPCSTR file);

// Reads ini text in memory: section names (section and key null, names given), key names of a
// section (names given) or one value (section, key and value given). Names and keys compare
// exactly; lines starting with ';', ',', '#' or '$' are comments.
BOOL ParseIniText(LPCSTR section, LPCSTR key, CString* value, CStringArray* names, LPCSTR text,
                  int length);
