// SPDX-License-Identifier: MIT
// Decoding a file's full-size bitmap on a worker thread, while its document
// shows a scaled one.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "pixels/bitmap_loader.h"

namespace pixels {

class BitmapLoadJob {
 public:
  // Starts decoding `path` at full size, or at the first paint scale of a
  // fitted view's room; `done` is called on the worker thread as its last
  // act (not when the job was cancelled).
  BitmapLoadJob(std::string path, std::function<void()> done, int roomWidth = 0, int roomHeight = 0);
  // Cancels a running decode and waits for the thread; a bitmap not taken is freed.
  ~BitmapLoadJob();
  BitmapLoadJob(const BitmapLoadJob&) = delete;
  BitmapLoadJob& operator=(const BitmapLoadJob&) = delete;

  // Whether the decode has ended (done was called or is being called).
  bool finished() const { return finished_.load(); }
  // Waits for the decode to end and hands over its result (once).
  BitmapLoadResult take();

 private:
  void run(const std::string& path, const std::function<void()>& done, int roomWidth, int roomHeight);

  std::atomic<bool> cancel_{false};   // set by the destructor: stop reading
  std::atomic<bool> finished_{false}; // the decode has ended
  BitmapLoadResult result_;           // written by the worker before it finishes
  std::thread thread_;                // the worker, joined by take() or the destructor
};

} // namespace pixels
