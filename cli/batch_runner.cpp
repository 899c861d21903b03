// SPDX-License-Identifier: MIT
// The jobs of a batch and its stop signals.
#include "cli/batch_runner.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "transform/ending_signals.h"

namespace cli {

namespace {

constexpr std::chrono::milliseconds kProgressInterval{250}; // how often the progress line's times move on

std::atomic<bool> stopRequested{false}; // a stop signal came
std::atomic<int> caughtSignal{0};       // which one
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "the signal handler may only touch lock-free atomics");

// The first signal lets the files in progress finish; a second one (a
// job waiting for a FIFO's reader, a user who will not wait) ends the
// process at once, its temporary files removed.
void onStopSignal(int number) {
  static constexpr char kStopping[] =
      "quiltkit-cli: stopping after the files in progress (a second signal stops at once)\n";
  if (stopRequested.exchange(true)) transform::endBySignal(number);
  int none = 0;
  caughtSignal.compare_exchange_strong(none, number);
  const int error = errno;
  (void)!write(STDERR_FILENO, kStopping, sizeof kStopping - 1); // said once the stop is settled
  errno = error;
}

// The jobs' shared state: the next item to take and how many jobs still run.
struct Jobs {
  std::atomic<size_t> next{0};   // index of the next item to begin
  std::mutex mutex;              // guards `running`
  std::condition_variable ended; // a job ended
  unsigned running = 0;          // jobs not yet ended
};

void job(const std::vector<BatchItem>& items, const ItemWork& work, BatchPrinter& printer,
         const std::atomic<bool>& stop, Jobs& jobs) {
  while (!stop.load()) {
    const size_t index = jobs.next.fetch_add(1);
    if (index >= items.size()) break;
    const BatchItem& item = items[index];
    printer.started(index, item.input);
    FileOutcome outcome;
    if (item.refusal.empty())
      outcome = work(item);
    else
      outcome.reason = item.input + ": " + item.refusal;
    printer.finished(index, std::move(outcome));
  }
  std::lock_guard<std::mutex> lock(jobs.mutex);
  --jobs.running;
  jobs.ended.notify_all();
}

} // namespace

void runBatch(const std::vector<BatchItem>& items, const ItemWork& work, unsigned jobs, BatchPrinter& printer,
              const std::atomic<bool>& stop) {
  Jobs shared;
  const unsigned count = static_cast<unsigned>(std::clamp<size_t>(items.size(), 1, std::max(jobs, 1u)));
  shared.running = count;
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < count; ++i)
    threads.emplace_back(job, std::cref(items), std::cref(work), std::ref(printer), std::cref(stop), std::ref(shared));
  {
    std::unique_lock<std::mutex> lock(shared.mutex);
    while (!shared.ended.wait_for(lock, kProgressInterval, [&] { return shared.running == 0; })) {
      lock.unlock();
      printer.refresh();
      lock.lock();
    }
  }
  for (std::thread& thread : threads) thread.join();
}

StopSignals::StopSignals() {
  stopRequested.store(false);
  caughtSignal.store(0);
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART; // reads and writes of the files in progress go on
  for (int number : transform::kEndingSignals) sigaction(number, &action, nullptr);
}

StopSignals::~StopSignals() {
  for (int number : transform::kEndingSignals) signal(number, SIG_DFL);
}

const std::atomic<bool>& StopSignals::stop() const { return stopRequested; }

int StopSignals::caught() const { return caughtSignal.load(); }

void StopSignals::endByCaughtSignal() {
  const int number = caught();
  if (number == 0) return;
  signal(number, SIG_DFL);
  raise(number);
}

} // namespace cli
