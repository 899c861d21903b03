// SPDX-License-Identifier: MIT
// A ring of row buffers between two threads: a worker makes rows 0, 1, 2...
// in turn into the slots (row r into slot r % slots), the caller's thread
// uses them in the same order and gives each back when done with it. The
// ring only counts; the buffers belong to its user. The worker's fatal
// error travels to the caller's thread, which raises it again in place of
// the row that could not be made.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace codec {

class RowRing {
 public:
  // Starts a worker that calls makeRow(r) for r = 0 .. rows - 1, each as
  // soon as slot r % slots is free.
  RowRing(uint32_t rows, uint32_t slots, std::function<void(uint32_t row)> makeRow);
  ~RowRing(); // stop()
  RowRing(const RowRing&) = delete;
  RowRing& operator=(const RowRing&) = delete;

  // The caller's thread: waits until row `row` is made, giving back every
  // row before it; raises the worker's error when the worker failed first.
  void take(uint32_t row);
  // Ends the worker (after the row it is making) and joins it.
  void stop();

 private:
  void work(uint32_t rows, uint32_t slots, const std::function<void(uint32_t)>& makeRow);

  std::mutex lock_;                 // guards the fields below
  std::condition_variable changed_; // a row was made or given back, or the work stopped
  uint32_t made_ = 0;               // rows the worker has finished
  uint32_t released_ = 0;           // rows the caller's thread has given back
  bool stopping_ = false;           // the caller's thread wants the worker to end
  std::exception_ptr error_;        // the worker's failure, or null
  std::thread worker_;              // the thread making the rows
};

} // namespace codec
