// The event editor as far as an event page sees it: the panel it lives on, and a count of the
// previews it asked for.
#pragma once

#include <wx/panel.h>

#include "OrvaneSDK/OVSdkEditorPage.h"

namespace ovtest {

class TestPageHost : public OrvaneSDK::OVSdkBaseEditorPageHost {
 public:
  explicit TestPageHost(wxPanel* p = nullptr, bool previewAnswer = false) : panel(p), m_previewAnswer(previewAnswer) {}
  wxPanel* GetPanel() override { return panel; }
  bool ProcessPreviewEvent(bool) override {
    ++previews;
    return m_previewAnswer;
  }
  OrvaneSDK::OVSdkVarValueProviderBase* GetVarValueProvider(bool) override { return nullptr; }
  boost::shared_ptr<OrvaneSDK::Interface_DREForPlugins> GetDummyDREPointer() override { return {}; }
  bool AreListPreviewsAllowed() override { return false; }

  wxPanel* panel;
  int previews = 0;

 private:
  bool m_previewAnswer;
};

}  // namespace ovtest
