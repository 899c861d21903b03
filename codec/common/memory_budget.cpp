// SPDX-License-Identifier: MIT
// The default memory budget and the refusal text.
#include "codec/common/memory_budget.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "codec/common/memory_manager.h"
#include "codec/common/session.h"

namespace codec {

namespace {

constexpr long kBudgetShare = 8;            // the budget is this fraction of physical memory
constexpr double kMegabyte = 1000.0 * 1000; // unit of the texts, as "JPEGMEM=…m"
constexpr double kWholeMegabytes = 100;     // from here on no decimal is shown

std::atomic<long> budgetSharers{1}; // parallel sessions sharing the budget

// Bytes as megabytes: "12875 MB", "2.1 MB".
std::string megabytes(uint64_t bytes) {
  char text[32];
  double value = double(bytes) / kMegabyte;
  // Below 100 MB one decimal is kept: 2,100,000 bytes give "2.1 MB", while 12,875,000,000 bytes
  // give "12875 MB".
  std::snprintf(text, sizeof text, value >= kWholeMegabytes ? "%.0f MB" : "%.1f MB", value);
  return text;
}

} // namespace

long defaultMemoryBudget() {
  long pages = sysconf(_SC_PHYS_PAGES);
  long pageSize = sysconf(_SC_PAGE_SIZE);
  // sysconf returns -1 when it cannot tell; the floor is used then.
  if (pages <= 0 || pageSize <= 0) return kMinimumMemoryBudget;
  // Pages are divided before the multiplication, keeping the product smaller: 4,194,304 pages of
  // 4096 bytes give 524,288 × 4096 = 2,147,483,648 bytes, which is above the floor.
  return std::max(pages / kBudgetShare * pageSize, kMinimumMemoryBudget);
}

// Counts below 1 become 1, so the division in initMemoryManager never divides by zero.
void shareMemoryBudget(long sessions) { budgetSharers.store(std::max(sessions, 1L), std::memory_order_relaxed); }

long memoryBudgetSharers() { return budgetSharers.load(std::memory_order_relaxed); }

std::string pixelSize(uint32_t width, uint32_t height) {
  return std::to_string(width) + "x" + std::to_string(height) + " pixels";
}

std::string tooLargeText(const std::string& size, uint64_t neededBytes, uint64_t budgetBytes) {
  const long sharers = memoryBudgetSharers();
  // The hint about parallel jobs appears only when more than one session shares the budget.
  const std::string shared =
      sharers > 1 ? "; shared by " + std::to_string(sharers) + " parallel jobs, --jobs 1 gives one job all of it" : "";
  return "Image is too large: " + size + " need " + megabytes(neededBytes) + " of memory, more than the budget of " +
         megabytes(budgetBytes) + " (JPEGMEM sets it" + shared + ")";
}

bool fitsMemoryBudget(SessionCommon* session, uint64_t bytes, const std::string& size, std::string* refusal) {
  const long budget = session->memory->maxMemoryToUse;
  // A budget of 0 means no limit, so any size fits.
  if (budget == 0) return true;
  // What the session already holds counts against the budget too, and the refusal reports this
  // sum.
  const uint64_t needed = bytes + uint64_t(memorySpaceAllocated(session));
  if (needed <= uint64_t(budget)) return true;
  *refusal = tooLargeText(size, needed, uint64_t(budget));
  return false;
}

std::string arraysRefusedText(SessionCommon* session, const std::string& size) {
  // Only a "Backing store not supported" message with a memory manager present gets a text;
  // memoryRefused then supplies the sum that went over budget.
  if (session->errorManager->msgCode != kNoBackingStore || session->memory == nullptr) return {};
  long needed = memoryRefused(session);
  if (needed <= 0) return {};
  return tooLargeText(size, uint64_t(needed), uint64_t(session->memory->maxMemoryToUse));
}

} // namespace codec
