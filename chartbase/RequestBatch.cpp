/*
 * Sorts outgoing request packets by connection class and sends the packets of a class as one
 * bundle, at once or from a one-shot timer. SendRequestBatch copies the packets into the groups of
 * a RequestBatch; BuildAndSendBundle then adds the code-list requests, packs a group and hands the
 * bundle to the installed sender. A delayed batch sits in g_pPendingBatch and LiveBatches, with
 * its own address as timer id, until OnBatchTimer sends it, ReplacePendingBatch supersedes it or
 * DestroyRequestTimerWindow discards it. This shared state has no lock, so the calls must stay on
 * one thread.
 */
#include "chartbase/RequestBatch.h"
#include "chartbase/RequestLinkSender.h"

#include <cstring>

#include "foundation/RequestSerial.h"
#include "foundation/RunLog.h"
#include "market/ClassTables.h"
#include "market/PacketRoutines.h"
#include "market/Records.h"
#include "mfc/Wnd.h"
#include "win32/Mbstring.h"

namespace {

// The packets of one connection class in a batch.
struct RequestGroup {
  int nSerial = 0;
  CPtrArray packets;
  CShortArray lengths;
  int bAddCodeRequests = 0;
  int nFlags = 0;
  int nClass = 1;

  // Frees what was not sent. After BuildAndSendBundle the array is already empty, so nothing is
  // freed twice.
  ~RequestGroup() {
    for (INT_PTR i = 0; i < packets.GetSize(); ++i) delete[] static_cast<BYTE*>(packets[i]);
  }
};

// One call's packets by class, kept while it waits for its timer.
class RequestBatch {
 public:
  explicit RequestBatch(int flags, const void* page) : m_groups(10), m_nFlags(flags), m_pPage(page) {}
  ~RequestBatch() { Discard(); }

  // Creates the group on first use; the map holds bare pointers, so SendGroups or Discard must
  // delete them.
  RequestGroup* GroupOf(int commClass) {
    void* group = nullptr;
    if (!m_groups.Lookup((WORD)commClass, group)) {
      group = new RequestGroup;
      m_groups.SetAt((WORD)commClass, group);
    }
    return static_cast<RequestGroup*>(group);
  }
  BOOL HasGroups() const { return m_groups.GetCount() > 0; }
  BOOL HasGroupWithSerial(int serial) const {
    POSITION pos = m_groups.GetStartPosition();
    while (pos) {
      WORD key;
      void* group;
      m_groups.GetNextAssoc(pos, key, group);
      if (static_cast<RequestGroup*>(group)->nSerial == serial) return TRUE;
    }
    return FALSE;
  }
  // Bundles every group in map order (newest class first) and empties the map.
  void SendGroups(CPtrArray* codes, BOOL noCodeLists, int priority) {
    POSITION pos = m_groups.GetStartPosition();
    while (pos) {
      WORD key;
      void* value;
      // GetNextAssoc moves pos on before the group is deleted, and the map stores just the
      // pointer, so deleting inside the loop does not disturb the walk.
      m_groups.GetNextAssoc(pos, key, value);
      RequestGroup* g = static_cast<RequestGroup*>(value);
      BuildAndSendBundle(g->nSerial, &g->packets, &g->lengths, codes, noCodeLists ? 0 : g->bAddCodeRequests,
                         g->nFlags, g->nClass, priority, nullptr);
      delete g;
    }
    m_groups.RemoveAll();
  }
  // Runs from the timer, when the caller's code array may be gone, so it uses the batch's own
  // m_codes.
  void SendQueued() { SendGroups(&m_codes, (m_nFlags & BATCH_NO_IMMEDIATE) != 0, Priority()); }
  int Priority() const { return (m_nFlags & BATCH_PRIORITY_ONE) ? 1 : m_nPriority; }
  // Leaves the map empty, so the destructor can run it after SendGroups without deleting a group
  // again.
  void Discard() {
    POSITION pos = m_groups.GetStartPosition();
    while (pos) {
      WORD key;
      void* group;
      m_groups.GetNextAssoc(pos, key, group);
      delete static_cast<RequestGroup*>(group);
    }
    m_groups.RemoveAll();
    m_codes.RemoveAll();
  }

  CMapWordToPtr m_groups;
  int m_nFlags;
  int m_nPriority = 0;
  // Copies of the pointers, not of the stocks: the stocks must live until the batch is sent or
  // discarded.
  CPtrArray m_codes;
  // Compared as an identity and never dereferenced, so the page may be gone by the time the timer
  // fires.
  const void* m_pPage;
};

// The hidden window that owns the coalescing timers; made by the first batch, kept until exit.
class CRequestTimerWnd : public CWnd {};

CRequestTimerWnd* g_pTimerWnd = nullptr;
// Set before the window is created, so a failed creation is not retried until
// DestroyRequestTimerWindow resets it.
BOOL g_bTimerWndTried = FALSE;
RequestBatch* g_pPendingBatch = nullptr;
// Batches waiting for their timer, keyed by their address, which is also the timer id.
CMapPtrToPtr* g_pLiveBatches = nullptr;
DWORD g_dwLinkOption = 0;
RequestLinkSender g_sender;

CMapPtrToPtr& LiveBatches() {
  if (!g_pLiveBatches) g_pLiveBatches = new CMapPtrToPtr(10);
  return *g_pLiveBatches;
}

void EnsureTimerWindow() {
  if (g_bTimerWndTried) return;
  g_bTimerWndTried = TRUE;
  auto* wnd = new CRequestTimerWnd;
  if (wnd->CreateEx(WS_EX_APPWINDOW, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr))
    g_pTimerWnd = wnd;
  else
    delete wnd;
}

void CALLBACK OnBatchTimer(HWND window, UINT, UINT_PTR id, DWORD) {
  // Windows timers repeat; killing it first makes this one fire once.
  KillTimer(window, id);
  if (!id) return;
  void* found = nullptr;
  // Only a batch that still waits is sent: a replaced one was already freed.
  if (!LiveBatches().Lookup(reinterpret_cast<void*>(id), found)) return;
  RequestBatch* batch = static_cast<RequestBatch*>(found);
  // The batch leaves both the pending slot and the map before it is sent, so code reached from the
  // sender no longer sees it as waiting and cannot free it a second time.
  if (g_pPendingBatch == batch) g_pPendingBatch = nullptr;
  LiveBatches().RemoveKey(batch);
  batch->SendQueued();
  delete batch;
}

void SendEmptyCodeListRequests() {
  CPtrArray packets, codes;
  CShortArray lengths;
  // With no codes each of the six code-list packets is 28 bytes, so the plain bundle is 18 + 2 * 6
  // + 6 * 28 = 198 bytes.
  BuildAndSendBundle(0, &packets, &lengths, &codes, 1, 0, 1, 0, nullptr);
}

// A queued batch gives way to a newer one of its page; another page's batch goes out first.
void ReplacePendingBatch(const void* page) {
  RequestBatch* old = g_pPendingBatch;
  g_pPendingBatch = nullptr;
  // KillTimer does not take back a timer message already queued; removing the batch from
  // LiveBatches is what makes OnBatchTimer ignore it.
  if (g_pTimerWnd) g_pTimerWnd->KillTimer(reinterpret_cast<UINT_PTR>(old));
  LiveBatches().RemoveKey(old);
  if (old->m_pPage != page) old->SendQueued();
  delete old;
}

// Drops null and repeated stocks, keeping the first of each code, then writes a header and eight
// bytes per code. A null or empty list still gives a 28-byte packet with count 0. The caller frees
// the result with delete[].
BYTE* BuildCodeList(CPtrArray* codes, int serial, SHORT* length, int commClass, WORD type, BOOL marketOnly) {
  if (length) *length = 0;
  CPtrArray kept;
  for (INT_PTR i = 0; codes && i < codes->GetSize(); ++i) {
    const CStockInfo* stock = static_cast<const CStockInfo*>(codes->GetAt(i));
    if (!stock) continue;
    BOOL seen = FALSE;
    for (INT_PTR j = 0; j < kept.GetSize() && !seen; ++j)
      seen = IsSameCode(&static_cast<const CStockInfo*>(kept[j])->m_code, &stock->m_code);
    if (seen) continue;
    if (marketOnly) {
      WORD t = stock->m_code.wMarketType;
      // Passes market types 0x4501, 0x4401 and 0x5900; 0x4502, for example, fails on its low four
      // bits.
      BOOL market = ((t & 0xFFF0) == 0x4500 && (t & 0xF) == 1) || ((t & 0xFFF0) == 0x4400 && (t & 0xF) == 1) ||
                    t == 0x5900;
      // Class 0 takes codes of any class; otherwise the class state must be set or the code must
      // belong to this class.
      BOOL served = IsClassStateSet(commClass) || commClass == 0 ||
                    GetConnectionClassOfCode(&stock->m_code) == commClass;
      if (!market || !served) continue;
    }
    kept.Add(const_cast<CStockInfo*>(stock));
  }
  INT_PTR n = kept.GetSize();
  // 28 + 8 * 4092 is 32764, which fits the SHORT length; one code more would give 32772 and
  // overflow it.
  if (n > MAX_CODE_LIST_CODES) {
    // The length field cannot say more; the rest would be written past the packet.
    WriteRunLog("code list request limited to 4092 codes");
    n = MAX_CODE_LIST_CODES;
  }
  // Codes start at offset 20, so the eight bytes after the last one stay zero. Two codes give 44
  // bytes, with codes at 20 and 28.
  int size = 28 + 8 * (int)n;
  BYTE* packet = new BYTE[size]();
  RequestHeader* head = reinterpret_cast<RequestHeader*>(packet);
  head->head.wType = type;
  head->head.bySerial = (BYTE)serial;
  // The class sits above the low two bits: class 5 gives 0x14.
  head->head.byFlags = (BYTE)(commClass << 2);
  head->nCount = (SHORT)n;
  for (INT_PTR i = 0; i < n; ++i)
    memcpy(packet + 20 + 8 * i, &static_cast<const CStockInfo*>(kept[i])->m_code, sizeof(CodeInfo));
  if (length) *length = (SHORT)size;
  return packet;
}

}  // namespace

int IsSameCodeText(const char* a, const char* b) {
  // Terminated copies: the comparison may look one character past the six.
  unsigned char x[8] = {}, y[8] = {};
  // Reads exactly six bytes from each side, so the codes need no terminator.
  memcpy(x, a, 6);
  memcpy(y, b, 6);
  return _mbsnbicmp(x, y, 6) == 0;
}

char NextRequestSerial(int step) { return (char)AdvanceSerialByte(step); }

int IsCurrentAnswer(const void* packet) {
  if (!packet) return 0;
  const RequestHead* head = static_cast<const RequestHead*>(packet);
  if ((head->wType & 0xFF00) == 0x0A00) return 1;
  // The cast matters where char is signed: serial 200 comes back as -56 and would not equal the
  // byte in the packet.
  return head->bySerial == (BYTE)NextRequestSerial(0) ? 1 : 0;
}

int IsAnswerType(const void* packet, int type) {
  if (!packet) return 0;
  WORD t = static_cast<const RequestHead*>(packet)->wType;
  return type == 0 ? t == 0x0A01 : t == (WORD)type;
}

int IsAnswerType0A06(const void* packet) { return IsAnswerType(packet, 0x0A06); }

int IsSameCode(const CodeInfo* a, const CodeInfo* b) {
  // A null on either side is no match, even when both are null.
  if (!a || !b) return 0;
  if (a->wMarketType != b->wMarketType) return 0;
  return IsSameCodeText(a->szCode, b->szCode);
}

// Hands out the word itself, so a write through the pointer changes the form of the next bundle
// built.
DWORD* GetLinkOptionBuffer() { return &g_dwLinkOption; }

void SetRequestLinkSender(RequestLinkSender sender) { g_sender = std::move(sender); }

RequestLinkSender GetRequestLinkSender() { return g_sender; }

int SendRequestOnLink(const BYTE* buffer, int size, int flags, int commClass) {
  return g_sender ? g_sender(buffer, size, flags, commClass) : 0;
}

UINT_PTR GetPendingRequestBatch() { return reinterpret_cast<UINT_PTR>(g_pPendingBatch); }

void DestroyRequestTimerWindow() {
  // Every batch still waiting goes unsent: the stocks it names may not outlive the shutdown.
  g_pPendingBatch = nullptr;
  for (POSITION pos = LiveBatches().GetStartPosition(); pos;) {
    void* key = nullptr;
    void* batch = nullptr;
    // Deleting a batch does not touch the map, which is emptied after the walk.
    LiveBatches().GetNextAssoc(pos, key, batch);
    if (g_pTimerWnd) g_pTimerWnd->KillTimer(reinterpret_cast<UINT_PTR>(key));
    delete static_cast<RequestBatch*>(batch);
  }
  LiveBatches().RemoveAll();
  if (g_pTimerWnd) {
    g_pTimerWnd->DestroyWindow();
    delete g_pTimerWnd;
    g_pTimerWnd = nullptr;
  }
  // Lets the next delayed batch create the window again.
  g_bTimerWndTried = FALSE;
}

BYTE* BuildCodeListRequest(CPtrArray* codes, int serial, SHORT* length, int commClass) {
  return BuildCodeList(codes, serial, length, commClass, REQUEST_CODE_LIST, FALSE);
}

BYTE* BuildMarketCodeListRequest(CPtrArray* codes, int serial, SHORT* length, int commClass) {
  return BuildCodeList(codes, serial, length, commClass, REQUEST_MARKET_CODE_LIST, TRUE);
}

// The serial goes only into the code-list requests added here; packets passed in keep their own.
// Returns 1 once a bundle is built, whatever the sender answers.
int BuildAndSendBundle(int serial, CPtrArray* packets, CShortArray* lengths, CPtrArray* codes, int addCodeRequests,
                       int flags, int commClass, int priority, BundleBuffer* out) {
  if (addCodeRequests) {
    // The servers have always been sent five copies of the code list; they expect them.
    for (int k = 0; k < 6; ++k) {
      SHORT len = 0;
      BYTE* p = k < 5 ? BuildCodeListRequest(codes, serial, &len, commClass)
                      : BuildMarketCodeListRequest(codes, serial, &len, commClass);
      if (p && len > 0) {
        packets->Add(p);
        lengths->Add(len);
      } else {
        delete[] p;
      }
    }
  }
  INT_PTR n = packets->GetSize();
  if (n <= 0) return 0;
  BOOL wrapped = (g_dwLinkOption & 0xFF) != 0;
  // Head, one SHORT of length per packet, then the packets. Two packets of 44 and 100 bytes give
  // 18 + 4 + 144 = 166, or 198 with a 16-byte envelope each.
  int size = 18 + 2 * (int)n;
  for (INT_PTR j = 0; j < n; ++j) size += lengths->GetAt(j);
  if (wrapped) size += 16 * (int)n;
  BYTE* bundle = new BYTE[size]();
  BundleHead* head = reinterpret_cast<BundleHead*>(bundle);
  head->wType = REQUEST_BUNDLE;
  if (!wrapped) head->byClassBits = (BYTE)priority;
  head->nParts = (SHORT)n;
  SHORT* table = reinterpret_cast<SHORT*>(bundle + 18);
  BYTE* at = bundle + 18 + 2 * n;
  for (INT_PTR j = 0; j < n; ++j) {
    BYTE* p = static_cast<BYTE*>(packets->GetAt(j));
    SHORT len = lengths->GetAt(j);
    if (!p) continue;
    if (len > 0) {
      if (wrapped) {
        BundleEnvelope env{};
        env.wType = REQUEST_BUNDLE_ENVELOPE;
        env.nLength = len;
        env.dwTick = GetTickCount();
        memcpy(at, &env, sizeof env);
        at += sizeof env;
        // The table entry covers the envelope too: a 44-byte packet is listed as 60.
        table[j] = (SHORT)(len + sizeof env);
      } else {
        table[j] = len;
      }
      memcpy(at, p, len);
      at += len;
    }
    delete[] p;
  }
  // The packets were freed above; emptying the arrays keeps the owning group from freeing them
  // again.
  packets->RemoveAll();
  lengths->RemoveAll();
  if (out) {
    out->pData = bundle;
    out->nSize = size;
    return 1;
  }
  SendRequestOnLink(bundle, size, flags, commClass);
  delete[] bundle;
  return 1;
}

// Groups the packets by class, runs the immediate phase unless BATCH_NO_IMMEDIATE is set, then
// sends the groups or queues them on the timer.
int SendRequestBatch(int serial, CPtrArray* packets, CShortArray* lengths, CPtrArray* codes, int flags,
                     const void* page) {
  RequestBatch* batch = new RequestBatch(flags, page);
  if (codes) batch->m_codes.Append(*codes);
  INT_PTR count = packets ? packets->GetSize() : 0;
  for (INT_PTR i = 0; i < count; ++i) {
    SHORT length = lengths->GetAt(i);  // an index past the lengths throws, as the arrays must match
    BYTE* p = static_cast<BYTE*>(packets->GetAt(i));
    // A skipped entry is not taken over and stays with the caller.
    if (length <= 0 || !p) continue;
    int commClass = GetConnectionClassOfRequest(p, (unsigned)length);
    // Class -1 means the packet is not sent, but it is still freed and its entry cleared below.
    if (commClass != -1) {
      // Sign-extends the low two bits and clears the rest: 0x05 becomes 1, 0x03 becomes -1 and is
      // stored as 0xFF.
      signed char priority = (signed char)(p[3] << 6) >> 6;
      p[3] = (BYTE)priority;
      batch->m_nPriority |= (int)priority;
      // Classes outside 2 to 6 share the group of class 1; a 9 ends up there, for example.
      if (commClass < 2 || commClass > 6) commClass = 1;
      RequestGroup* g = batch->GroupOf(commClass);
      BYTE* copy = new BYTE[length];
      memcpy(copy, p, length);
      g->packets.Add(copy);
      g->lengths.Add(length);
      g->bAddCodeRequests = (flags & BATCH_NO_CODE_LISTS) == 0;
      g->nFlags = flags;
      g->nClass = commClass;
      g->nSerial = serial;
    }
    delete[] p;
    packets->SetAt(i, nullptr);
    lengths->SetAt(i, 0);
  }

  int priority = batch->Priority();
  if ((flags & BATCH_NO_IMMEDIATE) == 0) {
    // Codes without a sendable packet: the code list goes out at once for five classes, and no
    // timer is needed.
    if (!batch->HasGroups() && codes && codes->GetSize() > 0) {
      static const int kClasses[] = {1, 2, 4, 5, 6};
      for (int c : kClasses) {
        CPtrArray none;
        CShortArray noLengths;
        BuildAndSendBundle(serial, &none, &noLengths, codes, 1, flags, c, priority, nullptr);
      }
      delete batch;
      return 1;
    }
    SendEmptyCodeListRequests();
  }
  // Sends from the caller's own code array, still valid here, and leaves a waiting batch
  // untouched.
  if (flags & BATCH_SEND_NOW) {
    batch->SendGroups(codes, (flags & BATCH_NO_IMMEDIATE) != 0, priority);
    delete batch;
    return 1;
  }
  EnsureTimerWindow();
  // A batch without groups never displaces one that is waiting.
  if (g_pTimerWnd && batch->HasGroups()) {
    if (g_pPendingBatch) {
      if ((flags & BATCH_KEEP_SAME_SERIAL) && g_pPendingBatch->HasGroupWithSerial(serial)) {
        delete batch;
        return 1;
      }
      ReplacePendingBatch(page);
    }
    // The batch address is a nonzero id that no other waiting batch shares. The timer needs the
    // message loop to fire, so registering the batch just after is early enough.
    g_pTimerWnd->SetTimer(reinterpret_cast<UINT_PTR>(batch), REQUEST_BATCH_DELAY, OnBatchTimer);
    g_pPendingBatch = batch;
    LiveBatches().SetAt(batch, batch);
    return 1;
  }
  delete batch;
  return 1;
}
