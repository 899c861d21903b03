// SPDX-License-Identifier: MIT
// Work the desktop program does off the interface thread (a save, a join,
// a search for borders): it runs on a worker thread of its own, may be
// asked to stop, and says how it ended. The states:
//   Running  --the work returns-->  Finished
//   Running  --requestStop-->  Stopping  --the work returns-->  Stopped
// A stop asked after the work returned changes nothing. Stopped means only
// that the stop came first: the work's own result tells whether it stopped
// in time (a save that was already being put in place completes). The
// work reads its stop flag where it can stop cleanly (the drivers: at each
// iMCU row, WriteOptions::stop).
#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace gui {

class BackgroundJob {
 public:
  enum class State { Running, Stopping, Finished, Stopped };
  using Work = std::function<void(const std::atomic<bool>& stop)>;

  // Starts `work` on a worker thread; `done` is called there as its last act.
  BackgroundJob(Work work, std::function<void()> done = {});
  // Asks a running work to stop and waits for it.
  ~BackgroundJob();
  BackgroundJob(const BackgroundJob&) = delete;
  BackgroundJob& operator=(const BackgroundJob&) = delete;

  // Asks the work to stop (Running becomes Stopping; otherwise nothing changes).
  void requestStop();
  // Waits until the work has returned.
  void wait();
  State state() const { return state_.load(); }
  // Whether the work has returned (Finished or Stopped).
  bool ended() const { return state() == State::Finished || state() == State::Stopped; }

 private:
  std::atomic<bool> stop_{false};            // the flag the work reads
  std::atomic<State> state_{State::Running}; // where the job is
  std::thread thread_;                       // the worker, joined by wait() or the destructor
};

} // namespace gui
