/*
 * Reads and writes window styles in an ini file through the Windows profile calls. Integer writes,
 * binary values and whole styles pass through the virtual ReadString and WriteString, and the
 * profile calls take their path from FileName. One common section names the current style and
 * holds the colour template; the other settings lie in a section named after the style.
 */
#include "foundation/WindowStyleConfig.h"

#include <cstring>
#include <memory>

#include "foundation/ProgramPaths.h"
#include "foundation/TextCodec.h"

namespace {

const char kStyleSection[] = "页面风格";
// Includes the terminator, so a binary value, at two letters per byte, can be read back up to 2047
// bytes.
const int kValueBuffer = 4096;

}  // namespace

// Without a path the file follows the settings folder, which the shared reader may outlive.
CWindowStyleConfig::CWindowStyleConfig(LPCSTR filePath) : m_strPath(filePath && *filePath ? filePath : "") {}

CWindowStyleConfig::~CWindowStyleConfig() = default;

// Worked out at each access, so an object without a path of its own uses the settings folder valid
// at that moment.
CString CWindowStyleConfig::FileName() {
  return m_strPath.IsEmpty() ? GetSpecialPath(SF_SETTING) + "windowstyle.ini" : m_strPath;
}

int CWindowStyleConfig::ReadInt(LPCSTR section, LPCSTR key, int defaultValue) {
  return (int)GetPrivateProfileIntA(section, key, defaultValue, FileName());
}

BOOL CWindowStyleConfig::WriteInt(LPCSTR section, LPCSTR key, int value) {
  CString text;
  text.Format("%d", value);
  return WriteString(section, key, text);
}

CString CWindowStyleConfig::ReadString(LPCSTR section, LPCSTR key, LPCSTR defaultValue) {
  CString value;
  GetPrivateProfileStringA(section, key, defaultValue ? defaultValue : "",
                           value.GetBuffer(kValueBuffer), kValueBuffer, FileName());
  value.ReleaseBuffer();
  return value;
}

// A null value makes the Windows call remove the key.
BOOL CWindowStyleConfig::WriteString(LPCSTR section, LPCSTR key, LPCSTR value) {
  return WritePrivateProfileStringA(section, key, value, FileName());
}

// On failure *data is null and *length is 0, so the caller may use delete[] either way.
BOOL CWindowStyleConfig::ReadBinary(LPCSTR section, LPCSTR key, BYTE** data, int* length) {
  if (data) *data = nullptr;
  if (length) *length = 0;
  CString text = ReadString(section, key, "");
  const int n = text.GetLength() / 2;
  if (n == 0 || !data) return FALSE;
  // The decoder stores a zero after the n bytes, hence n + 1; the length handed out leaves it out.
  std::unique_ptr<BYTE[]> block(new BYTE[n + 1]);
  TextDecodeHexLetters(text, text.GetLength(), block.get(), n);
  *data = block.release();
  if (length) *length = n;
  return TRUE;
}

BOOL CWindowStyleConfig::WriteBinary(LPCSTR section, LPCSTR key, const BYTE* data, int length) {
  // The unsigned form: letters 'A' to 'P' only.
  CString text;
  // A length of 0 stores an empty value, which ReadBinary reports as FALSE.
  for (int i = 0; i < length; ++i) {
    text += (char)('A' + (data[i] & 0x0F));
    text += (char)('A' + (data[i] >> 4));
  }
  return WriteString(section, key, text);
}

BOOL CWindowStyleConfig::ReadCurrentStyle(CWindowStyleRecord* record) {
  // Without a current style the name is empty, and ReadStyle returns FALSE before touching the
  // record.
  return ReadStyle(ReadString(kStyleSection, "当前风格", ""), record);
}

BOOL CWindowStyleConfig::ReadStyle(LPCSTR styleName, CWindowStyleRecord* record) {
  if (!styleName || !*styleName || !record) return FALSE;
  record->strName = styleName;
  // Comes from the common section, so it is the same for all styles, and WriteStyle for one style
  // changes it for the others.
  record->strColorTemplate = ReadString(kStyleSection, "配色模板", "");
  record->strHotKeyTemplate = ReadString(styleName, "快键模板", "");
  record->strDefaultPage = ReadString(styleName, "默认页面", "动态显示牌");
  record->nIndexBar = (short)ReadInt(styleName, "指数条", 4096);
  // A missing key has already given the default page, so this catches a key that is present but
  // empty. The fields set above keep their new values despite the FALSE.
  if (record->strDefaultPage.IsEmpty()) return FALSE;
  BYTE* stock = nullptr;
  int length = 0;
  // A value of another size leaves defaultStock as the caller had it, so a reused record keeps its
  // earlier stock.
  if (ReadBinary(styleName, "默认股票", &stock, &length) && length == (int)sizeof(CodeInfo))
    memcpy(&record->defaultStock, stock, sizeof(CodeInfo));
  delete[] stock;
  return TRUE;
}

// The section comes from styleName; record->strName is not written, and the current style stays as
// it was.
BOOL CWindowStyleConfig::WriteStyle(LPCSTR styleName, const CWindowStyleRecord* record) {
  if (!record || !styleName || !*styleName) return FALSE;
  WriteString(styleName, "快键模板", record->strHotKeyTemplate);
  WriteString(kStyleSection, "配色模板", record->strColorTemplate);
  WriteString(styleName, "默认页面", record->strDefaultPage);
  WriteBinary(styleName, "默认股票", reinterpret_cast<const BYTE*>(&record->defaultStock),
              sizeof(CodeInfo));
  WriteInt(styleName, "指数条", record->nIndexBar);
  return TRUE;
}

// The object is never deleted, so it can still be used while other static objects are destroyed at
// exit.
CWindowStyleConfig* GetWindowStyleConfig() {
  static CWindowStyleConfig* config = new CWindowStyleConfig();
  return config;
}
