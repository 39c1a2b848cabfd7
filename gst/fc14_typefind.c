/* The type finder for FC14 modules: it hands the first bytes of the stream to the library's probe, which
 * looks at the header alone (the stream's length may be unknown). The loader still checks every table
 * against the bytes that come; a module it rejects then fails in fc14dec with the loader's reason. */
#include "gst/fc14_typefind.h"

#include <zelvo/fc14.h>

static void fc14_type_find(GstTypeFind* find, gpointer user_data) {
  (void)user_data;
  const guint8* header = gst_type_find_peek(find, 0, ZELVO_FC14_PROBE_BYTES);
  if (header != NULL && zelvo_fc14_probe(header, ZELVO_FC14_PROBE_BYTES) == ZELVO_FC14_OK) {
    gst_type_find_suggest_empty_simple(find, GST_TYPE_FIND_MAXIMUM, "audio/x-fc14");
  }
}

gboolean fc14_typefind_register(GstPlugin* plugin) {
  GstCaps* caps = gst_caps_new_empty_simple("audio/x-fc14");
  const gboolean ok = gst_type_find_register(plugin, "audio/x-fc14", GST_RANK_PRIMARY, fc14_type_find, "fc14,fc",
                                             caps, NULL, NULL);
  gst_caps_unref(caps);
  return ok;
}
