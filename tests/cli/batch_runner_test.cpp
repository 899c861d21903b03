// SPDX-License-Identifier: MIT
// The batch runner's parts without a process: the plan of a batch, the
// order of its output, its summary, exit status, stop and progress line.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "cli/batch_options.h"
#include "cli/batch_plan.h"
#include "cli/batch_printer.h"
#include "cli/batch_runner.h"
#include "cli/terminal_text.h"
#include "support/test_files.h"

namespace {

using namespace cli;
using testsupport::ScratchDir;

// What a printer wrote to a stream in memory.
struct Captured {
  char* text = nullptr;
  size_t size = 0;
  std::FILE* stream = open_memstream(&text, &size);
  ~Captured() {
    std::fclose(stream); // last: the text buffer is the stream's until it closes
    std::free(text);
  }
  std::string str() {
    std::fflush(stream);
    return std::string(text, size);
  }
};

BatchOptions inPlace() {
  BatchOptions o;
  o.inPlace = true;
  return o;
}

TEST(BatchPlan, OutputPaths) {
  BatchOptions outDir, suffix, both;
  outDir.outDir = "out";
  suffix.suffix = "_up";
  both.outDir = "out/";
  both.suffix = "-s";
  const struct {
    const char* input;
    const BatchOptions& options;
    const char* output;
  } cases[] = {
      {"a/b.jpg", inPlace(), "a/b.jpg"}, {"a/b.jpg", outDir, "out/b.jpg"},  {"b.jpg", outDir, "out/b.jpg"},
      {"a/b.jpg", suffix, "a/b_up.jpg"}, {"b.JPEG", suffix, "b_up.JPEG"},   {"a.b.jpg", suffix, "a.b_up.jpg"},
      {"noext", suffix, "noext_up"},     {".hidden", suffix, ".hidden_up"}, {"x/a.jpg", both, "out/a-s.jpg"},
  };
  for (const auto& c : cases) EXPECT_EQ(batchOutputPath(c.input, c.options), c.output) << c.input;
}

TEST(BatchPlan, RefusalsNameTheirReason) {
  ScratchDir dir;
  mkdir(dir.path("sub").c_str(), 0755);
  for (const char* name : {"a.jpg", "b.jpg", "ro.jpg", "sub/a.jpg"})
    testsupport::writeFileBytes(dir.path(name), {0xFF, 0xD8});
  chmod(dir.path("ro.jpg").c_str(), 0444);
  const std::string a = dir.path("a.jpg"), b = dir.path("b.jpg"), ro = dir.path("ro.jpg"), sub = dir.path("sub");
  const std::string aliasOfA = dir.dir + "/./a.jpg";
  const std::vector<BatchItem> items = planBatch({a, dir.path("missing.jpg"), sub, aliasOfA, a, ro, b}, inPlace());
  const std::vector<std::string> expected = {"",
                                             "No such file or directory",
                                             "a directory, not a file",
                                             "given twice (also as " + a + ")",
                                             "given twice, worked on once",
                                             "read-only (no write permission), left as it is",
                                             ""};
  ASSERT_EQ(items.size(), expected.size());
  for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i].refusal, expected[i]) << items[i].input;

  // Into a folder: two inputs of one name, and a result that would be its own input.
  BatchOptions intoOut, intoSub;
  intoOut.outDir = dir.path("out");
  mkdir(intoOut.outDir.c_str(), 0755);
  intoSub.outDir = sub;
  const std::vector<BatchItem> out = planBatch({a, dir.path("sub/a.jpg")}, intoOut);
  EXPECT_EQ(out[0].refusal, "");
  EXPECT_EQ(out[1].refusal, "its result " + intoOut.outDir + "/a.jpg would also be that of " + a);
  EXPECT_EQ(planBatch({dir.path("sub/a.jpg")}, intoSub)[0].refusal,
            "its result would replace it (" + sub + "/a.jpg); --in-place does that");
  // The command's own input (a drop image) is read by every job: never a result.
  const std::vector<BatchItem> dropInto = planBatch({a, b}, inPlace(), {"16x16", b});
  EXPECT_EQ(dropInto[0].refusal, "");
  EXPECT_EQ(dropInto[1].refusal, "its result would replace " + b + ", which every file of the batch reads");
  EXPECT_EQ(outDirProblem(dir.path("none")), "output directory " + dir.path("none") + ": No such file or directory");
  EXPECT_EQ(outDirProblem(a), "output directory " + a + " is not a directory");
  EXPECT_EQ(outDirProblem(sub), "");
}

TEST(BatchOptions, FileListsFromAStream) {
  const struct {
    std::string text;
    bool nul;
    std::vector<std::string> names;
  } cases[] = {
      {"a.jpg\nb c.jpg\n", false, {"a.jpg", "b c.jpg"}},
      {"a.jpg\n\nb.jpg", false, {"a.jpg", "b.jpg"}},
      {std::string("a\nb.jpg\0c.jpg\0", 14), true, {"a\nb.jpg", "c.jpg"}},
      {"", false, {}},
  };
  for (const auto& c : cases) {
    std::FILE* stream =
        c.text.empty() ? std::fopen("/dev/null", "r") : fmemopen(const_cast<char*>(c.text.data()), c.text.size(), "r");
    EXPECT_EQ(readFileList(stream, c.nul), c.names) << c.text;
    std::fclose(stream);
  }
}

TEST(BatchPrinter, SummaryAndExitStatus) {
  const struct {
    BatchTally tally;
    const char* text;
    int status;
  } cases[] = {
      {{3, 0, 0, 0, {}}, "3 written", 0},
      {{37, 1, 2, 0, {"already upright"}}, "37 written, 1 unchanged (already upright), 2 failed", 1},
      {{0, 2, 0, 0, {"already upright", "nothing to do"}},
       "0 written, 2 unchanged (already upright; nothing to do)",
       0},
      {{1, 0, 0, 5, {}}, "1 written, 5 not started (interrupted)", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(summaryText(c.tally), c.text);
    EXPECT_EQ(batchExitStatus(c.tally), c.status) << c.text;
  }
}

TEST(BatchPrinter, ProgressLine) {
  EXPECT_EQ(durationText(0), "0:00");
  EXPECT_EQ(durationText(75.4), "1:15");
  EXPECT_EQ(durationText(3 * 3600 + 62), "3:01:02");
  const std::string deep = "photos/2024/summer/beach/IMG_0001.jpg";
  const struct {
    Progress progress; // what is shown
    size_t width;      // the terminal's columns
    std::string text;  // the line (at most width - 1 columns)
  } cases[] = {
      {{0, 40, {"a.jpg"}, 0.2}, 80, "[0/40] 0:00 elapsed: a.jpg"},
      {{10, 40, {"b.jpg"}, 20}, 80, "[10/40] 0:20 elapsed, about 1:00 left: b.jpg"},
      {{40, 40, {}, 80}, 80, "[40/40] 1:20 elapsed"},
      // Every file still running, in the order begun.
      {{1, 9, {"d/a.jpg", "d/b.jpg"}, 1}, 80, "[1/9] 0:01 elapsed, about 0:08 left: d/a.jpg, d/b.jpg"},
      // Too wide: the directories are shortened first, the file names never.
      {{1, 9, {"long/dir/a.jpg", "long/dir/b.jpg"}, 1},
       61,
       "[1/9] 0:01 elapsed, about 0:08 left: .../a.jpg, .../b.jpg"},
      {{1, 9, {deep}, 1}, 61, "[1/9] 0:01 elapsed, about 0:08 left: ...r/beach/IMG_0001.jpg"},
      // Then the other files are counted, then the estimate goes.
      {{1, 9, {deep, "x/b.jpg", "x/c.jpg"}, 1},
       70,
       "[1/9] 0:01 elapsed, about 0:08 left: .../beach/IMG_0001.jpg (+2 more)"},
      {{1, 9, {deep}, 1}, 36, "[1/9] 0:01 elapsed: ...IMG_0001.jpg"},
      // Only a name wider than the terminal by itself is cut; widths in columns, never half a character.
      {{0, 2, {"\xC3\xA9t\xC3\xA9.jpg"}, 0}, 23, "[0/2] 0:00 elapsed: \xC3\xA9t"},
      {{0, 2, {"\xC3\xA9t\xC3\xA9.jpg"}, 0}, 22, "[0/2] 0:00 elapsed: \xC3\xA9"},
      {{1, 2, {"abcdef"}, 1}, 20, "[1/2] 0:01 elapsed"},
      // Control characters of a name are shown escaped.
      {{0, 1, {"a\rb\x1b[2J.jpg"}, 0}, 80, "[0/1] 0:00 elapsed: a\\rb\\x1b[2J.jpg"},
  };
  for (const auto& c : cases) {
    const std::string text = progressText(c.progress, c.width);
    EXPECT_EQ(text, c.text) << c.width;
    EXPECT_LT(displayColumns(text), c.width) << text;
  }
}

// The work of a fake command: item "i" sleeps so that later items finish first.
FileOutcome fakeWork(const BatchItem& item) {
  const int n = std::stoi(item.input);
  std::this_thread::sleep_for(std::chrono::milliseconds(5 * (8 - n % 8)));
  FileOutcome outcome;
  outcome.lines = {"line one of " + item.input, "line two of " + item.input};
  outcome.result = n % 3 == 0 ? FileResult::Failed : n % 3 == 1 ? FileResult::Written : FileResult::Unchanged;
  outcome.reason = n % 3 == 0 ? item.input + ": bad" : "already upright";
  return outcome;
}

std::vector<BatchItem> numberedItems(size_t count) {
  std::vector<BatchItem> items;
  for (size_t i = 0; i < count; ++i)
    items.push_back({std::to_string(i), std::to_string(i), i == 4 ? "refused" : "", ""});
  return items;
}

// The text and tally of a batch of `count` fake items with `jobs` jobs.
std::pair<std::string, BatchTally> fakeBatch(size_t count, unsigned jobs, const ItemWork& work = fakeWork) {
  Captured out;
  const std::vector<BatchItem> items = numberedItems(count);
  BatchPrinter printer(out.stream, "fake", items.size(), {});
  std::atomic<bool> stop{false};
  runBatch(items, work, jobs, printer, stop);
  const BatchTally tally = printer.close();
  return {out.str(), tally};
}

TEST(BatchRunner, OutputInInputOrderWhateverTheJobs) {
  const auto [serial, tally] = fakeBatch(16, 1);
  std::string expected;
  for (int i = 0; i < 16; ++i) {
    const std::string n = std::to_string(i);
    if (i == 4) {
      expected += "quiltkit-cli fake: 4: refused\n";
      continue;
    }
    expected += "line one of " + n + "\nline two of " + n + "\n";
    if (i % 3 == 0) expected += "quiltkit-cli fake: " + n + ": bad\n";
  }
  EXPECT_EQ(serial, expected);
  EXPECT_EQ(summaryText(tally), "4 written, 5 unchanged (already upright), 7 failed");
  for (unsigned jobs : {2u, 4u, 32u}) EXPECT_EQ(fakeBatch(16, jobs).first, serial) << jobs << " jobs";
}

TEST(BatchRunner, StopLetsTheFilesInProgressFinish) {
  std::atomic<bool> stop{false};
  std::atomic<int> worked{0};
  const ItemWork stopAtThird = [&](const BatchItem& item) {
    if (++worked == 3) stop = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    FileOutcome outcome;
    outcome.result = FileResult::Written;
    outcome.lines = {"done " + item.input};
    return outcome;
  };
  Captured out;
  std::vector<BatchItem> items;
  for (int i = 0; i < 16; ++i) items.push_back({std::to_string(i), "", "", ""});
  BatchPrinter printer(out.stream, "fake", items.size(), {});
  runBatch(items, stopAtThird, 2, printer, stop);
  const BatchTally tally = printer.close();
  // Two jobs: the third file sets the stop; the file beside it (and at most
  // one begun in the same instant) finishes, no other begins.
  EXPECT_GE(worked.load(), 3);
  EXPECT_LE(worked.load(), 4);
  EXPECT_EQ(tally.written, size_t(worked.load()));
  EXPECT_EQ(tally.written + tally.notStarted, items.size());
  std::string expected;
  for (int i = 0; i < worked; ++i) expected += "done " + std::to_string(i) + "\n";
  EXPECT_EQ(out.str(), expected);
}

// The text of a printer drawing its progress line as `style` says: two files begun, the first finished.
std::string drawnProgress(ProgressStyle style) {
  Captured out;
  BatchPrinter printer(out.stream, "fake", 2, style);
  printer.started(0, "one.jpg");
  printer.started(1, "two.jpg");
  FileOutcome outcome;
  outcome.result = FileResult::Written;
  outcome.lines = {"a note"};
  printer.finished(0, outcome);
  printer.close();
  return out.str();
}

TEST(BatchPrinter, ProgressLineOnATerminalIsRedrawnAndRemoved) {
  const std::string text = drawnProgress({60, true});
  EXPECT_EQ(text.rfind("\r\x1b[K[0/2] 0:00 elapsed", 0), 0u) << text;
  EXPECT_NE(text.find("\r\x1b[K[0/2] 0:00 elapsed: one.jpg, two.jpg"), std::string::npos) << text;
  // The finished file leaves the line; the one still running stays.
  EXPECT_NE(text.find("\r\x1b[Ka note\n\r\x1b[K[1/2] 0:00 elapsed, about 0:00 left: two.jpg"), std::string::npos)
      << text;
  EXPECT_TRUE(text.ends_with("two.jpg\r\x1b[K")) << text;
}

TEST(BatchPrinter, PlainProgressLineHasNoEscapeSequence) {
  const std::string text = drawnProgress({60, false});
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
  // Overwritten with spaces as far as the longer line went, and wiped before a line is printed.
  const std::string both = "[0/2] 0:00 elapsed: one.jpg, two.jpg";
  EXPECT_NE(text.find("\r" + both), std::string::npos) << text;
  EXPECT_NE(text.find("\r" + std::string(both.size(), ' ') + "\ra note\n"), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with("two.jpg\r" + std::string(44, ' ') + "\r")) << text;
}

} // namespace
