#pragma once
// The terminal's end of the broker service: a hidden window that hears every answer, logs the
// user in to the service when the quote station says the service is there (with the quote
// connection's user and password), fills the service account from the answer, and keeps pushed
// information items in the user's ring file "PrompList.dat".
#include "mfc/Afx.h"

#include <vector>

// One pushed information item as the station sends it (type 0x0906) and the ring file keeps it.
#pragma pack(push, 1)
struct PushedInfoRecord {
  BYTE head[16];       // RequestHead of the push
  int nItemNo;
  char szPath[64];     // its base name names the item
  BYTE unused84[3];
  int nDate;           // YYYYMMDD
  int nTime;           // HHMMSS
  char szTitle[64];    // not always terminated
  BYTE more[181];
};
#pragma pack(pop)
static_assert(sizeof(PushedInfoRecord) == 340);
static_assert(offsetof(PushedInfoRecord, nDate) == 87);
static_assert(offsetof(PushedInfoRecord, szTitle) == 95);

// Creates the hub once a window can be made; later calls return it.
CWnd* EnsureServiceHub();
// Logs in to the service on the quote connection now; FALSE when there is no connection.
BOOL LoginToInfoService();
// The user's current service login; FALSE when not logged in.
BOOL GetInfoServiceLogin(CString& user, CString& password);
// The last service login's error text (empty after a success).
CString GetInfoServiceLoginError();

// "%sTemp\%s\%d\" below the program folder, created; empty for a number below 1 or no user.
CString MakeAttachTempPath(int number, const CString& user);
// The ring file of pushed items for the quote connection's user; empty when it has none.
CString GetPromptListPath();
// Appends a pushed item to the ring (creating the file with 20 slots); FALSE when not written.
BOOL StorePushedRecord(const CString& path, const PushedInfoRecord& record);
// The number of the pushed item last opened.
int& CurrentPushedItemNo();
// Shows a pushed item once it is kept (the information pop-up); without one the item is only kept.
using PushedItemViewer = void (*)(const PushedInfoRecord& record);
void SetPushedItemViewer(PushedItemViewer viewer);
// The text of a field that need not be terminated.
CString FieldString(const char* field, int size);
