/*
 * Recognises the characters, blanks, comments, word operators and period keywords of formula
 * source, and folds text into the keys used for lookup. Most tests rest on FindWideChar, which
 * searches a table of double-byte characters; MatchSymbol turns its answer into a byte width that
 * callers add to their position. The CExpression members share m_nPosition: the operator matchers
 * move it only when the whole operator is there, while the blank skippers move it past what they
 * accept. ScanNameEnd only reports where a name ends, and the text it bounds then goes through the
 * normalisers.
 */
#include "formula/Lexer.h"

#include <cctype>
#include <cstring>

#include "formula/CompileMessages.h"
#include "formula/Expression.h"

// ---- character tables

LPCSTR GetFullWidthPunctuation() { return "！＠＃＄％＾＆＊（）｜｛｝：；＇＂“”＜＞《》〈〉，．。／？－＋＝"; }
LPCSTR GetOperatorContextChars() { return "（，＆｜！－＝＜＞《》〈〉"; }
// The order carries meaning: NormalizeDigitChar takes the index of an entry as the digit's value,
// so the ten digits must come first and the two period forms last, at 10 and 11.
LPCSTR GetFullWidthDigits() { return "０１２３４５６７８９．。"; }
// Must stay in alphabetical order without gaps, because the normalisers add the index to 'A'.
LPCSTR GetFullWidthCapitals() { return "ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ"; }
LPCSTR GetAsciiPunctuation() { return "~!@#$%^&*()_+{}|:\"<>?`-=[]\\;',./ "; }

// pos must be the first byte of a character. The table is walked in steps of two, so a match
// cannot straddle two entries. A lead byte followed by the terminator matches nothing, since both
// bytes of a compared entry are nonzero.
int FindWideChar(LPCSTR table, LPCSTR text, int pos) {
  BYTE a = (BYTE)text[pos];
  if (!IsLeadByte(a)) return -1;
  BYTE b = (BYTE)text[pos + 1];
  for (int i = 0; table[i] && table[i + 1]; i += 2)
    if ((BYTE)table[i] == a && (BYTE)table[i + 1] == b) return i / 2;
  return -1;
}

namespace {

struct SymbolForms {
  char ascii;
  LPCSTR alternates;  // double-byte characters back to back
};

const SymbolForms kSymbols[] = {
    {'+', "＋"}, {'-', "－"}, {'*', "＊"}, {'/', "／"}, {'!', "！"}, {'^', "＾"}, {'&', "＆"},
    {'(', "（"}, {')', "）"}, {'|', "｜"}, {';', "；"}, {',', "，"}, {':', "："},
    {'>', "＞》〉"}, {'<', "＜《〈"}, {'=', "＝"}, {'.', "．。"}, {'$', "＄"}, {'#', "＃"},
    {' ', "　"}, {'"', "＂“”"}, {'\'', "＇‘’"},
};

}  // namespace

// The result is also the number of bytes to step over. For '>' a source holding "》" is found at
// index 1 of the alternates and gives 2.
int MatchSymbol(char ascii, LPCSTR source, int pos) {
  if (source[pos] == ascii) return 1;
  if (!IsLeadByte((BYTE)source[pos])) return 0;
  for (const SymbolForms& forms : kSymbols)
    if (forms.ascii == ascii) return FindWideChar(forms.alternates, source, pos) >= 0 ? 2 : 0;
  return 0;
}

bool IsFullWidthSymbol(LPCSTR source, int pos) {
  for (const SymbolForms& forms : kSymbols)
    if (FindWideChar(forms.alternates, source, pos) >= 0) return true;
  return false;
}

// Covers only the starts that are not ASCII digits, which ParseOperand tests itself. The result is
// the width of the period or full-width digit.
int IsNumberStart(char ch, LPCSTR source, int pos) {
  if (ch == '.') return 1;
  if (!IsLeadByte((BYTE)ch)) return 0;
  return FindWideChar(GetFullWidthDigits(), source, pos) >= 0 ? 2 : 0;
}

// The result is a flag, not a width: the character still takes two bytes. ASCII letters give 0,
// and full-width digits give 1, so a caller must test for a number first.
int IsIdentifierChar(char ch, LPCSTR source, int pos) {
  if (!IsLeadByte((BYTE)ch)) return 0;
  return FindWideChar(GetFullWidthPunctuation(), source, pos) >= 0 ? 0 : 1;
}

// Looks at the byte before *pos together with the one at it, so *pos is expected on the second
// byte of a character: with *pos 5, bytes 4 and 5 are compared. Gives 0 when ch is no lead byte, 1
// for another double-byte character and 2 for the full-width blank.
int CheckFullWidthBlank(char ch, LPCSTR source, int* pos, BOOL stepBack) {
  if (!IsLeadByte((BYTE)ch)) return 0;
  int start = *pos > 0 ? *pos - 1 : 0;
  if (std::memcmp(source + start, "　", 2) != 0) return 1;
  if (stepBack) *pos -= 1;
  return 2;
}

// std::isalpha is defined only for EOF and the values of an unsigned char, so the range is tested
// first; a negative code gives false.
bool IsAlphaChar(int code) { return code >= -1 && code <= 255 && code != -1 && std::isalpha(code); }
bool IsDigitChar(int code) { return code >= -1 && code <= 255 && code != -1 && std::isdigit(code); }

// ---- normalisation

int NormalizeDigitChar(CString& ch) {
  // A period is rewritten too but still returns 0; only a converted digit returns 1.
  if (ch == "．" || ch == "。") {
    ch = ".";
    return 0;
  }
  if (ch.GetLength() == 2) {
    int index = FindWideChar(GetFullWidthDigits(), ch, 0);
    // "７" stands at index 7 and becomes '0' + 7, that is '7'.
    if (index >= 0 && index < 10) {
      ch = CString((char)('0' + index), 1);
      return 1;
    }
  }
  return 0;
}

// Returns 1 only when a full-width capital was replaced; an ASCII letter that was merely
// upper-cased returns 0.
int NormalizeLetterChar(CString& ch) {
  ch.MakeUpper();
  if (ch.GetLength() == 2) {
    int index = FindWideChar(GetFullWidthCapitals(), ch, 0);
    if (index >= 0) {
      ch = CString((char)('A' + index), 1);
      return 1;
    }
  }
  return 0;
}

namespace {
// Calls f on each character (one or two bytes) of a text.
template <class F>
void ForEachChar(const CString& text, F f) {
  LPCSTR s = text;
  int n = text.GetLength();
  for (int i = 0; i < n;) {
    // A lead byte that ends the text has no partner and is passed on as a single byte, so the walk
    // stays inside the text.
    int width = (IsLeadByte((BYTE)s[i]) && i + 1 < n) ? 2 : 1;
    CString ch(s + i, width);
    f(ch);
    i += width;
  }
}
}  // namespace

// Turns "ma５" into "MA5". Characters outside the capital and digit tables are kept as they are.
CString NormalizeWord(const CString& text) {
  CString result;
  ForEachChar(text, [&](CString& ch) {
    if (ch.GetLength() == 1) {
      char c = ch[0];
      if (c >= 'a' && c <= 'z') ch = CString((char)(c - 'a' + 'A'), 1);
    } else {
      int index = FindWideChar(GetFullWidthCapitals(), ch, 0);
      if (index >= 0) ch = CString((char)('A' + index), 1);
    }
    // Safe to run after the letter step: a letter already folded is one byte long and passes
    // through unchanged.
    NormalizeDigitChar(ch);
    result += ch;
  });
  return result;
}

// Prepares a numeral for atof: "１２．５" becomes "12.5". Letters are not touched.
CString NormalizeNumberText(const CString& text) {
  CString result;
  ForEachChar(text, [&](CString& ch) {
    NormalizeDigitChar(ch);
    result += ch;
  });
  return result;
}

CString NormalizeKeyword(const CString& text) {
  CString result = NormalizeWord(text);
  result.Trim();
  result.MakeUpper();
  return result;
}

// Definitions and lookups must build their keys the same way, or a name written in another case or
// width would not be found.
CString NormalizeName(const CString& name) {
  CString upper = name;
  upper.MakeUpper();
  return NormalizeWord(upper);
}

// ---- blanks, comments and word operators

BYTE CExpression::At(int pos) const {
  // Positions outside the source read as 0, so callers may look one byte ahead without a bounds
  // check. A NUL inside the text cannot be told from the end.
  return pos >= 0 && pos < m_strSource.GetLength() ? (BYTE)m_strSource[pos] : 0;
}

void CExpression::SkipComments() {
  const int length = m_strSource.GetLength();
  auto twoNuls = [&] { return At(m_nPosition) == 0 && At(m_nPosition + 1) == 0; };
  // The last byte of the source already counts as the end and is not examined here.
  auto atEnd = [&] { return m_nPosition + 1 >= length || twoNuls(); };
  auto skipAsciiBlanks = [&] {
    while (m_nPosition < length - 1 && !twoNuls()) {
      BYTE c = At(m_nPosition);
      if (c != ' ' && c != '\r' && c != '\n' && c != '\t') break;
      ++m_nPosition;
    }
  };
  enum { None, Block, Line } kind = None;
  int start = -1;
  skipAsciiBlanks();
  for (;;) {
    if (atEnd()) {
      // Reached with a kind still set only when the text ran out inside a comment; the message
      // spans from its opening mark.
      if (kind != None) AddCompileMessage(-1033, start, m_nPosition, nullptr, nullptr);
      return;
    }
    BYTE c = At(m_nPosition), next = At(m_nPosition + 1);
    if (kind == None) {
      if (c == '/' && next == '*') {
        kind = Block;
        // Steps onto the second character of the opening mark and reloads c and next, so the tests
        // below see the position they describe.
        start = m_nPosition++;
        c = '*';
        next = At(m_nPosition + 1);
      } else if (c == '/' && next == '/') {
        kind = Line;
        start = m_nPosition++;
        c = '/';
        next = At(m_nPosition + 1);
      } else if (c == '{') {
        kind = Block;
        start = m_nPosition;
      } else {
        return;
      }
    }
    bool closed = false;
    if (kind == Block && c == '*' && next == '/') {
      m_nPosition += 2;
      closed = true;
    } else if (kind == Block && c == '}') {
      m_nPosition += 1;
      closed = true;
    } else if (kind == Line && c == '\n') {
      m_nPosition += 1;
      closed = true;
    } else if (kind == Line && c == '\r') {
      // The carriage return is left in place; skipAsciiBlanks then takes it together with a
      // following line feed.
      closed = true;
    }
    if (closed) {
      kind = None;
      skipAsciiBlanks();
      // Goes round again because another comment may follow directly.
      continue;
    }
    ++m_nPosition;
    while (m_nPosition < length) {
      BYTE b = At(m_nPosition);
      // Line ends may be skipped only in a block; in a line comment they must remain to be seen as
      // its end.
      bool blank = b == ' ' || b == '\t' || (kind == Block && (b == '\r' || b == '\n'));
      if (!blank) break;
      ++m_nPosition;
    }
  }
}

// Adds what SkipComments does not handle: the full-width blank, and blanks reaching to the last
// byte of the source.
void CExpression::SkipBlanks() {
  SkipComments();
  for (;;) {
    BYTE c = At(m_nPosition);
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      ++m_nPosition;
    } else if (c != 0 && MatchSymbol(' ', m_strSource, m_nPosition) == 2) {
      m_nPosition += 2;
    } else {
      return;
    }
  }
}

// Returns the first position that is not part of the name, and start itself when there is no name.
// Digits are accepted at any place, so the caller checks the first character. "MA5（" scanned from
// 0 gives 3.
int CExpression::ScanNameEnd(int start) const {
  int pos = start;
  for (;;) {
    BYTE c = At(pos);
    if (c == 0) return pos;
    if (IsLeadByte(c)) {
      // The full-width forms of the language's own symbols end a name as their ASCII forms do,
      // so a call written with full-width brackets reads like the ASCII one.
      if (At(pos + 1) == 0 || IsFullWidthSymbol(m_strSource, pos)) return pos;
      pos += 2;
    } else if (std::isalnum(c)) {
      ++pos;
    } else {
      return pos;
    }
  }
}

namespace {
bool StartsWord(LPCSTR source, int pos) {
  BYTE c = (BYTE)source[pos];
  return (c < 0x80 && std::isalpha(c)) || IsIdentifierChar((char)c, source, pos);
}
}  // namespace

// A word operator: scanned as a name, normalised, compared without regard to case.
bool CExpression::MatchWordOperator(LPCSTR ascii, LPCSTR chinese) {
  if (!StartsWord(m_strSource, m_nPosition)) return false;
  int end = ScanNameEnd(m_nPosition);
  // The whole name is compared, so a name such as ORDER is not split into OR and a rest.
  CString word = NormalizeWord(m_strSource.Mid(m_nPosition, end - m_nPosition));
  if (word.CompareNoCase(ascii) != 0 && word != chinese) return false;
  m_nPosition = end;
  return true;
}

bool CExpression::MatchOrOperator() {
  if (int bar = MatchSymbol('|', m_strSource, m_nPosition)) {
    // A single bar is an absolute-value bar, not an OR.
    int second = MatchSymbol('|', m_strSource, m_nPosition + bar);
    if (second == 0) return false;
    m_nPosition += bar + second;
    return true;
  }
  return MatchWordOperator("or", "或");
}

bool CExpression::MatchAndOperator() {
  if (At(m_nPosition) == '&') {
    if (At(m_nPosition + 1) != '&') return false;
    m_nPosition += 2;
    return true;
  }
  return MatchWordOperator("and", "并且");
}

// ---- periods

namespace {
// The index plus one is the period number: MIN1 is 1 and MONTH is 8, while 9 stands for no
// keyword. Reordering the list changes the numbers put into data requests.
const LPCSTR kPeriodKeywords[] = {"MIN1", "MIN5", "MIN15", "MIN30", "MIN60", "DAY", "WEEK", "MONTH"};
}

bool IsPeriodKeyword(const CString& text) { return GetPeriodOfKeyword(text) != 9; }

int GetPeriodOfKeyword(const CString& text) {
  for (int i = 0; i < 8; ++i)
    if (text.CompareNoCase(kPeriodKeywords[i]) == 0) return i + 1;
  return 9;
}

// ---- text helpers

CString ParseDelimitedFields(const CString& text, int* maxLength, CString* remainder) {
  // Copies the accepted characters into head until it holds limit bytes, and the others into rest.
  // The length is tested before a piece is added, so with a limit of 3 the text "ab中" gives a head
  // of 4 bytes, and *maxLength reports 4.
  CString head, rest;
  LPCSTR s = text;
  int n = text.GetLength();
  int limit = maxLength ? *maxLength : n;
  for (int i = 0; i < n;) {
    BYTE c = (BYTE)s[i];
    CString piece;
    if (IsLeadByte(c)) {
      if (i + 1 >= n) break;  // a lone lead byte at the end is no character
      piece = CString(s + i, 2);
      i += 2;
    } else {
      ++i;
      if (std::isalnum(c) || std::strchr(GetAsciiPunctuation(), c)) piece = CString((char)c, 1);
      // strchr also finds the terminator of its table, so a NUL would pass as punctuation; it is
      // dropped here.
      if (c == 0) continue;
    }
    if (piece.IsEmpty()) continue;
    if (head.GetLength() < limit && rest.IsEmpty())
      head += piece;
    else
      rest += piece;
  }
  if (maxLength) *maxLength = head.GetLength();
  if (remainder) *remainder = rest;
  return head;
}

// Walks back from the parse position to the nearest separator: for "A:1;B" at position 5 the
// result is 4. Without a separator, or for null, it is 0.
int FindStatementStart(const CExpression* formula) {
  if (formula == nullptr) return 0;
  CString source = formula->GetSource();
  LPCSTR s = source;
  int pos = formula->GetPosition();
  if (pos > source.GetLength()) pos = source.GetLength();
  for (int i = pos - 1; i >= 0; --i) {
    char c = s[i];
    if (c == ';' || c == ',' || c == '\r' || c == '\n' || c == '/') return i + 1;
    // Here i is the second byte of the separator, so i + 1 is again the first byte after it.
    if (i >= 1 && (std::memcmp(s + i - 1, "；", 2) == 0 || std::memcmp(s + i - 1, "，", 2) == 0)) return i + 1;
  }
  return 0;
}

CString JoinTokens(const CString& text, LPCSTR delimiters, LPCSTR separator) {
  // Runs of delimiters count as one, and the separator follows each token, the last included:
  // "a,,b" split at "," and joined with ";" gives "a;b;". With a null separator the tokens run
  // together.
  CString result;
  LPCSTR s = text;
  int n = text.GetLength();
  for (int i = 0; i < n;) {
    while (i < n && std::strchr(delimiters, s[i]) && s[i]) ++i;
    int start = i;
    while (i < n && !(std::strchr(delimiters, s[i]) && s[i])) ++i;
    if (i > start) {
      result += CString(s + start, i - start);
      if (separator) result += separator;
    }
  }
  return result;
}

void EnsureTrailingSeparator(CString& source) {
  int n = source.GetLength();
  // The comparison below reads the last two bytes, so shorter texts are left unchanged.
  if (n <= 1) return;
  LPCSTR s = source;
  if (s[n - 1] == ';') return;
  if (std::memcmp(s + n - 2, "；", 2) == 0) return;
  source.AppendChar(';');
}
