#pragma once
// Records of the server connections: connection parameters, server and proxy records of
// "Communication.ini", the site-common record, login answers and the notices the transport
// delivers. Packet heads shared with the market tables are in Records.h.
#include "companions/RecvSend/CommNotice.h"
#include "companions/RecvSend/PacketTypes.h"
#include "market/Records.h"

// Connection classes: one connection per class.
enum CommClass {
  COMM_CLASS_QUOTES = 1,
  COMM_CLASS_FUTURES = 2,
  COMM_CLASS_INFO = 3,
  COMM_CLASS_FOREX = 4,
  COMM_CLASS_HONGKONG = 5,
  COMM_CLASS_OUTER = 6,
  COMM_CLASS_TRADING = 7,
};

// Login answer types, one per connection class.
enum LoginAnswerType {
  LOGIN_QUOTES = 258,
  LOGIN_HONGKONG = 263,
  LOGIN_FUTURES = 264,
  LOGIN_FOREX = 265,
  LOGIN_OUTER = 266,
  LOGIN_INFO = 267,
};

// Events of a CommNotice.
enum CommEvent {
  COMM_EVENT_CONNECTING = 1,
  COMM_EVENT_FAILED = 2,
  COMM_EVENT_LOGGEDIN = 4,
  COMM_EVENT_CLOSED = 8,
  COMM_EVENT_CLOSEPAGE = 16,
  COMM_EVENT_DATA = 32,
  COMM_EVENT_STATUS = 256,
  COMM_EVENT_PUMP = 512,
  COMM_EVENT_1024 = 1024,
};
enum { COMM_STAGE_PARTIAL = 1, COMM_STAGE_COMPLETE = 4 };

#pragma pack(push, 1)

// What the transport reads to connect one link; also the first 828 bytes of a server record.
struct ConnectParams {
  char szName[128];       // server name, shown as "%s:" before progress texts
  BYTE reserved128[64];
  BYTE byLoginOption;
  char szUserId[64];
  char szPassword[64];
  BYTE reserved321[17];
  WORD wPort;
  WORD wOptions;          // 8 at creation
  DWORD dwWindow;         // window that receives the notices
  DWORD dwHandleSlot;     // id of the link's handle field (the transport stores the handle there)
  BYTE reserved350[2];
  WORD wSaveMark;         // 100: save this server's record on its first login or data notice
  int nLoginType;         // login answer type of the link's class
  char szAddress[128];
  WORD wIdentity;         // server identity of the last login answer
  BYTE reserved488[2];
  WORD wLoginLength;      // login data handed over at connect time
  DWORD dwLoginData;      // id of those bytes
  BYTE transport[332];    // belongs to the transport
};
static_assert(sizeof(ConnectParams) == 828);
static_assert(offsetof(ConnectParams, byLoginOption) == 192);
static_assert(offsetof(ConnectParams, szPassword) == 257);
static_assert(offsetof(ConnectParams, wPort) == 338);
static_assert(offsetof(ConnectParams, dwWindow) == 342);
static_assert(offsetof(ConnectParams, dwHandleSlot) == 346);
static_assert(offsetof(ConnectParams, wSaveMark) == 352);
static_assert(offsetof(ConnectParams, nLoginType) == 354);
static_assert(offsetof(ConnectParams, szAddress) == 358);
static_assert(offsetof(ConnectParams, wIdentity) == 486);
static_assert(offsetof(ConnectParams, wLoginLength) == 490);
static_assert(offsetof(ConnectParams, dwLoginData) == 492);

// One server of "Communication.ini", [name] name = two-letter text of these bytes.
struct ServerRecord {
  ConnectParams params;   // its name begins with the class word of the class it serves
  BYTE spare[2];
};
static_assert(sizeof(ServerRecord) == 830);

// A proxy, or an explicitly given server, of "Communication.ini" (sections "代理...").
struct ProxyEntry {
  BYTE head[6];
  char szUserId[64];
  char szPassword[64];
  WORD wPort;
  char szAddress[128];
};
static_assert(sizeof(ProxyEntry) == 264);
static_assert(offsetof(ProxyEntry, wPort) == 134);

// [站点公共信息] "站点公共信息": current servers and switches shared by every connection.
struct SiteCommonRecord {
  char szServer[6][128];  // current server of classes 1..6
  BYTE byAutoConnect;     // 768
  BYTE bySharedLogin;     // 769
  BYTE byRandomServer[6]; // 770: first attempt picks a random server of the class
  BYTE byDataServer[6];   // 776: their sum is the class serving downloads
  BYTE reserved782;
  BYTE byExplicitServer;  // 783: a connection was pointed at a given server entry
  BYTE oldBlock[284];     // 784: old settings (texts from 915, values from 1060)
  char szSharedUser[64];  // 1068
  char szSharedPassword[64];  // 1132
  BYTE bySharedLoginOption;   // 1196
  BYTE reserved1197[6];
  BYTE byClass7Random;    // 1203
  BYTE reserved1204[6];
  int nMigrated;          // 1210: 0 until the old block was copied
  BYTE settings[256];     // 1214
  int nSettingValues[2];  // 1470
  char szClass7Server[128];   // 1478
};
static_assert(sizeof(SiteCommonRecord) == 1606);
static_assert(offsetof(SiteCommonRecord, byDataServer) == 776);
static_assert(offsetof(SiteCommonRecord, szSharedUser) == 1068);
static_assert(offsetof(SiteCommonRecord, szSharedPassword) == 1132);
static_assert(offsetof(SiteCommonRecord, bySharedLoginOption) == 1196);
static_assert(offsetof(SiteCommonRecord, byClass7Random) == 1203);
static_assert(offsetof(SiteCommonRecord, nMigrated) == 1210);
static_assert(offsetof(SiteCommonRecord, szClass7Server) == 1478);

// Head of a login answer; the message text follows.
struct LoginAnswerHead {
  WORD wType;
  BYTE bySerial;
  signed char chHKDelay;  // tens of units, Hong Kong only
  int nIdentity;
  WORD wLoginKind;        // 258: the quotes login
  WORD wLoginFlags;
  BYTE reserved12[4];
  SHORT nConfig;          // 0 or more: configuration follows; negative: show the message
  BYTE reserved18[2];
  int nMessageLength;
};
static_assert(sizeof(LoginAnswerHead) == 24);

// Login flags: which classes the server also serves, and two handling bits.
enum : WORD {
  LOGIN_FLAG_CLASS1 = 0x01,
  LOGIN_FLAG_CLASS5 = 0x02,
  LOGIN_FLAG_CLASS6 = 0x04,
  LOGIN_FLAG_CLASS2 = 0x08,
  LOGIN_FLAG_CLASS4 = 0x10,
  LOGIN_FLAG_DONE = 0x20,
  LOGIN_FLAG_HKDELAY = 0x80,
};

#pragma pack(pop)
