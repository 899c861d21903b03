// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "codec/common/error_manager.h"
#include "support/codec_errors.h"

namespace codec {
namespace {

using testsupport::CodecError;
using testsupport::DecoderSession;
using testsupport::fatalCode;

// The formatted text of the message now stored in the session's manager.
std::string formatted(SessionCommon* session) {
  char buffer[kMsgBufferSize];
  // Prefilling with '#' leaves no NUL in the buffer except one that formatMessage writes. The
  // memchr check below therefore passes only if the text is terminated within kMsgBufferSize
  // bytes.
  std::memset(buffer, '#', sizeof buffer);
  session->errorManager->formatMessage(session, buffer);
  EXPECT_NE(std::memchr(buffer, '\0', sizeof buffer), nullptr) << "text not terminated inside its buffer";
  return buffer;
}

// Sets a code and integer parameters in list order, at most as many as msgParm.i holds. Slots that
// are not listed read as 0.
void setInts(ErrorManager* err, int code, std::initializer_list<int> parms) {
  err->msgCode = code;
  std::memset(&err->msgParm, 0, sizeof err->msgParm);
  int i = 0;
  for (int p : parms) err->msgParm.i[i++] = p;
}

void setText(ErrorManager* err, int code, const char* text) {
  err->msgCode = code;
  std::memset(&err->msgParm, 0, sizeof err->msgParm);
  // The memset above keeps the last byte zero. The copy of at most kMsgParmChars - 1 characters
  // therefore stays terminated even when strncpy itself writes no NUL.
  std::strncpy(err->msgParm.s, text, kMsgParmChars - 1);
}

TEST(ErrorManager, InitInstallsDefaultsAndKeepsParameters) {
  ErrorManager err;
  // Every byte starts as 0x5a, so each equality below proves init wrote that field. msgParm.i[0]
  // is set to show that init leaves parameters as they were.
  std::memset(&err, 0x5a, sizeof err);
  err.msgParm.i[0] = 1234;
  EXPECT_EQ(initErrorManager(&err), &err);
  EXPECT_EQ(err.msgParm.i[0], 1234);
  EXPECT_EQ(err.msgCode, 0);
  EXPECT_EQ(err.traceLevel, 0);
  EXPECT_EQ(err.numWarnings, 0);
  EXPECT_EQ(err.messageTable, messageTable);
  EXPECT_EQ(err.lastMessage, kLastMessage);
  EXPECT_EQ(err.addonMessageTable, nullptr);
  EXPECT_EQ(err.firstAddonMessage, 0);
  EXPECT_EQ(err.lastAddonMessage, 0);
  EXPECT_NE(err.errorExit, nullptr);
  EXPECT_EQ(err.formatMessage, defaultFormatMessage);
}

// Warnings: only the first is written unless traceLevel >= 3; all are counted.
// Trace messages: written when their level is within traceLevel.
TEST(ErrorManager, WarningCountingAndTraceLevels) {
  // Example: traceLevel 0 with levels {0, -1, -1} writes the level-0 trace and the first warning
  // but only counts the second, giving 2 lines and 2 warnings. traceLevel 1 with {0, 1, 2} writes
  // levels 0 and 1 only.
  struct Case {
    int traceLevel;
    int levels[3]; // emitted in order
    int written;   // lines expected
    int warnings;  // numWarnings expected
  } cases[] = {
      {0, {-1, -1, -1}, 1, 3}, {2, {-1, -1, -1}, 1, 3}, {3, {-1, -1, -1}, 3, 3}, {0, {0, 1, 2}, 1, 0},
      {1, {0, 1, 2}, 2, 0},    {4, {0, 3, 4}, 3, 0},    {0, {0, -1, -1}, 2, 2},
  };
  for (const Case& c : cases) {
    DecoderSession d;
    d.errors.traceLevel = c.traceLevel;
    for (int level : c.levels) {
      // A negative level stands for a warning; any other value sends a trace message at that
      // level.
      if (level < 0)
        warn(&d.session, kWarnJpegEof);
      else
        trace(&d.session, level, kTraceEoi);
    }
    EXPECT_EQ(d.errors.writtenCount, c.written) << "traceLevel " << c.traceLevel;
    EXPECT_EQ(d.errors.numWarnings, c.warnings) << "traceLevel " << c.traceLevel;
  }
}

TEST(ErrorManager, ResetClearsWarningsAndCode) {
  DecoderSession d;
  warn(&d.session, kWarnHuffBadCode);
  warn(&d.session, kWarnHuffBadCode);
  // Reset zeroes the count and the code but does not undo output. written holds one line because
  // the second warning was counted without being written.
  d.errors.resetErrorManager(&d.session);
  EXPECT_EQ(d.errors.numWarnings, 0);
  EXPECT_EQ(d.errors.msgCode, 0);
  EXPECT_EQ(d.errors.written, "Corrupt JPEG data: bad Huffman code\n");
}

// Examples: 0xab through the table's 0x%x gives 0xab, and the trace text pads each %3d to three
// columns after its leading spaces. An extra parameter for a text without conversions is ignored.
// Codes below 0, or at kMsgCount and beyond, print as bogus with the code itself.
TEST(ErrorManager, FormatsIntegersOfTheTable) {
  struct Case {
    int code;
    std::initializer_list<int> parms;
    std::string text;
  } cases[] = {
      {kBogusMessageCode, {}, "Bogus message code 0"},
      {kMsgCount, {}, "Bogus message code " + std::to_string(kMsgCount)},
      {-3, {}, "Bogus message code -3"},
      {kBadLibVersion, {90, 80}, "Wrong JPEG library version: library is 90, caller expects 80"},
      {kDacValue, {0xab}, "Bogus DAC value 0xab"},
      {kNoHuffTable, {2}, "Huffman table 0x02 was not defined"},
      {kBadDropSampling, {1, 2, 1, 1, 1, 'h'}, "Component index 1: mismatching sampling ratio 2:1, 1:1, h"},
      {kTraceHuffBits, {1, 2, 3, 4, 5, 6, 7, 8}, "          1   2   3   4   5   6   7   8"},
      {kTraceAdobe, {100, 0x8000, 0, 1}, "Adobe APP14 marker: version 100, flags 0x8000 0x0000, transform 1"},
      {kWarnJpegEof, {7}, "Premature end of JPEG file"},
      {kTooManyScans, {1000}, "Too many scans: more than 1000 in one image, far beyond what any encoder writes"},
  };
  for (const Case& c : cases) {
    DecoderSession d;
    setInts(&d.errors, c.code, c.parms);
    EXPECT_EQ(formatted(&d.session), c.text) << c.code;
  }
}

// When the text's first conversion is %s, the string parameter is substituted there, wherever it
// stands in the text.
TEST(ErrorManager, LeadingPercentSTakesTheString) {
  DecoderSession d;
  setText(&d.errors, kSofBeforeMarker, "SOS");
  EXPECT_EQ(formatted(&d.session), "Invalid JPEG file structure: SOS before SOF");
  setText(&d.errors, kTempFileCreate, "/tmp/x");
  EXPECT_EQ(formatted(&d.session), "Failed to create temporary file /tmp/x");
}

TEST(ErrorManager, StringParameterIsCutAt80Characters) {
  DecoderSession d;
  std::string longText(300, 'a');
  // fatalText stores the string cut to kMsgParmChars - 1 characters before raising the error,
  // which fatalCode catches and returns as its code.
  int code = fatalCode([&] { fatalText(&d.session, kSofBeforeMarker, longText.c_str()); });
  EXPECT_EQ(code, kSofBeforeMarker);
  EXPECT_EQ(std::strlen(d.errors.msgParm.s), static_cast<size_t>(kMsgParmChars - 1));
  // An unterminated parameter written directly is still cut, never overread.
  d.errors.msgCode = kSofBeforeMarker;
  // Filling all kMsgParmChars bytes leaves the string field unterminated. The expected text shows
  // the formatter reads only the first kMsgParmChars - 1.
  std::memset(d.errors.msgParm.s, 'b', kMsgParmChars);
  std::string text = formatted(&d.session);
  EXPECT_EQ(text, "Invalid JPEG file structure: " + std::string(kMsgParmChars - 1, 'b') + " before SOF");
}

// Add-on codes index this table from firstAddonMessage, so 1000 is entry 0 and 1010 is the last.
TEST(ErrorManager, AddonTableAndItsUnsafeTexts) {
  static const char* const addon[] = {
      "Own message %d and %d",      // 1000
      nullptr,                      // 1001: no text
      "Name %s",                    // 1002
      "Count %d name %s",           // 1003: %s after an integer would read an int as a pointer
      "Name %s again %s and %d",    // 1004: only the first %s has a parameter
      "Store %n here",              // 1005
      "Wide %ld, star %*d, %f, %p", // 1006
      "Full 100%",                  // 1007
      "Width %05d|%-4x|%.3u|%%",    // 1008
      "Huge %1000000d",             // 1009
      "%d%d%d%d%d%d%d%d%d",         // 1010: a ninth conversion has no parameter
  };
  struct Case {
    int code;
    bool text; // string parameter
    const char* expected;
  } cases[] = {
      {1000, false, "Own message 5 and 6"},
      {1001, false, "Bogus message code 1001"},
      {1002, true, "Name xyz"},
      {1003, false, "Count 5 name %s"},
      {1004, true, "Name xyz again %s and %d"},
      {1005, false, "Store %n here"},
      {1006, false, "Wide %ld, star %*d, %f, %p"},
      {1007, false, "Full 100%"},
      {1008, false, "Width 00005|6   |007|%"},
      {1009, false, "Huge %1000000d"},
      {1010, false, "56789101112%d"},
      {999, false, "Bogus message code 999"},
      {1011, false, "Bogus message code 1011"},
  };
  // These stay as literal text: %n, length modifiers, *, %f, %p, a huge width, and any %s after an
  // integer or after the first %s. A null entry or a code outside 1000..1010 gives the bogus-code
  // message. For 1008, 5 zero-padded to width 5 gives 00005, 6 left-justified in 4 gives '6   ',
  // and 7 at precision 3 gives 007.
  for (const Case& c : cases) {
    DecoderSession d;
    d.errors.addonMessageTable = addon;
    d.errors.firstAddonMessage = 1000;
    d.errors.lastAddonMessage = 1010;
    if (c.text)
      setText(&d.errors, c.code, "xyz");
    else
      setInts(&d.errors, c.code, {5, 6, 7, 8, 9, 10, 11, 12});
    EXPECT_EQ(formatted(&d.session), c.expected) << c.code;
  }
}

TEST(ErrorManager, OutputIsBoundedToItsBuffer) {
  static const char* const addon[] = {
      "%s%s", // second %s escaped
      "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
      "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
      "0123456789 %d %d",
      "%999d",
  };
  DecoderSession d;
  d.errors.addonMessageTable = addon;
  d.errors.firstAddonMessage = 500;
  d.errors.lastAddonMessage = 502;
  // Output longer than the buffer is cut to kMsgBufferSize - 1 characters. Text 501 is 210 digits
  // before its two numbers, and 502 pads 1 to 999 columns.
  setInts(&d.errors, 501, {1, 2});
  EXPECT_EQ(formatted(&d.session).size(), static_cast<size_t>(kMsgBufferSize - 1));
  setInts(&d.errors, 502, {1});
  EXPECT_EQ(formatted(&d.session).size(), static_cast<size_t>(kMsgBufferSize - 1));
  // With a string parameter, the second %s of 500 stays literal, giving abc%s.
  setText(&d.errors, 500, "abc");
  EXPECT_EQ(formatted(&d.session), "abc%s");
}

TEST(ErrorManager, FatalStoresCodeAndParametersThenCallsErrorExit) {
  DecoderSession d;
  // A stale value in slot 5 shows that fatal clears the parameter slots it is not given.
  d.errors.msgParm.i[5] = 99;
  try {
    // The throwing manager's errorExit raises CodecError carrying the code and the formatted text.
    // Reaching the next line would mean errorExit never ran.
    fatal(&d.session, kBadProgression, {1, 2, 3, 4});
    FAIL() << "fatal returned";
  } catch (const CodecError& e) {
    EXPECT_EQ(e.code, kBadProgression);
    EXPECT_STREQ(e.what(), "Invalid progressive parameters Ss=1 Se=2 Ah=3 Al=4");
  }
  EXPECT_EQ(d.errors.msgParm.i[5], 0);
}

// An errorExit that returns, used to check that fatal still does not return to its caller.
void returningErrorExit(SessionCommon*) {}

TEST(ErrorManagerDeathTest, ErrorExitThatReturnsEndsTheProcess) {
  // The threadsafe style runs the death statement in a freshly started copy of the test binary
  // instead of a plain fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        DecoderSession d;
        d.errors.errorExit = returningErrorExit;
        fatal(&d.session, kBadState, {200});
      },
      "");
}

TEST(ErrorManagerDeathTest, DefaultErrorExitWritesDestroysAndExitsWithStatus1) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The default errorExit is expected to print the formatted message with one newline to stderr,
  // destroy the session and exit with status 1. The anchored pattern admits no other output.
  EXPECT_EXIT(
      {
        ErrorManager err;
        initErrorManager(&err);
        DecompressSession session{};
        session.errorManager = &err;
        createSession(&session, kLibVersion, sizeof session, sizeof session, true);
        fatal(&session, kBadState, {205});
      },
      testing::ExitedWithCode(1), "^Improper call to JPEG library in state 205\n$");
}

} // namespace
} // namespace codec
