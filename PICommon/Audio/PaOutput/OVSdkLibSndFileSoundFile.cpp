/*
 * Decodes a whole sound file through libsndfile into one buffer of interleaved floats and hands it
 * out raw or converted to an output's channels and rate. Load opens the handle and has
 * PrepareMedia fill the buffer; SamplesIn derives a converted copy and keeps the latest one for
 * repeated requests. A mutex guards loading, reading, converting and unloading, and it is
 * recursive because Load and Unload call other locking methods while holding it. Playback controls
 * receive this object through shared_from_this, so it must be owned by a shared pointer, as the
 * factory arranges.
 */
#include "OVSdkLibSndFileSoundFile.h"

#include "OVSdkPortAudioAudioCtrl.h"

#include <mutex>
#include <samplerate.h>
#include <sndfile.h>
#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <fcntl.h>

namespace OrvaneSDK {
namespace {

wxString GetExpectedSndFileVersionString() {
  static const wxString expected("libsndfile-1.0.24");
  return expected;
}

// "libsndfile-1.2.0" -> {1, 2, 0}; false when the text is not of that form.
bool ParseVersion(const wxString& text, int (&v)[3]) {
  const wxString prefix("libsndfile-");
  if (!text.StartsWith(prefix)) return false;
  const std::string rest = text.Mid(prefix.length()).ToStdString();
  v[0] = v[1] = v[2] = 0;
  int used = 0;
  // %n stores the characters consumed and is not counted in the result, so success means n is 3
  // and used is set. Text after the third number is ignored: 1.0.25pre1 reads as 1, 0, 25.
  const int n = std::sscanf(rest.c_str(), "%d.%d.%d%n", &v[0], &v[1], &v[2], &used);
  return n >= 3 && used > 0;
}

void LayoutContainingSizer(wxStaticText* label) {
  if (wxSizer* s = label->GetContainingSizer()) s->Layout();
}

// libsndfile closes a descriptor it could not open as sound even when told to leave it open, so
// it gets a copy of its own to close: ours is closed once, here, whatever it did with the copy.
SNDFILE* OpenThroughDescriptor(const wxString& path, SF_INFO& info) {
  wxFile file;
  {
    wxLogNull quiet;  // a file that cannot be opened is reported by the caller, once
    if (!file.Open(path, wxFile::read)) return nullptr;
  }
  // The copy is marked close-on-exec, so a program started by this process does not inherit it.
  const int own = fcntl(file.fd(), F_DUPFD_CLOEXEC, 0);
  if (own < 0) return nullptr;
  // SF_TRUE hands the copy to libsndfile, which closes it in sf_close; file closes the original on
  // return.
  return sf_open_fd(own, SFM_READ, &info, SF_TRUE);
}

}  // namespace

// handle is null while no file is open. info is not reset by Unload, so the length, rate and
// channel queries keep answering for the last file opened.
struct OVSdkLibSndFileSoundFile::PrivateImpl {
  SNDFILE* handle = nullptr;
  SF_INFO info{};
  std::recursive_mutex mutex;
};

boost::shared_ptr<OVSdkLibSndFileSoundFile> OVSdkLibSndFileSoundFile::FactoryFunction_CreateAudioFile(
    const wxString& path) {
  return boost::shared_ptr<OVSdkLibSndFileSoundFile>(new OVSdkLibSndFileSoundFile(path));
}

// Only the path is kept here; nothing is opened until Load runs.
OVSdkLibSndFileSoundFile::OVSdkLibSndFileSoundFile(const wxString& path) : m_pImpl(new PrivateImpl) { m_Path = path; }

OVSdkLibSndFileSoundFile::~OVSdkLibSndFileSoundFile() { Unload(); }

bool OVSdkLibSndFileSoundFile::IsAcceptableLibraryVersion(const wxString& reported) {
  int have[3], want[3];
  if (!ParseVersion(reported, have) || !ParseVersion(GetExpectedSndFileVersionString(), want)) return false;
  // The first number that differs decides. Against 1.0.24, version 1.2.0 wins at the second
  // number, while 1.0.9 loses at the third because 9 is below 24.
  for (int i = 0; i < 3; ++i)
    if (have[i] != want[i]) return have[i] > want[i];
  return true;
}

bool OVSdkLibSndFileSoundFile::ThirdPartyFunctionPointersHaveBeenFound() {
  char buffer[80] = {0};
  // The version query needs no open file, hence the null handle.
  sf_command(nullptr, SFC_GET_LIB_VERSION, buffer, sizeof buffer);
  buffer[sizeof buffer - 1] = 0;
  const wxString reported = wxString::FromAscii(buffer);
  if (IsAcceptableLibraryVersion(reported)) return true;
  const wxString text =
      wxString("Libsndfile appears to have not been updated correctly during Orvane installation.\n\n") +
      wxString::Format("Orvane expected to find %s or newer.\n\n", GetExpectedSndFileVersionString()) +
      wxString::Format("Instead, the following was found: %s\n\n", reported) +
      "Please report this to Tavrel Corp.  Thank you.";
  wxLogWarning("%s", text);
  return false;
}

bool OVSdkLibSndFileSoundFile::LoadStimFile(const wxString& path) {
  m_Path = path;
  return Load();
}

bool OVSdkLibSndFileSoundFile::Load() {
  std::lock_guard<std::recursive_mutex> lock(m_pImpl->mutex);
  // An open handle counts as loaded, so a different or changed file is read only after Unload.
  if (m_pImpl->handle) return true;
  m_pImpl->info = SF_INFO{};
  m_pImpl->handle = OpenThroughDescriptor(m_Path, m_pImpl->info);
  if (!m_pImpl->handle) {
    // Second attempt, by path, when the descriptor route gave nothing. info is cleared again
    // because the first attempt may have written to it.
    m_pImpl->info = SF_INFO{};
    m_pImpl->handle = sf_open(static_cast<const char*>(m_Path.fn_str()), SFM_READ, &m_pImpl->info);
    if (!m_pImpl->handle) {
      // There is no handle to ask, and a null argument yields the error of the last failed open.
      wxLogError("%s", wxString::FromUTF8(sf_strerror(nullptr)));  // libsndfile's text may hold percent signs
      wxLogError("\tError loading file %s", m_Path);
      return false;
    }
  }
  if (PrepareMedia()) return true;
  // A file that does not decode is no sound: close it so a later load tries again.
  sf_close(m_pImpl->handle);
  m_pImpl->handle = nullptr;
  DeleteArray();
  wxLogError("\tError loading file %s", m_Path);
  return false;
}

bool OVSdkLibSndFileSoundFile::PrepareMedia() {
  std::lock_guard<std::recursive_mutex> lock(m_pImpl->mutex);
  SNDFILE* h = m_pImpl->handle;
  // Rewinding lets a repeated call decode from the start. sf_seek answers the new frame offset, so
  // anything but 0 means it failed.
  if (!h || !wxFileExists(m_Path) || sf_seek(h, 0, SEEK_SET | SFM_READ) != 0) return false;
  m_Samples.clear();
  // The converted copy was derived from the old samples and must go with them, or SamplesIn would
  // keep serving it.
  m_Converted.reset();
  const int channels = m_pImpl->info.channels;
  if (channels < 1) return false;
  // Whole frames per read: libsndfile reads nothing of a partial frame.
  const sf_count_t framesPerRead = std::max(1, 10000 / channels);
  // The buffer grows by one full read and is then cut to what arrived; the header's frame count is
  // not used for sizing. In stereo a read is 5000 frames, so 12000 frames arrive as 5000, 5000 and
  // 2000, and the short read ends the loop.
  for (;;) {
    const size_t at = m_Samples.size();
    m_Samples.resize(at + size_t(framesPerRead) * channels);
    const sf_count_t got = sf_readf_float(h, m_Samples.data() + at, framesPerRead);
    // Clamped before the unsigned arithmetic, where a negative count would become a huge size.
    m_Samples.resize(at + size_t(std::max<sf_count_t>(got, 0)) * channels);
    if (got < framesPerRead) break;
  }
  // A short read looks the same at the end of the data and on a decoding error; this tells them
  // apart, and a partial decode is discarded.
  if (sf_error(h) != SF_ERR_NO_ERROR) {
    wxLogError("%s", wxString::FromUTF8(sf_strerror(h)));
    m_Samples.clear();
    return false;
  }
  return true;
}

// start and count are in single floats, not frames: in stereo, frame 100 begins at 200. With 1000
// samples buffered, start 900 and count 256 copy 100 and return 100. A start at or past the end
// returns 0 before size - start could wrap around.
unsigned long OVSdkLibSndFileSoundFile::GetNextData(unsigned long start, unsigned long count, float* out) {
  std::lock_guard<std::recursive_mutex> lock(m_pImpl->mutex);
  const size_t size = m_Samples.size();
  if (start >= size) return 0;
  const size_t n = std::min<size_t>(count, size - start);
  std::copy(m_Samples.begin() + start, m_Samples.begin() + start + n, out);
  return (unsigned long)n;
}

namespace {
// `in` (frames of `from` channels) laid out in `to` channels.
std::vector<float> InChannels(const std::vector<float>& in, int from, int to) {
  // from must be at least 1, which SamplesIn checks before calling.
  const size_t frames = in.size() / size_t(from);
  std::vector<float> out(frames * size_t(to), 0.0f);
  for (size_t f = 0; f < frames; ++f) {
    const float* src = &in[f * size_t(from)];
    float* dst = &out[f * size_t(to)];
    if (from == 1) {
      // Mono is copied to the first two channels at most: 0.5 laid out in four channels becomes
      // 0.5, 0.5, 0, 0.
      for (int c = 0; c < std::min(to, 2); ++c) dst[c] = src[0];
    } else {
      // Other layouts map channel to channel, and additional output channels stay silent.
      for (int c = 0; c < std::min(from, to); ++c) dst[c] = src[c];
    }
  }
  return out;
}
}  // namespace

// Returns null with why filled in when the sound cannot be delivered in that form. The result is
// shared, so a caller may go on using it after DeleteArray or a later conversion, which only drop
// this object's reference.
std::shared_ptr<const std::vector<float>> OVSdkLibSndFileSoundFile::SamplesIn(int channels, double rate,
                                                                               wxString& why) {
  std::lock_guard<std::recursive_mutex> lock(m_pImpl->mutex);
  // A single conversion is kept; a request for other channels or another rate replaces it.
  if (m_Converted && m_ConvertedChannels == channels && m_ConvertedRate == rate) return m_Converted;
  const int own = m_pImpl->info.channels, ownRate = m_pImpl->info.samplerate;
  // Fewer output channels than the file has is refused, not mixed down. Zero channels or rate of
  // its own means no usable header has been read.
  if (own < 1 || ownRate < 1 || channels < own || rate < 1.0) {
    why = wxString::Format("The sound \"%s\" (%d channels, %d Hz) cannot be played in %d channels at %.0f Hz.", m_Path,
                           own, ownRate, channels, rate);
    return nullptr;
  }
  // The converter takes ratios within a bound only; a header claiming a rate far from the
  // output's (1 Hz, say) would otherwise have gigabytes allocated before it said so.
  if (rate != double(ownRate) && !src_is_valid_ratio(rate / double(ownRate))) {
    why = wxString::Format("The sound \"%s\" (%d Hz) cannot be converted to %.0f Hz: its sample rate is too far from "
                           "the output's.",
                           m_Path, ownRate, rate);
    return nullptr;
  }
  std::vector<float> laidOut = InChannels(m_Samples, own, channels);
  auto made = std::make_shared<std::vector<float>>();
  // Equal rates bypass the converter, so the samples keep their exact values.
  if (rate == double(ownRate)) {
    *made = std::move(laidOut);
  } else {
    const long frames = long(laidOut.size() / size_t(channels));
    const double ratio = rate / double(ownRate);
    // Room for the rounded-up frame count plus one spare frame. 1000 frames from 44100 to 48000 Hz
    // have a ratio of about 1.0884, which gives 1089 + 1 = 1090 frames.
    made->resize(size_t(std::ceil(double(frames) * ratio) + 1) * size_t(channels));
    SRC_DATA data{};
    data.data_in = laidOut.data();
    data.input_frames = frames;
    data.data_out = made->data();
    data.output_frames = long(made->size() / size_t(channels));
    data.src_ratio = ratio;
    const int e = src_simple(&data, SRC_SINC_MEDIUM_QUALITY, channels);
    if (e != 0) {
      why = wxString::Format("The sound \"%s\" could not be converted to %.0f Hz: %s", m_Path, rate,
                             wxString::FromUTF8(src_strerror(e)));
      return nullptr;
    }
    // Cut to the frames really produced; the unused rest would otherwise play as a silent tail.
    made->resize(size_t(data.output_frames_gen) * size_t(channels));
  }
  // Stored only on success, so a failed conversion leaves the earlier copy in place.
  m_Converted = made;
  m_ConvertedChannels = channels;
  m_ConvertedRate = rate;
  return m_Converted;
}

size_t OVSdkLibSndFileSoundFile::GetBufferedSampleCount() const {
  std::lock_guard<std::recursive_mutex> lock(m_pImpl->mutex);
  return m_Samples.size();
}

// Leaves the file handle open, so PrepareMedia can fill the buffer again.
void OVSdkLibSndFileSoundFile::DeleteArray() {
  std::lock_guard<std::recursive_mutex> lock(m_pImpl->mutex);
  m_Samples.clear();
  m_Converted.reset();
}

// Returns false only when closing fails. With nothing open it still clears the samples and returns
// true, so repeated calls are harmless.
bool OVSdkLibSndFileSoundFile::Unload() {
  std::lock_guard<std::recursive_mutex> lock(m_pImpl->mutex);
  bool closed = true;
  if (m_pImpl->handle) {
    const int code = sf_close(m_pImpl->handle);
    closed = code == 0;
    if (!closed) wxLogError(_("Orvane failed to close the audio file:  %s"), wxString::FromUTF8(sf_error_number(code)));
    // libsndfile frees the handle even when closing reports an error: never use it again.
    m_pImpl->handle = nullptr;
  }
  DeleteArray();
  return closed;
}

int64_t OVSdkLibSndFileSoundFile::GetNumSamples() const { return m_pImpl->info.frames; }
int OVSdkLibSndFileSoundFile::GetSampleRate() const { return m_pImpl->info.samplerate; }
int OVSdkLibSndFileSoundFile::GetNumChannels() const { return m_pImpl->info.channels; }

double OVSdkLibSndFileSoundFile::LengthInMs(int64_t frames, int sampleRate) {
  // A file not yet read has rate 0, which would otherwise divide by zero. For 22050 frames at
  // 44100 Hz the result is 500 ms.
  if (sampleRate < 1) return 0.0;
  return double(uint64_t(frames)) * (1000.0 / sampleRate);
}

double OVSdkLibSndFileSoundFile::GetFileLength() const {
  return LengthInMs(m_pImpl->info.frames, m_pImpl->info.samplerate);
}

// The cases are libsndfile's subtype codes; 0 is what a cleared info holds before a file is
// opened.
wxString OVSdkLibSndFileSoundFile::BitRateDescriptionForSubtype(int subtype) {
  switch (subtype) {
    case 0:
      return _("This information is currently not available for this format.");
    case 1:
    case 5:
      return _("8 bits, represented in memory as 16 bits");
    case 2:
      return _("16 bits");
    case 3:
      return _("24 bits, represented in memory as 32 bits");
    case 4:
      return _("32 bits");
    case 6:
      return _("32 bit float, converted in memory to a 32 bit integer format");
    case 7:
      return _("64 bit float, converted in memory to a 32 bit integer format");
    default:
      return _("This information is not available.  Represented in memory as 16 bits");
  }
}

wxString OVSdkLibSndFileSoundFile::GetBitRateDescription() const {
  // The mask removes the container and byte order bits: 0x010002, a 16 bit WAV, leaves 2.
  return BitRateDescriptionForSubtype(m_pImpl->info.format & SF_FORMAT_SUBMASK);
}

void OVSdkLibSndFileSoundFile::PrintFileMetadataDetails(wxStaticText* rate, wxStaticText* format,
                                                        wxStaticText* channels, wxStaticText* length,
                                                        wxStaticText* frames) const {
  // One missing label leaves all five untouched.
  if (!rate || !format || !channels || !length || !frames) return;
  rate->SetLabel(wxString::Format(_("%d Hz"), GetSampleRate()));
  format->SetLabel(GetBitRateDescription());
  channels->SetLabel(wxString::Format(_("%d"), GetNumChannels()));
  length->SetLabel(wxString::Format(_("%.0lf"), GetFileLength()));
  // The cast matches %d, which expects an int while the frame count is 64 bits wide.
  frames->SetLabel(wxString::Format(_("%d"), int(GetNumSamples())));
  // Layout comes after the labels are set, so the sizers measure the new texts.
  LayoutContainingSizer(length);
  LayoutContainingSizer(channels);
}

boost::shared_ptr<Interface_PlayableMediaOutputStream>
OVSdkLibSndFileSoundFile::CreatePlaybackCtrl_Private_ReservedForFacade(const OVSdkStimPosition&, const wxSize&,
                                                                       bool forPreview) {
  boost::shared_ptr<OVSdkPortAudioAudioCtrl> control =
      OVSdkPortAudioAudioCtrl::FactoryFunction_CreatePlayableOutputPortAudio();
  // In a run the sound plays through a stream running from the trial's start, so its onset is
  // known exactly. A control that cannot play would only give a silent event.
  if (!forPreview) {
    // shared_from_this requires that a shared pointer already owns this object. An empty result
    // tells the caller that there is no control.
    if (!control->SetAudioMediaFileForRun(shared_from_this())) return {};
    return control;
  }
  control->SetAudioMediaFile(shared_from_this());
  // Readiness is asked only after the file has been set, since the control has nothing to play
  // before that.
  if (!control->IsReadyToPlay()) return {};
  return control;
}

}  // namespace OrvaneSDK
