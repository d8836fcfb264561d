#pragma once
// Folding of answers that wait for the UI thread: a newer answer to the same request (same type,
// serial and requester) takes the place of an older one still queued, so a flood of pushes costs
// the UI one answer per request however fast it comes, and no stock loses its newest state.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace companions {

// Folds `newer` into `older` (both whole answer packets; the result takes the newer one's place in
// the queue) and returns true, or returns false and leaves `older` as it was when the two are not
// of one request or their records cannot be told apart. Quote answers and pushes keep the older
// records of stocks the newer one lacks, ahead of the newer records, but not of stocks in
// `between` (the codes of answers queued between the two, which are newer than the older ones); a
// ranked page is replaced whole, and only when nothing lies between.
bool FoldAnswer(std::vector<uint8_t>& older, const std::vector<uint8_t>& newer, const std::set<std::string>& between,
                bool anythingBetween);
// Adds the 8-byte market-and-code keys of an answer's records to `codes`; false when the answer's
// records cannot be told apart (a kind not folded, or records of uneven length).
bool AnswerCodes(const std::vector<uint8_t>& answer, std::set<std::string>* codes);
// An answer that carries the whole state its requester shows (a ranked page, the status strip's
// index quotes): a newer one to the same request makes an older one still queued worthless.
bool IsWholeStateAnswer(const std::vector<uint8_t>& answer);
// A quote answer or push of the same request as `older` that carries the same stocks in the same
// places: its records are the newer state of every stock of the older one.
bool IsNewerStateOfSameStocks(const std::vector<uint8_t>& older, const std::vector<uint8_t>& newer);
// Quotes (0x0201) or pushed quotes (0x0A01).
bool IsQuoteAnswer(const std::vector<uint8_t>& answer);
// Type, serial and requester of two answers are the same.
bool IsSameRequest(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);
// The bytes can be an answer: a request head and a type word of the answers' range.
bool CanBeAnswer(const uint8_t* data, size_t size);

}  // namespace companions

namespace companions {

// The transport's bounds on what waits for the UI thread: the reader stops reading while more
// than `queueBytes` are queued, and drops the connection when the UI has taken none of it for
// `stallMs` (real time: the UI thread's own clock may stand still in it).
struct TransportLimits {
  size_t queueBytes = 8u << 20;
  int stallMs = 30000;
  // Missed probes end a connection only when this much real time has passed as well.
  int heartbeatFloorMs = 2000;
  // Folding and one wake-up per batch; off, the transport behaves as it did before them (one
  // message per notice, every notice kept), which the flood benchmark measures beside them.
  bool fold = true;
  bool batch = true;
  // Waiting keyboard or mouse input goes before the next notice, not only before the next batch.
  bool inputFirst = true;
  // Answers are coalesced per receiver: the newest answer to a request replaces an older one still
  // queued whatever other answers lie between, when it carries the whole state the older one did
  // (a ranked page, the index quotes, the quotes of the same stocks).
  bool perReceiver = true;
  // A data frame that can be no answer (shorter than a request head, a type word outside the
  // answers') is refused on the reader's thread and only counted, never handed to the UI thread.
  bool refuseOnReader = true;
};
void SetTransportLimits(const TransportLimits& limits);
TransportLimits GetTransportLimits();
// The bytes queued for the UI thread now, and the most ever queued, over every connection.
size_t TransportQueuedBytes();
size_t TransportQueuedPeak();
// The data frames refused on the readers' threads since the process started.
size_t TransportRefusedFrames();
// The data frames the readers received, and the data answers handed to the program, since the
// process started (what folding saved is the difference).
size_t TransportReceivedFrames();
size_t TransportDeliveredAnswers();

}  // namespace companions
