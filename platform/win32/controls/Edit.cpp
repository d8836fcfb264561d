// The "Edit" class: single and multi-line text in GBK. Positions are byte offsets, and every
// caret move, deletion and selection end lands on a character boundary, so a Chinese character's
// two bytes never come apart. Typed double-byte characters arrive as two WM_CHAR: the lead byte
// waits for its trail byte.
#include <algorithm>
#include <cstring>
#include <string>

#include "win32/controls/ControlSupport.h"

namespace platform {
namespace {

// The state of one edit control, made at WM_NCCREATE and freed at WM_NCDESTROY. Both selection
// ends are byte offsets into text, no greater than its size. selStart may lie after selEnd when
// the user selects backwards, so code that needs a range takes the min and max first.
struct EditState {
  std::string text;
  size_t selStart = 0;  // anchor
  size_t selEnd = 0;    // caret
  // Counted in bytes, so a Chinese character uses two of it. It restrains insertions, not text set
  // by the program.
  UINT limit = 0x7FFE;
  bool modified = false;
  // Zero shows the text plainly. It governs drawing; the ES_PASSWORD style is what blocks copying.
  char passwordChar = 0;
  int pendingLead = -1;  // a lead byte waiting for its trail byte
  bool focus = false;
  bool tracking = false;
  // Borrowed from whoever sent WM_SETFONT and not deleted here.
  HFONT font = nullptr;
  int firstLine = 0;
  int scrollX = 0;
  // A copy of the whole text from before the last undoable edit; there is one level of undo.
  std::string undoText;
  size_t undoSel = 0;
  bool canUndo = false;
  int marginLeft = 1, marginRight = 1;
};

// Says something only about a byte at a character boundary, since trail bytes fall in this range
// as well.
bool IsLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// The start of the character that holds byte offset pos (scanned from the line start, as
// a trail byte may look like a lead byte).
size_t CharStartAt(const std::string& s, size_t pos) {
  // A line break is a dependable place to start: the byte 0x0A is never a trail byte in GBK.
  size_t lineStart = s.rfind('\n', pos == 0 ? 0 : pos - 1);
  size_t i = (lineStart == std::string::npos || pos == 0) ? 0 : lineStart + 1;
  if (i > pos) i = 0;
  size_t last = i;
  while (i < pos) {
    last = i;
    // A lead byte at the very end of the text has no partner and counts as a character of its own.
    i += (IsLead((unsigned char)s[i]) && i + 1 < s.size()) ? 2 : 1;
  }
  // Landing on pos means it was a boundary; stepping over it means pos was a trail byte. With 'A'
  // and then a two-byte character at 1, asking for 2 goes 0, 1, 3 and returns 1.
  return i == pos ? pos : last;
}

// Expects pos on a boundary. CR LF counts as one character, so the caret does not stop between the
// two and a deletion takes both.
size_t NextChar(const std::string& s, size_t pos) {
  if (pos >= s.size()) return s.size();
  if (s[pos] == '\r' && pos + 1 < s.size() && s[pos + 1] == '\n') return pos + 2;
  return std::min(s.size(), pos + ((IsLead((unsigned char)s[pos]) && pos + 1 < s.size()) ? 2 : 1));
}

// Cannot simply look at the previous byte, as that may be a trail byte; it asks which character
// holds that byte.
size_t PrevChar(const std::string& s, size_t pos) {
  if (pos == 0) return 0;
  if (pos >= 2 && s[pos - 1] == '\n' && s[pos - 2] == '\r') return pos - 2;
  return CharStartAt(s, pos - 1);
}

bool Multiline(HWND hwnd) { return (Style(hwnd) & ES_MULTILINE) != 0; }

// The text as drawn. Measuring and painting use this string, and ShownOffset converts text offsets
// to match it.
std::string Shown(const EditState* st, HWND hwnd) {
  if (Multiline(hwnd) || st->passwordChar == 0) return st->text;
  // One mask character per character, not per byte.
  std::string masked;
  for (size_t i = 0; i < st->text.size(); i = NextChar(st->text, i)) masked += st->passwordChar;
  return masked;
}

// Two Chinese characters and a digit are 5 bytes but 3 masks, so byte offset 4 becomes 2.
size_t ShownOffset(const EditState* st, HWND hwnd, size_t pos) {
  if (Multiline(hwnd) || st->passwordChar == 0) return pos;
  size_t n = 0;
  for (size_t i = 0; i < pos && i < st->text.size(); i = NextChar(st->text, i)) ++n;
  return n;
}

// Line starts of a multi-line text (lines end at CR LF or LF).
std::vector<size_t> LineStarts(const std::string& s) {
  // There is at least one line, even in an empty text, and a text that ends in a line break has an
  // empty last line. "ab\r\ncd" gives 0 and 4.
  std::vector<size_t> starts{0};
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] == '\n') starts.push_back(i + 1);
  return starts;
}

// The end excludes the line break: for "ab\r\ncd" and start 0 the LF is at 3, the CR before it is
// dropped, and 2 is returned.
size_t LineEnd(const std::string& s, size_t start) {
  size_t e = s.find('\n', start);
  if (e == std::string::npos) return s.size();
  if (e > start && s[e - 1] == '\r') --e;
  return e;
}

int LineOf(const std::string& s, size_t pos) {
  std::vector<size_t> starts = LineStarts(s);
  return (int)(std::upper_bound(starts.begin(), starts.end(), pos) - starts.begin()) - 1;
}

void NotifyEdit(HWND hwnd, UINT code) { NotifyParent(hwnd, code); }

// Called once text and selection are both updated, because the parent may read them back while
// handling the notifications.
void Changed(HWND hwnd, EditState* st) {
  st->modified = true;
  InvalidateRect(hwnd, nullptr, TRUE);
  NotifyEdit(hwnd, EN_UPDATE);
  NotifyEdit(hwnd, EN_CHANGE);
}

// Replaces the selection with text as far as the limit allows. Returns false when nothing fit.
bool ReplaceSelection(HWND hwnd, EditState* st, const std::string& in, bool canUndo) {
  // Typing, deleting, pasting and cutting all end up here. The read-only and digits-only styles
  // are not tested at this level: the keyboard and clipboard callers do that, while EM_REPLACESEL
  // goes through regardless.
  size_t a = std::min(st->selStart, st->selEnd), b = std::max(st->selStart, st->selEnd);
  std::string add = in;
  DWORD style = Style(hwnd);
  if (!(style & ES_MULTILINE)) {
    // A single line keeps only the first line of what is pasted.
    size_t nl = add.find_first_of("\r\n");
    if (nl != std::string::npos) add.resize(nl);
  }
  if (style & (ES_UPPERCASE | ES_LOWERCASE)) {
    // Steps by characters, because a trail byte may have the value of an ASCII letter and changing
    // its case would turn it into a different Chinese character.
    for (size_t i = 0; i < add.size(); i = NextChar(add, i)) {
      unsigned char c = (unsigned char)add[i];
      if (c < 0x80) add[i] = (char)((style & ES_UPPERCASE) ? toupper(c) : tolower(c));
    }
  }
  // Room is what the limit leaves once the selection is gone: limit 10, text 8 and selection 3
  // leave 5. The comparison comes first because program-set text may exceed the limit, and the
  // unsigned subtraction would wrap.
  size_t room = st->limit > st->text.size() - (b - a) ? st->limit - (st->text.size() - (b - a)) : 0;
  if (add.size() > room) {
    // Cut at a character boundary so no half character goes in.
    size_t cut = 0;
    while (cut < add.size() && NextChar(add, cut) <= room) cut = NextChar(add, cut);
    // With room for 3 bytes and two Chinese characters to insert, the cut falls at 2.
    add.resize(cut);
    NotifyEdit(hwnd, EN_MAXTEXT);
    // With a selection the edit goes on even if nothing fits: the selected text is still removed.
    if (add.empty() && a == b) return false;
  }
  if (canUndo) {
    st->undoText = st->text;
    st->undoSel = a;
    st->canUndo = true;
  }
  st->text.replace(a, b - a, add);
  st->selStart = st->selEnd = a + add.size();
  Changed(hwnd, st);
  return true;
}

HFONT FontOf(EditState* st) { return ControlFont(st->font); }

// Measures bytes from..to as one run. Both ends have to be character boundaries, or half a
// character would be measured.
int TextWidth(HDC dc, const std::string& s, size_t from, size_t to) {
  if (to <= from) return 0;
  SIZE sz{};
  GetTextExtentPoint32(dc, s.data() + from, (int)(to - from), &sz);
  return sz.cx;
}

int LineHeight(HWND hwnd, EditState* st) {
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, FontOf(st));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  // The fallback also keeps the result above zero, as OffsetFromPoint divides by it.
  return tm.tmHeight > 0 ? tm.tmHeight : 16;
}

// The byte offset nearest to a client point, on a character boundary.
size_t OffsetFromPoint(HWND hwnd, EditState* st, POINT pt) {
  std::string shown = Shown(st, hwnd);
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, FontOf(st));
  size_t lineStart = 0, lineEnd = shown.size();
  if (Multiline(hwnd)) {
    std::vector<size_t> starts = LineStarts(shown);
    // A point above the control counts as the first visible line, and the next line holds one
    // below the text to the last line.
    int line = st->firstLine + std::max(0, (int)pt.y) / LineHeight(hwnd, st);
    line = std::min(line, (int)starts.size() - 1);
    lineStart = starts[(size_t)line];
    lineEnd = LineEnd(shown, lineStart);
  }
  int x = pt.x - st->marginLeft + st->scrollX;
  size_t best = lineStart;
  for (size_t i = lineStart; i < lineEnd;) {
    size_t n = NextChar(shown, i);
    int left = TextWidth(dc, shown, lineStart, i), right = TextWidth(dc, shown, lineStart, n);
    // The boundary switches at the middle of a character. With characters 8 pixels wide, x = 11 is
    // past the first middle (4) but short of the second (12), so the offset is 1.
    if (x < (left + right) / 2) break;
    best = n;
    i = n;
  }
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  if (!Multiline(hwnd) && st->passwordChar) {
    // Map a masked position back to bytes.
    size_t chars = best, i = 0;
    while (chars-- > 0 && i < st->text.size()) i = NextChar(st->text, i);
    return i;
  }
  return best;
}

// Puts the system caret at selEnd. It leaves at once without the focus, since the caret then
// belongs to another window. The position is measured in the shown text, so masks are measured and
// not the letters behind them.
void PlaceCaret(HWND hwnd, EditState* st) {
  if (!st->focus) return;
  std::string shown = Shown(st, hwnd);
  size_t pos = ShownOffset(st, hwnd, st->selEnd);
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, FontOf(st));
  size_t lineStart = 0;
  int y = 0;
  if (Multiline(hwnd)) {
    int line = LineOf(shown, pos);
    lineStart = LineStarts(shown)[(size_t)line];
    y = (line - st->firstLine) * LineHeight(hwnd, st);
  }
  int x = TextWidth(dc, shown, lineStart, pos) + st->marginLeft - st->scrollX;
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  SetCaretPos(x, y);
}

// The selection goes to the clipboard as CF_TEXT; a masked edit never gives its text away.
bool CopySelection(HWND hwnd, EditState* st) {
  size_t a = std::min(st->selStart, st->selEnd), b = std::max(st->selStart, st->selEnd);
  if (a == b || (Style(hwnd) & ES_PASSWORD)) return false;
  // One byte more than the selection, because CF_TEXT ends with a zero.
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, b - a + 1);
  if (!mem) return false;
  char* p = (char*)GlobalLock(mem);
  memcpy(p, st->text.data() + a, b - a);
  p[b - a] = '\0';
  GlobalUnlock(mem);
  if (!OpenClipboard(hwnd)) {
    GlobalFree(mem);
    return false;
  }
  EmptyClipboard();
  // On success the system owns the block and it must not be freed; on failure it is still ours.
  bool ok = SetClipboardData(CF_TEXT, mem) != nullptr;
  if (!ok) GlobalFree(mem);
  CloseClipboard();
  return ok;
}

std::string ClipboardText(HWND hwnd) {
  std::string out;
  if (!OpenClipboard(hwnd)) return out;
  if (HANDLE h = GetClipboardData(CF_TEXT)) {
    // The block may lack its terminator: never read past its size.
    const char* p = (const char*)GlobalLock(h);
    if (p) out.assign(p, std::find(p, p + GlobalSize(h), '\0'));
    GlobalUnlock(h);
  }
  CloseClipboard();
  // A trailing lead byte without its trail is half a character.
  size_t end = 0;
  while (end < out.size()) {
    size_t n = NextChar(out, end);
    // NextChar advances by one from a lead byte just when no byte follows it. Everything before
    // that point is kept.
    if (n == end + 1 && IsLead((unsigned char)out[end])) break;
    end = n;
  }
  out.resize(end);
  return out;
}

void Paste(HWND hwnd, EditState* st) {
  DWORD style = Style(hwnd);
  if (style & ES_READONLY) return;
  std::string text = ClipboardText(hwnd);
  if (text.empty()) return;
  if (style & ES_MULTILINE) {
    // Lines in a multi-line edit end with CR LF, whatever the source used.
    std::string norm;
    for (size_t i = 0; i < text.size(); ++i) {
      // Either half of a line break may stand alone. "a\nb" gets a CR put before the LF, a lone CR
      // becomes CR LF, and a complete pair passes through as it is.
      if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) norm += '\r';
      else if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) {
        norm += "\r\n";
        continue;
      }
      norm += text[i];
    }
    text.swap(norm);
  }
  if (style & ES_NUMBER) {
    // A single-line edit keeps just the first line, so only that part is tested: "12\r\n34" pastes
    // as 12. A multi-line edit is tested whole, and its line breaks count as non-digits.
    size_t nl = (style & ES_MULTILINE) ? text.size() : text.find_first_of("\r\n");
    std::string line = text.substr(0, nl);
    // A paste with a wrong character is refused as a whole, not filtered.
    if (line.find_first_not_of("0123456789") != std::string::npos) {
      MessageBeep(0);
      return;
    }
  }
  ReplaceSelection(hwnd, st, text, true);
  PlaceCaret(hwnd, st);
}

void Cut(HWND hwnd, EditState* st) {
  if (Style(hwnd) & ES_READONLY) return;
  // The text is deleted only after the copy succeeded, so a busy clipboard or a masked edit loses
  // nothing.
  if (CopySelection(hwnd, st)) {
    ReplaceSelection(hwnd, st, std::string(), true);
    PlaceCaret(hwnd, st);
  }
}

// The right-click menu. Each entry's id is the message it sends to the edit, so a subclass that
// watches WM_PASTE or WM_CUT sees menu edits as it sees keyboard ones.
void ContextMenu(HWND hwnd, EditState* st, LPARAM lParam) {
  // Taking the focus notifies the parent, which may destroy this window and with it the state st
  // points to; hence the check that follows. The selection is read after that, too.
  if (GetFocus() != hwnd) SetFocus(hwnd);
  if (!IsWindow(hwnd)) return;
  const DWORD style = Style(hwnd);
  const bool readOnly = style & ES_READONLY, hidden = style & ES_PASSWORD;
  const size_t a = std::min(st->selStart, st->selEnd), b = std::max(st->selStart, st->selEnd);
  const bool selection = a != b, whole = a == 0 && b == st->text.size();
  HMENU menu = CreatePopupMenu();
  auto add = [menu](UINT id, const char* text, bool enabled) {
    AppendMenu(menu, MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED), id, text);
  };
  add(WM_UNDO, "撤消(&U)", st->canUndo && !readOnly);
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  add(WM_CUT, "剪切(&T)", selection && !readOnly && !hidden);
  add(WM_COPY, "复制(&C)", selection && !hidden);
  add(WM_PASTE, "粘贴(&P)", !readOnly && IsClipboardFormatAvailable(CF_TEXT));
  add(WM_CLEAR, "删除(&D)", selection && !readOnly);
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  add(EM_SETSEL, "全选(&A)", !st->text.empty() && !whole);
  POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  // Both coordinates at -1 mean that the menu was asked for with the keyboard and there is no
  // mouse position.
  if ((DWORD)lParam == 0xFFFFFFFF) {
    // From the keyboard: under the middle of the control.
    RECT rc;
    GetClientRect(hwnd, &rc);
    at = POINT{rc.right / 2, rc.bottom / 2};
    ClientToScreen(hwnd, &at);
  }
  // The choice is returned instead of posted as a command, so it can be sent on as a message
  // below.
  UINT cmd = (UINT)TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, at.x, at.y, 0,
                                  hwnd, nullptr);
  DestroyMenu(menu);
  // Zero means the menu was dismissed. The window may also have gone while the menu was open.
  if (cmd == 0 || !IsWindow(hwnd)) return;
  // Select all needs a range; the other commands take no parameters.
  if (cmd == EM_SETSEL) SendMessage(hwnd, EM_SETSEL, 0, -1);
  else SendMessage(hwnd, cmd, 0, 0);
}

void PaintEdit(HWND hwnd, HDC dc) {
  EditState* st = ControlState<EditState>(hwnd);
  DWORD style = Style(hwnd);
  RECT rc;
  GetClientRect(hwnd, &rc);
  bool readOnlyLook = (style & ES_READONLY) || !IsWindowEnabled(hwnd);
  HBRUSH br = ControlBrush(hwnd, dc, readOnlyLook ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
  FillRect(dc, &rc, br);
  // Comes after ControlBrush, so grey wins over a text colour chosen there.
  if (!IsWindowEnabled(hwnd)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  HGDIOBJ old = SelectObject(dc, FontOf(st));
  std::string shown = Shown(st, hwnd);
  // The selection is kept in text bytes but drawn in the shown string, so both ends are converted.
  size_t a = ShownOffset(st, hwnd, std::min(st->selStart, st->selEnd));
  size_t b = ShownOffset(st, hwnd, std::max(st->selStart, st->selEnd));
  bool showSel = st->focus || (style & ES_NOHIDESEL);
  int lh = LineHeight(hwnd, st);
  std::vector<size_t> starts = Multiline(hwnd) ? LineStarts(shown) : std::vector<size_t>{0};
  for (size_t li = (size_t)st->firstLine; li < starts.size(); ++li) {
    int y = (int)(li - (size_t)st->firstLine) * lh;
    if (y > rc.bottom) break;
    size_t s = starts[li], e = Multiline(hwnd) ? LineEnd(shown, s) : shown.size();
    int x0 = st->marginLeft - st->scrollX;
    // Set again for each line, as drawing a selection leaves the mode opaque.
    SetBkMode(dc, TRANSPARENT);
    TextOut(dc, x0, y, shown.data() + s, (int)(e - s));
    size_t ss = std::max(a, s), se = std::min(b, e);
    if (showSel && ss < se) {
      int sx = x0 + TextWidth(dc, shown, s, ss);
      SetBkMode(dc, OPAQUE);
      COLORREF oldBk = SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
      COLORREF oldText = SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      TextOut(dc, sx, y, shown.data() + ss, (int)(se - ss));
      SetBkColor(dc, oldBk);
      SetTextColor(dc, oldText);
    }
  }
  SelectObject(dc, old);
}

// Callers may pass offsets past the end or inside a character; both are clamped and moved back to
// a boundary here. No notification is sent, as the text has not changed.
void Select(HWND hwnd, EditState* st, size_t anchor, size_t caret) {
  const std::string& s = st->text;
  anchor = CharStartAt(s, std::min(anchor, s.size()));
  caret = CharStartAt(s, std::min(caret, s.size()));
  st->selStart = anchor;
  st->selEnd = caret;
  InvalidateRect(hwnd, nullptr, FALSE);
  PlaceCaret(hwnd, st);
}

// Extending keeps the anchor and moves just the caret; otherwise both go to the same place and the
// selection disappears.
void MoveCaret(HWND hwnd, EditState* st, size_t to, bool extend) {
  Select(hwnd, st, extend ? st->selStart : to, to);
}

// With nothing selected, it first selects the neighbouring character and then removes it like an
// ordinary selection. CR LF goes in one stroke, and undo needs no case of its own.
void DeleteChar(HWND hwnd, EditState* st, bool forward) {
  if (st->selStart == st->selEnd) {
    size_t p = st->selEnd;
    if (forward) {
      if (p >= st->text.size()) return;
      st->selEnd = NextChar(st->text, p);
    } else {
      if (p == 0) return;
      st->selStart = PrevChar(st->text, p);
    }
  }
  ReplaceSelection(hwnd, st, std::string(), true);
  PlaceCaret(hwnd, st);
}

void OnChar(HWND hwnd, EditState* st, WPARAM ch) {
  DWORD style = Style(hwnd);
  unsigned char c = (unsigned char)ch;
  // Must come before the other tests: a trail byte can equal an ordinary letter and would
  // otherwise be typed as one.
  if (st->pendingLead >= 0) {
    std::string pair{(char)st->pendingLead, (char)c};
    st->pendingLead = -1;
    // In a digits-only edit the pair is dropped here as a whole, after both bytes have been taken.
    if (!(style & ES_READONLY) && !(style & ES_NUMBER)) ReplaceSelection(hwnd, st, pair, true);
    PlaceCaret(hwnd, st);
    return;
  }
  if (c == 8) {
    if (!(style & ES_READONLY)) DeleteChar(hwnd, st, false);
    return;
  }
  if (c == 1) {  // Ctrl+A
    Select(hwnd, st, 0, st->text.size());
    return;
  }
  // Control characters carry the letter's place in the alphabet: C is 3, V is 22, X is 24. They
  // are sent as messages, so a subclass can see them, and the read-only test is made in their
  // handlers.
  if (c == 3 || c == 22 || c == 24) {  // Ctrl+C, Ctrl+V, Ctrl+X
    SendMessage(hwnd, c == 3 ? WM_COPY : c == 22 ? WM_PASTE : WM_CUT, 0, 0);
    return;
  }
  if (c == 26) {  // Ctrl+Z
    SendMessage(hwnd, EM_UNDO, 0, 0);
    return;
  }
  if (c == '\r') {
    // Return is stored as CR LF, the same form Paste produces. A single-line edit ignores the key
    // without a beep.
    if ((style & ES_MULTILINE) && !(style & ES_READONLY)) ReplaceSelection(hwnd, st, "\r\n", true);
    PlaceCaret(hwnd, st);
    return;
  }
  if (c == '\t' && !(style & ES_MULTILINE)) return;
  if (c < 0x20 && c != '\t') return;
  if (style & ES_READONLY) {
    MessageBeep(0);
    return;
  }
  // Tested before the digits-only rule, so a Chinese character is rejected as a pair and its trail
  // byte is not judged alone.
  if (IsLead(c)) {
    st->pendingLead = c;
    return;
  }
  if ((style & ES_NUMBER) && !(c >= '0' && c <= '9')) {
    MessageBeep(0);
    return;
  }
  ReplaceSelection(hwnd, st, std::string(1, (char)c), true);
  PlaceCaret(hwnd, st);
}

void OnKeyDown(HWND hwnd, EditState* st, WPARAM vk) {
  bool shift = GetKeyState(VK_SHIFT) < 0;
  bool ctrl = GetKeyState(VK_CONTROL) < 0;
  const std::string& s = st->text;
  switch (vk) {
    case VK_LEFT: {
      size_t a = std::min(st->selStart, st->selEnd);
      // Without Shift a selection collapses to its left edge and the caret does not go a further
      // character.
      if (!shift && st->selStart != st->selEnd) MoveCaret(hwnd, st, a, false);
      else MoveCaret(hwnd, st, PrevChar(s, st->selEnd), shift);
      break;
    }
    case VK_RIGHT: {
      size_t b = std::max(st->selStart, st->selEnd);
      if (!shift && st->selStart != st->selEnd) MoveCaret(hwnd, st, b, false);
      else MoveCaret(hwnd, st, NextChar(s, st->selEnd), shift);
      break;
    }
    case VK_HOME:
      if (ctrl || !Multiline(hwnd)) MoveCaret(hwnd, st, 0, shift);
      else MoveCaret(hwnd, st, LineStarts(s)[(size_t)LineOf(s, st->selEnd)], shift);
      break;
    case VK_END:
      if (ctrl || !Multiline(hwnd)) MoveCaret(hwnd, st, s.size(), shift);
      else MoveCaret(hwnd, st, LineEnd(s, LineStarts(s)[(size_t)LineOf(s, st->selEnd)]), shift);
      break;
    case VK_UP:
    case VK_DOWN: {
      if (!Multiline(hwnd)) break;
      std::vector<size_t> starts = LineStarts(s);
      int line = LineOf(s, st->selEnd);
      int target = vk == VK_UP ? line - 1 : line + 1;
      if (target < 0 || target >= (int)starts.size()) break;
      // The column is in bytes. If it falls inside a two-byte character of the other line, Select
      // moves it back to the start of that character.
      size_t column = st->selEnd - starts[(size_t)line];
      // A shorter line takes the caret at its end: column 5 in a line from 10 to 13 gives min(15,
      // 13) = 13.
      size_t to = std::min(starts[(size_t)target] + column, LineEnd(s, starts[(size_t)target]));
      MoveCaret(hwnd, st, to, shift);
      break;
    }
    case VK_DELETE:
      // Shift+Delete, Ctrl+Insert and Shift+Insert are the older keys for cut, copy and paste.
      if (shift && !ctrl) SendMessage(hwnd, WM_CUT, 0, 0);
      else if (!(Style(hwnd) & ES_READONLY)) DeleteChar(hwnd, st, true);
      break;
    case VK_INSERT:
      if (ctrl && !shift) SendMessage(hwnd, WM_COPY, 0, 0);
      else if (shift && !ctrl) SendMessage(hwnd, WM_PASTE, 0, 0);
      break;
    default:
      break;
  }
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The state is attached with the first creation message it needs, which also carries the initial
  // text. That text is taken directly, so no change notification is sent for it.
  if (msg == WM_NCCREATE) {
    EditState* st = AttachControlState<EditState>(hwnd);
    const CREATESTRUCT* cs = (const CREATESTRUCT*)lParam;
    if (cs->lpszName) st->text = cs->lpszName;
    if (cs->style & ES_PASSWORD) st->passwordChar = '*';
    if (cs->style & ES_MULTILINE) st->limit = 0xFFFFFFFF;
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  EditState* st = ControlState<EditState>(hwnd);
  // Messages that arrive before the state is attached or after it is freed get the default
  // handling.
  if (st == nullptr) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_NCDESTROY:
      FreeControlState<EditState>(hwnd);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      PaintEdit(hwnd, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    // Reports the background as done; PaintEdit fills it together with the text, which avoids
    // flicker.
    case WM_ERASEBKGND:
      return 1;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      const MSG* m = (const MSG*)lParam;
      // Return is claimed only while it is the key being asked about, so the dialog goes on
      // handling Tab and Escape. Without ES_WANTRETURN, Return clicks the default button.
      if (Multiline(hwnd) && m && m->message == WM_KEYDOWN && wParam == VK_RETURN &&
          (Style(hwnd) & ES_WANTRETURN))
        code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_SETTEXT: {
      // Text set by the program replaces everything and is announced like typing.
      // The limit is for typing only: text set by the program goes in whole.
      st->text = lParam ? (const char*)lParam : "";
      // The old offsets could lie beyond the new text.
      st->selStart = st->selEnd = 0;
      st->modified = false;
      st->canUndo = false;
      // A lead byte typed before must not pair up with the next key in the new text.
      st->pendingLead = -1;
      DefWindowProc(hwnd, msg, wParam, (LPARAM)st->text.c_str());
      InvalidateRect(hwnd, nullptr, TRUE);
      NotifyEdit(hwnd, EN_UPDATE);
      NotifyEdit(hwnd, EN_CHANGE);
      return TRUE;
    }
    case WM_GETTEXT: {
      if (wParam == 0 || lParam == 0) return 0;
      // The count given includes the terminator: with 5, at most 4 bytes are copied.
      size_t n = std::min(st->text.size(), (size_t)wParam - 1);
      memcpy((char*)lParam, st->text.data(), n);
      ((char*)lParam)[n] = '\0';
      return (LRESULT)n;
    }
    case WM_GETTEXTLENGTH:
      return (LRESULT)st->text.size();
    case WM_SETFONT:
      st->font = (HFONT)wParam;
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return (LRESULT)st->font;
    case WM_CHAR:
      OnChar(hwnd, st, wParam);
      return 0;
    case WM_KEYDOWN:
      OnKeyDown(hwnd, st, wParam);
      return 0;
    case WM_SETFOCUS:
      // Has to be set before PlaceCaret, which does nothing without the focus.
      st->focus = true;
      CreateCaret(hwnd, nullptr, 1, LineHeight(hwnd, st));
      PlaceCaret(hwnd, st);
      ShowCaret(hwnd);
      InvalidateRect(hwnd, nullptr, FALSE);
      NotifyEdit(hwnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      st->focus = false;
      st->pendingLead = -1;
      DestroyCaret();
      InvalidateRect(hwnd, nullptr, FALSE);
      // Names the window receiving the focus for as long as EN_KILLFOCUS is being handled. The
      // handler may destroy the edit, so the property is removed only if the window is still
      // there.
      SetProp(hwnd, kFocusGoingToProp, (HANDLE)wParam);
      NotifyEdit(hwnd, EN_KILLFOCUS);
      if (IsWindow(hwnd)) RemoveProp(hwnd, kFocusGoingToProp);
      return 0;
    case WM_LBUTTONDOWN: {
      if (GetFocus() != hwnd) SetFocus(hwnd);
      POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      size_t at = OffsetFromPoint(hwnd, st, pt);
      MoveCaret(hwnd, st, at, (wParam & MK_SHIFT) != 0);
      st->tracking = true;
      // With the mouse captured, the selection keeps following a drag that leaves the control.
      SetCapture(hwnd);
      return 0;
    }
    case WM_MOUSEMOVE:
      // Another window may take the capture without a button-up arriving here, so the flag alone
      // is not enough.
      if (st->tracking && GetCapture() == hwnd) {
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        MoveCaret(hwnd, st, OffsetFromPoint(hwnd, st, pt), true);
      }
      return 0;
    case WM_LBUTTONUP:
      if (st->tracking) {
        st->tracking = false;
        if (GetCapture() == hwnd) ReleaseCapture();
      }
      return 0;
    case WM_LBUTTONDBLCLK: {
      // A word: the run of letters and digits (or of double-byte characters) around the click.
      POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      size_t at = OffsetFromPoint(hwnd, st, pt);
      const std::string& s = st->text;
      // The bounds test ends the forward walk at the end of the text. Letters and double-byte
      // characters both qualify, so a mixed run is selected as one word.
      auto wordy = [&](size_t i) { return i < s.size() && (isalnum((unsigned char)s[i]) || IsLead((unsigned char)s[i])); };
      size_t a = at, b = at;
      while (a > 0 && wordy(PrevChar(s, a))) a = PrevChar(s, a);
      while (wordy(b)) b = NextChar(s, b);
      Select(hwnd, st, a, b);
      return 0;
    }
    case EM_GETSEL: {
      DWORD a = (DWORD)std::min(st->selStart, st->selEnd), b = (DWORD)std::max(st->selStart, st->selEnd);
      if (wParam) *(DWORD*)wParam = a;
      if (lParam) *(DWORD*)lParam = b;
      // The return value has 16 bits for each end, so larger offsets are capped at 0xFFFF; the
      // pointers receive them in full.
      return MAKELONG(std::min<DWORD>(a, 0xFFFF), std::min<DWORD>(b, 0xFFFF));
    }
    case EM_SETSEL: {
      int a = (int)wParam, b = (int)lParam;
      size_t n = st->text.size();
      if (a == -1) {
        Select(hwnd, st, st->selEnd, st->selEnd);  // -1 removes the selection
        return 0;
      }
      // A negative end means the end of the text, so 0 and -1 select everything. A start beyond
      // the end is kept that way, with the caret at the lower offset.
      size_t sa = a < 0 ? n : std::min((size_t)a, n);
      size_t sb = b < 0 ? n : std::min((size_t)b, n);
      Select(hwnd, st, sa, sb);
      return 0;
    }
    case EM_REPLACESEL:
      ReplaceSelection(hwnd, st, lParam ? (const char*)lParam : "", wParam != 0);
      PlaceCaret(hwnd, st);
      return 0;
    case EM_LIMITTEXT:
      // Zero asks for the largest limit. Text already longer is not cut; it just leaves no room
      // for insertions.
      st->limit = wParam ? (UINT)wParam : (Multiline(hwnd) ? 0xFFFFFFFF : 0x7FFFFFFE);
      return 0;
    case EM_GETLIMITTEXT:
      return st->limit;
    case EM_GETMODIFY:
      return st->modified;
    case EM_SETMODIFY:
      st->modified = wParam != 0;
      return 0;
    case EM_SETREADONLY: {
      LONG style = GetWindowLong(hwnd, GWL_STYLE);
      SetWindowLong(hwnd, GWL_STYLE, wParam ? (style | ES_READONLY) : (style & ~ES_READONLY));
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case EM_SETPASSWORDCHAR:
      if (!Multiline(hwnd)) {
        // Character and style change together: the first masks the drawing, the second keeps the
        // text off the clipboard.
        st->passwordChar = (char)wParam;
        LONG style = GetWindowLong(hwnd, GWL_STYLE);
        SetWindowLong(hwnd, GWL_STYLE, wParam ? (style | ES_PASSWORD) : (style & ~ES_PASSWORD));
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case EM_GETPASSWORDCHAR:
      return (BYTE)st->passwordChar;
    case EM_GETLINECOUNT:
      return Multiline(hwnd) ? (LRESULT)LineStarts(st->text).size() : 1;
    case EM_LINEINDEX: {
      if (!Multiline(hwnd)) return 0;
      std::vector<size_t> starts = LineStarts(st->text);
      // -1 stands for the line holding the caret.
      int line = (int)wParam == -1 ? LineOf(st->text, st->selEnd) : (int)wParam;
      return line >= 0 && line < (int)starts.size() ? (LRESULT)starts[(size_t)line] : -1;
    }
    case EM_LINEFROMCHAR: {
      if (!Multiline(hwnd)) return 0;
      size_t pos = (int)wParam == -1 ? st->selEnd : std::min((size_t)wParam, st->text.size());
      return LineOf(st->text, pos);
    }
    case EM_LINELENGTH: {
      // wParam is a character position and not a line number. In "ab\r\ncde", position 5 lies in
      // the line that starts at 4, and the result is 3.
      size_t pos = (int)wParam == -1 ? st->selEnd : std::min((size_t)wParam, st->text.size());
      if (!Multiline(hwnd)) return (LRESULT)st->text.size();
      size_t s = LineStarts(st->text)[(size_t)LineOf(st->text, pos)];
      return (LRESULT)(LineEnd(st->text, s) - s);
    }
    case EM_GETLINE: {
      // The buffer's first WORD holds its size; the line is copied without a terminator.
      WORD cap = *(WORD*)lParam;
      std::vector<size_t> starts = LineStarts(st->text);
      size_t line = Multiline(hwnd) ? (size_t)wParam : 0;
      if (line >= starts.size()) return 0;
      size_t s = starts[line], e = Multiline(hwnd) ? LineEnd(st->text, s) : st->text.size();
      size_t n = std::min((size_t)cap, e - s);
      memcpy((char*)lParam, st->text.data() + s, n);
      return (LRESULT)n;
    }
    case EM_SCROLLCARET:
      PlaceCaret(hwnd, st);
      return TRUE;
    case EM_LINESCROLL:
      if (Multiline(hwnd)) {
        // lParam counts lines, negative for up; scrolling stops at the first line.
        st->firstLine = std::max(0, st->firstLine + (int)lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return TRUE;
    case EM_GETFIRSTVISIBLELINE:
      return Multiline(hwnd) ? st->firstLine : 0;
    case EM_CANUNDO:
      return st->canUndo;
    case EM_UNDO:
    case WM_UNDO:
      if (st->canUndo) {
        // Swapping keeps the undone text, so a second undo brings it back. After typing d behind
        // "abc", undo gives "abc" and another gives "abcd".
        std::swap(st->text, st->undoText);
        // undoSel was recorded for one of the two texts, so it is clamped and put on a boundary
        // for whichever is now shown.
        st->selStart = st->selEnd = CharStartAt(st->text, std::min(st->undoSel, st->text.size()));
        Changed(hwnd, st);
        PlaceCaret(hwnd, st);
      }
      return st->canUndo;
    case EM_EMPTYUNDOBUFFER:
      st->canUndo = false;
      return 0;
    case EM_SETMARGINS:
      // Bit 1 selects the left margin and bit 2 the right; a margin whose bit is clear keeps its
      // value.
      if (wParam & 1) st->marginLeft = LOWORD(lParam);
      if (wParam & 2) st->marginRight = HIWORD(lParam);
      return 0;
    case EM_GETMARGINS:
      return MAKELONG(st->marginLeft, st->marginRight);
    case WM_CONTEXTMENU:
      ContextMenu(hwnd, st, lParam);
      return 0;
    case WM_COPY:
      CopySelection(hwnd, st);
      return 0;
    case WM_CUT:
      Cut(hwnd, st);
      return 0;
    case WM_PASTE:
      Paste(hwnd, st);
      return 0;
    case WM_CLEAR:
      // Without the selection test, an empty replacement would still overwrite the undo text and
      // announce a change.
      if (!(Style(hwnd) & ES_READONLY) && st->selStart != st->selEnd) ReplaceSelection(hwnd, st, std::string(), true);
      return 0;
    default:
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

void RegisterEditClass() {
  // CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to arrive at all; without it a double click is two
  // single ones and no word is selected.
  RegisterControlClass(WC_EDIT, EditProc, CS_DBLCLKS | CS_PARENTDC, IDC_IBEAM);
}

}  // namespace platform
