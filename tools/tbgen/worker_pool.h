// The threads of a generation run. A pass over a table is cut into chunks;
// idle workers take chunks of whichever pass is open, so one large table uses
// every core and tables made side by side share them.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class TbGenWorkerPool {
public:
  // `threads` workers do the passes while the threads that open them wait,
  // so a run takes that many cores however many tables it makes at once;
  // with one thread the caller does all.
  explicit TbGenWorkerPool(int threads);
  ~TbGenWorkerPool();
  TbGenWorkerPool(const TbGenWorkerPool&) = delete;
  TbGenWorkerPool& operator=(const TbGenWorkerPool&) = delete;

  int Threads() const { return threads_; }
  // Runs body(begin, end) over [0, count) in chunks of `chunk` and returns
  // when every chunk is done.
  void ForEach(uint64_t count, uint64_t chunk, const std::function<void(uint64_t, uint64_t)>& body);

private:
  struct Pass;
  void Work();
  static void RunChunks(Pass& pass);

  int threads_;
  std::mutex lock_;
  std::condition_variable opened_, finished_;
  std::vector<Pass*> passes_;
  size_t nextPass_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};
