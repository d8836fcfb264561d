#pragma once
// The broker information service travels inside quote packets of type 0x0C0A: a 24-byte request
// head, then a service packet (an optional 16-byte envelope, a 19-byte service head and a table
// text whose commas go over the wire as the byte 0x01). This builds the plain request form and
// reads answers into a map of named columns.
#include "mfc/Afx.h"

#include <vector>

enum : WORD { PACKET_SERVICE = 0x0C0A, PACKET_SERVICE_NOTICE = 0x0D04 };
enum { SERVICE_HEAD_SIZE = 19, SERVICE_ENVELOPE_SIZE = 16, SERVICE_REQUEST_HEAD_SIZE = 24 };
// Function number of an answer that carries a 528-byte verification block before its text.
enum { SERVICE_VERIFY_FUNCTION = -30000, SERVICE_VERIFY_TEXT_AT = 563 };

// Fills the format's "%" directives (types D, S, C) with the values one by one, drops the line
// breaks, turns commas into 0x01 and wraps the text as a 0x0C0A request for the function.
// The packet's length, 0 (nothing built) when there are no values or too few directives.
int BuildServiceRequestText(const CStringArray& values, LPCSTR format, std::vector<BYTE>& out,
                            DWORD requester, WORD function);
// A 19-byte service head (requester field 08 08 08 08) and the text behind it.
int BuildServiceTextPacket(WORD function, const CString& text, std::vector<BYTE>& out);
// The 0x0C0A request head around a payload; the total length.
int WrapServiceRequest(const std::vector<BYTE>& payload, std::vector<BYTE>& out, DWORD requester);

// Check word of an envelope from its second and third words as stored.
DWORD ServiceCheckWord(DWORD w1, DWORD w2);

// Parses an answer's payload (the bytes from offset 20, as long as the int32 at 16 says) into
// the map: column name to a new CStringArray of its values. 0 on success, the error codes of
// the service otherwise, with a text for the user or the log.
int CheckServicePacket(CMapStringToPtr& map, const BYTE* payload, int length, CString& error);
// The table text behind a 19-byte head; 0, the head's error number, -1 or -99.
int ParseServiceTableToMap(CMapStringToPtr& map, const BYTE* head, const char* text, int length,
                           CString& error);
// Deletes the column arrays and empties the map.
void FreeServiceTableMap(CMapStringToPtr& map);
// The values of one column, or null.
const CStringArray* GetServiceColumn(const CMapStringToPtr& map, LPCSTR name);
