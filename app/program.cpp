// SPDX-License-Identifier: MIT
// The desktop program put together.
#include "app/program.h"

#include "app/commands.h"
#include "app/quiltkit_app.h"

bool startProgram(CQuiltkitApp& app, const std::vector<std::string>& files) {
  app.start();
  connectCommands(app);
  return app.openFiles(files);
}
