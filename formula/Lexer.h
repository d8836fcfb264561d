#pragma once
// Lexical rules of the formula language: GBK source read byte by byte, full-width forms of the
// punctuation, digits and capitals beside the ASCII ones, and the normalisation of words.
#include "mfc/Afx.h"
#include "mfc/Collections.h"

class CExpression;

// The character tables (every entry a double-byte character).
LPCSTR GetFullWidthPunctuation();
LPCSTR GetOperatorContextChars();
LPCSTR GetFullWidthDigits();
LPCSTR GetFullWidthCapitals();
LPCSTR GetAsciiPunctuation();
// Index of the double-byte character at text[pos] in a table, or -1.
int FindWideChar(LPCSTR table, LPCSTR text, int pos);

// 0: not there; 1: the ASCII form; 2: a full-width form.
int MatchSymbol(char ascii, LPCSTR source, int pos);
// True for a full-width form of one of the symbols above (the full-width blank among them).
bool IsFullWidthSymbol(LPCSTR source, int pos);

int IsNumberStart(char ch, LPCSTR source, int pos);
int IsIdentifierChar(char ch, LPCSTR source, int pos);
int CheckFullWidthBlank(char ch, LPCSTR source, int* pos, BOOL stepBack);
bool IsAlphaChar(int code);
bool IsDigitChar(int code);
inline bool IsLeadByte(BYTE b) { return b >= 0x80; }

CString NormalizeWord(const CString& text);
CString NormalizeNumberText(const CString& text);
int NormalizeDigitChar(CString& ch);
int NormalizeLetterChar(CString& ch);
CString NormalizeKeyword(const CString& text);
// The key of a variable or parameter name: upper-cased, then normalised.
CString NormalizeName(const CString& name);

bool IsPeriodKeyword(const CString& text);
int GetPeriodOfKeyword(const CString& text);

CString ParseDelimitedFields(const CString& text, int* maxLength, CString* remainder);
int FindStatementStart(const CExpression* formula);
CString JoinTokens(const CString& text, LPCSTR delimiters, LPCSTR separator);
void EnsureTrailingSeparator(CString& source);
