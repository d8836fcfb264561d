#pragma once
// Wire and file records of the server load report.
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// The report file request (type 0x0404): the data server sends back the named file whole.
struct ServerReportRequest {
  uint16_t wType;       // 0x0404
  uint8_t bySerial;
  uint8_t byFlags;
  uint32_t dwRequester;  // the asking window; the answer echoes it
  uint8_t code[8];
  uint16_t wBodyLength;  // 272
  uint16_t wReserved;
  int16_t nKind;         // 1: the named file whole
  uint8_t reserved[14];
  char szFileName[256];
};
static_assert(sizeof(ServerReportRequest) == 292, "report request");

// One sampling moment of "EveryReport" and of the merged statistics files.
struct ServerSample {
  int32_t time;         // seconds since 1970 (UTC)
  int32_t cpu;          // percent
  int32_t connections;
  int32_t totalMemory;  // megabytes
  int32_t usedMemory;   // megabytes
  int32_t received;     // bytes during the sample's interval
  int32_t sent;         // bytes during the sample's interval
  char text1[50];       // carried unchanged
  char text2[100];
};
static_assert(sizeof(ServerSample) == 178, "server sample");

// The head of the report answer; the file's bytes follow it. Only the type, the requester and the
// length are read.
struct ServerReportAnswer {
  uint16_t wType;        // 0x0404
  uint8_t bySerial;
  uint8_t byFlags;
  uint32_t dwRequester;  // the asking window, echoed
  uint8_t unread[268];
  int32_t nFileLength;   // the report file's length; 0 or less: no report
};
static_assert(sizeof(ServerReportAnswer) == 280, "report answer head");

#pragma pack(pop)

constexpr uint16_t PACKET_SERVER_REPORT = 0x0404;
constexpr int SERVER_REPORT_LENGTH_AT = offsetof(ServerReportAnswer, nFileLength);
constexpr int SERVER_REPORT_DATA_AT = sizeof(ServerReportAnswer);  // the file's bytes
