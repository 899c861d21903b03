// The file commands: one line each makes a command take one file or a batch.
#include <cstring>

#include "cli/commands.h"

namespace cli {

namespace {

const FileCommand kFileCommands[] = {
    {"transcode", "IN OUT", nullptr, nullptr, transcodeFile},
    {"crop", "IN OUT GEOMETRY", nullptr, takeCropOperands, cropFile},
    {"drop", "BASE DROP OUT", takeDropOption, takeDropOperands, dropFile},
};

} // namespace

const FileCommand* findFileCommand(const char* name) {
  for (const FileCommand& command : kFileCommands)
    if (std::strcmp(command.name, name) == 0) return &command;
  return nullptr;
}

} // namespace cli
