/*
 * Declares the event instance that the sound plug-in template is built around. The SDK reaches it
 * through overridden calls for loading, saving, starting and ending, and it reports itself as time
 * based with an onset time of its own. A shared pointer links it to the common streaming object.
 */
#pragma once
// One sound event of an experiment: its stored settings and its run-time work, which the
// streamed-media common code does.
#include "StreamingEventInstanceCommonCode.h"

#include <OrvaneSDK/OVSdkEventInstance.h>

namespace OrvaneSDK {

class OVSdkAudioObject : public OVSdkEventInstance {
 public:
  // This is a template argument of the plug-in class, so it must stay a compile-time constant.
  static constexpr int kPlugInID = 311;
  static constexpr int kOnsetCode = 11007;

  explicit OVSdkAudioObject(OVSdkEventPlugin* owner = nullptr);
  OVSdkAudioObject(const OVSdkAudioObject& other);
  ~OVSdkAudioObject() override;

  int OnEndingEvent(bool flag) override;
  bool WantsToCustomizeItsOnsetTime() const override { return true; }
  int ComputeCustomOnset_TIME_SENSITIVE_NotIdempotent() const override;
  int OnEndingTrial(OVSdkBaseStimFile** files, int count) override;
  int OnStartingTrial(OVSdkBaseStimFile** files, int count, int startMode, int loadMode,
                      boost::shared_ptr<const Interface_DREForPlugins> dre) override;
  // Takes the base type, so the argument may be another kind of event instance.
  OVSdkEventInstance& operator=(const OVSdkEventInstance& other) override;
  bool IsTimeBased() override { return true; }
  bool OnLoadFromFile(ManagerAndCachingObjectsDuringStreaming* manager, int version, wxDataInputStream& in) override;
  bool OnSaveToFile(ManagerAndCachingObjectsDuringStreaming* manager, wxDataOutputStream& out) override;
  void SetStimuliFiles(OVSdkBaseStimFile** files, unsigned int count) override;
  // Overwrites the end action in this object and keeps no old value here.
  void OverrideSettingsForPreview() override { SetMediaEndAction(2); }
  virtual wxString GetBaseFileName() const;
  virtual boost::shared_ptr<Interface_PlayableMediaOutputStream> CreatePreviewPlayer() const;

  void StartEvent();
  void PrintAudioFileMetadataDetails(wxStaticText* rate, wxStaticText* format, wxStaticText* channels,
                                     wxStaticText* length, wxStaticText* frames);
  bool GetStoredFlag() const { return m_storedFlag; }
  static const char* PreviewInfoImageName() { return "preview_info_audio.jpg"; }

 private:
  bool m_storedFlag = true;
  // Copying this pointer alone would leave two events sharing one common object.
  boost::shared_ptr<StreamingEventInstanceCommonCode> m_common;
};

}  // namespace OrvaneSDK
