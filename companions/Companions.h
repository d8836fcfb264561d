#pragma once
// The companion libraries the terminal loads by name. The program calls this once at start-up
// (tests call it in their set-up); afterwards LoadLibrary finds each companion by its file name.
void RegisterCompanions();

// One registration per companion, for callers that want a single one.
void RegisterZipDll();  // "ZipDll.dll"
void RegisterRecvSendDll();  // "RecvSend.dll"
void RegisterDownloadDll();  // "Download.dll"
