// SPDX-License-Identifier: MIT
// The worker thread of a background job and its states.
#include "gui/background_job.h"

#include <utility>

namespace gui {

// The lambda captures `this`, so the worker reads `stop_` and `state_` in place; both are declared
// before `thread_` and are set up before the thread starts.
BackgroundJob::BackgroundJob(Work work, std::function<void()> done)
    : thread_([this, work = std::move(work), done = std::move(done)] {
        work(stop_);
        State running = State::Running;
        // The exchange succeeds only if no stop came first, giving Finished. Otherwise the state
        // is Stopping and becomes Stopped. A later requestStop finds Finished and changes nothing.
        if (!state_.compare_exchange_strong(running, State::Finished)) state_.store(State::Stopped);
        if (done) done();
      }) {}

BackgroundJob::~BackgroundJob() {
  requestStop();
  // Joining is required here: destroying a joinable std::thread ends the program.
  wait();
}

void BackgroundJob::requestStop() {
  State running = State::Running;
  // Only a call that finds Running raises the flag, so the flag never goes up once the work has
  // returned.
  if (state_.compare_exchange_strong(running, State::Stopping)) stop_.store(true);
}

void BackgroundJob::wait() {
  if (thread_.joinable()) thread_.join();
}

} // namespace gui
