/*
 * Picks the notice and the information prompt out of the file answers and decides whether the
 * caller still has to store each one. The prompt is written to disk here, so its answer is
 * reported as done; other files are left to the caller. Two variables last for the run: whether
 * the notice was shown, and the stamp of the last prompt.
 */
#include "pageframe/NoticeFiles.h"

#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "market/MarketFiles.h"
#include "market/PageFrameState.h"
#include "mfc/File.h"
#include "pageframe/PageFrameLinks.h"

namespace {

BOOL g_noticeShown = FALSE;
CString g_lastPromptStamp;
constexpr int kPromptFileLimit = 1024;

CString ProfileName(LPCSTR section, LPCSTR key) {
  CString name;
  ReadProfileString(section, key, name, GetAppProfilePath());
  return name;
}

// The stamp a prompt file on disk carries: its text before the first ";".
CString StampOfFile(const CString& path) {
  // A file that cannot be read, has no ";" or starts with one gives an empty stamp; "A7;text"
  // gives "A7".
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) return CString();
  char buffer[kPromptFileLimit + 1] = {};
  UINT read = 0;
  try {
    read = file.Read(buffer, kPromptFileLimit);
  } catch (CException* e) {
    e->Delete();
  }
  const CString text(buffer, (int)strnlen(buffer, read));
  const int at = text.Find(';');
  return at > 0 ? text.Left(at) : CString();
}

void HandlePrompt(const CString& name, const BYTE* data, int dataLength) {
  const CString text((const char*)data, (int)strnlen((const char*)data, dataLength));
  const int at = text.Find(';');
  if (at <= 0 || dataLength == 0) return;
  const CString stamp = text.Left(at);
  const CString path = GetSpecialPath(SF_SETTING) + name;
  // A prompt seen in an earlier run carries the stamp of the file on disk: not shown again.
  if (g_lastPromptStamp.IsEmpty() && GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES) g_lastPromptStamp = StampOfFile(path);
  if (g_lastPromptStamp == stamp) return;
  // Oversized prompts empty the file and leave the remembered stamp unchanged.
  if (dataLength >= kPromptFileLimit) {
    WriteFileBytes(path, "", 0);
    return;
  }
  WriteFileBytes(path, data, dataLength);
  // Remembered before the display tests, so a prompt they reject is not considered again under the
  // same stamp.
  g_lastPromptStamp = stamp;
  const CString body = text.Mid(at + 1);
  if (body.Find("http://") < 0 && body.Find("www") < 0) return;
  if (ReadProfileIntDefault("UserData", "NewsExpressInfoOpen", 0, GetAppProfilePath()) < 0) return;
  Host<CStatusStripHost>().ShowInfoPrompt(stamp, body);
}

}  // namespace

void ResetNoticeFileState() {
  g_noticeShown = FALSE;
  g_lastPromptStamp.Empty();
}

// The name occupies 224 to 415, the data length is at 416 and the data starts at 420, so 421 bytes
// hold at least one data byte.
BOOL HandleNoticeFileAnswer(const BYTE* answer, int length) {
  if (!answer || length < 421) return TRUE;
  const CString fileName((const char*)answer + 224, (int)strnlen((const char*)answer + 224, 192));
  const CString prompt = ProfileName("InfoPrompt", "InfoPromptFileName");
  if (fileName == "Notice.cfg") {
    // Needs at least 31 bytes beyond offset 420 to count as a notice worth a window.
    if (length > 450 && !g_noticeShown) {
      g_noticeShown = TRUE;
      Host<CStatusStripHost>().ShowNoticeWindow();
    }
    return TRUE;
  }
  if (!prompt.IsEmpty() && fileName == prompt) {
    int dataLength;
    memcpy(&dataLength, answer + 416, 4);
    // The stated length is held against what arrived: an answer of 500 bytes allows at most 80.
    if (dataLength < 0 || dataLength > length - 420) return FALSE;
    HandlePrompt(prompt, answer + 420, dataLength);
    return FALSE;
  }
  // The scrolling news is kept whenever it comes, whether or not a notice was shown before it.
  return TRUE;
}
