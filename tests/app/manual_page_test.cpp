// SPDX-License-Identifier: MIT
// The manual page of quiltkit against its --help.
#include <gtest/gtest.h>

#include "app/command_line.h"
#include "support/usage_text.h"

namespace testsupport {
namespace {

TEST(AppManualPage, NamesEveryOptionOfHelp) {
  const std::string page = manualPageText("quiltkit");
  ASSERT_FALSE(page.empty());
  const std::vector<std::string> options = optionsNamed(app::usageText());
  ASSERT_GE(options.size(), 3u) << app::usageText();
  for (const std::string& option : options) {
    EXPECT_TRUE(namesOption(page, option)) << "docs/man/quiltkit.1.in does not name " << option;
  }
}

} // namespace
} // namespace testsupport
