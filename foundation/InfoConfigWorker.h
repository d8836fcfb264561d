#pragma once
// Applies the configuration text a server sends with its login answer: information tree and
// paths, server addresses, live-commentary settings, home page, links, the user's group and
// rights. Runs on a thread of its own and tells the page frame when it is done.
#include "mfc/Afx.h"

// Job handed from the page frame to the worker; the page frame allocates and frees it.
struct InfoConfigStartBlock {
  BYTE* pAnswer = nullptr;             // login answer; the worker's own copy once state is 2
  CString* pHomePage = nullptr;        // receives the home-page text
  CStringArray* pExpress = nullptr;    // receives the "express" rights, or null
  CStringArray* pGroups = nullptr;     // receives the "group" rights, or null
  int* pClass = nullptr;               // receives the "class" right, or null
  HWND hWnd = nullptr;                 // told when the worker has finished, or null
  UINT nMsgId = 0;                     // id of the registered message "TEV_GET_TEVMAIN"
  volatile LONG nState = 0;            // 0 built, 1 starter waiting, 2 worker holds its copy
  BYTE notice[64] = {};                // the page frame's copy of the notice that carried it
  int nValues[2] = {};                 // the page frame's own
  int nAnswerLength = 0;               // bytes received, when known: a text said to be longer is
                                       // not read
};

enum { INFO_CONFIG_BUILT = 0, INFO_CONFIG_WAITING = 1, INFO_CONFIG_TAKEN = 2 };

// Starts the worker and returns once it holds its copy of the answer (or could not start).
void StartInfoConfigThread(InfoConfigStartBlock* job);
DWORD WINAPI InfoConfigThreadProc(LPVOID job);
// Applies the text of a login answer (24-byte head, then the text) to the settings files.
void ApplyInfoConfig(const BYTE* answer, CString* homePage, CStringArray* express,
                     CStringArray* groups, int* classValue);

// The user's group name of the last configuration.
CString GetUserGroupName();

// Held while a configuration is applied; readers of the settings it rewrites, of the
// home-page text and of the rights lists hold it while they read them.
class CInfoConfigGuard {
public:
  CInfoConfigGuard();
  ~CInfoConfigGuard();
  CInfoConfigGuard(const CInfoConfigGuard&) = delete;
  CInfoConfigGuard& operator=(const CInfoConfigGuard&) = delete;
};

// The server records belong to the server settings, which sit above this library: they install
// their writers here. Without them the server addresses of a configuration are left alone.
struct InfoConfigServerSink {
  void (*dropAllServers)(LPCSTR file);  // keeps only the site-common record
  void (*writeServerRecord)(LPCSTR name, const BYTE* record830, LPCSTR file);
  void (*setCurrentServer)(LPCSTR name, int connectionClass, LPCSTR file);
};
void SetInfoConfigServerSink(const InfoConfigServerSink* sink);

// Offsets of the 830-byte server record that the configuration fills.
enum {
  SERVER_RECORD_SIZE = 830, SERVER_NAME_AT = 0, SERVER_USER_AT = 193, SERVER_PASSWORD_AT = 257,
  SERVER_PORT_AT = 338, SERVER_ADDRESS_AT = 358
};
