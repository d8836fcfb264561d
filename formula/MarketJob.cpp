/*
 * Starts a fixed set of worker threads and lets each run one formula over the stocks it draws from
 * a shared counter. Run publishes its arguments under the lock, raises the generation to wake the
 * workers and blocks until m_busy is back at 0, so the pointers to its arguments stay valid
 * throughout.
 */
#include "formula/MarketJob.h"

#include <algorithm>

CMarketJob::CMarketJob(int workers) {
  if (workers <= 0) workers = (int)std::max(1u, std::thread::hardware_concurrency());
  // Every arena exists before the first thread starts, since the workers index this vector without
  // the lock.
  for (int i = 0; i < workers; ++i) m_arenas.push_back(std::make_unique<SeriesArena>());
  for (int i = 0; i < workers; ++i) m_threads.emplace_back([this, i] { WorkerLoop(i); });
}

CMarketJob::~CMarketJob() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_stop = true;
  }
  m_wake.notify_all();
  for (std::thread& t : m_threads) t.join();
}

void CMarketJob::Run(const CCompiledFormula& formula, int stocks, const Feed& feed, const Visit& visit) {
  std::unique_lock<std::mutex> guard(m_lock);
  m_formula = &formula;
  m_feed = &feed;
  m_visit = &visit;
  m_stocks = stocks;
  m_next.store(0);
  m_busy = (int)m_threads.size();
  // A worker compares this with the last generation it saw, so it joins each run once despite
  // spurious wakeups.
  ++m_generation;
  m_wake.notify_all();
  m_done.wait(guard, [this] { return m_busy == 0; });
  m_formula = nullptr;
  m_feed = nullptr;
  m_visit = nullptr;
}

void CMarketJob::WorkerLoop(int worker) {
  long long seen = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> guard(m_lock);
      m_wake.wait(guard, [&] { return m_stop || m_generation != seen; });
      if (m_stop) return;
      seen = m_generation;
    }
    Work(*m_arenas[worker]);
    std::lock_guard<std::mutex> guard(m_lock);
    if (--m_busy == 0) m_done.notify_all();
  }
}

void CMarketJob::Work(SeriesArena& arena) {
  // A worker takes its next stock before it runs the one it holds, so that the run can ask for
  // the next one's first records as it ends.
  const auto take = [this](int* stock, StockBars* bars) {
    *stock = m_next.fetch_add(1, std::memory_order_relaxed);
    *bars = StockBars();
    return *stock < m_stocks && (*m_feed)(*stock, bars);
  };
  int stock = 0;
  StockBars bars;
  bool fed = take(&stock, &bars);
  // The counter runs past m_stocks; a number beyond it ends the worker.
  while (stock < m_stocks) {
    int next = 0;
    StockBars nextBars;
    const bool nextFed = take(&next, &nextBars);
    if (fed) {
      bars.following = nextFed ? nextBars.records : nullptr;
      m_formula->Run(arena, bars);
      (*m_visit)(stock, *m_formula, arena);
    }
    stock = next;
    bars = nextBars;
    fed = nextFed;
  }
}
