// The sound event's settings page in a real window under a test page host: the file's details,
// the Play/Pause preview, and the preview stopping when the page leaves the screen.
#include "OVSdkAudioEditorPage.h"
#include "OVSdkAudioObject.h"
#include "PulseTestServer.h"
#include "SoundPlugIn.h"
#include "SoundTestFiles.h"
#include "SqueezedControls.h"
#include "TestPageHost.h"
#include "WxTestEnvironment.h"

#include <OrvaneSDK/OVSdkStimFile.h>
#include <OrvaneSDK/Tavrel_Pa_Helpers.h>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/evtloop.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include <thread>

using namespace OrvaneSDK;

using ovtest::TestPageHost;

namespace {

void Settle(int ms = 50) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    wxYield();
    wxTheApp->ProcessIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

wxString LabelOf(wxWindow* w, const char* name) {
  wxWindow* found = w->FindWindow(name);
  return found ? found->GetLabel() : wxString("(missing)");
}

void Click(wxWindow* button) {
  wxCommandEvent click(wxEVT_BUTTON, button->GetId());
  click.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(click);
}

void Screenshot(wxWindow* frame, const wxString& name) {
  const wxSize size = frame->GetClientSize();
  wxBitmap shot(size);
  wxMemoryDC mem(shot);
  wxClientDC dc(frame);
  mem.Blit(0, 0, size.x, size.y, &dc, 0, 0);
  mem.SelectObject(wxNullBitmap);
  const wxString path = ovtest::ScratchPath(name);
  shot.SaveFile(path, wxBITMAP_TYPE_PNG);
  std::printf("screenshot: %s\n", static_cast<const char*>(path.utf8_str()));
}

// The page of a sound event of `frames` frames at 44.1 kHz, in a notebook of a shown frame, beside
// another type's page made first under the same parent, as in the event editor, with a button of
// the same name: the sound page must use its own.
struct SoundPageWindow {
  explicit SoundPageWindow(long frames) {
    Tavrel_Pa_Helpers::Destroy_PortAudio();
    LifetimeManagerForStreamingObjects::DeInitStreaming();
    wxInitAllImageHandlers();
    if (plugin.Init() < 0) return;
    const wxString path = ovtest::ScratchPath("page tone.wav");
    if (!ovtest::WriteSoundFile(path.ToStdString(), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, frames, 44100, true)) return;
    if (plugin.LoadStimulusFile(path, file) != 0) return;
    sound.SetStimuliFiles(&file, 1);

    frame = new wxFrame(nullptr, wxID_ANY, "Sound event", wxDefaultPosition, wxSize(520, 420));
    book = new wxNotebook(frame, wxID_ANY);
    other = new wxPanel(book);
    new wxButton(other, XRCID("ID_BT_PREVIEW"), "Test Now", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                 "ID_BT_PREVIEW");
    pagePanel = new wxPanel(book);
    book->AddPage(pagePanel, "Sound");
    book->AddPage(other, "Other");
    // The host's own file button, laid out before the page adds its controls.
    pagePanel->SetSizer(new wxBoxSizer(wxVERTICAL));
    pagePanel->GetSizer()->Add(new wxButton(pagePanel, wxID_ANY, "Sound File..."), 0, wxALL, 5);
    host = std::make_unique<TestPageHost>(pagePanel);
    page.reset(plugin.CreatePropertyPage(host.get()));
    audioPage = dynamic_cast<OVSdkAudioEditorPage*>(page.get());
    if (!audioPage) return;
    data.m_pEvent = &sound;
    page->SetupPage(data);
    page->SetPageValues(data);
    frame->Show();
    Settle(200);
  }
  ~SoundPageWindow() {
    if (page) page->CleanUpPage();
    page.reset();
    if (frame) frame->Destroy();
    Settle(50);
    if (file) plugin.UnloadStimulusFile(file);
    LifetimeManagerForStreamingObjects::DeInitStreaming();
    Tavrel_Pa_Helpers::Destroy_PortAudio();
  }
  bool Ready() const { return audioPage && frame; }

  OVSdkSoundPlugIn plugin;
  OVSdkBaseStimFile* file = nullptr;
  OVSdkAudioObject sound{&plugin};
  wxFrame* frame = nullptr;
  wxNotebook* book = nullptr;
  wxPanel* other = nullptr;
  wxPanel* pagePanel = nullptr;
  std::unique_ptr<TestPageHost> host;
  std::unique_ptr<OVSdkBaseEditorPage> page;
  OVSdkAudioEditorPage* audioPage = nullptr;
  PageData data;
};

// Idle events the program handles while the window is left alone for a second (a real event
// loop, as the editor's).
int IdleEventsInASecond() {
  struct Counter : wxEventFilter {
    int idles = 0;
    int FilterEvent(wxEvent& e) override {
      if (e.GetEventType() == wxEVT_IDLE) ++idles;
      return Event_Skip;
    }
  } counter;
  wxEvtHandler::AddFilter(&counter);
  wxGUIEventLoop loop;
  wxTimer stop;
  stop.Bind(wxEVT_TIMER, [&loop](wxTimerEvent&) { loop.Exit(); });
  stop.StartOnce(1000);
  loop.Run();
  wxEvtHandler::RemoveFilter(&counter);
  return counter.idles;
}

}  // namespace

TEST(SoundPage, ShowsTheFileAndPreviewsIt) {
  ovtest::PulseTestServer server;
  ASSERT_TRUE(server.IsRunning());
  SoundPageWindow w(88200);
  ASSERT_TRUE(w.Ready());
  wxPanel* pagePanel = w.pagePanel;
  wxPanel* other = w.other;
  wxNotebook* book = w.book;
  wxFrame* frame = w.frame;
  OVSdkAudioEditorPage* audioPage = w.audioPage;
  OVSdkAudioObject& sound = w.sound;
  PageData& data = w.data;
  OVSdkSoundPlugIn& plugin = w.plugin;
  auto& page = w.page;

  EXPECT_EQ(ovtest::LayoutFaults(pagePanel), "");
  auto* source = dynamic_cast<wxChoice*>(pagePanel->FindWindow("ID_MN_USE_LIST_OR_FILE"));
  ASSERT_TRUE(source);
  EXPECT_EQ(source->GetCount(), 2u);
  EXPECT_EQ(source->GetString(0), "The Same File Every Time");
  EXPECT_EQ(LabelOf(pagePanel, "st_file_name"), "page tone.wav");
  EXPECT_EQ(LabelOf(pagePanel, "wxID_SAMPLE_RATE"), "44100 Hz");
  EXPECT_EQ(LabelOf(pagePanel, "wxID_BIT_DEPTH"), "16 bits");
  EXPECT_EQ(LabelOf(pagePanel, "wxID_NUM_CHANNELS"), "1");
  EXPECT_EQ(LabelOf(pagePanel, "wxID_LENGTH"), "2000");
  EXPECT_EQ(LabelOf(pagePanel, "st_num_of_samples"), "88200");

  wxWindow* button = pagePanel->FindWindow("ID_BT_PREVIEW");
  ASSERT_TRUE(button);
  EXPECT_EQ(button->GetLabel(), "Play");
  Click(button);
  EXPECT_EQ(button->GetLabel(), "Pause");
  EXPECT_TRUE(audioPage->GetPreviewHandler()->HasPreviewControl());
  Settle(150);
  EXPECT_EQ(button->GetLabel(), "Pause");  // still playing
  Screenshot(frame, "sound_page_playing.png");
  Click(button);
  EXPECT_EQ(button->GetLabel(), "Play");
  EXPECT_EQ(other->FindWindow("ID_BT_PREVIEW")->GetLabel(), "Test Now");

  // Playing while the page leaves the screen: paused and released at the next idle time.
  Click(button);
  EXPECT_EQ(button->GetLabel(), "Pause");
  book->SetSelection(1);
  Settle(100);
  EXPECT_EQ(button->GetLabel(), "Play");
  EXPECT_FALSE(audioPage->GetPreviewHandler()->HasPreviewControl());

  // Settings reach the event; with no file the details are emptied.
  book->SetSelection(0);
  auto* end = dynamic_cast<wxChoice*>(pagePanel->FindWindow("ch_media_end_action"));
  ASSERT_TRUE(end);
  end->SetSelection(OVSdkTimeBasedObjPropPanelBase::kGoOn);
  EXPECT_TRUE(page->GetPageValues(sound));
  EXPECT_EQ(sound.GetMediaEndAction(), 1);
  OVSdkAudioObject empty(&plugin);
  data.m_pEvent = &empty;
  page->SetPageValues(data);
  EXPECT_EQ(LabelOf(pagePanel, "wxID_SAMPLE_RATE"), "");
  EXPECT_EQ(LabelOf(pagePanel, "st_num_of_samples"), "");

  page->CleanUpPage();
  EXPECT_FALSE(audioPage->GetPreviewHandler());
  page.reset();
}

// Play clicked by the pointer: the sound ends by itself, the button says "Play" again although
// nothing else happens, and the page then leaves the program idle (it once relabelled its button
// at every idle event, and each relabelling brought the next: a fifth of a core for good).
TEST(SoundPage, APreviewThatEndedLeavesTheProgramIdle) {
  ovtest::PulseTestServer server;
  ASSERT_TRUE(server.IsRunning());
  SoundPageWindow w(8820);  // 0.2 s
  ASSERT_TRUE(w.Ready());
  wxWindow* button = w.pagePanel->FindWindow("ID_BT_PREVIEW");
  ASSERT_TRUE(button);
  const wxRect r = button->GetScreenRect();
  wxUIActionSimulator sim;
  sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
  Settle(50);
  sim.MouseClick();
  // Only events, no idle time given by the test: the page must notice the end by itself.
  const auto labelled = [button](const char* label) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (button->GetLabel() != label && std::chrono::steady_clock::now() < deadline) {
      wxYield();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return button->GetLabel() == label;
  };
  ASSERT_TRUE(labelled("Pause")) << "the click reached no button";
  EXPECT_TRUE(labelled("Play")) << "the end of the sound was not shown";
  EXPECT_LT(IdleEventsInASecond(), 30);
}
