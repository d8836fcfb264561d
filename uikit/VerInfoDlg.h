#pragma once
// Version stamps of the program's files (a fixed marker, then a description and a version text)
// and the About dialog that lists them; with the picture template the dialog shows "Splash.bmp".
#include "uikit/TevBaseDialog.h"

#define IDD_VERINFO_ABOUT 26106
#define IDD_VERINFO_SPLASH 7108

// The marker every program file of the terminal carries before its description and version.
extern const char g_szVersionMarker[52];

struct ModuleVersionStamp {
  char marker[64];
  char description[64];
  char version[16];
};

// A file name with its version, as CollectModuleVersions gathers them.
struct ModuleVersionRecord {
  CString name;
  char version[16];
};

// First occurrence of text's bytes wholly inside the buffer, or null.
const char* FindBytes(const char* data, unsigned size, const char* text);
// TRUE when the file holds the marker kept in stamp; texts longer than their fields are cut on a
// character boundary. ReadVersionStamp does the same over bytes in memory.
BOOL FindVersionStamp(LPCSTR path, ModuleVersionStamp* stamp);
BOOL ReadVersionStamp(const char* data, unsigned size, ModuleVersionStamp* stamp);
// The About list's lines for the program file's folder: its exe and dll stamps, the program's own
// stamp first when its file is not there to be read.
void ListAboutLines(LPCSTR modulePath, CStringArray& lines);
// One line per stamped file of the pattern: mode 1 "description(name)\tversion", else the version.
BOOL ListModuleVersions(LPCSTR pattern, CStringArray* lines, int mode);
// One new ModuleVersionRecord per stamped file; the caller deletes them.
BOOL CollectModuleVersions(LPCSTR pattern, CPtrArray* records);
// The rows of the About list: "n、" + first token, and the second token less three characters.
void BuildVersionRows(const CStringArray& lines, CStringArray& names, CStringArray& versions);

class CVerInfoDlg : public CTevBaseDialog {
  DECLARE_DYNAMIC(CVerInfoDlg)
public:
  explicit CVerInfoDlg(UINT templateId = IDD_VERINFO_ABOUT, CWnd* pParent = nullptr);
  ~CVerInfoDlg() override;
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  const CStringArray& GetNames() const { return m_names; }
  const CStringArray& GetVersions() const { return m_versions; }
  HBITMAP GetPicture() const { return (HBITMAP)m_picture.GetSafeHandle(); }

protected:
  DECLARE_MESSAGE_MAP()
  void OnPaint();
  HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  void OnLButtonDown(UINT nFlags, CPoint point);

  CBitmap m_picture;
  UINT m_nTemplateId;
  CFont m_linkFont;
  CStringArray m_names;
  CStringArray m_versions;
};
