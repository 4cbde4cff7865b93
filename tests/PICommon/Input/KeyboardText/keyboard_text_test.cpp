// Typed-string input without a run: the stored settings, typing logic fed through the reader,
// completion with and without a run environment, and the settings window's corrections.
#include <gtest/gtest.h>

#include "OVSdkKeybStringInput.h"
#include "OVSdkKeybStringSettings.h"
#include "WxTestEnvironment.h"
#include "WindowScreenshot.h"
#include "WxTestScratch.h"

#include "OVPlugInRunDevices.h"
#include "OrvaneSDK/OVSdkStringInput.h"
#include "OrvaneSDK/OVTimer.h"

#include <wx/display.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/datstrm.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/stattext.h>
#include <wx/frame.h>
#include <wx/mstream.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statline.h>
#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <climits>

// Checks typed-string input from its stored bytes up to its windows. In the typing tests, keys are
// injected into the shared reader and taken by DetectTyping, while the test changes the very
// settings object the input is using. The settings window tests build real controls under the
// resource ids the GUI logic looks up, let it configure them, send events by hand and finally read
// the values back into the settings. Warnings are checked through a log target that Capture
// installs for its own lifetime.
WX_TEST_ENVIRONMENT_GUI();

using namespace OrvaneSDK;

namespace {

// The memory input streams built on this result read it in place, so the vector must outlive them.
std::vector<char> Bytes(const wxMemoryOutputStream& mem) {
  std::vector<char> b(mem.GetSize());
  mem.CopyTo(b.data(), b.size());
  return b;
}

// Redirects wxWidgets logging into log while the object lives. Create it before the call whose
// messages are to be checked.
struct Capture {
  Capture() : old(wxLog::SetActiveTarget(&log)) {}
  // Runs before log is destroyed, so wxWidgets is not left with a pointer to a dead target.
  ~Capture() { wxLog::SetActiveTarget(old); }
  // Must stay declared before old: members are initialised in declaration order, and the
  // initialiser of old already hands out the address of log.
  ovtest::CaptureLog log;
  wxLog* old;
};

TEST(StringSettings, ANewObjectWritesExactlyTheDefaults) {
  OVSdkKeybStringSettings s;
  wxMemoryOutputStream mem;
  wxDataOutputStream out(mem);
  ASSERT_TRUE(s.OnSaveToFile(out));
  const std::vector<char> all = Bytes(mem);
  // The key settings' own part first (releases ignored).
  wxMemoryOutputStream keys;
  wxDataOutputStream ko(keys);
  OVSdkDiscreteKeySettings k;
  k.m_IgnoreReleases = true;
  k.OnSaveToFile(ko);
  // The key settings are written separately just to learn their length, which tells where the
  // string input's own fields begin.
  const size_t skip = keys.GetSize();
  wxMemoryInputStream in(all.data() + skip, all.size() - skip);
  wxDataInputStream din(in);
  // The stream carries no field names, so the reads below must keep the exact order and widths of
  // the writer.
  EXPECT_EQ(din.Read8(), 1);
  // Read32 returns an unsigned value; the cast turns 4294967096 back into -200.
  for (int v : {0, -200, 200, 50, 0, 2}) EXPECT_EQ(int(din.Read32()), v);
  EXPECT_EQ(din.Read8(), 0);
  EXPECT_EQ(din.Read8(), 0);
  EXPECT_EQ(int(din.Read32()), -1);
  // The default time-out in seconds.
  EXPECT_EQ(int(din.Read32()), 3);
  EXPECT_EQ(din.Read8(), 0);
  EXPECT_EQ(din.Read8(), 1);
  EXPECT_EQ(din.Read8(), 0);
  EXPECT_EQ(din.ReadString(), "Next >");
  // The last two values are the border type and the Return action, which the older form tested
  // below does not have.
  EXPECT_EQ(din.Read32(), 0u);
  EXPECT_EQ(din.Read32(), 0u);
  // Nothing may be left over, so a field added to the writer fails here until it is read above as
  // well.
  EXPECT_TRUE(in.Eof() || in.GetLength() == in.TellI());
}

TEST(StringSettings, VersionsDamagedStreamsAndConflicts) {
  OVSdkKeybStringSettings changed;
  // These values differ from the defaults, so a load that skipped one of them would show.
  changed.m_eBorderType = OVSdkKeybStringSettings::kLineBelow;
  changed.m_nReturnKeyAction = 2;
  changed.m_nTimeoutSeconds = 9;
  changed.m_strButtonLabel = "Weiter";
  wxMemoryOutputStream mem;
  wxDataOutputStream out(mem);
  changed.OnSaveToFile(out);
  const std::vector<char> full = Bytes(mem);
  {  // the newest version reads back what was written
    wxMemoryInputStream in(full.data(), full.size());
    wxDataInputStream din(in);
    PlugInSettingsStreamingHelper h(din, 36);
    OVSdkKeybStringSettings back;
    ASSERT_TRUE(back.OnLoadFromFile(&h));
    EXPECT_EQ(back.m_eBorderType, OVSdkKeybStringSettings::kLineBelow);
    EXPECT_EQ(back.m_nReturnKeyAction, 2u);
    EXPECT_EQ(back.m_nTimeoutSeconds, 9);
    EXPECT_EQ(back.m_strButtonLabel, "Weiter");
  }
  {  // an older form has no border type and Return action: both become 0
    wxMemoryOutputStream old;
    wxDataOutputStream o(old);
    changed.m_KeySettings.OnSaveToFile(o);
    // Writes the older layout by hand: the same order as in the defaults test, ending at the
    // button label, with 5 as the time-out.
    o.Write8(1);
    for (int v : {0, -200, 200, 50, 0}) o.Write32(wxUint32(v));
    o.Write8(0), o.Write8(0), o.Write32(wxUint32(-1)), o.Write32(5), o.Write8(0), o.Write8(1), o.Write8(0);
    o.WriteString("Next >");
    const std::vector<char> b = Bytes(old);
    wxMemoryInputStream in(b.data(), b.size());
    wxDataInputStream din(in);
    // One below the version that introduced the full form, which sends the loader down the older
    // path.
    PlugInSettingsStreamingHelper h(din, PluginFlexibility::kStringSettingsFullFormVersion - 1);
    // Starts from the changed values, so the zeros expected below prove that loading resets both
    // fields and does not merely leave them alone.
    OVSdkKeybStringSettings back = changed;
    ASSERT_TRUE(back.OnLoadFromFile(&h));
    EXPECT_EQ(back.m_eBorderType, OVSdkKeybStringSettings::kNoBorder);
    EXPECT_EQ(back.m_nReturnKeyAction, 0u);
    EXPECT_EQ(back.m_nTimeoutSeconds, 5);
  }
  {  // a stream cut short is refused and leaves the settings as they were
    // The last eight bytes are two 32-bit values, so cutting six ends the stream inside the first
    // of them. By then the time-out of 9 can already have been read, yet the object must still
    // hold its default of 3.
    wxMemoryInputStream in(full.data(), full.size() - 6);
    wxDataInputStream din(in);
    PlugInSettingsStreamingHelper h(din, 36);
    OVSdkKeybStringSettings back;
    EXPECT_FALSE(back.OnLoadFromFile(&h));
    EXPECT_EQ(back.m_nTimeoutSeconds, 3);
  }
  Capture c;
  OVSdkKeybStringSettings s;
  s.m_bDoneOnCharLimit = true;
  s.EmitErrorIfCharLimitSettingsAreConflicting();
  EXPECT_TRUE(
      c.log.Has("String input is set to end after reaching the character limit, but no such limit was configured."));
  // A limit of 0 is reported even when reaching the limit does not end typing.
  s.m_bDoneOnCharLimit = false;
  s.m_bLimitChars = true;
  s.m_nCharLimit = 0;
  s.EmitErrorIfCharLimitSettingsAreConflicting();
  EXPECT_TRUE(c.log.Has("but an invalid limit of 0 was found."));
}

// ------------------------------------------------------------------ typing without a window

class Typing : public ::testing::Test {
 protected:
  // Makes the fixture's own settings object the current one, so a test can change a field through
  // settings between keys without applying it again.
  void SetUp() override {
    GetSettingsMgr().ApplySettingsSuiteToCurrentPluginState(boost::shared_ptr<Interface_PlugInSettings>(settings));
    OVSdkKeyboardStringReader::Get().StartCapturing();
    input.BeginSeekingFreshNewResponse(false);
  }
  // The reader is shared by the whole process, so capturing has to end with each test.
  void TearDown() override { OVSdkKeyboardStringReader::Get().StopCapturing(); }
  // Feeds the keys ('\b' backspace) and answers whether typing ended at the last one.
  bool Type(const wxString& keys) {
    // Each key is injected and polled for before the next one. Only the last poll's answer is
    // returned: an ending reached earlier in the string is overwritten, so a key expected to end
    // typing must come last.
    bool done = false;
    for (wxUniChar c : keys) {
      OVSdkKeyboardStringReader::Typed t;
      // A deletion is passed as a flag and carries no text.
      t.deletion = c == '\b';
      if (!t.deletion) t.text = wxString(c);
      t.timeMs = Orvane::OVTimer::GetTimer()->GetElapsedTimeExact();
      OVSdkKeyboardStringReader::Get().Inject(t);
      done = input.DetectTyping(nullptr);
    }
    return done;
  }
  wxString Value() const { return input.CurrentResponse().GetText(); }
  boost::shared_ptr<OVSdkKeybStringSettings> settings{new OVSdkKeybStringSettings};
  OVSdkKeybStringInput input;
};

TEST_F(Typing, ReturnActionsLineBreaksAndTheLimit) {
  EXPECT_FALSE(Type("ab"));
  EXPECT_TRUE(Type("\r"));  // Return completes
  // Begins an empty response, so text from the part above does not count in Value or towards the
  // limit.
  input.BeginSeekingFreshNewResponse(false);
  settings->m_nReturnKeyAction = OVSdkKeybStringSettings::kReturnDoesNothing;
  // Return is swallowed without ending anything, and the b after it still arrives.
  EXPECT_FALSE(Type("a\rb"));
  EXPECT_EQ(Value(), "ab");
  input.BeginSeekingFreshNewResponse(false);
  settings->m_nReturnKeyAction = OVSdkKeybStringSettings::kReturnTypesNewline;
  settings->m_bMultiLine = true;
  EXPECT_FALSE(Type("ab\rc"));
  // The line break is kept as a pilcrow, C2 B6 in UTF-8. The literal is split because c is a hex
  // digit and would otherwise be read as part of the escape.
  EXPECT_EQ(Value(), wxString::FromUTF8("ab\xC2\xB6"
                                        "c"));
  input.BeginSeekingFreshNewResponse(false);
  settings->m_bMultiLine = false;  // a line break has no place in one line
  // The tab is dropped along with the line break.
  EXPECT_FALSE(Type("ab\rc\t"));
  EXPECT_EQ(Value(), "abc");
  input.BeginSeekingFreshNewResponse(false);
  settings->m_bLimitChars = true;
  settings->m_nCharLimit = 3;
  settings->m_bDoneOnCharLimit = true;
  // Leaves reaching the limit as the ending under test: two characters go on, the third ends it.
  settings->m_bDoneOnTimeout = false;
  EXPECT_FALSE(Type("ab"));
  EXPECT_TRUE(Type("c"));
  input.BeginSeekingFreshNewResponse(false);
  settings->m_bDoneOnCharLimit = false;
  settings->m_bDoneOnTimeout = true;
  // abc fills the limit of 3, d is refused, the backspace removes c and x takes its place. Had d
  // been accepted, the result would not be abx.
  EXPECT_FALSE(Type("abcd\bx"));
  EXPECT_EQ(Value(), "abx");
}

TEST_F(Typing, AHugeTimeOutNeverEndsTypingAndZeroEndsItAtTheFirstKey) {
  // Times 1000 this is 2147483647000. Wrapped to 32 bits it would be -1000, a time-out that has
  // already passed.
  settings->m_nTimeoutSeconds = INT_MAX;  // milliseconds beyond 32 bits
  EXPECT_FALSE(Type("a"));
  // A poll without a new key checks the time-out too.
  EXPECT_FALSE(input.DetectTyping(nullptr));
  input.BeginSeekingFreshNewResponse(false);
  settings->m_nTimeoutSeconds = 0;
  EXPECT_FALSE(input.DetectTyping(nullptr)) << "no time-out before the first key";
  // The wait counts from the first key, so with 0 seconds it is over in the same poll that takes
  // that key.
  EXPECT_TRUE(Type("a"));
}

TEST_F(Typing, CompletionKeepsTheTextInTheEnvironmentAndNeedsNone) {
  Type("hi");
  boost::shared_ptr<Orvane::OVRunEnvironment> env(new Orvane::OVRunEnvironment);
  // Starts at -1 so that the check below shows the call has set it.
  int time = -1;
  boost::shared_ptr<OVSdkBaseResponse> r = input.OnGetCompleteResponse(time, env);
  ASSERT_TRUE(r);
  EXPECT_EQ(input.GetResponseAdditionalField(*r, 1), "hi");
  EXPECT_EQ(env->GetLastTypedString(), "hi");
  EXPECT_GE(time, 0);
  // Previews and checks outside runs complete without an environment.
  Type("yo");
  // The text was typed without beginning a new response, so getting yo and not hiyo shows that the
  // first completion emptied the current one.
  r = input.OnGetCompleteResponse(time, boost::shared_ptr<Interface_DREForPlugins>());
  ASSERT_TRUE(r);
  EXPECT_EQ(input.GetResponseAdditionalField(*r, 1), "yo");
  EXPECT_TRUE(Value().empty());
}

TEST(StringInput, HeadersAndConflicts) {
  OVSdkKeybStringInput input;
  Capture c;
  EXPECT_EQ(input.GetAdditionalFieldHeader(0, 2), "String");
  EXPECT_EQ(input.GetAdditionalFieldHeader(0, 1), "Input");
  EXPECT_EQ(input.GetAdditionalFieldHeader(0, 3), "");
  // Asked twice on purpose: the answer stays empty, but the single newline counted below means the
  // overflow is logged just once.
  EXPECT_EQ(input.GetAdditionalFieldHeader(0, 3), "");
  EXPECT_EQ(c.log.all.Freq('\n'), 1u);
  EXPECT_TRUE(c.log.Has("Overflow in string input header-printing routine."));
  EXPECT_EQ(input.HasResponseConflicts(2250), 2);
  // 2001 is the id that the single-key input reports for itself, so the two inputs conflict.
  EXPECT_EQ(input.HasResponseConflicts(2001), 2);
  EXPECT_EQ(input.HasResponseConflicts(300), 0);
}

TEST(StringInput, TypedResponsesMatchByTextCaseOrAnything) {
  OVSdkKeybStringResponse typed(true), defined;
  typed.SetText("Hello");
  defined.SetText("hello");
  // A new definition ignores case, so Hello matches hello until case sensitivity is switched on.
  EXPECT_TRUE(typed.Matches(defined));
  defined.SetCaseSensitive(true);
  EXPECT_FALSE(typed.Matches(defined));
  defined.SetText("other");
  // Accepting any text overrides both the different text and the case sensitivity, which is still
  // on.
  defined.SetAcceptsAnyText(true);
  EXPECT_TRUE(typed.Matches(defined));
}

TEST(StringInput, ComposesAccentsWithTheirLetters) {
  // One helper serves all four calls because it keeps a lone combining mark for the next letter.
  DiacriticStringInputHelper h;
  EXPECT_EQ(h.Compose(wxString::FromUTF8("e\xCC\x81")), wxString::FromUTF8("\xC3\xA9"));  // e + combining acute
  EXPECT_EQ(h.Compose(wxString::FromUTF8("\xCC\x88")), "");                               // a lone umlaut waits
  EXPECT_EQ(h.Compose("u"), wxString::FromUTF8("\xC3\xBC"));
  // Plain again: the waiting mark was used up by the u.
  EXPECT_EQ(h.Compose("x"), "x");
}

// ------------------------------------------------------------------ settings window

// A settings window laid out as the host lays it out: controls found by their resource names.
struct SettingsWindow {
  // The members are built in declaration order, and the panel needs the frame. They are plain
  // pointers because wxWidgets owns them: the frame deletes the panel, and the panel deletes its
  // sizer.
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "String input settings", wxDefaultPosition, wxSize(520, 420));
  wxPanel* panel = new wxPanel(frame);
  wxFlexGridSizer* grid = new wxFlexGridSizer(2, 4, 8);
  // Creates a control under its resource id, next to a label that fills the other grid column. The
  // extra arguments go to the constructor of T straight after parent and id, so they must follow
  // its parameter order.
  template <class T, class... A>
  T* Add(const char* name, const char* label, A... args) {
    grid->Add(new wxStaticText(panel, wxID_ANY, label));
    T* c = new T(panel, wxXmlResource::GetXRCID(name), args...);
    grid->Add(c);
    return c;
  }
  SettingsWindow() {
    // The range is wide enough to hold the box values tested later, so the clamping seen there
    // comes from the GUI logic and not from the control.
    for (const char* s :
         {"spinX", "spinY", "spinWidth", "spinHeight", "spinFontSize", "spin_max_chars", "spin_timeout"})
      Add<wxSpinCtrl>(s, s, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, -100000, 100000, 0);
    wxArrayString lines, borders;
    lines.Add("One line"), lines.Add("Several lines");
    borders.Add("None"), borders.Add("Line below"), borders.Add("Frame");
    Add<wxChoice>("choice_num_lines", "Lines", wxDefaultPosition, wxDefaultSize, lines);
    Add<wxChoice>("choice_border", "Border", wxDefaultPosition, wxDefaultSize, borders);
    for (const char* s : {"check_limit_charcount", "check_done_ifmaxchar", "check_done_iftimeout", "check_done_ifclick",
                          "check_wait_for_release"})
      Add<wxCheckBox>(s, s, s);
    Add<wxTextCtrl>("text_button_label", "Button", wxEmptyString);
    // wxRB_GROUP opens the group that the next two buttons join, so selecting one of the three
    // clears the others.
    Add<wxRadioButton>("return_key_means_completion", "Return", "completes", wxDefaultPosition, wxDefaultSize,
                       wxRB_GROUP);
    Add<wxRadioButton>("return_key_does_nothing", "", "does nothing");
    Add<wxRadioButton>("return_key_types_newline", "", "types a line break");
    panel->SetSizer(grid);
    frame->Show();
    frame->Layout();
  }
  ~SettingsWindow() {
    // Removes and deletes the event handler that configuring the window pushed onto the panel;
    // wxWidgets requires this before the window is destroyed. A SettingsWindow therefore has to be
    // configured exactly once in its life.
    panel->PopEventHandler(true);
    frame->Destroy();
  }
  template <class T>
  T* Get(const char* name) const {
    // Gives null when the id is absent or the control has another type; On uses this to tell check
    // boxes from radio buttons.
    return dynamic_cast<T*>(panel->FindWindow(wxXmlResource::GetXRCID(name)));
  }
  bool On(const char* name) const {
    if (auto* c = Get<wxCheckBox>(name)) return c->GetValue();
    return Get<wxRadioButton>(name)->GetValue();
  }
  // SetValue sends no event, so the click is built by hand. GetEventHandler returns the topmost
  // handler, which lets the pushed one see the event first.
  void Click(const char* name, bool on) {
    auto* c = Get<wxCheckBox>(name);
    c->SetValue(on);
    wxCommandEvent e(wxEVT_CHECKBOX, c->GetId());
    e.SetInt(on);
    e.SetEventObject(c);
    panel->GetEventHandler()->ProcessEvent(e);
  }
  // Like Click: SetSelection sends no event either.
  void Choose(const char* name, int n) {
    auto* c = Get<wxChoice>(name);
    c->SetSelection(n);
    wxCommandEvent e(wxEVT_CHOICE, c->GetId());
    e.SetInt(n);
    e.SetEventObject(c);
    panel->GetEventHandler()->ProcessEvent(e);
  }
  void Screenshot(const std::string& name) { ovtest::SaveWindowScreenshot(frame, name); }
};

TEST(SettingsWindowLogic, CorrectsConflictingChoicesWithTheirMessages) {
  boost::shared_ptr<OVSdkKeybStringSettings> s(new OVSdkKeybStringSettings);
  // The settings contradict themselves on purpose: a line break on Return in a single line, an
  // ending at a limit that is off, and a box far outside the screen.
  s->m_bMultiLine = false;
  s->m_nReturnKeyAction = OVSdkKeybStringSettings::kReturnTypesNewline;
  s->m_bDoneOnCharLimit = true;
  s->m_bDoneOnTimeout = false;
  s->m_bLimitChars = false;
  s->m_rectBox = wxRect(5000, -5000, 9000, 0);
  s->m_nTimeoutSeconds = INT_MAX;
  SettingsWindow w;
  Capture c;
  // The logic object is a temporary that is gone after this statement, while the handler it leaves
  // on the panel serves the events sent below.
  StringInputGUILogic(s).ConfigureWindowUsingCurrentPluginState(*w.panel);
  w.Screenshot("string-input-settings.png");
  EXPECT_TRUE(c.log.Has("Cannot allow selection of 'Insert a newline' because multiple-line display is OFF."));
  EXPECT_TRUE(c.log.Has("Cannot allow selection of 'Done after maximum' because no maximum limit was chosen."));
  EXPECT_TRUE(w.On("return_key_does_nothing"));
  EXPECT_FALSE(w.On("return_key_types_newline"));
  EXPECT_FALSE(w.Get<wxWindow>("return_key_types_newline")->IsEnabled());
  // With the ending at the limit ruled out, the click takes over so that one ending remains
  // chosen.
  EXPECT_TRUE(w.On("check_done_ifclick"));
  EXPECT_FALSE(w.On("check_done_ifmaxchar"));
  EXPECT_FALSE(w.Get<wxWindow>("check_done_ifmaxchar")->IsEnabled());
  // Without a presenter the area is the screen a run covers: a box too wide clamps into it.
  EXPECT_EQ(w.Get<wxSpinCtrl>("spinWidth")->GetValue(), wxDisplay(0u).GetGeometry().GetWidth());
  // INT_MAX / 1000 is 2147483, the most seconds whose milliseconds still fit in an int. It lies
  // above the 100000 set at creation, so the logic must have raised the maximum.
  EXPECT_EQ(w.Get<wxSpinCtrl>("spin_timeout")->GetMax(), INT_MAX / 1000);

  // While the window is open: a limit makes "done at the maximum" possible, losing it moves the
  // choice to the click; several lines make the line break possible, one line moves it back.
  w.Click("check_limit_charcount", true);
  EXPECT_TRUE(w.Get<wxWindow>("check_done_ifmaxchar")->IsEnabled());
  // Set without events, so the switch back to the click further down is caused by removing the
  // limit.
  w.Get<wxCheckBox>("check_done_ifmaxchar")->SetValue(true);
  w.Get<wxCheckBox>("check_done_ifclick")->SetValue(false);
  w.Click("check_limit_charcount", false);
  EXPECT_TRUE(w.On("check_done_ifclick"));
  EXPECT_FALSE(w.On("check_done_ifmaxchar"));
  w.Choose("choice_num_lines", 1);
  EXPECT_TRUE(w.Get<wxWindow>("return_key_types_newline")->IsEnabled());
  // Selects the choice that the return to one line must then take away.
  w.Get<wxRadioButton>("return_key_types_newline")->SetValue(true);
  w.Choose("choice_num_lines", 0);
  EXPECT_TRUE(w.On("return_key_does_nothing"));

  // Reading the window: two endings at once fall back to the click; a line break in one line
  // does nothing.
  w.Get<wxCheckBox>("check_done_iftimeout")->SetValue(true);
  // Set by code, which works although one line has disabled the button; reading the window
  // therefore has to check the combination itself.
  w.Get<wxRadioButton>("return_key_types_newline")->SetValue(true);
  EXPECT_TRUE(StringInputGUILogic(s).ApplyWindowValuesToInputPlugin(*w.panel));
  EXPECT_TRUE(c.log.Has("Too many selections for when to assume the participant is done. (String Input)"));
  EXPECT_TRUE(
      c.log.Has("Error in String Input settings. 'Insert a newline' conflicts with having a single-line display."));
  EXPECT_TRUE(s->m_bDoneOnClick);
  EXPECT_FALSE(s->m_bDoneOnTimeout);
  EXPECT_EQ(s->m_nReturnKeyAction, unsigned(OVSdkKeybStringSettings::kReturnDoesNothing));
  w.Get<wxCheckBox>("check_done_iftimeout")->SetValue(false);
  w.Get<wxCheckBox>("check_done_ifclick")->SetValue(false);
  // Now the sole ending, but the limit box is still off, so the click replaces it again.
  w.Get<wxCheckBox>("check_done_ifmaxchar")->SetValue(true);
  StringInputGUILogic(s).ApplyWindowValuesToInputPlugin(*w.panel);
  EXPECT_TRUE(c.log.Has("Cannot end on maximum character limit if no limit was chosen. (String Input)"));
  EXPECT_TRUE(s->m_bDoneOnClick && !s->m_bDoneOnCharLimit);
}

}  // namespace

namespace {

TEST(ResponseEditor, FieldsFollowTheResponseAndAcceptAnyExcludesAText) {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "Response");
  wxPanel* panel = new wxPanel(frame);
  auto* text = new wxTextCtrl(panel, wxXmlResource::GetXRCID("response_text"), wxEmptyString);
  auto* ignoreCase = new wxCheckBox(panel, wxXmlResource::GetXRCID("check_ignore_case"), "Ignore case");
  auto* any = new wxCheckBox(panel, wxXmlResource::GetXRCID("check_allow_any_response"), "Any answer");
  frame->Show();
  OVSdkKeybStringResponse r;
  r.SetText("Paris");
  StringInputGUILogic logic{boost::shared_ptr<OVSdkKeybStringSettings>(new OVSdkKeybStringSettings)};
  logic.ConfigureWindowUsingCurrentResponseState(*panel, r);
  EXPECT_EQ(text->GetValue(), "Paris");
  EXPECT_TRUE(ignoreCase->GetValue());
  // Enabling follows update events, which wxWidgets normally sends when idle. No event loop runs
  // here, so each change needs this call before its effect can be checked.
  panel->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  EXPECT_FALSE(any->IsEnabled()) << "a text is given";
  // ChangeValue sends no text event, so the update must look at the content itself.
  text->ChangeValue("");
  panel->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  EXPECT_TRUE(any->IsEnabled());
  any->SetValue(true);
  panel->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  EXPECT_FALSE(text->IsEnabled());
  EXPECT_FALSE(ignoreCase->IsEnabled());
  OVSdkKeybStringResponse back;
  EXPECT_TRUE(logic.ApplyWindowValuesToResponseObject(*panel, back));
  EXPECT_TRUE(back.AcceptsAnyText());
  // The ignore-case box is disabled but still ticked, and its value is read all the same.
  EXPECT_FALSE(back.IsCaseSensitive());
  // Takes off the handler pushed by the configure call before the frame goes.
  panel->PopEventHandler(true);
  frame->Destroy();
}

TEST(EntryBox, BorderTypesAndTheButton) {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "Box", wxDefaultPosition, wxSize(400, 300));
  frame->Show();
  // Border 0 is none, 1 a line below the text and 2 a frame around it.
  struct {
    int border;
    bool button;
    const char* label;
  } cases[] = {{0, false, ""}, {1, true, ""}, {2, true, "Go"}};
  for (const auto& c : cases) {
    auto* box = new StringInputWindow(frame, 11334, wxPoint(10, 10), wxSize(200, 40), wxBORDER_NONE, c.button, c.label,
                                      c.border, false);
    EXPECT_EQ(box->GetName(), "TAVREL_STRING_INPUT_PLUGIN_CONTAINER_WINDOW");
    // The line below is a separate wxStaticLine child, while the frame is a style flag of the text
    // control, so the two are looked up differently.
    bool line = false;
    for (wxWindow* child : box->GetChildren()) line = line || dynamic_cast<wxStaticLine*>(child);
    EXPECT_EQ(line, c.border == 1) << c.border;
    EXPECT_EQ(box->GetTextCtrl()->HasFlag(wxBORDER_SIMPLE), c.border == 2) << c.border;
    ASSERT_EQ(box->GetButton() != nullptr, c.button);
    // An empty label falls back to Submit, and a box without a button reports an empty screen
    // area.
    if (c.button)
      EXPECT_EQ(box->GetButton()->GetLabel(), *c.label ? c.label : "Submit");
    else
      EXPECT_EQ(box->GetButtonScreenArea(), wxRect(0, 0, 0, 0));
    box->SetText("abc");
    EXPECT_EQ(box->GetTheText(), "abc");
    box->Destroy();
  }
  frame->Destroy();
}

}  // namespace
