/*
 * Opens a movie with GStreamer, holds it paused on its first frame, and then hands out decoded
 * frames as Cairo surfaces with the clock time each is due. Open builds the pipeline and waits for
 * preroll, which fills in size, rate and duration before the caller gets the object. While
 * playing, a streaming thread only signals that a sample has arrived; the owner then calls
 * TakeDueFrame to pull and convert it. The callback is the state shared between those threads, and
 * m_cbLock guards it. Errors stay on the pipeline's bus until WaitForPreroll or ReachedEnd reads
 * them.
 */
#include "GstMovie.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <cstring>

namespace Tavrel {
namespace Media {
namespace {

// GStreamer is started once per process, by the first call. The outcome and its message are kept
// in statics, so later calls repeat the same answer without trying again.
bool Initialised(std::string& why) {
  static std::string failure;
  static const bool ok = [] {
    GError* e = nullptr;
    const bool done = gst_init_check(nullptr, nullptr, &e);
    if (!done) failure = e ? e->message : "GStreamer could not be started.";
    if (e) g_error_free(e);
    return done;
  }();
  if (!ok) why = failure;
  return ok;
}

bool HasElement(const char* name) {
  GstElementFactory* f = gst_element_factory_find(name);
  if (!f) return false;
  gst_object_unref(f);
  return true;
}

// The first error the pipeline posted, if any.
std::string PendingError(GstElement* pipeline) {
  // Empties the bus of error messages but keeps just the first text, since later ones are often
  // consequences of it. A second call therefore returns an empty string unless a new error has
  // been posted.
  std::string text;
  GstBus* bus = gst_element_get_bus(pipeline);
  while (GstMessage* m = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
    if (text.empty()) {
      GError* e = nullptr;
      gst_message_parse_error(m, &e, nullptr);
      text = e ? e->message : "unknown error";
      if (e) g_error_free(e);
    }
    gst_message_unref(m);
  }
  gst_object_unref(bus);
  return text;
}

// Sound goes to PulseAudio when a server answers; otherwise a fake sink keeps the pace.
GstElement* MakeAudioSink(bool& silent) {
  silent = false;
  if (GstElement* pulse = gst_element_factory_make("pulsesink", nullptr)) {
    // Going to READY makes the sink connect to the sound server, which shows whether one answers
    // before the movie depends on it. An element must be back in NULL before its last reference is
    // dropped, hence the reset on the failure path too.
    if (gst_element_set_state(pulse, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE) {
      gst_element_set_state(pulse, GST_STATE_NULL);
      return pulse;
    }
    gst_element_set_state(pulse, GST_STATE_NULL);
    gst_object_unref(pulse);
  }
  silent = true;
  GstElement* fake = gst_element_factory_make("fakesink", nullptr);
  // With sync on, the fake sink consumes sound at clock speed; without it the sound track would be
  // swallowed as fast as it decodes.
  if (fake) g_object_set(fake, "sync", TRUE, nullptr);
  return fake;
}

}  // namespace

bool GstMovie::IsUsable(std::string& why) {
  if (!Initialised(why)) return false;
  guint major = 0, minor = 0, micro = 0, nano = 0;
  gst_version(&major, &minor, &micro, &nano);
  // Compares major first, so 1.18 is refused while 1.20 and 2.0 pass.
  if (major < 1 || (major == 1 && minor < 20)) {
    gchar* running = gst_version_string();
    why = "GStreamer 1.20 or newer is needed; this is " + std::string(running) + ".";
    g_free(running);
    return false;
  }
  for (const char* e : {"playbin", "appsink"})
    if (!HasElement(e)) {
      why = std::string("The GStreamer element \"") + e + "\" is missing.";
      return false;
    }
  return true;
}

std::unique_ptr<GstMovie> GstMovie::Open(const std::string& path, int limitMs, std::string& error) {
  if (!IsUsable(error)) return nullptr;
  if (!g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) {
    error = "The file does not exist.";
    return nullptr;
  }
  GError* e = nullptr;
  gchar* uri = gst_filename_to_uri(path.c_str(), &e);
  if (!uri) {
    error = e ? e->message : "The path cannot be made into a file address.";
    if (e) g_error_free(e);
    return nullptr;
  }
  std::unique_ptr<GstMovie> m(new GstMovie);
  m->m_pipeline = gst_element_factory_make("playbin", nullptr);
  m->m_sink = gst_element_factory_make("appsink", nullptr);
  if (!m->m_pipeline || !m->m_sink) {
    g_free(uri);
    // Without a pipeline the sink is released here and the pointer cleared, so the destructor does
    // not release it again. A pipeline made without a sink is left to the destructor.
    if (m->m_sink && !m->m_pipeline) gst_object_unref(m->m_sink);
    m->m_sink = nullptr;
    error = "The GStreamer elements playbin and appsink cannot be made.";
    return nullptr;
  }
  gst_object_ref_sink(m->m_sink);  // kept beside the pipeline's own reference
  GstCaps* caps = gst_caps_from_string("video/x-raw,format=BGRx");
  // With sync on, appsink holds each frame until its clock time, so a sample that arrives is due.
  // At most two wait in the queue; when it is full the oldest is dropped, so a slow reader loses
  // frames instead of stalling the decoder.
  g_object_set(m->m_sink, "caps", caps, "sync", TRUE, "max-buffers", 2u, "drop", TRUE, "emit-signals", FALSE, nullptr);
  gst_caps_unref(caps);
  GstAppSinkCallbacks callbacks;
  std::memset(&callbacks, 0, sizeof callbacks);
  callbacks.new_sample = [](GstAppSink*, gpointer self) -> GstFlowReturn {
    OnNewSample(self);
    return GST_FLOW_OK;
  };
  // The raw pointer stays valid when the unique_ptr is returned, because the object itself does
  // not move.
  gst_app_sink_set_callbacks(GST_APP_SINK(m->m_sink), &callbacks, m.get(), nullptr);
  GstElement* audio = MakeAudioSink(m->m_silent);
  g_object_set(m->m_pipeline, "uri", uri, "video-sink", m->m_sink, nullptr);
  if (audio) g_object_set(m->m_pipeline, "audio-sink", audio, nullptr);
  g_free(uri);
  // On failure the unique_ptr destroys the half-open movie, which shuts the pipeline down.
  if (!m->WaitForPreroll(limitMs, error)) return nullptr;
  return m;
}

// Asks for PAUSED and waits until the first frame is decoded. A result still ASYNC after the wait
// means the time ran out. The limit is widened to 64 bits before scaling, as 5000 ms is already
// 5,000,000,000 ns. In the message, 2500 ms reads as 2.50 s.
bool GstMovie::WaitForPreroll(int limitMs, std::string& error) {
  GstStateChangeReturn r = gst_element_set_state(m_pipeline, GST_STATE_PAUSED);
  if (r != GST_STATE_CHANGE_FAILURE)
    r = gst_element_get_state(m_pipeline, nullptr, nullptr, GstClockTime(limitMs) * GST_MSECOND);
  if (r == GST_STATE_CHANGE_ASYNC) {
    error = "The movie did not load within " + std::to_string(limitMs / 1000.0).substr(0, 4) + " s.";
    return false;
  }
  if (r == GST_STATE_CHANGE_FAILURE) {
    error = PendingError(m_pipeline);
    if (error.empty()) error = "The file cannot be played.";
    return false;
  }
  gint videos = 0;
  g_object_get(m_pipeline, "n-video", &videos, nullptr);
  GstSample* first = videos > 0 ? gst_app_sink_try_pull_preroll(GST_APP_SINK(m_sink), 0) : nullptr;
  if (!first) {
    error = "The file holds no pictures.";
    return false;
  }
  const bool known = ReadFormat(first);
  gst_sample_unref(first);
  if (!known) {
    error = "The movie's picture format is not known.";
    return false;
  }
  gint64 duration = 0;
  // An unknown duration is no error; m_durationMs then stays 0.
  if (gst_element_query_duration(m_pipeline, GST_FORMAT_TIME, &duration) && duration > 0)
    m_durationMs = double(duration) / GST_MSECOND;
  return true;
}

bool GstMovie::ReadFormat(GstSample* sample) {
  GstVideoInfo info;
  GstCaps* caps = gst_sample_get_caps(sample);
  if (!caps || !gst_video_info_from_caps(&info, caps)) return false;
  m_width = GST_VIDEO_INFO_WIDTH(&info);
  m_height = GST_VIDEO_INFO_HEIGHT(&info);
  // Rates are fractions: 30000/1001 gives about 29.97. A stream without a fixed rate reports 0,
  // and m_frameRate keeps its 0.
  if (GST_VIDEO_INFO_FPS_N(&info) > 0 && GST_VIDEO_INFO_FPS_D(&info) > 0)
    m_frameRate = double(GST_VIDEO_INFO_FPS_N(&info)) / GST_VIDEO_INFO_FPS_D(&info);
  return m_width > 0 && m_height > 0;
}

// The order matters. Clearing the callback waits for one in progress and prevents further ones,
// NULL stops the streaming threads, and only then are the references released.
GstMovie::~GstMovie() {
  SetFrameReadyCallback({});
  if (m_pipeline) {
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
    gst_object_unref(m_pipeline);
  }
  if (m_sink) gst_object_unref(m_sink);
}

void GstMovie::OnNewSample(void* self) {
  auto* m = static_cast<GstMovie*>(self);
  // The callback runs with the lock held, so it must be short and must not call
  // SetFrameReadyCallback, which would deadlock on the same mutex.
  std::lock_guard<std::mutex> hold(m->m_cbLock);
  if (m->m_frameReady) m->m_frameReady();
}

void GstMovie::SetFrameReadyCallback(std::function<void()> cb) {
  std::lock_guard<std::mutex> hold(m_cbLock);
  m_frameReady = std::move(cb);
}

// Copies the sample into a new surface, so the frame outlives the GStreamer buffer. If the sample
// cannot be read or the surface cannot be made, the image stays null and callers test for that.
MovieFrame GstMovie::ToFrame(GstSample* sample) const {
  MovieFrame f;
  GstBuffer* buffer = gst_sample_get_buffer(sample);
  GstCaps* caps = gst_sample_get_caps(sample);
  GstVideoInfo info;
  if (!buffer || !caps || !gst_video_info_from_caps(&info, caps)) return f;
  const int w = GST_VIDEO_INFO_WIDTH(&info), h = GST_VIDEO_INFO_HEIGHT(&info);
  GstVideoFrame vf;
  if (!gst_video_frame_map(&vf, &info, buffer, GST_MAP_READ)) return f;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(s);
    unsigned char* dst = cairo_image_surface_get_data(s);
    const int dstStride = cairo_image_surface_get_stride(s);
    const auto* src = static_cast<const unsigned char*>(GST_VIDEO_FRAME_PLANE_DATA(&vf, 0));
    const int srcStride = GST_VIDEO_FRAME_PLANE_STRIDE(&vf, 0);
    // Rows are copied one at a time because the two strides may differ through padding; each pixel
    // takes 4 bytes.
    for (int y = 0; y < h; ++y) std::memcpy(dst + y * dstStride, src + y * srcStride, size_t(w) * 4);
    cairo_surface_mark_dirty(s);
    f.image.reset(s, cairo_surface_destroy);
  } else {
    cairo_surface_destroy(s);
  }
  gst_video_frame_unmap(&vf);
  if (GST_BUFFER_PTS_IS_VALID(buffer)) {
    f.ptsMs = double(GST_BUFFER_PTS(buffer)) / GST_MSECOND;
    const GstSegment* seg = gst_sample_get_segment(sample);
    const guint64 running =
        seg ? gst_segment_to_running_time(seg, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer)) : GST_BUFFER_PTS(buffer);
    // Running time counts from the start of playing and the base time is the clock reading at that
    // start, so their sum is a clock time: 40 ms into a run with base time 5 s is due at 5.04 s. A
    // timestamp outside the segment has no running time and leaves -1.
    if (running != GST_CLOCK_TIME_NONE) f.dueClockNs = double(running) + double(gst_element_get_base_time(m_pipeline));
  }
  return f;
}

MovieFrame GstMovie::PrerollFrame() {
  MovieFrame f;
  if (GstSample* s = gst_app_sink_try_pull_preroll(GST_APP_SINK(m_sink), 0)) {
    f = ToFrame(s);
    gst_sample_unref(s);
  }
  f.dueClockNs = -1;  // shown when playing starts
  return f;
}

// Drains the queue and keeps the newest sample. With three waiting, the third is returned and
// skipped is 2; frames that appsink dropped itself are not in that count.
bool GstMovie::TakeDueFrame(MovieFrame& frame, int& skipped) {
  skipped = 0;
  GstSample* last = nullptr;
  while (GstSample* s = gst_app_sink_try_pull_sample(GST_APP_SINK(m_sink), 0)) {
    if (last) {
      ++skipped;
      gst_sample_unref(last);
    }
    last = s;
  }
  if (!last) return false;
  frame = ToFrame(last);
  gst_sample_unref(last);
  return frame.image != nullptr;
}

bool GstMovie::Play() { return gst_element_set_state(m_pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE; }

bool GstMovie::Pause() { return gst_element_set_state(m_pipeline, GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE; }

// Leaves the movie paused, so the caller has to call Play to go on. The flush discards queued
// frames, and the accurate flag aims at the exact time instead of the nearest key frame.
bool GstMovie::SeekToMs(double ms) {
  Pause();
  const bool ok =
      gst_element_seek_simple(m_pipeline, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                              gint64(ms * GST_MSECOND));
  // The seek prerolls again; bounded so a stuck decoder cannot hang the caller.
  gst_element_get_state(m_pipeline, nullptr, nullptr, 2 * GST_SECOND);
  return ok;
}

void GstMovie::SetVolume(double volume) {
  // Clamps to 0 through 1: -0.2 becomes 0 and 1.5 becomes 1.
  g_object_set(m_pipeline, "volume", volume < 0 ? 0.0 : volume > 1 ? 1.0 : volume, nullptr);
}

// The zero time-out asks without waiting. A pending change to PLAYING counts as well, so a poll
// straight after Play does not take the movie for stopped.
bool GstMovie::IsPlayingState() const {
  GstState current = GST_STATE_NULL, pending = GST_STATE_VOID_PENDING;
  gst_element_get_state(m_pipeline, &current, &pending, 0);
  return current == GST_STATE_PLAYING || pending == GST_STATE_PLAYING;
}

// Reading the bus consumes the error, so m_failed remembers it for later calls. Appsink reports
// the end only once its queue is empty as well, so the last frames can still be taken.
bool GstMovie::ReachedEnd() {
  if (!m_failed && !PendingError(m_pipeline).empty()) m_failed = true;
  return m_failed || gst_app_sink_is_eos(GST_APP_SINK(m_sink));
}

// At clock 5.00 s, a frame due at 5.04 s gives 40. Without a clock the answer is 0, meaning due
// now.
double GstMovie::ClockToMsFromNow(double clockNs) const {
  GstClock* clock = gst_element_get_clock(m_pipeline);
  if (!clock) return 0;
  const double now = double(gst_clock_get_time(clock));
  gst_object_unref(clock);
  return (clockNs - now) / 1e6;
}

double GstMovie::PositionMs() const {
  gint64 pos = 0;
  return gst_element_query_position(m_pipeline, GST_FORMAT_TIME, &pos) ? double(pos) / GST_MSECOND : 0;
}

}  // namespace Media
}  // namespace Tavrel
