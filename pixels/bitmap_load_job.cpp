// SPDX-License-Identifier: MIT
// The worker thread of a full-size bitmap load.
#include "pixels/bitmap_load_job.h"

#include <utility>

#include "platform/global_memory.h"

namespace pixels {

BitmapLoadJob::BitmapLoadJob(std::string path, std::function<void()> done, int roomWidth, int roomHeight)
    : m_thread([this, path = std::move(path), done = std::move(done), roomWidth, roomHeight] {
        run(path, done, roomWidth, roomHeight);
      }) {}

BitmapLoadJob::~BitmapLoadJob() {
  m_cancel.store(true);
  if (m_thread.joinable()) m_thread.join();
  platform::globalFree(m_result.bitmap);
}

void BitmapLoadJob::run(const std::string& path, const std::function<void()>& done, int roomWidth, int roomHeight) {
  BitmapLoadRequest request;
  request.roomWidth = roomWidth;
  request.roomHeight = roomHeight;
  request.cancel = &m_cancel;
  m_result = LoadBitmap(path.c_str(), request);
  m_finished.store(true);
  if (!m_cancel.load() && done) done();
}

BitmapLoadResult BitmapLoadJob::take() {
  if (m_thread.joinable()) m_thread.join();
  return std::exchange(m_result, BitmapLoadResult{});
}

} // namespace pixels
