#pragma once
// A small quote server for tests: listens on a free loopback port, speaks the transport's
// framing, answers each login with a login answer of the class's type, sends its initial
// packets and answers requests. It can be told to refuse, stall or close, and to send any
// bytes at all, so tests can bring the connection code to its failure paths.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace companions {

class QuoteServer {
public:
  using Packet = std::vector<uint8_t>;
  // Answers to one request, each sent as a data frame; none for an empty result.
  using Handler = std::function<std::vector<Packet>(const Packet& request)>;
  // The same, told which connection asked (ids from 1, never reused while the server runs).
  using SessionHandler = std::function<std::vector<Packet>(int connection, const Packet& request)>;

  enum class LoginMode {
    Answer,       // login answer, then the initial packets
    Refuse,       // refusal with a text
    RefuseFinal,  // refusal the client should not retry
    Stall,        // accept and say nothing
    Close,        // close at once
  };

  // How the server misbehaves towards logged-in connections, so tests (and the quote station's
  // --hostile option) can bring a client to every defence it has.
  enum class Hostility {
    None,
    Garbage,    // bytes that are no frame in place of each answer
    Mutate,     // each answer with a few of its bytes changed
    Cut,        // each answer cut short, sent as a whole frame of fewer bytes
    Oversize,   // a frame head that claims more than any body may hold
    Overcount,  // answers whose record count runs far past their bytes
    Unasked,    // answers of other types and requesters, nobody asked for
    Flood,      // each answer sent again and again (the flood count), without pause
    Slow,       // one byte at a time, a pause between bytes: a frame that never completes
    Reset,      // the connection reset right after the login
    Silence,    // no answers and no probe answers
  };
  static const char* HostilityName(Hostility mode);
  // False for a name no mode has.
  static bool ParseHostility(const char* name, Hostility* mode);

  struct LoginRecord {
    int loginType = 0;
    int option = 0;
    std::string user;
    std::string password;
    Packet loginData;
  };

  QuoteServer();
  ~QuoteServer();

  // Listens on 127.0.0.1 at the port (0: a free one); returns the port, 0 on failure.
  int Start(int port = 0);
  void Stop();
  int Port() const { return m_port; }

  void SetLoginMode(LoginMode mode);
  void SetRefusalText(const std::string& gbkText);
  // The answer to a login of that type (replacing an earlier one); by default a 24-byte answer
  // whose identity is the port.
  void SetLoginAnswer(int loginType, Packet answer);
  void AddInitialPacket(Packet packet);
  // By default a request is answered by its own 16-byte head followed by an int32 0.
  void SetRequestHandler(Handler handler);
  // Takes the place of the request handler while set.
  void SetSessionHandler(SessionHandler handler);
  // Frames whose body is longer close the connection (requests are small; default 4 MB).
  void SetMaxRequestBody(uint32_t bytes);
  // Connections beyond the limit are closed as they come (default 64).
  void SetMaxConnections(int count);
  // Drops (or does not answer) every request while on.
  void SetSilent(bool silent);
  // The misbehaviour from now on (None: a good server again); `seed` drives its random bytes.
  void SetHostility(Hostility mode, uint32_t seed = 1);
  // Copies of each answer in the Flood mode, and the pause between bytes in the Slow mode.
  void SetFloodCount(int copies);
  void SetSlowPauseMs(int ms);

  // Closes every live connection from the server's side.
  void DropConnections();
  // One data frame with the packet to every logged-in connection.
  void SendToAll(const Packet& packet);
  // Bytes as they stand, frame head included, to every logged-in connection.
  void SendRawToAll(const Packet& bytes);
  void SendStatusToAll(const std::string& gbkText);
  // One data frame to one connection; false when it is gone or not logged in.
  bool SendTo(int connection, const Packet& packet);
  // Ids of the connections that are logged in now.
  std::vector<int> LoggedInConnections() const;

  // Builds the default login answer {type, identity, kind, flags, config -1, no message}.
  static Packet LoginAnswer(int loginType, int identity, uint16_t flags = 0);

  int LiveConnections() const;
  std::vector<LoginRecord> Logins() const;  // the latest ones (a long run keeps the last few thousand, within 16 MB)
  size_t LoginCount() const { return m_loginCount; }  // every login received since the start
  std::vector<Packet> Requests() const;  // the latest ones, as many and as large as Logins
  int Probes() const { return m_probes; }

private:
  struct Client;
  void AcceptLoop();
  void ReapClosed();
  void Serve(std::shared_ptr<Client> client);
  // The answers as the current hostility sends them; false when the connection is to end.
  bool SendAnswers(Client& client, const std::vector<Packet>& answers);
  uint32_t NextRandom();
  Packet AnswerFor(int loginType) const;

  int m_listen = -1;
  int m_port = 0;
  std::thread m_acceptor;
  std::atomic<bool> m_stopping{false};
  std::atomic<int> m_probes{0};
  mutable std::mutex m_lock;
  std::vector<std::shared_ptr<Client>> m_clients;
  LoginMode m_mode = LoginMode::Answer;
  std::string m_refusal;
  std::vector<std::pair<int, Packet>> m_answers;
  std::vector<Packet> m_initial;
  Handler m_handler;
  SessionHandler m_session;
  uint32_t m_maxBody = 4u << 20;
  int m_maxConnections = 64;
  int m_nextId = 1;
  bool m_silent = false;
  Hostility m_hostility = Hostility::None;
  uint32_t m_random = 1;
  int m_floodCount = 100;
  int m_slowPauseMs = 1000;
  std::vector<LoginRecord> m_logins;
  size_t m_loginBytes = 0;
  size_t m_requestBytes = 0;
  std::atomic<size_t> m_loginCount{0};
  std::vector<Packet> m_requests;
};

}  // namespace companions
