/* libzelvo-fc14: plays Future Composer 1.4 (FC14) modules into 16-bit stereo PCM at 44100 Hz, with the
 * same engine and the same bytes as the Zelvo! intro and fcplay. C API, one opaque handle per song.
 *
 * Rules that hold for every call:
 * - Nothing is global: any number of handles may be used at once, on any threads, as long as one handle
 *   is used by one thread at a time.
 * - No call prints, aborts or exits. Calls that can fail return ZELVO_FC14_OK (0) or a negative
 *   ZELVO_FC14_E_* code; zelvo_fc14_error() then tells why in one line.
 * - A NULL handle is answered with ZELVO_FC14_E_ARGUMENT, never a crash.
 */
#ifndef ZELVO_FC14_H
#define ZELVO_FC14_H

#include <stddef.h>
#include <stdint.h>

#if defined(ZELVO_FC14_BUILDING) && defined(__GNUC__)
#define ZELVO_FC14_API __attribute__((visibility("default")))
#else
#define ZELVO_FC14_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The version of this header; zelvo_fc14_version() gives the library's. The major number changes with
 * the library's ABI (and its SONAME, libzelvo-fc14.so.MAJOR). */
#define ZELVO_FC14_VERSION_MAJOR 1
#define ZELVO_FC14_VERSION_MINOR 1
#define ZELVO_FC14_VERSION_PATCH 0
#define ZELVO_FC14_VERSION_STRING "1.1.0"
#define ZELVO_FC14_VERSION \
  (ZELVO_FC14_VERSION_MAJOR * 10000 + ZELVO_FC14_VERSION_MINOR * 100 + ZELVO_FC14_VERSION_PATCH)

/* The output: interleaved frames of two signed 16-bit samples (left, right) in the machine's byte order. */
#define ZELVO_FC14_SAMPLE_RATE 44100
#define ZELVO_FC14_CHANNELS 2
/* The replayer steps 50 times per second: one tick is 882 frames. */
#define ZELVO_FC14_FRAMES_PER_TICK 882

/* Status codes. */
#define ZELVO_FC14_OK 0
#define ZELVO_FC14_E_ARGUMENT (-1) /* a NULL handle or pointer, or a value out of its range */
#define ZELVO_FC14_E_REJECTED (-2) /* the bytes are not an FC14 module that can be played */
#define ZELVO_FC14_E_NO_SONG (-3)  /* the handle holds no module (none opened, or the last open failed) */
#define ZELVO_FC14_E_RANGE (-4)    /* a seek past the end of the song or its sequence */
#define ZELVO_FC14_E_MEMORY (-5)   /* out of memory */
#define ZELVO_FC14_E_INTERNAL (-6) /* an unexpected failure inside the engine */

/* The Amiga's analog output stage, applied to the mix. */
#define ZELVO_FC14_FILTER_NONE 0  /* the bare mix (the default; the intro's bytes) */
#define ZELVO_FC14_FILTER_A500 1  /* the A500's RC high-pass (about 5.2 Hz) and low-pass (about 4420 Hz) */
#define ZELVO_FC14_FILTER_A1200 2 /* the A1200's RC high-pass (about 5.2 Hz) and low-pass (about 34.5 kHz) */

typedef struct zelvo_fc14 zelvo_fc14;

/* What a module holds, as `fcplay --info` prints it. */
typedef struct zelvo_fc14_info {
  uint64_t module_bytes;      /* size of the module image */
  uint32_t sequence_entries;
  uint32_t patterns;
  uint32_t frequency_macros;
  uint32_t volume_macros;
  uint32_t samples_used;      /* of 10 */
  uint32_t sample_bytes;
  uint32_t wavetables_used;   /* of 80 */
  uint32_t wavetable_bytes;
  uint32_t sample_data_bytes; /* samples and wavetables together */
  uint32_t speed;             /* ticks per row at the start */
  uint64_t pass_ticks;        /* one pass through the sequence, in ticks of 1/50 s */
  uint64_t pass_frames;       /* the same in frames (pass_ticks x 882) */
} zelvo_fc14_info;

/* Where the song is, as the last rendered frame left it. */
typedef struct zelvo_fc14_position {
  uint64_t frame;          /* frames since the start of the song (a seek moves it) */
  uint32_t sequence_step;  /* the sequence entry being played */
  uint32_t row;            /* 0..31 */
  uint32_t pass;           /* passes completed */
} zelvo_fc14_position;

/* Returns the library's version, e.g. "1.1.0" (a static string). */
ZELVO_FC14_API const char* zelvo_fc14_version(void);

/* Returns a static one-line text for a status code. */
ZELVO_FC14_API const char* zelvo_fc14_status_text(int status);

/* The largest module taken (1 MiB): zelvo_fc14_check and the loads refuse a larger one, and a reader may
 * refuse a larger file without reading it whole. */
#define ZELVO_FC14_LARGEST_MODULE_BYTES 1048576u

/* Checks whether size bytes are an FC14 module that can be played, without loading it. Returns
 * ZELVO_FC14_OK or ZELVO_FC14_E_REJECTED (ZELVO_FC14_E_ARGUMENT for data NULL with size > 0); when reason
 * is not NULL, it receives a static one-line reason ("ok" when the module is fine). */
ZELVO_FC14_API int zelvo_fc14_check(const void* data, size_t size, const char** reason);

/* The bytes zelvo_fc14_probe looks at: an FC14 module's header. */
#define ZELVO_FC14_PROBE_BYTES 180

/* Tells from the first size bytes of a file alone (its length may be unknown) whether it may be an FC14
 * module: ZELVO_FC14_OK when the magic is there and the header's counts and sample data are within the
 * format's limits (every module zelvo_fc14_check accepts passes), else ZELVO_FC14_E_REJECTED, always for
 * size < ZELVO_FC14_PROBE_BYTES (ZELVO_FC14_E_ARGUMENT for data NULL with size > 0). For type finders; only
 * zelvo_fc14_check judges a whole module. Since 1.1. */
ZELVO_FC14_API int zelvo_fc14_probe(const void* data, size_t size);

/* Returns a new handle that holds no module yet, or NULL when out of memory. */
ZELVO_FC14_API zelvo_fc14* zelvo_fc14_new(void);

/* Loads a module into the handle (the bytes are copied; the caller may free them at once) and puts it at
 * its start. Replaces any module the handle held; on failure the handle holds none. Keeps the loop count
 * and the sound options set before. */
ZELVO_FC14_API int zelvo_fc14_load(zelvo_fc14* song, const void* data, size_t size);

/* zelvo_fc14_new and zelvo_fc14_load in one: *out receives the handle, or NULL on failure; then, when
 * reason is not NULL, it receives a static one-line reason. */
ZELVO_FC14_API int zelvo_fc14_open(const void* data, size_t size, zelvo_fc14** out, const char** reason);

/* Frees the handle and everything it holds; NULL is ignored. */
ZELVO_FC14_API void zelvo_fc14_close(zelvo_fc14* song);

/* Returns the one-line message of the handle's last call ("" after a success); valid until the next
 * call on the handle. For a NULL handle, a static text. */
ZELVO_FC14_API const char* zelvo_fc14_error(const zelvo_fc14* song);

/* Fills *info with the module's facts. */
ZELVO_FC14_API int zelvo_fc14_get_info(zelvo_fc14* song, zelvo_fc14_info* info);

/* The length of one pass through the sequence, in ticks and in frames (either pointer may be NULL). */
ZELVO_FC14_API int zelvo_fc14_pass_length(zelvo_fc14* song, uint64_t* ticks, uint64_t* frames);

/* The loop a game engine repeats: *loop_start receives the first frame of the second pass in an
 * uninterrupted render from the start (the frame at which the sequence comes round to step 0 again) and
 * *loop_frames its length, one pass (either pointer may be NULL). A render of two or more passes holds the
 * whole loop; every later pass sounds as the loop. Since 1.1. */
ZELVO_FC14_API int zelvo_fc14_loop_point(zelvo_fc14* song, uint64_t* loop_start, uint64_t* loop_frames);

/* *frame receives the first frame of sequence step `step` in the first pass, as an uninterrupted render
 * from the start reaches it (the frame zelvo_fc14_seek_step moves to; add k passes for pass k);
 * ZELVO_FC14_E_RANGE for a step past the sequence. For CUE sheets and one file per step. Since 1.1. */
ZELVO_FC14_API int zelvo_fc14_step_frame(zelvo_fc14* song, uint32_t step, uint64_t* frame);

/* Sets how many passes through the sequence the song plays before rendering ends (default 1); 0 plays
 * without end. */
ZELVO_FC14_API int zelvo_fc14_set_loops(zelvo_fc14* song, uint32_t loops);

/* The frames the song plays with its loop count, UINT64_MAX when endless. */
ZELVO_FC14_API int zelvo_fc14_total_frames(zelvo_fc14* song, uint64_t* frames);

/* Renders up to frames stereo frames into out (2 x frames int16_t) and returns how many were written:
 * fewer only at the end of the song, 0 after it. A negative value is a status code. */
ZELVO_FC14_API int64_t zelvo_fc14_render(zelvo_fc14* song, int16_t* out, size_t frames);

/* Moves to the first frame of sequence step `step` as an uninterrupted render reaches it in the first
 * pass; ZELVO_FC14_E_RANGE (and no move) for a step past the sequence. */
ZELVO_FC14_API int zelvo_fc14_seek_step(zelvo_fc14* song, uint32_t step);

/* Moves to frame `frame` of an uninterrupted render: the frames after it are that render's, exactly.
 * ZELVO_FC14_E_RANGE (and no move) past the total frames; the total itself is the end. */
ZELVO_FC14_API int zelvo_fc14_seek_frame(zelvo_fc14* song, uint64_t frame);

/* Fills *position with where the song is. */
ZELVO_FC14_API int zelvo_fc14_get_position(zelvo_fc14* song, zelvo_fc14_position* position);

/* Sound options; each takes effect from the next rendered frame and is kept across loads. With all of
 * them at their defaults the frames are exactly the intro's. */
/* Stereo separation in percent, 0..100 (default 100: Paula's hard left and right; 0: mono). */
ZELVO_FC14_API int zelvo_fc14_set_stereo(zelvo_fc14* song, uint32_t percent);
/* One of ZELVO_FC14_FILTER_* (default NONE). */
ZELVO_FC14_API int zelvo_fc14_set_filter(zelvo_fc14* song, int filter);
/* Non-zero adds the "LED" low-pass (about 3090 Hz) after the filter (default off). */
ZELVO_FC14_API int zelvo_fc14_set_led(zelvo_fc14* song, int on);
/* Output gain in dB, -96..+24 in steps of 0.1 dB (default 0); the output is clipped, never wrapped. */
ZELVO_FC14_API int zelvo_fc14_set_gain(zelvo_fc14* song, double decibels);
/* Bit v set (v = 0..3) silences voice v in the mix; mask 0..15 (default 0). */
ZELVO_FC14_API int zelvo_fc14_set_mute(zelvo_fc14* song, uint32_t mask);

#ifdef __cplusplus
}
#endif

#endif /* ZELVO_FC14_H */
