#pragma once
// "用户反馈": a suggestion, an opinion or a fault report typed by the user and sent to the quote
// server as one feedback request. The dialog stays open for the next text until it is closed.
#include <cstdint>
#include <vector>

#include "foundation/CodeInfo.h"
#include "uikit/TevBaseDialog.h"

enum : UINT {
  IDD_ADVANCE = 1244,
  IDC_ADVANCE_SUGGESTION = 1000,  // 1000-1003 the kind of feedback
  IDC_ADVANCE_CONTENT = 1004,
  IDC_ADVANCE_CLEAR = 1008,
};
constexpr WORD PACKET_FEEDBACK = 0x0C14;

#pragma pack(push, 1)
// The head of the feedback request the quote server takes; the text follows in 8-byte units.
struct FeedbackRequest {
  WORD type = PACKET_FEEDBACK;
  BYTE serial = 0;
  BYTE flags = 0;
  int32_t textLength = 0;  // in the requester field: the text's bytes, terminating zero included
  CodeInfo code = {};      // no stock
  int16_t units = 0;       // 8-byte units the text fills
  int16_t reserved = 0;
};
#pragma pack(pop)
static_assert(sizeof(FeedbackRequest) == 20, "feedback request head");

// The feedback request: the request head with the text's length (terminating zero included) in
// the requester field, a count of 8-byte units at 16, then the text padded with zeros to the
// units. The whole packet; empty for a length of 0 or less.
std::vector<BYTE> BuildFeedbackRequest(WORD type, const char* text, int length);

class CAdvance : public CTevBaseDialog {
 public:
  explicit CAdvance(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  // Sends the typed text; the dialog stays open.
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  // The feedback text as sent: version, kind, time, content and the closing blank lines.
  CString BuildFeedbackText(const CString& content, const SYSTEMTIME& now) const;
  // Sends the request through the active page frame; the bytes the link took, 0 when none.
  static int SendAdvance(WORD type, const char* text, int length);

  // One line naming the running build, set by the opener.
  CString m_version;
};
