#pragma once
// The information server in use, provider source names of markets, information path entries of
// "infopath.ini" turned into remote paths and local folders, and the four-part information link.
#include "foundation/InfoRecords.h"

// The current information server's name; chosen from the profile and "infopath.ini" on first use.
CString GetCurrentInfoServer();
// Makes the name current; with store set it is also kept in the profile for the quote server.
void SaveInfoServerSelection(LPCSTR name, BOOL store);

// Provider's word for a market ("上证", "深证债券", "港股", ...).
CString GetInfoSourceName(WORD marketType);
// Lower-cases the template and fills "$jys" and "$code"; unchanged without a code.
CString FillCodeUrl(LPCSTR urlTemplate, const CodeInfo* code);

// 1 when the path entry was found; a missing entry is added empty to the path file.
BOOL ResolveInfoPath(const CodeInfo* code, LPCSTR keyTemplate, CString* remotePath,
                     CString* localFolder, LPCSTR server, LPCSTR pathKey, LPCSTR pathFile,
                     CString* extra);
// The same for file items: the remote path comes from the entry's second part and the item.
BOOL ResolveInfoFilePath(const CodeInfo* code, const InfoItem* item, LPCSTR keyTemplate,
                         CString* remotePath, CString* localFolder, LPCSTR server, LPCSTR pathKey,
                         LPCSTR pathFile, CString* extra);

// "part0;part1;part2;part3", an empty part written as one blank.
CString BuildInfoLink(LPCSTR part0, LPCSTR part1, LPCSTR part2, LPCSTR part3);
// Trims every part; a link without a path file gets "infopath.ini".
void ParseInfoLink(LPCSTR link, CString& part0, CString& part1, CString& part2, CString& part3);

// Local information folders, created on first use, with a trailing backslash.
CString GetUserInfoFolder();
CString GetSearchFolder();
CString GetFavoritesFolder(LPCSTR subFolder = nullptr);

// Entries of the information tree that mark menus rather than items.
BOOL IsInfoMenuEntry(LPCSTR text);

// The text with its first "%s" replaced by the argument. Templates come from files and servers,
// so no other conversion is ever interpreted.
CString FormatOneString(LPCSTR format, LPCSTR argument);
