/* Runs a pipeline as an application does, waiting on its bus for the end, several times over, and checks
 * that every run ends in an error whose text names what was expected (not in an end of stream, and not
 * in a wait that never ends), then that the pipeline goes back to NULL.
 * gst-launch-1.0 cannot be the judge here: its 1.22 release quits its main loop from the bus's sync
 * handler, and an error posted before that loop has started is lost, leaving it waiting for good.
 * Usage: gst_error_check RUNS EXPECTED PIPELINE   (exit 0: every run as expected, 1: otherwise) */
#include <gst/gst.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int fail(int run, const char* what) {
  fprintf(stderr, "gst_error_check: run %d: %s\n", run, what);
  return 1;
}

static int run_once(int run, const char* expected, const char* description) {
  GError* error = NULL;
  GstElement* pipeline = gst_parse_launch(description, &error);
  if (pipeline == NULL) return fail(run, error->message);
  int status = 0;
  if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    status = fail(run, "the pipeline refused to start");
  } else {
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* message = gst_bus_timed_pop_filtered(bus, 10 * GST_SECOND, GST_MESSAGE_ERROR | GST_MESSAGE_EOS);
    if (message == NULL) {
      status = fail(run, "neither an error nor an end of stream within 10 s");
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
      status = fail(run, "the pipeline ended with an end of stream, not an error");
    } else {
      GError* posted = NULL;
      gst_message_parse_error(message, &posted, NULL);
      if (strstr(posted->message, expected) == NULL) {
        fprintf(stderr, "gst_error_check: run %d: error \"%s\" does not name \"%s\"\n", run, posted->message, expected);
        status = 1;
      } else if (run == 1) {
        printf("gst_error_check: %s: %s\n", GST_OBJECT_NAME(GST_MESSAGE_SRC(message)), posted->message);
      }
      g_error_free(posted);
    }
    if (message != NULL) gst_message_unref(message);
    gst_object_unref(bus);
  }
  if (gst_element_set_state(pipeline, GST_STATE_NULL) != GST_STATE_CHANGE_SUCCESS && status == 0) {
    status = fail(run, "the pipeline did not go back to NULL");
  }
  gst_object_unref(pipeline);
  return status;
}

int main(int argc, char** argv) {
  gst_init(&argc, &argv);
  if (argc != 4 || atoi(argv[1]) < 1) return fail(0, "usage: gst_error_check RUNS EXPECTED PIPELINE");
  const int runs = atoi(argv[1]);
  for (int run = 1; run <= runs; ++run) {
    if (run_once(run, argv[2], argv[3]) != 0) return 1;
  }
  printf("gst_error_check: %d of %d runs ended with that error\n", runs, runs);
  return 0;
}
