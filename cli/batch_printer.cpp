// SPDX-License-Identifier: MIT
// Whole lines in input order, the tally and the progress line of a batch.
#include "cli/batch_printer.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "cli/terminal_text.h"

namespace cli {

namespace {

constexpr const char* kClearLine = "\r\x1b[K"; // to the line's start, erase it (ECMA-48 EL)
constexpr const char* kEllipsis = "...";       // where a directory was shortened
constexpr size_t kEllipsisColumns = 3;         // its width
// Used when TIOCGWINSZ fails or reports 0 columns.
constexpr size_t kAssumedWidth = 80;           // a terminal that does not say its size
constexpr int kSecondsPerMinute = 60;
constexpr int kSecondsPerHour = 3600;

// `name` (escaped) in at most `columns` columns: whole when it fits, else its
// directory shortened from the left (".../2024/a.jpg"); only a file name that
// alone is too wide is cut.
std::string fitName(const std::string& name, size_t columns) {
  // Trace for a name too wide: with 12 columns and the base "a.jpg" (5 columns), 12 - 3 - 5 = 4
  // columns are left for the tail of the directory.
  if (displayColumns(name) <= columns) return name;
  const size_t slash = name.rfind('/');
  const std::string_view base =
      slash == std::string::npos ? std::string_view(name) : std::string_view(name).substr(slash + 1);
  const size_t baseColumns = displayColumns(base);
  // With no directory, or no room for the ellipsis beside the base, the directory is dropped and
  // the base is cut to its first `columns` columns.
  if (slash == std::string::npos || baseColumns + kEllipsisColumns > columns)
    return std::string(leadingColumns(base, columns));
  const std::string_view directory = std::string_view(name).substr(0, slash + 1);
  return kEllipsis + std::string(trailingColumns(directory, columns - kEllipsisColumns - baseColumns)) +
         std::string(base);
}

// The running files in `columns` columns: all of them whole, or (several) each with
// its directory shortened, or the first (its directory shortened further)
// and a count of the others; empty when the first file's name does not fit.
std::string fitRunning(const std::vector<std::string>& names, size_t columns) {
  // Builds two joined lists, one of whole names and one with each directory replaced by the
  // ellipsis while keeping the slash ("photos/a.jpg" becomes ".../a.jpg").
  std::string all, shortened;
  for (const std::string& name : names) {
    const size_t slash = name.rfind('/');
    all += (all.empty() ? "" : ", ") + name;
    shortened += (shortened.empty() ? "" : ", ") + (slash == std::string::npos ? name : kEllipsis + name.substr(slash));
  }
  if (displayColumns(all) <= columns) return all;
  // A single name skips this list and goes to fitName, which can keep part of its directory.
  if (names.size() > 1 && displayColumns(shortened) <= columns) return shortened;
  const std::string more = names.size() > 1 ? " (+" + std::to_string(names.size() - 1) + " more)" : "";
  const std::string& first = names.front();
  const size_t slash = first.rfind('/');
  const size_t baseColumns = displayColumns(std::string_view(first).substr(slash == std::string::npos ? 0 : slash + 1));
  // The least the first name can take: its base, plus the ellipsis when it has a directory, plus
  // the count; three names give " (+2 more)", which is 10 columns. An empty result tells
  // progressText to try without the estimate.
  const size_t needed = baseColumns + (slash == std::string::npos ? 0 : kEllipsisColumns) + displayColumns(more);
  return needed <= columns ? fitName(first, columns - displayColumns(more)) + more : std::string();
}

} // namespace

// The written count always appears, even at 0; the other parts appear only when nonzero, and the
// reasons are joined with "; ".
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

// Unchanged and not-started files do not change the status; only failures make it 1.
int batchExitStatus(const BatchTally& tally) { return tally.failed == 0 ? 0 : 1; }

std::string durationText(double seconds) {
  // Negative times count as 0, and the rest is rounded to whole seconds: 59.6 gives "1:00" and
  // 3725.4 gives "1:02:05".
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
  // Width 0 leaves 0 columns; otherwise the last column is kept free.
  const size_t columns = width == 0 ? 0 : width - 1;
  const std::string head = "[" + std::to_string(progress.done) + "/" + std::to_string(progress.total) + "] " +
                           durationText(progress.elapsed) + " elapsed";
  std::string estimate;
  if (progress.done != 0 && progress.done < progress.total) {
    // Average seconds per finished file times the files left: 12 s with 3 of 40 done gives 12 / 3
    // * 37 = 148 s, shown as "2:28".
    const double rest = progress.elapsed / double(progress.done) * double(progress.total - progress.done);
    estimate = ", about " + durationText(rest) + " left";
  }
  std::vector<std::string> names;
  for (const std::string& name : progress.running) names.push_back(escapeControls(name));
  constexpr std::string_view kSeparator = ": ";
  if (names.empty()) return std::string(leadingColumns(head + estimate, columns));
  // The estimate goes before a file name is cut.
  for (const std::string& lead : {head + estimate, head}) {
    const size_t leadColumns = displayColumns(lead) + kSeparator.size();
    if (leadColumns >= columns) continue;
    const std::string running = fitRunning(names, columns - leadColumns);
    if (!running.empty()) return lead + std::string(kSeparator) + running;
  }
  // Last resort: the head alone with the first name cut by fitName, or just the head cut when even
  // that is too wide.
  const size_t leadColumns = displayColumns(head) + kSeparator.size();
  if (leadColumns >= columns) return std::string(leadingColumns(head, columns));
  return head + std::string(kSeparator) + fitName(names.front(), columns - leadColumns);
}

ProgressStyle progressStyle(bool quiet) {
  ProgressStyle style;
  if (quiet || !isatty(STDERR_FILENO)) return style;
  struct winsize size {};
  // A reported width of 0 columns is treated like an unknown size.
  style.width = ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col != 0 ? size.ws_col : kAssumedWidth;
  const char* term = std::getenv("TERM");
  const char* noColor = std::getenv("NO_COLOR");
  // Only TERM exactly "dumb" or a non-empty NO_COLOR turns controls off; an empty NO_COLOR keeps
  // them.
  style.lineControls =
      !(term != nullptr && std::strcmp(term, "dumb") == 0) && !(noColor != nullptr && *noColor != '\0');
  return style;
}

BatchPrinter::BatchPrinter(std::FILE* stream, const char* command, size_t total, ProgressStyle style)
    : stream_(stream), command_(command), style_(style), start_(std::chrono::steady_clock::now()), outcomes_(total) {
  std::lock_guard<std::mutex> lock(mutex_);
  drawProgress();
}

void BatchPrinter::started(size_t index, const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  // running_ is keyed by index, so the progress line lists the running files in index order.
  running_[index] = name;
  drawProgress();
}

void BatchPrinter::finished(size_t index, FileOutcome outcome) {
  std::lock_guard<std::mutex> lock(mutex_);
  switch (outcome.result) {
    case FileResult::Written: ++tally_.written; break;
    case FileResult::Unchanged: {
      ++tally_.unchanged;
      std::vector<std::string>& reasons = tally_.unchangedReasons;
      // Every unchanged file is counted, but each reason is listed once and empty reasons are not
      // listed.
      if (!outcome.reason.empty() && std::find(reasons.begin(), reasons.end(), outcome.reason) == reasons.end())
        reasons.push_back(outcome.reason);
      break;
    }
    case FileResult::Failed: ++tally_.failed; break;
  }
  ++done_;
  running_.erase(index);
  outcomes_[index] = std::move(outcome);
  // A later file's lines wait in outcomes_: if file 2 finishes before 0 and 1, all three print
  // together once 0 and 1 are done.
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
  // Files whose finished() never came, whether begun or not, count as not started.
  tally.notStarted = outcomes_.size() - done_;
  return tally;
}

void BatchPrinter::printReady() {
  std::string text;
  // Stops at the first index still without an outcome; reset frees the printed outcome.
  for (; nextToPrint_ < outcomes_.size() && outcomes_[nextToPrint_].has_value(); ++nextToPrint_) {
    text += outcomeText(command_, *outcomes_[nextToPrint_]);
    outcomes_[nextToPrint_].reset();
  }
  // The progress line is erased only when lines are printed, then redrawn below them.
  if (!text.empty()) {
    clearProgress();
    std::fputs(text.c_str(), stream_);
  }
  drawProgress();
}

void BatchPrinter::drawProgress() {
  // With no width nothing is drawn and progressShown_ stays 0, so clearProgress does nothing
  // either.
  if (style_.width == 0) return;
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  Progress progress{done_, outcomes_.size(), {}, elapsed};
  for (const auto& [index, name] : running_) progress.running.push_back(name);
  const std::string text = progressText(progress, style_.width);
  const size_t columns = displayColumns(text);
  if (style_.lineControls) {
    std::fprintf(stream_, "%s%s", kClearLine, text.c_str());
  } else { // over the last line, padded with spaces where it was longer
    // Pads with spaces to cover a longer previous line: 50 columns before and 42 now give 8
    // spaces.
    std::fprintf(stream_, "\r%s%s", text.c_str(),
                 std::string(progressShown_ > columns ? progressShown_ - columns : 0, ' ').c_str());
  }
  std::fflush(stream_);
  // Kept at least 1 so that a drawn but empty line still counts as shown and gets cleared.
  progressShown_ = std::max<size_t>(columns, 1);
}

void BatchPrinter::clearProgress() {
  if (progressShown_ == 0) return;
  if (style_.lineControls)
    std::fputs(kClearLine, stream_);
  else
    std::fprintf(stream_, "\r%s\r", std::string(progressShown_, ' ').c_str());
  progressShown_ = 0;
}

} // namespace cli
