// Sound files with known samples for the audio tests, written with libsndfile, and a log
// target that keeps the messages of a test.
#pragma once

#include "WxTestScratch.h"

#include <sndfile.h>
#include <wx/log.h>

#include <cmath>
#include <string>
#include <vector>

namespace ovtest {

inline wxString ScratchPath(const wxString& name) { return ScratchDir() + wxFILE_SEP_PATH + name; }

// The sample every test file holds at (frame, channel), within [-1, 1).
inline float KnownSample(long frame, int channel) { return float((frame * 7 + channel * 13) % 200 - 100) / 128.0f; }

// Writes `frames` frames of KnownSample (or a 440 Hz tone when `tone`); false on failure.
inline bool WriteSoundFile(const std::string& path, int format, int channels, long frames, int rate = 44100,
                           bool tone = false) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) return false;
  std::vector<float> data(size_t(frames) * channels);
  for (long i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      data[size_t(i) * channels + c] =
          tone ? float(0.5 * std::sin(2 * M_PI * 440.0 * double(i) / rate)) : KnownSample(i, c);
  const sf_count_t written = frames ? sf_writef_float(f, data.data(), frames) : 0;
  sf_close(f);
  return written == frames;
}

// A 48 kHz mono float click of `ms` milliseconds: a full-scale square wave whose first sample is
// loud, so its onset in a recording is exact.
inline bool WriteClick(const std::string& path, int ms = 5) {
  const int rate = 48000, frames = rate * ms / 1000;
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) return false;
  std::vector<float> data(frames);
  for (int i = 0; i < frames; ++i) data[i] = (i / 12) % 2 ? -0.9f : 0.9f;
  const sf_count_t written = sf_writef_float(f, data.data(), frames);
  sf_close(f);
  return written == frames;
}

class CapturedLog : public wxLog {
 public:
  CapturedLog() { m_previous = wxLog::SetActiveTarget(this); }
  ~CapturedLog() override { wxLog::SetActiveTarget(m_previous); }

  std::vector<std::pair<wxLogLevel, wxString>> lines;

  int Count(const wxString& part) const {
    int n = 0;
    for (auto& l : lines) n += l.second.Contains(part) ? 1 : 0;
    return n;
  }
  wxString All() const {
    wxString s;
    for (auto& l : lines) s += l.second + "\n";
    return s;
  }

 protected:
  void DoLogTextAtLevel(wxLogLevel level, const wxString& msg) override {
    if (level != wxLOG_Status)  // progress notes such as "Finding engines..."
      lines.emplace_back(level, msg);
  }

 private:
  wxLog* m_previous;
};

}  // namespace ovtest
