#pragma once
// Records of information browsing: the title of one item as the information server lists it, the
// record of item files (favourites, search results), the pushed information message, and the
// layout of the information answers the station sends back. Packed, little-endian.
#include "foundation/CodeInfo.h"
#include "foundation/InfoRecords.h"

#include <cstddef>
#include <cstring>

#pragma pack(push, 1)

// One information item of a list answer (0x0501 / 0x0502), copied whole: bytes not named here
// belong to the list format and are carried unchanged.
struct InfoTitle {
  BYTE byKind;            // 127: a multi-part page item
  BYTE head[2];
  int nDate;              // YYYYMMDD, 0 none
  int nTime;              // HHMMSS, 0 none
  char szTitle[64];       // zero-terminated within the field
  char szPath[80];        // the item's file as the server names it
  BYTE carried1[8];
  char author[8];         // not terminated
  char source[12];        // not terminated
  BYTE carried2[16];
  int nService;           // information column; names the read-mark file
  BYTE carried3[4];
  int nLevel;             // key into the star-level map
  int nParts[5];          // part ids; with an index number, [0] is the attachment count
  int nGrade;             // service grade, -1 none
  BYTE carried4[12];
  int nIndex;             // the item's number on the server; attachments are fetched by it
  BYTE carried5[4];
  BYTE byFormat;          // kind 127: 0 .htm page, 2 .mht page; news-text rows: body index
};
static_assert(sizeof(InfoTitle) == 256);
static_assert(offsetof(InfoTitle, szPath) == 75 && offsetof(InfoTitle, author) == 163 &&
              offsetof(InfoTitle, source) == 171 && offsetof(InfoTitle, nService) == 199 &&
              offsetof(InfoTitle, nLevel) == 207 && offsetof(InfoTitle, nParts) == 211 &&
              offsetof(InfoTitle, nGrade) == 231 && offsetof(InfoTitle, nIndex) == 247);
static_assert(sizeof(InfoTitle) == sizeof(InfoItem));

// One item of an item file ("最近收藏.fav", search results): the file is these records, no header.
struct InfoFileRecord {
  InfoTitle title;
  CodeInfo code;          // the stock the item was shown for; zeros when none
  char szLink[256];       // the four source strings joined with ";", zero-padded
};
static_assert(sizeof(InfoFileRecord) == 520);
static_assert(sizeof(InfoFileRecord) == sizeof(InfoItemRecord));

// A pushed information message (answer 0x0906), first 340 bytes; the rest is carried.
struct InfoPromptRecord {
  WORD wType;             // 0x0906
  BYTE carried1[14];
  int nPosition;          // the item's place in its list: the browser preselects it
  char szPath[75];        // zero-terminated; its file title names the column
  char szTitle[64];       // may start with a header in square brackets
  BYTE carried2[181];
};
static_assert(sizeof(InfoPromptRecord) == 340);
static_assert(offsetof(InfoPromptRecord, szPath) == 20 && offsetof(InfoPromptRecord, szTitle) == 95);

// Attachment trailer of an item body: one per attachment, after the text.
struct InfoAttachRecord {
  char szName[80];        // file name, zero-terminated
  BYTE reserved[2];
};
static_assert(sizeof(InfoAttachRecord) == 82);

#pragma pack(pop)

// Information answers echo the 420-byte request; the body length sits at 416, the body follows.
// The request's link comes back at 32 (128 bytes).
enum : int { INFO_ANSWER_LINK_AT = 32, INFO_ANSWER_LENGTH_AT = 416, INFO_ANSWER_BODY_AT = 420 };
// What the browser takes from one answer body at most; a larger claim is refused.
constexpr int INFO_MAX_BODY = 16 * 1024 * 1024;
// Attachments an item may name; more are ignored.
constexpr int INFO_MAX_ATTACHMENTS = 64;

// Request and answer types of the information station.
enum : WORD {
  INFO_SECRET_LIST = 0x0501,  // list of "secrettree.ini" columns
  INFO_LIST = 0x0502,         // list of a column
  INFO_TEXT = 0x0503,         // an item's text (with its attachment trailer)
  INFO_USER_TEXT = 0x0504,
  INFO_ATTACHMENT = 0x0507,   // an attachment or page part; the body is the file
  INFO_PUSH_PROMPT = 0x0906,  // pushed message
};

// The whole answer body, or null when the answer is shorter than its claimed body.
inline const BYTE* InfoAnswerBody(const BYTE* answer, int received, int* bodyLength) {
  *bodyLength = 0;
  if (!answer || received < INFO_ANSWER_BODY_AT) return nullptr;
  int length = 0;
  memcpy(&length, answer + INFO_ANSWER_LENGTH_AT, sizeof length);
  if (length < 0 || length > INFO_MAX_BODY || length > received - INFO_ANSWER_BODY_AT) return nullptr;
  *bodyLength = length;
  return answer + INFO_ANSWER_BODY_AT;
}
