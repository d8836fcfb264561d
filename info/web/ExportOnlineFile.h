#pragma once
// The expert question record, the day's question file "ExportOnline.dat", the reading of answer
// list lines and the export of answered questions into the information favourites.
#include "mfc/Afx.h"

#include <atomic>

// Answer text of a question not answered yet.
#define EXPERT_UNANSWERED "答:未回答"
// Lengths a question's texts may have when they come from outside (the service's answer list).
constexpr int EXPERT_MAX_NAME = 64;
constexpr int EXPERT_MAX_TEXT = 4096;

class CExpertQuestion {
 public:
  CExpertQuestion() { Reset(); }
  void Reset();
  BOOL IsValid() const;
  CString FormatQuestionKey() const;
  CString FormatAnswerText() const;
  // The form the sender posts: every value URL-encoded (GBK bytes as %XX), so that "&" or "="
  // in a question cannot rewrite the form's fields.
  CString FormatPostBody() const;
  void ParseAnswerLine(const CString& line);
  // 0 unknown today, 1 asked and unanswered, 2 answered.
  int GetAnswerState() const;
  int SetQuestion(LPCSTR name, LPCSTR code, LPCSTR question);
  void Save() const;
  CString FormatPair(BOOL html, LPCSTR userName) const;
  // The day's questions and answers (new[]; the caller frees), or null when there are none.
  static char* LoadHistoryText(int* length, int* date);
  // Saves every valid line and appends the answered pairs of `userName` to the favourites;
  // -1 nothing to export, -2 a file could not be opened, 1 the item file was made now, else 0.
  static int ExportAnswers(const CStringArray* lines, void* record520, LPCSTR userName);
  static CString QuestionFilePath();

  HWND m_hOwner = nullptr;
  // The running marker in the shared record: -1 while a sender works on it.
  std::atomic<int> m_nId{0};
  CString m_strName, m_strCode, m_strQuestion, m_strExpert, m_strAnswer;
  int m_nDate = 0;
};

// Percent-encodes the bytes of a form value (letters, digits and "-_.*" stay, a blank becomes "+").
CString UrlEncodeFormValue(LPCSTR text);
