#pragma once
// Commands for the information web server: request packets become the parameters of an
// "info/Info.dll?" command that the download engine fetches. Packets may come from other modules:
// counts are bounded by the packet's length.
#include "pageframe/PageCommands.h"

// "http://host/" + path + command + "&", the site's own path replacing the given one.
CString BuildInfoServerUrl(LPCSTR path, LPCSTR command);
// One parameter per code of the request (count at 20, codes from 22), and one for its head code.
int AddCodeParameters(InfoDownloadOperation& operation, LPCSTR prefix, const BYTE* packet, int length);
int AddHeadCodeParameter(InfoDownloadOperation& operation, LPCSTR prefix, const BYTE* packet, int length);
int AddFormulaDownloadParameter(InfoDownloadOperation& operation, LPCSTR prefix, const BYTE* packet, int length);
int AddNamedBlockParameter(InfoDownloadOperation& operation, LPCSTR prefix, const BYTE* packet, int length);
int AddInfoBlockParameter(InfoDownloadOperation& operation, LPCSTR prefix, const BYTE* packet, int length);
// Fills the operation's folders and window and hands it to the download engine.
void RunInfoDownload(InfoDownloadOperation& operation, LPCSTR address);
// The information request packet as a command of the web server; 0 for no packet.
int OpenInfoCommand(const BYTE* packet, int length);
// Applies the current colour and font templates when the named one changed; 1 when applied.
int ApplyTemplatesIfChanged(LPCSTR previous, BOOL refresh, BOOL font);
