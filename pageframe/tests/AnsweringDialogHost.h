#pragma once
// The questions and messages a dialog puts to the user through the dialog host, kept by their
// text and answered from a queue, then with one answer, without a box on screen.
#include <deque>
#include <string>
#include <vector>

#include "pageframe/HostRoles.h"

struct AnsweringDialogHost : CDialogHost {
  explicit AnsweringDialogHost(int answerAfterQueue = IDOK) : answer(answerAfterQueue) {}
  std::vector<std::string> asked;
  std::deque<int> answers;  // taken first, one a question
  int answer;
  int Ask(LPCSTR text, LPCSTR, UINT) override {
    asked.push_back(text ? text : "");
    if (answers.empty()) return answer;
    const int next = answers.front();
    answers.pop_front();
    return next;
  }
};
