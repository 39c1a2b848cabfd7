/* A load test for fc14dec: playbin and filesrc ! fc14dec, both in this one process, through a random run of
 * accurate seeks, segment seeks (played to their segment-done, some looped on without a flush), pause and
 * play flips and NULL -> PLAYING cycles. Every buffer that reaches the appsinks is checked against the
 * reference render: its time stamp names its frame, its bytes are the reference's from that frame, and it
 * follows the one before it unless a seek or a restart came between. The first buffer after an accurate
 * seek is that of the target's frame.
 * Usage: gst_load_check MODULE REFERENCE.raw SEED|random [SEEKS SEGMENT_SEEKS FLIPS CYCLES]
 * (GST_LOAD_CHECK_TRACE=1 prints each step, to follow a replayed failure.)
 * Exit 0: all as expected; 1: one line naming the operation, the seed and the step; 2: bad usage. */
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "gst_needed_elements.h"

#define RATE 44100
#define BYTES_PER_FRAME 4
/* The longest any single wait may take before the run counts as hung. */
#define WAIT (20 * GST_SECOND)
#define WATCHDOG_SECONDS 60

typedef struct {
  const char* name;
  GstElement* pipeline;
  GstAppSink* sink;
  /* The frame the next buffer must start at; NO_FRAME when a seek or restart leaves it open. */
  guint64 next_frame;
  gboolean eos;
  gboolean segment_done;   /* the last segment seek has ended: nothing more comes until a seek */
  guint32 segment_done_seqnum;   /* of the last segment-done seen on the bus */
  gboolean playing;
} Pipeline;

#define NO_FRAME G_MAXUINT64

static struct {
  guint32 seed;
  guint step;
  const char* op;
  const char* pipeline;   /* the one the step works on */
  const char* call;       /* the GStreamer call it is in, for the watchdog's line */
  const guint8* reference;
  guint64 total_frames;
} run;

static gint watchdog_step = -1;

/* Ends the run with one line that is enough to replay it. */
G_GNUC_PRINTF(2, 3) static G_NORETURN void fail(const Pipeline* p, const char* format, ...) {
  va_list args;
  va_start(args, format);
  gchar* what = g_strdup_vprintf(format, args);
  va_end(args);
  fprintf(stderr, "gst_load_check: FAIL seed %u step %u %s (%s): %s\n", run.seed, run.step, run.op,
          p != NULL ? p->name : "-", what);
  g_free(what);
  /* Straight out: GStreamer's threads are still running, and a leak report would bury the line. */
  fflush(stdout);
  _exit(1);
}

/* A hang inside GStreamer (a state change that never returns) is not bounded by our waits: a thread
 * that ends the process when one step has taken far too long. */
static gpointer watchdog(gpointer data) {
  (void)data;
  gint seen = -2;
  guint still = 0;
  for (;;) {
    g_usleep(G_USEC_PER_SEC);
    const gint now = g_atomic_int_get(&watchdog_step);
    still = now == seen ? still + 1 : 0;
    seen = now;
    if (still >= WATCHDOG_SECONDS) {
      fprintf(stderr, "gst_load_check: FAIL seed %u step %d %s (%s): no progress for %d s in %s\n", run.seed, now,
              run.op, run.pipeline, WATCHDOG_SECONDS, run.call);
      _exit(1);
    }
  }
  return NULL;
}

static GstClockTime frame_time(guint64 frame) { return gst_util_uint64_scale_int(frame, GST_SECOND, RATE); }

/* The frame fc14dec starts at for a seek to `time`: the one whose span holds it. */
static guint64 seek_frame(GstClockTime time) { return gst_util_uint64_scale_int(time, RATE, GST_SECOND); }

/* Takes in one message from the bus: an error ends the run, a warning is shown, a segment-done is noted. */
static void take_message(Pipeline* p, GstMessage* message) {
  switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR:
    case GST_MESSAGE_WARNING: {
      GError* error = NULL;
      gchar* debug = NULL;
      const gboolean is_error = GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR;
      if (is_error) gst_message_parse_error(message, &error, &debug);
      else gst_message_parse_warning(message, &error, &debug);
      if (is_error) fail(p, "error from %s: %s", GST_OBJECT_NAME(GST_MESSAGE_SRC(message)), error->message);
      fprintf(stderr, "gst_load_check: warning from %s: %s\n", GST_OBJECT_NAME(GST_MESSAGE_SRC(message)),
              error->message);
      g_error_free(error);
      g_free(debug);
      break;
    }
    case GST_MESSAGE_SEGMENT_DONE:
      p->segment_done_seqnum = gst_message_get_seqnum(message);
      break;
    default:
      break;
  }
  gst_message_unref(message);
}

/* Takes in every message waiting on the bus. */
static void drain_bus(Pipeline* p) {
  GstBus* bus = gst_element_get_bus(p->pipeline);
  GstMessage* message;
  while ((message = gst_bus_pop(bus)) != NULL) take_message(p, message);
  gst_object_unref(bus);
}

/* Waits until the pipeline has reached the state it was set to (or a seek's preroll is done). */
static void settle(Pipeline* p) {
  GstState state, pending;
  run.call = "gst_element_get_state";
  const GstStateChangeReturn result = gst_element_get_state(p->pipeline, &state, &pending, WAIT);
  if (result == GST_STATE_CHANGE_FAILURE) {
    drain_bus(p);
    fail(p, "the state change failed");
  }
  if (result == GST_STATE_CHANGE_ASYNC) fail(p, "still going to %s after 20 s", gst_element_state_get_name(pending));
  drain_bus(p);
}

static void set_state(Pipeline* p, GstState state) {
  run.call = state == GST_STATE_PLAYING ? "setting PLAYING" : state == GST_STATE_PAUSED ? "setting PAUSED" : "setting NULL";
  if (gst_element_set_state(p->pipeline, state) == GST_STATE_CHANGE_FAILURE) {
    drain_bus(p);
    fail(p, "setting %s failed", gst_element_state_get_name(state));
  }
  p->playing = state == GST_STATE_PLAYING;
}

/* Checks one buffer against the reference and against the one before it; returns its frame count. */
static guint64 check_buffer(Pipeline* p, GstBuffer* buffer, guint64 expected_frame) {
  const GstClockTime pts = GST_BUFFER_PTS(buffer);
  if (!GST_CLOCK_TIME_IS_VALID(pts)) fail(p, "a buffer without a time stamp");
  /* fc14dec stamps frame f with f seconds / 44100, rounded down: rounding up gives f back. */
  const guint64 frame = gst_util_uint64_scale_int_ceil(pts, RATE, GST_SECOND);
  if (expected_frame != NO_FRAME && frame != expected_frame) {
    fail(p, "buffer at %" GST_TIME_FORMAT " (frame %" G_GUINT64_FORMAT "), expected frame %" G_GUINT64_FORMAT,
         GST_TIME_ARGS(pts), frame, expected_frame);
  }
  GstMapInfo map;
  if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) fail(p, "cannot map a buffer");
  const gsize size = map.size;
  if (size == 0 || size % BYTES_PER_FRAME != 0) fail(p, "a buffer of %" G_GSIZE_FORMAT " bytes", size);
  const guint64 frames = size / BYTES_PER_FRAME;
  if (frame + frames > run.total_frames) {
    fail(p, "frames %" G_GUINT64_FORMAT "..%" G_GUINT64_FORMAT " reach past the song's %" G_GUINT64_FORMAT, frame,
         frame + frames, run.total_frames);
  }
  if (memcmp(map.data, run.reference + frame * BYTES_PER_FRAME, size) != 0) {
    gsize at = 0;
    while (map.data[at] == run.reference[frame * BYTES_PER_FRAME + at]) ++at;
    fail(p, "bytes differ from the reference at frame %" G_GUINT64_FORMAT " (buffer from frame %" G_GUINT64_FORMAT
         ")", frame + at / BYTES_PER_FRAME, frame);
  }
  gst_buffer_unmap(buffer, &map);
  p->next_frame = frame + frames;
  return frames;
}

/* The next buffer, waiting at most 20 s: NULL after that or at the end of the stream. */
static GstSample* pull(Pipeline* p) {
  run.call = "pulling a buffer";
  return gst_app_sink_try_pull_sample(p->sink, WAIT);
}

/* The appsink has seen the end of stream: it must come at the song's end. */
static void reached_end(Pipeline* p) {
  p->eos = TRUE;
  if (p->next_frame != NO_FRAME && p->next_frame != run.total_frames) {
    fail(p, "end of stream at frame %" G_GUINT64_FORMAT " of %" G_GUINT64_FORMAT, p->next_frame, run.total_frames);
  }
}

/* Pulls up to `count` buffers while playing, each checked; stops early at the end of the stream, which
 * must come at the song's end. */
static void pull_some(Pipeline* p, guint count) {
  for (guint i = 0; i < count && !p->eos && !p->segment_done; ++i) {
    GstSample* sample = pull(p);
    if (sample == NULL) {
      if (!gst_app_sink_is_eos(p->sink)) fail(p, "no buffer within 20 s");
      reached_end(p);
      break;
    }
    check_buffer(p, gst_sample_get_buffer(sample), p->next_frame);
    gst_sample_unref(sample);
  }
}

typedef struct {
  GstElement* pipeline;
  GstState state;
  GstStateChangeReturn result;
  gint done;
} StateChange;

static gpointer state_change_thread(gpointer data) {
  StateChange* change = data;
  change->result = gst_element_set_state(change->pipeline, change->state);
  g_atomic_int_set(&change->done, 1);
  return NULL;
}

/* Pauses, or plays on from paused, while taking the buffers that come meanwhile, as a sink that plays
 * would: an appsink whose queue is full holds its preroll lock, and so the state change, until one is
 * taken. (Paused right after playing, before its streaming thread has woken up, basesink counts itself
 * prerolled and goes on rendering while paused.) */
static void change_while_pulling(Pipeline* p, GstState state) {
  run.call = state == GST_STATE_PAUSED ? "setting PAUSED while pulling" : "setting PLAYING while pulling";
  StateChange change = {p->pipeline, state, GST_STATE_CHANGE_FAILURE, 0};
  GThread* thread = g_thread_new("state change", state_change_thread, &change);
  const gint64 deadline = g_get_monotonic_time() + WAIT / GST_USECOND;
  while (!g_atomic_int_get(&change.done)) {
    if (g_get_monotonic_time() > deadline) {
      fail(p, "setting %s has not returned after 20 s", gst_element_state_get_name(state));
    }
    GstSample* sample = p->eos || p->segment_done ? NULL : gst_app_sink_try_pull_sample(p->sink, 10 * GST_MSECOND);
    if (sample != NULL) {
      check_buffer(p, gst_sample_get_buffer(sample), p->next_frame);
      gst_sample_unref(sample);
    } else if (!p->eos && !p->segment_done && gst_app_sink_is_eos(p->sink)) {
      reached_end(p);
    } else if (p->eos || p->segment_done) {
      g_usleep(1000);
    }
  }
  g_thread_join(thread);
  if (change.result == GST_STATE_CHANGE_FAILURE) {
    drain_bus(p);
    fail(p, "setting %s failed", gst_element_state_get_name(state));
  }
  p->playing = state == GST_STATE_PLAYING;
}

/* Waits until a pause has prerolled, taking meanwhile the buffers that came before it: near the song's end
 * the appsink holds its end of stream until its queue is empty, and that end of stream is what completes
 * the pause when no buffer is left to preroll on. (An application that plays takes them as well.) */
static void settle_pulling(Pipeline* p) {
  run.call = "gst_element_get_state while pulling";
  const gint64 deadline = g_get_monotonic_time() + WAIT / GST_USECOND;
  for (;;) {
    GstState state, pending;
    const GstStateChangeReturn result = gst_element_get_state(p->pipeline, &state, &pending, 10 * GST_MSECOND);
    if (result == GST_STATE_CHANGE_FAILURE) {
      drain_bus(p);
      fail(p, "the state change failed");
    }
    if (result != GST_STATE_CHANGE_ASYNC) break;
    if (g_get_monotonic_time() > deadline) {
      fail(p, "still going to %s after 20 s", gst_element_state_get_name(pending));
    }
    GstSample* sample = p->eos ? NULL : gst_app_sink_try_pull_sample(p->sink, 0);
    if (sample != NULL) {
      check_buffer(p, gst_sample_get_buffer(sample), p->next_frame);
      gst_sample_unref(sample);
    } else if (!p->eos && gst_app_sink_is_eos(p->sink)) {
      reached_end(p);
    }
  }
  drain_bus(p);
}

/* Sends a seek and returns its sequence number (segment-done carries it). */
static guint32 seek(Pipeline* p, GstSeekFlags flags, GstClockTime start, GstClockTime stop) {
  GstEvent* event = gst_event_new_seek(1.0, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET, (gint64)start,
                                       GST_CLOCK_TIME_IS_VALID(stop) ? GST_SEEK_TYPE_SET : GST_SEEK_TYPE_NONE,
                                       GST_CLOCK_TIME_IS_VALID(stop) ? (gint64)stop : -1);
  const guint32 seqnum = gst_event_get_seqnum(event);
  run.call = "the seek";
  if (!gst_element_send_event(p->pipeline, event)) fail(p, "the seek was refused");
  p->eos = FALSE;
  p->segment_done = FALSE;
  return seqnum;
}

/* Any time inside the song, now and then one on a frame's or a tick's boundary or near the end. */
static GstClockTime random_time(GRand* rand) {
  const GstClockTime length = frame_time(run.total_frames);
  switch (g_rand_int_range(rand, 0, 8)) {
    case 0: return frame_time((guint64)g_rand_int_range(rand, 0, (gint32)(run.total_frames / 882)) * 882);
    case 1: return frame_time((guint64)g_rand_double_range(rand, 0, (gdouble)run.total_frames));
    case 2: return length - (GstClockTime)g_rand_int_range(rand, 1, (gint32)(GST_SECOND / 2));
    default: return (GstClockTime)g_rand_double_range(rand, 0, (gdouble)length);
  }
}

/* A flushing accurate seek, playing or paused: the first buffer is the target frame's. */
static void op_accurate_seek(Pipeline* p, GRand* rand) {
  const GstClockTime target = random_time(rand);
  const guint64 frame = seek_frame(target);
  seek(p, GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE, target, GST_CLOCK_TIME_NONE);
  settle(p);
  GstSample* sample = p->playing ? pull(p) : gst_app_sink_try_pull_preroll(p->sink, WAIT);
  if (sample == NULL) fail(p, "no buffer within 20 s after the seek to %" GST_TIME_FORMAT, GST_TIME_ARGS(target));
  check_buffer(p, gst_sample_get_buffer(sample), frame);
  gst_sample_unref(sample);
  /* Paused, that was the preroll buffer: once playing, it is the first to come again. */
  if (p->playing) pull_some(p, (guint)g_rand_int_range(rand, 0, 4));
  else p->next_frame = frame;
}

/* Waits for the segment-done of the seek with `seqnum`, pulling what is left of the segment meanwhile. */
static void play_segment(Pipeline* p, guint64 first, guint64 end, guint32 seqnum, GstClockTime base) {
  guint64 frames = 0;
  while (first + frames < end) {
    GstSample* sample = pull(p);
    if (sample == NULL) {
      fail(p, "the segment %" G_GUINT64_FORMAT "..%" G_GUINT64_FORMAT " stopped after %" G_GUINT64_FORMAT " frames%s",
           first, end, frames, gst_app_sink_is_eos(p->sink) ? " with an end of stream" : "");
    }
    const GstSegment* segment = gst_sample_get_segment(sample);
    if (frames == 0 && segment->base != base) {
      fail(p, "the segment played again starts at running time %" GST_TIME_FORMAT ", not %" GST_TIME_FORMAT
           " where the one before it ended", GST_TIME_ARGS(segment->base), GST_TIME_ARGS(base));
    }
    frames += check_buffer(p, gst_sample_get_buffer(sample), first + frames);
    gst_sample_unref(sample);
  }
  if (first + frames != end) fail(p, "the segment ends at frame %" G_GUINT64_FORMAT ", not %" G_GUINT64_FORMAT,
                                  first + frames, end);
  /* A segment-done of an earlier segment that a flush cut short does not count. */
  GstBus* bus = gst_element_get_bus(p->pipeline);
  const gint64 deadline = g_get_monotonic_time() + WAIT / GST_USECOND;
  while (p->segment_done_seqnum != seqnum) {
    const gint64 now = g_get_monotonic_time();
    GstMessage* message = now < deadline ? gst_bus_timed_pop(bus, (GstClockTime)(deadline - now) * GST_USECOND) : NULL;
    if (message == NULL) fail(p, "no segment-done within 20 s");
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) fail(p, "end of stream instead of segment-done");
    take_message(p, message);
  }
  gst_object_unref(bus);
  GstSample* extra = gst_app_sink_try_pull_sample(p->sink, 0);
  if (extra != NULL) fail(p, "a buffer after segment-done");
  p->segment_done = TRUE;
}

/* A flushing segment seek played to its segment-done, sometimes played again without a flush as a loop
 * does; the sound is the reference's from the start's frame to the stop's. */
static void op_segment_seek(Pipeline* p, GRand* rand) {
  const GstClockTime start = random_time(rand);
  GstClockTime stop = start + (GstClockTime)g_rand_int_range(rand, 1, (gint32)(GST_SECOND * 3 / 2));
  if (stop > frame_time(run.total_frames)) stop = frame_time(run.total_frames);
  const guint64 first = seek_frame(start);
  const guint64 end = gst_util_uint64_scale_int_ceil(stop, RATE, GST_SECOND);
  GstSeekFlags flags = GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE | GST_SEEK_FLAG_SEGMENT;
  /* Its buffers are pulled while playing; a pipeline paused after segment-done gets there only with the
   * seek, which gives it something to preroll on. */
  if (!p->playing) change_while_pulling(p, GST_STATE_PLAYING);
  const guint32 seqnum = seek(p, flags, start, stop);
  settle(p);
  play_segment(p, first, end, seqnum, 0);
  /* Played again without a flush, the running time goes on: each pass adds the segment's length. */
  const int again = g_rand_int_range(rand, 0, 3);
  for (int pass = 1; pass <= again; ++pass) {
    play_segment(p, first, end, seek(p, GST_SEEK_FLAG_ACCURATE | GST_SEEK_FLAG_SEGMENT, start, stop),
                 (GstClockTime)pass * (stop - frame_time(first)));
  }
}

/* Pause and play on at a random moment: the sound goes on where it was, nothing lost or repeated. */
static void op_flip(Pipeline* p, GRand* rand) {
  if (p->playing) {
    pull_some(p, (guint)g_rand_int_range(rand, 0, 3));
    change_while_pulling(p, GST_STATE_PAUSED);
    /* A stream stopped at segment-done has nothing left to preroll on until the next seek. */
    if (!p->segment_done) settle_pulling(p);
    if (g_rand_boolean(rand)) return;   /* stays paused until a later operation */
  }
  change_while_pulling(p, GST_STATE_PLAYING);
  if (p->segment_done) return;
  settle(p);
  pull_some(p, (guint)g_rand_int_range(rand, 1, 4));
}

/* NULL and PLAYING again (now and then straight back to NULL before the preroll): the song starts anew. */
static void op_cycle(Pipeline* p, GRand* rand) {
  set_state(p, GST_STATE_NULL);
  set_state(p, GST_STATE_PLAYING);
  if (g_rand_int_range(rand, 0, 4) == 0) {
    set_state(p, GST_STATE_NULL);
    set_state(p, GST_STATE_PLAYING);
  }
  p->eos = p->segment_done = FALSE;
  settle(p);
  GstSample* sample = pull(p);
  if (sample == NULL) fail(p, "no buffer within 20 s after the restart");
  check_buffer(p, gst_sample_get_buffer(sample), 0);
  gst_sample_unref(sample);
  pull_some(p, (guint)g_rand_int_range(rand, 0, 3));
}

static GstElement* new_appsink(void) {
  GstElement* sink = gst_element_factory_make("appsink", NULL);
  if (sink == NULL) return NULL;
  GstCaps* caps = gst_caps_from_string("audio/x-raw,format=S16LE,rate=44100,channels=2,layout=interleaved");
  /* Two buffers ahead at most, so fc14dec waits for the test rather than running to the song's end. */
  g_object_set(sink, "sync", FALSE, "max-buffers", 2, "drop", FALSE, "caps", caps, NULL);
  gst_caps_unref(caps);
  return sink;
}

static void open_playbin(Pipeline* p, const char* module) {
  p->name = "playbin";
  p->pipeline = gst_element_factory_make("playbin", NULL);
  GstElement* sink = new_appsink();
  if (p->pipeline == NULL || sink == NULL) fail(p, "playbin or appsink is missing");
  gchar* uri = gst_filename_to_uri(module, NULL);
  p->sink = GST_APP_SINK(gst_object_ref(sink));
  g_object_set(p->pipeline, "uri", uri, "audio-sink", sink, NULL);
  g_free(uri);
}

static void open_decoder(Pipeline* p, const char* module) {
  p->name = "filesrc ! fc14dec";
  p->pipeline = gst_pipeline_new(NULL);
  GstElement* source = gst_element_factory_make("filesrc", NULL);
  GstElement* decoder = gst_element_factory_make("fc14dec", NULL);
  GstElement* sink = new_appsink();
  if (source == NULL || decoder == NULL || sink == NULL) fail(p, "filesrc, fc14dec or appsink is missing");
  g_object_set(source, "location", module, NULL);
  p->sink = GST_APP_SINK(gst_object_ref(sink));
  gst_bin_add_many(GST_BIN(p->pipeline), source, decoder, sink, NULL);
  if (!gst_element_link_many(source, decoder, sink, NULL)) fail(p, "cannot link filesrc ! fc14dec ! appsink");
}

static gboolean parse_count(const char* text, guint* out) {
  char* end = NULL;
  const unsigned long value = strtoul(text, &end, 10);
  if (end == text || *end != '\0' || value > 100000) return FALSE;
  *out = (guint)value;
  return TRUE;
}

static const char* const needed_elements[] = {"filesrc", "playbin", "appsink"};

int main(int argc, char** argv) {
  gst_init(&argc, &argv);
  guint counts[4] = {200, 50, 100, 50};   /* accurate seeks, segment seeks, flips, cycles */
  static const char* const names[4] = {"accurate seek", "segment seek", "pause/play flip", "NULL/PLAYING cycle"};
  gboolean usage_ok = argc == 4 || argc == 8;
  for (int i = 0; usage_ok && argc == 8 && i < 4; ++i) usage_ok = parse_count(argv[4 + i], &counts[i]);
  guint32 seed = 0;
  if (usage_ok && strcmp(argv[3], "random") == 0) {
    seed = (guint32)g_get_real_time() ^ (guint32)getpid();
  } else if (usage_ok) {
    char* end = NULL;
    const unsigned long long value = strtoull(argv[3], &end, 10);
    usage_ok = end != argv[3] && *end == '\0' && value <= G_MAXUINT32;
    seed = (guint32)value;
  }
  if (!usage_ok) {
    fprintf(stderr, "usage: gst_load_check MODULE REFERENCE.raw SEED|random [SEEKS SEGMENT_SEEKS FLIPS CYCLES]\n");
    return 2;
  }
  const int missing = missing_elements("gst_load_check", needed_elements, G_N_ELEMENTS(needed_elements));
  if (missing != 0) return missing;
  run.seed = seed;
  run.op = "start";
  gchar* reference = NULL;
  gsize reference_bytes = 0;
  GError* error = NULL;
  if (!g_file_get_contents(argv[2], &reference, &reference_bytes, &error)) {
    fprintf(stderr, "gst_load_check: %s\n", error->message);
    return 1;
  }
  run.reference = (const guint8*)reference;
  run.total_frames = reference_bytes / BYTES_PER_FRAME;
  if (run.total_frames < 882) {
    fprintf(stderr, "gst_load_check: the reference holds less than one tick\n");
    return 1;
  }
  printf("gst_load_check: seed %u (replay: gst_load_check MODULE REFERENCE %u %u %u %u %u)\n", seed, seed, counts[0],
         counts[1], counts[2], counts[3]);
  fflush(stdout);
  GThread* guard = g_thread_new("watchdog", watchdog, NULL);
  g_thread_unref(guard);

  GRand* rand = g_rand_new_with_seed(seed);
  Pipeline pipelines[2] = {{0}, {0}};
  open_playbin(&pipelines[0], argv[1]);
  open_decoder(&pipelines[1], argv[1]);
  for (int i = 0; i < 2; ++i) {
    Pipeline* p = &pipelines[i];
    set_state(p, GST_STATE_PLAYING);
    settle(p);
    p->next_frame = 0;
    pull_some(p, 1);
  }

  guint left[4];
  memcpy(left, counts, sizeof left);
  guint total = counts[0] + counts[1] + counts[2] + counts[3];
  for (run.step = 1; total > 0; ++run.step, --total) {
    g_atomic_int_set(&watchdog_step, (gint)run.step);
    guint pick = (guint)g_rand_int_range(rand, 0, (gint32)total);
    int op = 0;
    while (pick >= left[op]) pick -= left[op++];
    --left[op];
    Pipeline* p = &pipelines[g_rand_int_range(rand, 0, 2)];
    run.op = names[op];
    run.pipeline = p->name;
    if (g_getenv("GST_LOAD_CHECK_TRACE") != NULL) {
      printf("step %u: %s (%s)%s%s%s\n", run.step, run.op, p->name, p->playing ? " playing" : " paused",
             p->eos ? ", at the end" : "", p->segment_done ? ", after segment-done" : "");
    }
    switch (op) {
      case 0: op_accurate_seek(p, rand); break;
      case 1: op_segment_seek(p, rand); break;
      case 2: op_flip(p, rand); break;
      default: op_cycle(p, rand); break;
    }
    drain_bus(p);
  }
  run.op = "end";
  for (int i = 0; i < 2; ++i) {
    set_state(&pipelines[i], GST_STATE_NULL);
    gst_object_unref(pipelines[i].sink);
    gst_object_unref(pipelines[i].pipeline);
  }
  g_rand_free(rand);
  g_free(reference);
  printf("gst_load_check: %u accurate seeks, %u segment seeks, %u flips, %u cycles over playbin and "
         "filesrc ! fc14dec: all as the reference\n", counts[0], counts[1], counts[2], counts[3]);
  gst_deinit();
  return 0;
}
