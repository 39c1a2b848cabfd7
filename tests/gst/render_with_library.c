/* Renders a module through libzelvo-fc14 with given loops and sound options, to compare fc14dec's
 * properties with the library's own calls.
 * Usage: render_with_library MODULE OUT.raw LOOPS STEREO FILTER LED GAIN MUTE */
#include <stdio.h>
#include <stdlib.h>
#include <zelvo/fc14.h>

int main(int argc, char** argv) {
  static unsigned char module[ZELVO_FC14_LARGEST_MODULE_BYTES];
  static int16_t frames[2 * 4096];
  if (argc != 9) {
    fprintf(stderr, "usage: render_with_library MODULE OUT.raw LOOPS STEREO FILTER LED GAIN MUTE\n");
    return 2;
  }
  FILE* in = fopen(argv[1], "rb");
  const size_t size = in != NULL ? fread(module, 1, sizeof module, in) : 0;
  if (in != NULL) fclose(in);
  zelvo_fc14* song = NULL;
  const char* reason = NULL;
  if (zelvo_fc14_open(module, size, &song, &reason) != ZELVO_FC14_OK) {
    fprintf(stderr, "render_with_library: %s\n", reason);
    return 1;
  }
  const int set = zelvo_fc14_set_loops(song, (uint32_t)strtoul(argv[3], NULL, 10)) |
                  zelvo_fc14_set_stereo(song, (uint32_t)strtoul(argv[4], NULL, 10)) |
                  zelvo_fc14_set_filter(song, atoi(argv[5])) | zelvo_fc14_set_led(song, atoi(argv[6])) |
                  zelvo_fc14_set_gain(song, strtod(argv[7], NULL)) |
                  zelvo_fc14_set_mute(song, (uint32_t)strtoul(argv[8], NULL, 10));
  FILE* out = fopen(argv[2], "wb");
  int64_t n = 0;
  while (set == 0 && out != NULL && (n = zelvo_fc14_render(song, frames, 4096)) > 0) {
    fwrite(frames, 4, (size_t)n, out);
  }
  zelvo_fc14_close(song);
  return set != 0 || out == NULL || fclose(out) != 0 || n < 0;
}
