#pragma once
// The two-letters-per-byte code that carries binary records in ini values, pseudo-URLs and
// requests, and the string splitting and number trimming every subsystem shares.
#include "mfc/Afx.h"

// 'A' + low nibble, then 'A' + high nibble, the byte taken as signed (bytes from 0x80 give
// characters from '2' to 'A'). Zero bytes never appear in the result.
CString TextEncodeHexLetters(const void* data, int count);
// Decodes pairs (c1 + 16 * c2 - 0x51) into buf, stopping at a zero first letter or after capacity
// bytes, then stores a terminating zero (buf holds capacity + 1 bytes). Reads either writer's form.
void TextDecodeHexLetters(const char* text, int length, BYTE* buf, int capacity);
// FE FE FE FE followed by the data, encoded as one block.
CString EncodeMarkedBlock(const void* data, int count);
// "4A5" gives 4A 50: a string of (length + 1) / 2 raw bytes, zero bytes included.
CString HexTextToBytes(const char* hexText);
int HexDigitValue(char c);

// Pieces between any of the delimiter characters; empty pieces never occur.
int SplitString(const char* text, const char* delimiters, CStringArray& out);
// Pieces between occurrences of the separator; empty pieces count.
int SplitStringByText(const char* text, const char* separator, CStringArray& out);
// "12.500" gives "12.5", "3.000" "3", "0.0" an empty text, "05" "5".
CString TrimNumberText(const CString& text);
CString PadRight(const CString& text, int length);
