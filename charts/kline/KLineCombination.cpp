/*
 * Converts the page's panes, each a list of indicator names, to text and back, and does the same
 * for the pane rectangles. The texts live in the user's profile file, and the write functions
 * parse a text first so that an unreadable one never replaces the stored one. Page records go
 * through an archive instead, where storing and loading must keep the same field order. The text
 * parser and the archive loader apply the same name check and the same limits on panes and
 * figures.
 */
#include "charts/kline/KLineCombination.h"

#include <cstdlib>
#include <cstring>

#include "chartbase/SettingsFiles.h"
#include "foundation/RunLog.h"

IMPLEMENT_DYNCREATE(AllindicatorSave, CObject)

namespace {

// Serves as section and as key, and the main chart type sits in the same section. Changing these
// strings would orphan the settings users already have.
const char kCombinationKey[] = "日线初始指标组合";
const char kMainTypeKey[] = "主图类型";
const char kAreaKey[] = "日线初始图元区域";


CString ReadProfile(LPCSTR section, LPCSTR key) {
  // A missing key gives an empty string; a value longer than 1023 bytes comes back cut.
  char buffer[1024] = {};
  ::GetPrivateProfileString(section, key, "", buffer, sizeof buffer, GetProfileIniPath());
  return buffer;
}

}  // namespace

// A formula name of the store: printable, no separators, not too long.
BOOL IsSoundName(const CString& name) {
  if (name.IsEmpty() || name.GetLength() > KLINE_MAX_NAME) return FALSE;
  for (int i = 0; i < name.GetLength(); ++i) {
    // Unsigned, so that the bytes of Chinese names, 0x80 and up, do not turn negative and fail as
    // control characters.
    const unsigned char c = (unsigned char)name[i];
    if (c < 0x20 || c == 0x7F || c == ',' || c == ';' || c == '=' || c == '[' || c == ']') return FALSE;
  }
  return TRUE;
}

// Panes {KLINE, MA} and {VOL} become "KLINE,MA;VOL;". Empty names and panes without a name leave
// no trace, so later panes move up when the text is read back.
CString BuildCombinationText(const KLineCombination& panes) {
  CString text;
  for (const KLinePaneSpec& pane : panes) {
    BOOL any = FALSE;
    for (const CString& name : pane) {
      if (name.IsEmpty()) continue;
      if (any) text += ",";
      text += name;
      any = TRUE;
    }
    if (any) text += ";";
  }
  return text;
}

BOOL ParseCombinationText(LPCSTR text, KLineCombination& out) {
  out.clear();
  if (!text) return FALSE;
  KLineCombination panes;
  KLinePaneSpec pane;
  CString name;
  auto endName = [&]() -> BOOL {
    name.Trim();
    if (name.IsEmpty()) return TRUE;
    if (!IsSoundName(name) || (int)pane.size() >= KLINE_MAX_PANE_FIGURES) return FALSE;
    pane.push_back(name);
    name.Empty();
    return TRUE;
  };
  // The terminating zero is handled like a separator, which closes a last pane written without a
  // semicolon. Empty panes are skipped: "KLINE;;VOL" gives two.
  for (const char* p = text;; ++p) {
    const char c = *p;
    if (c == ',' || c == ';' || c == 0) {
      if (!endName()) return FALSE;
      if ((c == ';' || c == 0) && !pane.empty()) {
        if ((int)panes.size() >= KLINE_MAX_PANES) return FALSE;
        panes.push_back(pane);
        pane.clear();
      }
      if (c == 0) break;
      continue;
    }
    // Bounds the name while it grows; blanks around it count here, as endName trims them only
    // later.
    if (name.GetLength() > KLINE_MAX_NAME) return FALSE;
    name += c;
  }
  if (panes.empty()) return FALSE;
  // Handed over only once the whole text has passed; on any failure out stays empty.
  out.swap(panes);
  return TRUE;
}

CString BuildAreaText(const std::vector<RECT>& areas) {
  CString text, entry;
  for (const RECT& r : areas) {
    entry.Format("%d,%d,%d,%d;", (int)r.top, (int)r.bottom, (int)r.left, (int)r.right);
    text += entry;
  }
  return text;
}

int ParseAreaText(LPCSTR text, std::vector<RECT>& out) {
  out.clear();
  if (!text) return 0;
  const char* p = text;
  // Entries beyond the pane limit are not read, and so not checked either.
  while (*p && (int)out.size() < KLINE_MAX_PANES) {
    long v[4];
    for (int i = 0; i < 4; ++i) {
      char* end = nullptr;
      v[i] = std::strtol(p, &end, 10);
      // No digits at all leave end at p; a number too large for long is saturated by strtol and
      // then fails the range.
      if (end == p || v[i] < -100000 || v[i] > 100000) {
        out.clear();
        return 0;
      }
      p = end;
      if (i < 3) {
        if (*p != ',') {
          out.clear();
          return 0;
        }
        ++p;
      }
    }
    // The text holds top, bottom, left, right, while RECT starts with left and top:
    // "0,300,10,800;" gives left 10, top 0, right 800, bottom 300.
    out.push_back(RECT{(LONG)v[2], (LONG)v[0], (LONG)v[3], (LONG)v[1]});
    if (*p == ';') ++p;
    else if (*p) {
      out.clear();
      return 0;
    }
  }
  return (int)out.size();
}

CString ReadProfileCombination() { return ReadProfile(kCombinationKey, kCombinationKey); }

BOOL WriteProfileCombination(const CString& text) {
  KLineCombination check;
  // Only a whole, sound text is written over the user's last one.
  if (!ParseCombinationText(text, check)) return FALSE;
  return ::WritePrivateProfileString(kCombinationKey, kCombinationKey, text, GetProfileIniPath());
}

CString ReadProfileMainChartType() { return ReadProfile(kCombinationKey, kMainTypeKey); }
CString ReadProfileAreaText() { return ReadProfile(kAreaKey, kAreaKey); }

BOOL WriteProfileAreaText(const CString& text) {
  std::vector<RECT> check;
  // An empty list is refused too, so this cannot clear the stored areas.
  if (ParseAreaText(text, check) == 0) return FALSE;
  return ::WritePrivateProfileString(kAreaKey, kAreaKey, text, GetProfileIniPath());
}

void AllindicatorSave::Serialize(CArchive& ar) {
  if (ar.IsStoring())
    ar << m_strText;
  else
    ar >> m_strText;
}

void StoreKLinePageRecord(CArchive& ar, const KLinePageRecord& record) {
  ar << record.variant << record.period << record.periodName << record.zoomLevel << (int)record.panes.size();
  for (const auto& pane : record.panes) {
    ar << (int)pane.size();
    // The 1 before each figure marks it as present; the loader reads it and expects no further
    // fields after a 0.
    for (const KLinePageFigureRecord& f : pane) ar << 1 << f.name << f.kind << f.id;
  }
}

void LoadKLinePageRecord(CArchive& ar, KLinePageRecord& record) {
  KLinePageRecord r;
  int paneCount = 0;
  ar >> r.variant >> r.period >> r.periodName >> r.zoomLevel >> paneCount;
  // Does not return: the archive exception ends the load, so the code after each check can rely on
  // it.
  auto refuse = [&](LPCSTR why) {
    WriteErrorReport("DrawBaseLib", "CutTechAnalysis", __LINE__, why);
    AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
  };
  if (paneCount < 0 || paneCount > KLINE_MAX_PANES) refuse("页面文件K线图元数错误");
  if (r.periodName.GetLength() > KLINE_MAX_NAME) refuse("页面文件K线周期名错误");
  for (int i = 0; i < paneCount; ++i) {
    int figures = 0;
    ar >> figures;
    if (figures < 0 || figures > KLINE_MAX_PANE_FIGURES) refuse("页面文件K线图元数错误");
    std::vector<KLinePageFigureRecord> pane;
    for (int j = 0; j < figures; ++j) {
      int present = 0;
      ar >> present;
      if (present == 0) continue;
      KLinePageFigureRecord f;
      ar >> f.name >> f.kind >> f.id;
      if (!IsSoundName(f.name)) refuse("页面文件K线指标名错误");
      pane.push_back(f);
    }
    r.panes.push_back(pane);
  }
  // Assigned last, so an exception on the way leaves the caller's record as it was.
  record = r;
}

KLineCombination CombinationOfRecord(const KLinePageRecord& record) {
  KLineCombination panes;
  for (const auto& pane : record.panes) {
    KLinePaneSpec spec;
    for (const KLinePageFigureRecord& f : pane) spec.push_back(f.name);
    // Panes left without figures are dropped, so positions here can differ from those in the
    // record.
    if (!spec.empty()) panes.push_back(spec);
  }
  return panes;
}
