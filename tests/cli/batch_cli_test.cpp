// SPDX-License-Identifier: MIT
// quiltkit-cli on many files at once: results identical to single runs
// whatever the jobs, bad files reported and left as they were, usage
// errors before any work, a shared memory budget, Ctrl+C, and the progress
// line only on a terminal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "support/cli_runner.h"
#include "support/exif_writer.h"
#include "support/image_planes.h"
#include "support/test_files.h"

namespace {

using namespace testsupport;

const char* const kFixtures[] = {"ff420_100x75_q2.jpg", "ff422_33x7_q4.jpg", "gray_17x17.jpg",
                                 "ff444_17x17_q2.jpg",  "h411_64x32.jpg",    "stb420_100x75_q50.jpg"};
constexpr time_t kOldTime = 1000000000; // 2001-09-09: a modification time no run can give

// Copies of the fixtures in `dir`, with an old modification time; their paths.
std::vector<std::string> copyFixtures(const ScratchDir& dir, const std::string& prefix = "") {
  std::vector<std::string> paths;
  for (const char* name : kFixtures) {
    paths.push_back(dir.path(prefix + name));
    copyFixture(name, paths.back());
    const struct timespec times[2] = {{kOldTime, 0}, {kOldTime, 0}};
    utimensat(AT_FDCWD, paths.back().c_str(), times, 0);
  }
  return paths;
}

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

struct stat statOf(const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info;
}

// Runs the same six fixtures as a batch twice, once with one job and once with four jobs plus
// --keep-time and --quiet, and checks each result against a separate single-file run of its
// fixture. The serial run, lacking --quiet, must print exactly the summary line.
TEST(BatchCli, InPlaceEqualsSingleRunsWhateverTheJobs) {
  ScratchDir serial, parallel, single;
  const std::vector<std::string> serialFiles = copyFixtures(serial), parallelFiles = copyFixtures(parallel);
  // Only the second file gets mode 0640, so the checks on mode below show that an in-place result
  // keeps the permissions of the file it replaces.
  chmod(serialFiles[1].c_str(), 0640);
  chmod(parallelFiles[1].c_str(), 0640);
  CliResult r = runCli(with({"transcode", "--in-place", "--progressive", "--jobs", "1"}, serialFiles));
  ASSERT_EQ(r.exitCode, 0) << r.standardErr;
  EXPECT_EQ(r.standardErr, "quiltkit-cli transcode: 6 written\n");
  r = runCli(
      with({"transcode", "--in-place", "--progressive", "--jobs", "4", "--keep-time", "--quiet"}, parallelFiles));
  ASSERT_EQ(r.exitCode, 0) << r.standardErr;
  EXPECT_EQ(r.standardErr, "");
  for (size_t i = 0; i < serialFiles.size(); ++i) {
    const std::string reference = single.path(kFixtures[i]);
    // The reference is made from the untouched fixture with the single-file form, INPUT OUTPUT,
    // and --force, into its own directory, so the batch results cannot affect it.
    ASSERT_EQ(runCli({"transcode", fixturePath(kFixtures[i]), reference, "--progressive", "--force"}).exitCode, 0);
    EXPECT_EQ(readFileBytes(serialFiles[i]), readFileBytes(reference)) << kFixtures[i];
    EXPECT_EQ(readFileBytes(parallelFiles[i]), readFileBytes(reference)) << kFixtures[i];
    // Without --keep-time a rewritten file must get a new modification time; with it, the parallel
    // copy must still carry kOldTime.
    EXPECT_NE(statOf(serialFiles[i]).st_mtime, kOldTime) << kFixtures[i];
    EXPECT_EQ(statOf(parallelFiles[i]).st_mtime, kOldTime) << kFixtures[i] << ": --keep-time";
  }
  EXPECT_EQ(statOf(serialFiles[1]).st_mode & 07777, 0640u);
  EXPECT_EQ(statOf(parallelFiles[1]).st_mode & 07777, 0640u);
  // Lossless, as the outside decoder sees it; and no temporary file left.
  const ImagePlanes before = judgePlanes(fixturePath(kFixtures[0])), after = judgePlanes(parallelFiles[0]);
  EXPECT_TRUE(sameRegion(before, 0, 0, after, 0, 0, before.width, before.height));
  // Each directory holds exactly as many entries as it had inputs, so no temporary file survived
  // the in-place replacement.
  EXPECT_EQ(serial.entries().size(), serialFiles.size());
  EXPECT_EQ(parallel.entries().size(), parallelFiles.size());
}

// Nine inputs, three good and six refused or failed, must give exit status 1, one named line per
// bad input, a final summary, and no change to any bad file.
TEST(BatchCli, OneBadFileNeverStopsTheBatch) {
  ScratchDir dir;
  const std::vector<std::string> good = copyFixtures(dir);
  const std::string notJpeg = dir.path("notes.jpg"), readOnly = dir.path("ro.jpg"), folder = dir.path("folder.jpg"),
                    damaged = dir.path("damaged.jpg"), missing = dir.path("missing.jpg");
  writeFileBytes(notJpeg, {'h', 'e', 'l', 'l', 'o'});
  copyFixture("gray_17x17.jpg", readOnly);
  chmod(readOnly.c_str(), 0444);
  mkdir(folder.c_str(), 0755);
  // The damaged input is a real fixture cut to half its length, so it starts as a valid JPEG and
  // ends early.
  std::vector<uint8_t> cut = readFixture("ff420_227x149_q31.jpg");
  cut.resize(cut.size() / 2);
  writeFileBytes(damaged, cut);
  const std::vector<std::string> bad = {notJpeg, readOnly, damaged};
  std::vector<std::vector<uint8_t>> badBytes;
  for (const std::string& path : bad) badBytes.push_back(readFileBytes(path));

  // The dir/./name entry is the same file as good[0] under another spelling, so it must be
  // reported as given twice. The missing path is never created.
  const CliResult r = runCli({"crop", "--in-place", "--jobs", "3", "32x16", good[0], notJpeg, missing, good[1], folder,
                              readOnly, dir.dir + "/./" + kFixtures[0], damaged, good[2]});
  EXPECT_EQ(r.exitCode, 1);
  const std::string prefix = "quiltkit-cli crop: ";
  for (const std::string& line : {
           prefix + notJpeg + ": Not a JPEG file: starts with 0x68 0x65; left as it was",
           prefix + missing + ": No such file or directory",
           prefix + folder + ": a directory, not a file",
           prefix + readOnly + ": read-only (no write permission), left as it is",
           prefix + dir.dir + "/./" + kFixtures[0] + ": given twice (also as " + good[0] + ")",
           prefix + damaged +
               " not written (left as it was): the input is damaged; --accept-damaged writes it with "
               "the damaged blocks grey",
           prefix + "3 written, 6 failed",
       })
    EXPECT_NE(r.standardErr.find(line + "\n"), std::string::npos) << line << "\nin\n" << r.standardErr;
  // The summary must be the last line, after every per-file line, whatever the order in which the
  // three jobs finished.
  EXPECT_TRUE(r.standardErr.ends_with(prefix + "3 written, 6 failed\n")) << r.standardErr;
  for (size_t i = 0; i < bad.size(); ++i) EXPECT_EQ(readFileBytes(bad[i]), badBytes[i]) << bad[i];
  // Each good file, whatever its original size, must come out 32 pixels wide after the 32x16 crop.
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(judgePlanes(good[i]).width, 32) << good[i]; // frame or grey canvas
  // Six good files plus notJpeg, readOnly, folder and damaged make four extra entries; missing
  // never existed, and any other entry would be a leftover temporary file.
  EXPECT_EQ(dir.entries().size(), good.size() + 4);                                    // no temporary file
}

// The prefix puts a space and a newline into every input name, so only the NUL-separated list
// given with -0 can carry them.
TEST(BatchCli, OutDirSuffixAndNamesFromStandardInput) {
  ScratchDir in, out;
  const std::vector<std::string> files = copyFixtures(in, "a b\n");
  std::string names;
  // Each name ends with a NUL, including the last one.
  for (const std::string& f : files) names += f + '\0';
  // The "-" operand makes the program read the names from the text passed as runCli's fourth
  // argument; the result keeps its input's base name with the suffix before the extension, inside
  // --out-dir.
  CliResult r = runCli({"transcode", "--out-dir", out.dir, "--suffix", "-arith", "-0", "--coding", "arithmetic", "-"},
                       {}, 0, names);
  ASSERT_EQ(r.exitCode, 0) << r.standardErr;
  for (const char* name : kFixtures) {
    std::string result = name;
    // The suffix goes in front of ".jpg": for example, gray_17x17.jpg becomes
    // gray_17x17-arith.jpg.
    result.insert(result.find(".jpg"), "-arith");
    const std::string reference = in.path("reference.jpg");
    runCli({"transcode", fixturePath(name), reference, "--coding", "arithmetic", "--force"});
    EXPECT_EQ(readFileBytes(out.path("a b\n" + result)), readFileBytes(reference)) << name;
  }
  // One name a line, beside the inputs: a drop of a logo into each 4:2:0 photo.
  const std::vector<std::string> plain = copyFixtures(out, "plain-");
  const std::string logo = out.path("logo.jpg");
  ASSERT_EQ(runCli({"crop", fixturePath("ff420_227x149_q31.jpg"), logo, "16x16", "--force"}).exitCode, 0);
  // Here "-" stands among the operands: the logo is drop's own operand, plain[0] comes from the
  // command line and plain[5] from a newline-ended standard-input list, so exactly these two are
  // worked on.
  r = runCli({"drop", "--suffix", "_logo", logo, "-", plain[0]}, {}, 0, plain[5] + "\n");
  ASSERT_EQ(r.exitCode, 0) << r.standardErr;
  for (size_t i : {0, 5}) {
    std::string result = plain[i];
    result.insert(result.find(".jpg"), "_logo");
    const std::string reference = out.path("reference.jpg");
    // The reference is the single-file drop of the same logo into the same file, written beside
    // it.
    runCli({"drop", plain[i], logo, reference, "--force"});
    EXPECT_EQ(readFileBytes(result), readFileBytes(reference)) << result;
  }
}

// Four copies of one fixture carry orientation tags 6, 1, 0 and 3. A batch orient must turn the
// first and last and leave the two others byte for byte as they were.
TEST(BatchCli, OrientAndTheOtherTurnsInPlace) {
  ScratchDir dir, single;
  std::vector<std::string> files;
  for (int tag : {6, 1, 0, 3}) {
    ExifSpec spec;
    spec.orientation = tag;
    files.push_back(dir.path("tag" + std::to_string(tag) + ".jpg"));
    writeFileBytes(files.back(), insertApp1(readFixture("ff420_64x48_rst.jpg"), makeExif(spec)));
  }
  std::vector<std::string> references;
  for (const std::string& f : files) {
    references.push_back(single.path("ref" + std::to_string(references.size()) + ".jpg"));
    // Each reference is the single-file orient result for its file, made before the batch touches
    // anything.
    ASSERT_EQ(runCli({"orient", f, references.back(), "--force"}).exitCode, 0);
  }
  std::vector<std::vector<uint8_t>> before;
  for (const std::string& f : files) before.push_back(readFileBytes(f));
  CliResult r = runCli(with({"orient", "--in-place", "--jobs", "2"}, files));
  EXPECT_EQ(r.exitCode, 0) << r.standardErr;
  EXPECT_TRUE(r.standardErr.ends_with("quiltkit-cli orient: 2 written, 2 unchanged (already upright)\n"))
      << r.standardErr;
  // Each note names its file; an upright file is left byte for byte as it was, not rewritten.
  EXPECT_NE(r.standardErr.find("quiltkit-cli orient: " + files[1] +
                               ": the orientation tag is already 1: the file is left as it is"),
            std::string::npos)
      << r.standardErr;
  for (size_t i : {0, 3}) EXPECT_EQ(readFileBytes(files[i]), readFileBytes(references[i])) << files[i];
  for (size_t i : {1, 2}) EXPECT_EQ(readFileBytes(files[i]), before[i]) << files[i];
  // With another coding asked for, an upright file is written anew.
  r = runCli({"orient", "--in-place", "--coding", "huffman", files[1]});
  EXPECT_EQ(r.exitCode, 0) << r.standardErr;
  EXPECT_NE(readFileBytes(files[1]), before[1]);
  // The kinds with an operand take it before the files; an upright photo turned twice by 180 is itself again.
  r = runCli(with({"rotate", "--in-place", "180"}, files));
  EXPECT_EQ(r.exitCode, 0) << r.standardErr;
  // The flip writes _m copies beside the inputs and leaves them in place, so the second rotate by
  // 180 brings the in-place files back to their oriented state, which the loop compares with the
  // references.
  r = runCli(with({"flip", "--suffix", "_m", "--quiet", "v"}, files));
  EXPECT_EQ(r.exitCode, 0) << r.standardErr;
  r = runCli(with({"rotate", "--in-place", "--quiet", "180"}, files));
  for (size_t i = 0; i < files.size(); ++i) {
    const ImagePlanes turned = judgePlanes(files[i]), reference = judgePlanes(references[i]);
    EXPECT_TRUE(sameRegion(turned, 0, 0, reference, 0, 0, reference.width, reference.height)) << files[i];
  }
  EXPECT_EQ(judgePlanes(dir.path("tag1_m.jpg")).width, 64);
  // An angle other than 90, 180 or 270 is a usage error, exit status 2, reported before any file
  // is touched.
  r = runCli(with({"rotate", "--in-place", "45"}, files));
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.standardErr.find("the angle is 90, 180 or 270, not '45'"), std::string::npos) << r.standardErr;
}

// Each bad command line gets two real files appended and must fail with status 2 and its message.
// Afterwards every fixture copy must still equal its fixture, proving no case did any work.
TEST(BatchCli, UsageErrorsComeBeforeAnyWork) {
  ScratchDir dir;
  const std::vector<std::string> files = copyFixtures(dir);
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"transcode", "--out-dir", dir.path("none")}, "output directory"},
      {{"transcode", "--out-dir", files[0]}, "is not a directory"},
      {{"transcode", "--in-place", "--out-dir", dir.dir}, "exclude each other"},
      {{"transcode", "--in-place", "--suffix", "_x"}, "exclude each other"},
      {{"transcode", "--suffix", "a/b"}, "cannot hold"},
      {{"transcode", "--in-place", "--jobs", "0"}, "--jobs needs a number"},
      {{"transcode", "--in-place", "--jobs", "many"}, "--jobs needs a number"},
      {{"transcode", "--jobs", "2", files[0], dir.path("out.jpg")}, "need --in-place"},
      {{"crop", "--in-place", "16x16+4"}, "is not WxH"},
      {{"drop", "--in-place", "--x", "-3", files[0]}, "--x needs"},
  };
  for (const auto& c : cases) {
    // The files are appended after the case's own arguments, so a bad option or operand always
    // precedes valid inputs.
    const CliResult r = runCli(with(c.args, {files[1], files[2]}));
    EXPECT_EQ(r.exitCode, 2) << c.message;
    EXPECT_NE(r.standardErr.find(c.message), std::string::npos) << r.standardErr;
  }
  CliResult r = runCli({"crop", "--in-place", "16x16"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.standardErr.find("a batch needs GEOMETRY FILE..."), std::string::npos) << r.standardErr;
  // Comparing with the fixture itself, not a snapshot, also covers the cases that name files[0] in
  // their arguments.
  for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(readFileBytes(files[i]), readFixture(kFixtures[i]));
  // No names on standard input: nothing to do.
  r = runCli({"transcode", "--in-place", "-"});
  EXPECT_EQ(r.exitCode, 0) << r.standardErr;
  EXPECT_EQ(r.standardErr, "quiltkit-cli transcode: 0 written\n");
}

// A budget of 9m is enough for one job on the large photo. Split over two jobs it becomes 4.5 MB
// each, the photo no longer fits, and both files fail with status 1.
TEST(BatchCli, ParallelJobsShareTheMemoryBudget) {
  ScratchDir dir;
  const std::vector<std::string> files = {dir.path("a.jpg"), dir.path("b.jpg")};
  for (const std::string& f : files) copyFixture("ff420_1920x1080_photo.jpg", f);
  // One job may take the whole budget; two halve it, and the photo no longer fits.
  const std::vector<std::string> budget = {"JPEGMEM=9m"};
  // The second runCli argument holds environment settings for the child, here only JPEGMEM.
  CliResult r = runCli(with({"transcode", "--in-place", "--jobs", "1"}, files), budget);
  EXPECT_EQ(r.exitCode, 0) << r.standardErr;
  r = runCli(with({"transcode", "--in-place", "--jobs", "2"}, files), budget);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.standardErr.find("more than the budget of 4.5 MB (JPEGMEM sets it; shared by 2 parallel jobs"),
            std::string::npos)
      << r.standardErr;
}

// Waits until one of `files` is no longer the file it was (replaced by its result).
bool waitForAReplacement(const std::vector<std::string>& files, const std::vector<ino_t>& inodes) {
  // Polls up to 2000 times at 5 ms, about ten seconds in all. A changed inode means the path now
  // names a new file renamed over the old one, not the old file rewritten.
  for (int tries = 0; tries < 2000; ++tries) {
    for (size_t i = 0; i < files.size(); ++i)
      if (statOf(files[i]).st_ino != inodes[i]) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

TEST(BatchCli, CtrlCStopsAfterTheFilesInProgress) {
  ScratchDir dir;
  std::vector<std::string> files;
  std::vector<ino_t> inodes;
  // Forty large photos keep the batch running long enough that the signal arrives with most files
  // not yet started. Each original inode is recorded for the checks.
  for (int i = 0; i < 40; ++i) {
    files.push_back(dir.path("photo" + std::to_string(i) + ".jpg"));
    copyFixture("ff420_1920x1080_photo.jpg", files.back());
    inodes.push_back(statOf(files.back()).st_ino);
  }
  const std::string err = tempPath(".err");
  // startCli returns the child's process id and sends its standard error to the err file, so the
  // test can signal it while it runs.
  const int child = startCli(with({"transcode", "--in-place", "--progressive", "--jobs", "2"}, files), err);
  ASSERT_GT(child, 0);
  ASSERT_TRUE(waitForAReplacement(files, inodes));
  // SIGINT is sent only once at least one file has been replaced, so at least one result is
  // certain.
  kill(child, SIGINT);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  const std::vector<uint8_t> errBytes = readFileBytes(err);
  const std::string stderrText(errBytes.begin(), errBytes.end());
  std::remove(err.c_str());
  // Ended by the signal, as a shell expects, after the summary.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << stderrText;
  size_t written = 0;
  // The bool adds as 0 or 1, counting the files whose inode changed.
  for (size_t i = 0; i < files.size(); ++i) written += statOf(files[i]).st_ino != inodes[i];
  EXPECT_GT(written, 0u);
  EXPECT_LT(written, files.size());
  // The whole standard error must be just the stop notice and the summary, whose counts match the
  // replaced files exactly.
  EXPECT_EQ(stderrText,
            "quiltkit-cli: stopping after the files in progress (a second signal stops at once)\n"
            "quiltkit-cli transcode: " +
                std::to_string(written) + " written, " + std::to_string(files.size() - written) +
                " not started (interrupted)\n");
  EXPECT_EQ(dir.entries().size(), files.size()); // no temporary file
  // Every file is either whole and untouched or the complete result.
  const std::string reference = tempPath(".jpg");
  ASSERT_EQ(
      runCli({"transcode", fixturePath("ff420_1920x1080_photo.jpg"), reference, "--progressive", "--force"}).exitCode,
      0);
  const std::vector<uint8_t> original = readFixture("ff420_1920x1080_photo.jpg"), result = readFileBytes(reference);
  std::remove(reference.c_str());
  for (size_t i = 0; i < files.size(); ++i) {
    const bool replaced = statOf(files[i]).st_ino != inodes[i];
    // A replaced file must equal the single-run result, and any other file must equal the fixture,
    // so no file is ever half written.
    EXPECT_EQ(readFileBytes(files[i]), replaced ? result : original) << files[i];
  }
}

// Everything a child on a pseudo-terminal wrote to it, until it ended;
// its TERM is `term`, and NO_COLOR is set when `noColor`.
std::string runOnATerminal(const std::vector<std::string>& args, const char* term = "xterm", bool noColor = false) {
  int master = -1;
  struct winsize size {};
  size.ws_col = 100;
  size.ws_row = 24;
  // Flushes every stdio stream before forking so buffered test output is not written a second time
  // by the child.
  std::fflush(nullptr);
  // forkpty gives the child the terminal's slave side as its standard streams and sets it to 100
  // columns by 24 rows, which the progress line reads as its width.
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child == 0) {
    setenv("TERM", term, 1);
    if (noColor)
      setenv("NO_COLOR", "1", 1);
    else
      unsetenv("NO_COLOR");
    // Only TERM and NO_COLOR are changed in the environment the child inherits from the test.
    execv(QK_CLI_PATH, cliArgv(args).data());
    // _exit, not exit, so a failed exec does not run the test process's atexit handlers or flush
    // its streams again.
    _exit(127);
  }
  std::string text;
  char buffer[4096];
  // Reads until read returns 0 or an error. On Linux, reading the master fails once the child's
  // side is closed, which ends the loop.
  for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  close(master);
  // Reaps the child so no zombie is left; its exit status is not checked here.
  waitpid(child, nullptr, 0);
  return text;
}

TEST(BatchCli, ProgressLineOnlyOnATerminal) {
  ScratchDir dir;
  const std::vector<std::string> files = copyFixtures(dir);
  const std::vector<std::string> args = with({"transcode", "--in-place", "--jobs", "2"}, files);
  const std::string onTerminal = runOnATerminal(args);
  // The first drawing must start with a carriage return and an erase-to-end-of-line sequence, with
  // nothing yet counted.
  EXPECT_NE(onTerminal.find("\r\x1b[K[0/6] 0:00 elapsed"), std::string::npos) << onTerminal;
  EXPECT_NE(onTerminal.find("[6/6] "), std::string::npos) << onTerminal;
  EXPECT_NE(onTerminal.find(dir.dir), std::string::npos) << "the current file is shown";
  // The line is erased before the summary, and the terminal's output translation turns the newline
  // into \r\n.
  EXPECT_TRUE(onTerminal.ends_with("\r\x1b[Kquiltkit-cli transcode: 6 written\r\n")) << onTerminal;
  // The same arguments without a terminal must give the summary alone, with no progress text.
  const CliResult r = runCli(args);
  EXPECT_EQ(r.standardErr, "quiltkit-cli transcode: 6 written\n");
  // --quiet: no progress line (and no summary when all went well).
  EXPECT_EQ(runOnATerminal(with({"transcode", "--in-place", "--quiet"}, files)), "");
  // A dumb terminal, or NO_COLOR: the line is drawn without escape sequences.
  for (const auto& [term, noColor] : {std::pair{"dumb", false}, std::pair{"xterm", true}}) {
    // Both a dumb TERM and NO_COLOR must draw the line with carriage returns only, no escape
    // character anywhere.
    const std::string plain = runOnATerminal(args, term, noColor);
    EXPECT_EQ(plain.find('\x1b'), std::string::npos) << term << " " << noColor << ": " << plain;
    EXPECT_NE(plain.find("\r[6/6] "), std::string::npos) << plain;
    EXPECT_NE(plain.find("quiltkit-cli transcode: 6 written\r\n"), std::string::npos) << plain;
  }
}

} // namespace
