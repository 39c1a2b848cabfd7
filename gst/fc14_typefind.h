/* The type finder that tells FC14 modules from other data: media type audio/x-fc14. */
#pragma once

#include <gst/gst.h>

G_BEGIN_DECLS

/* Registers the type finder with the plugin; TRUE on success. */
gboolean fc14_typefind_register(GstPlugin* plugin);

G_END_DECLS
