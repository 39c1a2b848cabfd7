/* Plays a module through filesrc ! decodebin ! appsink, checks the duration the pipeline reports, then
 * seeks by time while playing and checks that everything from there on is the reference render's bytes
 * from the frame of that time, with matching time stamps, and that fc14dec's position at the end is the
 * song's length.
 * Usage: gst_seek_check MODULE REFERENCE.raw SECONDS   (exit 0: all as expected, 1: a difference) */
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Every conversion between time, frames and bytes below goes through these two numbers. For
   example, 1.5 s is frame 66150, which starts at byte 264600 of the reference. */
#define RATE 44100
#define BYTES_PER_FRAME 4

/* Prints the reason and returns 1. A caller can therefore write `return fail(...)` to exit with
   the difference status, or store the result in status. */
static int fail(const char* what) {
  fprintf(stderr, "gst_seek_check: %s\n", what);
  return 1;
}

/* Waits for the pipeline to settle after a state change or a seek; FALSE on an error. */
static gboolean wait_async_done(GstElement* pipeline) {
  GstBus* bus = gst_element_get_bus(pipeline);
  /* Blocks for up to 20 s until either ASYNC_DONE or an error arrives. A timeout gives NULL, which
     counts as a failure. */
  GstMessage* message = gst_bus_timed_pop_filtered(bus, 20 * GST_SECOND, GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR);
  gboolean ok = message != NULL && GST_MESSAGE_TYPE(message) == GST_MESSAGE_ASYNC_DONE;
  /* A message that is there but is not ASYNC_DONE can only be the error the filter let through. */
  if (message != NULL && !ok) {
    GError* error = NULL;
    gst_message_parse_error(message, &error, NULL);
    fprintf(stderr, "gst_seek_check: pipeline error: %s\n", error->message);
    g_error_free(error);
  }
  if (message != NULL) gst_message_unref(message);
  gst_object_unref(bus);
  return ok;
}

int main(int argc, char** argv) {
  gst_init(&argc, &argv);
  if (argc != 4) return fail("usage: gst_seek_check MODULE REFERENCE.raw SECONDS");
  gchar* reference = NULL;
  gsize reference_bytes = 0;
  if (!g_file_get_contents(argv[2], &reference, &reference_bytes, NULL)) return fail("cannot read the reference");
  /* Rounds the seconds to the nearest nanosecond: 1.5 gives 1500000000.5, which is stored as
     1500000000. */
  const guint64 target_ns = (guint64)(g_ascii_strtod(argv[3], NULL) * GST_SECOND + 0.5);
  /* Rounds down to a whole frame. 1.5 s gives frame 66150, while 0.00001 s gives frame 0. */
  const guint64 target_frame = gst_util_uint64_scale_int(target_ns, RATE, GST_SECOND);
  const guint64 total_frames = reference_bytes / BYTES_PER_FRAME;
  /* Without at least one reference frame after the target, there would be nothing to compare after
     the seek. */
  if (target_frame >= total_frames) return fail("the seek target lies past the reference");

  /* Escapes the quotes and backslashes in the path, so it stays whole inside the quoted location
     of the launch string. */
  gchar* escaped = g_strescape(argv[1], NULL);
  /* sync=false pulls as fast as decoding goes. max-buffers=4 keeps appsink from queuing far ahead
     of the pulls. */
  gchar* description = g_strdup_printf(
      "filesrc location=\"%s\" ! decodebin ! appsink name=out sync=false max-buffers=4 caps=audio/x-raw", escaped);
  GError* error = NULL;
  GstElement* pipeline = gst_parse_launch(description, &error);
  g_free(description);
  g_free(escaped);
  if (pipeline == NULL) return fail(error->message);
  /* The lookup returns a reference of its own, which is released at the end. */
  GstAppSink* sink = GST_APP_SINK(gst_bin_get_by_name(GST_BIN(pipeline), "out"));

  int status = 0;
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  /* After ASYNC_DONE the pipeline has prerolled, so the duration query below can be answered. */
  if (!wait_async_done(pipeline)) return fail("the pipeline did not start");

  gint64 duration = -1;
  /* The reference length converted to nanoseconds and rounded down. The reported duration must
     match it to the nanosecond. */
  const gint64 expected_duration = (gint64)gst_util_uint64_scale_int(total_frames, GST_SECOND, RATE);
  if (!gst_element_query_duration(pipeline, GST_FORMAT_TIME, &duration) || duration != expected_duration) {
    fprintf(stderr, "gst_seek_check: duration %" G_GINT64_FORMAT " ns, expected %" G_GINT64_FORMAT " ns\n", duration,
            expected_duration);
    status = 1;
  }

  /* Play a little, then seek. */
  for (int i = 0; i < 3; ++i) {
    /* Three pulled buffers make the seek happen during playback rather than right after the start. */
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (sample == NULL) return fail("the song ended before the seek");
    gst_sample_unref(sample);
  }
  /* FLUSH drops what is queued, so the next sample comes from the new position. ACCURATE asks for
     that exact time. */
  if (!gst_element_seek_simple(pipeline, GST_FORMAT_TIME, GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE,
                               (gint64)target_ns)) {
    return fail("the seek was refused");
  }

  /* The comparison starts at the target frame's byte in the reference, 264600 for 1.5 s. */
  guint64 offset = target_frame * BYTES_PER_FRAME;
  gboolean first = TRUE;
  GstSample* sample;
  while ((sample = gst_app_sink_pull_sample(sink)) != NULL) {
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (first) {
      /* Converts the frame back to time, so a target inside a frame expects the time stamp of that
         frame's start. For example, 0.00001 s expects 0. */
      const GstClockTime expected_pts = gst_util_uint64_scale_int(target_frame, GST_SECOND, RATE);
      if (GST_BUFFER_PTS(buffer) != expected_pts) {
        fprintf(stderr, "gst_seek_check: first buffer at %" GST_TIME_FORMAT ", expected %" GST_TIME_FORMAT "\n",
                GST_TIME_ARGS(GST_BUFFER_PTS(buffer)), GST_TIME_ARGS(expected_pts));
        status = 1;
      }
      first = FALSE;
    }
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_READ);
    /* The bounds test comes before memcmp. A buffer running past the reference's end therefore
       counts as a difference and is never compared beyond it. */
    if (offset + map.size > reference_bytes || memcmp(map.data, reference + offset, map.size) != 0) {
      fprintf(stderr, "gst_seek_check: bytes differ from the reference in the buffer at byte %" G_GUINT64_FORMAT "\n",
              offset);
      status = 1;
    }
    offset += map.size;
    gst_buffer_unmap(buffer, &map);
    gst_sample_unref(sample);
    /* Stops at the first difference; the rest of the song is not pulled. */
    if (status != 0) break;
  }
  /* At the end, the decoder's own position is the song's length. */
  GstElement* decoder = NULL;
  /* fc14dec sits inside decodebin, not directly in the pipeline. The recursive iteration finds it,
     and only the first match is kept, with a reference of its own. */
  GstIterator* decoders = gst_bin_iterate_all_by_element_factory_name(GST_BIN(pipeline), "fc14dec");
  GValue item = G_VALUE_INIT;
  if (gst_iterator_next(decoders, &item) == GST_ITERATOR_OK) decoder = GST_ELEMENT(g_value_dup_object(&item));
  g_value_unset(&item);
  gst_iterator_free(decoders);
  gint64 position = -1;
  if (decoder == NULL) {
    status = fail("decodebin did not choose fc14dec");
  } else if (!gst_element_query_position(decoder, GST_FORMAT_TIME, &position) || position != expected_duration) {
    fprintf(stderr, "gst_seek_check: fc14dec's position at the end %" G_GINT64_FORMAT " ns, expected %" G_GINT64_FORMAT
            " ns\n", position, expected_duration);
    status = 1;
  }
  if (decoder != NULL) gst_object_unref(decoder);
  /* Only checked when nothing else differed. Every byte from the target to the reference's end
     must have arrived, none more and none fewer. */
  if (status == 0 && offset != reference_bytes) {
    fprintf(stderr, "gst_seek_check: the song ended at byte %" G_GUINT64_FORMAT " of %" G_GSIZE_FORMAT "\n", offset,
            reference_bytes);
    status = 1;
  }
  if (status == 0) {
    /* The count of bytes compared is offset minus the byte the target frame starts at. */
    printf("gst_seek_check: seek to %s s (frame %" G_GUINT64_FORMAT "): %" G_GUINT64_FORMAT
           " bytes equal the reference\n", argv[3], target_frame, offset - target_frame * BYTES_PER_FRAME);
  }
  /* The pipeline is brought to NULL before the last references to it and to the sink are dropped. */
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(sink);
  gst_object_unref(pipeline);
  g_free(reference);
  return status;
}
