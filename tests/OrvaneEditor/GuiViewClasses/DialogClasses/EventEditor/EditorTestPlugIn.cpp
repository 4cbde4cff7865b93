// A small event plug-in for the event editor's tests: its events store one number, its panel
// (built in code) edits it in the text field "number_text", and file-based builds add the
// standard "select file" button. The id, name and kind come from compile definitions.
#include <OrvaneSDK/OVSdkEditorPage.h>
#include <OrvaneSDK/OVSdkEventInstance.h>
#include <OrvaneSDK/OVSdkEventPlugin.h>
#include <OrvaneSDK/OVSdkStimFile.h>

#include <wx/button.h>
#include <wx/datstrm.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

using namespace OrvaneSDK;

namespace {

// Supplies one small event type to the editor under test. The plug-in object makes the event
// instances, the property page and the panel; the page then carries a single integer between an
// instance and the text field on that panel. Page and panel meet through the window name
// "number_text", so both places must spell it alike. TEST_FILE_BASED decides in one stroke whether
// files load here, whether the file button exists and what IsFileBased answers.
class NumberEvent : public OVSdkEventInstance {
 public:
  NumberEvent() : OVSdkEventInstance(TEST_ID) {}
  OVSdkEventInstance& operator=(const OVSdkEventInstance& other) override {
    OVSdkEventInstance::operator=(other);
    // A source of another class fails the cast and leaves number as it was.
    if (auto* o = dynamic_cast<const NumberEvent*>(&other)) number = o->number;
    return *this;
  }
  bool OnLoadFromFile(ManagerAndCachingObjectsDuringStreaming*, int, wxDataInputStream& in) override {
    // The cast restores a negative number from the unsigned pattern OnSaveToFile wrote: -1 travels
    // as 0xFFFFFFFF. The stream is tested after the read, so short data answers false.
    number = static_cast<int>(in.Read32());
    return in.IsOk();
  }
  bool OnSaveToFile(ManagerAndCachingObjectsDuringStreaming*, wxDataOutputStream& out) override {
    out.Write32(static_cast<uint32_t>(number));
    return true;
  }
  int number = 0;
};

class NumberPage : public OVSdkBaseEditorPage {
 public:
  using OVSdkBaseEditorPage::OVSdkBaseEditorPage;
  void SetupPage(PageData) override {}
  void SetPageValues(PageData data) override {
    // ChangeValue, unlike SetValue, sends no text event, so filling the page does not look like
    // typing.
    if (auto* e = dynamic_cast<NumberEvent*>(data.m_pEvent)) Text()->ChangeValue(wxString::Format("%d", e->number));
  }
  bool GetPageValues(OVSdkEventInstance& event) override {
    long value = 0;
    // ToLong wants the whole text to be a number: "12x" or an empty field is refused and the event
    // stays untouched.
    if (!Text()->GetValue().ToLong(&value)) return false;
    if (auto* e = dynamic_cast<NumberEvent*>(&event)) e->number = static_cast<int>(value);
    return true;
  }

 private:
  wxTextCtrl* Text() const { return static_cast<wxTextCtrl*>(m_pHost->GetPanel()->FindWindow("number_text")); }
};

// A stimulus file of a file-based build: any path loads.
class NumberFile : public OVSdkBaseStimFile {
 public:
  bool LoadStimFile(const wxString& path) override {
    m_Path = path;
    return true;
  }
  int GetFileType() const override { return kPicture; }
};

class NumberPlugIn : public OVSdkEventPlugin {
 public:
  int LoadStimulusFile(const wxString& path, OVSdkBaseStimFile*& file) override {
    if (!TEST_FILE_BASED) return OVSdkEventPlugin::LoadStimulusFile(path, file);
    // The new object passes to the caller through the reference; the path is recorded without
    // being opened.
    file = new NumberFile;
    file->LoadStimFile(path);
    return 0;
  }
  int GetPlugInID() const override { return TEST_ID; }
  bool GetString(int id, wxString& text) const override {
    if (id == kStrDisplayName) {
      text = TEST_NAME;
      return true;
    }
    if (id == kStrOpenFileFilterAlt) {
      // Description and pattern alternate between bars, giving two filters: index 0 for PNG, index
      // 1 for all files.
      text = "PNG pictures (*.png)|*.png|All files (*)|*";
      return true;
    }
    return OVSdkEventPlugin::GetString(id, text);
  }
  OVSdkEventInstance* CreateNewEventObject() override {
    auto* e = new NumberEvent;
    e->SetOwnerPlugInPtr(this);
    return e;
  }
  int OnPresentEvent(Interface_EventInstanceForRuntime&) override { return 0; }
  OVSdkBaseEditorPage* CreatePropertyPage(OVSdkBaseEditorPageHost* host) override { return new NumberPage(host); }
  bool IsFileBased() const override { return TEST_FILE_BASED; }
  bool PluginHasBeenConvertedTo_NON_xrc() const override { return true; }
  wxWindow* FactoryFunction_GetNewEventPluginConfigPanel(wxWindow* parent) const override {
    auto* panel = new wxPanel(parent, wxID_ANY);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    // The initial "0" agrees with the default of NumberEvent::number.
    sizer->Add(
        new wxTextCtrl(panel, wxID_ANY, "0", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "number_text"), 0,
        wxALL, 5);
    if (TEST_FILE_BASED) sizer->Add(new wxButton(panel, 12809, "Picture File"), 0, wxALL, 5);
    panel->SetSizer(sizer);
    return panel;
  }
};

}  // namespace

OV_SDK_DECLARE_PLUGIN(NumberPlugIn)
