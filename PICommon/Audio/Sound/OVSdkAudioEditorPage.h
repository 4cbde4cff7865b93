#pragma once
// The sound event's settings page: the time-based settings, the sound file's details and a
// Play/Pause button that previews the sound.
#include <OrvaneSDK/OVSdkEditorPage.h>
#include <OrvaneSDK/OVSdkTimeBasedPanel.h>

#include <wx/timer.h>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

namespace OrvaneSDK {

class Interface_PlayableMediaOutputStream;

class OVSdkAudioEditorPageEvtHandler : public OVSdkVisualEditorPageEvtHandler {
 public:
  typedef boost::function<boost::shared_ptr<Interface_PlayableMediaOutputStream>()> PreviewFactory;

  explicit OVSdkAudioEditorPageEvtHandler(OVSdkBaseEditorPageHost* host);
  ~OVSdkAudioEditorPageEvtHandler() override;

  void SetEventObject(PreviewFactory factory);
  void DoIdle(wxIdleEvent& event);
  void OnPreview(wxCommandEvent& event) override;

  bool HasPreviewControl() const { return bool(m_Preview); }

 private:
  void ReleasePreview();
  void ShowPreviewState();

  wxWindow* m_pButton = nullptr;
  wxTimer m_watch;  // notices the end of a preview while nothing else happens
  boost::shared_ptr<Interface_PlayableMediaOutputStream> m_Preview;
  PreviewFactory m_Factory;
};

class OVSdkAudioEditorPage : public OVSdkBaseEditorPage {
 public:
  class OVSdkAudioPropPanel : public OVSdkTimeBasedObjPropPanelBase {
   public:
    OVSdkAudioPropPanel() = default;
    explicit OVSdkAudioPropPanel(wxWindow* parent) : OVSdkTimeBasedObjPropPanelBase(parent) {}
    void SetPageValues(OVSdkEventInstance& event) override { OVSdkTimeBasedObjPropPanelBase::SetPageValues(event); }
    void GetPageValues(OVSdkEventInstance& event) override { OVSdkTimeBasedObjPropPanelBase::GetPageValues(event); }

   private:
    wxDECLARE_DYNAMIC_CLASS(OVSdkAudioPropPanel);
  };

  explicit OVSdkAudioEditorPage(OVSdkBaseEditorPageHost* host) : OVSdkBaseEditorPage(host) {}
  ~OVSdkAudioEditorPage() override;
  bool GetPageValues(OVSdkEventInstance& event) override;
  void SetPageValues(PageData data) override;
  void SetupPage(PageData data) override;
  void CleanUpPage() override;

  OVSdkAudioEditorPageEvtHandler* GetPreviewHandler() const { return m_pHandler; }

 private:
  // The page's controls, by the names the code looks them up with, when the host's panel has
  // no layout of its own for them.
  static void BuildLayout(wxWindow* window);

  OVSdkAudioEditorPageEvtHandler* m_pHandler = nullptr;
  OVSdkAudioPropPanel* m_pSettings = nullptr;
};

}  // namespace OrvaneSDK
