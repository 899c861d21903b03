// SPDX-License-Identifier: MIT
// quiltkit-cli: the command-line face of Quiltkit.
#include <signal.h>

#include <cstdio>
#include <cstring>

#include "cli/commands.h"

namespace {

struct Command {
  const char* name;                  // word on the command line
  int (*run)(int argc, char** argv); // handler; null for a file command (file_command.h)
  const char* usage;                 // one-line synopsis
  const char* example;               // one example call
};

const Command kCommands[] = {
    {"info", cli::runInfo, "info FILE [--json] [--trace LEVEL]", "quiltkit-cli info photo.jpg --json"},
    {"transcode", nullptr,
     "transcode IN OUT [--coding huffman|optimized|arithmetic] [--progressive] [--copy none|comments|all] "
     "[--comment TEXT]",
     "quiltkit-cli transcode in.jpg out.jpg --coding optimized"},
    {"crop", nullptr,
     "crop IN OUT WxH[+X+Y] [--rotate 90|180|270 | --flip h|v | --orient] [--perfect] [common options]\n"
     "  crop IN OUT --trim-borders [--tolerance N] [common options]",
     "quiltkit-cli crop scan.jpg photo.jpg --trim-borders"},
    {"drop", nullptr, "drop BASE DROP OUT [--x N] [--y N] [--from-right] [--from-bottom] [common options]",
     "quiltkit-cli drop photo.jpg logo.jpg out.jpg --from-bottom --x 16 --y 16"},
    {"join", cli::runJoin,
     "join OUT FRAME[@WxH+X+Y][:logo,legend=N] [--logo] [--legend N]... [--columns N] [--rows N] [--spacing H,V] "
     "[--drop-bases LOGO,L1,L2,L3] [common options]",
     "quiltkit-cli join grid.jpg a.jpg:logo b.jpg@320x240+0+0 --legend 2 --columns 2 --rows 1"},
    {"rotate", nullptr, "rotate IN OUT 90|180|270 [--perfect] [common options]",
     "quiltkit-cli rotate photo.jpg upright.jpg 90"},
    {"flip", nullptr, "flip IN OUT horizontal|vertical [--perfect] [common options]",
     "quiltkit-cli flip photo.jpg mirror.jpg horizontal"},
    {"transpose", nullptr, "transpose IN OUT [--perfect] [common options]",
     "quiltkit-cli transpose photo.jpg transposed.jpg"},
    {"transverse", nullptr, "transverse IN OUT [--perfect] [common options]",
     "quiltkit-cli transverse photo.jpg transversed.jpg"},
    {"grayscale", nullptr, "grayscale IN OUT [common options]", "quiltkit-cli grayscale photo.jpg grey.jpg"},
    {"orient", nullptr, "orient IN OUT [--perfect] [common options]", "quiltkit-cli orient camera.jpg upright.jpg"},
    {"decode", cli::runDecode, "decode IN OUT.bmp|OUT.ppm|OUT.pgm [--scale M/N] [--accept-damaged]",
     "quiltkit-cli decode photo.jpg photo.ppm --scale 1/2"},
};

void printUsage(std::FILE* out) {
  std::fprintf(out, "Quiltkit %s: lossless work on JPEG files at the level of their DCT blocks\n\n", QK_VERSION);
  std::fprintf(out, "usage: quiltkit-cli COMMAND ARGS...   (or --help, --version)\n\ncommands:\n");
  for (const Command& c : kCommands) std::fprintf(out, "  %s\n      e.g. %s\n", c.usage, c.example);
  std::fprintf(out,
               "\ncommon options of the commands that write JPEG files:\n"
               "  --coding huffman|optimized|arithmetic   entropy coding (default optimized)\n"
               "  --coding same                           the source's coding (arithmetic and progressive kept,\n"
               "                                          else optimized): the default of the orientation commands\n"
               "  --copy none|comments|all                markers carried over (default all)\n"
               "  --comment TEXT                          comment written first\n"
               "  --progressive                           write a progressive file\n"
               "  --verify                                re-read the output and check its coefficients\n"
               "  --accept-damaged                        write even when the input is damaged (damaged blocks grey)\n"
               "  --quiet                                 no notes (errors are still shown)\n"
               "\nmany files at once (every command above but info, join and decode): the command's own\n"
               "  operands first (crop's geometry, drop's DROP, rotate's angle, flip's direction), then the files\n"
               "  --in-place FILE...        each file replaced by its result (atomically; its mode kept)\n"
               "  --out-dir DIR FILE...     results under DIR with the same names\n"
               "  --suffix S                S before each result's extension (beside the input, or in DIR)\n"
               "  -                         the names come from standard input, one a line (-0: NUL-separated)\n"
               "  --jobs N                  files worked on at once (default: one per processor)\n"
               "  --keep-time               each result keeps its input's access and modification times (also\n"
               "                            for one file IN OUT)\n"
               "  e.g. find . -name '*.jpg' -print0 | quiltkit-cli orient --in-place -0 -\n"
               "       quiltkit-cli crop --out-dir frames 640x480+16+32 *.jpg\n"
               "  One bad file never stops the batch; a summary ends it (\"37 written, 1 unchanged (already upright),\n"
               "  2 failed\"). Ctrl+C stops after the files in progress.\n"
               "\norientation (rotate, flip, transpose, transverse, orient; crop --rotate/--flip/--orient, whose\n"
               "  frame is given as the output is seen): blocks that only partly fill the image's right or\n"
               "  bottom edge are trimmed when the transform would move them to the left or top, with a note;\n"
               "  --perfect refuses instead (exit 1). orient applies the Exif orientation tag and sets it to 1.\n"
               "\ncrop --trim-borders: the frame is what lies inside the uniform borders (rows or columns whose\n"
               "  pixels, but for max(2, 0.5%%) of them, stay within --tolerance N levels, default 12, of the\n"
               "  colour at that edge); its left and top edges go out to the block grid, so nothing inside is\n"
               "  cut. Without a uniform border the whole image is written, with a note.\n"
               "\njoin: a frame's :logo and :legend=N (or --logo, --legend N after it) drop the files\n"
               "  BASE_NxM.jpg named by --drop-bases (default drop/logo,drop/legend1,drop/legend2,drop/legend3)\n"
               "  into its bottom-left and bottom-right corners; N x M is its block size / 8.\n"
               "\nexit status:\n"
               "  0  written (join: every frame placed)\n"
               "  1  failed, reason on stderr: nothing written and OUT left as it was (damaged input:\n"
               "     see --accept-damaged; join: the frames that could be placed are written, the\n"
               "     others are named with the reason; a batch: some file failed, the others are done)\n"
               "  2  usage error (nothing done)\n"
               "  a batch stopped by Ctrl+C prints its summary, then ends by the signal (130 in a shell)\n"
               "\nJPEGMEM (thousands of bytes, or millions with m) sets the memory an image may take;\n"
               "without it the budget is one eighth of the machine's memory; JPEGMEM=0 lifts it.\n");
}

} // namespace

namespace cli {

int notAvailable(const char* command) {
  std::fprintf(stderr, "quiltkit-cli: %s: not available yet\n", command);
  return 1;
}

} // namespace cli

int main(int argc, char** argv) {
  // A file-size limit then makes a write fail with EFBIG, which the commands
  // report and clean up after, instead of ending the program part-way.
  signal(SIGXFSZ, SIG_IGN);
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf(
        "quiltkit-cli %s\n"
        "Copyright (C) 2026 the Quiltkit developers\n"
        "License MIT: you may use, copy, change and share it; there is no warranty.\n",
        QK_VERSION);
    return 0;
  }
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    printUsage(stdout);
    return 0;
  }
  if (argc >= 2) {
    for (const Command& c : kCommands) {
      if (std::strcmp(argv[1], c.name) != 0) continue;
      if (c.run != nullptr) return c.run(argc - 2, argv + 2);
      return cli::runFileCommand(*cli::findFileCommand(c.name), argc - 2, argv + 2);
    }
    std::fprintf(stderr, "quiltkit-cli: unknown command '%s'\n\n", argv[1]);
  }
  printUsage(stderr);
  return 2;
}
