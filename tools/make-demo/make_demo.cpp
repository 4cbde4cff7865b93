// Generates the demo experiment: a few pictures (PNG, JPEG and BMP) it draws itself and an
// experiment file that shows them one per trial and takes the keys F and J as responses. Every
// trial ends by itself after its time limit, so the demo also runs when nobody answers.
// Usage: make-demo <output folder> [plug-in folder] [time limit in ms]
//        make-demo --sounds a|b|c|d <output folder> [plug-in folder] [trials]
//   writes <output folder>/exp.ov5, an experiment of sound trials for timing the sound stream, with
//   a 1 kHz tone (tone.wav) and a picture beside it:
//   a: each trial a 20 ms sound event whose 200 ms tone (44.1 kHz stereo) plays on while the trial
//      goes on, then a 300 ms picture (100 trials);
//   b: the same with the picture starting with the sound (the sound event ends at once);
//   c: a with a 44.1 kHz mono tone;
//   d: 100 ms tones back to back, one per trial, each event ending on a 100 ms time limit (32).
#include "PictureExperiment.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <sndfile.h>
#include <wx/init.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// A picture of a filled disc (or a square) on a light ground.
bool WritePicture(const wxString& path, const char* type, guchar r, guchar g, guchar b, bool square, wxString& error) {
  const int w = 320, h = 240;
  GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, w, h);
  if (!pb) {
    error = "out of memory";
    return false;
  }
  guchar* px = gdk_pixbuf_get_pixels(pb);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double dx = x - w / 2.0, dy = y - h / 2.0;
      const bool in = square ? (std::abs(dx) < 80 && std::abs(dy) < 80) : (dx * dx + dy * dy < 90 * 90);
      guchar* p = px + y * gdk_pixbuf_get_rowstride(pb) + x * 3;
      p[0] = in ? r : 235, p[1] = in ? g : 235, p[2] = in ? b : 235;
    }
  GError* err = nullptr;
  const bool ok = gdk_pixbuf_save(pb, path.utf8_str(), type, &err, nullptr);
  if (!ok) error = wxString::FromUTF8(err ? err->message : "unknown error");
  if (err) g_error_free(err);
  g_object_unref(pb);
  return ok;
}

wxString DefaultPlugInFolder() {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return wxString();
  self[n] = 0;
  return wxFileName(wxString::FromUTF8(self)).GetPath() + "/PlugIns";
}

const char kUsage[] =
    "usage: make-demo <output folder> [plug-in folder] [time limit in ms]\n"
    "       make-demo --sounds a|b|c|d <output folder> [plug-in folder] [trials]\n";

// Saves the experiment and prints its path; 0 when it was written and reads back.
int Save(Orvane::OVExperiment& x, const wxString& file) {
  wxString error;
  if (!x.SaveToFile(file, error)) {
    std::fprintf(stderr, "make-demo: %s\n", static_cast<const char*>(error.utf8_str()));
    return 1;
  }
  // What was written must read back as the same experiment.
  Orvane::OVExperiment check;
  if (!check.LoadFromFile(file, error)) {
    std::fprintf(stderr, "make-demo: the written file does not read back: %s\n",
                 static_cast<const char*>(error.utf8_str()));
    return 1;
  }
  std::printf("%s\n", static_cast<const char*>(file.utf8_str()));
  return 0;
}

// A 1 kHz sine of half full scale, starting at phase 0, as 16-bit WAV.
bool WriteTone(const wxString& path, int ms, int rate, int channels) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.utf8_str(), SFM_WRITE, &info);
  if (!f) return false;
  const long frames = long(rate) * ms / 1000;
  std::vector<float> data(size_t(frames) * size_t(channels));
  for (long i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      data[size_t(i) * size_t(channels) + size_t(c)] = float(0.5 * std::sin(2 * M_PI * 1000.0 * double(i) / rate));
  const bool ok = sf_writef_float(f, data.data(), frames) == frames;
  sf_close(f);
  return ok;
}

// The sound experiments of the usage above; 0 when written.
int WriteSoundExperiment(char kind, const wxString& out, const wxString& plugInDir, int trials) {
  wxString error;
  ovdemo::PicturePlugIns plugins;
  if (!plugins.Load(plugInDir, error)) {
    std::fprintf(stderr, "make-demo: %s\n", static_cast<const char*>(error.utf8_str()));
    return 1;
  }
  OrvaneSDK::OVPlugInLoader loader;
  if (!loader.Load(wxFileName(plugInDir, "ev-Sound.so").GetFullPath())) {
    std::fprintf(stderr, "make-demo: %s\n", static_cast<const char*>(loader.GetError().utf8_str()));
    return 1;
  }
  auto* sound = dynamic_cast<OrvaneSDK::OVSdkEventPlugin*>(loader.GetObject());
  if (!sound) {
    std::fprintf(stderr, "make-demo: ev-Sound.so does not hold the sound plug-in\n");
    return 1;
  }
  const bool backToBack = kind == 'd';
  if (!WriteTone(wxFileName(out, "tone.wav").GetFullPath(), backToBack ? 100 : 200, 44100, kind == 'c' ? 1 : 2) ||
      !WritePicture(wxFileName(out, "square.png").GetFullPath(), "png", 40, 80, 220, true, error)) {
    std::fprintf(stderr, "make-demo: cannot write the tone or the picture in %s %s\n",
                 static_cast<const char*>(out.utf8_str()), static_cast<const char*>(error.utf8_str()));
    return 1;
  }
  std::vector<ovdemo::PictureTrial> pictures;
  for (int k = 1; k <= trials && !backToBack; ++k) {
    ovdemo::PictureTrial t;
    t.name = wxString::Format("t%d", k);
    t.picture = "square.png";  // beside the experiment file
    t.timeLimitMs = 300;
    pictures.push_back(t);
  }
  Orvane::OVExperiment x;
  if (!ovdemo::BuildPictureExperiment(x, plugins, pictures, {L'j'}, error)) {
    std::fprintf(stderr, "make-demo: %s\n", static_cast<const char*>(error.utf8_str()));
    return 1;
  }
  auto* block = x.GetElementAt<Orvane::OVBlock>(0);
  Orvane::OVStimFile* tone = nullptr;
  for (int k = 1; k <= trials; ++k) {
    Orvane::OVTrial* trial = nullptr;
    if (backToBack) {
      trial = ovdemo::AddElement<Orvane::OVTrial>(x, wxString::Format("t%d", k));
      block->LinkChild(trial);
    } else {
      trial = x.GetElementAt<Orvane::OVTrial>(k - 1);
    }
    Orvane::OVEvent* ev = ovdemo::AddSoundEvent(x, trial, *sound, wxString(), "tone.wav", wxString::Format("s%d", k), 1,
                                                backToBack ? 100 : 20, 0, &tone);
    if (kind == 'b') ev->AcceptEndEventSettings(true, false, false, false);
  }
  return Save(x, wxFileName(out, "exp.ov5").GetFullPath());
}

// An option such as --help is never taken for a folder to create.
bool AnyArgumentIsAnOption(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] == '-') return true;
  return false;
}

bool AsksForHelp(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (AsksForHelp(argc, argv)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "--sounds") == 0) {
    long trials = 0;
    if (argc < 4 || std::strlen(argv[2]) != 1 || !std::strchr("abcd", argv[2][0]) ||
        (argc > 5 && (!wxString(argv[5]).ToLong(&trials) || trials <= 0 || trials > 100000))) {
      std::fputs(kUsage, stderr);
      return 2;
    }
    wxInitializer init;
    const wxString out = wxString::FromUTF8(argv[3]);
    if (!init.IsOk() || !wxFileName::Mkdir(out, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL)) {
      std::fprintf(stderr, "make-demo: cannot create %s\n", argv[3]);
      return 1;
    }
    return WriteSoundExperiment(argv[2][0], out, argc > 4 && *argv[4] ? wxString::FromUTF8(argv[4]) : DefaultPlugInFolder(),
                                trials ? int(trials) : argv[2][0] == 'd' ? 32 : 100);
  }
  if (argc < 2 || AnyArgumentIsAnOption(argc, argv)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  wxInitializer init;
  if (!init.IsOk()) {
    std::fprintf(stderr, "make-demo: the toolkit could not start\n");
    return 1;
  }
  const wxString out = wxString::FromUTF8(argv[1]);
  const wxString plugInDir = argc > 2 && *argv[2] ? wxString::FromUTF8(argv[2]) : DefaultPlugInFolder();
  // Tests run the same experiment with short waits.
  long timeLimitMs = 2000;
  if (argc > 3 && (!wxString(argv[3]).ToLong(&timeLimitMs) || timeLimitMs <= 0)) {
    std::fprintf(stderr, "make-demo: the time limit must be a positive number of milliseconds\n");
    return 2;
  }
  if (!wxFileName::Mkdir(out, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL)) {
    std::fprintf(stderr, "make-demo: cannot create %s\n", argv[1]);
    return 1;
  }
  wxString error;
  ovdemo::PicturePlugIns plugins;
  if (!plugins.Load(plugInDir, error)) {
    std::fprintf(stderr, "make-demo: %s\n", static_cast<const char*>(error.utf8_str()));
    return 1;
  }
  struct Spec {
    const char* name;
    const char* file;
    const char* type;
    guchar r, g, b;
    bool square;
    int x, y;
    wchar_t key;
  } specs[] = {
      {"Red disc", "red-disc.png", "png", 220, 40, 40, false, -250, 0, L'f'},
      {"Blue square", "blue-square.jpg", "jpeg", 40, 80, 220, true, 250, 0, L'j'},
      {"Green disc", "green-disc.bmp", "bmp", 40, 180, 70, false, 0, 150, L'f'},
      {"Orange square", "orange-square.png", "png", 240, 150, 30, true, 0, -150, L'j'},
      {"Purple disc", "purple-disc.jpg", "jpeg", 150, 60, 190, false, -250, 0, L'f'},
      {"Teal square", "teal-square.bmp", "bmp", 30, 160, 160, true, 250, 0, L'j'},
  };
  std::vector<ovdemo::PictureTrial> trials;
  for (const Spec& s : specs) {
    const wxString path = wxFileName(out, s.file).GetFullPath();
    if (!WritePicture(path, s.type, s.r, s.g, s.b, s.square, error)) {
      std::fprintf(stderr, "make-demo: %s: %s\n", s.file, static_cast<const char*>(error.utf8_str()));
      return 1;
    }
    ovdemo::PictureTrial t;
    t.name = s.name;
    t.picture = s.file;  // beside the experiment file
    t.x = s.x;
    t.y = s.y;
    t.correctKey = s.key;
    t.timeLimitMs = int(timeLimitMs);
    trials.push_back(t);
  }
  Orvane::OVExperiment x;
  if (!ovdemo::BuildPictureExperiment(x, plugins, trials, {L'f', L'j'}, error)) {
    std::fprintf(stderr, "make-demo: %s\n", static_cast<const char*>(error.utf8_str()));
    return 1;
  }
  return Save(x, wxFileName(out, "Demo.ov5").GetFullPath());
}
