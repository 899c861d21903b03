// SPDX-License-Identifier: MIT
// Whole lines in input order, the tally and the progress line of a batch.
#include "cli/batch_printer.h"

#include <algorithm>
#include <cmath>

namespace cli {

namespace {

constexpr const char* kClearLine = "\r\x1b[K"; // to the line's start, erase it (ECMA-48 EL)
constexpr int kSecondsPerMinute = 60;
constexpr int kSecondsPerHour = 3600;

// Cuts `text` to at most `bytes` bytes without leaving half a UTF-8 character.
void cutTo(std::string& text, size_t bytes) {
  if (text.size() <= bytes) return;
  text.resize(bytes);
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  size_t lead = text.size();
  while (lead > 0 && (byte(lead - 1) & 0xC0) == 0x80) --lead; // past the continuation bytes at the end
  if (lead == 0) return;
  --lead;
  const size_t length = byte(lead) >= 0xF0 ? 4 : byte(lead) >= 0xE0 ? 3 : byte(lead) >= 0xC0 ? 2 : 1;
  if (text.size() - lead < length) text.resize(lead);
}

} // namespace

std::string summaryText(const BatchTally& tally) {
  std::string text = std::to_string(tally.written) + " written";
  if (tally.unchanged != 0) {
    text += ", " + std::to_string(tally.unchanged) + " unchanged";
    std::string reasons;
    for (const std::string& reason : tally.unchangedReasons) reasons += (reasons.empty() ? "" : "; ") + reason;
    if (!reasons.empty()) text += " (" + reasons + ")";
  }
  if (tally.failed != 0) text += ", " + std::to_string(tally.failed) + " failed";
  if (tally.notStarted != 0) text += ", " + std::to_string(tally.notStarted) + " not started (interrupted)";
  return text;
}

int batchExitStatus(const BatchTally& tally) { return tally.failed == 0 ? 0 : 1; }

std::string durationText(double seconds) {
  const long whole = std::lround(std::max(seconds, 0.0));
  char text[32];
  if (whole >= kSecondsPerHour)
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / kSecondsPerHour,
                  whole % kSecondsPerHour / kSecondsPerMinute, whole % kSecondsPerMinute);
  else
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / kSecondsPerMinute, whole % kSecondsPerMinute);
  return text;
}

std::string progressText(const Progress& progress, size_t width) {
  std::string text = "[" + std::to_string(progress.done) + "/" + std::to_string(progress.total) + "] " +
                     durationText(progress.elapsed) + " elapsed";
  if (progress.done != 0 && progress.done < progress.total) {
    const double rest = progress.elapsed / double(progress.done) * double(progress.total - progress.done);
    text += ", about " + durationText(rest) + " left";
  }
  if (!progress.current.empty()) text += ": " + progress.current;
  cutTo(text, width == 0 ? 0 : width - 1);
  return text;
}

BatchPrinter::BatchPrinter(std::FILE* stream, const char* command, size_t total, size_t terminalWidth)
    : stream_(stream),
      command_(command),
      terminalWidth_(terminalWidth),
      start_(std::chrono::steady_clock::now()),
      outcomes_(total) {
  std::lock_guard<std::mutex> lock(mutex_);
  drawProgress();
}

void BatchPrinter::started(size_t, const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  current_ = name;
  drawProgress();
}

void BatchPrinter::finished(size_t index, FileOutcome outcome) {
  std::lock_guard<std::mutex> lock(mutex_);
  switch (outcome.result) {
    case FileResult::Written: ++tally_.written; break;
    case FileResult::Unchanged: {
      ++tally_.unchanged;
      std::vector<std::string>& reasons = tally_.unchangedReasons;
      if (!outcome.reason.empty() && std::find(reasons.begin(), reasons.end(), outcome.reason) == reasons.end())
        reasons.push_back(outcome.reason);
      break;
    }
    case FileResult::Failed: ++tally_.failed; break;
  }
  ++done_;
  outcomes_[index] = std::move(outcome);
  printReady();
}

void BatchPrinter::refresh() {
  std::lock_guard<std::mutex> lock(mutex_);
  drawProgress();
}

BatchTally BatchPrinter::close() {
  std::lock_guard<std::mutex> lock(mutex_);
  clearProgress();
  std::fflush(stream_);
  BatchTally tally = tally_;
  tally.notStarted = outcomes_.size() - done_;
  return tally;
}

void BatchPrinter::printReady() {
  std::string text;
  for (; nextToPrint_ < outcomes_.size() && outcomes_[nextToPrint_].has_value(); ++nextToPrint_) {
    text += outcomeText(command_, *outcomes_[nextToPrint_]);
    outcomes_[nextToPrint_].reset();
  }
  if (!text.empty()) {
    clearProgress();
    std::fputs(text.c_str(), stream_);
  }
  drawProgress();
}

void BatchPrinter::drawProgress() {
  if (terminalWidth_ == 0) return;
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  const std::string text = progressText({done_, outcomes_.size(), current_, elapsed}, terminalWidth_);
  std::fprintf(stream_, "%s%s", kClearLine, text.c_str());
  std::fflush(stream_);
  progressShown_ = true;
}

void BatchPrinter::clearProgress() {
  if (!progressShown_) return;
  std::fputs(kClearLine, stream_);
  progressShown_ = false;
}

} // namespace cli
