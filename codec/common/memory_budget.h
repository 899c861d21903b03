// SPDX-License-Identifier: MIT
// The memory budget of a session when "JPEGMEM" does not set one, and the
// text that explains to a user why an image was refused for it.
#pragma once

#include <cstdint>
#include <string>

namespace codec {

struct SessionCommon;

// One eighth of the machine's physical memory, at least kMinimumMemoryBudget:
// what whole-image arrays (and the loader's bitmap) may take per session.
long defaultMemoryBudget();

constexpr long kMinimumMemoryBudget = 512L * 1000 * 1000; // floor of the default budget, bytes

// Sessions that run side by side (a batch of files worked on in parallel)
// share one budget: from this call on, each session gets 1/`sessions` of the
// default or "JPEGMEM" budget, so N parallel jobs together stay within it.
// Called before the sessions start; 1 restores the whole budget.
void shareMemoryBudget(long sessions);

// How many parallel sessions share the budget (1 unless shareMemoryBudget said otherwise).
long memoryBudgetSharers();

// "Image is too large: WxH pixels need N MB of memory, more than the budget
// of M MB (JPEGMEM sets it)"; a shared budget says by how many jobs.
// `size` describes the image(s), e.g. "65500x65500 pixels".
std::string tooLargeText(const std::string& size, uint64_t neededBytes, uint64_t budgetBytes);

// For a session whose whole-image arrays were just refused ("Backing store
// not supported" raised by realization): tooLargeText with what they needed.
// Empty for any other current message.
std::string arraysRefusedText(SessionCommon* session, const std::string& size);

// Whether `bytes` more, which the caller is about to allocate for the
// session's image (an output bitmap), fit the session's budget together with
// what the session holds; when they do not, `refusal` receives tooLargeText.
bool fitsMemoryBudget(SessionCommon* session, uint64_t bytes, const std::string& size, std::string* refusal);

// "WxH pixels".
std::string pixelSize(uint32_t width, uint32_t height);

} // namespace codec
