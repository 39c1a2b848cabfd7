/* The GStreamer plugin "zelvofc14": the FC14 type finder and the fc14dec decoder, both over
 * libzelvo-fc14. */
#include <gst/gst.h>

#include "gst/fc14_dec.h"
#include "gst/fc14_typefind.h"

#ifndef PACKAGE
#define PACKAGE "zelvo"
#endif

static gboolean plugin_init(GstPlugin* plugin) {
  return fc14_typefind_register(plugin) &&
         gst_element_register(plugin, "fc14dec", GST_RANK_PRIMARY, GST_TYPE_FC14_DEC);
}

GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, zelvofc14,
                  "Future Composer 1.4 (FC14) modules played by the Zelvo! engine", plugin_init,
                  ZELVO_FC14_PLUGIN_VERSION, GST_LICENSE_UNKNOWN, "Zelvo!", "the Zelvo! project")
