/* fc14dec: collects the whole module from upstream (until its end of stream), loads it into a
 * libzelvo-fc14 handle and renders it on the source pad's task. The handle is used by the streaming
 * task alone, or by a seek while that task is stopped and its stream lock held; queries and property
 * changes meet the task only through fields under the object lock. */
#include "gst/fc14_dec.h"

#include <gst/audio/audio.h>
#include <string.h>
#include <zelvo/fc14.h>

GST_DEBUG_CATEGORY_STATIC(fc14dec_debug);
#define GST_CAT_DEFAULT fc14dec_debug

/* Frames per pushed buffer: 200 ms, one block of the intro's sound stream. */
#define FRAMES_PER_BUFFER 8820
#define BYTES_PER_FRAME 4

#define DEFAULT_LOOPS 1
#define DEFAULT_STEREO 100
#define DEFAULT_FILTER ZELVO_FC14_FILTER_NONE
#define DEFAULT_LED FALSE
#define DEFAULT_GAIN 0.0
#define DEFAULT_MUTE 0

enum { PROP_0, PROP_LOOPS, PROP_STEREO, PROP_FILTER, PROP_LED, PROP_GAIN, PROP_MUTE };

struct _GstFc14Dec {
  GstElement parent;
  GstPad* sinkpad;
  GstPad* srcpad;
  /* Starting the source task and deactivating the source pad take turns under it, so that the module's
   * end of stream, arriving while the element goes down, cannot start the task after it was stopped. */
  GMutex task_lock;
  gboolean src_active;

  /* The streaming side: the sink's streaming thread fills `module` until its end (`complete`), then
   * the source task loads it and owns `song`. */
  GByteArray* module;
  gboolean complete;
  zelvo_fc14* song;
  gboolean need_start;      /* stream-start, caps and tags not yet pushed */
  gboolean need_segment;
  gboolean discont;
  GstSegment segment;
  guint64 stop_frame;       /* the first frame past the segment's stop, G_MAXUINT64 for none */
  guint32 seqnum;           /* of the last seek, carried by the segment and the end of stream */

  /* Under the object lock. */
  guint loops;
  guint stereo;
  gint filter;
  gboolean led;
  gdouble gain;
  guint mute;
  gboolean settings_changed;
  gboolean loaded;
  guint64 position_frames;
  guint64 total_frames;     /* G_MAXUINT64 when the song plays without end */
};

G_DEFINE_TYPE(GstFc14Dec, gst_fc14_dec, GST_TYPE_ELEMENT)

static GstStaticPadTemplate sink_template =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS("audio/x-fc14"));

static GstStaticPadTemplate src_template = GST_STATIC_PAD_TEMPLATE(
    "src", GST_PAD_SRC, GST_PAD_ALWAYS,
    GST_STATIC_CAPS("audio/x-raw, format=(string)" GST_AUDIO_NE(S16) ", layout=(string)interleaved, "
                    "rate=(int)44100, channels=(int)2"));

GType gst_fc14_filter_get_type(void) {
  static GType type = 0;
  static const GEnumValue values[] = {
      {ZELVO_FC14_FILTER_NONE, "The bare mix", "none"},
      {ZELVO_FC14_FILTER_A500, "The A500's output filters", "a500"},
      {ZELVO_FC14_FILTER_A1200, "The A1200's output filters", "a1200"},
      {0, NULL, NULL},
  };
  if (g_once_init_enter(&type)) {
    g_once_init_leave(&type, g_enum_register_static("GstFc14Filter", values));
  }
  return type;
}

static GstClockTime frames_to_time(guint64 frames) {
  return gst_util_uint64_scale_int(frames, GST_SECOND, ZELVO_FC14_SAMPLE_RATE);
}

/* The frame whose time span holds `time`. */
static guint64 time_to_frames(GstClockTime time) {
  return gst_util_uint64_scale_int(time, ZELVO_FC14_SAMPLE_RATE, GST_SECOND);
}

/* The first frame whose time stamp is not before `time`: a stop at `time` ends just before it. */
static guint64 time_to_frames_ceil(GstClockTime time) {
  return gst_util_uint64_scale_int_ceil(time, ZELVO_FC14_SAMPLE_RATE, GST_SECOND);
}

/* Streaming side: hands changed properties to the handle and publishes the song's new length. */
static void apply_settings(GstFc14Dec* dec) {
  GST_OBJECT_LOCK(dec);
  const gboolean changed = dec->settings_changed;
  const guint loops = dec->loops, stereo = dec->stereo, mute = dec->mute;
  const gint filter = dec->filter;
  const gboolean led = dec->led;
  const gdouble gain = dec->gain;
  dec->settings_changed = FALSE;
  GST_OBJECT_UNLOCK(dec);
  if (!changed) return;

  /* The property ranges are the library's: none of these can fail. */
  zelvo_fc14_set_loops(dec->song, loops);
  zelvo_fc14_set_stereo(dec->song, stereo);
  zelvo_fc14_set_filter(dec->song, filter);
  zelvo_fc14_set_led(dec->song, led);
  zelvo_fc14_set_gain(dec->song, gain);
  zelvo_fc14_set_mute(dec->song, mute);
  guint64 total = 0;
  zelvo_fc14_total_frames(dec->song, &total);
  GST_OBJECT_LOCK(dec);
  const gboolean new_length = total != dec->total_frames;
  dec->total_frames = total;
  GST_OBJECT_UNLOCK(dec);
  if (new_length) gst_element_post_message(GST_ELEMENT(dec), gst_message_new_duration_changed(GST_OBJECT(dec)));
}

static void push_end(GstFc14Dec* dec) {
  GstEvent* eos = gst_event_new_eos();
  if (dec->seqnum != GST_SEQNUM_INVALID) gst_event_set_seqnum(eos, dec->seqnum);
  gst_pad_push_event(dec->srcpad, eos);
}

/* The end of the song or of the segment: a segment seek's segment ends with segment-done, on the bus for
 * the application (which seeks on from there, e.g. to loop without a gap) and downstream; anything else
 * with the end of stream. */
static void finish_segment(GstFc14Dec* dec, guint64 end_frame) {
  if ((dec->segment.flags & GST_SEGMENT_FLAG_SEGMENT) == 0) {
    push_end(dec);
    return;
  }
  const gint64 end = GST_CLOCK_TIME_IS_VALID(dec->segment.stop) ? (gint64)dec->segment.stop
                                                                 : (gint64)frames_to_time(end_frame);
  GstMessage* message = gst_message_new_segment_done(GST_OBJECT(dec), GST_FORMAT_TIME, end);
  GstEvent* event = gst_event_new_segment_done(GST_FORMAT_TIME, end);
  if (dec->seqnum != GST_SEQNUM_INVALID) {
    gst_message_set_seqnum(message, dec->seqnum);
    gst_event_set_seqnum(event, dec->seqnum);
  }
  gst_element_post_message(GST_ELEMENT(dec), message);
  gst_pad_push_event(dec->srcpad, event);
}

static void push_stream_start(GstFc14Dec* dec) {
  gchar* id = gst_pad_create_stream_id(dec->srcpad, GST_ELEMENT(dec), NULL);
  GstEvent* start = gst_event_new_stream_start(id);
  g_free(id);
  gst_event_set_group_id(start, gst_util_group_id_next());
  gst_pad_push_event(dec->srcpad, start);
  GstCaps* caps = gst_pad_get_pad_template_caps(dec->srcpad);
  gst_pad_push_event(dec->srcpad, gst_event_new_caps(caps));
  gst_caps_unref(caps);
}

static void push_segment(GstFc14Dec* dec) {
  GstEvent* segment = gst_event_new_segment(&dec->segment);
  if (dec->seqnum != GST_SEQNUM_INVALID) gst_event_set_seqnum(segment, dec->seqnum);
  gst_pad_push_event(dec->srcpad, segment);
}

static gboolean load_module(GstFc14Dec* dec);
static void fc14dec_loop(gpointer user_data);

/* Starts (or goes on with) the source task, unless the source pad is inactive or being deactivated: the
 * element is going down, and that is no failure. */
static gboolean start_task(GstFc14Dec* dec) {
  g_mutex_lock(&dec->task_lock);
  const gboolean ok = !dec->src_active || gst_pad_start_task(dec->srcpad, fc14dec_loop, dec->srcpad, NULL);
  g_mutex_unlock(&dec->task_lock);
  return ok;
}

/* The title players show: the module's file name without its extension, as fcplay and the other hosts'
 * plugins name a module (the format has no title of its own); NULL when upstream does not tell its URI. */
static gchar* title_from_upstream(GstPad* sinkpad) {
  GstQuery* query = gst_query_new_uri();
  gchar* title = NULL;
  gchar* uri = NULL;
  if (gst_pad_peer_query(sinkpad, query)) gst_query_parse_uri(query, &uri);
  gst_query_unref(query);
  if (uri == NULL) return NULL;
  gchar* path = g_filename_from_uri(uri, NULL, NULL);
  if (path == NULL) path = g_uri_unescape_string(uri, NULL);
  if (path != NULL) {
    title = g_filename_display_basename(path);
    char* dot = strrchr(title, '.');
    if (dot != NULL && dot != title) *dot = '\0';
  }
  g_free(path);
  g_free(uri);
  return title;
}

/* The source task: loads the module on its first run, then one buffer per run, then the end of stream
 * when the song's length is played. */
static void fc14dec_loop(gpointer user_data) {
  GstPad* pad = GST_PAD(user_data);
  GstFc14Dec* dec = GST_FC14_DEC(GST_PAD_PARENT(pad));

  if (dec->song == NULL && !load_module(dec)) {
    /* The error is posted and nothing follows it downstream: an end of stream here would let the sink
     * preroll on no data, racing the error in the application that has to stop the pipeline. */
    gst_pad_pause_task(pad);
    return;
  }
  apply_settings(dec);
  const gboolean first = dec->need_start;
  if (dec->need_start) {
    push_stream_start(dec);
    dec->need_start = FALSE;
  }
  if (dec->need_segment) {
    push_segment(dec);
    dec->need_segment = FALSE;
  }
  if (first) {
    GstTagList* tags = gst_tag_list_new(GST_TAG_AUDIO_CODEC, "Future Composer 1.4 (FC14)", NULL);
    gchar* title = title_from_upstream(dec->sinkpad);
    if (title != NULL && title[0] != '\0') gst_tag_list_add(tags, GST_TAG_MERGE_REPLACE, GST_TAG_TITLE, title, NULL);
    g_free(title);
    gst_pad_push_event(pad, gst_event_new_tag(tags));
  }

  zelvo_fc14_position position;
  zelvo_fc14_get_position(dec->song, &position);
  /* The last buffer before the segment's stop ends at it. */
  guint64 wanted = FRAMES_PER_BUFFER;
  if (dec->stop_frame != G_MAXUINT64) wanted = position.frame < dec->stop_frame ? dec->stop_frame - position.frame : 0;
  if (wanted > FRAMES_PER_BUFFER) wanted = FRAMES_PER_BUFFER;
  GstBuffer* buffer = gst_buffer_new_allocate(NULL, FRAMES_PER_BUFFER * BYTES_PER_FRAME, NULL);
  GstMapInfo map;
  gst_buffer_map(buffer, &map, GST_MAP_WRITE);
  const int64_t frames = wanted == 0 ? 0 : zelvo_fc14_render(dec->song, (int16_t*)(void*)map.data, (size_t)wanted);
  gst_buffer_unmap(buffer, &map);
  if (frames <= 0) {
    gst_buffer_unref(buffer);
    if (frames < 0) {
      GST_ELEMENT_ERROR(dec, STREAM, DECODE, ("FC14 rendering failed: %s", zelvo_fc14_error(dec->song)), (NULL));
      push_end(dec);
    } else {
      finish_segment(dec, position.frame);
    }
    gst_pad_pause_task(pad);
    return;
  }

  const guint64 start = position.frame, end = position.frame + (guint64)frames;
  gst_buffer_set_size(buffer, (gssize)frames * BYTES_PER_FRAME);
  GST_BUFFER_PTS(buffer) = frames_to_time(start);
  GST_BUFFER_DURATION(buffer) = frames_to_time(end) - frames_to_time(start);
  GST_BUFFER_OFFSET(buffer) = start;
  GST_BUFFER_OFFSET_END(buffer) = end;
  if (dec->discont) {
    GST_BUFFER_FLAG_SET(buffer, GST_BUFFER_FLAG_DISCONT);
    dec->discont = FALSE;
  }
  dec->segment.position = frames_to_time(end);
  GST_OBJECT_LOCK(dec);
  dec->position_frames = end;
  GST_OBJECT_UNLOCK(dec);

  const GstFlowReturn flow = gst_pad_push(pad, buffer);
  if (flow == GST_FLOW_OK) return;
  GST_DEBUG_OBJECT(dec, "pausing: %s", gst_flow_get_name(flow));
  gst_pad_pause_task(pad);
  if (flow == GST_FLOW_EOS) {
    push_end(dec);
  } else if (flow == GST_FLOW_NOT_LINKED || flow < GST_FLOW_EOS) {
    GST_ELEMENT_FLOW_ERROR(dec, flow);
    push_end(dec);
  }
}

/* The module is complete: load it, or post the loader's reason as the element's error. */
static gboolean load_module(GstFc14Dec* dec) {
  zelvo_fc14* song = NULL;
  const char* reason = NULL;
  if (zelvo_fc14_open(dec->module->data, dec->module->len, &song, &reason) != ZELVO_FC14_OK) {
    GST_ELEMENT_ERROR(dec, STREAM, DECODE, ("FC14 module rejected: %s", reason),
                      ("%u bytes of input", dec->module->len));
    return FALSE;
  }
  g_byte_array_set_size(dec->module, 0);
  dec->song = song;
  GST_OBJECT_LOCK(dec);
  dec->settings_changed = TRUE;
  GST_OBJECT_UNLOCK(dec);
  apply_settings(dec);
  GST_OBJECT_LOCK(dec);
  dec->loaded = TRUE;
  dec->position_frames = 0;
  GST_OBJECT_UNLOCK(dec);
  gst_element_post_message(GST_ELEMENT(dec), gst_message_new_duration_changed(GST_OBJECT(dec)));
  return TRUE;
}

static GstFlowReturn fc14dec_chain(GstPad* pad, GstObject* parent, GstBuffer* buffer) {
  (void)pad;
  GstFc14Dec* dec = GST_FC14_DEC(parent);
  if (dec->complete) {   /* more data after the module's end: not ours */
    gst_buffer_unref(buffer);
    return GST_FLOW_EOS;
  }
  const gsize size = gst_buffer_get_size(buffer);
  if (size > ZELVO_FC14_LARGEST_MODULE_BYTES - dec->module->len) {   /* read no further */
    gst_buffer_unref(buffer);
    dec->complete = TRUE;   /* what came so far is no module to play */
    GST_ELEMENT_ERROR(dec, STREAM, DECODE, ("FC14 module rejected: larger than 1 MiB, too large for an FC14 module"),
                      (NULL));
    return GST_FLOW_ERROR;
  }
  GstMapInfo map;
  if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
    g_byte_array_append(dec->module, map.data, (guint)map.size);
    gst_buffer_unmap(buffer, &map);
  }
  gst_buffer_unref(buffer);
  return GST_FLOW_OK;
}

static gboolean fc14dec_sink_event(GstPad* pad, GstObject* parent, GstEvent* event) {
  (void)pad;
  GstFc14Dec* dec = GST_FC14_DEC(parent);
  gboolean result = TRUE;
  if (GST_EVENT_TYPE(event) == GST_EVENT_EOS && !dec->complete) {
    dec->complete = TRUE;
    result = start_task(dec);
  }
  /* Everything else of upstream's stream (its caps, segment, flushes) describes the module's bytes,
   * not our sound: the source task sends its own. */
  gst_event_unref(event);
  return result;
}

static gboolean fc14dec_seek(GstFc14Dec* dec, GstEvent* event) {
  gdouble rate;
  GstFormat format;
  GstSeekFlags flags;
  GstSeekType start_type, stop_type;
  gint64 start, stop;
  gst_event_parse_seek(event, &rate, &format, &flags, &start_type, &start, &stop_type, &stop);
  if (format != GST_FORMAT_TIME || rate != 1.0) {
    GST_DEBUG_OBJECT(dec, "only seeks in time at rate 1.0");
    return FALSE;
  }
  GST_OBJECT_LOCK(dec);
  const gboolean loaded = dec->loaded;
  const guint64 total = dec->total_frames, current = dec->position_frames;
  GST_OBJECT_UNLOCK(dec);
  if (!loaded) return FALSE;

  guint64 frame = current;
  if (start_type == GST_SEEK_TYPE_SET && start >= 0) {
    frame = time_to_frames((GstClockTime)start);
  } else if (start_type == GST_SEEK_TYPE_END && total != G_MAXUINT64 && start <= 0) {
    const guint64 back = time_to_frames((GstClockTime)-start);
    frame = back < total ? total - back : 0;
  } else if (start_type != GST_SEEK_TYPE_NONE) {
    return FALSE;
  }
  if (frame > total) frame = total;

  const gboolean flush = (flags & GST_SEEK_FLAG_FLUSH) != 0;
  const gboolean segment_seek = (flags & GST_SEEK_FLAG_SEGMENT) != 0;
  const guint32 seqnum = gst_event_get_seqnum(event);
  if (segment_seek) {
    /* Bins hold back a segment-done until every element that started a segment has ended it. */
    GstMessage* segment_start = gst_message_new_segment_start(GST_OBJECT(dec), GST_FORMAT_TIME,
                                                              (gint64)frames_to_time(frame));
    gst_message_set_seqnum(segment_start, seqnum);
    gst_element_post_message(GST_ELEMENT(dec), segment_start);
  }
  if (flush) {
    GstEvent* flush_start = gst_event_new_flush_start();
    gst_event_set_seqnum(flush_start, seqnum);
    gst_pad_push_event(dec->srcpad, flush_start);
  } else {
    gst_pad_pause_task(dec->srcpad);
  }

  GST_PAD_STREAM_LOCK(dec->srcpad);
  /* Without a flush the sinks' running time goes on: the new segment starts where the old one got to,
   * so that a segment played again after its segment-done follows without a gap. */
  guint64 base = 0;
  if (!flush) {
    guint64 reached = dec->segment.position;   /* the last buffer may reach a little past the stop */
    if (GST_CLOCK_TIME_IS_VALID(dec->segment.stop) && reached > dec->segment.stop) reached = dec->segment.stop;
    reached = gst_segment_to_running_time(&dec->segment, GST_FORMAT_TIME, reached);
    if (GST_CLOCK_TIME_IS_VALID(reached)) base = reached;
  }
  zelvo_fc14_seek_frame(dec->song, frame);
  gst_segment_init(&dec->segment, GST_FORMAT_TIME);
  dec->segment.base = base;
  dec->segment.start = dec->segment.time = dec->segment.position = frames_to_time(frame);
  if (segment_seek) dec->segment.flags |= GST_SEGMENT_FLAG_SEGMENT;
  dec->stop_frame = G_MAXUINT64;
  if (stop_type == GST_SEEK_TYPE_SET && stop >= 0) {
    dec->segment.stop = (guint64)stop;
    dec->stop_frame = time_to_frames_ceil((GstClockTime)stop);
  }
  dec->seqnum = seqnum;
  dec->need_segment = TRUE;
  dec->discont = TRUE;
  GST_OBJECT_LOCK(dec);
  dec->position_frames = frame;
  GST_OBJECT_UNLOCK(dec);
  if (flush) {
    GstEvent* flush_stop = gst_event_new_flush_stop(TRUE);
    gst_event_set_seqnum(flush_stop, seqnum);
    gst_pad_push_event(dec->srcpad, flush_stop);
  }
  start_task(dec);
  GST_PAD_STREAM_UNLOCK(dec->srcpad);
  return TRUE;
}

static gboolean fc14dec_src_event(GstPad* pad, GstObject* parent, GstEvent* event) {
  GstFc14Dec* dec = GST_FC14_DEC(parent);
  if (GST_EVENT_TYPE(event) == GST_EVENT_SEEK) {
    const gboolean result = fc14dec_seek(dec, event);
    gst_event_unref(event);
    return result;
  }
  return gst_pad_event_default(pad, parent, event);
}

static gboolean fc14dec_src_query(GstPad* pad, GstObject* parent, GstQuery* query) {
  GstFc14Dec* dec = GST_FC14_DEC(parent);
  GST_OBJECT_LOCK(dec);
  const gboolean loaded = dec->loaded;
  const guint64 total = dec->total_frames, position = dec->position_frames;
  GST_OBJECT_UNLOCK(dec);
  const gboolean known_length = loaded && total != G_MAXUINT64;

  switch (GST_QUERY_TYPE(query)) {
    case GST_QUERY_DURATION: {
      GstFormat format;
      gst_query_parse_duration(query, &format, NULL);
      if (!known_length || (format != GST_FORMAT_TIME && format != GST_FORMAT_DEFAULT)) return FALSE;
      gst_query_set_duration(query, format, (gint64)(format == GST_FORMAT_TIME ? frames_to_time(total) : total));
      return TRUE;
    }
    case GST_QUERY_POSITION: {
      GstFormat format;
      gst_query_parse_position(query, &format, NULL);
      if (!loaded || (format != GST_FORMAT_TIME && format != GST_FORMAT_DEFAULT)) return FALSE;
      gst_query_set_position(query, format,
                             (gint64)(format == GST_FORMAT_TIME ? frames_to_time(position) : position));
      return TRUE;
    }
    case GST_QUERY_SEEKING: {
      GstFormat format;
      gst_query_parse_seeking(query, &format, NULL, NULL, NULL);
      if (format != GST_FORMAT_TIME) return FALSE;
      gst_query_set_seeking(query, format, loaded, 0, known_length ? (gint64)frames_to_time(total) : -1);
      return TRUE;
    }
    default:
      return gst_pad_query_default(pad, parent, query);
  }
}

static gboolean fc14dec_src_activate_mode(GstPad* pad, GstObject* parent, GstPadMode mode, gboolean active) {
  GstFc14Dec* dec = GST_FC14_DEC(parent);
  if (mode != GST_PAD_MODE_PUSH) return FALSE;
  g_mutex_lock(&dec->task_lock);
  dec->src_active = active;
  g_mutex_unlock(&dec->task_lock);
  return active ? TRUE : gst_pad_stop_task(pad);
}

/* Forgets the module and the song (the task is stopped). */
static void fc14dec_reset(GstFc14Dec* dec) {
  zelvo_fc14_close(dec->song);
  dec->song = NULL;
  g_byte_array_set_size(dec->module, 0);
  dec->complete = FALSE;
  dec->need_start = TRUE;
  dec->need_segment = TRUE;
  dec->discont = TRUE;
  dec->seqnum = GST_SEQNUM_INVALID;
  gst_segment_init(&dec->segment, GST_FORMAT_TIME);
  dec->stop_frame = G_MAXUINT64;
  GST_OBJECT_LOCK(dec);
  dec->loaded = FALSE;
  dec->position_frames = 0;
  dec->total_frames = 0;
  dec->settings_changed = TRUE;
  GST_OBJECT_UNLOCK(dec);
}

static GstStateChangeReturn fc14dec_change_state(GstElement* element, GstStateChange transition) {
  GstFc14Dec* dec = GST_FC14_DEC(element);
  if (transition == GST_STATE_CHANGE_READY_TO_PAUSED) fc14dec_reset(dec);
  const GstStateChangeReturn result = GST_ELEMENT_CLASS(gst_fc14_dec_parent_class)->change_state(element, transition);
  if (transition == GST_STATE_CHANGE_PAUSED_TO_READY) fc14dec_reset(dec);
  return result;
}

static void fc14dec_set_property(GObject* object, guint id, const GValue* value, GParamSpec* spec) {
  GstFc14Dec* dec = GST_FC14_DEC(object);
  GST_OBJECT_LOCK(dec);
  switch (id) {
    case PROP_LOOPS: dec->loops = g_value_get_uint(value); break;
    case PROP_STEREO: dec->stereo = g_value_get_uint(value); break;
    case PROP_FILTER: dec->filter = g_value_get_enum(value); break;
    case PROP_LED: dec->led = g_value_get_boolean(value); break;
    case PROP_GAIN: dec->gain = g_value_get_double(value); break;
    case PROP_MUTE: dec->mute = g_value_get_uint(value); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec); break;
  }
  dec->settings_changed = TRUE;
  GST_OBJECT_UNLOCK(dec);
}

static void fc14dec_get_property(GObject* object, guint id, GValue* value, GParamSpec* spec) {
  GstFc14Dec* dec = GST_FC14_DEC(object);
  GST_OBJECT_LOCK(dec);
  switch (id) {
    case PROP_LOOPS: g_value_set_uint(value, dec->loops); break;
    case PROP_STEREO: g_value_set_uint(value, dec->stereo); break;
    case PROP_FILTER: g_value_set_enum(value, dec->filter); break;
    case PROP_LED: g_value_set_boolean(value, dec->led); break;
    case PROP_GAIN: g_value_set_double(value, dec->gain); break;
    case PROP_MUTE: g_value_set_uint(value, dec->mute); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec); break;
  }
  GST_OBJECT_UNLOCK(dec);
}

static void fc14dec_finalize(GObject* object) {
  GstFc14Dec* dec = GST_FC14_DEC(object);
  zelvo_fc14_close(dec->song);
  g_byte_array_unref(dec->module);
  g_mutex_clear(&dec->task_lock);
  G_OBJECT_CLASS(gst_fc14_dec_parent_class)->finalize(object);
}

static void gst_fc14_dec_class_init(GstFc14DecClass* klass) {
  GObjectClass* object_class = G_OBJECT_CLASS(klass);
  GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
  GST_DEBUG_CATEGORY_INIT(fc14dec_debug, "fc14dec", 0, "FC14 module decoder");

  object_class->set_property = fc14dec_set_property;
  object_class->get_property = fc14dec_get_property;
  object_class->finalize = fc14dec_finalize;
  const GParamFlags flags = (GParamFlags)(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
  g_object_class_install_property(object_class, PROP_LOOPS,
      g_param_spec_uint("loops", "Loops", "Passes through the song's sequence; 0 plays without end", 0, G_MAXUINT,
                        DEFAULT_LOOPS, flags));
  g_object_class_install_property(object_class, PROP_STEREO,
      g_param_spec_uint("stereo", "Stereo separation", "Percent: 100 is Paula's hard left and right, 0 is mono", 0,
                        100, DEFAULT_STEREO, flags));
  g_object_class_install_property(object_class, PROP_FILTER,
      g_param_spec_enum("filter", "Output filter", "The Amiga's analog output stage", GST_TYPE_FC14_FILTER,
                        DEFAULT_FILTER, flags));
  g_object_class_install_property(object_class, PROP_LED,
      g_param_spec_boolean("led", "LED filter", "Adds the LED low-pass (about 3090 Hz)", DEFAULT_LED, flags));
  g_object_class_install_property(object_class, PROP_GAIN,
      g_param_spec_double("gain", "Gain", "Output gain in dB, in steps of 0.1 dB; the output is clipped, never wrapped",
                          -96.0, 24.0, DEFAULT_GAIN, flags));
  g_object_class_install_property(object_class, PROP_MUTE,
      g_param_spec_uint("mute", "Muted voices", "Bit v set silences voice v (0..3)", 0, 15, DEFAULT_MUTE, flags));

  element_class->change_state = fc14dec_change_state;
  gst_element_class_add_static_pad_template(element_class, &sink_template);
  gst_element_class_add_static_pad_template(element_class, &src_template);
  gst_element_class_set_static_metadata(element_class, "FC14 module decoder", "Codec/Decoder/Audio",
                                        "Plays Future Composer 1.4 modules with the Zelvo! engine",
                                        "The Zelvo! developers");
  gst_type_mark_as_plugin_api(GST_TYPE_FC14_FILTER, 0);
}

static void gst_fc14_dec_init(GstFc14Dec* dec) {
  dec->sinkpad = gst_pad_new_from_static_template(&sink_template, "sink");
  gst_pad_set_chain_function(dec->sinkpad, fc14dec_chain);
  gst_pad_set_event_function(dec->sinkpad, fc14dec_sink_event);
  gst_element_add_pad(GST_ELEMENT(dec), dec->sinkpad);

  dec->srcpad = gst_pad_new_from_static_template(&src_template, "src");
  gst_pad_set_event_function(dec->srcpad, fc14dec_src_event);
  gst_pad_set_query_function(dec->srcpad, fc14dec_src_query);
  gst_pad_set_activatemode_function(dec->srcpad, fc14dec_src_activate_mode);
  gst_pad_use_fixed_caps(dec->srcpad);
  gst_element_add_pad(GST_ELEMENT(dec), dec->srcpad);

  g_mutex_init(&dec->task_lock);
  dec->module = g_byte_array_new();
  dec->loops = DEFAULT_LOOPS;
  dec->stereo = DEFAULT_STEREO;
  dec->filter = DEFAULT_FILTER;
  dec->led = DEFAULT_LED;
  dec->gain = DEFAULT_GAIN;
  dec->mute = DEFAULT_MUTE;
  dec->settings_changed = TRUE;
  dec->seqnum = GST_SEQNUM_INVALID;
  gst_segment_init(&dec->segment, GST_FORMAT_TIME);
  dec->stop_frame = G_MAXUINT64;
}
