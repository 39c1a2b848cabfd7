/* The VLC demux module: FC14 modules through libzelvo-fc14. A stream is ours by its content (the
 * library's probe of the header); the whole module is loaded and rendered into one 16-bit stereo PCM
 * track at 44100 Hz, exactly fcplay's bytes. Length, exact seeking by time or position (the library's
 * frame seek), the title (the file name) and the module's facts in the media information; the sound
 * options are VLC preferences (Input / Codecs > Demuxers > Future Composer 1.4). */
#ifdef HAVE_CONFIG_H
#include "config.h"
#endif

#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <vlc_common.h>
#include <vlc_plugin.h>
#include <vlc_aout.h>
#include <vlc_demux.h>
#include <vlc_meta.h>
#include <vlc_url.h>

#include <zelvo/fc14.h>

/* 100 ms per block. */
#define FRAMES_PER_BLOCK (ZELVO_FC14_SAMPLE_RATE / 10)
#define BYTES_PER_FRAME (ZELVO_FC14_CHANNELS * 2)
/* Declared ahead because set_callbacks below names both, and Open also calls Close to undo a
   failed start. */
static int Open(vlc_object_t*);
static void Close(vlc_object_t*);

/* The stored values, matched by strcmp in Open; any other value, or none, leaves the library's
   filter at ZELVO_FC14_FILTER_NONE. filter_texts gives the shown label for each, in the same
   order. */
static const char* const filter_values[] = {"none", "a500", "a1200"};
static const char* const filter_texts[] = {"None (the bare mix)", "A500", "A1200"};

/* The option names declared here are read back in Open through var_Inherit*, so a renamed option
   needs the same change there. */
vlc_module_begin()
    set_shortname("FC14")
    set_description("Future Composer 1.4 (FC14) modules, by libzelvo-fc14")
    set_category(CAT_INPUT)
    set_subcategory(SUBCAT_INPUT_DEMUX)
    set_capability("demux", 20)
    set_callbacks(Open, Close)
    add_shortcut("zelvo_fc14", "fc14")
    set_section("Sound", NULL)
    add_integer_with_range("zelvo-fc14-stereo", 100, 0, 100, "Stereo separation",
                           "In percent: 100 is Paula's hard left and right, 0 is mono.", false)
    add_string("zelvo-fc14-filter", "none", "Amiga output filter",
               "The bare mix, or the output stage of an A500 or an A1200.", false)
        change_string_list(filter_values, filter_texts)
    add_bool("zelvo-fc14-led", false, "LED filter", "The LED low-pass (about 3.1 kHz) after the output filter.",
             false)
    set_section("Length", NULL)
    add_integer_with_range("zelvo-fc14-passes", 1, 1, 99, "Passes", "Passes through the song's sequence.", false)
    add_bool("zelvo-fc14-endless", false, "Play without end", "Play the song over and over.", false)
vlc_module_end()

struct demux_sys_t {
    /* Owned by this demux and closed in Close. */
    zelvo_fc14* song;
    es_out_id_t* es;
    /* Advanced by Demux by the frames each block holds and set by seek_to; GET_TIME and
       GET_POSITION are read from it. */
    uint64_t frame;        /* the next frame rendered */
    /* When the library reports UINT64_MAX total frames (endless play), this holds pass_frames, so
       the reported length and the seek limit cover one pass. */
    uint64_t length;       /* frames played, or one pass when endless */
    /* Heap string from title_of, or NULL; freed in Close. */
    char* title;
    zelvo_fc14_info info;
};

/* Multiplies before dividing so no whole-frame precision is lost: 44100 frames at 44100 Hz give
   exactly CLOCK_FREQ, one second. */
static mtime_t frames_to_time(uint64_t frames) {
    return (mtime_t)(frames * CLOCK_FREQ / ZELVO_FC14_SAMPLE_RATE);
}

/* The frame whose time span holds `time`: 20 s is frame 882000, exactly. */
static uint64_t time_to_frames(mtime_t time) {
    /* Zero and negative times map to frame 0; the division truncates, so any time inside a frame's
       span gives that frame. */
    return time <= 0 ? 0 : (uint64_t)time * ZELVO_FC14_SAMPLE_RATE / CLOCK_FREQ;
}

static int seek_to(demux_t* demux, uint64_t frame) {
    demux_sys_t* sys = demux->p_sys;
    /* Seeks at or past the end land on the last frame boundary, where the next render returns 0
       and Demux reports end of stream. */
    if (frame > sys->length) frame = sys->length;
    if (zelvo_fc14_seek_frame(sys->song, frame) != ZELVO_FC14_OK) {
        msg_Err(demux, "%s", zelvo_fc14_error(sys->song));
        return VLC_EGENERIC;
    }
    sys->frame = frame;
    /* Timestamps jump after a seek, so the clock reference is reset before the next block's PCR. */
    es_out_Control(demux->out, ES_OUT_RESET_PCR);
    return VLC_SUCCESS;
}

static int Demux(demux_t* demux) {
    demux_sys_t* sys = demux->p_sys;
    /* FRAMES_PER_BLOCK is a tenth of the sample rate: 4410 frames, 100 ms, 17640 bytes of stereo
       16-bit. */
    block_t* block = block_Alloc(FRAMES_PER_BLOCK * BYTES_PER_FRAME);
    if (block == NULL) return VLC_DEMUXER_EGENERIC;
    const int64_t frames = zelvo_fc14_render(sys->song, (int16_t*)block->p_buffer, FRAMES_PER_BLOCK);
    /* The library renders fewer frames near the end; 0 means the song has ended and a negative
       count is an error, and either way the unused block is released. */
    if (frames <= 0) {
        block_Release(block);
        if (frames < 0) {
            msg_Err(demux, "%s", zelvo_fc14_error(sys->song));
            return VLC_DEMUXER_EGENERIC;
        }
        return VLC_DEMUXER_EOF;
    }
    block->i_buffer = (size_t)frames * BYTES_PER_FRAME;
    block->i_nb_samples = (unsigned)frames;
    /* Time comes from sys->frame before it advances, offset by VLC_TS_0. */
    block->i_dts = block->i_pts = VLC_TS_0 + frames_to_time(sys->frame);
    /* Taken as the difference of two rounded times, so each block ends exactly where the next
       starts, with no rounding drift over a long song. */
    block->i_length = frames_to_time(sys->frame + (uint64_t)frames) - frames_to_time(sys->frame);
    /* The clock reference is set before the block is sent, so the block never arrives ahead of its
       PCR. */
    es_out_SetPCR(demux->out, block->i_pts);
    es_out_Send(demux->out, sys->es, block);
    sys->frame += (uint64_t)frames;
    return VLC_DEMUXER_SUCCESS;
}

static void add_fact(vlc_meta_t* meta, const char* name, uint64_t value) {
    /* 32 bytes hold any 64-bit value's at most 20 decimal digits and the terminator. */
    char text[32];
    snprintf(text, sizeof text, "%llu", (unsigned long long)value);
    vlc_meta_AddExtra(meta, name, text);
}

static int Control(demux_t* demux, int query, va_list args) {
    demux_sys_t* sys = demux->p_sys;
    switch (query) {
        case DEMUX_CAN_SEEK:
            *va_arg(args, bool*) = true;
            return VLC_SUCCESS;
        case DEMUX_GET_LENGTH:
            *va_arg(args, int64_t*) = frames_to_time(sys->length);
            return VLC_SUCCESS;
        case DEMUX_GET_TIME:
            *va_arg(args, int64_t*) = frames_to_time(sys->frame);
            return VLC_SUCCESS;
        case DEMUX_SET_TIME:
            /* The time becomes a frame, which seek_to clamps to the length. */
            return seek_to(demux, time_to_frames(va_arg(args, int64_t)));
        case DEMUX_GET_POSITION:
            *va_arg(args, double*) = sys->length > 0 ? (double)sys->frame / (double)sys->length : 0.0;
            return VLC_SUCCESS;
        case DEMUX_SET_POSITION: {
            const double position = va_arg(args, double);
            /* Negative positions clamp to 0 here; positions past 1.0 are clamped by seek_to. */
            return seek_to(demux, position <= 0.0 ? 0 : (uint64_t)(position * (double)sys->length));
        }
        case DEMUX_GET_META: {
            vlc_meta_t* meta = va_arg(args, vlc_meta_t*);
            if (sys->title != NULL) vlc_meta_SetTitle(meta, sys->title);
            vlc_meta_SetDescription(meta, "Future Composer 1.4 (FC14) module");
            add_fact(meta, "FC14 module bytes", sys->info.module_bytes);
            add_fact(meta, "FC14 sequence entries", sys->info.sequence_entries);
            add_fact(meta, "FC14 patterns", sys->info.patterns);
            add_fact(meta, "FC14 frequency macros", sys->info.frequency_macros);
            add_fact(meta, "FC14 volume macros", sys->info.volume_macros);
            add_fact(meta, "FC14 samples (of 10)", sys->info.samples_used);
            add_fact(meta, "FC14 sample bytes", sys->info.sample_bytes);
            add_fact(meta, "FC14 wavetables (of 80)", sys->info.wavetables_used);
            add_fact(meta, "FC14 wavetable bytes", sys->info.wavetable_bytes);
            add_fact(meta, "FC14 speed (ticks per row)", sys->info.speed);
            add_fact(meta, "FC14 ticks per pass", sys->info.pass_ticks);
            return VLC_SUCCESS;
        }
        /* Every query not handled above is refused with VLC_EGENERIC. */
        default:
            /* Pausing, pacing and caching are the stream's. */
            return VLC_EGENERIC;
    }
}

/* The whole stream, past the largest module taken only as far as the library needs to refuse it as too
   large; NULL (and *size 0) when it cannot be read. */
static uint8_t* read_all(demux_t* demux, size_t* size) {
    /* Starts at 64 KiB and doubles whenever full; reading stops at end of stream or a read error,
       and once a full buffer already exceeds ZELVO_FC14_LARGEST_MODULE_BYTES, which is enough for
       the library to refuse it as too large. */
    size_t capacity = 64 * 1024, used = 0;
    uint8_t* data = malloc(capacity);
    while (data != NULL) {
        const ssize_t got = vlc_stream_Read(demux->s, data + used, capacity - used);
        if (got <= 0) break;
        used += (size_t)got;
        if (used == capacity) {
            if (used > ZELVO_FC14_LARGEST_MODULE_BYTES) break;
            uint8_t* bigger = realloc(data, capacity * 2);
            /* A failed realloc frees the old buffer and leaves the loop with NULL. */
            if (bigger == NULL) {
                free(data);
                data = NULL;
            } else {
                data = bigger;
                capacity *= 2;
            }
        }
    }
    *size = data != NULL ? used : 0;
    return data;
}

/* The title: the file's name without its extension, as fcplay names a module. */
static char* title_of(demux_t* demux) {
    /* No local file name means no title. */
    if (demux->psz_file == NULL) return NULL;
    const char* slash = strrchr(demux->psz_file, '/');
    char* title = strdup(slash != NULL ? slash + 1 : demux->psz_file);
    if (title == NULL) return NULL;
    char* dot = strrchr(title, '.');
    /* Drops only the last extension and keeps a leading dot: "a.b.fc" becomes "a.b", ".fc" stays
       ".fc". */
    if (dot != NULL && dot != title) *dot = '\0';
    return title;
}

static int Open(vlc_object_t* object) {
    demux_t* demux = (demux_t*)object;
    const uint8_t* peek;
    /* Peeking consumes nothing, and a stream too short or failing the probe is refused quietly so
       other demuxers can try it. */
    if (vlc_stream_Peek(demux->s, &peek, ZELVO_FC14_PROBE_BYTES) < ZELVO_FC14_PROBE_BYTES) return VLC_EGENERIC;
    if (zelvo_fc14_probe(peek, ZELVO_FC14_PROBE_BYTES) != ZELVO_FC14_OK) return VLC_EGENERIC;

    /* The header is an FC14 module's: from here on a failure is this module's, told with the reason. */
    size_t size = 0;
    uint8_t* data = read_all(demux, &size);
    if (data == NULL) {
        msg_Err(demux, "cannot read the FC14 module");
        return VLC_ENOMEM;
    }
    zelvo_fc14* song = NULL;
    const char* reason = NULL;
    /* The buffer is freed right after opening, whatever the outcome. */
    const int status = zelvo_fc14_open(data, size, &song, &reason);
    free(data);
    if (status != ZELVO_FC14_OK) {
        /* The library's reason is preferred; the status text stands in when it gives none. */
        msg_Err(demux, "FC14 module rejected: %s", reason != NULL ? reason : zelvo_fc14_status_text(status));
        return VLC_EGENERIC;
    }

    /* calloc leaves es and title NULL until they are set, which Close relies on. */
    demux_sys_t* sys = calloc(1, sizeof *sys);
    if (sys == NULL) {
        zelvo_fc14_close(song);
        return VLC_ENOMEM;
    }
    sys->song = song;
    zelvo_fc14_set_stereo(song, (uint32_t)var_InheritInteger(demux, "zelvo-fc14-stereo"));
    char* filter = var_InheritString(demux, "zelvo-fc14-filter");
    int filter_kind = ZELVO_FC14_FILTER_NONE;
    if (filter != NULL && strcmp(filter, "a500") == 0) filter_kind = ZELVO_FC14_FILTER_A500;
    if (filter != NULL && strcmp(filter, "a1200") == 0) filter_kind = ZELVO_FC14_FILTER_A1200;
    free(filter);
    zelvo_fc14_set_filter(song, filter_kind);
    zelvo_fc14_set_led(song, var_InheritBool(demux, "zelvo-fc14-led") ? 1 : 0);
    const bool endless = var_InheritBool(demux, "zelvo-fc14-endless");
    /* Endless play asks for 0 loops; otherwise the passes option, 1 to 99. */
    zelvo_fc14_set_loops(song, endless ? 0u : (uint32_t)var_InheritInteger(demux, "zelvo-fc14-passes"));
    uint64_t total = 0;
    zelvo_fc14_total_frames(song, &total);
    zelvo_fc14_get_info(song, &sys->info);
    /* UINT64_MAX means no end, so one pass stands in for the length. */
    sys->length = total == UINT64_MAX ? sys->info.pass_frames : total;
    sys->title = title_of(demux);
    /* Set before es_out_Add so the Close below can find and free sys and the song on failure. */
    demux->p_sys = sys;

    es_format_t format;
    es_format_Init(&format, AUDIO_ES, VLC_CODEC_S16N);
    format.audio.i_format = VLC_CODEC_S16N;
    format.audio.i_rate = ZELVO_FC14_SAMPLE_RATE;
    format.audio.i_channels = ZELVO_FC14_CHANNELS;
    format.audio.i_physical_channels = AOUT_CHANS_STEREO;
    format.audio.i_bitspersample = 16;
    format.audio.i_blockalign = BYTES_PER_FRAME;
    format.audio.i_frame_length = 1;
    format.audio.i_bytes_per_frame = BYTES_PER_FRAME;
    /* Bits per second: rate times 4 bytes per stereo frame times 8, 1411200 at 44100 Hz. */
    format.i_bitrate = ZELVO_FC14_SAMPLE_RATE * BYTES_PER_FRAME * 8;
    format.psz_description = strdup("Future Composer 1.4 (FC14), rendered by libzelvo-fc14");
    sys->es = es_out_Add(demux->out, &format);
    /* Frees the description strdup'd above once es_out_Add has taken the format. */
    es_format_Clean(&format);
    if (sys->es == NULL) {
        Close(object);
        return VLC_EGENERIC;
    }

    /* Callbacks are installed only after every step has succeeded. */
    demux->pf_demux = Demux;
    demux->pf_control = Control;
    return VLC_SUCCESS;
}

static void Close(vlc_object_t* object) {
    demux_t* demux = (demux_t*)object;
    demux_sys_t* sys = demux->p_sys;
    /* Guards a demux whose Open failed before p_sys was set. */
    if (sys == NULL) return;
    zelvo_fc14_close(sys->song);
    free(sys->title);
    free(sys);
}
