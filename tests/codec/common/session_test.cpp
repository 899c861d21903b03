#include <gtest/gtest.h>

#include "codec/common/memory_manager.h"
#include "codec/common/session.h"
#include "support/codec_errors.h"

namespace codec {
namespace {

using testsupport::CodecError;
using testsupport::DecoderSession;
using testsupport::EncoderSession;
using testsupport::fatalCode;
using testsupport::ThrowingErrorManager;

TEST(Session, CreateSetsStateAndMemory) {
  DecoderSession d;
  EXPECT_EQ(d.session.state, kDStateStart);
  EXPECT_TRUE(d.session.isDecoder);
  EXPECT_NE(d.session.memory, nullptr);
  EncoderSession e;
  EXPECT_EQ(e.session.state, kCStateStart);
  EXPECT_FALSE(e.session.isDecoder);
}

} // namespace
} // namespace codec
