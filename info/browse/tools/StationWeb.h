#pragma once
// What the information station serves beside its information requests: the experts' question
// service over HTTP on the loopback (questions kept, each answered after a set delay), the
// ticker's pushes (the notice list, the ticker file) and live commentary, and published items.
#include "companions/QuoteServer/LoopbackHttp.h"
#include "companions/QuoteServer/QuoteServer.h"

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

class CStationWeb {
 public:
  using Packet = companions::QuoteServer::Packet;
  // Questions kept at most; older ones are dropped.
  static constexpr size_t kMaxQuestions = 1000;

  // Starts the question service on `port` (0: a free one); its port, 0 when it cannot listen.
  int StartExpert(int port, int answerDelayMs);
  void Stop() { m_http.Stop(); }
  int ExpertPort() const { return m_http.Port(); }

  // A posted form of the question service; the reply text.
  std::string TakeQuestion(const std::string& form);
  // The answer list: one line per question answered by now, newest first, joined by "<br>".
  std::string AnswerList();

  // Answers of the publishing packets (0x0C06 publish, 0x0C08 state change); empty for others.
  std::vector<Packet> Answer(const Packet& request);
  size_t PublishedCount() const;
  std::string LastPublishedTitle() const;

  // The notice list of the news column as the ticker takes it (requester 1282), the live
  // commentary of a column, and the ticker file (only an empty user file takes it).
  static Packet BuildTickerPush();
  static Packet BuildCommentaryPush(int column, const std::vector<std::string>& texts);
  static Packet BuildTickerFilePush(const std::string& fileName, const std::string& text);

 private:
  struct Question {
    int id;
    std::string name, code, question;
    std::chrono::steady_clock::time_point asked;
  };
  companions::LoopbackHttp m_http;
  mutable std::mutex m_lock;
  std::vector<Question> m_questions;
  int m_nextId = 1;
  int m_delayMs = 0;
  std::vector<std::string> m_published;
};

// Decodes a form value (%XX and "+").
std::string DecodeFormValue(const std::string& text);
