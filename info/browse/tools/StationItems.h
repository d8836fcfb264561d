#pragma once
// Items published to the information station: what the publishing and maintenance windows send
// (0x0C06 publish, 0x0C08 state change) is kept per category with its attachments, listed to
// them with every state (list 0x0502 through "ServiceTree.ini"), and listed to the information
// browser once reviewed (the same category path through "InfoTree.ini"); item texts 0x0503 and
// attachments 0x0507 are served from what was published. The text requests 0x0C0A of the
// maintenance window ("Action=getservicedetail", "getoperator", "getdepartment") are answered
// from the station's own small tables. Everything from the wire is bounded before use.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class CStationItems {
 public:
  using Packet = std::vector<uint8_t>;
  static constexpr size_t kMaxItems = 500;
  static constexpr uint32_t kMaxAttachment = 8u * 1024 * 1024;
  static constexpr uint32_t kMaxBody = 4u * 1024 * 1024;
  // The first id the station gives a published item.
  static constexpr int kFirstId = 1001;

  struct Category {
    int id;
    const char* name;
  };
  // The categories the station files items under ("[name]" or "[id]" at the start of a title).
  static const std::vector<Category>& Categories();
  // The category of a title text; the first category when it names none.
  static int CategoryOfTitle(const std::string& title);

  // Answers for the packets of this store; empty for a packet it does not take.
  std::vector<Packet> Answer(const Packet& request);

  struct Item {
    std::vector<uint8_t> title;  // 256 bytes, as the station lists it
    int category = 0;
    std::string body;            // text, CR LF, the attachment table
    std::vector<std::string> attachments;
  };
  std::vector<Item> Snapshot() const;
  size_t Count() const;

 private:
  Packet Publish(const Packet& request, uint32_t length);
  Packet ChangeState(const Packet& request, uint32_t length);
  Packet ListAnswer(const Packet& request, int category, bool reviewSide);
  Packet TextAnswer(const Packet& request);
  std::vector<Packet> ServeFile(const Packet& request);
  // 0 when the path is not one of the station's categories.
  static int CategoryOfListPath(const std::string& path);

  mutable std::mutex m_lock;
  std::vector<Item> m_items;
  int m_nextId = kFirstId;
};

// The value of a "key=value" field of a text; empty when missing.
std::string StationTextField(const std::string& text, const std::string& key);
