/* SPDX-License-Identifier: MIT */
/* The yardstick of the decode command: stb_image (an outside JPEG decoder)
 * decodes a file and writes it as a binary PPM, as a plain program would.
 * usage: stb_to_ppm IN.jpg OUT.ppm */
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_image.h>

#include <stdio.h>

enum { kRgb = 3 }; /* samples per PPM pixel */

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: stb_to_ppm IN.jpg OUT.ppm\n");
    return 2;
  }
  int width = 0, height = 0, channels = 0;
  unsigned char* pixels = stbi_load(argv[1], &width, &height, &channels, kRgb);
  if (pixels == NULL) {
    fprintf(stderr, "stb_to_ppm: %s\n", stbi_failure_reason());
    return 1;
  }
  FILE* out = fopen(argv[2], "wb");
  int ok = out != NULL;
  if (ok) {
    fprintf(out, "P6\n%d %d\n255\n", width, height);
    ok = fwrite(pixels, (size_t)width * kRgb, (size_t)height, out) == (size_t)height;
    ok = fclose(out) == 0 && ok;
  }
  stbi_image_free(pixels);
  return ok ? 0 : 1;
}
