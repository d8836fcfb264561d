/*
 * Holds process-wide user state: the getters that return references hand out one shared object
 * that callers change in place, while the user ID and folder prefix are returned as copies and
 * change only through their setters.
 */
#include "market/PageFrameState.h"

#include "foundation/ProgramPaths.h"

namespace {

CString g_userId;
CString g_folderPrefix;

}  // namespace

CString& GetHomePageText() {
  static CString text;
  return text;
}

int& GetUserClassValue() {
  static int value = 0;
  return value;
}

CStringArray& GetUserGroupList() {
  static CStringArray list;
  return list;
}

CStringArray& GetExpressTextList() {
  static CStringArray list;
  return list;
}

CString GetLoginUserId() { return g_userId; }
// Null clears the ID, and anything past 64 characters is cut off.
void SetLoginUserId(LPCSTR userId) { g_userId = CString(userId ? userId : "").Left(64); }
CString GetUserFolderPrefix() { return g_folderPrefix; }
void SetUserFolderPrefix(LPCSTR prefix) { g_folderPrefix = prefix ? prefix : ""; }

CMapStringToString& GetReportInfoTable() {
  static CMapStringToString table;
  return table;
}


CString GetAppProfilePath() { return GetSpecialPath(SF_SETTING) + "Merowlind.ini"; }
