#pragma once
// The quote station's own load, measured while it runs: requests and bytes per interval, its
// connections, its process's CPU use and memory. It answers the load-report file request (0x0404,
// "EveryReport") with these samples, 178 bytes each, as a data server keeps its report.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

class CStationLoad {
 public:
  using Packet = std::vector<uint8_t>;

  // The samples kept: the last hour at one a second.
  static constexpr size_t kMaxSamples = 3600;

  explicit CStationLoad(int sampleSeconds = 1);

  // One request of `received` bytes answered with `sent` bytes; `connections` live now.
  void NoteRequest(size_t received, size_t sent, int connections);
  // Bytes pushed unasked.
  void NoteSent(size_t sent, int connections);

  // Whether a request part is the load-report request; its answer, the open interval closed first.
  static bool IsReportRequest(const uint8_t* part, size_t length);
  Packet BuildReportAnswer(const uint8_t* request, int connections);

  // The samples as the report file holds them (for tests and the answer).
  std::vector<uint8_t> ReportFile();

 private:
  struct Sample {
    int32_t time, cpu, connections, totalMemory, usedMemory, received, sent;
    int32_t requestsPerSecond;
  };
  // With the lock held: closes the open interval when a sample is due (or always when forced).
  void CloseDue(int64_t now, int connections, bool force);

  std::mutex m_lock;
  const int m_sampleSeconds;
  int64_t m_openSince;
  uint64_t m_requests = 0, m_received = 0, m_sent = 0;
  int m_peakConnections = 0;
  double m_cpuSeconds;  // process CPU time at the open interval's start
  std::deque<Sample> m_samples;
};
