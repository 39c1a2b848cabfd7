/* Runs every file given (or every file in the folders given) through filesrc ! decodebin ! fakesink and
 * checks that each run ends by itself, as the library judges the file: a module the loader takes plays to
 * an end of stream after exactly its frames (a long song from a seek to one second before its end); a module it rejects ends with fc14dec's error naming the loader's
 * reason; anything the type finder does not take for FC14 ends with some error. Never a wait without end:
 * each run has 20 s for each of its steps.
 * Usage: gst_corpus_check FILE|DIR...   (exit 0: every file as expected, 1: not, 2: bad usage) */
#include <gst/gst.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zelvo/fc14.h>

#include "gst_needed_elements.h"

#define RATE 44100
#define BYTES_PER_FRAME 4
#define WAIT (20 * GST_SECOND)
/* Songs longer than this are played from one second before their end. */
#define LONGEST_FRAMES (3 * RATE)
#define TAIL_FRAMES RATE

typedef enum { EXPECT_END, EXPECT_LOADER_ERROR, EXPECT_ANY_ERROR } Expectation;

static int played, rejected, failures;

static GstClockTime frame_time(guint64 frame) { return gst_util_uint64_scale_int(frame, GST_SECOND, RATE); }

/* Counts the frames fakesink renders (on the streaming thread). */
static void on_handoff(GstElement* sink, GstBuffer* buffer, GstPad* pad, gpointer data) {
  (void)sink;
  (void)pad;
  g_atomic_int_add((gint*)data, (gint)(gst_buffer_get_size(buffer) / BYTES_PER_FRAME));
}

/* Waits for the first message of the given kinds (or an error); NULL after 20 s. */
static GstMessage* wait_for(GstElement* pipeline, GstMessageType types) {
  GstBus* bus = gst_element_get_bus(pipeline);
  GstMessage* message = gst_bus_timed_pop_filtered(bus, WAIT, types | GST_MESSAGE_ERROR);
  gst_object_unref(bus);
  return message;
}

G_GNUC_PRINTF(2, 3) static void report_failure(const char* name, const char* format, ...) {
  va_list args;
  va_start(args, format);
  gchar* what = g_strdup_vprintf(format, args);
  va_end(args);
  fprintf(stderr, "gst_corpus_check: FAIL %s: %s\n", name, what);
  g_free(what);
  ++failures;
}

/* How the file must end, from the library's own judgement; `frames` receives a playable song's length. */
static Expectation judge(const gchar* data, gsize size, const char** reason, guint64* frames) {
  *reason = NULL;
  *frames = 0;
  if (zelvo_fc14_check(data, size, reason) == ZELVO_FC14_OK) {
    zelvo_fc14* song = NULL;
    if (zelvo_fc14_open(data, size, &song, NULL) == ZELVO_FC14_OK) zelvo_fc14_total_frames(song, frames);
    zelvo_fc14_close(song);
    return EXPECT_END;
  }
  const gboolean found = size >= ZELVO_FC14_PROBE_BYTES && zelvo_fc14_probe(data, size) == ZELVO_FC14_OK;
  return found ? EXPECT_LOADER_ERROR : EXPECT_ANY_ERROR;
}

/* The error's text, or a failure when it is not the one expected. */
static void check_error(const char* name, GstMessage* message, Expectation expect, const char* reason) {
  GError* error = NULL;
  gst_message_parse_error(message, &error, NULL);
  const char* source = GST_OBJECT_NAME(GST_MESSAGE_SRC(message));
  if (expect == EXPECT_END) {
    report_failure(name, "a module the loader takes ends with an error from %s: %s", source, error->message);
  } else if (expect == EXPECT_LOADER_ERROR &&
             (strstr(error->message, "FC14 module rejected: ") == NULL || strstr(error->message, reason) == NULL)) {
    report_failure(name, "error \"%s\" from %s does not give the loader's reason \"%s\"", error->message, source,
                   reason);
  } else {
    printf("%s: error from %s: %s\n", name, source, error->message);
    ++rejected;
  }
  g_error_free(error);
}

static void check_file(const char* path) {
  gchar* name = g_path_get_basename(path);
  gchar* data = NULL;
  gsize size = 0;
  GError* read_error = NULL;
  if (!g_file_get_contents(path, &data, &size, &read_error)) {
    report_failure(name, "%s", read_error->message);
    g_error_free(read_error);
    g_free(name);
    return;
  }
  const char* reason = NULL;
  guint64 total = 0;
  const Expectation expect = judge(data, size, &reason, &total);
  g_free(data);

  GError* error = NULL;
  GstElement* pipeline =
      gst_parse_launch("filesrc name=source ! decodebin ! fakesink name=sink sync=false signal-handoffs=true", &error);
  if (pipeline == NULL) {
    report_failure(name, "%s", error->message);
    g_error_free(error);
    g_free(name);
    return;
  }
  GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline), "source");
  GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
  g_object_set(source, "location", path, NULL);
  gint rendered = 0;
  g_signal_connect(sink, "handoff", G_CALLBACK(on_handoff), &rendered);

  /* From where the sound is played, and how many frames come before the end. */
  guint64 first = 0, expected = total;
  gst_element_set_state(pipeline, GST_STATE_PAUSED);
  GstMessage* message = wait_for(pipeline, GST_MESSAGE_ASYNC_DONE);
  if (message == NULL) {
    report_failure(name, "neither prerolled nor an error within 20 s");
  } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
    check_error(name, message, expect, reason);
  } else if (expect != EXPECT_END) {
    report_failure(name, "a file the loader rejects (%s) prerolled", reason);
  } else {
    gint64 duration = -1;
    const gboolean known = gst_element_query_duration(pipeline, GST_FORMAT_TIME, &duration);
    if (!known || duration != (gint64)frame_time(total)) {
      report_failure(name, "duration %" G_GINT64_FORMAT " ns, the song's is %" GST_TIME_FORMAT, known ? duration : -1,
                     GST_TIME_ARGS(frame_time(total)));
    }
    gboolean seeked = TRUE;
    if (total > LONGEST_FRAMES) {   /* one pass (decodebin's fc14dec plays one) always has an end */
      first = total - TAIL_FRAMES;
      expected = TAIL_FRAMES;
      seeked = gst_element_seek_simple(pipeline, GST_FORMAT_TIME, GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE,
                                       (gint64)frame_time(first));
    }
    if (!seeked) report_failure(name, "the seek was refused");
    if (gst_element_get_state(pipeline, NULL, NULL, WAIT) != GST_STATE_CHANGE_SUCCESS) {
      report_failure(name, "not prerolled again within 20 s of the seek");
    }
    g_atomic_int_set(&rendered, 0);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    gst_message_unref(message);
    message = wait_for(pipeline, GST_MESSAGE_EOS);
    if (message == NULL) {
      report_failure(name, "neither an end of stream nor an error within 20 s");
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
      check_error(name, message, expect, reason);
    } else {
      const guint64 frames = (guint64)g_atomic_int_get(&rendered);
      if (frames != expected) {
        report_failure(name, "end of stream after %" G_GUINT64_FORMAT " frames from frame %" G_GUINT64_FORMAT
                       ", expected %" G_GUINT64_FORMAT, frames, first, expected);
      } else {
        printf("%s: played to the end of stream (%" G_GUINT64_FORMAT " frames from frame %" G_GUINT64_FORMAT ")\n",
               name, frames, first);
        ++played;
      }
    }
  }
  if (message != NULL) gst_message_unref(message);
  if (gst_element_set_state(pipeline, GST_STATE_NULL) != GST_STATE_CHANGE_SUCCESS) {
    report_failure(name, "the pipeline did not go back to NULL");
  }
  gst_object_unref(source);
  gst_object_unref(sink);
  gst_object_unref(pipeline);
  g_free(name);
}

static gint compare_names(gconstpointer a, gconstpointer b) { return strcmp(a, b); }

static const char* const needed_elements[] = {"filesrc", "decodebin", "fakesink"};

int main(int argc, char** argv) {
  gst_init(&argc, &argv);
  if (argc < 2) {
    fprintf(stderr, "usage: gst_corpus_check FILE|DIR...\n");
    return 2;
  }
  const int missing = missing_elements("gst_corpus_check", needed_elements, G_N_ELEMENTS(needed_elements));
  if (missing != 0) return missing;
  GPtrArray* files = g_ptr_array_new_with_free_func(g_free);
  for (int i = 1; i < argc; ++i) {
    if (!g_file_test(argv[i], G_FILE_TEST_IS_DIR)) {
      g_ptr_array_add(files, g_strdup(argv[i]));
      continue;
    }
    GDir* dir = g_dir_open(argv[i], 0, NULL);
    if (dir == NULL) {
      fprintf(stderr, "gst_corpus_check: cannot read the folder %s\n", argv[i]);
      return 2;
    }
    GList* names = NULL;
    const gchar* entry;
    while ((entry = g_dir_read_name(dir)) != NULL) {
      gchar* path = g_build_filename(argv[i], entry, NULL);
      if (g_file_test(path, G_FILE_TEST_IS_REGULAR)) names = g_list_prepend(names, path);
      else g_free(path);
    }
    g_dir_close(dir);
    names = g_list_sort(names, compare_names);
    for (GList* item = names; item != NULL; item = item->next) g_ptr_array_add(files, item->data);
    g_list_free(names);
  }
  for (guint i = 0; i < files->len; ++i) check_file(g_ptr_array_index(files, i));
  printf("gst_corpus_check: %u files: %d played to their end, %d ended with an error, %d not as expected\n",
         files->len, played, rejected, failures);
  g_ptr_array_unref(files);
  gst_deinit();
  return failures == 0 ? 0 : 1;
}
