#pragma once
// One compiled formula over every stock of a market on all cores. The workers live as long as
// the job object and each keeps its own arena, so a second run allocates nothing; a worker takes
// the next stock from a shared counter, reads its bars where the feed says they lie, runs the
// formula and hands the arena to the visit callback on its own thread.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "formula/CompiledFormula.h"

class CMarketJob {
 public:
  // Fills the bars of stock i (false: skip it). Called on a worker thread, for each stock once,
  // before the worker runs the stock it took before (its bars must still lie where they said).
  using Feed = std::function<bool(int stock, StockBars* bars)>;
  // Reads the lines of stock i from the arena (CCompiledFormula::Line). On a worker thread.
  using Visit = std::function<void(int stock, const CCompiledFormula& formula, const SeriesArena& arena)>;

  // 0 workers: one per core.
  explicit CMarketJob(int workers = 0);
  ~CMarketJob();
  CMarketJob(const CMarketJob&) = delete;
  CMarketJob& operator=(const CMarketJob&) = delete;

  // Every stock 0 .. stocks - 1 once; returns when all are done.
  void Run(const CCompiledFormula& formula, int stocks, const Feed& feed, const Visit& visit);
  int GetWorkerCount() const { return (int)m_threads.size(); }

 private:
  void WorkerLoop(int worker);
  void Work(SeriesArena& arena);

  std::vector<std::thread> m_threads;
  std::vector<std::unique_ptr<SeriesArena>> m_arenas;
  std::mutex m_lock;
  std::condition_variable m_wake;
  std::condition_variable m_done;
  // Guarded by m_lock: the current run and how many workers are still in it.
  long long m_generation = 0;
  int m_busy = 0;
  bool m_stop = false;
  const CCompiledFormula* m_formula = nullptr;
  const Feed* m_feed = nullptr;
  const Visit* m_visit = nullptr;
  int m_stocks = 0;
  // The next stock to take; workers race for it without the lock.
  std::atomic<int> m_next{0};
};
