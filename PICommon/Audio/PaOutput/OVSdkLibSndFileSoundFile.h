#pragma once
// A sound file of the PortAudio engine: decoded whole into memory as interleaved floats by
// libsndfile before it plays.
#include <OrvaneSDK/OVSdkStimFile.h>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace OrvaneSDK {

class OVSdkLibSndFileSoundFile : public Interface_StreamableInputFile,
                                 public boost::enable_shared_from_this<OVSdkLibSndFileSoundFile> {
 public:
  static boost::shared_ptr<OVSdkLibSndFileSoundFile> FactoryFunction_CreateAudioFile(const wxString& path);
  // Whether the libsndfile in use is one this engine was made for (1.0.24 or newer).
  static bool ThirdPartyFunctionPointersHaveBeenFound();
  // The version test alone: "libsndfile-1.2.0" and the like, 1.0.24 or newer.
  static bool IsAcceptableLibraryVersion(const wxString& reported);

  ~OVSdkLibSndFileSoundFile() override;                // 0, 1
  bool LoadStimFile(const wxString& path) override;    // 3
  int GetFileType() const override { return kSound; }  // 4
  void PrintFileMetadataDetails(wxStaticText* rate, wxStaticText* format, wxStaticText* channels, wxStaticText* length,
                                wxStaticText* frames) const override;  // 5
  boost::shared_ptr<Interface_PlayableMediaOutputStream> CreatePlaybackCtrl_Private_ReservedForFacade(
      const OVSdkStimPosition& position, const wxSize& size, bool forPreview) override;  // 6
  virtual bool Load();                                                                   // 7
  virtual int64_t GetNumSamples() const;                                                 // 8
  virtual int GetSampleRate() const;                                                     // 9
  virtual int GetNumChannels() const;                                                    // 10
  virtual double GetFileLength() const;                                                  // 11
  virtual wxString GetBitRateDescription() const;                                        // 12

  bool Unload();
  void DeleteArray();
  bool PrepareMedia();
  // Copies up to `count` samples from sample `start`; answers how many. Audio thread.
  unsigned long GetNextData(unsigned long start, unsigned long count, float* out);
  void AssertIsSeekable() const {}
  // The sound in `channels` channels at `rate` Hz (a run plays every sound in its stream's format),
  // made once and kept for later plays; null when it cannot be made (`why` says why). A mono
  // sound plays on the first two channels, a sound of fewer channels on its own.
  std::shared_ptr<const std::vector<float>> SamplesIn(int channels, double rate, wxString& why);
  // Samples in memory (all channels).
  size_t GetBufferedSampleCount() const;

  static wxString BitRateDescriptionForSubtype(int subtype);
  static double LengthInMs(int64_t frames, int sampleRate);

 private:
  explicit OVSdkLibSndFileSoundFile(const wxString& path);

  struct PrivateImpl;
  std::unique_ptr<PrivateImpl> m_pImpl;
  std::vector<float> m_Samples;
  std::shared_ptr<const std::vector<float>> m_Converted;
  int m_ConvertedChannels = 0;
  double m_ConvertedRate = 0.0;
};

}  // namespace OrvaneSDK
