// The rich edit control: characters each with a format, laid out in wrapped lines (or unwrapped
// when the target line width is 1), a selection drawn in the highlight colours, typing and the
// caret keys, links (formatted or detected in the text) that report mouse events as EN_LINK, and
// plain-text streaming. A double-byte character is one position and never comes apart.
#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>
#include <string>
#include <vector>

#include "win32/LibLoader.h"
#include "win32/controls/ControlSupport.h"

namespace platform {
namespace {

// Keeps one state object per window, made at WM_NCCREATE and freed at WM_NCDESTROY, and answers
// the rich edit messages from it. The text is an array of characters that hold indexes into a
// shared format table, so equal formats share one entry and one cached font. The window procedure
// handles painting, focus, mouse, keys and scrolling itself and offers the remaining messages to
// three handlers in turn. Typing, deleting, pasted-in text and streams meet in ReplaceSel, which
// edits at the selection and calls Changed to mark the layout stale, repaint and notify the
// parent. Wrapped lines are rebuilt lazily: Layout does nothing unless the dirty flag is set, so
// code that reads the lines must call it first.
struct Format {
  DWORD effects = CFE_AUTOCOLOR;
  LONG height = 180;  // twips
  COLORREF color = 0;
  BYTE charset = 134;
  std::string face = "宋体";
  // Orders formats for the map in RichState. Every field has to take part: two formats that differ
  // only in a field left out here would count as the same key and be drawn alike.
  bool operator<(const Format& o) const {
    return std::tie(effects, height, color, charset, face) < std::tie(o.effects, o.height, o.color, o.charset, o.face);
  }
};

// One caret position. Selection ends, limits and line bounds count these, not bytes, so a
// double-byte character or a paragraph end moves the caret by one.
struct Ch {
  char b[2];
  BYTE n;    // bytes: 1, or 2 for a double-byte character; '\r' ends a paragraph
  WORD fmt;  // index into the format table
};

// One laid-out line. top is measured from the start of the whole text, not from the window, so
// drawing and hit testing subtract the top of the first visible line.
struct Line {
  int start, end;  // characters [start, end), the paragraph end included
  int top, height, ascent;
};

struct RichState {
  std::vector<Ch> text;
  // Entry 0 is the default format and always exists. Entries are added but never removed, because
  // characters refer to them by index.
  std::vector<Format> formats{Format{}};
  // Reverse lookup for formats. An empty map means it must be rebuilt, which is how a change made
  // in place to entry 0 is taken in.
  std::map<Format, WORD> formatIndex;
  std::vector<HFONT> fonts;  // by format index, made when first drawn
  // Format for typing at the very start of the text, for the height of an empty line, and for
  // typing anywhere while insertFmtSet is true.
  WORD insertFmt = 0;
  bool insertFmtSet = false;
  // Both stay within 0 and the character count. selEnd may be the smaller one after a backward
  // selection, so code that needs a range takes the min and max first.
  int selStart = 0, selEnd = 0;  // selEnd is the caret
  bool hideSel = false;
  bool readOnly = false;
  bool autoUrl = false;
  DWORD eventMask = 0;
  DWORD options = 0;
  COLORREF bk = CLR_DEFAULT;
  // Counted in characters, and applied only when ReplaceSel inserts.
  int limit = 32767;
  int lineWidth = 0;  // EM_SETTARGETDEVICE: 0 wraps at the window, 1 never wraps
  RECT fmtRect{0, 0, 0, 0};
  bool ownRect = false;
  std::vector<Line> lines;
  // Set by whatever changes the text, formats, wrapping or rectangle; cleared by Layout.
  bool dirty = true;
  // Index into lines, not a pixel offset. It is not adjusted when a new layout has fewer lines, so
  // readers clamp it before indexing.
  int firstLine = 0;
  // First byte of a double-byte character whose second byte has not arrived yet, or -1.
  int pendingLead = -1;
  bool dragging = false;
  bool focused = false;
  int linkAt = -1;  // character under the mouse when it was on a link
};

int Count(RichState* st) { return (int)st->text.size(); }
bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// Returns the index of f, adding it to the table if it is new. The table stops at 0xFFFF entries,
// so the highest index is 0xFFFE and Layout can use 0xFFFF for "no format yet"; when the table is
// full, new formats fall back to the default. Adding may move the table, so no reference into
// formats may be held across this call.
WORD FormatIndex(RichState* st, const Format& f) {
  if (st->formatIndex.empty())
    for (size_t i = 0; i < st->formats.size(); ++i) st->formatIndex[st->formats[i]] = (WORD)i;
  auto it = st->formatIndex.find(f);
  if (it != st->formatIndex.end()) return it->second;
  if (st->formats.size() >= 0xFFFF) return 0;
  st->formats.push_back(f);
  return st->formatIndex[f] = (WORD)(st->formats.size() - 1);
}

// Splits bytes into characters that all carry fmt, stopping at n bytes or at the first NUL. CR LF,
// a lone CR and a lone LF each become one '\r', so "a\r\n\nb" gives four characters: a, '\r',
// '\r', b.
std::vector<Ch> ToChars(RichState* st, const char* s, size_t n, WORD fmt) {
  std::vector<Ch> out;
  for (size_t i = 0; i < n && s[i];) {
    unsigned char c = (unsigned char)s[i];
    if (c == '\r' || c == '\n') {
      out.push_back(Ch{{'\r', 0}, 1, fmt});
      i += (c == '\r' && i + 1 < n && s[i + 1] == '\n') ? 2 : 1;
    } else if (IsLeadByte(c) && i + 1 < n && s[i + 1]) {
      out.push_back(Ch{{s[i], s[i + 1]}, 2, fmt});
      i += 2;
    } else if (IsLeadByte(c)) {
      break;  // half a character at the end is dropped
    } else {
      out.push_back(Ch{{s[i], 0}, 1, fmt});
      ++i;
    }
  }
  (void)st;
  return out;
}

// Text of [a, b); paragraph ends as CR LF (crlf) or CR.
std::string TextOf(RichState* st, int a, int b, bool crlf) {
  // The bounds are clamped to the text, so callers may pass a range that reaches past either end;
  // an inverted range gives an empty string.
  std::string s;
  for (int i = std::max(0, a); i < std::min(b, Count(st)); ++i) {
    const Ch& c = st->text[i];
    if (c.b[0] == '\r' && crlf) s += "\r\n";
    else s.append(c.b, c.n);
  }
  return s;
}

// ---- fonts and layout

HFONT FontOf(HWND h, RichState* st, WORD fmt) {
  if (st->fonts.size() < st->formats.size()) st->fonts.resize(st->formats.size(), nullptr);
  if (st->fonts[fmt]) return st->fonts[fmt];
  const Format& f = st->formats[fmt];
  LOGFONT lf{};
  HDC dc = GetDC(h);
  // Twips are 1/1440 inch, so the default 180 at 96 dpi gives 180 * 96 / 1440 = 12 pixels. The
  // negative sign asks GDI for character height rather than cell height.
  lf.lfHeight = -MulDiv(f.height, GetDeviceCaps(dc, LOGPIXELSY), 1440);
  ReleaseDC(h, dc);
  lf.lfWeight = (f.effects & CFE_BOLD) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = (f.effects & CFE_ITALIC) ? 1 : 0;
  lf.lfUnderline = (f.effects & (CFE_UNDERLINE | CFE_LINK)) ? 1 : 0;
  lf.lfStrikeOut = (f.effects & CFE_STRIKEOUT) ? 1 : 0;
  lf.lfCharSet = f.charset;
  // lf was zeroed and one byte is held back, so a long face name is cut but still terminated.
  strncpy(lf.lfFaceName, f.face.c_str(), sizeof lf.lfFaceName - 1);
  return st->fonts[fmt] = CreateFontIndirect(&lf);
}

// Must follow any change made in place to a format, since the cache goes by index and would keep
// returning the old font. Fonts are made again when next needed.
void DropFonts(RichState* st) {
  for (HFONT f : st->fonts)
    if (f) DeleteObject(f);
  st->fonts.clear();
}

// The area text is laid out and clipped in, in client coordinates. A rectangle set by the program
// is used as given; otherwise it is the client area less one pixel at the left and top, and eight
// more at the left for a selection bar.
RECT FormatRect(HWND h, RichState* st) {
  if (st->ownRect) return st->fmtRect;
  RECT r;
  GetClientRect(h, &r);
  r.left += 1;
  r.top += 1;
  if (Style(h) & ES_SELECTIONBAR) r.left += 8;
  return r;
}

// The characters that belong to a detected link: from a scheme or "www." to the next blank.
std::vector<bool> AutoLinks(RichState* st) {
  // One flag per character. Nothing is cached: each call scans the whole text again, so callers
  // that test many positions should fetch the result once.
  std::vector<bool> link(st->text.size(), false);
  if (!st->autoUrl) return link;
  std::string flat;
  std::vector<int> index;
  for (int i = 0; i < Count(st); ++i) {
    // flat holds exactly one byte per character, which keeps its offsets equal to text positions.
    // A double-byte character becomes '\x01', which ends a link but also lets one start right
    // after it. Lower-casing makes the schemes match in any case.
    flat += st->text[i].n == 1 ? (char)std::tolower((unsigned char)st->text[i].b[0]) : '\x01';
    index.push_back(i);
  }
  static const char* const kStarts[] = {"http://", "https://", "ftp://", "mailto:", "www.", "file:"};
  for (size_t p = 0; p < flat.size(); ++p) {
    bool boundary = p == 0 || flat[p - 1] == ' ' || flat[p - 1] == '\r' || flat[p - 1] == '\x01' || flat[p - 1] == '(';
    if (!boundary) continue;
    for (const char* s : kStarts) {
      size_t n = strlen(s);
      // A bare prefix is no link: at least one character above a blank has to follow it.
      if (flat.compare(p, n, s) != 0 || p + n >= flat.size() || flat[p + n] <= ' ') continue;
      size_t e = p;
      while (e < flat.size() && flat[e] > ' ' && flat[e] != '\x01' && flat[e] != '"' && flat[e] != '<' && flat[e] != '>') ++e;
      for (size_t k = p; k < e; ++k) link[(size_t)index[k]] = true;
      p = e;
      break;
    }
  }
  return link;
}

int CharWidth(HDC dc, const Ch& c) {
  // A paragraph end takes no room, so it can neither cause a wrap nor shift what is measured after
  // it.
  if (c.b[0] == '\r') return 0;
  SIZE sz{0, 0};
  GetTextExtentPoint32(dc, c.b, c.n, &sz);
  return sz.cx;
}

// Where a line may wrap: after a space, after a path's separator, and between double-byte
// characters (Chinese text runs without spaces), but never before closing punctuation.
bool CanBreakBefore(const Ch& before, const Ch& c) {
  if (before.n == 1 && (before.b[0] == ' ' || before.b[0] == '\\' || before.b[0] == '/')) return true;
  if (c.n == 2) {
    // The comparison reads two bytes of each literal, so the literals must be compiled in the same
    // double-byte encoding as the text.
    static const char* const kClosing[] = {"，", "。", "；", "：", "、", "”", "’", "）", "》", "！", "？"};
    for (const char* p : kClosing)
      if (c.b[0] == p[0] && c.b[1] == p[1]) return false;
    return true;
  }
  // Between double-byte and single-byte text a wrap is allowed, except before these marks. Two
  // single-byte characters with no blank or separator between them stay together.
  return before.n == 2 && !(c.b[0] == ',' || c.b[0] == '.' || c.b[0] == ';' || c.b[0] == ')');
}

// Rebuilds the lines when dirty and returns at once otherwise, so it is cheap to call before each
// use. It leaves at least one line even for empty text, which LineOf, XOf and PlaceCaret rely on
// when they index lines. Line references and numbers taken before a rebuild are no longer valid
// after it.
void Layout(HWND h, RichState* st) {
  if (!st->dirty) return;
  st->dirty = false;
  st->lines.clear();
  RECT fr = FormatRect(h, st);
  // 1 << 30 stands for "no wrapping". The minimum of 8 keeps a tiny or inverted rectangle from
  // giving a zero or negative width.
  int width = st->lineWidth == 1 ? 1 << 30 : std::max(8, (int)(fr.right - fr.left));
  // A single-line control does not wrap at the window either, though a '\r' in its text still
  // starts a new line.
  if (!(Style(h) & ES_MULTILINE) && st->lineWidth == 0) width = 1 << 30;
  HDC dc = GetDC(h);
  int saved = SaveDC(dc);
  int top = 0;
  int i = 0, n = Count(st);
  for (;;) {
    Line ln{i, i, top, 0, 0};
    int x = 0, lastBreak = -1;
    // Never a real index, so the first character of a line always selects its font.
    WORD cur = 0xFFFF;
    while (i < n) {
      const Ch& c = st->text[i];
      if (c.fmt != cur) {
        cur = c.fmt;
        SelectObject(dc, FontOf(h, st, cur));
      }
      // The paragraph end belongs to the line it closes, so the next line starts after it.
      if (c.b[0] == '\r') {
        ++i;
        break;
      }
      int w = CharWidth(dc, c);
      // The second test lets a character wider than the whole line still go on it; without that, i
      // would never advance and the loop would not end.
      if (x + w > width && i > ln.start) {
        // Goes back to the last allowed break. With 10-pixel characters, a width of 45 and "ab
        // cd", the d would reach 50; the last break is 3, before the c, so the lines are [0, 3)
        // and [3, 5). With no break found, the line is cut where it overflows.
        if (lastBreak > ln.start) i = lastBreak;
        break;
      }
      if (i > ln.start && CanBreakBefore(st->text[i - 1], c)) lastBreak = i;
      x += w;
      ++i;
    }
    ln.end = i;
    // Height from the largest font on the line (or the insertion format of an empty line).
    int from = ln.start, to = std::max(ln.end, ln.start + 1);
    for (int k = from; k < to; ++k) {
      WORD f = k < n ? st->text[k].fmt : st->insertFmt;
      SelectObject(dc, FontOf(h, st, f));
      TEXTMETRIC tm{};
      GetTextMetrics(dc, &tm);
      ln.height = std::max(ln.height, (int)tm.tmHeight);
      ln.ascent = std::max(ln.ascent, (int)tm.tmAscent);
    }
    top += ln.height;
    st->lines.push_back(ln);
    // Text that ends a paragraph gets an empty last line for the caret.
    if (i < n || (n > 0 && st->text[n - 1].b[0] == '\r' && ln.start != n)) continue;
    // Ends with the line that uses up the text. For "a\r" the first line is [0, 2), and one more
    // round adds the empty line [2, 2); its start equals n, which stops a further one from being
    // added.
    break;
  }
  // Puts the DC's own font back, so no cached font stays selected and DropFonts can delete it.
  RestoreDC(dc, saved);
  ReleaseDC(h, dc);
}

// A position where one wrapped line ends and the next begins belongs to the later line; only the
// last line owns its end. Positions past the text give the last line.
int LineOf(HWND h, RichState* st, int pos) {
  Layout(h, st);
  for (int k = 0; k < (int)st->lines.size(); ++k)
    if (pos < st->lines[k].end || (pos == st->lines[k].end && (k + 1 == (int)st->lines.size()))) return k;
  return std::max(0, (int)st->lines.size() - 1);
}

int VisibleHeight(HWND h, RichState* st) {
  RECT fr = FormatRect(h, st);
  return fr.bottom - fr.top;
}

// x of a position within its line, from the format rectangle's left.
int XOf(HWND h, RichState* st, int pos) {
  // LineOf brings the layout up to date, so the reference is valid here and stays so, as the loop
  // changes no lines.
  const Line& ln = st->lines[LineOf(h, st, pos)];
  HDC dc = GetDC(h);
  int saved = SaveDC(dc);
  int x = 0;
  for (int k = ln.start; k < pos && k < Count(st); ++k) {
    SelectObject(dc, FontOf(h, st, st->text[k].fmt));
    x += CharWidth(dc, st->text[k]);
  }
  RestoreDC(dc, saved);
  ReleaseDC(h, dc);
  return x;
}

// Maps a client point to the nearest caret position. Points above the window reach earlier lines
// and points below the text give the last line, which is what lets a drag run past the edges.
int PosFromPoint(HWND h, RichState* st, POINT pt) {
  Layout(h, st);
  if (st->lines.empty()) return 0;
  RECT fr = FormatRect(h, st);
  int y = pt.y - fr.top + st->lines[std::min(st->firstLine, (int)st->lines.size() - 1)].top;
  int k = 0;
  while (k + 1 < (int)st->lines.size() && y >= st->lines[k].top + st->lines[k].height) ++k;
  const Line& ln = st->lines[k];
  HDC dc = GetDC(h);
  int saved = SaveDC(dc);
  int x = fr.left, pos = ln.start;
  for (; pos < ln.end; ++pos) {
    const Ch& c = st->text[pos];
    if (c.b[0] == '\r') break;
    SelectObject(dc, FontOf(h, st, c.fmt));
    int w = CharWidth(dc, c);
    // The middle of a character decides the side: for one 10 pixels wide starting at x = 1, a
    // point at 5 lands before it and a point at 6 after it.
    if (pt.x < x + w / 2) break;
    x += w;
  }
  RestoreDC(dc, saved);
  ReleaseDC(h, dc);
  if (pos == ln.end && k + 1 < (int)st->lines.size() && pos > ln.start) --pos;  // a wrapped line's end is the next line's start
  return pos;
}

// ---- scrolling and the caret

void UpdateScroll(HWND h, RichState* st) {
  Layout(h, st);
  if (!(Style(h) & WS_VSCROLL)) return;
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | ((Style(h) & ES_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0);
  si.nMax = (int)st->lines.size() - 1;
  int visible = 0, used = 0;
  for (int k = st->firstLine; k < (int)st->lines.size() && used + st->lines[k].height <= VisibleHeight(h, st); ++k) {
    used += st->lines[k].height;
    ++visible;
  }
  si.nPage = (UINT)std::max(1, visible);
  si.nPos = st->firstLine;
  SetScrollInfo(h, SB_VERT, &si, TRUE);
}

// Only the focused control may show a caret. It is created anew each time because its height is
// that of the line it stands on.
void PlaceCaret(HWND h, RichState* st) {
  if (!st->focused) return;
  Layout(h, st);
  RECT fr = FormatRect(h, st);
  int k = LineOf(h, st, st->selEnd);
  const Line& ln = st->lines[k];
  int y = fr.top + ln.top - st->lines[std::min(st->firstLine, (int)st->lines.size() - 1)].top;
  CreateCaret(h, nullptr, 1, ln.height);
  SetCaretPos(fr.left + XOf(h, st, st->selEnd), y);
  ShowCaret(h);
}

void ScrollToLine(HWND h, RichState* st, int line) {
  Layout(h, st);
  line = std::max(0, std::min(line, (int)st->lines.size() - 1));
  // Stops here when nothing moves, without repainting or placing the caret; callers that moved the
  // caret must call PlaceCaret themselves, as Move does.
  if (line == st->firstLine) return;
  st->firstLine = line;
  UpdateScroll(h, st);
  InvalidateRect(h, nullptr, TRUE);
  PlaceCaret(h, st);
}

void ScrollCaretIntoView(HWND h, RichState* st) {
  Layout(h, st);
  int k = LineOf(h, st, st->selEnd);
  if (k < st->firstLine) return ScrollToLine(h, st, k);
  int room = VisibleHeight(h, st);
  int first = st->firstLine;
  while (first < k && st->lines[k].top + st->lines[k].height - st->lines[first].top > room) ++first;
  ScrollToLine(h, st, first);
}

// ---- changes

void Changed(HWND h, RichState* st, bool textChanged) {
  st->dirty = true;
  UpdateScroll(h, st);
  InvalidateRect(h, nullptr, TRUE);
  PlaceCaret(h, st);
  if (textChanged && (st->eventMask & ENM_CHANGE)) NotifyParent(h, EN_CHANGE);
  if (st->eventMask & ENM_SELCHANGE) {
    SELCHANGE sc{};
    sc.chrg = CHARRANGE{std::min(st->selStart, st->selEnd), std::max(st->selStart, st->selEnd)};
    sc.seltyp = sc.chrg.cpMin == sc.chrg.cpMax ? SEL_EMPTY : SEL_TEXT;
    SendNotify(h, EN_SELCHANGE, &sc.nmhdr);
  }
}

// The format new text takes: one set explicitly for the caret if there is one, otherwise that of
// the character before the selection. At position 0 nothing stands before it, so insertFmt is
// used.
WORD InsertionFormat(RichState* st) {
  int a = std::min(st->selStart, st->selEnd);
  if (st->insertFmtSet || a == 0 || st->text.empty()) return st->insertFmt;
  return st->text[a - 1].fmt;
}

// Replaces the selection and leaves the caret after the new text; an empty string deletes. It does
// not look at readOnly: the keyboard code checks that first, while messages such as EM_REPLACESEL
// write regardless.
void ReplaceSel(HWND h, RichState* st, const char* s, size_t n) {
  int a = std::min(st->selStart, st->selEnd), b = std::max(st->selStart, st->selEnd);
  WORD fmt = InsertionFormat(st);
  std::vector<Ch> chars = ToChars(st, s, n, fmt);
  // Room is counted as if the selection were already gone: limit 10, 8 characters and 3 selected
  // leave 10 - (8 - 3) = 5. Extra input is cut from its end. The max covers a limit lowered below
  // the present length.
  int room = std::max(0, st->limit - (Count(st) - (b - a)));
  if ((int)chars.size() > room) chars.resize((size_t)room);
  st->text.erase(st->text.begin() + a, st->text.begin() + b);
  st->text.insert(st->text.begin() + a, chars.begin(), chars.end());
  st->selStart = st->selEnd = a + (int)chars.size();
  // A format chosen for the caret serves one insertion; after that, typing follows the character
  // before it.
  st->insertFmtSet = false;
  Changed(h, st, true);
}

// Clamps both ends to the text. An end below 0 means the end of the text, so (0, -1) selects all.
// A start beyond the end is kept that way, with the caret at the smaller position.
void SetSel(HWND h, RichState* st, int a, int b) {
  int n = Count(st);
  if (a < 0) {
    a = b = std::max(st->selStart, st->selEnd);  // a negative start takes the selection away
  } else {
    if (b < 0 || b > n) b = n;
    a = std::min(a, n);
  }
  st->selStart = a;
  st->selEnd = b;
  st->insertFmtSet = false;
  st->dirty = true;
  InvalidateRect(h, nullptr, TRUE);
  PlaceCaret(h, st);
}

Format ApplyMask(Format f, const CHARFORMAT* cf) {
  DWORD m = cf->dwMask;
  // Only effects named in the mask change: a mask of CFM_BOLD with no effects clears bold and
  // leaves italic alone.
  DWORD effectMask = m & (CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_LINK);
  f.effects = (f.effects & ~effectMask) | (cf->dwEffects & effectMask);
  if (m & CFM_COLOR) {
    // The automatic colour flag goes with the colour bit, so setting a colour without the flag
    // switches the text from the system colour to its own.
    f.effects = (f.effects & ~(DWORD)CFE_AUTOCOLOR) | (cf->dwEffects & CFE_AUTOCOLOR);
    f.color = cf->crTextColor;
  }
  if ((m & CFM_SIZE) && cf->yHeight > 0) f.height = std::min<LONG>(cf->yHeight, 1440 * 20);
  // strnlen bounds the read, since the caller's name may fill the whole field without a
  // terminator.
  if (m & CFM_FACE) f.face = std::string(cf->szFaceName, strnlen(cf->szFaceName, sizeof cf->szFaceName));
  if (m & CFM_CHARSET) f.charset = cf->bCharSet;
  return f;
}

LRESULT SetCharFormat(HWND h, RichState* st, WPARAM which, const CHARFORMAT* cf) {
  if (cf == nullptr || cf->cbSize < sizeof(CHARFORMAT)) return FALSE;
  int a = std::min(st->selStart, st->selEnd), b = std::max(st->selStart, st->selEnd);
  if (which & SCF_ALL) {
    a = 0;
    b = Count(st);
    st->insertFmt = FormatIndex(st, ApplyMask(st->formats[st->insertFmt], cf));
  } else if (which & SCF_SELECTION) {
    if (a == b) {
      // With nothing selected no character changes; the format waits for the next insertion and is
      // forgotten if the caret moves first.
      st->insertFmt = FormatIndex(st, ApplyMask(st->formats[InsertionFormat(st)], cf));
      st->insertFmtSet = true;
      return TRUE;
    }
  } else {  // the default format, for text that has none of its own
    Format old = st->formats[0];
    Format now = ApplyMask(old, cf);
    // Changing entry 0 in place restyles every character that uses it without touching the text.
    // The lookup map and font cache still describe the old value, so both must be dropped before
    // Changed lays out again.
    st->formats[0] = now;
    st->formatIndex.clear();
    DropFonts(st);
    Changed(h, st, false);
    return TRUE;
  }
  // ApplyMask works on a copy, so each character keeps the attributes the mask leaves out, and
  // FormatIndex may grow the table without harm.
  for (int i = a; i < b; ++i) st->text[i].fmt = FormatIndex(st, ApplyMask(st->formats[st->text[i].fmt], cf));
  Changed(h, st, false);
  return TRUE;
}

LRESULT GetCharFormat(RichState* st, WPARAM which, CHARFORMAT* cf) {
  if (cf == nullptr || cf->cbSize < sizeof(CHARFORMAT)) return 0;
  int a = std::min(st->selStart, st->selEnd), b = std::max(st->selStart, st->selEnd);
  // With no selection this reports what typing would produce. Otherwise the first selected
  // character supplies the values, and the loop below removes the fields others disagree on.
  const Format f = which == SCF_DEFAULT ? st->formats[0] : a == b ? st->formats[InsertionFormat(st)] : st->formats[st->text[a].fmt];
  DWORD mask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_LINK | CFM_SIZE | CFM_COLOR |
               CFM_FACE | CFM_CHARSET | CFM_OFFSET;
  // Over a selection, a field is in the mask only when every character agrees on it.
  for (int i = a + 1; which != SCF_DEFAULT && i < b; ++i) {
    const Format& g = st->formats[st->text[i].fmt];
    for (DWORD bit : {CFM_BOLD, CFM_ITALIC, CFM_UNDERLINE, CFM_STRIKEOUT, CFM_PROTECTED, CFM_LINK})
      if ((g.effects & bit) != (f.effects & bit)) mask &= ~bit;
    if (g.height != f.height) mask &= ~CFM_SIZE;
    if (g.color != f.color || (g.effects & CFE_AUTOCOLOR) != (f.effects & CFE_AUTOCOLOR)) mask &= ~CFM_COLOR;
    if (g.face != f.face) mask &= ~CFM_FACE;
  }
  cf->dwMask = mask;
  cf->dwEffects = f.effects;
  cf->yHeight = f.height;
  cf->yOffset = 0;
  cf->crTextColor = f.color;
  cf->bCharSet = f.charset;
  cf->bPitchAndFamily = 0;
  // Clearing the field first and offering one byte less than its size keeps the name terminated.
  memset(cf->szFaceName, 0, sizeof cf->szFaceName);
  memcpy(cf->szFaceName, f.face.data(), TruncateGbk(f.face.c_str(), std::min(f.face.size(), sizeof cf->szFaceName - 1)));
  return mask;
}

// ---- streaming

LRESULT StreamIn(HWND h, RichState* st, WPARAM flags, EDITSTREAM* es) {
  if (es == nullptr || es->pfnCallback == nullptr) return 0;
  // All input is gathered before it is converted, so a CR LF or a double-byte character split
  // between two callback buffers is still read as one.
  std::string in;
  BYTE buf[4096];
  for (int rounds = 0; rounds < 1 << 16; ++rounds) {  // a callback that never ends the stream is cut off
    LONG got = 0;
    es->dwError = es->pfnCallback(es->dwCookie, buf, (LONG)sizeof buf, &got);
    if (es->dwError != 0 || got <= 0) break;
    in.append((const char*)buf, (size_t)std::min<LONG>(got, (LONG)sizeof buf));
    if ((int)in.size() > st->limit * 2 + 16) break;
  }
  if (flags & SF_RTF) return 0;  // formatted streams are not read; the text stays as it was
  // Without SFF_SELECTION the stream replaces the whole text; with it, ReplaceSel below overwrites
  // only the selection.
  if (!(flags & SFF_SELECTION)) {
    st->text.clear();
    st->selStart = st->selEnd = 0;
  }
  int before = Count(st);
  ReplaceSel(h, st, in.data(), in.size());
  return Count(st) - before;
}

// Writes plain text with CR LF paragraph ends and returns the number of bytes the callback
// accepted.
LRESULT StreamOut(RichState* st, WPARAM flags, EDITSTREAM* es) {
  if (es == nullptr || es->pfnCallback == nullptr || (flags & SF_RTF)) return 0;
  int a = 0, b = Count(st);
  if (flags & SFF_SELECTION) {
    a = std::min(st->selStart, st->selEnd);
    b = std::max(st->selStart, st->selEnd);
  }
  std::string out = TextOf(st, a, b, true);
  size_t done = 0;
  while (done < out.size()) {
    LONG wrote = 0;
    // Offers at most 4096 bytes at a time, so 10000 bytes go out as 4096, 4096 and 1808. If the
    // callback takes fewer, the rest is offered again; an error or a count of zero ends the
    // stream.
    LONG chunk = (LONG)std::min<size_t>(out.size() - done, 4096);
    es->dwError = es->pfnCallback(es->dwCookie, (LPBYTE)out.data() + done, chunk, &wrote);
    if (es->dwError != 0 || wrote <= 0) break;
    done += (size_t)std::min(wrote, chunk);
  }
  return (LRESULT)done;
}

// ---- painting

COLORREF Background(RichState* st) { return st->bk == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : st->bk; }

void OnPaint(HWND h, RichState* st) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  Layout(h, st);
  RECT c;
  GetClientRect(h, &c);
  // Fills the entire client area, margins included, because WM_ERASEBKGND is answered without
  // erasing.
  HBRUSH bg = CreateSolidBrush(Background(st));
  FillRect(dc, &c, bg);
  DeleteObject(bg);
  RECT fr = FormatRect(h, st);
  // Unwrapped lines can be far wider than the window; the clip keeps them and partly visible lines
  // inside the format rectangle.
  IntersectClipRect(dc, fr.left, fr.top, fr.right, fr.bottom);
  SetBkMode(dc, OPAQUE);
  int saved = SaveDC(dc);
  int a = std::min(st->selStart, st->selEnd), b = std::max(st->selStart, st->selEnd);
  // An unfocused control shows its selection only if the style or the options ask for it, and
  // hideSel overrides all of these.
  bool showSel = !st->hideSel && (st->focused || (Style(h) & ES_NOHIDESEL) || (st->options & ECO_NOHIDESEL));
  std::vector<bool> links = AutoLinks(st);
  int base = st->lines.empty() ? 0 : st->lines[std::min(st->firstLine, (int)st->lines.size() - 1)].top;
  for (int k = st->firstLine; k < (int)st->lines.size(); ++k) {
    const Line& ln = st->lines[k];
    int y = fr.top + ln.top - base;
    if (y >= fr.bottom) break;
    int x = fr.left;
    for (int i = ln.start; i < ln.end;) {
      // A run: same format, same link and selection state.
      const Ch& first = st->text[i];
      bool sel = showSel && i >= a && i < b;
      bool link = links[i];
      int j = i;
      std::string s;
      while (j < ln.end && st->text[j].fmt == first.fmt && (showSel && j >= a && j < b) == sel && links[j] == link &&
             st->text[j].b[0] != '\r') {
        s.append(st->text[j].b, st->text[j].n);
        ++j;
      }
      // The run is empty only when it starts at a paragraph end, which is stepped over without
      // drawing.
      if (j == i) {
        ++i;
        continue;
      }
      const Format f = st->formats[first.fmt];  // a copy: adding the link format may move the table
      WORD fmt = first.fmt;
      if (link && !(f.effects & CFE_LINK)) {
        Format lf = f;
        lf.effects |= CFE_LINK;
        // Fetches an underlined variant for drawing only; the characters keep their own format, so
        // turning link detection off restores their look.
        fmt = FormatIndex(st, lf);
      }
      SelectObject(dc, FontOf(h, st, fmt));
      COLORREF fore = (f.effects & CFE_AUTOCOLOR) ? GetSysColor(COLOR_WINDOWTEXT) : f.color;
      if (link || (f.effects & CFE_LINK)) fore = RGB(0, 0, 255);
      SetTextColor(dc, sel ? GetSysColor(COLOR_HIGHLIGHTTEXT) : fore);
      SetBkColor(dc, sel ? GetSysColor(COLOR_HIGHLIGHT) : Background(st));
      TEXTMETRIC tm{};
      GetTextMetrics(dc, &tm);
      SIZE sz{0, 0};
      GetTextExtentPoint32(dc, s.c_str(), (int)s.size(), &sz);
      // Lines runs up on a common baseline: in a line with ascent 20, a run with ascent 12 is
      // drawn 8 pixels lower.
      TextOut(dc, x, y + ln.ascent - tm.tmAscent, s.c_str(), (int)s.size());
      x += sz.cx;
      i = j;
    }
  }
  RestoreDC(dc, saved);
  EndPaint(h, &ps);
}

// ---- mouse and keys

bool OnLink(RichState* st, int pos) {
  if (pos < 0 || pos >= Count(st)) return false;
  return (st->formats[st->text[pos].fmt].effects & CFE_LINK) || AutoLinks(st)[(size_t)pos];
}

// Widens a position on a link to the whole link. Formatted and detected link characters count
// alike, so links that touch are reported as one range.
CHARRANGE LinkRange(RichState* st, int pos) {
  std::vector<bool> autoLinks = AutoLinks(st);
  auto isLink = [&](int i) { return (st->formats[st->text[i].fmt].effects & CFE_LINK) || autoLinks[(size_t)i]; };
  int a = pos, b = pos;
  while (a > 0 && isLink(a - 1)) --a;
  while (b < Count(st) && isLink(b)) ++b;
  return CHARRANGE{a, b};
}

// Mouse messages over a link go to the parent first; a non-zero answer keeps them from the control.
bool TellLink(HWND h, RichState* st, UINT msg, WPARAM wp, LPARAM lp) {
  if (!(st->eventMask & ENM_LINK)) return false;
  POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  // PosFromPoint gives the nearest gap between characters, so the right half of a character yields
  // the next position. If character 4 spans 40 to 50, a point at 47 gives 5; position 5 starts at
  // 50, right of the point, so the step below returns to 4.
  int pos = PosFromPoint(h, st, pt);
  // The point must lie over the character, not just be nearest to it.
  if (pos < Count(st) && XOf(h, st, pos) + FormatRect(h, st).left > pt.x) --pos;
  if (!OnLink(st, pos)) return false;
  ENLINK el{};
  // The mouse message is passed on unchanged, so the parent can tell clicks from moves and still
  // has the coordinates.
  el.msg = msg;
  el.wParam = wp;
  el.lParam = lp;
  el.chrg = LinkRange(st, pos);
  return SendNotify(h, EN_LINK, &el.nmhdr) != 0;
}

// Moves the caret to a clamped position. With extend, selStart stays put as the anchor; without it
// the selection collapses.
void Move(HWND h, RichState* st, int to, bool extend) {
  to = std::max(0, std::min(to, Count(st)));
  st->selEnd = to;
  if (!extend) st->selStart = to;
  st->insertFmtSet = false;
  InvalidateRect(h, nullptr, TRUE);
  ScrollCaretIntoView(h, st);
  // Needed even after scrolling into view, which leaves the caret alone when the first line does
  // not change.
  PlaceCaret(h, st);
}

void OnKeyDown(HWND h, RichState* st, WPARAM key) {
  bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  Layout(h, st);
  int caret = st->selEnd;
  int k = LineOf(h, st, caret);
  // End of a line's visible text: the position before its paragraph end, if it has one.
  auto lineEnd = [&](int line) {
    const Line& ln = st->lines[line];
    return ln.end > ln.start && st->text[ln.end - 1].b[0] == '\r' ? ln.end - 1 : ln.end;
  };
  switch (key) {
    // Without Shift, a selection collapses to its left edge (right edge for VK_RIGHT) rather than
    // moving one step from the caret.
    case VK_LEFT: Move(h, st, shift || st->selStart == st->selEnd ? caret - 1 : std::min(st->selStart, st->selEnd), shift); break;
    case VK_RIGHT: Move(h, st, shift || st->selStart == st->selEnd ? caret + 1 : std::max(st->selStart, st->selEnd), shift); break;
    case VK_HOME: Move(h, st, ctrl ? 0 : st->lines[k].start, shift); break;
    case VK_END: Move(h, st, ctrl ? Count(st) : lineEnd(k), shift); break;
    case VK_UP:
    case VK_DOWN: {
      int to = k + (key == VK_UP ? -1 : 1);
      if (to < 0 || to >= (int)st->lines.size()) break;
      int x = XOf(h, st, caret);
      RECT fr = FormatRect(h, st);
      // Has to be clamped like the base in PosFromPoint, which adds it back; otherwise the point
      // built here would land on another line. The extra pixel puts it inside the target line.
      int base = st->lines[std::min(st->firstLine, (int)st->lines.size() - 1)].top;
      POINT pt{fr.left + x, fr.top + st->lines[to].top - base + 1};
      Move(h, st, PosFromPoint(h, st, pt), shift);
      break;
    }
    case VK_DELETE:
      if (st->readOnly) break;
      // Selects the next character so that ReplaceSel removes it. A paragraph end is one
      // character, so deleting it joins two paragraphs.
      if (st->selStart == st->selEnd) st->selEnd = std::min(Count(st), caret + 1);
      ReplaceSel(h, st, "", 0);
      break;
    case 'A':
      if (ctrl) SetSel(h, st, 0, -1);
      break;
  }
}

void OnChar(HWND h, RichState* st, WPARAM ch) {
  if (st->readOnly || (GetKeyState(VK_CONTROL) < 0 && ch != '\r')) return;
  unsigned char c = (unsigned char)ch;
  // A double-byte character arrives as two WM_CHAR messages. The first byte is held back and
  // inserted together with the second, as ToChars would drop it on its own.
  if (st->pendingLead >= 0) {
    char two[2] = {(char)st->pendingLead, (char)c};
    st->pendingLead = -1;
    ReplaceSel(h, st, two, 2);
    return;
  }
  if (IsLeadByte(c)) {
    st->pendingLead = c;
    return;
  }
  if (c == '\b') {
    // Backspace works like Delete in the other direction: it selects the character before the
    // caret, if any, and replaces it with nothing.
    if (st->selStart == st->selEnd) st->selStart = std::max(0, st->selEnd - 1);
    ReplaceSel(h, st, "", 0);
  } else if (c == '\r') {
    if (Style(h) & ES_MULTILINE) ReplaceSel(h, st, "\r", 1);
  } else if (c >= 0x20 || c == '\t') {
    char one = (char)c;
    ReplaceSel(h, st, &one, 1);
  }
  ScrollCaretIntoView(h, st);
}

// ---- messages

LRESULT TextMessage(HWND h, RichState* st, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_SETTEXT: {
      st->text.clear();
      st->selStart = st->selEnd = 0;
      const char* s = lp ? (const char*)lp : "";
      ReplaceSel(h, st, s, strlen(s));
      // ReplaceSel left the caret after the text; it returns to the start. The second Changed
      // refreshes scroll bar and caret without sending EN_CHANGE again.
      st->selStart = st->selEnd = 0;
      st->firstLine = 0;
      Changed(h, st, false);
      return TRUE;
    }
    case WM_GETTEXT: return CopyTextOut(TextOf(st, 0, Count(st), true), (LPSTR)lp, (int)wp);
    // Counts the bytes WM_GETTEXT would deliver, so "a", a paragraph end and "b" make 4. It must
    // not be mixed with character positions, of which there are 3.
    case WM_GETTEXTLENGTH: return (LRESULT)TextOf(st, 0, Count(st), true).size();
    case EM_GETSEL: {
      DWORD a = (DWORD)std::min(st->selStart, st->selEnd), b = (DWORD)std::max(st->selStart, st->selEnd);
      if (wp) *(DWORD*)wp = a;
      if (lp) *(DWORD*)lp = b;
      // The packed result holds 16 bits per end and stops at 65535; the pointers receive the full
      // values.
      return MAKELONG(std::min<DWORD>(a, 0xFFFF), std::min<DWORD>(b, 0xFFFF));
    }
    case EM_SETSEL: SetSel(h, st, (int)wp, (int)lp); return 0;
    case EM_EXGETSEL:
      if (lp) *(CHARRANGE*)lp = CHARRANGE{std::min(st->selStart, st->selEnd), std::max(st->selStart, st->selEnd)};
      return 0;
    case EM_EXSETSEL:
      if (lp) SetSel(h, st, ((CHARRANGE*)lp)->cpMin, ((CHARRANGE*)lp)->cpMax);
      return std::max(st->selStart, st->selEnd);
    case EM_REPLACESEL: {
      const char* s = lp ? (const char*)lp : "";
      ReplaceSel(h, st, s, strlen(s));
      return 0;
    }
    case EM_GETSELTEXT: {
      std::string s = TextOf(st, std::min(st->selStart, st->selEnd), std::max(st->selStart, st->selEnd), false);
      if (lp) memcpy((char*)lp, s.c_str(), s.size() + 1);  // the caller sizes the buffer for the selection
      return (LRESULT)s.size();
    }
    case EM_GETTEXTRANGE: {
      auto* tr = (TEXTRANGE*)lp;
      if (tr == nullptr || tr->lpstrText == nullptr) return 0;
      int b = tr->chrg.cpMax < 0 ? Count(st) : tr->chrg.cpMax;
      std::string s = TextOf(st, tr->chrg.cpMin, b, false);
      // The request carries no buffer size. The caller needs up to two bytes for each character in
      // the range, plus one for the terminator.
      memcpy(tr->lpstrText, s.c_str(), s.size() + 1);
      return (LRESULT)s.size();
    }
    case EM_SELECTIONTYPE: return st->selStart == st->selEnd ? SEL_EMPTY : std::abs(st->selEnd - st->selStart) > 1 ? SEL_TEXT | SEL_MULTICHAR : SEL_TEXT;
    case EM_FINDTEXT:
    case EM_FINDTEXTEX: {
      auto* ft = (FINDTEXTEX*)lp;
      if (ft == nullptr || ft->lpstrText == nullptr) return -1;
      // Converting the search text the same way lets CR LF match a paragraph end and keeps a match
      // from starting in the middle of a double-byte character.
      std::vector<Ch> want = ToChars(st, ft->lpstrText, strlen(ft->lpstrText), 0);
      // Bounds given in reverse order are swapped, and the search runs forward either way. With
      // cpMin 3, cpMax -1, 10 characters and a 2-character search, starts 3 to 8 are tried. An
      // empty search text finds nothing.
      int lo = std::max<LONG>(0, std::min(ft->chrg.cpMin, ft->chrg.cpMax < 0 ? Count(st) : ft->chrg.cpMax));
      int hi = ft->chrg.cpMax < 0 ? Count(st) : std::max(ft->chrg.cpMin, ft->chrg.cpMax);
      bool matchCase = (wp & FR_MATCHCASE) != 0;
      for (int i = lo; i + (int)want.size() <= std::min(hi, Count(st)) && !want.empty(); ++i) {
        bool ok = true;
        for (size_t k = 0; k < want.size() && ok; ++k) {
          const Ch& x = st->text[(size_t)i + k];
          const Ch& y = want[k];
          ok = x.n == y.n && (x.n == 2 ? x.b[0] == y.b[0] && x.b[1] == y.b[1]
                                       : matchCase ? x.b[0] == y.b[0] : std::tolower((unsigned char)x.b[0]) == std::tolower((unsigned char)y.b[0]));
        }
        if (!ok) continue;
        // Only the extended message has this field; a plain EM_FINDTEXT caller passes a shorter
        // structure that must not be written past.
        if (msg == EM_FINDTEXTEX) ft->chrgText = CHARRANGE{i, i + (int)want.size()};
        return i;
      }
      return -1;
    }
  }
  return -2;
}

LRESULT LineMessage(HWND h, RichState* st, UINT msg, WPARAM wp, LPARAM lp) {
  // Runs for each message that TextMessage passed on, so the cases below can read the lines
  // directly.
  Layout(h, st);
  int n = (int)st->lines.size();
  switch (msg) {
    case EM_GETLINECOUNT: return n;
    case EM_LINEINDEX: {
      // A negative line number means the line with the caret; one past the last line gives -1.
      int k = (int)wp < 0 ? LineOf(h, st, st->selEnd) : (int)wp;
      return k < n ? st->lines[k].start : -1;
    }
    case EM_LINEFROMCHAR:
    case EM_EXLINEFROMCHAR: {
      int pos = msg == EM_EXLINEFROMCHAR ? (int)lp : (int)wp;
      return LineOf(h, st, pos < 0 ? st->selEnd : pos);
    }
    case EM_LINELENGTH: {
      // The argument is a character position, not a line number. The length is in characters and
      // leaves out the paragraph end.
      int k = LineOf(h, st, (int)wp < 0 ? st->selEnd : (int)wp);
      const Line& ln = st->lines[k];
      int end = ln.end > ln.start && st->text[ln.end - 1].b[0] == '\r' ? ln.end - 1 : ln.end;
      return end - ln.start;
    }
    case EM_GETFIRSTVISIBLELINE: return st->firstLine;
    case EM_LINESCROLL: ScrollToLine(h, st, st->firstLine + (int)lp); return TRUE;
    case EM_SCROLLCARET: ScrollCaretIntoView(h, st); return 0;
  }
  return -2;
}

LRESULT SettingMessage(HWND h, RichState* st, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case EM_SETCHARFORMAT: return SetCharFormat(h, st, wp, (const CHARFORMAT*)lp);
    case EM_GETCHARFORMAT: return GetCharFormat(st, wp, (CHARFORMAT*)lp);
    case EM_SETBKGNDCOLOR: {
      COLORREF old = Background(st);
      // A non-zero wParam asks for the system window colour and lParam is ignored. The value
      // returned is the colour that was in effect, already resolved.
      st->bk = wp ? CLR_DEFAULT : (COLORREF)lp;
      InvalidateRect(h, nullptr, TRUE);
      return old;
    }
    case EM_SETEVENTMASK: {
      DWORD old = st->eventMask;
      st->eventMask = (DWORD)lp;
      return old;
    }
    case EM_GETEVENTMASK: return st->eventMask;
    case EM_AUTOURLDETECT:
      st->autoUrl = wp != 0;
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case EM_HIDESELECTION:
      st->hideSel = wp != 0;
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case EM_SETREADONLY:
      st->readOnly = wp != 0;
      // Keeps the window style in step with the flag, for programs that read the style instead of
      // asking the control.
      SetWindowLong(h, GWL_STYLE, (LONG)((Style(h) & ~(DWORD)ES_READONLY) | (wp ? ES_READONLY : 0)));
      return TRUE;
    case EM_SETOPTIONS: {
      DWORD v = (DWORD)lp;
      switch (wp) {
        case ECOOP_SET: st->options = v; break;
        case ECOOP_OR: st->options |= v; break;
        case ECOOP_AND: st->options &= v; break;
        case ECOOP_XOR: st->options ^= v; break;
      }
      st->readOnly = (st->options & ECO_READONLY) != 0;
      InvalidateRect(h, nullptr, TRUE);
      return st->options;
    }
    // Read-only may come from the window style or EM_SETREADONLY, neither of which touches
    // options, so it is added to the answer.
    case EM_GETOPTIONS: return st->options | (st->readOnly ? ECO_READONLY : 0);
    case EM_EXLIMITTEXT:
    // The two messages carry the limit in different parameters, and zero selects 65536. Text
    // already longer than a new limit is kept; only further insertions are cut.
    case EM_LIMITTEXT: st->limit = lp > 0 || wp > 0 ? (int)std::min<LPARAM>(msg == EM_LIMITTEXT ? (LPARAM)wp : lp, 0x7FFFFFFE) : 65536; return 0;
    case EM_GETLIMITTEXT: return st->limit;
    case EM_SETTARGETDEVICE:
      st->lineWidth = (int)lp == 1 ? 1 : 0;
      st->dirty = true;
      UpdateScroll(h, st);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case EM_SETRECT:
    case EM_SETRECTNP:
      if (lp) {
        st->fmtRect = *(RECT*)lp;
        st->ownRect = true;
      } else {
        st->ownRect = false;
      }
      st->dirty = true;
      // EM_SETRECTNP differs only in not asking for a repaint; the lines are stale in both cases.
      if (msg == EM_SETRECT) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case EM_GETRECT:
      if (lp) *(RECT*)lp = FormatRect(h, st);
      return 0;
    case EM_STREAMIN: return StreamIn(h, st, wp, (EDITSTREAM*)lp);
    case EM_STREAMOUT: return StreamOut(st, wp, (EDITSTREAM*)lp);
    case EM_CANPASTE: return FALSE;
  }
  return -2;
}

LRESULT CALLBACK RichEditProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* st = ControlState<RichState>(h);
  if (msg == WM_NCCREATE) {
    st = AttachControlState<RichState>(h);
    st->readOnly = (Style(h) & ES_READONLY) != 0;
    if (auto* cs = (CREATESTRUCT*)lp; cs && cs->lpszName) {
      std::vector<Ch> chars = ToChars(st, cs->lpszName, strlen(cs->lpszName), 0);
      // The window's initial text is stored directly, without ReplaceSel, so no notification is
      // sent and the limit is not applied.
      st->text = chars;
    }
    return DefWindowProc(h, msg, wp, lp);
  }
  // Messages that come before WM_NCCREATE have no state to work on.
  if (st == nullptr) return DefWindowProc(h, msg, wp, lp);
  POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  switch (msg) {
    case WM_NCDESTROY:
      // The state holds bare font handles that nothing else deletes, so they must go before it is
      // freed. st may not be used after the next line.
      DropFonts(st);
      FreeControlState<RichState>(h);
      return DefWindowProc(h, msg, wp, lp);
    case WM_PAINT: OnPaint(h, st); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SIZE:
      st->dirty = true;
      UpdateScroll(h, st);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_SETFONT: {
      // The control's font becomes the default format's face and size.
      LOGFONT lf{};
      if (wp && GetObject((HFONT)wp, sizeof lf, &lf)) {
        HDC dc = GetDC(h);
        int dpi = GetDeviceCaps(dc, LOGPIXELSY);
        ReleaseDC(h, dc);
        st->formats[0].face = lf.lfFaceName;
        // The height may have either sign, so the absolute value counts: -16 at 96 dpi is 16 *
        // 1440 / 96 = 240 twips, or 12 points. Zero leaves the size as it was.
        if (lf.lfHeight) st->formats[0].height = std::abs(lf.lfHeight) * 1440 / std::max(1, dpi);
        st->formatIndex.clear();
        DropFonts(st);
        Changed(h, st, false);
      }
      return 0;
    }
    // Inside a dialog, a multi-line control asks for all keys so that Enter and Tab reach it
    // instead of moving the focus or pressing a button.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL | ((Style(h) & ES_MULTILINE) ? DLGC_WANTALLKEYS : 0);
    case WM_SETFOCUS:
      st->focused = true;
      PlaceCaret(h, st);
      InvalidateRect(h, nullptr, TRUE);
      NotifyParent(h, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      st->focused = false;
      DestroyCaret();
      // Losing or gaining focus can hide or show the selection highlight, so the text is drawn
      // again.
      InvalidateRect(h, nullptr, TRUE);
      NotifyParent(h, EN_KILLFOCUS);
      return 0;
    case WM_SETCURSOR: {
      POINT cur;
      // WM_SETCURSOR carries no coordinates, so the position is fetched. It is then matched to a
      // character as in TellLink.
      GetCursorPos(&cur);
      ScreenToClient(h, &cur);
      int pos = PosFromPoint(h, st, cur);
      if (pos < Count(st) && XOf(h, st, pos) + FormatRect(h, st).left > cur.x) --pos;
      if (OnLink(st, pos)) {
        SetCursor(LoadCursor(nullptr, IDC_HAND));
        return TRUE;
      }
      SetCursor(LoadCursor(nullptr, IDC_IBEAM));
      return TRUE;
    }
    case WM_LBUTTONDOWN:
      // A parent may close the window while handling the link click, which also frees st, so the
      // window is checked before anything else is touched.
      if (TellLink(h, st, msg, wp, lp) || !IsWindow(h)) return 0;
      // Focus comes first: PlaceCaret does nothing until WM_SETFOCUS has set the focused flag.
      SetFocus(h);
      Move(h, st, PosFromPoint(h, st, pt), (wp & MK_SHIFT) != 0);
      st->dragging = true;
      SetCapture(h);
      return 0;
    case WM_MOUSEMOVE:
      if (st->dragging) Move(h, st, PosFromPoint(h, st, pt), true);
      else TellLink(h, st, msg, wp, lp);
      return 0;
    case WM_LBUTTONUP:
      if (st->dragging) {
        // Cleared before the capture is released, so the WM_CAPTURECHANGED that follows finds the
        // drag already over.
        st->dragging = false;
        ReleaseCapture();
      }
      TellLink(h, st, msg, wp, lp);
      return 0;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      TellLink(h, st, msg, wp, lp);
      // DefWindowProc turns the button release into WM_CONTEXTMENU, which programs use to open
      // their menu.
      return msg == WM_RBUTTONUP ? DefWindowProc(h, msg, wp, lp) : 0;
    case WM_CAPTURECHANGED: st->dragging = false; return 0;
    case WM_KEYDOWN: OnKeyDown(h, st, wp); return 0;
    case WM_CHAR: OnChar(h, st, wp); return 0;
    case WM_VSCROLL: {
      SCROLLINFO si{};
      si.cbSize = sizeof si;
      si.fMask = SIF_ALL;
      GetScrollInfo(h, SB_VERT, &si);
      int to = st->firstLine;
      switch (LOWORD(wp)) {
        case SB_LINEUP: --to; break;
        case SB_LINEDOWN: ++to; break;
        case SB_PAGEUP: to -= std::max(1, (int)si.nPage); break;
        case SB_PAGEDOWN: to += std::max(1, (int)si.nPage); break;
        case SB_THUMBTRACK:
        // Taken from nTrackPos because the message itself carries only 16 bits of the position.
        case SB_THUMBPOSITION: to = si.nTrackPos; break;
        case SB_TOP: to = 0; break;
        case SB_BOTTOM: to = si.nMax; break;
      }
      ScrollToLine(h, st, to);
      return 0;
    }
    // Three lines per wheel notch: a delta of 120 scrolls up 3 lines and 60 scrolls up 1. Smaller
    // steps such as 30 round to 0 and are not accumulated.
    case WM_MOUSEWHEEL: ScrollToLine(h, st, st->firstLine - 3 * (short)HIWORD(wp) / WHEEL_DELTA); return 0;
  }
  // -2 means "not handled here", so a handler must not use it as a real result. Messages that all
  // three decline get the default treatment.
  for (auto handler : {TextMessage, LineMessage, SettingMessage}) {
    LRESULT r = handler(h, st, msg, wp, lp);
    if (r != -2) return r;
  }
  return DefWindowProc(h, msg, wp, lp);
}

}  // namespace

void RegisterRichEditClass() {
  // Both class names share one procedure. CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to arrive,
  // which is reported for links.
  RegisterControlClass(RICHEDIT_CLASSA, RichEditProc, CS_DBLCLKS, IDC_IBEAM);
  RegisterControlClass(RICHEDIT_CLASS10A, RichEditProc, CS_DBLCLKS, IDC_IBEAM);
  // Loading the rich edit library is how programs make sure the class exists; it always succeeds.
  RegisterBuiltinModule("RICHED20.DLL", {});
  RegisterBuiltinModule("RICHED32.DLL", {});
}

}  // namespace platform
