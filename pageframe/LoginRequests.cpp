/*
 * Builds the packets a page frame asks for after a login and sorts them into two batches. The
 * login answer type decides the content: the initialisation request goes out for each type
 * handled, while files, tables and archives are added only if that connection serves the
 * downloads. The builders return zero-filled new[] buffers, and Append sets the class bits and
 * passes them to the arrays. Stamps of local copies travel in the requests, with 0 where there is
 * no usable copy.
 */
#include "pageframe/LoginRequests.h"

#include "foundation/IniAccess.h"
#include "foundation/InfoRequests.h"
#include "foundation/ProgramPaths.h"
#include "market/CommSiteSettings.h"
#include "market/PacketRoutines.h"
#include "market/PageFrameState.h"
#include "mfc/File.h"
#include "pageframe/InitPacket.h"
#include "pageframe/QvChildFrame.h"
#include "companions/RecvSend/PacketTypes.h"

namespace {

// Takes over the packet: it is either stored in the array or freed here, so callers pass a
// builder's result on without testing it. Both arrays grow together, which keeps packet and length
// at the same index. The length must fit a SHORT.
void Append(BYTE* packet, int length, int loginType, CPtrArray& packets, CShortArray& lengths) {
  if (!packet || length <= 0) {
    delete[] packet;
    return;
  }
  SetRequestClassBits(packet, (unsigned)length, loginType);
  packets.Add(packet);
  lengths.Add((SHORT)length);
}

BOOL SettingFileExists(LPCSTR name) {
  return GetFileAttributes(GetSpecialPath(SF_SETTING) + name) != INVALID_FILE_ATTRIBUTES;
}

int LastUpdatedStamp(LPCSTR key) {
  return ReadProfileIntDefault("LastUpdated", key, 0, GetAppProfilePath());
}

// Type at 0, serial at 2, the count 1 at 16 and the stamp at 20; the rest stays zero. Only the low
// byte of the serial is sent, so 300 goes out as 44.
BYTE* TableRequest(WORD type, int serial, int stamp) {
  BYTE* packet = new BYTE[28]();
  memcpy(packet, &type, 2);
  packet[2] = (BYTE)serial;
  const SHORT one = 1;
  memcpy(packet + 16, &one, 2);
  memcpy(packet + 20, &stamp, 4);
  return packet;
}

BYTE* FileRequest(LPCSTR path, int serial, BOOL noStamp, int* length) {
  WORD size = 0;
  BYTE* packet = BuildDownloadFileRequest(path, (BYTE)serial, &size, noStamp, 0);
  *length = size;
  return packet;
}

}  // namespace

// The bytes of the data-server field are added up and the sum is taken as the class. A given
// classCode is compared with it directly; with -1 the sum picks the answer type from a table, so a
// sum of 2 matches 264.
BOOL IsDataServerAnswer(int answerType, int classCode) {
  SiteCommonRecord record{};
  CCommSiteSettings settings;
  // Without the settings only the quotes connection is trusted with the downloads.
  if (GetFileAttributes(GetCommunicationIniPath()) == INVALID_FILE_ATTRIBUTES || !settings.ReadSiteCommon(&record))
    return classCode == -1 ? answerType == 258 : classCode == COMM_CLASS_QUOTES;
  BYTE sum = 0;
  for (BYTE value : record.byDataServer) sum = (BYTE)(sum + value);
  if (classCode != -1) return sum == classCode;
  static const int kAnswers[] = {0, 258, 264, 267, 265, 263, 266};
  // The range test comes first because the sum is used as an index; entry 0 is only a filler.
  return sum >= 1 && sum <= 6 && kAnswers[sum] == answerType;
}

BYTE* MakeBackupArchiveRequest(int serial, SHORT* length, LPCSTR name, int kind) {
  if (!name || !*name) return nullptr;
  // A stamp is sent only while the archive itself is on disk; a stamp left in the profile after
  // the file was deleted counts as 0.
  const int stamp = SettingFileExists(name) ? LastUpdatedStamp(name) : 0;
  BYTE* packet = new BYTE[284]();
  const WORD type = PACKET_NAMED_ARCHIVE;
  memcpy(packet, &type, 2);
  packet[2] = (BYTE)serial;
  const SHORT marker = 33;
  memcpy(packet + 16, &marker, 2);
  memcpy(packet + 20, &stamp, 4);
  // The name field runs from 24 to 279 and kind follows at 280, so a name of 256 bytes fills it
  // without a terminator.
  memcpy(packet + 24, name, strnlen(name, 256));
  memcpy(packet + 280, &kind, 4);
  if (length) *length = 284;
  return packet;
}

int MakeBackupArchiveRequests(int serial, CPtrArray& packets, CShortArray& lengths, int loginType) {
  // Kind 23, "_selfExternDll.zip", holds program code and is left to a download the user starts.
  static const int kKinds[] = {27, 4, 5, 28, 24, 25, 26};
  int made = 0;
  for (int kind : kKinds) {
    SHORT length = 0;
    const CString name = GetSelfBackupZipName(kind);
    BYTE* packet = MakeBackupArchiveRequest(serial, &length, name, kind);
    if (packet) ++made;
    Append(packet, length, loginType, packets, lengths);
  }
  return made;
}

// The file starts with a 4-byte distance, and a 285-byte block follows that many bytes later with
// the stamp at its offset 20. With a distance of 1000 the block begins at 1004, the stamp lies at
// 1024 and the file needs at least 1289 bytes.
DWORD GetExternDllStamp(LPCSTR name) {
  const CString text = name ? name : "";
  if (text.GetLength() < 4 || text.Right(4).CompareNoCase(".dll") != 0) return 0;
  CFile file;
  if (!file.Open(GetSpecialPath(SF_EXTERNDLL) + text, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) return 0;
  try {
    int distance = 0;
    if (file.Read(&distance, 4) != 4 || distance <= 0) return 0;
    const ULONGLONG size = file.GetLength();
    // Summed in 64 bits, so a huge distance from a damaged file cannot wrap round and pass.
    if ((ULONGLONG)distance > size || 4ULL + distance + 285 > size) return 0;
    BYTE block[285];
    file.Seek(4 + distance, CFile::begin);
    if (file.Read(block, sizeof block) != sizeof block) return 0;
    DWORD stamp;
    memcpy(&stamp, block + 20, 4);
    return stamp;
  } catch (CException* e) {
    e->Delete();
    return 0;
  }
}

// A 20-byte header and a 272-byte body make 292. Inside the body the kind is at 0, the stamp at 8
// and the name at 16, with room for 256 bytes.
BYTE* MakeExternDllRequest(LPCSTR name, int, SHORT* length, int kind, DWORD requester) {
  if (!name || !*name) return nullptr;
  BYTE* packet = new BYTE[292]();
  const WORD type = PACKET_FUNCTION_FILE;
  memcpy(packet, &type, 2);
  memcpy(packet + 4, &requester, 4);
  const SHORT bodySize = 272;
  memcpy(packet + 16, &bodySize, 2);
  BYTE* body = packet + 20;
  const SHORT bodyKind = (SHORT)kind;
  memcpy(body, &bodyKind, 2);
  const DWORD stamp = GetExternDllStamp(name);
  memcpy(body + 8, &stamp, 4);
  memcpy(body + 16, name, strnlen(name, 256));
  if (length) *length = 292;
  return packet;
}

int MakeExternDllRequests(CPtrArray& packets, CShortArray& lengths, int loginType, int kind, int serial,
                          DWORD requester) {
  CStringArray entries;
  Host<CDataWindowHost>().GetExternDllEntries(entries);
  int made = 0;
  for (int i = 0; i < entries.GetSize(); ++i) {
    CString name = entries[i];
    const int colon = name.Find(':');
    // Only the part before the first colon is the file name: "A.dll:1" asks for "A.dll". An entry
    // that starts with a colon yields an empty name and no packet.
    if (colon >= 0) name = name.Left(colon);
    SHORT length = 0;
    BYTE* packet = MakeExternDllRequest(name, serial, &length, kind, requester);
    if (packet) ++made;
    Append(packet, length, loginType, packets, lengths);
  }
  return made;
}

int MakeLoginRequests(CQvChildFrame* frame, int serial, CPtrArray& firstPackets, CShortArray& firstLengths,
                      CPtrArray& packets, CShortArray& lengths, int mode, int loginType) {
  // This type adds nothing; the count returned is whatever the caller's first batch already held.
  if (loginType == 267) return (int)firstPackets.GetSize();
  const DWORD requester = frame ? frame->GetRequesterId() : 0;
  int length = 0;
  // The initialisation request is built in mode 1 whatever mode the caller gave.
  BYTE* init = BuildInitRequest(requester, serial, &length, 1, loginType);
  Append(init, length, loginType, packets, lengths);
  if (loginType == 258 && frame) {
    WORD infoLength = 0;
    BYTE* info = frame->BuildReportInfoRequest(serial, &infoLength);
    Append(info, infoLength, loginType, packets, lengths);
  }
  if (IsDataServerAnswer(loginType, -1)) {
    const CString setting = GetSpecialPath(SF_SETTING);
    CString news;
    ReadProfileString("ScollNew", "ScollNewFileName", news, GetAppProfilePath());
    struct File {
      CString name;
      BOOL noStamp;
    } files[] = {{news, mode}, {"Notice.cfg", TRUE}, {"clientversion.ini", mode},
                 {"sjsxxn.ini", mode}, {"condition.ini", mode}, {"SelectStockTree.ini", mode}};
    for (const File& f : files) {
      if (f.name.IsEmpty()) continue;
      BYTE* packet = FileRequest(setting + f.name, serial, f.noStamp, &length);
      // These four bytes are cleared in every mode, so this file's request differs from its
      // neighbours even in mode 0.
      if (packet && length > 24 && f.name == "clientversion.ini") memset(packet + 20, 0, 4);
      Append(packet, length, loginType, packets, lengths);
    }
    // The formula library's external DLLs are program code: they are fetched when the user asks
    // for them, not with every login.
    const CString negative = setting + "NegativeIndex.ini";
    if (GetFileAttributes(negative) != INVALID_FILE_ATTRIBUTES) {
      CStringArray keys;
      ReadProfileSectionKeys("SHOWVALUE", keys, negative);
      for (int i = 0; i < keys.GetSize(); ++i) {
        CString value;
        ReadProfileString("SHOWVALUE", keys[i], value, negative);
        // An empty value stands for the key's own name, so key "ABC" asks for "ABC.ini". These
        // files go into the first batch, unlike those above.
        if (value.IsEmpty()) value = keys[i] + ".ini";
        BYTE* packet = FileRequest(setting + value, serial, mode, &length);
        Append(packet, length, loginType, firstPackets, firstLengths);
      }
    }
  }
  // Carries nothing but its type and class bits, and leaves the first batch with at least one
  // packet.
  BYTE* plain = new BYTE[28]();
  const WORD plainType = 0x0103;
  memcpy(plain, &plainType, 2);
  Append(plain, 28, loginType, firstPackets, firstLengths);
  if (IsDataServerAnswer(loginType, -1)) {
    struct Table {
      WORD type;
      const char* key;
      const char* file;
    } tables[] = {{0x0806, "sysblock", "sysblock"}, {0x0803, "exright.dat", "default.PWR"},
                  {0x0801, "curfinance.fin", "curfinance.fin"}};
    for (const Table& t : tables) {
      // Mode 1 still sends table stamps; only mode 2 or a missing file zeroes them. Key and file
      // name can differ, as with the ex-rights table.
      const int stamp = mode == 2 || !SettingFileExists(t.file) ? 0 : LastUpdatedStamp(t.key);
      Append(TableRequest(t.type, serial, stamp), 28, loginType, packets, lengths);
    }
    MakeBackupArchiveRequests(serial, packets, lengths, loginType);
  }
  MakeStatusBarRequests(packets, lengths);
  return (int)firstPackets.GetSize();
}
