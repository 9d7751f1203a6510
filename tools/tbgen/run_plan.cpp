/*
 * Plans a run over many tables and carries it out. TbGenRun orders the tables so that those a
 * table reads come before it, decides from the files on disk what work each needs and makes a Job
 * of it. Run::Execute starts a driver thread for a job once its dependencies are done and its
 * memory fits the budget; the drivers share one worker pool. Reporting, deleting plain files and
 * starting tables happen on the calling thread under Run::lock, which also guards the `done`
 * flags. Progress and memory figures are atomic, so drivers update them without that lock.
 */
#include "tbgen/run_plan.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "egtb/catalogue.h"
#include "egtb/index_tables.h"
#include "tbgen/compressor.h"
#include "tbgen/half_files.h"
#include "tbgen/material.h"
#include "tbgen/solver.h"
#include "tbgen/worker_pool.h"
#include "tools_platform/physical_memory.h"

namespace {

enum class Work { None, Compress, Generate };

// Compressing a byte costs about this share of solving a dense position.
constexpr double CompressWeight = 0.2;
constexpr auto ProgressPeriod = std::chrono::milliseconds(500);
constexpr double SecondsBeforeEstimate = 5;
// Kept back from the memory allowance for what the estimates of the tables
// leave out: the run's own tables and threads, and the heap's slack after
// hours of tables side by side (a whole five-man run at 6 GB went 110 MB
// over without it).
constexpr uint64_t LeastReserve = uint64_t(256) << 20;
// One sixteenth of the allowance is kept back once that exceeds the 256 MB above, which is from 4
// GB on.
constexpr int ReserveShare = 16;

// A driver thread holds a plain pointer to its Job, so jobs live behind unique_ptr and stay in
// place. `error` is written before `done` is set, and Execute reads it only afterwards; an empty
// `error` then means success.
struct Job {
  TbGenTable table;
  Work work = Work::None;
  bool packed[2] = {};              // the half's compressed file is whole
  std::vector<size_t> dependencies; // positions in the plan
  // Counts only tables to be solved. Drop keeps the plain halves while it is above 0.
  int consumers = 0;                // tables still to be made that read this one
  uint64_t bytes = 0;               // memory it may take
  double weight = 0;                // its share of the run's work
  bool started = false, done = false, reported = false;
  std::atomic<double> fraction{0};
  std::atomic<int64_t> live{0}, peak{0};
  TbGenTableReport report;
  std::string error;

  void Memory(int64_t change) {
    int64_t now = live += change;
    // A failed exchange reloads `p`, so the loop ends when the peak is stored or another thread
    // has recorded a higher one.
    for (int64_t p = peak; now > p && !peak.compare_exchange_weak(p, now);) {}
  }
};

uint64_t HalfSize(const TbGenTable& t, int s) {
  return TbCatalogue[t.number].expectedSize[s];
}

uint64_t FileSize(const std::string& path) {
  std::error_code error;
  const uint64_t size = std::filesystem::file_size(path, error);
  return error ? 0 : size;
}

// Halves of smaller tables read from the run's directory, shared while any
// table being made holds them.
struct HalfCache {
  // Held during the read as well, so two tables that want the same half read it once and the
  // second waits for it.
  std::mutex lock;
  std::map<std::pair<std::string, int>, std::weak_ptr<const std::vector<int8_t>>> halves;

  TbGenHalf Get(const std::string& dir, const std::string& name, int s, TbGenWorkerPool& pool,
                std::string& error) {
    std::lock_guard<std::mutex> held(lock);
    // The map keeps weak pointers, so a half is freed when the last table using it lets go and is
    // read again if wanted later. The reference stays valid because a map does not move its
    // entries.
    std::weak_ptr<const std::vector<int8_t>>& slot = halves[{name, s}];
    if (TbGenHalf half = slot.lock()) return half;
    auto bytes = std::make_shared<std::vector<int8_t>>();
    if (!TbGenReadHalf(dir, name, s, *bytes, pool, error)) return nullptr;
    // Stored only after a complete read; a failed one leaves the entry empty and the next request
    // tries again.
    slot = bytes;
    return bytes;
  }
};

struct Run {
  const TbGenRunOptions& options;
  std::vector<std::unique_ptr<Job>> jobs;
  TbGenWorkerPool pool;
  HalfCache cache;
  std::mutex lock;
  std::condition_variable changed;

  Run(const TbGenRunOptions& o) : options(o), pool(o.threads) {}
  std::string Path(const Job& job, int s) const {
    return TbGenHalfPath(options.out, job.table.name, s);
  }
  bool Generate(Job& job);
  bool Compress(Job& job);
  void Drop(Job& job);
  void Report(const std::chrono::steady_clock::time_point& start);
  std::string Execute();
};

bool Run::Generate(Job& job) {
  TbGenSolveHooks hooks;
  hooks.subHalf = [&](const std::string& name, int s, std::string& error) {
    return cache.Get(options.out, name, s, pool, error);
  };
  hooks.half = [&](int s, std::vector<int8_t>& bytes, std::string& error) {
    const std::string path = Path(job, s);
    // The plain file comes first. If compression then fails or is interrupted, the plain half is
    // still whole and need not be solved again.
    if (!TbGenWriteWhole(path, bytes.data(), bytes.size(), error)) return false;
    if (!options.compress) return true;
    // The coded blocks and the file assembled from them take at most the
    // half's size again.
    job.Memory(int64_t(bytes.size()));
    bool ok = CompressTableHalf(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                path + ".emd", error, &pool);
    // Given back on failure too, so that `live` stays balanced.
    job.Memory(-int64_t(bytes.size()));
    return ok;
  };
  hooks.progress = [&](double fraction) { job.fraction = fraction; };
  hooks.memory = [&](int64_t bytes) { job.Memory(bytes); };
  return TbGenSolve(job.table, pool, hooks, job.error);
}

bool Run::Compress(Job& job) {
  for (int s = 0; s < 2; s++) {
    if (job.packed[s]) continue;
    std::vector<int8_t> bytes;
    // Twice the half: its plain bytes and at most as many again for the compressed form.
    job.Memory(int64_t(2 * HalfSize(job.table, s)));
    bool ok = TbGenReadHalf(options.out, job.table.name, s, bytes, pool, job.error) &&
              CompressTableHalf(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                Path(job, s) + ".emd", job.error, &pool);
    job.Memory(-int64_t(2 * HalfSize(job.table, s)));
    if (!ok) return false;
    job.fraction = 0.5 * (s + 1);
  }
  return true;
}

// Removes the plain halves of a table that nothing still to be made reads,
// once both compressed halves are whole.
void Run::Drop(Job& job) {
  if (!options.dropUncompressed || job.consumers > 0) return;
  // Both compressed halves are checked before either plain one is removed, so a table never loses
  // one half because only the other was ready.
  for (int s = 0; s < 2; s++) {
    if (!TbGenCompressedComplete(Path(job, s) + ".emd", HalfSize(job.table, s))) return;
  }
  // Removing a file that is already gone does nothing, so Drop may run several times for one
  // table.
  for (int s = 0; s < 2; s++) std::remove(Path(job, s).c_str());
}

// Called with `lock` held. Skipped tables have weight 0: they count among the finished tables but
// do not shift the estimate.
void Run::Report(const std::chrono::steady_clock::time_point& start) {
  TbGenRunProgress status;
  double total = 0, done = 0;
  for (const auto& job : jobs) {
    total += job->weight;
    if (job->done) {
      done += job->weight;
      status.tablesDone++;
    } else if (job->started) {
      done += job->weight * job->fraction;
      status.running.push_back({job->table.name, job->fraction});
    }
  }
  status.tablesTotal = int(jobs.size());
  double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The remaining work is assumed to go at the rate so far: 3 of 12 units done in 60 s leave 180
  // s. The test of `done` prevents a division by zero.
  if (elapsed >= SecondsBeforeEstimate && done > 0)
    status.secondsLeft = elapsed * (total - done) / done;
  options.progress(status);
}

// Returns the first error, or "" when all tables are done. Each pass settles the finished jobs,
// starts what it can and then waits.
std::string Run::Execute() {
  auto start = std::chrono::steady_clock::now();
  const uint64_t budget = TbGenTablesBudget(options.memoryBytes);
  uint64_t held = 0;
  std::vector<std::thread> drivers;
  std::string firstError;
  // Held throughout the loop except during the wait, which is when drivers can mark their jobs
  // done. The callbacks in `options` therefore run with it held.
  std::unique_lock<std::mutex> guard(lock);
  for (;;) {
    // Finished tables: reported in plan order, their smaller tables released.
    bool left = false;
    for (auto& job : jobs) {
      left |= !job->done;
      if (!job->done || job->reported) continue;
      job->reported = true;
      job->report.name = job->table.name;
      job->report.skipped = job->work == Work::None;
      job->report.summary = job->table.summary;
      job->report.summary.peakBytes = uint64_t(std::max<int64_t>(0, job->peak));
      for (int s = 0; s < 2; s++) {
        job->report.plainBytes += HalfSize(job->table, s);
        job->report.compressedBytes += FileSize(Path(*job, s) + ".emd");
      }
      // Released before the starting loop below, so the memory can go to another table in the same
      // pass. Skipped jobs hold 0 bytes.
      held -= job->bytes;
      if (!job->error.empty() && firstError.empty())
        firstError = job->table.name + ": " + job->error;
      if (job->error.empty() && options.finished) options.finished(job->report);
      // Only solved tables were counted as consumers. The count falls after the table is done, so
      // plain files it may be reading are not removed under it.
      if (job->work == Work::Generate) {
        for (size_t d : job->dependencies) {
          jobs[d]->consumers--;
          Drop(*jobs[d]);
        }
      }
      Drop(*job);
    }
    if (!left) break;
    // Tables whose smaller tables are whole start while the memory allows.
    for (auto& job : jobs) {
      // After an error nothing new starts, but tables already running are allowed to finish.
      if (job->started || !firstError.empty()) continue;
      bool ready = std::all_of(job->dependencies.begin(), job->dependencies.end(),
                               [&](size_t d) { return jobs[d]->done && jobs[d]->error.empty(); });
      // A table that does not fit is passed over, and a smaller one later in the plan may start in
      // its place.
      if (!ready || held + job->bytes > budget) continue;
      job->started = true;
      held += job->bytes;
      Job* running = job.get();
      drivers.emplace_back([this, running] {
        bool ok = running->work == Work::Generate ? Generate(*running) : Compress(*running);
        // An empty `error` would be taken for success, so a failure without a message gets one.
        if (!ok && running->error.empty()) running->error = "failed";
        std::lock_guard<std::mutex> done(lock);
        running->done = true;
        changed.notify_all();
      });
    }
    // With nothing running, no memory is held, and TbGenRun has checked that each table fits the
    // budget alone. What is left is therefore blocked by an earlier error or by its dependencies.
    bool busy = std::any_of(jobs.begin(), jobs.end(),
                            [](const auto& job) { return job->started && !job->done; });
    if (!busy) {
      if (firstError.empty()) firstError = "tables left that cannot start";
      break;
    }
    // Wakes when a table finishes or after half a second, which keeps the progress moving. An
    // early wake only costs another pass.
    changed.wait_for(guard, ProgressPeriod);
    if (options.progress) Report(start);
  }
  guard.unlock();
  // No started job is unfinished here, so the joins wait just for the threads to exit. Destroying
  // a thread object without joining it would end the program.
  for (std::thread& driver : drivers) driver.join();
  return firstError;
}

// The tables of `names` with, for each table that `expand` accepts, the tables
// it reads, each after those; empty when a name is not in the catalogue.
std::vector<std::string> Order(const std::vector<std::string>& names,
                               const std::function<bool(const TbGenTable&)>& expand) {
  std::vector<std::string> order;
  // Depth first: a name is added after all it reads, so "kpk" follows knk, kbk, krk and kqk. A
  // name already in the list is not added twice.
  std::function<bool(const std::string&)> visit = [&](const std::string& name) {
    if (std::find(order.begin(), order.end(), name) != order.end()) return true;
    TbGenTable table;
    if (!TbGenParseTable(name, table)) return false;
    if (expand(table)) {
      for (const std::string& dependency : TbGenDependencies(name)) {
        if (!visit(dependency)) return false;
      }
    }
    order.push_back(name);
    return true;
  };
  for (const std::string& name : names) {
    if (!visit(name)) return {};
  }
  return order;
}

} // namespace

std::vector<std::string> TbGenRunOrder(const std::vector<std::string>& names) {
  return Order(names, [](const TbGenTable&) { return true; });
}

uint64_t TbGenTableBytes(const std::string& name, bool compress) {
  TbGenTable table;
  if (!TbGenParseTable(name, table)) return 0;
  uint64_t most = 0;
  for (int s = 0; s < 2; s++) {
    uint64_t sub = 0;
    for (const auto& [subName, half] : TbGenExitHalves(table, s)) {
      TbGenTable smaller;
      TbGenParseTable(subName, smaller);
      sub += HalfSize(smaller, half);
    }
    // The larger need counts, not the sum. Smaller halves of 300 MB and an own half of 200 MB give
    // 300 MB, or 400 MB with compression, which doubles the own half.
    most = std::max({most, sub, HalfSize(table, s) * (compress ? 2 : 1)});
  }
  return TbGenWorkBytes(table) + most;
}

uint64_t TbGenTablesBudget(uint64_t memoryBytes) {
  // 8 GB keeps back 512 MB and leaves 7.5 GB; 2 GB keeps back 256 MB. An allowance no larger than
  // the reserve gives 0.
  const uint64_t reserve = std::max(LeastReserve, memoryBytes / ReserveShare);
  return memoryBytes > reserve ? memoryBytes - reserve : 0;
}

uint64_t TbGenDefaultMemory() {
  constexpr uint64_t Gigabyte = uint64_t(1) << 30;
  uint64_t total = PhysicalMemoryBytes();
  // An unknown memory size counts as 4 GB.
  if (total == 0) total = 4 * Gigabyte;
  uint64_t margin = std::max(Gigabyte, total / 8);
  // 16 GB gives 14 GB and 4 GB gives 3 GB. At 2 GB the margin would take half or more, so the
  // result is half the total.
  return total > 2 * margin ? total - margin : total / 2;
}

std::string TbGenRun(const TbGenRunOptions& options) {
  // Done before any driver thread starts.
  if (!TbBuildIndexTables()) return "cannot build the index tables";
  Run run(options);
  // A half is whole in either form; `packed` tells whether the compressed one is.
  auto whole = [&](const TbGenTable& table, int s, bool* packed) {
    const std::string path = TbGenHalfPath(options.out, table.name, s);
    *packed = TbGenCompressedComplete(path + ".emd", HalfSize(table, s));
    return *packed || TbGenPlainComplete(path, HalfSize(table, s));
  };
  auto bothWhole = [&](const TbGenTable& table) {
    bool packed;
    return whole(table, 0, &packed) && whole(table, 1, &packed);
  };
  // The tables a whole table reads are not needed. With --drop-uncompressed
  // the whole ones stay in the plan all the same, so that a resumed run drops
  // their plain halves as the uninterrupted one did.
  const std::vector<std::string> needed =
      Order(options.names, [&](const TbGenTable& table) { return !bothWhole(table); });
  if (needed.empty()) return "no tables to make";
  std::vector<std::string> order;
  for (const std::string& name : options.dropUncompressed ? TbGenRunOrder(options.names) : needed) {
    TbGenTable table;
    TbGenParseTable(name, table);
    // Leaves out tables that are neither needed nor whole, such as missing ones that only a
    // finished table would read.
    if (std::find(needed.begin(), needed.end(), name) != needed.end() || bothWhole(table))
      order.push_back(name);
  }
  const uint64_t budget = TbGenTablesBudget(options.memoryBytes);
  const uint64_t reserve = options.memoryBytes - budget;
  for (const std::string& name : order) {
    auto job = std::make_unique<Job>();
    TbGenParseTable(name, job->table);
    bool complete = true;
    for (int s = 0; s < 2; s++) {
      // whole() stands first so that it runs for both halves; after `complete` it would be skipped
      // once a half was missing, and `packed` would stay unset.
      complete = whole(job->table, s, &job->packed[s]) && complete;
      // What an interrupted run left behind under temporary names.
      const std::string path = run.Path(*job, s);
      std::remove((path + ".part").c_str());
      std::remove((path + ".emd.part").c_str());
    }
    bool packed = job->packed[0] && job->packed[1];
    job->work = !complete                     ? Work::Generate
                : options.compress && !packed ? Work::Compress
                                              : Work::None;
    if (job->work == Work::Generate) {
      job->bytes = TbGenTableBytes(name, options.compress);
      job->weight = 2.0 * job->table.denseCount;
      for (const std::string& dependency : TbGenDependencies(name)) {
        // Always found, and at an earlier place: a table to be solved was expanded in `needed`, so
        // its dependencies come before it and their jobs already exist.
        size_t d = std::find(order.begin(), order.end(), dependency) - order.begin();
        job->dependencies.push_back(d);
        run.jobs[d]->consumers++;
      }
    } else if (job->work == Work::Compress) {
      job->bytes = 2 * (HalfSize(job->table, 0) + HalfSize(job->table, 1));
      job->weight = CompressWeight * double(job->bytes);
    } else {
      // Counts as finished from the start, so tables that read it can begin and Execute reports it
      // as skipped in its first pass.
      job->started = job->done = true;
    }
    // Such a table could never start, so the run ends here before any table is made. The reserve
    // is added to the message so that the figure compares with the whole allowance.
    if (job->bytes > budget) {
      char needed[64];
      std::snprintf(needed, sizeof needed, "%.1f GB", double(job->bytes + reserve) / (1 << 30));
      return name + " needs " + needed + " with the run's own, more than the memory allowed";
    }
    run.jobs.push_back(std::move(job));
  }
  return run.Execute();
}
