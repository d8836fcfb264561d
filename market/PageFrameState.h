#pragma once
// What the page frames of the process share about the logged-in user: the texts and lists the
// login configuration hands over, the user's ID and folder prefix, and the report information
// table of the last stock list the information server sent.
#include "mfc/Afx.h"

// The home page of the information service; the configuration worker writes it, readers hold
// CInfoConfigGuard.
CString& GetHomePageText();
// The user's class right; 0 until the configuration of a login has been applied.
int& GetUserClassValue();
// The user's groups and express rights of the last completed login.
CStringArray& GetUserGroupList();
CStringArray& GetExpressTextList();
// The user ID of the quotes login (64 characters at most) and the user's folder prefix below the
// settings folder (often empty).
CString GetLoginUserId();
void SetLoginUserId(LPCSTR userId);
CString GetUserFolderPrefix();
void SetUserFolderPrefix(LPCSTR prefix);
// Stock codes of the last report information list, one key per line.
CMapStringToString& GetReportInfoTable();

// The application profile every page frame writes its refresh dates and identities to.
CString GetAppProfilePath();
