#pragma once
// Window styles: what a new page window starts with (colour and hot-key templates, default page
// and stock, index bar), kept in "windowstyle.ini" of the settings folder.
#include "foundation/CodeInfo.h"

struct CWindowStyleRecord {
  CString strName;
  CString strColorTemplate;
  CString strHotKeyTemplate;
  CString strDefaultPage;
  CodeInfo defaultStock{};
  short nIndexBar = 0;
};

// Settings access on one ini file, in the shape of the server settings object.
class CWindowStyleConfig {
public:
  explicit CWindowStyleConfig(LPCSTR filePath = nullptr);
  virtual ~CWindowStyleConfig();

  virtual int ReadInt(LPCSTR section, LPCSTR key, int defaultValue);
  virtual BOOL WriteInt(LPCSTR section, LPCSTR key, int value);
  // Values longer than 4095 characters are cut.
  virtual CString ReadString(LPCSTR section, LPCSTR key, LPCSTR defaultValue);
  virtual BOOL WriteString(LPCSTR section, LPCSTR key, LPCSTR value);
  // Two letters per byte into a new block (delete[] by the caller); 0 when the value is empty.
  virtual BOOL ReadBinary(LPCSTR section, LPCSTR key, BYTE** data, int* length);
  virtual BOOL WriteBinary(LPCSTR section, LPCSTR key, const BYTE* data, int length);
  virtual CString FileName();

  // The current style ("当前风格") into the record.
  BOOL ReadCurrentStyle(CWindowStyleRecord* record);
  // 1 when the style has a default page; the default stock is taken only when whole.
  BOOL ReadStyle(LPCSTR styleName, CWindowStyleRecord* record);
  BOOL WriteStyle(LPCSTR styleName, const CWindowStyleRecord* record);

private:
  CString m_strPath;
};

// The process-wide object on "windowstyle.ini".
CWindowStyleConfig* GetWindowStyleConfig();
