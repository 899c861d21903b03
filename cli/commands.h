// The commands of quiltkit-cli; each lives in its own file.
#pragma once

namespace cli {

// Each takes the arguments after the command name and returns the exit
// status: 0 success, 1 failure (message on stderr), 2 usage error.
int runInfo(int argc, char** argv);
int runTranscode(int argc, char** argv);
int runCrop(int argc, char** argv);
int runDrop(int argc, char** argv);
int runJoin(int argc, char** argv);
int runDecode(int argc, char** argv);
int runRotate(int argc, char** argv);
int runFlip(int argc, char** argv);
int runTranspose(int argc, char** argv);
int runTransverse(int argc, char** argv);
int runGrayscale(int argc, char** argv);
int runOrient(int argc, char** argv);

// The per-file work of crop: OUT from IN as the options say; the exit status.
struct Geometry;
struct TransformOptions;
int cropFile(const char* in, const char* out, const Geometry& frame, const TransformOptions& options);

// Answer of a command whose code has not been built yet.
int notAvailable(const char* command);

} // namespace cli
