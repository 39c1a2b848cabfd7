/* fc14dec: a GStreamer element that takes a whole FC14 module (audio/x-fc14) and plays it as raw
 * 16-bit stereo at 44100 Hz through libzelvo-fc14, with duration, position and seeking in time. */
#pragma once

#include <gst/gst.h>

G_BEGIN_DECLS

#define GST_TYPE_FC14_DEC (gst_fc14_dec_get_type())
G_DECLARE_FINAL_TYPE(GstFc14Dec, gst_fc14_dec, GST, FC14_DEC, GstElement)

#define GST_TYPE_FC14_FILTER (gst_fc14_filter_get_type())
GType gst_fc14_filter_get_type(void);

G_END_DECLS
