// SPDX-License-Identifier: MIT
// The states of a background job, each reached without any timing: the
// works wait on their stop flag or on a promise.
#include <gtest/gtest.h>

#include <future>

#include "gui/background_job.h"

namespace {

using gui::BackgroundJob;
using State = BackgroundJob::State;

// A work that returns only once asked to stop.
void untilStopped(const std::atomic<bool>& stop) {
  while (!stop.load()) std::this_thread::yield();
}

TEST(BackgroundJob, EndsFinishedOrStoppedAsTheStopCameFirstOrNot) {
  struct Case {
    const char* name;
    bool stopWhileRunning; // requestStop before the work returns
    bool stopAfterwards;   // requestStop once it has returned
    State end;
  };
  const Case cases[] = {
      {"runs to its end", false, false, State::Finished},
      {"asked to stop while it runs", true, false, State::Stopped},
      {"asked to stop once it returned", false, true, State::Finished},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::promise<void> release, done;
    std::shared_future<void> released = release.get_future().share();
    BackgroundJob job(
        [&c, released](const std::atomic<bool>& stop) {
          if (c.stopWhileRunning)
            untilStopped(stop);
          else
            released.wait();
        },
        [&done] { done.set_value(); });
    EXPECT_EQ(job.state(), State::Running);
    EXPECT_FALSE(job.ended());
    if (c.stopWhileRunning) {
      job.requestStop();
      EXPECT_TRUE(job.state() == State::Stopping || job.state() == State::Stopped);
    } else {
      release.set_value();
    }
    done.get_future().wait(); // called on the worker as its last act
    job.wait();
    if (c.stopAfterwards) job.requestStop();
    EXPECT_EQ(job.state(), c.end);
    EXPECT_TRUE(job.ended());
  }
}

TEST(BackgroundJob, DestroyedWhileRunningStopsTheWorkAndWaitsForIt) {
  std::atomic<bool> returned{false};
  {
    BackgroundJob job([&returned](const std::atomic<bool>& stop) {
      untilStopped(stop);
      returned.store(true);
    });
  }
  EXPECT_TRUE(returned.load());
}

} // namespace
