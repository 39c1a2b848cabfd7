/* The type finder for FC14 modules: the "FC14" magic and a header whose tables could be there. It sees
 * only the header (the stream's length may be unknown), so the loader still checks every table against
 * the bytes that come; a module it rejects then fails in fc14dec with the loader's reason. */
#include "gst/fc14_typefind.h"

#include <string.h>

enum {
  kHeaderBytes = 180,          /* magic, table offsets and lengths, samples, wavetable lengths */
  kSequenceEntryBytes = 13,
  kMaxSequenceEntries = 256,
  kMacroBytes = 64,
  kMaxTableEntries = 255,      /* patterns and macros of each kind */
};

static guint32 read32(const guint8* p) {
  return (guint32)p[0] << 24 | (guint32)p[1] << 16 | (guint32)p[2] << 8 | (guint32)p[3];
}

/* A table whose length field says `length` bytes at `offset` may stand behind the header and the
 * sequence; an empty table may point anywhere. */
static gboolean plausible_table(const guint8* header, guint offsetField, guint lengthField, guint32 firstFree) {
  const guint32 length = read32(header + lengthField);
  if (length / kMacroBytes > kMaxTableEntries) return FALSE;
  return length / kMacroBytes == 0 || read32(header + offsetField) >= firstFree;
}

static gboolean plausible_header(const guint8* header) {
  if (memcmp(header, "FC14", 4) != 0) return FALSE;
  const guint32 entries = read32(header + 4) / kSequenceEntryBytes;
  if (entries == 0 || entries > kMaxSequenceEntries) return FALSE;
  const guint32 firstFree = kHeaderBytes + entries * kSequenceEntryBytes;
  /* patterns at 8/12, frequency macros at 16/20, volume macros at 24/28; sample data from offset 32 */
  return plausible_table(header, 8, 12, firstFree) && plausible_table(header, 16, 20, firstFree) &&
         plausible_table(header, 24, 28, firstFree) && read32(header + 32) >= firstFree;
}

static void fc14_type_find(GstTypeFind* find, gpointer user_data) {
  (void)user_data;
  const guint8* header = gst_type_find_peek(find, 0, kHeaderBytes);
  if (header != NULL && plausible_header(header)) {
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
