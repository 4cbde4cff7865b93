/*
 * Lets tests run a movie file as an ordinary event of an experiment. The event keeps only what is
 * stored with it, its place and the base's settings, and passes files, trial start, playback,
 * onset and endings on to one shared helper object. The typedef at the end joins the event to a
 * loader that makes the movie file objects and to minimal page, string and panel types, giving a
 * plug-in that a run can look up by its ID.
 */
#pragma once
// A movie event for tests only: the streamed-media event template made for movie files (file
// type 0), with the movie's place stored after the SDK base, played by mp-QTKitMovie's code.
#include "OVMediaPresenterQuickTime.h"
#include "StreamingEventInstanceCommonCode.h"
#include "StreamingEventPluginT.h"

#include <OrvaneSDK/OVSdkEditorPage.h>
#include <OrvaneSDK/OVSdkEventInstance.h>

#include <wx/datstrm.h>

namespace ovtest {

class MovieTestEvent : public OrvaneSDK::OVSdkEventInstance {
 public:
  static constexpr int kPlugInID = 9320;
  explicit MovieTestEvent(OrvaneSDK::OVSdkEventPlugin* owner = nullptr)
      : OVSdkEventInstance(kPlugInID),
        m_common(new OrvaneSDK::StreamingEventInstanceCommonCode(OrvaneSDK::OVSdkBaseStimFile::kMovie, 11008)) {
    SetOwnerPlugInPtr(owner);
  }
  // Public so that a test can set it before saving the event. OnStartingTrial hands the helper its
  // address.
  OrvaneSDK::OVSdkStimPosition position;

  int OnEndingEvent(bool flag) override {
    m_common->OnEndingEvent(flag);
    return 0;
  }
  // The onset comes from the stream, not from the moment StartEvent is called; the run test checks
  // it against the first frame shown.
  bool WantsToCustomizeItsOnsetTime() const override { return true; }
  int ComputeCustomOnset_TIME_SENSITIVE_NotIdempotent() const override {
    return m_common->GetStreamingOnset_TIME_SENSITIVE_NotIdempotent(GetMediaEndAction(), GetEventName());
  }
  int OnEndingTrial(OrvaneSDK::OVSdkBaseStimFile** files, int count) override {
    return m_common->OnEndingTrial(files, count);
  }
  int OnStartingTrial(OrvaneSDK::OVSdkBaseStimFile** files, int count, int startMode, int,
                      boost::shared_ptr<const OrvaneSDK::Interface_DREForPlugins> dre) override {
    return m_common->OnStartingTrial(files, count, startMode, GetEventName(), &position, wxSize(0, 0),
                                     GetMediaEndAction(), "movie", dre);
  }
  bool IsTimeBased() override { return true; }
  // Reads in the order OnSaveToFile writes: base data, then x, then y. The cast to wxInt32 brings
  // the sign back, so a y of -100, stored as 4294967196, is -100 again. A stream that ends early
  // fails the final IsOk.
  bool OnLoadFromFile(OrvaneSDK::ManagerAndCachingObjectsDuringStreaming* manager, int version,
                      wxDataInputStream& in) override {
    if (!OVSdkEventInstance::OnLoadFromFile(manager, version, in)) return false;
    position.m_X = wxInt32(in.Read32());
    position.m_Y = wxInt32(in.Read32());
    return in.IsOk();
  }
  bool OnSaveToFile(OrvaneSDK::ManagerAndCachingObjectsDuringStreaming* manager, wxDataOutputStream& out) override {
    if (!OVSdkEventInstance::OnSaveToFile(manager, out)) return false;
    out.Write32(wxUint32(position.m_X));
    out.Write32(wxUint32(position.m_Y));
    return out.IsOk();
  }
  // The base and the helper each need the list, so both calls must stay.
  void SetStimuliFiles(OrvaneSDK::OVSdkBaseStimFile** files, unsigned int count) override {
    OVSdkEventInstance::SetStimuliFiles(files, count);
    m_common->SetStimuliFiles(files, count);
  }
  // The end action is read at each start: with 0 the run test sees the next event held until the
  // movie ends, with 1 the movie plays on under later events.
  void StartEvent() { m_common->StartEvent(GetMediaEndAction(), -1.0); }
  static const char* PreviewInfoImageName() { return "preview_info_movie.jpg"; }

 private:
  boost::shared_ptr<OrvaneSDK::StreamingEventInstanceCommonCode> m_common;
};

// Holds no values of its own: it reports success without touching the event, so passing through
// the page leaves the position as it was.
struct MovieTestPage : OrvaneSDK::OVSdkBaseEditorPage {
  explicit MovieTestPage(OrvaneSDK::OVSdkBaseEditorPageHost* host) : OVSdkBaseEditorPage(host) {}
  bool GetPageValues(OrvaneSDK::OVSdkEventInstance&) override { return true; }
  void SetPageValues(OrvaneSDK::PageData) override {}
  void SetupPage(OrvaneSDK::PageData) override {}
};

// The extension is not looked at, so every path gets a movie file object, and the message string
// is left unchanged.
struct MovieTestLoader : OrvaneSDK::Interface_PluginSpecificFileLoader {
  boost::shared_ptr<OrvaneSDK::Interface_StreamableInputFile> CreateFileObjectBasedOnFileExtension(const wxString& path,
                                                                                                   wxString&) override {
    return OrvaneSDK::OVMovieFile::FactoryFunction_CreateMovieFile(path);
  }
};

// Other IDs return false and leave out untouched.
struct MovieTestStrings {
  static bool GetString(int id, wxString& out, const OrvaneSDK::OVSdkBase*) {
    if (id != OrvaneSDK::kStrDisplayName) return false;
    out = "Movie (test)";
    return true;
  }
};

struct MovieTestPanel {
  static wxWindow* CreatePanel(wxWindow*) { return nullptr; }
};

// The ID is taken from the event class, so the plug-in and the events it creates cannot disagree
// on it.
typedef OrvaneSDK::StreamingEventPluginT<false, MovieTestEvent::kPlugInID, MovieTestEvent, MovieTestPage,
                                         MovieTestLoader, MovieTestStrings, MovieTestPanel>
    MovieTestPlugIn;

}  // namespace ovtest
