/*
 * Turns request packets into named, encoded parameters of a web command and hands them to the
 * download engine, and also serves the help menu. OpenInfoCommand drives the first part: it builds
 * the address, picks one Add function from the packet's type word, then lets RunInfoDownload fill
 * in folders and window and start the operation. The Add functions append to the operation, so
 * they must run before RunInfoDownload. The help handlers work separately, from profile settings,
 * menu ini entries and the server links.
 */
#include "pageframe/InfoServer.h"

#include "chartbase/PublicData.h"
#include "chartbase/RequestBatch.h"
#include "foundation/IniAccess.h"
#include "foundation/InfoRequests.h"
#include "foundation/ProgramPaths.h"
#include "market/CommDataManager.h"
#include "market/PageFrameState.h"
#include "pageframe/FrameServices.h"
#include "pageframe/FrameUtilities.h"
#include "foundation/TextCodec.h"
#include "pageframe/PageFrameUtil.h"
#include "pageframe/QvChildFrame.h"

namespace {

constexpr LPCSTR kLocalInfoServer = "http://127.0.0.1";

// Names and values are parallel arrays: both must grow together, or later values would belong to
// the wrong names. The value carries the whole packet, encoded as text after the prefix.
int AddParameter(InfoDownloadOperation& operation, const CString& name, LPCSTR prefix, const BYTE* packet, int length) {
  operation.names.Add(name);
  operation.values.Add(CString(prefix ? prefix : "") + EncodeMarkedBlock(packet, length));
  return 1;
}

// Packet text fields may fill their full width without a terminating zero, so the length is capped
// at the field size.
CString FixedText(const BYTE* bytes, int size) { return CString((const char*)bytes, (int)strnlen((const char*)bytes, size)); }

}  // namespace

CString BuildInfoServerUrl(LPCSTR pathArg, LPCSTR command) {
  if (!AfxGetApp()) return CString(kLocalInfoServer) + "/info/Info.dll?GetInfo&";
  CString host, sitePath;
  if (!Host<CInfoSiteHost>().FindInfoSite(host, sitePath)) return CString(kLocalInfoServer) + "/info/Info.dll?Info&";
  CString path = sitePath.IsEmpty() ? CString(pathArg ? pathArg : "") : sitePath;
  CString url = "http://" + host + "/";
  const CString verb = command ? command : "";
  if (!path.IsEmpty()) url += verb.IsEmpty() ? path : path + verb + "&";
  return url;
}

int AddCodeParameters(InfoDownloadOperation& operation, LPCSTR prefix, const BYTE* packet, int length) {
  if (!packet || length < 22) return 0;
  SHORT count;
  memcpy(&count, packet + 20, 2);
  // The count in the packet is only a claim, so the loop also stops at what the length can hold.
  // With 8-byte entries, a 38-byte packet has room for (38 - 22) / 8 = 2 codes, even if the count
  // says 100. A zero or negative count adds nothing.
  const int fit = (length - 22) / (int)sizeof(CodeInfo);
  int added = 0;
  for (int i = 0; i < count && i < fit; ++i)
    added += AddParameter(operation, FixedText(packet + 22 + 8 * i + 2, 6), prefix, packet, length);
  return added;
}

// The code occupies bytes 10 to 15, hence the minimum length of 16.
int AddHeadCodeParameter(InfoDownloadOperation& operation, LPCSTR prefix, const BYTE* packet, int length) {
  if (!packet || length < 16) return 0;
  return AddParameter(operation, FixedText(packet + 10, 6), prefix, packet, length);
}

int AddFormulaDownloadParameter(InfoDownloadOperation& operation, LPCSTR prefix, const BYTE* packet, int length) {
  if (!packet || length < 1) return 0;
  return AddParameter(operation, "下载公式", prefix, packet, length);
}

// The name lies in bytes 16 to 31. A shorter packet is still added, but under an empty name.
int AddNamedBlockParameter(InfoDownloadOperation& operation, LPCSTR prefix, const BYTE* packet, int length) {
  if (!packet || length < 1) return 0;
  return AddParameter(operation, length >= 32 ? FixedText(packet + 16, 16) : CString(), prefix, packet, length);
}

// The type is tested here as well, so a direct caller with another kind of packet gets 0 and the
// operation stays unchanged. The name lies in bytes 23 to 38; below 39 bytes it is left empty.
int AddInfoBlockParameter(InfoDownloadOperation& operation, LPCSTR prefix, const BYTE* packet, int length) {
  if (!packet || length < 2) return 0;
  WORD type;
  memcpy(&type, packet, 2);
  if ((type & 0x0F00) != 0x0B00) return 0;
  return AddParameter(operation, length >= 39 ? FixedText(packet + 23, 16) : CString(), prefix, packet, length);
}

void RunInfoDownload(InfoDownloadOperation& operation, LPCSTR address) {
  const CString folder = GetSpecialPath(SF_DOWNLOADTEMP);
  // The address goes in as an argument, not as the format, because a percent sign in it would
  // otherwise be read as a format specifier.
  operation.url.Format("%s", address ? address : "");
  operation.folder = folder;
  CWnd* main = AfxGetMainWnd();
  operation.window = main ? main->m_hWnd : nullptr;
  operation.flag = 1;
  operation.programFolder = GetProgramDir();
  operation.targetFolder = folder;
  Host<CInfoSiteHost>().RunDownloadOperation(operation);
}

int OpenInfoCommand(const BYTE* packet, int length) {
  if (!packet || length < 16) return 0;
  const CString url = BuildInfoServerUrl("info/Info.dll?", "TevInfoCommand");
  InfoDownloadOperation operation;
  WORD type;
  memcpy(&type, packet, 2);
  const int category = type & 0x0F00;
  // The order of the tests matters, because category and low digit can both match. Type 0x0909 is
  // handled as a formula by its category although its low digit is 9, while 0x0102 reaches the
  // code list branch. A type that matches nothing still runs the command, just without parameters,
  // and the function returns 1.
  if (category == 0x0900 || category == 0x0A00)
    AddFormulaDownloadParameter(operation, "", packet, length);
  else if (category == 0x0B00)
    AddInfoBlockParameter(operation, "", packet, length);
  else if ((type & 0xF) == 9)
    AddNamedBlockParameter(operation, "", packet, length);
  else if ((type & 0xF) == 2 && category == 0x0100)
    AddCodeParameters(operation, "", packet, length);
  else if ((type & 0xF) == 2 && category == 0x0200)
    AddHeadCodeParameter(operation, "", packet, length);
  operation.code = 0x10000;
  operation.message = g_nMsgDownloadDataOther;
  RunInfoDownload(operation, url);
  return 1;
}

// Only the template selected by font decides whether anything changed, compared without regard to
// case and with a null previous name counting as empty. Once it differs, both colour and font
// templates are applied.
int ApplyTemplatesIfChanged(LPCSTR previous, BOOL refresh, BOOL font) {
  CString colour, fontName, hotKeys;
  CPublicData* settings = GetPublicData();
  settings->ReadStyleTemplates(colour, fontName, hotKeys);
  const CString current = font ? fontName : colour;
  if (current.CompareNoCase(previous ? previous : "") == 0) return 0;
  Host<CSettingsHost>().ApplyColorFontTemplate(colour, fontName);
  if (refresh) ApplyDisplaySettingsToAllWindows();
  return 1;
}

// ---- help and service commands

namespace {
// The information web server's help pages when "InfoTree.ini" names none.
constexpr LPCSTR kDefaultOnlineHelp = "https://127.0.0.1/help/index.htm;URL";
constexpr LPCSTR kDefaultServiceCentre = "https://127.0.0.1/service/index.htm";
constexpr LPCSTR kServiceCentreKey = "客户服务中心";
}  // namespace

void CQvChildFrame::OnHelpCommand(UINT id) {
  if (id == 30448) {
    const CString path = GetSpecialPath(SF_SETTING) + "help.chm";
    if (GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES) {
      Host<CSettingsHost>().OpenDocument(path);
      return;
    }
    if (Host<CDialogHost>().Ask("帮助文件不存在，是否下载？", "提示", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    BOOL connected = FALSE;
    // One connected link among classes 1 to 6 is enough to go on with the download.
    for (int c = 1; c <= 6 && !connected; ++c) {
      CCommLink* link = GetCommManager()->GetSiteLink(c);
      connected = link && link->HasHandle();
    }
    if (!connected) {
      Host<CDialogHost>().Ask("由于没有连接服务器，无法完成此功能。\n请在保持连接的情况下使用此功能！", "提示", MB_ICONEXCLAMATION);
      return;
    }
    WORD length = 0;
    BYTE* packet = BuildDownloadFileRequest(path, (BYTE)NextRequestSerial(1), &length, TRUE, 0);
    if (packet && length > 0) SendRequest(packet, length, 1, 0);
    // The request buffer belongs to this function and is released whether or not it was sent.
    delete[] packet;
    // This is a reference to the shared pointer, so the old window is destroyed first and the
    // assignment below replaces it for all users.
    CProgressWindowLink*& progress = SharedProgressWindow();
    if (progress) progress->Destroy();
    progress = Host<CDialogHost>().CreateProgressWindow(this);
    if (progress) {
      progress->SetText("正在下载帮助，正常情况下请别退出...");
      progress->SetMode(4);
      progress->Show();
    }
    return;
  }
  if (id == 30449) {
    CString name;
    // The configured name serves both as the menu text and as the key looked up in the ini file,
    // so the two must agree.
    ReadProfileString("system", "网上帮助", name, GetAppProfilePath());
    if (name.IsEmpty()) name = "网上帮助";
    CString key, section;
    CString link = FindMenuIniEntry("InfoTree.ini", 0, &key, &section, name);
    if (link.IsEmpty()) link = kDefaultOnlineHelp;
    OpenInfoLink(link, name, section, FALSE);
    return;
  }
  if (id == 30450) {
    // The link is sought in three steps: the ini entry, then string resource 30450, then the
    // built-in address. Whatever follows the first semicolon is cut off before opening.
    CString link = FindMenuIniEntry("InfoTree.ini", 0, nullptr, nullptr, kServiceCentreKey);
    if (link.IsEmpty()) link.LoadString(30450);
    if (link.IsEmpty()) link = kDefaultServiceCentre;
    // The text may come from a server's file: only a web address is opened.
    const CString address = link.SpanExcluding(";");
    if (address.Left(7).CompareNoCase("http://") != 0 && address.Left(8).CompareNoCase("https://") != 0) {
      WritePageFrameError("QvChildFrame2", __LINE__, "service centre: only web addresses are opened");
      return;
    }
    ShellExecute(nullptr, nullptr, address, nullptr, nullptr, SW_SHOWNORMAL);
  }
}

void CQvChildFrame::OnUpdateHelpCommand(CCmdUI* ui) {
  if (ui->m_nID != 30449) return;
  CString text;
  ReadProfileString("system", "网上帮助", text, GetAppProfilePath());
  if (text.IsEmpty()) return;
  // The padding depends on the first byte: text starting with a double-byte character gets two
  // spaces, plain ASCII text three.
  ui->SetText(((BYTE)text[0] >= 0x80 ? "  " : "   ") + text);
}
