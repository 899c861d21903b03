// quiltkit-cli: the command-line face of Quiltkit.
#include <cstdio>
#include <cstring>

namespace {

void printUsage(std::FILE* out) {
  std::fprintf(out,
               "Quiltkit %s: lossless work on JPEG files at the level of their DCT blocks\n"
               "usage: quiltkit-cli --help | --version\n",
               QK_VERSION);
}

} // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("quiltkit-cli %s\n", QK_VERSION);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    printUsage(stdout);
    return 0;
  }
  printUsage(stderr);
  return 2;
}
