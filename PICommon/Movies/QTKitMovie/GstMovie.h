#pragma once
// One movie file over GStreamer: a playbin whose video ends in an appsink (BGRx frames, the
// layout of Cairo's RGB24) so frames are drawn by our own code on the GUI thread, and whose
// sound goes to PulseAudio (or a pacing fake sink when there is no sound output).
#include <cairo.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

typedef struct _GstElement GstElement;
typedef struct _GstSample GstSample;

namespace Tavrel {
namespace Media {

// A decoded picture with its times.
struct MovieFrame {
  std::shared_ptr<cairo_surface_t> image;  // RGB24, the movie's natural size
  double ptsMs = 0;                        // position in the movie
  double dueClockNs = -1;                  // pipeline clock time it is due (-1: unknown)
};

class GstMovie {
 public:
  // GStreamer 1.20 or newer with playbin and appsink; otherwise false with `why` filled.
  static bool IsUsable(std::string& why);

  // Prerolls the file to its first frame, waiting on the pipeline at most `limitMs`. Null with
  // `error` filled when it cannot be played as a movie (missing, not a movie, no picture, time-out).
  static std::unique_ptr<GstMovie> Open(const std::string& path, int limitMs, std::string& error);
  ~GstMovie();
  GstMovie(const GstMovie&) = delete;
  GstMovie& operator=(const GstMovie&) = delete;

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  double DurationMs() const { return m_durationMs; }
  double FrameRate() const { return m_frameRate; }  // 0 when the stream does not say
  // No sound output could be opened: the sound track is paced by a fake sink instead.
  bool SoundIsSilent() const { return m_silent; }
  // The frame on screen when not playing (the first one after Open or a rewind).
  MovieFrame PrerollFrame();

  bool Play();
  bool Pause();
  bool Rewind() { return SeekToMs(0); }
  bool SeekToMs(double ms);
  void SetVolume(double volume);
  bool IsPlayingState() const;
  // True once the last frame has been handed out (or the stream failed).
  bool ReachedEnd();
  // The newest frame that became due since the last call; false when none did. Never blocks.
  bool TakeDueFrame(MovieFrame& frame, int& skipped);
  // Milliseconds from now until a pipeline clock time (negative when past).
  double ClockToMsFromNow(double clockNs) const;
  double PositionMs() const;

  // Called on a streaming thread whenever a frame became due.
  void SetFrameReadyCallback(std::function<void()> cb);

 private:
  GstMovie() = default;
  bool WaitForPreroll(int limitMs, std::string& error);
  bool ReadFormat(GstSample* sample);
  MovieFrame ToFrame(GstSample* sample) const;
  static void OnNewSample(void* self);

  GstElement* m_pipeline = nullptr;
  GstElement* m_sink = nullptr;
  int m_width = 0, m_height = 0;
  double m_durationMs = 0;
  double m_frameRate = 0;
  bool m_silent = false;
  std::atomic<bool> m_failed{false};
  std::mutex m_cbLock;
  std::function<void()> m_frameReady;
};

}  // namespace Media
}  // namespace Tavrel
