#pragma once
// The publishing side's packets (publish 0x0C06, state change 0x0C08) and the layout of an item's
// body: the HTML text, the byline stamps at its end and the table of attachment names after it.
#include "info/browse/Records.h"
#include "mfc/Afx.h"

#include <vector>

// Packet types of the publishing side.
enum : WORD { INFO_PACKET_PUBLISH = 0x0C06, INFO_PACKET_STATE = 0x0C08, INFO_PACKET_TEXT_ANSWER = 0x0C0A };

// Offsets of the title record's fields the publishing side reads or writes (the browser names the
// same bytes after its own use of them).
enum : int {
  TITLE_ITEM_ID_AT = 199, TITLE_STATE_AT = 203, TITLE_LEVEL_AT = 207, TITLE_SLOTS_AT = 211,
  TITLE_DEPARTMENT_AT = 231, TITLE_AUTHOR_AT = 235, TITLE_REVIEWER_AT = 243, TITLE_COUNT_IN_SLOT_AT = 247,
  TITLE_PART_MARKER_AT = 255
};
// Item state bits.
enum : int { INFO_STATE_REVIEWED = 1, INFO_STATE_DELETED = 2, INFO_STATE_VOIDED = 4, INFO_STATE_RETURNED = 8 };
constexpr int INFO_LEVEL_MASK = 0x0F800000;
constexpr int INFO_MAX_SLOTS = 5;

int GetTitleInt(const InfoTitle& title, int offset);
void SetTitleInt(InfoTitle& title, int offset, int value);
// The author (flag 0) or reviewer (flag 1) id.
int GetTitlePerson(const InfoTitle& title, int flag);
void SetTitlePerson(InfoTitle& title, int flag, int id);

#pragma pack(push, 1)
// Head in front of every publishing packet: the body length stands where requests keep the requester.
struct InfoPacketHead {
  WORD wType;
  BYTE zero[2];
  DWORD dwLength;
  BYTE zero2[8];
  WORD wMarker;  // 0xFFFF
  BYTE zero3[2];
};
static_assert(sizeof(InfoPacketHead) == 20);

// A byline at the end of an item's text.
struct InfoStamp {
  BYTE magic[9];
  BYTE kind;       // 1 author's byline, 2 second byline, 255 blank
  char text1[20];  // role, blank-padded
  char text2[40];  // name, blank-padded
  InfoStamp() { Reset(); }
  void Reset();
  void Set(int kind, LPCSTR first, LPCSTR second);
  CString ToText() const;
};
static_assert(sizeof(InfoStamp) == 70);

// The fixed part of the publish request's body; the item body, the attachments' data and a zero follow.
struct InfoPublishRequest {
  int nZero;
  InfoTitle title;
  int nBodyLength;  // text + CR LF + 82 per attachment
  DWORD dwSizes[5];
};
static_assert(sizeof(InfoPublishRequest) == 284);

// Body of the state-change request.
struct InfoStateRequest {
  int nOperation;
  int nPosition;
  InfoTitle title;
};
static_assert(sizeof(InfoStateRequest) == 264);
#pragma pack(pop)

BOOL IsInfoStamp(const void* record);

// One attachment in memory: the head fields, then the data.
struct InfoAttachment {
  DWORD dwSize = 0;   // 0 until downloaded
  DWORD dwId = 0;
  BYTE byFlags = 0;   // bit 7: listed, not downloaded; bits 0-6: slot 1-5 (0 added by the user)
  char szName[81] = {};  // 80 characters at most, always terminated here
  std::vector<BYTE> data;
  BOOL IsDownloaded() const { return !(byFlags & 0x80) && dwSize != 0; }
};
constexpr BYTE INFO_ATTACH_PENDING = 0x80;

// One row of the item lists: the item id, an owned copy of its title, its place in the list answer.
struct InfoListEntry {
  int nId = -1;
  InfoTitle* pTitle = nullptr;
  int nPosition = -1;
  InfoListEntry() = default;
  InfoListEntry(const InfoListEntry&) = delete;
  InfoListEntry& operator=(const InfoListEntry&) = delete;
  ~InfoListEntry() { Clear(); }
  void Clear();
  void Assign(const InfoListEntry& other);
};

// The whole packet (head, body, zero padding to 8 bytes); empty for a missing body.
std::vector<BYTE> BuildInfoPacket(WORD type, const void* body, int length);
// Several requests as one bundle (0x8FFE): the count at 16, the lengths from 18, then the parts;
// empty when there are none.
std::vector<BYTE> BuildInfoBundle(const std::vector<std::vector<BYTE>>& parts);
// Sends it on the information connection of the active page frame.
void SendInfoPacket(WORD type, const void* body, int length);
void SendInfoStateChange(const void* record, int position, int operation);

// Attachment count of a title: the first slot when the field at 247 is set, else the parts.
int CountTitleAttachments(const InfoTitle& title);
// Splits a body into text, attachment records and stamps; 0 for no data.
int ParseInfoBody(const InfoTitle* item, const void* data, int length, CString& text,
                  std::vector<InfoAttachment*>* attachments, InfoStamp* byline, InfoStamp* secondStamp);
void FreeInfoAttachments(std::vector<InfoAttachment*>& attachments);

CString FormatInfoTitle(const InfoTitle& title);
// The highest star level bit present; 0 for none.
int GetInfoLevelMask(int levelBits);
CString ReviewStateText(int state);
CString VoidStateText(int state);
CString ReturnStateText(int state);
// 1 when a program is registered to open files of that name or extension.
int OpenWithAssociatedProgram(CString nameOrExtension);

// The publish request body: zero, the title, the body length, the sizes, text CR LF, the
// attachment names, their data, a final zero. At most five attachments, all downloaded.
std::vector<BYTE> BuildPublishRequest(const InfoTitle& title, const CString& text,
                                      const std::vector<const InfoAttachment*>& attachments);
