#include "tbgen/worker_pool.h"

#include <algorithm>
#include <atomic>

struct TbGenWorkerPool::Pass {
  const std::function<void(uint64_t, uint64_t)>* body;
  uint64_t count, chunk;
  std::atomic<uint64_t> next{0};
  int helpers = 0; // workers inside RunChunks, guarded by the pool's lock
};

TbGenWorkerPool::TbGenWorkerPool(int threads) : threads_(std::max(1, threads)) {
  if (threads_ == 1) return; // the calling thread does all
  for (int w = 0; w < threads_; w++) workers_.emplace_back([this] { Work(); });
}

TbGenWorkerPool::~TbGenWorkerPool() {
  {
    std::lock_guard<std::mutex> held(lock_);
    stopping_ = true;
  }
  opened_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void TbGenWorkerPool::RunChunks(Pass& pass) {
  for (;;) {
    uint64_t begin = pass.next.fetch_add(pass.chunk);
    if (begin >= pass.count) return;
    (*pass.body)(begin, std::min(pass.count, begin + pass.chunk));
  }
}

void TbGenWorkerPool::Work() {
  std::unique_lock<std::mutex> held(lock_);
  for (;;) {
    opened_.wait(held, [&] { return stopping_ || !passes_.empty(); });
    if (stopping_) return;
    // Passes are served in turn, so tables side by side progress alike.
    Pass& pass = *passes_[nextPass_++ % passes_.size()];
    pass.helpers++;
    held.unlock();
    RunChunks(pass);
    held.lock();
    pass.helpers--;
    // A pass whose chunks are all taken is closed to further helpers.
    auto open = std::find(passes_.begin(), passes_.end(), &pass);
    if (open != passes_.end()) passes_.erase(open);
    finished_.notify_all();
  }
}

void TbGenWorkerPool::ForEach(uint64_t count, uint64_t chunk,
                              const std::function<void(uint64_t, uint64_t)>& body) {
  Pass pass;
  pass.body = &body;
  pass.count = count;
  pass.chunk = std::max<uint64_t>(1, chunk);
  if (workers_.empty() || count <= pass.chunk) {
    RunChunks(pass);
    return;
  }
  std::unique_lock<std::mutex> held(lock_);
  passes_.push_back(&pass);
  opened_.notify_all();
  // The workers take every chunk; the pass is over once it is closed (all
  // chunks taken) and no worker is still inside it.
  finished_.wait(held, [&] {
    return pass.helpers == 0 && std::find(passes_.begin(), passes_.end(), &pass) == passes_.end();
  });
}
