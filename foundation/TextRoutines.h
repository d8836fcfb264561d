#pragma once
// Fixed-width text copies, trims and pattern matches for record and report code. All work on
// 8-bit text in caller-owned buffers.
#include "win32/WinDef.h"

// Length of a text counted up to a limit (-1: no limit).
int BoundedStrLen(const char* text, int limit);
// Copies the first n characters without trailing blanks and terminates the copy (dst holds n + 1).
char* CopyTrimRight(char* dst, const char* src, int n);
// Fills n bytes with blanks and copies at most n characters of src into them; no terminator.
void PadCopy(char* dst, const char* src, int n);
// Copies srcLen characters (-1: all of src) into a field of fieldSize bytes, optionally without
// trailing white space; terminates only when there is room. Returns the count copied.
int CopyField(char* dst, int fieldSize, const char* src, int srcLen, BOOL trimRight);
// Zero-fills n bytes and copies up to n bytes of src; returns the count copied.
int CopyZeroPadded(char* dst, const char* src, int n);
// As CopyZeroPadded into a field of `size` bytes whose last byte always stays the terminator.
int CopyZeroTerminated(char* dst, const char* src, int size);

// Blanks only (not tabs), in place.
char* TrimRightSpaces(char* text);
char* TrimLeftSpaces(char* text);
char* TrimSpaces(char* text);
// Inserts c at the start of text; the buffer must have room for one more character.
char* PrependChar(char* text, char c);
// "-1234567.1234" becomes "-1,234,567.123,4"; the buffer must have room.
char* InsertThousandsSeparators(char* text, char separator);

// 0 when pattern and text match ('?' one character, '*' any run, on either side, without case);
// otherwise -1 or 1 by the first difference.
int WildcardCompare(const char* pattern, const char* text);
// 0 when one of the separated patterns matches (also for a null or empty list).
int MatchAnyPattern(const char* patterns, char separator, const char* text);

// Numbers of a text of the given length (at most 31 characters taken), leading blanks skipped.
double TextToDouble(const char* text, int length);
long TextToLong(const char* text, int length);

// A tokenizer that keeps up to 10 nested texts: a text opens a level, null continues the current
// one. Cuts the text in place. Null (closing the level) when the level's text is used up.
char* NextToken(char* text, const char* delimiters);
