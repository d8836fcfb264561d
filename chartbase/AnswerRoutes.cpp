/*
 * Keeps a table from requester ids to receivers and a list of push takers, and hands a complete
 * answer to those whose window lies in the given scope. A CRoutedAnswer does the delivery in its
 * constructor and stays on a stack until it is destroyed; meanwhile WasRoutedToObject can tell
 * which objects that notice has reached. The table holds plain pointers it does not own, so a
 * receiver must be taken out before it dies, which its base destructor does.
 */
#include "chartbase/AnswerRoutes.h"

#include "companions/RecvSend/CommNotice.h"
#include "win32/Windows.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

struct Routes {
  std::unordered_map<DWORD, CAnswerReceiver*> byRequester;
  std::vector<CAnswerReceiver*> pushTakers;  // in sign-up order
  // The answers being routed, innermost last, each with the objects it reached.
  struct Routing {
    const CommNotice* notice;
    std::vector<const void*> served;
  };
  std::vector<Routing> routing;
};

// Kept for the whole run: receivers may go after static destruction began.
Routes& Table() {
  static Routes* routes = new Routes;
  return *routes;
}

bool IsPushType(WORD type) { return type >= 0x0A00 && type <= 0x0AFF; }

// Compares addresses only, so it may be asked about a receiver that has already been destroyed.
bool IsKnown(CAnswerReceiver* receiver) {
  Routes& t = Table();
  if (std::find(t.pushTakers.begin(), t.pushTakers.end(), receiver) != t.pushTakers.end()) return true;
  for (const auto& [id, r] : t.byRequester)
    if (r == receiver) return true;
  return false;
}

bool InScope(CAnswerReceiver* receiver, HWND scope) {
  HWND window = receiver->GetAnswerWindow();
  return window && ::IsWindow(window) && (window == scope || ::IsChild(scope, window));
}

}  // namespace

CAnswerReceiver::~CAnswerReceiver() { StopRoutingAnswers(this); }

void RouteAnswersTo(DWORD requester, CAnswerReceiver* receiver) {
  if (requester && receiver) Table().byRequester[requester] = receiver;
}

void TakePushedAnswers(CAnswerReceiver* receiver) {
  std::vector<CAnswerReceiver*>& takers = Table().pushTakers;
  if (receiver && std::find(takers.begin(), takers.end(), receiver) == takers.end()) takers.push_back(receiver);
}

void StopRoutingAnswers(CAnswerReceiver* receiver) {
  Routes& t = Table();
  for (auto it = t.byRequester.begin(); it != t.byRequester.end();)
    it = it->second == receiver ? t.byRequester.erase(it) : std::next(it);
  t.pushTakers.erase(std::remove(t.pushTakers.begin(), t.pushTakers.end(), receiver), t.pushTakers.end());
}

int GetRoutedRequesters(HWND scope, DWORD* out, int room) {
  int n = 0;
  if (!out || !::IsWindow(scope)) return 0;
  for (const auto& [id, receiver] : Table().byRequester)
    if (n < room && InScope(receiver, scope)) out[n++] = id;
  std::sort(out, out + n);  // the same ids in the same order, whatever the map's
  return n;
}

CRoutedAnswer::CRoutedAnswer(CommNotice* notice, HWND scope) {
  Routes& t = Table();
  // Pushed before the checks that may return early, because the destructor pops one entry whatever
  // happened here.
  t.routing.push_back({notice, {}});
  // An index, not a reference: a nested answer pushes onto the same vector and may move its
  // entries.
  const size_t depth = t.routing.size() - 1;
  if (!notice || notice->nStage != 4 || !notice->pData || notice->nReceived < 8 || !::IsWindow(scope)) return;
  WORD type;
  DWORD requester;
  memcpy(&type, notice->pData, 2);
  memcpy(&requester, notice->pData + 4, 4);
  // The targets are taken first: a receiver may sign up or leave while it is served.
  std::vector<CAnswerReceiver*> targets;
  if (IsPushType(type)) {
    targets = t.pushTakers;
  } else if (auto found = t.byRequester.find(requester); found != t.byRequester.end()) {
    targets.push_back(found->second);
  }
  for (CAnswerReceiver* receiver : targets) {
    // IsKnown must come first. If one push taker destroys the next while being served, the copied
    // pointer dangles, and InScope would call through it.
    if (!IsKnown(receiver) || !InScope(receiver, scope)) continue;
    // Noted before the call, so a hand-out that happens inside OnRoutedAnswer already skips this
    // object. The cast yields the address of the whole object, which matches whichever base class
    // the asker holds.
    t.routing[depth].served.push_back(dynamic_cast<const void*>(receiver));
    ++m_nServed;
    receiver->OnRoutedAnswer(notice);
  }
}

CRoutedAnswer::~CRoutedAnswer() { Table().routing.pop_back(); }

BOOL WasRoutedToObject(const CommNotice* notice, const void* mostDerived) {
  if (!notice || !mostDerived) return FALSE;
  // Searches the outer levels too, since an outer notice may be asked about while a nested one is
  // being routed.
  for (const Routes::Routing& r : Table().routing)
    if (r.notice == notice && std::find(r.served.begin(), r.served.end(), mostDerived) != r.served.end()) return TRUE;
  return FALSE;
}
