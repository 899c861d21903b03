// SPDX-License-Identifier: MIT
// The worker thread of a full-size bitmap load.
#include "pixels/bitmap_load_job.h"

#include <utility>

#include "platform/global_memory.h"

namespace pixels {

// The worker starts here; thread_ is declared last, so the flags and result_ already exist when it
// runs.
BitmapLoadJob::BitmapLoadJob(std::string path, std::function<void()> done, int roomWidth, int roomHeight)
    : thread_([this, path = std::move(path), done = std::move(done), roomWidth, roomHeight] {
        run(path, done, roomWidth, roomHeight);
      }) {}

BitmapLoadJob::~BitmapLoadJob() {
  // Set before joining, so the decode stops at its next input fill rather than running to the end.
  cancel_.store(true);
  if (thread_.joinable()) thread_.join();
  // After take(), result_ holds a null bitmap, so only an untaken bitmap is freed.
  platform::globalFree(result_.bitmap);
}

void BitmapLoadJob::run(const std::string& path, const std::function<void()>& done, int roomWidth, int roomHeight) {
  BitmapLoadRequest request;
  request.roomWidth = roomWidth;
  request.roomHeight = roomHeight;
  request.cancel = &cancel_;
  request.threads = loadThreads();
  result_ = loadBitmap(path.c_str(), request);
  // Set before done runs, so done already sees finished() true.
  finished_.store(true);
  if (!cancel_.load() && done) done();
}

BitmapLoadResult BitmapLoadJob::take() {
  if (thread_.joinable()) thread_.join();
  // A second take() gets an empty result with a null bitmap.
  return std::exchange(result_, BitmapLoadResult{});
}

} // namespace pixels
