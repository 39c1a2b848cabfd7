/* Whether a test program of ours can run: GStreamer's own elements it needs, and this build's fc14dec. */
#ifndef ZELVO_TESTS_GST_NEEDED_ELEMENTS_H
#define ZELVO_TESTS_GST_NEEDED_ELEMENTS_H

#include <gst/gst.h>
#include <stdio.h>

/* Exit status 77 (skipped) when one of GStreamer's own elements is not installed; 1 when fc14dec is not
 * there, since then the plugin of this build did not load; 0 when all are there. */
static inline int missing_elements(const char* program, const char* const* needed, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    GstElementFactory* factory = gst_element_factory_find(needed[i]);
    if (factory == NULL) {
      printf("SKIP: GStreamer's %s is not installed (scripts/setup.sh gstreamer installs it)\n", needed[i]);
      return 77;
    }
    gst_object_unref(factory);
  }
  GstElementFactory* decoder = gst_element_factory_find("fc14dec");
  if (decoder == NULL) {
    fprintf(stderr, "%s: fc14dec is not there: the plugin in GST_PLUGIN_PATH did not load "
            "(GST_DEBUG=GST_PLUGIN_LOADING:4 tells why)\n", program);
    return 1;
  }
  gst_object_unref(decoder);
  return 0;
}

#endif
