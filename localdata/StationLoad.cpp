/*
 * Counts requests and bytes in one open interval and turns it into a sample when a later event
 * finds it due. There is no timer, so a quiet stretch ends up as one long interval. NoteRequest
 * and NoteSent first let CloseDue close what is due and then add their own counts, which therefore
 * belong to the new interval. BuildReportAnswer forces the close and packs what ReportFile lays
 * out. CloseDue relies on its caller holding m_lock; the methods that take the lock must not be
 * called with it held.
 */
#include "localdata/StationLoad.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "win32/MemoryApi.h"
#include "win32/ProcessApi.h"

namespace station_load {

constexpr uint16_t kReportType = 0x0404;
// The name field ends at 36 + 256 = 292, the request size, so the one length check covers it
// whole.
constexpr size_t kRequestSize = 292, kNameAt = 36, kNameSize = 256;
constexpr size_t kLengthAt = 276, kDataAt = 280, kSampleSize = 178;
constexpr char kReportName[] = "EveryReport";

int64_t Now() { return _time64(nullptr); }

// FILETIME counts 100-nanosecond units: 15,000,000 of them are 1.5 seconds.
double Seconds(const FILETIME& t) { return (double)(((uint64_t)t.dwHighDateTime << 32) | t.dwLowDateTime) / 1e7; }

double ProcessCpuSeconds() {
  FILETIME created{}, ended{}, kernel{}, user{};
  if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user)) return 0;
  return Seconds(kernel) + Seconds(user);
}

int32_t TotalMemoryMb() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  return GlobalMemoryStatusEx(&status) ? (int32_t)(status.ullTotalPhys / (1024 * 1024)) : 0;
}

// The station process's resident memory.
int32_t UsedMemoryMb() {
  PROCESS_MEMORY_COUNTERS counters{};
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return (int32_t)(counters.WorkingSetSize / (1024 * 1024));
}

// Larger counts stay at INT32_MAX; a plain cast of 3,000,000,000 would turn negative.
int32_t Clamp32(uint64_t v) { return (int32_t)std::min<uint64_t>(v, INT32_MAX); }

void Put32(uint8_t* at, int32_t v) { memcpy(at, &v, 4); }

}  // namespace station_load


CStationLoad::CStationLoad(int sampleSeconds)
    : m_sampleSeconds(std::max(1, sampleSeconds)), m_openSince(station_load::Now()), m_cpuSeconds(station_load::ProcessCpuSeconds()) {}

void CStationLoad::CloseDue(int64_t now, int connections, bool force) {
  // Taken before the early returns, so a peak between two samples is kept.
  m_peakConnections = std::max(m_peakConnections, connections);
  const int64_t elapsed = now - m_openSince;
  if (!force && elapsed < m_sampleSeconds) return;
  // A forced close within the same second and without requests adds no sample; bytes pushed
  // meanwhile stay counted in the open interval.
  if (force && elapsed <= 0 && m_requests == 0) return;
  const double cpu = station_load::ProcessCpuSeconds();
  const int64_t span = std::max<int64_t>(1, elapsed);
  Sample s{};
  s.time = (int32_t)now;
  // Several threads can use more CPU time than the clock shows: 1.5 seconds within one second
  // would be 150, kept as 100.
  s.cpu = (int32_t)std::clamp((cpu - m_cpuSeconds) * 100.0 / (double)span, 0.0, 100.0);
  s.connections = m_peakConnections;
  s.totalMemory = station_load::TotalMemoryMb();
  s.usedMemory = station_load::UsedMemoryMb();
  s.received = station_load::Clamp32(m_received);
  s.sent = station_load::Clamp32(m_sent);
  // Whole division: 5 requests in 2 seconds give 2.
  s.requestsPerSecond = station_load::Clamp32(m_requests / (uint64_t)span);
  m_samples.push_back(s);
  while (m_samples.size() > kMaxSamples) m_samples.pop_front();
  m_openSince = now;
  m_cpuSeconds = cpu;
  m_requests = m_received = m_sent = 0;
  // Starts from the connections still live, not from 0.
  m_peakConnections = connections;
}

void CStationLoad::NoteRequest(size_t received, size_t sent, int connections) {
  std::lock_guard<std::mutex> guard(m_lock);
  CloseDue(station_load::Now(), connections, false);
  ++m_requests;
  m_received += received;
  m_sent += sent;
}

void CStationLoad::NoteSent(size_t sent, int connections) {
  std::lock_guard<std::mutex> guard(m_lock);
  CloseDue(station_load::Now(), connections, false);
  m_sent += sent;
}

bool CStationLoad::IsReportRequest(const uint8_t* part, size_t length) {
  if (!part || length < station_load::kRequestSize) return false;
  uint16_t type;
  memcpy(&type, part, 2);
  if (type != station_load::kReportType) return false;
  const char* name = (const char*)part + station_load::kNameAt;
  return std::string(name, strnlen(name, station_load::kNameSize)) == station_load::kReportName;
}

std::vector<uint8_t> CStationLoad::ReportFile() {
  std::lock_guard<std::mutex> guard(m_lock);
  std::vector<uint8_t> file(m_samples.size() * station_load::kSampleSize, 0);
  uint8_t* at = file.data();
  for (const Sample& s : m_samples) {
    // Seven values fill the first 28 bytes, the text follows at 28, and the rest of the 178 stays
    // zero.
    const int32_t values[7] = {s.time, s.cpu, s.connections, s.totalMemory, s.usedMemory, s.received, s.sent};
    memcpy(at, values, sizeof values);
    // The first text says what the numbers cannot: the request rate.
    snprintf((char*)at + 28, 50, "requests/s %d", s.requestsPerSecond);
    at += station_load::kSampleSize;
  }
  return file;
}

CStationLoad::Packet CStationLoad::BuildReportAnswer(const uint8_t* request, int connections) {
  {
    // The lock ends with this block because ReportFile takes the same mutex, which is not
    // recursive.
    std::lock_guard<std::mutex> guard(m_lock);
    CloseDue(station_load::Now(), connections, true);
  }
  const std::vector<uint8_t> file = ReportFile();
  // Two samples give 280 + 356 = 636 bytes; none gives the bare 280 with length 0.
  Packet packet(station_load::kDataAt + file.size(), 0);
  memcpy(packet.data(), request, 16);
  station_load::Put32(packet.data() + station_load::kLengthAt, (int32_t)file.size());
  if (!file.empty()) memcpy(packet.data() + station_load::kDataAt, file.data(), file.size());
  return packet;
}
