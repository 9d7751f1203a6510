#include "datagen/datagen.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "datagen/data_file.h"
#include "datagen/training_data.h"
#include "egtb/tb_adapter.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint64_t NoBound = std::numeric_limits<uint64_t>::max();
// How often the writer looks for an interrupt between games.
constexpr std::chrono::milliseconds InterruptPoll{100};

// What the game threads and the writer share. The game threads take the
// next number, play that game and hand it over; the writer appends the
// games in the order of their numbers.
struct SharedRun {
  const DatagenOptions& options;
  uint64_t seed;
  uint64_t gameBound;
  std::atomic<uint64_t> nextGame;
  // Raised to end the run: the searches in progress return at once.
  std::atomic<int> stop{0};
  std::mutex lock{};
  std::condition_variable changed{};
  std::map<uint64_t, SelfPlayGame> finished{}; // played, waiting for the games before them
  int running = 0;                             // game threads not yet done
};

void PlayGames(SharedRun& run) {
  SelfPlayEngine engine;
  while (run.stop.load() == 0) {
    const uint64_t number = run.nextGame.fetch_add(1);
    if (number >= run.gameBound) break;
    SelfPlayGame game = PlaySelfPlayGame(engine, run.options.play, run.options.openings, run.seed,
                                         number, run.stop);
    if (!game.finished) break;
    std::lock_guard<std::mutex> held(run.lock);
    run.finished.emplace(number, std::move(game));
    run.changed.notify_one();
  }
  FreeSelfPlayEngine(engine);
  std::lock_guard<std::mutex> held(run.lock);
  run.running -= 1;
  run.changed.notify_one();
}

uint64_t FreshSeed() {
  std::random_device device;
  const uint64_t drawn = static_cast<uint64_t>(device()) << 32 | device();
  return drawn ^ static_cast<uint64_t>(Clock::now().time_since_epoch().count());
}

// Where the run goes on: the progress file's next game when there is one
// beside a data file that was there before, with the data file cut back to
// the games it counts (a game written just before a stop that left the
// progress file behind is played again, the same game); without one,
// numbered from the file's record count, which is more than the games that
// wrote them.
std::string Resume(const DatagenOptions& options, DataFile& data, RunProgress& progress,
                   uint64_t& seed) {
  const auto note = [&](const std::string& text) {
    if (options.note) options.note(text);
  };
  std::string problem;
  const bool found = !data.created && ReadRunProgress(options.output, progress, problem);
  if (!problem.empty()) return problem;
  if (data.created && std::filesystem::exists(ProgressPath(options.output)))
    note("replaced " + ProgressPath(options.output) + ", left by a file " + options.output +
         " that is gone");
  if (!found) {
    progress.nextGame = data.records;
    if (data.records > 0)
      note("no " + ProgressPath(options.output) + ": the games are numbered from " +
           std::to_string(data.records) + ", the file's record count");
  } else if (data.records > progress.records) {
    note("dropped the " + std::to_string(data.records - progress.records) + " records after the " +
         std::to_string(progress.records) + " that " + ProgressPath(options.output) +
         " counts; their game is played again");
    if (problem = TruncateDataFile(data, progress.records); !problem.empty()) return problem;
  } else if (data.records < progress.records) {
    note(options.output + " holds " + std::to_string(data.records) + " records, fewer than the " +
         std::to_string(progress.records) + " that " + ProgressPath(options.output) + " counts");
  }
  progress.records = data.records;
  seed = options.seed ? *options.seed : found ? progress.seed : FreshSeed();
  progress.seed = seed;
  return "";
}

bool BoundReached(const DatagenOptions& options, const DataFile& data,
                  const RunProgress& progress) {
  return (options.positions > 0 && data.records >= options.positions) ||
         (options.games > 0 && progress.nextGame >= options.games);
}

// Appends the games that are next in order; false when the run must end
// (a bound reached, or a failed write, which sets `problem`).
bool WriteReadyGames(SharedRun& run, DataFile& data, RunProgress& progress, DatagenCounts& counts,
                     std::string& problem) {
  for (auto next = run.finished.find(progress.nextGame); next != run.finished.end();
       next = run.finished.find(progress.nextGame)) {
    const SelfPlayGame& game = next->second;
    if (!AppendRecords(data, game.records)) {
      problem = "cannot write " + data.path;
      return false;
    }
    counts.games += 1;
    counts.records += game.records.size() / TrainingRecordSize;
    counts.results[game.result] += 1;
    run.finished.erase(next);
    progress.nextGame += 1;
    progress.records = data.records;
    if (!WriteRunProgress(run.options.output, progress)) {
      problem = "cannot write " + ProgressPath(run.options.output);
      return false;
    }
    if (BoundReached(run.options, data, progress)) return false;
  }
  return true;
}

// The writer, on the calling thread, until the game threads have all ended.
void WriteGames(SharedRun& run, DataFile& data, RunProgress& progress, DatagenResult& result) {
  const Clock::time_point start = Clock::now();
  Clock::time_point shown = start;
  DatagenCounts& counts = result.counts;
  std::unique_lock<std::mutex> lock(run.lock);
  while (run.running > 0) {
    run.changed.wait_for(lock, InterruptPoll);
    if (run.stop.load() == 0 && !WriteReadyGames(run, data, progress, counts, result.problem))
      run.stop.store(1);
    if (run.options.interrupt && run.options.interrupt->load() != 0 && run.stop.load() == 0) {
      result.interrupted = true;
      run.stop.store(1);
    }
    counts.fileRecords = data.records;
    counts.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (run.options.progress &&
        Clock::now() - shown >= std::chrono::duration<double>(run.options.progressSeconds)) {
      shown = Clock::now();
      run.options.progress(counts);
    }
  }
}

// Opens the data file and finds where the run goes on; false when there is
// nothing to play: a problem, or the bounds met already.
bool PrepareFile(const DatagenOptions& options, DataFile& data, RunProgress& progress,
                 DatagenResult& result) {
  std::vector<std::string> notes;
  if (result.problem = OpenDataFile(options.output, data, notes); !result.problem.empty())
    return false;
  for (const std::string& text : notes)
    if (options.note) options.note(text);
  result.problem = Resume(options, data, progress, result.seed);
  result.firstGame = progress.nextGame;
  result.counts.fileRecords = data.records;
  if (!result.problem.empty() || BoundReached(options, data, progress)) return false;
  // The seed is kept before the first game ends.
  if (!WriteRunProgress(options.output, progress)) {
    result.problem = "cannot write " + ProgressPath(options.output);
    return false;
  }
  return true;
}

// The game threads and the writer, with the tables configured meanwhile.
void PlayAndWrite(const DatagenOptions& options, DataFile& data, RunProgress& progress,
                  DatagenResult& result) {
  if (options.tables)
    TbConfigureFrom(options.tables->c_str(), "");
  else
    TbConfigure();
  SharedRun run{options, result.seed, options.games > 0 ? options.games : NoBound,
                progress.nextGame};
  run.running = options.threads;
  std::vector<std::thread> threads;
  for (int i = 0; i < options.threads; ++i) threads.emplace_back(PlayGames, std::ref(run));
  WriteGames(run, data, progress, result);
  for (std::thread& thread : threads) thread.join();
  TbShutdown();
}

} // namespace

DatagenResult RunDatagen(const DatagenOptions& options) {
  DatagenResult result;
  DataFile data;
  RunProgress progress;
  if (PrepareFile(options, data, progress, result)) PlayAndWrite(options, data, progress, result);
  CloseDataFile(data);
  return result;
}
