// SPDX-License-Identifier: MIT
// The ring of row buffers between a worker thread and the caller's thread.
#include "codec/common/row_ring.h"

namespace codec {

// The worker captures `this`, and copying is deleted, so the ring must stay where it was built.
// All fields have their initial values before the worker starts.
RowRing::RowRing(uint32_t rows, uint32_t slots, std::function<void(uint32_t row)> makeRow) {
  worker_ = std::thread([this, rows, slots, makeRow = std::move(makeRow)] { work(rows, slots, makeRow); });
}

RowRing::~RowRing() { stop(); }

void RowRing::work(uint32_t rows, uint32_t slots, const std::function<void(uint32_t)>& makeRow) {
  try {
    for (uint32_t row = 0; row < rows; ++row) {
      {
        std::unique_lock<std::mutex> hold(lock_);
        // The row count wraps as unsigned. With slots = 3 and released_ = 2, rows 2 to 4 may be
        // made, and row 5 waits until take(3).
        changed_.wait(hold, [&] { return stopping_ || row - released_ < slots; });
        if (stopping_) return;
      }
      // This runs outside the lock, so the caller's thread can take and give back rows meanwhile.
      makeRow(row);
      std::lock_guard<std::mutex> hold(lock_);
      made_ = row + 1;
      changed_.notify_all();
    }
  } catch (...) {
    std::lock_guard<std::mutex> hold(lock_);
    error_ = std::current_exception();
    changed_.notify_all();
  }
}

void RowRing::take(uint32_t row) {
  std::unique_lock<std::mutex> hold(lock_);
  // The caller gives rows back before waiting, so a worker blocked on a full ring can go on.
  released_ = row; // every row before this one is given back
  changed_.notify_all();
  changed_.wait(hold, [&] { return made_ > row || error_ != nullptr; });
  // A row that was made before the worker failed is still handed over.
  if (made_ > row) return;
  const std::exception_ptr error = error_;
  hold.unlock();
  // The worker is joined before the error is raised again. The lock is released first because stop
  // takes it.
  stop();
  std::rethrow_exception(error);
}

void RowRing::stop() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    stopping_ = true;
    changed_.notify_all();
  }
  // The joinable check makes a second stop, for example from the destructor after a failed take,
  // do nothing.
  if (worker_.joinable()) worker_.join();
}

} // namespace codec
