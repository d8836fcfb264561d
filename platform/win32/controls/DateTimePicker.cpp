// The date-time picker: a date (or time) shown in the fields of a format ("yyyy-M-d" by default,
// or one the owner sets, such as "yyyy年MM月dd日 dddd"), kept within a range. The selected field
// moves with the arrow keys and the mouse; Up/Down, the wheel and typed digits change it; the
// drop-down button opens a month calendar. Each change by the user is told as DTN_DATETIMECHANGE.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "win32/controls/ControlSupport.h"

namespace platform {
namespace {

// Shows a date or time as a row of format fields, lets the user edit it and drops down a month
// calendar. Parse turns the format into tokens, and painting, hit testing and stepping parse it
// again, so a stored token index holds only until the format changes. Edits by keys, digits, wheel
// and calendar clicks end in UserSet, which clamps, redraws and notifies; the owner's DTM_
// messages change the value without notifying. The calendar is a second window without state of
// its own: it finds the picker through a window property and works on the picker's PickerState.
struct Token {
  char code = 0;  // 0: literal text
  int count = 0;
  std::string text;
};

// Where a token was laid out: token indexes the result of Parse, and rc is in client coordinates
// over the full height.
struct Field {
  int token;
  RECT rc;
};

// One picker's state, also used by its calendar window. value stays a real date while none is set,
// so ticking the box again brings the same date back.
struct PickerState {
  SYSTEMTIME value{};
  bool none = false;  // DTS_SHOWNONE and unchecked
  // Each bound counts only while its GDTR_ bit is set in range.
  SYSTEMTIME lo{}, hi{};
  DWORD range = 0;
  std::string format;  // empty: the one the style names
  HFONT font = nullptr;
  HFONT mcFont = nullptr;
  COLORREF mc[6] = {0, 0, 0, 0, 0, 0};
  bool focused = false;
  // Indexes the result of Parse for the current format; -1 while nothing is selected.
  int field = -1;  // selected token
  // Digits typed so far into the selected field; cleared when the selection or the focus moves.
  std::string typed;
  // Non-null only while the calendar is open; CalendarProc compares it with its own window before
  // acting.
  HWND calendar = nullptr;
  // Paging changes only this year and month, so value stays put until a day is clicked.
  SYSTEMTIME shown{};  // the calendar's month
};

const char kCalendarClass[] = "QvDateCalendar";
const char kPickerProp[] = "QvCalendarPicker";  // a popup's owner is the top window, not the picker
const char* const kWeekdays[] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
const char* const kMonths[] = {"一月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月", "十一月", "十二月"};
const char* const kDayLetters[] = {"日", "一", "二", "三", "四", "五", "六"};


// Centuries are leap years only when 400 divides them: 1900 is not, 2000 is.
bool Leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int DaysIn(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && Leap(y) ? 29 : days[(m - 1) % 12];
}
// Adds up day offsets modulo 7. January and February count with the year before, so a leap day
// falls at that year's end. 1 March 2024 gives 2024 + 506 - 20 + 5 + 2 + 1 = 2518, and 2518 % 7 =
// 5, a Friday.
int Weekday(int y, int m, int d) {  // 0 = Sunday
  static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (m < 3) y -= 1;
  return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
}

// A number for ordering two times, not for measuring between them: each factor only has to exceed
// the largest value of its part, so 31 January and 1 February lie two day units apart. The weekday
// and milliseconds are left out.
long long Key(const SYSTEMTIME& t) {
  return ((((long long)t.wYear * 13 + t.wMonth) * 32 + t.wDay) * 24 + t.wHour) * 3600 + t.wMinute * 60 + t.wSecond;
}

// Turns away dates such as 30 February before they are stored. The weekday and milliseconds go
// unchecked because Normalise overwrites both.
bool ValidTime(const SYSTEMTIME& t) {
  return t.wYear >= 1601 && t.wYear <= 30827 && t.wMonth >= 1 && t.wMonth <= 12 && t.wDay >= 1 &&
         t.wDay <= DaysIn(t.wYear, t.wMonth) && t.wHour < 24 && t.wMinute < 60 && t.wSecond < 60;
}

// Needs a month from 1 to 12. A day the month lacks is cut, not carried over: 31 January stepped
// to February becomes the 28th or 29th. The weekday is worked out anew because FieldText reads it.
void Normalise(SYSTEMTIME& t) {
  t.wDay = (WORD)std::min<int>(t.wDay, DaysIn(t.wYear, t.wMonth));
  t.wDayOfWeek = (WORD)Weekday(t.wYear, t.wMonth, t.wDay);
  t.wMilliseconds = 0;
}

// Bounds compare to the second: with a maximum of 5 March 0:00, 5 March 15:00 becomes 0:00. The
// maximum is applied last, so it wins if the bounds cross. Normalise comes after, since a bound
// may carry any weekday or milliseconds.
void Clamp(PickerState* st, SYSTEMTIME& t) {
  if ((st->range & GDTR_MIN) && Key(t) < Key(st->lo)) t = st->lo;
  if ((st->range & GDTR_MAX) && Key(t) > Key(st->hi)) t = st->hi;
  Normalise(t);
}

std::string FormatOf(HWND h, PickerState* st) {
  if (!st->format.empty()) return st->format;
  DWORD s = Style(h);
  if ((s & DTS_TIMEFORMAT) == DTS_TIMEFORMAT) return "H:mm:ss";
  if (s & DTS_LONGDATEFORMAT) return "yyyy'年'M'月'd'日'";
  return "yyyy-M-d";
}

// Splits a format into fields and literal text. A GBK character is literal as a whole, so its
// trail byte is never read as a field letter.
std::vector<Token> Parse(const std::string& f) {
  std::vector<Token> out;
  // Appends to a literal that stands just before, so two literal tokens never follow each other.
  auto literal = [&](const std::string& s) {
    if (out.empty() || out.back().code) out.push_back(Token{});
    out.back().text += s;
  };
  for (size_t i = 0; i < f.size();) {
    unsigned char c = (unsigned char)f[i];
    if (c >= 0x81 && c <= 0xFE && i + 1 < f.size()) {
      literal(f.substr(i, 2));
      i += 2;
    } else if (c == '\'') {
      size_t j = i + 1;
      std::string s;
      while (j < f.size()) {
        // Within quotes a doubled quote is one quote character and a single one ends the text;
        // without an end quote the text runs to the end of the format.
        if (f[j] == '\'' && j + 1 < f.size() && f[j + 1] == '\'') {
          s += '\'';
          j += 2;
        } else if (f[j] == '\'') {
          ++j;
          break;
        } else {
          s += f[j++];
        }
      }
      // A lone pair of quotes leaves the loop with no text, and stands for one quote character.
      if (i + 1 < f.size() && f[i + 1] == '\'') s = "'";
      literal(s);
      i = j;
    } else if (std::strchr("yMdhHmst", c)) {
      size_t j = i;
      while (j < f.size() && f[j] == (char)c) ++j;
      // The length of the run picks the form in FieldText: for the 5th, d gives 5, dd gives 05 and
      // ddd gives the weekday.
      out.push_back(Token{(char)c, (int)(j - i), ""});
      i = j;
    } else {
      literal(std::string(1, (char)c));
      ++i;
    }
  }
  return out;
}

// Pads but never cuts: Pad(7, 2) is 07, and Pad(12, 1) stays 12.
std::string Pad(int v, int width) {
  std::string s = std::to_string(v);
  while ((int)s.size() < width) s = "0" + s;
  return s;
}

std::string FieldText(const Token& t, const SYSTEMTIME& v) {
  int n = t.count;
  switch (t.code) {
    // For 2005, y gives 5, yy gives 05, and three or more letters give 2005.
    case 'y': return n <= 2 ? Pad(v.wYear % 100, n == 2 ? 2 : 1) : Pad(v.wYear, 4);
    // Adding 11 before the remainder maps month 1 to index 0 and month 12 to index 11.
    case 'M': return n >= 3 ? kMonths[(v.wMonth + 11) % 12] : Pad(v.wMonth, n);
    case 'd': return n >= 3 ? kWeekdays[v.wDayOfWeek % 7] : Pad(v.wDay, n);
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    case 'h': return Pad(v.wHour % 12 == 0 ? 12 : v.wHour % 12, std::min(n, 2));
    case 'H': return Pad(v.wHour, std::min(n, 2));
    case 'm': return Pad(v.wMinute, std::min(n, 2));
    case 's': return Pad(v.wSecond, std::min(n, 2));
    case 't': return v.wHour < 12 ? (n == 1 ? "A" : "上午") : (n == 1 ? "P" : "下午");
  }
  return std::string();
}

// The weekday name can't be selected because it follows from the date; Normalise would overwrite
// any edit.
bool Editable(const Token& t) { return t.code && !(t.code == 'd' && t.count >= 3); }

int ButtonWidth() { return GetSystemMetrics(SM_CXVSCROLL); }
int CheckWidth(HWND h) { return (Style(h) & DTS_SHOWNONE) ? 16 : 0; }

// The text of the control and the place of each field in it.
std::vector<Field> Layout(HWND h, PickerState* st, HDC dc, std::string* text) {
  std::vector<Token> tokens = Parse(FormatOf(h, st));
  std::vector<Field> fields;
  // OnPaint starts at the same x and measures the same way. Change both together, or clicks would
  // miss the fields as drawn.
  int x = 2 + CheckWidth(h);
  RECT c;
  GetClientRect(h, &c);
  for (int i = 0; i < (int)tokens.size(); ++i) {
    std::string s = tokens[i].code ? FieldText(tokens[i], st->value) : tokens[i].text;
    SIZE sz{0, 0};
    if (!s.empty()) GetTextExtentPoint32(dc, s.c_str(), (int)s.size(), &sz);
    if (tokens[i].code) fields.push_back(Field{i, RECT{x, 0, x + sz.cx, c.bottom}});
    x += sz.cx;
    if (text) *text += s;
  }
  return fields;
}

// Layout measures with the font selected in the DC, so outside painting the control's font has to
// be selected first and the old one put back before the release.
std::vector<Field> LayoutNow(HWND h, PickerState* st) {
  HDC dc = GetDC(h);
  HGDIOBJ old = SelectObject(dc, ControlFont(st->font));
  std::vector<Field> f = Layout(h, st, dc, nullptr);
  SelectObject(dc, old);
  ReleaseDC(h, dc);
  return f;
}

// The text shown, as WM_GETTEXT gives it.
std::string ShownText(HWND h, PickerState* st) {
  std::string text;
  for (const Token& t : Parse(FormatOf(h, st))) text += t.code ? FieldText(t, st->value) : t.text;
  return text;
}

void NotifyChange(HWND h, PickerState* st) {
  NMDATETIMECHANGE nm{};
  // The date goes along even when the box is unchecked; this flag tells the owner whether it
  // counts.
  nm.dwFlags = st->none ? GDT_NONE : GDT_VALID;
  nm.st = st->value;
  SendNotify(h, DTN_DATETIMECHANGE, &nm.nmhdr);
}

// A change by the user: kept within the range, redrawn, told.
void UserSet(HWND h, PickerState* st, SYSTEMTIME t) {
  Normalise(t);
  Clamp(st, t);
  // An edit that ends where it began, such as a step past a bound that Clamp pulled back, is not
  // told to the owner.
  if (Key(t) == Key(st->value)) return;
  st->value = t;
  InvalidateRect(h, nullptr, TRUE);
  NotifyChange(h, st);
}

// Both ends are inclusive and hi must not be below lo. In 1 to 12, 13 becomes 1 and 0 becomes 12;
// span is added because the remainder of a negative number is not positive in C++.
int Wrap(int v, int lo, int hi) {
  int span = hi - lo + 1;
  return lo + ((v - lo) % span + span) % span;
}

// Changes the selected field alone, with no carry into the next: minute 59 goes to 0 and the hour
// stays. Nothing happens while the box is unchecked or no field is selected.
void Step(HWND h, PickerState* st, int delta) {
  std::vector<Token> tokens = Parse(FormatOf(h, st));
  if (st->none || st->field < 0 || st->field >= (int)tokens.size()) return;
  SYSTEMTIME t = st->value;
  switch (tokens[st->field].code) {
    // The year stops at its ends instead of wrapping.
    case 'y': t.wYear = (WORD)std::max(1601, std::min(9999, t.wYear + delta)); break;
    case 'M': t.wMonth = (WORD)Wrap(t.wMonth + delta, 1, 12); break;
    case 'd': t.wDay = (WORD)Wrap(t.wDay + delta, 1, DaysIn(t.wYear, t.wMonth)); break;
    case 'h':
    case 'H': t.wHour = (WORD)Wrap(t.wHour + delta, 0, 23); break;
    case 'm': t.wMinute = (WORD)Wrap(t.wMinute + delta, 0, 59); break;
    case 's': t.wSecond = (WORD)Wrap(t.wSecond + delta, 0, 59); break;
    // Twelve hours either way is the same move, so the sign of delta doesn't matter: 9 becomes 21,
    // and 21 becomes 9.
    case 't': t.wHour = (WORD)((t.wHour + 12) % 24); break;
  }
  UserSet(h, st, t);
}

// Digits typed into the selected field: two for most fields, four for the year.
void TypeDigit(HWND h, PickerState* st, int digit) {
  std::vector<Token> tokens = Parse(FormatOf(h, st));
  if (st->none || st->field < 0 || st->field >= (int)tokens.size()) return;
  char code = tokens[st->field].code;
  st->typed += (char)('0' + digit);
  int v = std::atoi(st->typed.c_str());
  SYSTEMTIME t = st->value;
  size_t want = code == 'y' ? 4 : 2;
  bool ok = true;
  switch (code) {
    case 'y':
      // The year waits for its fourth digit; applying 2, 20 and 202 on the way would clamp the
      // date at every key.
      if (st->typed.size() < want) return;
      t.wYear = (WORD)std::max(1601, v);
      break;
    case 'M': ok = v >= 1 && v <= 12; if (ok) t.wMonth = (WORD)v; break;
    case 'd': ok = v >= 1 && v <= DaysIn(t.wYear, t.wMonth); if (ok) t.wDay = (WORD)v; break;
    case 'h':
    case 'H': ok = v <= 23; if (ok) t.wHour = (WORD)v; break;
    case 'm': ok = v <= 59; if (ok) t.wMinute = (WORD)v; break;
    case 's': ok = v <= 59; if (ok) t.wSecond = (WORD)v; break;
    default: ok = false;
  }
  // Typing 4 and then 5 into an hour makes 45, which is too large, so the hour becomes 5. The
  // inner call holds a single digit and so can't recurse again. A lone 0 in a month is kept, which
  // lets 0 and 5 give 5.
  if (!ok && st->typed.size() > 1) {  // the new digit starts the field again
    st->typed.clear();
    TypeDigit(h, st, digit);
    return;
  }
  if (ok) UserSet(h, st, t);
  // A full field starts afresh with the next digit; the selection does not move on.
  if (st->typed.size() >= want) st->typed.clear();
}

// Selects the next editable field in direction dir, going round the ends. In yyyy-M-d the fields
// are tokens 0, 2 and 4, so moving right from 4 wraps to 0. The selection stays as it was when no
// token is editable.
void MoveField(HWND h, PickerState* st, int dir) {
  std::vector<Token> tokens = Parse(FormatOf(h, st));
  int n = (int)tokens.size();
  st->typed.clear();
  for (int k = 1; k <= n; ++k) {
    // Without a selection the search starts at the first token for a positive dir and at the last
    // for a negative one. An empty format never gets here, so Wrap's span is at least 1.
    int i = st->field < 0 ? (dir > 0 ? k - 1 : n - k) : Wrap(st->field + dir * k, 0, n - 1);
    if (Editable(tokens[i])) {
      st->field = i;
      break;
    }
  }
  InvalidateRect(h, nullptr, TRUE);
}

// ---- the drop-down month calendar

struct CalendarLayout {
  RECT title, prev, next;
  int cell, rowH, gridTop;
};

// Painting and clicking both take their places from here. The title is 22 pixels high, the weekday
// row 18 and the gap 2, so the grid starts at 42.
CalendarLayout CalendarGeometry() {
  CalendarLayout l{};
  l.cell = 26;
  l.rowH = 18;
  l.title = RECT{0, 0, 7 * l.cell, 22};
  l.prev = RECT{2, 2, 22, 20};
  l.next = RECT{7 * l.cell - 22, 2, 7 * l.cell - 2, 20};
  l.gridTop = 22 + l.rowH + 2;
  return l;
}

void CloseCalendar(HWND picker, PickerState* st) {
  if (st->calendar == nullptr) return;
  HWND cal = st->calendar;
  // Must be cleared before the capture is released: the release sends WM_CAPTURECHANGED to the
  // calendar, and CalendarProc would close it a second time if it still matched.
  st->calendar = nullptr;
  if (GetCapture() == cal) ReleaseCapture();
  RemoveProp(cal, kPickerProp);
  DestroyWindow(cal);
  // While the calendar is open the picker draws its button pushed and leaves out the field
  // highlight, so closing needs a repaint.
  InvalidateRect(picker, nullptr, TRUE);
  NMHDR nm{};
  SendNotify(picker, DTN_CLOSEUP, &nm);
}

// Weeks start on Sunday, so the weekday of day 1 is also the number of empty cells before it.
int FirstCell(const SYSTEMTIME& m) { return Weekday(m.wYear, m.wMonth, 1); }

void PaintCalendar(HWND cal, HWND picker, PickerState* st) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(cal, &ps);
  CalendarLayout l = CalendarGeometry();
  RECT c;
  GetClientRect(cal, &c);
  FillRect(dc, &c, GetSysColorBrush(COLOR_WINDOW));
  HGDIOBJ old = SelectObject(dc, ControlFont(st->mcFont ? st->mcFont : st->font));
  SetBkMode(dc, TRANSPARENT);
  FillRect(dc, &l.title, GetSysColorBrush(COLOR_ACTIVECAPTION));
  SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
  std::string title = std::to_string(st->shown.wYear) + "年" + std::to_string(st->shown.wMonth) + "月";
  DrawText(dc, title.c_str(), (int)title.size(), &l.title, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  RECT pr = l.prev, nr = l.next;
  DrawFrameControl(dc, &pr, DFC_SCROLL, DFCS_SCROLLLEFT | DFCS_FLAT);
  DrawFrameControl(dc, &nr, DFC_SCROLL, DFCS_SCROLLRIGHT | DFCS_FLAT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  for (int d = 0; d < 7; ++d) {
    RECT r{d * l.cell, 22, (d + 1) * l.cell, 22 + l.rowH};
    DrawText(dc, kDayLetters[d], -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  int first = FirstCell(st->shown);
  int days = DaysIn(st->shown.wYear, st->shown.wMonth);
  for (int d = 1; d <= days; ++d) {
    // March 2024 starts on a Friday, so first is 5: day 1 takes cell 5, and day 3 takes cell 7,
    // the start of the second row.
    int cellIndex = first + d - 1;
    RECT r{(cellIndex % 7) * l.cell, l.gridTop + (cellIndex / 7) * l.rowH, (cellIndex % 7 + 1) * l.cell,
           l.gridTop + (cellIndex / 7 + 1) * l.rowH};
    bool chosen = d == st->value.wDay && st->shown.wMonth == st->value.wMonth && st->shown.wYear == st->value.wYear;
    if (chosen) {
      FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
      SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    }
    std::string s = std::to_string(d);
    DrawText(dc, s.c_str(), (int)s.size(), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  SelectObject(dc, old);
  EndPaint(cal, &ps);
  (void)picker;
}

void ShiftMonth(HWND cal, PickerState* st, int delta) {
  // Counting months from zero makes the year roll over by itself: December 2023 plus one is 24288,
  // which gives year 2024 and month 1.
  int m = st->shown.wYear * 12 + (st->shown.wMonth - 1) + delta;
  st->shown.wYear = (WORD)(m / 12);
  st->shown.wMonth = (WORD)(m % 12 + 1);
  InvalidateRect(cal, nullptr, TRUE);
}

void CalendarClick(HWND cal, HWND picker, PickerState* st, POINT pt) {
  RECT c;
  GetClientRect(cal, &c);
  // The calendar holds the mouse capture, so clicks outside it can arrive here too.
  if (!PtInRect(&c, pt)) {
    CloseCalendar(picker, st);
    return;
  }
  CalendarLayout l = CalendarGeometry();
  if (PtInRect(&l.prev, pt)) return ShiftMonth(cal, st, -1);
  if (PtInRect(&l.next, pt)) return ShiftMonth(cal, st, 1);
  if (pt.y < l.gridTop) return;
  // The reverse of the placing in PaintCalendar. In March 2024 a click at (60, 70) is column 2 of
  // row 1, so cell 9 and day 9 - 5 + 1 = 5.
  int cellIndex = (pt.y - l.gridTop) / l.rowH * 7 + pt.x / l.cell;
  int day = cellIndex - FirstCell(st->shown) + 1;
  // Empty cells before day 1 and after the last day, and the strip below the sixth row, end here.
  if (day < 1 || day > DaysIn(st->shown.wYear, st->shown.wMonth)) return;
  // Starting from value keeps the time of day; only the date comes from the calendar.
  SYSTEMTIME t = st->value;
  t.wYear = st->shown.wYear;
  t.wMonth = st->shown.wMonth;
  t.wDay = (WORD)day;
  st->none = false;
  // Destroys cal, so nothing below may use it. The owner gets DTN_CLOSEUP before
  // DTN_DATETIMECHANGE.
  CloseCalendar(picker, st);
  UserSet(picker, st, t);
}

LRESULT CALLBACK CalendarProc(HWND cal, UINT msg, WPARAM wp, LPARAM lp) {
  HWND picker = (HWND)GetProp(cal, kPickerProp);
  auto* st = picker && IsWindow(picker) ? ControlState<PickerState>(picker) : nullptr;
  // Messages sent during creation, before the property is set, and during closing, after calendar
  // is cleared, get default handling.
  if (st == nullptr || st->calendar != cal) return DefWindowProc(cal, msg, wp, lp);
  POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  switch (msg) {
    case WM_PAINT: PaintCalendar(cal, picker, st); return 0;
    case WM_ERASEBKGND: return 1;
    // A click leaves the activation alone, so the picker keeps the focus and its keys go on
    // working.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_LBUTTONDOWN: CalendarClick(cal, picker, st, pt); return 0;
    case WM_CAPTURECHANGED:
      // lp is the window that takes the capture; without it the calendar would miss outside
      // clicks, so it closes.
      if ((HWND)lp != cal) CloseCalendar(picker, st);
      return 0;
  }
  return DefWindowProc(cal, msg, wp, lp);
}

void OpenCalendar(HWND h, PickerState* st) {
  if (st->calendar || (Style(h) & DTS_UPDOWN)) return;
  NMHDR nm{};
  SendNotify(h, DTN_DROPDOWN, &nm);
  // The owner may have destroyed the picker while handling the notification, and st would be gone
  // with it.
  if (!IsWindow(h)) return;
  // Taken after DTN_DROPDOWN, so a date the owner sets in that handler is the month shown.
  st->shown = st->value;
  CalendarLayout l = CalendarGeometry();
  RECT wr;
  GetWindowRect(h, &wr);
  // Six rows fit any month: at most 6 empty cells and 31 days make 37 of 42 cells.
  int cx = 7 * l.cell + 2, cy = l.gridTop + 6 * l.rowH + 4;
  int x = (Style(h) & DTS_RIGHTALIGN) ? wr.right - cx : wr.left;
  // Below the control, or above it when the screen ends first.
  int y = wr.bottom + cy > GetSystemMetrics(SM_CYSCREEN) && wr.top - cy >= 0 ? wr.top - cy : wr.bottom;
  // Keeps the calendar on the screen sideways; if it were wider than the screen, its left edge
  // would win.
  x = std::max(0, std::min(x, GetSystemMetrics(SM_CXSCREEN) - cx));
  st->calendar = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kCalendarClass, nullptr, WS_POPUP | WS_BORDER, x,
                                y, cx, cy, h, nullptr, nullptr, nullptr);
  if (st->calendar == nullptr) return;
  // Has to come before showing and capturing, because CalendarProc can't paint or take clicks
  // until it finds the picker.
  SetProp(st->calendar, kPickerProp, (HANDLE)h);
  ShowWindow(st->calendar, SW_SHOWNOACTIVATE);
  SetCapture(st->calendar);
  InvalidateRect(h, nullptr, TRUE);
}

// ---- the control

RECT ButtonRect(HWND h) {
  RECT c;
  GetClientRect(h, &c);
  c.left = c.right - ButtonWidth();
  return c;
}

void OnPaint(HWND h, PickerState* st) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT c;
  GetClientRect(h, &c);
  bool enabled = IsWindowEnabled(h) != FALSE;
  HBRUSH br = enabled ? GetSysColorBrush(COLOR_WINDOW) : GetSysColorBrush(COLOR_3DFACE);
  FillRect(dc, &c, br);
  HGDIOBJ old = SelectObject(dc, ControlFont(st->font));
  SetBkMode(dc, TRANSPARENT);
  std::string text;
  std::vector<Field> fields = Layout(h, st, dc, &text);
  if (Style(h) & DTS_SHOWNONE) {
    int mid = c.bottom / 2;
    RECT box{3, mid - 6, 16, mid + 7};
    DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT | (st->none ? 0 : DFCS_CHECKED));
  }
  std::vector<Token> tokens = Parse(FormatOf(h, st));
  int x = 2 + CheckWidth(h);
  for (int i = 0; i < (int)tokens.size(); ++i) {
    std::string s = tokens[i].code ? FieldText(tokens[i], st->value) : tokens[i].text;
    SIZE sz{0, 0};
    if (!s.empty()) GetTextExtentPoint32(dc, s.c_str(), (int)s.size(), &sz);
    RECT r{x, 0, x + sz.cx, c.bottom};
    // Only a focused picker with a checked box and no open calendar highlights its field.
    bool chosen = st->focused && i == st->field && !st->none && st->calendar == nullptr;
    if (chosen) {
      RECT hl{r.left, (c.bottom - sz.cy) / 2, r.right, (c.bottom + sz.cy) / 2};
      FillRect(dc, &hl, GetSysColorBrush(COLOR_HIGHLIGHT));
    }
    SetTextColor(dc, GetSysColor(!enabled || st->none ? COLOR_GRAYTEXT : chosen ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    DrawText(dc, s.c_str(), (int)s.size(), &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
    x = r.right;
  }
  RECT b = ButtonRect(h);
  if (Style(h) & DTS_UPDOWN) {
    RECT up = b, down = b;
    up.bottom = down.top = (b.top + b.bottom) / 2;
    DrawFrameControl(dc, &up, DFC_SCROLL, DFCS_SCROLLUP | (enabled ? 0 : DFCS_INACTIVE));
    DrawFrameControl(dc, &down, DFC_SCROLL, DFCS_SCROLLDOWN | (enabled ? 0 : DFCS_INACTIVE));
  } else {
    DrawFrameControl(dc, &b, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (st->calendar ? DFCS_PUSHED : 0) | (enabled ? 0 : DFCS_INACTIVE));
  }
  SelectObject(dc, old);
  EndPaint(h, &ps);
}

void OnLButtonDown(HWND h, PickerState* st, POINT pt) {
  SetFocus(h);
  RECT b = ButtonRect(h);
  if (PtInRect(&b, pt)) {
    // The upper half of the button steps up, the lower half down.
    if (Style(h) & DTS_UPDOWN) Step(h, st, pt.y < (b.top + b.bottom) / 2 ? 1 : -1);
    else if (st->calendar) CloseCalendar(h, st);
    else OpenCalendar(h, st);
    return;
  }
  if ((Style(h) & DTS_SHOWNONE) && pt.x < CheckWidth(h)) {
    st->none = !st->none;
    InvalidateRect(h, nullptr, TRUE);
    NotifyChange(h, st);
    return;
  }
  std::vector<Token> tokens = Parse(FormatOf(h, st));
  // Layout parsed the same format, so f.token is a valid index into tokens. A click on literal
  // text or the weekday name leaves the selection alone.
  for (const Field& f : LayoutNow(h, st))
    if (pt.x >= f.rc.left && pt.x < f.rc.right && Editable(tokens[f.token])) {
      st->field = f.token;
      st->typed.clear();
      InvalidateRect(h, nullptr, TRUE);
    }
}

void OnKeyDown(HWND h, PickerState* st, WPARAM key) {
  switch (key) {
    case VK_LEFT: MoveField(h, st, -1); break;
    case VK_RIGHT: MoveField(h, st, 1); break;
    case VK_HOME:
      // Dropping the selection makes MoveField search from the outer end, so Home finds the first
      // editable field and End the last.
      st->field = -1;
      MoveField(h, st, 1);
      break;
    case VK_END:
      st->field = -1;
      MoveField(h, st, -1);
      break;
    case VK_UP: Step(h, st, 1); break;
    case VK_DOWN:
      // GetKeyState is negative while the key is held, here Alt.
      if (GetKeyState(VK_MENU) < 0) OpenCalendar(h, st);
      else Step(h, st, -1);
      break;
    case VK_F4: OpenCalendar(h, st); break;
    case VK_ESCAPE:
    case VK_RETURN: CloseCalendar(h, st); break;
  }
}

// t points to minimum and maximum in that order, and an entry is read only if its flag is set.
// Both are checked before anything is stored, so a refused call leaves the old range whole. The
// new flags replace the old: a bound left out is dropped.
LRESULT SetRange(PickerState* st, DWORD flags, const SYSTEMTIME* t) {
  if (t == nullptr) return FALSE;
  if ((flags & GDTR_MIN) && !ValidTime(t[0])) return FALSE;
  if ((flags & GDTR_MAX) && !ValidTime(t[1])) return FALSE;
  st->range = flags & (GDTR_MIN | GDTR_MAX);
  if (flags & GDTR_MIN) st->lo = t[0];
  if (flags & GDTR_MAX) st->hi = t[1];
  Clamp(st, st->value);
  return TRUE;
}

LRESULT PickerMessage(HWND h, PickerState* st, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case DTM_GETSYSTEMTIME:
      if (lp == 0) return GDT_ERROR;
      // The caller's buffer is not written in this case.
      if (st->none) return GDT_NONE;
      *(SYSTEMTIME*)lp = st->value;
      return GDT_VALID;
    case DTM_SETSYSTEMTIME: {
      if (wp == GDT_NONE) {
        // Only a picker with a check box can have no date.
        if (!(Style(h) & DTS_SHOWNONE)) return FALSE;
        st->none = true;
      } else {
        if (lp == 0) return FALSE;
        SYSTEMTIME t = *(const SYSTEMTIME*)lp;
        if (!ValidTime(t)) return FALSE;
        Normalise(t);
        Clamp(st, t);
        st->value = t;
        st->none = false;
      }
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case DTM_GETRANGE:
      // lp must have room for two SYSTEMTIMEs; a bound that is not set comes back zeroed.
      if (lp) {
        ((SYSTEMTIME*)lp)[0] = st->range & GDTR_MIN ? st->lo : SYSTEMTIME{};
        ((SYSTEMTIME*)lp)[1] = st->range & GDTR_MAX ? st->hi : SYSTEMTIME{};
      }
      return st->range;
    case DTM_SETRANGE: {
      LRESULT r = SetRange(st, (DWORD)wp, (const SYSTEMTIME*)lp);
      InvalidateRect(h, nullptr, TRUE);
      return r;
    }
    case DTM_SETFORMAT:
      st->format = lp ? (LPCSTR)lp : "";
      // The old index belongs to the old format's tokens, so the first editable field of the new
      // one is selected instead.
      st->field = -1;
      MoveField(h, st, 1);
      return TRUE;
    case DTM_SETMCCOLOR: {
      // Guards the index into mc; -1 reports a bad one.
      if (wp > MCSC_TRAILINGTEXT) return (LRESULT)-1;
      COLORREF old = st->mc[wp];
      st->mc[wp] = (COLORREF)lp;
      return old;
    }
    case DTM_GETMCCOLOR: return wp <= MCSC_TRAILINGTEXT ? (LRESULT)st->mc[wp] : (LRESULT)-1;
    case DTM_GETMONTHCAL: return (LRESULT)st->calendar;
    case DTM_SETMCFONT: st->mcFont = (HFONT)wp; return 0;
    case DTM_GETMCFONT: return (LRESULT)st->mcFont;
  }
  return DefWindowProc(h, msg, wp, lp);
}

void Create(HWND h, PickerState* st) {
  GetLocalTime(&st->value);
  st->value.wMilliseconds = 0;
  // The widest range the control shows; owners narrow it.
  st->lo = SYSTEMTIME{1752, 9, 4, 14, 0, 0, 0, 0};
  st->hi = SYSTEMTIME{9999, 12, 5, 31, 23, 59, 59, 0};
  // Both bounds hold from the start, until SetRange replaces these bits.
  st->range = GDTR_MIN | GDTR_MAX;
  st->mc[MCSC_BACKGROUND] = GetSysColor(COLOR_WINDOW);
  st->mc[MCSC_TEXT] = GetSysColor(COLOR_WINDOWTEXT);
  st->mc[MCSC_TITLEBK] = GetSysColor(COLOR_ACTIVECAPTION);
  st->mc[MCSC_TITLETEXT] = GetSysColor(COLOR_CAPTIONTEXT);
  st->mc[MCSC_MONTHBK] = GetSysColor(COLOR_WINDOW);
  st->mc[MCSC_TRAILINGTEXT] = GetSysColor(COLOR_GRAYTEXT);
  // Selects the first editable field, so arrows and digits work without a click.
  MoveField(h, st, 1);
}

LRESULT CALLBACK DateTimeProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* st = ControlState<PickerState>(h);
  if (msg == WM_NCCREATE) {
    AttachControlState<PickerState>(h);
    return DefWindowProc(h, msg, wp, lp);
  }
  // Messages before WM_NCCREATE or after WM_NCDESTROY find no state.
  if (st == nullptr) return DefWindowProc(h, msg, wp, lp);
  POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  switch (msg) {
    case WM_CREATE: Create(h, st); return 0;
    // The calendar has to go while the state still exists; WM_NCDESTROY, which frees it, comes
    // later.
    case WM_DESTROY: CloseCalendar(h, st); return 0;
    case WM_NCDESTROY:
      FreeControlState<PickerState>(h);
      return DefWindowProc(h, msg, wp, lp);
    case WM_PAINT: OnPaint(h, st); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_SETFONT:
      st->font = (HFONT)wp;
      if (LOWORD(lp)) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return (LRESULT)st->font;
    // In a dialog this keeps the arrow keys and characters from being used for moving between
    // controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      st->focused = msg == WM_SETFOCUS;
      st->typed.clear();
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_LBUTTONDOWN: OnLButtonDown(h, st, pt); return 0;
    case WM_KEYDOWN:
    // Alt+Down arrives as WM_SYSKEYDOWN, so both messages share one handler.
    case WM_SYSKEYDOWN: OnKeyDown(h, st, wp); return 0;
    case WM_CHAR:
      if (wp >= '0' && wp <= '9') TypeDigit(h, st, (int)(wp - '0'));
      return 0;
    // Only the direction counts: one step per message, however large the turn.
    case WM_MOUSEWHEEL: Step(h, st, (short)HIWORD(wp) > 0 ? 1 : -1); return 0;
    case WM_GETTEXTLENGTH: return (LRESULT)ShownText(h, st).size();
    case WM_GETTEXT: return CopyTextOut(ShownText(h, st), (LPSTR)lp, (int)wp);
  }
  // Codes outside this span never reach PickerMessage, so a new case there may need a wider test
  // here.
  if (msg >= DTM_FIRST && msg <= DTM_GETMCFONT) return PickerMessage(h, st, msg, wp, lp);
  return DefWindowProc(h, msg, wp, lp);
}

}  // namespace

void RegisterDateTimeClass() {
  RegisterControlClass(DATETIMEPICK_CLASS, DateTimeProc, CS_DBLCLKS, IDC_ARROW);
  // Registered directly because the calendar needs no extra bytes: its state is the picker's,
  // found through kPickerProp.
  WNDCLASS wc{};
  wc.style = CS_SAVEBITS;
  wc.lpfnWndProc = CalendarProc;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = kCalendarClass;
  RegisterClass(&wc);
}

}  // namespace platform
