/*
 * Locates pieces of HTML by scanning its text, without building a document tree. Where case is
 * ignored, only the comparison ignores it: results are cut from the original text and keep its
 * case. Bounds are character offsets into the given text, with the end just past the last
 * character, so a caller can cut the span directly. FindTagText leaves its nested mode to
 * MatchNestedClose and uses TagSpan both for the request and for the bounds found.
 */
#include "info/editor/HtmlTagText.h"

const char kHtmlBlankChars[] = " \t\r\n";

namespace tagtext {

// Start of the first pair open/close after `from` that closes the nesting begun by the open text
// at `from`; -1 when the close texts run out first.
int MatchNestedClose(const CString& text, const CString& open, const CString& close, int from) {
  // Depth counts the opens still unclosed, and whichever text comes next changes it. In
  // "<b>x<b>y</b>z</b>" from 0, the open at 4 raises it to 2, the close at 8 lowers it to 1 and
  // the close at 13 is returned.
  int depth = 1;
  int pos = from + open.GetLength();
  while (depth > 0) {
    const int nextClose = text.Find(close, pos);
    if (nextClose < 0) return -1;
    const int nextOpen = text.Find(open, pos);
    if (nextOpen >= 0 && nextOpen < nextClose) {
      ++depth;
      pos = nextOpen + open.GetLength();
      continue;
    }
    if (--depth == 0) return nextClose;
    pos = nextClose + close.GetLength();
  }
  return -1;
}

}  // namespace tagtext

int FindTagText(const CString& text, TagSpan& span, CString& result, int inner) {
  const int mode = span.nMode & 0xFFFF;
  if (text.IsEmpty() || span.strOpen.IsEmpty() || span.strClose.IsEmpty() || span.nSearchStart == -1 ||
      span.nMode == -1 || (mode != kTagSpanLastOpen && mode != kTagSpanNested))
    return 0;
  const int start = span.nSearchStart < 0 ? 0 : span.nSearchStart;
  if (start >= text.GetLength()) return 0;

  // Offsets found in these copies are later applied to text itself, which works because
  // lower-casing leaves the length unchanged.
  CString hay = text, open = span.strOpen, close = span.strClose;
  if (span.nMode & kTagSpanNoCase) {
    hay.MakeLower();
    open.MakeLower();
    close.MakeLower();
  }
  int b = hay.Find(open, start);
  if (b < 0) return 0;
  int m = -1;
  // In "<b>x<b>y</b>" the first close is at 8 and b moves from 0 to 4, so the inner result is "y".
  if (mode == kTagSpanLastOpen) {
    m = hay.Find(close, b + open.GetLength());
    if (m < 0) return 0;
    // The open text nearest to the close text: the innermost of nested opens.
    for (int p = hay.Find(open, b + 1); p >= 0 && p + open.GetLength() <= m; p = hay.Find(open, p + 1)) b = p;
  } else {
    m = tagtext::MatchNestedClose(hay, open, close, b);
    if (m < 0) {
      span.nFoundStart = span.nFoundEnd = -1;
      return 0;
    }
  }
  const int from = inner ? b + open.GetLength() : b;
  const int to = inner ? m : m + close.GetLength();
  span.nFoundStart = from;
  span.nFoundEnd = to;
  result = text.Mid(from, to - from);
  return 1;
}

CString StripEnclosingTag(LPCSTR textIn, LPCSTR tagIn) {
  CString trimmed = textIn ? textIn : "";
  const CString tag = tagIn ? tagIn : "";
  trimmed.Trim(kHtmlBlankChars);
  if (tag.IsEmpty()) return trimmed;
  CString lower = trimmed;
  lower.MakeLower();
  // The open text lacks its ">" so that a tag with attributes matches too. For "<P class=a>x</P>"
  // and "p", closeAt is 12 and the first ">" is at 10, which leaves "x".
  CString open = "<" + tag, close = "</" + tag + ">";
  open.MakeLower();
  close.MakeLower();
  const int closeAt = lower.GetLength() - close.GetLength();
  if (closeAt < open.GetLength() || lower.Left(open.GetLength()) != open || lower.Mid(closeAt) != close)
    return trimmed;
  const int gt = trimmed.Find('>');
  if (gt < 0 || gt >= closeAt) return trimmed;
  return trimmed.Mid(gt + 1, closeAt - gt - 1);
}

CString StripAffix(LPCSTR textIn, LPCSTR affixIn, int atEnd) {
  const CString text = textIn ? textIn : "", affix = affixIn ? affixIn : "";
  const int n = affix.GetLength();
  if (n == 0 || text.GetLength() < n) return text;
  if (atEnd) {
    if (text.Right(n).CompareNoCase(affix) == 0) return text.Left(text.GetLength() - n);
  } else if (text.Left(n).CompareNoCase(affix) == 0) {
    return text.Mid(n);
  }
  return text;
}

// The bounds leave the quotes out: in <td width="80"> they are 11 and 13. Both stay -1 when the
// result is false.
bool OpeningTagAttribute(const CString& outerHtml, LPCSTR attribute, int& valueStart, int& valueEnd) {
  valueStart = valueEnd = -1;
  const int length = outerHtml.GetLength();
  int i = outerHtml.Find('<');
  if (i < 0) return false;
  ++i;
  while (i < length && outerHtml[i] != '>' && outerHtml[i] != ' ' && outerHtml[i] != '\t' &&
         outerHtml[i] != '\r' && outerHtml[i] != '\n')
    ++i;  // the tag name
  while (i < length && outerHtml[i] != '>') {
    const char c = outerHtml[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/') {
      ++i;
      continue;
    }
    const int nameStart = i;
    while (i < length && outerHtml[i] != '=' && outerHtml[i] != '>' && outerHtml[i] != ' ' &&
           outerHtml[i] != '\t' && outerHtml[i] != '\r' && outerHtml[i] != '\n')
      ++i;
    const CString name = outerHtml.Mid(nameStart, i - nameStart);
    // An attribute without a value, such as nowrap, ends here, and the outer loop goes on from the
    // character that stopped the name.
    if (i >= length || outerHtml[i] != '=') continue;
    ++i;
    if (i < length && (outerHtml[i] == '"' || outerHtml[i] == '\'')) {
      const char quote = outerHtml[i];
      const int close = outerHtml.Find(quote, i + 1);
      if (close < 0) return false;  // an unterminated value: no tag end to trust
      if (name.CompareNoCase(attribute) == 0) {
        valueStart = i + 1;
        valueEnd = close;
        return true;
      }
      i = close + 1;
    } else {
      const int start = i;
      while (i < length && outerHtml[i] != '>' && outerHtml[i] != ' ' && outerHtml[i] != '\t' &&
             outerHtml[i] != '\r' && outerHtml[i] != '\n')
        ++i;
      if (name.CompareNoCase(attribute) == 0) {
        valueStart = start;
        valueEnd = i;
        return true;
      }
    }
  }
  return false;
}
