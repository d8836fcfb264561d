#pragma once
// Text searches the editor runs over HTML it reads back from the document: the span between an
// open and a close text, an enclosing tag peeled off, an affix taken away.
#include "mfc/String.h"

// What FindTagText looks for and where it found it.
struct TagSpan {
  CString strOpen;       // text that opens the span
  CString strClose;      // text that closes it
  int nFoundStart = -1;  // bounds of the span found, -1 until found
  int nFoundEnd = -1;
  int nSearchStart = 0;  // where the search begins
  int nMode = -1;        // low word: 1 last open before the first close, 2 nested pairs;
                         // kTagSpanNoCase: compare on lower-cased copies
};

constexpr int kTagSpanLastOpen = 1;
constexpr int kTagSpanNested = 2;
constexpr int kTagSpanNoCase = 0x20000;

// Finds the span of text between span.strOpen and span.strClose; with inner the bounds leave the
// two texts out. 1 when found, with span's bounds and result set; 0 otherwise.
int FindTagText(const CString& text, TagSpan& span, CString& result, int inner);

// The text trimmed of blanks, tabs and line ends; when it is wrapped in <tag ...> and </tag>
// (any case), only what lies between them.
CString StripEnclosingTag(LPCSTR text, LPCSTR tag);

// The text without one copy of affix at its end (atEnd) or start, compared without case.
CString StripAffix(LPCSTR text, LPCSTR affix, int atEnd);

// Blanks, tabs, carriage returns and line feeds: what the editor trims around HTML.
extern const char kHtmlBlankChars[];

// Bounds of an attribute's value in the element's opening tag (quoted or not; quotes inside other
// values respected, names compared without case); false when the opening tag has none.
bool OpeningTagAttribute(const CString& outerHtml, LPCSTR attribute, int& valueStart, int& valueEnd);
