/*
 * MakeNumberedClip draws each frame in memory, pushes it through a GStreamer pipeline of
 * converter, encoder, muxer and file sink, and blocks until that pipeline reports its end or an
 * error. ReadFrameNumber reverses the drawing on a displayed frame. Both assume eight equal bars
 * across the width, so a change to the layout must be made in both. Eight bits hold 0 to 255, so
 * frame 256 reads as 0 again.
 */
#pragma once
// Movie clips made for tests: every frame shows its number as eight vertical bars, white for a
// set bit (most significant on the left), so a reading of the screen tells which frame is on it.
// Link PkgConfig::GSTREAMER.
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <cstring>
#include <string>

namespace ovtest {

enum class ClipKind { WebM, MP4 };

// The frame number shown by bars read at `pixel(x)` across a frame `width` wide (brightness 0..255).
template <class Brightness>
int ReadFrameNumber(int width, Brightness pixel) {
  int n = 0;
  // Samples each bar at its centre, away from edges that compression blurs: at width 640 the bars
  // are 80 wide and are read at x = 40, 120, up to 600.
  for (int bit = 0; bit < 8; ++bit) n = n * 2 + (pixel((2 * bit + 1) * width / 16) > 128 ? 1 : 0);
  return n;
}

inline bool MakeNumberedClip(const std::string& path, ClipKind kind, int frames, int fps, int width, int height,
                             std::string& error) {
  if (!gst_init_check(nullptr, nullptr, nullptr)) {
    error = "GStreamer does not start";
    return false;
  }
  std::string encode;
  if (kind == ClipKind::WebM) {
    encode = "vp8enc deadline=1 cpu-used=8 keyframe-max-dist=15 target-bitrate=2000000 ! webmmux";
  } else if (GstElementFactory* x264 = gst_element_factory_find("x264enc")) {
    // The lookup returns a reference of its own; only the encoder's presence matters here.
    gst_object_unref(x264);
    encode = "x264enc speed-preset=ultrafast key-int-max=15 ! video/x-h264,profile=baseline ! h264parse ! mp4mux";
  } else {
    encode = "avenc_mpeg4 bitrate=2000000 ! mp4mux";
  }
  const std::string line = "appsrc name=src format=time caps=video/x-raw,format=BGRx,width=" + std::to_string(width) +
                           ",height=" + std::to_string(height) + ",framerate=" + std::to_string(fps) +
                           "/1 ! videoconvert ! " + encode + " ! filesink name=out";
  GError* e = nullptr;
  GstElement* p = gst_parse_launch(line.c_str(), &e);
  if (!p) {
    error = e ? e->message : "pipeline";
    if (e) g_error_free(e);
    return false;
  }
  GstElement* out = gst_bin_get_by_name(GST_BIN(p), "out");
  // Set as a property, so spaces or quotes in the path are not parsed as pipeline syntax.
  g_object_set(out, "location", path.c_str(), nullptr);
  gst_object_unref(out);
  GstElement* src = gst_bin_get_by_name(GST_BIN(p), "src");
  gst_element_set_state(p, GST_STATE_PLAYING);
  for (int n = 0; n < frames; ++n) {
    GstBuffer* b = gst_buffer_new_allocate(nullptr, size_t(width) * height * 4, nullptr);
    GstMapInfo m;
    gst_buffer_map(b, &m, GST_MAP_WRITE);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // At width 640, x = 0 to 79 gives bit 7 and x = 560 to 639 gives bit 0.
        const int bit = 7 - x * 8 / width;
        const unsigned char v = (n >> bit) & 1 ? 255 : 0;
        std::memset(m.data + (size_t(y) * width + x) * 4, v, 4);
      }
    gst_buffer_unmap(b, &m);
    // Nanoseconds from the frame number: frame 3 at 30 fps starts at 100000000.
    GST_BUFFER_PTS(b) = gst_util_uint64_scale(n, GST_SECOND, fps);
    GST_BUFFER_DURATION(b) = gst_util_uint64_scale(1, GST_SECOND, fps);
    // The push takes ownership of the buffer, so it is not unreferenced here.
    gst_app_src_push_buffer(GST_APP_SRC(src), b);
  }
  // The muxer completes the file only at end of stream; mp4mux writes its index then.
  gst_app_src_end_of_stream(GST_APP_SRC(src));
  gst_object_unref(src);
  GstBus* bus = gst_element_get_bus(p);
  GstMessage* msg =
      gst_bus_timed_pop_filtered(bus, 60 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  bool ok = msg && GST_MESSAGE_TYPE(msg) == GST_MESSAGE_EOS;
  if (!ok) error = msg ? "encoding failed" : "encoding timed out";
  if (msg) gst_message_unref(msg);
  gst_object_unref(bus);
  // An element must be back in the NULL state before its last reference goes.
  gst_element_set_state(p, GST_STATE_NULL);
  gst_object_unref(p);
  return ok;
}

}  // namespace ovtest
