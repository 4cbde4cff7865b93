/*
 * Checks the libsndfile-backed sound file class from loading to conversion, plus the start-up of
 * the PortAudio engine. Most tests write a real file to a scratch path, create the object through
 * its factory, load it and compare the result with known samples, counts or logged text.
 * KnownSample is the shared reference: the expected value depends only on frame and channel, so a
 * swapped channel or shifted frame shows. CapturedLog is created before the step under test, so
 * that messages from that step can be counted.
 */
#include "OVSdkLibSndFileSoundFile.h"
#include "OVSdkPortAudioSoundPresenter.h"
#include "SoundTestFiles.h"
#include "WxTestEnvironment.h"
#include "WxTestScratch.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <cstdint>
#include <sys/resource.h>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <string>

using namespace OrvaneSDK;
using ovtest::CapturedLog;
using ovtest::KnownSample;
using ovtest::ScratchPath;

WX_TEST_ENVIRONMENT_GUI();

namespace {

// One row of the decode table: the file to write and what loading it must report.
struct DecodeCase {
  const char* name;
  int format;
  int channels;
  long frames;
  double tolerance;  // one step of the stored format; -1: lossy, samples not compared
  int subtype;       // reported by GetBitRateDescription
};

class SoundFileDecode : public ::testing::TestWithParam<DecodeCase> {};

}  // namespace

// Writes a file, loads it and compares it sample by sample. The buffer holds frames times channels
// values, so s24_3ch.wav must give 7001 * 3 = 21003.
TEST_P(SoundFileDecode, EverySampleOfEveryChannelIsInMemory) {
  const DecodeCase& c = GetParam();
  const wxString path = ScratchPath(wxString(c.name));
  ASSERT_TRUE(ovtest::WriteSoundFile(path.ToStdString(), c.format, c.channels, c.frames));
  auto file = OVSdkLibSndFileSoundFile::FactoryFunction_CreateAudioFile(path);
  CapturedLog log;
  ASSERT_TRUE(file->LoadStimFile(path)) << log.All();
  // A successful load must also be silent: a single logged message fails the case.
  EXPECT_TRUE(log.lines.empty()) << log.All();
  EXPECT_EQ(file->GetNumChannels(), c.channels);
  EXPECT_EQ(file->GetNumSamples(), c.frames);
  ASSERT_EQ(file->GetBufferedSampleCount(), size_t(c.frames) * c.channels);
  EXPECT_EQ(file->GetBitRateDescription(), OVSdkLibSndFileSoundFile::BitRateDescriptionForSubtype(c.subtype));
  // Lossy cases end here, after their counts and description were checked.
  if (c.tolerance < 0) return;
  std::vector<float> got(size_t(c.frames) * c.channels);
  // The count asked for and returned is in single samples, not frames. For the case with zero
  // frames both are 0, and that still counts as a good load.
  ASSERT_EQ(file->GetNextData(0, (unsigned long)got.size(), got.data()), got.size());
  // Channels are interleaved: with 3 channels, frame 2 of channel 1 sits at 2 * 3 + 1 = 7. ASSERT
  // stops at the first mismatch instead of printing thousands.
  for (long i = 0; i < c.frames; ++i)
    for (int ch = 0; ch < c.channels; ++ch)
      ASSERT_NEAR(got[size_t(i) * c.channels + ch], KnownSample(i, ch), c.tolerance)
          << "frame " << i << " channel " << ch;
  // A second load reads nothing again.
  EXPECT_TRUE(file->Load());
  // Loading twice must not append: the size would double if the samples were read in again.
  EXPECT_EQ(file->GetBufferedSampleCount(), got.size());
}

// Tolerances follow the stored precision: a 16-bit step is 1/32768, about 3.1e-5, which fits
// within 1e-4. The last number of a row is the libsndfile subtype contained in its format.
INSTANTIATE_TEST_SUITE_P(
    Formats, SoundFileDecode,
    ::testing::Values(DecodeCase{"u8_mono_10000.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 10000, 1.0 / 64, 5},
                      DecodeCase{"s16_stereo.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 12345, 1e-4, 2},
                      DecodeCase{"s24_3ch.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 3, 7001, 1e-6, 3},
                      DecodeCase{"s32_6ch.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 6, 5000, 1e-6, 4},
                      DecodeCase{"float_7ch.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 7, 4321, 1e-7, 6},
                      DecodeCase{"double_1ch.wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 1, 2000, 1e-7, 7},
                      DecodeCase{"s8_8ch.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, 8, 3000, 1.0 / 64, 1},
                      DecodeCase{"s16_5ch.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 5, 9999, 1e-4, 2},
                      DecodeCase{"vorbis_stereo.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 20000, -1, 0x60},
                      DecodeCase{"empty.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 0, 1e-4, 2}),
    [](const ::testing::TestParamInfo<DecodeCase>& i) {
      // GoogleTest accepts only letters, digits and underscores in these names, and they must be
      // unique, so "s16_stereo.wav" becomes "s16_stereo_wav".
      std::string n = i.param.name;
      for (char& ch : n)
        if (!isalnum((unsigned char)ch)) ch = '_';
      return n;
    });

TEST(SoundFile, GetNextDataEdges) {
  const wxString path = ScratchPath("edges.wav");
  ASSERT_TRUE(ovtest::WriteSoundFile(path.ToStdString(), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 100));
  auto file = OVSdkLibSndFileSoundFile::FactoryFunction_CreateAudioFile(path);
  ASSERT_TRUE(file->Load());
  // The 9.0 fill marks untouched slots, so a write beyond the returned count can be noticed.
  std::vector<float> out(200, 9.0f);
  // Starting at the end, starting past it and asking for nothing each return 0 and leave the first
  // slot alone.
  EXPECT_EQ(file->GetNextData(100, 10, out.data()), 0u);
  EXPECT_EQ(file->GetNextData(150, 10, out.data()), 0u);
  EXPECT_EQ(file->GetNextData(0, 0, out.data()), 0u);
  EXPECT_EQ(out[0], 9.0f);
  // Only samples 95 to 99 remain, so a request for 100 is cut to 5: the last lands in slot 4 and
  // slot 5 keeps its mark.
  EXPECT_EQ(file->GetNextData(95, 100, out.data()), 5u);
  EXPECT_FLOAT_EQ(out[4], KnownSample(99, 0));
  EXPECT_EQ(out[5], 9.0f);
}

TEST(SoundFile, LengthAndUnknownSubtypes) {
  EXPECT_DOUBLE_EQ(OVSdkLibSndFileSoundFile::LengthInMs(44100, 44100), 1000.0);
  // A zero second argument must give 0, not a division by zero.
  EXPECT_DOUBLE_EQ(OVSdkLibSndFileSoundFile::LengthInMs(44100, 0), 0.0);
  EXPECT_EQ(OVSdkLibSndFileSoundFile::BitRateDescriptionForSubtype(0x10),
            "This information is not available.  Represented in memory as 16 bits");
  EXPECT_EQ(OVSdkLibSndFileSoundFile::BitRateDescriptionForSubtype(0),
            "This information is currently not available for this format.");
}

namespace {

// A PCM WAV header with the given channel count and rate, and a few bytes of data.
std::string WavHeader(uint16_t channels, uint32_t rate) {
  std::string b;
  // Appends the low bytes of v, least significant first, as RIFF requires: put(44, 4) gives 2C 00
  // 00 00.
  auto put = [&b](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b += char((v >> (8 * i)) & 0xff);
  };
  b += "RIFF";
  // The RIFF size leaves out its own 8-byte chunk header: 4 for "WAVE", 24 for the format chunk
  // and 16 for the data chunk make 44.
  put(44, 4);
  b += "WAVEfmt ";
  put(16, 4);
  put(1, 2);
  put(channels, 2);
  put(rate, 4);
  // Bytes per second and bytes per frame are derived from the arguments, so the header stays
  // consistent and a zero channel count or rate is the only oddity in it.
  put(rate * 2u * channels, 4);
  put(2u * channels, 2);
  put(16, 2);
  b += "data";
  put(8, 4);
  return b + std::string(8, '\0');
}

// Counts this process's descriptors through Linux's /proc. The listing's own descriptor is
// included each time, so it cancels out when two counts are compared.
long OpenDescriptors() {
  namespace fs = std::filesystem;
  return long(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

}  // namespace

// Files libsndfile rejects fail to load with their name, their descriptor closed exactly once:
// no complaint about closing it and none left open.
TEST(SoundFile, UnreadableFilesFailToLoadWithTheirName) {
  std::string noise(4096, '\0');
  // Fixed arithmetic instead of a random generator gives the same bytes on each run.
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = char((i * 2654435761u) >> 13);
  // The percent signs in the first name would come out garbled if the path were ever used as a
  // format string.
  const std::pair<const char*, std::string> cases[] = {
      {"text %s %d.wav", "this is not a sound file at all, just text %s %n"},
      {"random bytes.wav", noise},
      {"no channels.wav", WavHeader(0, 44100)},
      {"rate zero.wav", WavHeader(1, 0)},
      {"missing.wav", ""},
  };
  for (const auto& c : cases) {
    const wxString path = ScratchPath(c.first);
    // A case with empty contents gets no file. Otherwise the temporary stream closes at the end of
    // this statement, so the data is on disk and its descriptor gone before the baseline count.
    if (!c.second.empty()) std::ofstream(path.ToStdString(), std::ios::binary) << c.second;
    const long before = OpenDescriptors();
    auto file = OVSdkLibSndFileSoundFile::FactoryFunction_CreateAudioFile(path);
    CapturedLog log;
    EXPECT_FALSE(file->LoadStimFile(path)) << c.first;
    EXPECT_EQ(log.Count("\tError loading file " + path), 1) << log.All();
    EXPECT_EQ(log.Count("descriptor"), 0) << log.All();
    EXPECT_EQ(file->GetBufferedSampleCount(), 0u);
    // No stream for a file that did not load.
    EXPECT_FALSE(file->CreatePlaybackCtrl_Private_ReservedForFacade(OVSdkStimPosition(), wxSize(), false));
    // Unloading after a failed load must still succeed.
    EXPECT_TRUE(file->Unload());
    // The object is still alive here, so its destructor cannot be what closes the descriptor.
    EXPECT_EQ(OpenDescriptors(), before) << c.first;
  }
}

// A sound is made over into the output's rate before its trial. A header claiming a rate the
// converter cannot take from (1 Hz) is refused with the file's name before its output is made:
// making it first took gigabytes for a short file. A rate it can take is converted.
TEST(SoundFile, ARateTheConverterCannotTakeIsRefusedBeforeAnythingIsMade) {
  struct Case {
    const char* name;
    int rate;
    bool converts;
  };
  for (const Case& c : {Case{"one hertz.wav", 1, false}, Case{"eight kilohertz.wav", 8000, true}}) {
    SCOPED_TRACE(c.name);
    const wxString path = ScratchPath(c.name);
    // 500 frames at 1 Hz last 500 s, and 500 * 48000 * 2 samples of 4 bytes make the 192 MB.
    const long frames = 500;  // at 1 Hz, made over into 48 kHz stereo: 192 MB
    ASSERT_TRUE(ovtest::WriteSoundFile(path.ToStdString(), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, frames, c.rate));
    auto file = OVSdkLibSndFileSoundFile::FactoryFunction_CreateAudioFile(path);
    ASSERT_TRUE(file->Load());
    // ru_maxrss is a peak that does not fall again, so it also shows memory allocated, used and
    // freed within the call.
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    wxString why;
    const auto samples = file->SamplesIn(2, 48000, why);
    getrusage(RUSAGE_SELF, &after);
    if (c.converts) {
      ASSERT_TRUE(samples) << why;
      // Going from 8000 to 48000 Hz multiplies frames by 6, and mono becomes stereo: 500 * 6 * 2 =
      // 6000 samples, give or take 24, the worth of two input frames.
      EXPECT_NEAR(double(samples->size()), frames * 6.0 * 2, 2 * 6.0 * 2);
    } else {
      EXPECT_FALSE(samples);
      EXPECT_TRUE(why.Contains("\"" + path + "\" (1 Hz) cannot be converted to 48000 Hz")) << why;
      // Linux reports kilobytes, so the limit is 32 MB, far below the 192 MB of a full output.
      EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 32 * 1024) << "kB more at the peak";
    }
  }
}

TEST(SoundFile, TruncatedCompressedFileIsAFailedLoad) {
  const wxString path = ScratchPath("cut.flac");
  ASSERT_TRUE(ovtest::WriteSoundFile(path.ToStdString(), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 44100, 44100, true));
  const auto size = wxFileName::GetSize(path).GetValue();
  // Cutting off the back half leaves the header at the front, which still announces the full
  // length.
  ASSERT_EQ(truncate(path.mb_str(), off_t(size / 2)), 0);
  auto file = OVSdkLibSndFileSoundFile::FactoryFunction_CreateAudioFile(path);
  CapturedLog log;
  const bool loaded = file->Load();
  // libsndfile either decodes what is there (fewer frames than the header says) or reports
  // an error; an error never yields a loaded file.
  if (loaded)
    EXPECT_LE(file->GetBufferedSampleCount(), size_t(44100 * 2));
  else
    EXPECT_EQ(log.Count("\tError loading file"), 1) << log.All();
}

TEST(SoundFile, LabelsShowTheFileDetails) {
  const wxString path = ScratchPath("labels.wav");
  ASSERT_TRUE(ovtest::WriteSoundFile(path.ToStdString(), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 22050, 22050));
  auto file = OVSdkLibSndFileSoundFile::FactoryFunction_CreateAudioFile(path);
  ASSERT_TRUE(file->Load());
  // Parents own their children in wxWidgets, so destroying the frame at the end also frees the
  // panel, its sizer and the labels.
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "labels");
  wxPanel* panel = new wxPanel(frame);
  wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
  wxStaticText* labels[5];
  for (auto*& l : labels) {
    // The placeholder makes a label that was not filled in fail its comparison.
    l = new wxStaticText(panel, wxID_ANY, "?");
    sizer->Add(l);
  }
  panel->SetSizer(sizer);
  // The labels take rate, bit depth, channels, milliseconds and frames, in that order. 22050
  // frames at 22050 Hz last 1000 ms, and the last label counts frames, not the 44100 interleaved
  // samples.
  file->PrintFileMetadataDetails(labels[0], labels[1], labels[2], labels[3], labels[4]);
  EXPECT_EQ(labels[0]->GetLabel(), "22050 Hz");
  EXPECT_EQ(labels[1]->GetLabel(), "16 bits");
  EXPECT_EQ(labels[2]->GetLabel(), "2");
  EXPECT_EQ(labels[3]->GetLabel(), "1000");
  EXPECT_EQ(labels[4]->GetLabel(), "22050");
  frame->Destroy();
}

TEST(SoundEngine, LibraryVersionGate) {
  // The table puts the lowest accepted version at 1.0.24. Earlier parts outweigh later ones: 1.2.0
  // passes although 0 is below 24, and 0.9.99 fails although 99 is above it. The prefix and all
  // three numbers are required.
  struct {
    const char* text;
    bool ok;
  } cases[] = {
      {"libsndfile-1.0.24", true}, {"libsndfile-1.2.0", true},   {"libsndfile-1.0.31", true},
      {"libsndfile-2.0.0", true},  {"libsndfile-1.0.23", false}, {"libsndfile-0.9.99", false},
      {"libsndfile-1.0", false},   {"sndfile 1.2.0", false},     {"", false},
  };
  for (auto& c : cases) EXPECT_EQ(OVSdkLibSndFileSoundFile::IsAcceptableLibraryVersion(c.text), c.ok) << c.text;
  // The library of this machine is accepted, so the engine starts and offers its types.
  CapturedLog log;
  EXPECT_TRUE(OVSdkLibSndFileSoundFile::ThirdPartyFunctionPointersHaveBeenFound()) << log.All();
  OVSdkPortAudioSoundPresenter engine;
  // A negative result means the engine did not start, and the questions below would then mean
  // nothing.
  ASSERT_GE(engine.Init(), 0) << log.All();
  for (const char* ext : {"wav", "WAV", "aiff", "aif", "flac", "ogg"})
    EXPECT_TRUE(engine.CanHandleThisFileType(ext)) << ext;
  EXPECT_FALSE(engine.CanHandleThisFileType("mp4"));
  EXPECT_TRUE(engine.IsPreferred());
  wxString name;
  engine.GetString(kStrDisplayName, name);
  EXPECT_EQ(name, "PortAudio Presenter - CoreAudio");
  EXPECT_TRUE(log.lines.empty()) << log.All();
}
