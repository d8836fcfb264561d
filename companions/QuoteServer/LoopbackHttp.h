#pragma once
// A small HTTP server on the loopback for the stations: GET requests (and, with a form handler,
// POST requests whose body is at most 64 KB), one at a time, each answered from its path and closed.
#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace companions {

class LoopbackHttp {
 public:
  // The body for a path; *status 200, 302 (to "/"), 404 or 400.
  using Handler = std::function<std::string(const std::string& path, int* status)>;
  // The body for a posted form at a path.
  using FormHandler = std::function<std::string(const std::string& path, const std::string& body, int* status)>;
  LoopbackHttp() = default;
  ~LoopbackHttp() { Stop(); }
  LoopbackHttp(const LoopbackHttp&) = delete;
  LoopbackHttp& operator=(const LoopbackHttp&) = delete;

  // Listens on 127.0.0.1:port (0: a free one); false when it cannot.
  bool Start(int port, Handler handler);
  void Stop();
  // Set before Start.
  void SetFormHandler(FormHandler handler) { m_formHandler = std::move(handler); }
  // How long the servers of this process wait for a whole request (2000 ms unless set): a
  // station's tests of slow and endless clients set it shorter so they do not wait out seconds.
  static void SetRequestWindow(int ms);
  int Port() const { return m_port; }

 private:
  void Serve();

  Handler m_handler;
  FormHandler m_formHandler;
  int m_listen = -1;
  int m_port = 0;
  std::atomic<bool> m_stopping{false};
  std::thread m_thread;
};

}  // namespace companions
