/*
 * Moves values between dialog controls and variables, in the direction given by
 * m_bSaveAndValidate: true reads the controls, false fills them. A DDX function first prepares its
 * control, which records it in the CDataExchange; a check that fails then shows a prompt and calls
 * Fail, which focuses that recorded control and throws. A DDV check therefore has to follow
 * directly after the DDX call of the same field. The exception ends the exchange at the first bad
 * field, leaving later variables unread.
 */
#include "mfc/DataExchange.h"

#include <cerrno>
#include <cfloat>
#include <cstdlib>

#include "mfc/Exceptions.h"

namespace {

// The framework's prompts for a field that does not parse or is out of range.
const char kPromptInt[] = "请输入一个整数。";
const char kPromptReal[] = "请输入一个数。";

// The count passed to GetWindowText includes the terminator, hence n + 1; ReleaseBuffer then sets
// the length from the text actually received.
CString ItemText(HWND hWnd) {
  CString s;
  int n = ::GetWindowTextLength(hWnd);
  ::GetWindowText(hWnd, s.GetBufferSetLength(n), n + 1);
  s.ReleaseBuffer();
  return s;
}

// Does not return, since Fail throws on both of its paths. Callers rely on this to skip the
// assignment after a failed parse.
[[noreturn]] void FailWith(CDataExchange* pDX, LPCSTR prompt) {
  AfxMessageBox(prompt, MB_ICONEXCLAMATION);
  pDX->Fail();
}

// Whole text as a signed or unsigned integer in range; blanks around allowed.
bool ParseInteger(const CString& text, bool isSigned, long long lo, long long hi, long long* out) {
  const char* p = (LPCSTR)text;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '\0') return false;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it, so an old ERANGE would reject a good
  // number.
  errno = 0;
  long long v = isSigned ? strtoll(p, &end, 10) : (long long)strtoull(p, &end, 10);
  if (end == p || errno == ERANGE) return false;
  // strtoull accepts a minus sign and wraps the value: "-18446744073709551615" would come out as 1
  // and pass the range test.
  if (!isSigned && *p == '-') return false;
  while (*end == ' ' || *end == '\t') ++end;
  // Trailing text such as "12a" fails here. An unsigned value too big for long long has turned
  // negative in the cast, so it falls below a lo of 0.
  if (*end != '\0' || v < lo || v > hi) return false;
  *out = v;
  return true;
}

// Has no overflow check of its own: "1e999" yields infinity, which the limit test in TextReal
// rejects. Values too small to represent are accepted.
bool ParseReal(const CString& text, double* out) {
  const char* p = (LPCSTR)text;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '\0') return false;
  char* end = nullptr;
  double v = strtod(p, &end);
  if (end == p) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end != '\0') return false;
  *out = v;
  return true;
}

// The limits must lie within T, so that the cast back loses nothing: for BYTE, 300 is refused
// rather than stored as 44. On failure value keeps its old content.
template <class T>
void TextInteger(CDataExchange* pDX, int nIDC, T& value, bool isSigned, long long lo, long long hi) {
  HWND hWnd = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    long long v = 0;
    if (!ParseInteger(ItemText(hWnd), isSigned, lo, hi, &v)) FailWith(pDX, kPromptInt);
    value = (T)v;
  } else {
    CString s;
    // Widened to 64 bits so that one format serves each integer type.
    if (isSigned) s.Format("%I64d", (long long)value);
    else s.Format("%I64u", (unsigned long long)value);
    AfxSetWindowText(hWnd, s);
  }
}

// digits is the number of significant digits shown, and limit is the largest magnitude accepted
// when reading.
void TextReal(CDataExchange* pDX, int nIDC, double& value, int digits, double limit) {
  HWND hWnd = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    double v = 0;
    if (!ParseReal(ItemText(hWnd), &v) || v > limit || v < -limit) FailWith(pDX, kPromptReal);
    value = v;
  } else {
    CString s;
    // Limiting the digits hides binary noise: the float 0.1 shows as 0.1, not 0.10000000149.
    // Longer values are rounded on screen, and a later save reads the rounded text: 1234567 with 6
    // digits becomes 1.23457e+06.
    s.Format("%.*g", digits, value);
    AfxSetWindowText(hWnd, s);
  }
}

}  // namespace

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

// A missing control throws before anything is recorded, so the last control stays the previous
// one.
HWND CDataExchange::PrepareCtrl(int nIDC) {
  HWND hWndCtrl = ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
  if (hWndCtrl == nullptr) AfxThrowNotSupportedException();
  m_idLastControl = nIDC;
  m_idLastControl_hwnd = hWndCtrl;
  m_bEditLastControl = FALSE;
  return hWndCtrl;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC) {
  HWND h = PrepareCtrl(nIDC);
  // Has to come after PrepareCtrl, which resets the flag to FALSE.
  m_bEditLastControl = TRUE;
  return h;
}

// Focus moves only when reading the controls. In an edit control the whole text is also selected,
// so that typing replaces the bad entry.
void CDataExchange::Fail() {
  if (!m_bSaveAndValidate) AfxThrowUserException();
  if (m_idLastControl_hwnd != nullptr) {
    ::SetFocus(m_idLastControl_hwnd);
    if (m_bEditLastControl) ::SendMessage(m_idLastControl_hwnd, EM_SETSEL, 0, -1);
  }
  AfxThrowUserException();
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
  HWND hWnd = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) value = ItemText(hWnd);
  else AfxSetWindowText(hWnd, value);
}

// nMaxLen is the buffer size including the terminator, so at most nMaxLen - 1 characters are
// stored and longer text is cut.
void DDX_Text(CDataExchange* pDX, int nIDC, LPSTR value, int nMaxLen) {
  HWND hWnd = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) ::GetWindowText(hWnd, value, nMaxLen);
  else AfxSetWindowText(hWnd, value);
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) { TextInteger(pDX, nIDC, value, true, INT_MIN, INT_MAX); }
void DDX_Text(CDataExchange* pDX, int nIDC, long& value) { TextInteger(pDX, nIDC, value, true, LONG_MIN, LONG_MAX); }
void DDX_Text(CDataExchange* pDX, int nIDC, short& value) { TextInteger(pDX, nIDC, value, true, SHRT_MIN, SHRT_MAX); }
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) { TextInteger(pDX, nIDC, value, false, 0, UINT_MAX); }
void DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value) { TextInteger(pDX, nIDC, value, false, 0, 255); }

// Goes through a double; the FLT_MAX limit keeps the cast back in range. If the text is rejected,
// the exception leaves value unchanged.
void DDX_Text(CDataExchange* pDX, int nIDC, float& value) {
  double d = value;
  TextReal(pDX, nIDC, d, FLT_DIG, FLT_MAX);
  value = (float)d;
}
void DDX_Text(CDataExchange* pDX, int nIDC, double& value) { TextReal(pDX, nIDC, value, DBL_DIG, DBL_MAX); }

// The check state is passed through as a number, so a three-state box also gives 2 for
// indeterminate.
void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
  HWND hWnd = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) value = (int)::SendMessage(hWnd, BM_GETCHECK, 0, 0);
  else ::SendMessage(hWnd, BM_SETCHECK, (WPARAM)value, 0);
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
  // The group starts at nIDC; value is the index of the checked button, -1 for none.
  HWND hWnd = pDX->PrepareCtrl(nIDC);
  // Stays -1 if the loop finds no checked button.
  if (pDX->m_bSaveAndValidate) value = -1;
  int index = 0;
  // The test comes last because the first button normally carries WS_GROUP itself; the next window
  // with that style starts another group and ends the walk.
  do {
    // Other controls between the buttons are passed over without using up an index: with a label
    // between the first and second button, the second is still 1.
    if (::SendMessage(hWnd, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) {
      if (pDX->m_bSaveAndValidate) {
        if (::SendMessage(hWnd, BM_GETCHECK, 0, 0) != 0) value = index;
      } else {
        ::SendMessage(hWnd, BM_SETCHECK, index == value, 0);
      }
      ++index;
    }
    hWnd = ::GetWindow(hWnd, GW_HWNDNEXT);
  } while (hWnd != nullptr && !(::GetWindowLong(hWnd, GWL_STYLE) & WS_GROUP));
}

// Attaches the control on the first exchange, in either direction. Later calls return before
// PrepareCtrl, so they do not change the recorded last control.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
  if (rControl.m_hWnd != nullptr) return;
  HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
  if (!rControl.SubclassWindow(hWndCtrl)) AfxThrowNotSupportedException();
}

// An index of -1 stands for no selection both ways: it is read when nothing is selected and clears
// the selection when written.
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index) {
  HWND hWnd = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) index = (int)::SendMessage(hWnd, CB_GETCURSEL, 0, 0);
  else ::SendMessage(hWnd, CB_SETCURSEL, (WPARAM)index, 0);
}

void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index) {
  HWND hWnd = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) index = (int)::SendMessage(hWnd, LB_GETCURSEL, 0, 0);
  else ::SendMessage(hWnd, LB_SETCURSEL, (WPARAM)index, 0);
}

// combo picks the message family; exact matters only when filling the control, since reading takes
// the current text either way.
static void ListString(CDataExchange* pDX, int nIDC, CString& value, bool combo, bool exact) {
  HWND hWnd = pDX->PrepareCtrl(nIDC);
  UINT getCur = combo ? CB_GETCURSEL : LB_GETCURSEL;
  UINT getLen = combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN;
  UINT getText = combo ? CB_GETLBTEXT : LB_GETTEXT;
  if (pDX->m_bSaveAndValidate) {
    // A drop-down with an edit gives what its edit shows (typed or picked), as on Windows.
    if (combo && (::GetWindowLong(hWnd, GWL_STYLE) & CBS_DROPDOWNLIST) != CBS_DROPDOWNLIST) {
      // The drop-down list style is 3, both bits set, while CBS_SIMPLE is 1 and CBS_DROPDOWN is 2,
      // so the test compares the masked value instead of checking for nonzero.
      value = ItemText(hWnd);
      return;
    }
    int nIndex = (int)::SendMessage(hWnd, getCur, 0, 0);
    if (nIndex != -1) {
      // The length is asked first because the get-text messages take no buffer size.
      int nLen = (int)::SendMessage(hWnd, getLen, (WPARAM)nIndex, 0);
      ::SendMessage(hWnd, getText, (WPARAM)nIndex, (LPARAM)value.GetBufferSetLength(nLen));
      value.ReleaseBuffer();
    } else if (combo) {
      value = ItemText(hWnd);  // the edit part of a drop-down
    } else {
      value.Empty();
    }
  } else {
    // The select messages match by prefix and select the item themselves, so "Ab" can pick "Abc".
    // The exact ones only search, so the selection is set separately below. Neither kind regards
    // case.
    UINT find = combo ? (exact ? CB_FINDSTRINGEXACT : CB_SELECTSTRING) : (exact ? LB_FINDSTRINGEXACT : LB_SELECTSTRING);
    // A start index of -1 searches the list from its first item.
    int i = (int)::SendMessage(hWnd, find, (WPARAM)-1, (LPARAM)(LPCSTR)value);
    if (exact && i != -1) ::SendMessage(hWnd, combo ? CB_SETCURSEL : LB_SETCURSEL, (WPARAM)i, 0);
    // Text not in the list can still be shown in a combo's edit part; a list box has nowhere to
    // put it.
    if (i == -1 && combo) AfxSetWindowText(hWnd, value);
  }
}

void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value) { ListString(pDX, nIDC, value, true, false); }
void DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value) { ListString(pDX, nIDC, value, true, true); }
void DDX_LBString(CDataExchange* pDX, int nIDC, CString& value) { ListString(pDX, nIDC, value, false, false); }
void DDX_LBStringExact(CDataExchange* pDX, int nIDC, CString& value) { ListString(pDX, nIDC, value, false, true); }

// The control is itself a scroll bar, hence SB_CTL rather than a window's own bars.
void DDX_Scroll(CDataExchange* pDX, int nIDC, int& value) {
  HWND hWnd = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) value = GetScrollPos(hWnd, SB_CTL);
  else SetScrollPos(hWnd, SB_CTL, value, TRUE);
}

// When filling, it limits what can be typed into the edit control just prepared; when reading, it
// rejects longer text. Exactly nChars passes.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars) {
  if (pDX->m_bSaveAndValidate && value.GetLength() > nChars) {
    CString prompt;
    prompt.Format("请输入不超过 %d 个字符。", nChars);
    FailWith(pDX, prompt);
  } else if (!pDX->m_bSaveAndValidate && pDX->m_idLastControl_hwnd != nullptr && pDX->m_bEditLastControl) {
    ::SendMessage(pDX->m_idLastControl_hwnd, EM_LIMITTEXT, (WPARAM)nChars, 0);
  }
}

// Both bounds are allowed values, and nothing is checked while filling the controls. fmt receives
// the two bounds as type T, so its conversions must match T.
template <class T>
static void MinMax(CDataExchange* pDX, T value, T minVal, T maxVal, LPCSTR fmt) {
  if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
  CString prompt;
  prompt.Format(fmt, minVal, maxVal);
  FailWith(pDX, prompt);
}

void DDV_MinMaxInt(CDataExchange* pDX, int v, int lo, int hi) { MinMax(pDX, v, lo, hi, "请输入一个 %d 和 %d 之间的整数。"); }
// Cast to int so that the arguments match %d.
void DDV_MinMaxLong(CDataExchange* pDX, long v, long lo, long hi) { MinMax(pDX, (int)v, (int)lo, (int)hi, "请输入一个 %d 和 %d 之间的整数。"); }
void DDV_MinMaxUInt(CDataExchange* pDX, UINT v, UINT lo, UINT hi) { MinMax(pDX, v, lo, hi, "请输入一个 %u 和 %u 之间的整数。"); }
void DDV_MinMaxDouble(CDataExchange* pDX, const double& v, double lo, double hi) {
  MinMax(pDX, v, lo, hi, "请输入一个 %g 和 %g 之间的数。");
}
// Widening to double is exact, so the comparison gives the same result as in float.
void DDV_MinMaxFloat(CDataExchange* pDX, const float& v, float lo, float hi) {
  MinMax(pDX, (double)v, (double)lo, (double)hi, "请输入一个 %g 和 %g 之间的数。");
}
void DDV_MinMaxDWord(CDataExchange* pDX, DWORD v, DWORD lo, DWORD hi) { MinMax(pDX, v, lo, hi, "请输入一个 %u 和 %u 之间的整数。"); }
