#pragma once
// One road for answers: the page frame hands each complete answer straight to the object that
// asked for it, found by the requester id the packet carries (bytes 4-7), and a pushed quote
// (types 0x0A00-0x0AFF) to every object that takes pushes, in the order they signed up. Only
// receivers whose window lies inside the frame are served. The views' own hand-out of the same
// answer skips what the frame routed, so no receiver applies an answer twice.
#include "win32/WinDef.h"

struct CommNotice;

class CAnswerReceiver {
 public:
  virtual ~CAnswerReceiver();
  virtual void OnRoutedAnswer(CommNotice* notice) = 0;
  // The window the receiver shows in; null keeps it off every route.
  virtual HWND GetAnswerWindow() = 0;
};

// Answers naming `requester` go to the receiver (the last one to sign up for an id holds it).
void RouteAnswersTo(DWORD requester, CAnswerReceiver* receiver);
// Pushed quotes go to the receiver too.
void TakePushedAnswers(CAnswerReceiver* receiver);
// Forgets every route of the receiver (a receiver's destructor does this).
void StopRoutingAnswers(CAnswerReceiver* receiver);
// The requester ids whose receivers show inside `scope`, at most `room` of them; their count.
int GetRoutedRequesters(HWND scope, DWORD* out, int room);

// The routing of one answer by a frame: routes the complete answer on construction; while it
// lives, WasRoutedTo answers for that notice. Frames may nest (a receiver may cause another
// answer to be dispatched).
class CRoutedAnswer {
 public:
  CRoutedAnswer(CommNotice* notice, HWND scope);
  ~CRoutedAnswer();
  CRoutedAnswer(const CRoutedAnswer&) = delete;
  CRoutedAnswer& operator=(const CRoutedAnswer&) = delete;
  int Served() const { return m_nServed; }

 private:
  int m_nServed = 0;
};

// True when the answer being dispatched was routed to the object already.
BOOL WasRoutedToObject(const CommNotice* notice, const void* mostDerived);
template <class T>
BOOL WasRoutedTo(const CommNotice* notice, const T* object) {
  return object && WasRoutedToObject(notice, dynamic_cast<const void*>(object));
}
