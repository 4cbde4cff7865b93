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

}  // namespace

TEST(SoundPage, ShowsTheFileAndPreviewsIt) {
  Tavrel_Pa_Helpers::Destroy_PortAudio();
  LifetimeManagerForStreamingObjects::DeInitStreaming();
  ovtest::PulseTestServer server;
  ASSERT_TRUE(server.IsRunning());
  wxInitAllImageHandlers();

  OVSdkSoundPlugIn plugin;
  ASSERT_GE(plugin.Init(), 0);
  const wxString path = ovtest::ScratchPath("page tone.wav");
  ASSERT_TRUE(ovtest::WriteSoundFile(path.ToStdString(), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 88200, 44100, true));
  OVSdkBaseStimFile* file = nullptr;
  ASSERT_EQ(plugin.LoadStimulusFile(path, file), 0);
  OVSdkAudioObject sound(&plugin);
  sound.SetStimuliFiles(&file, 1);

  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "Sound event", wxDefaultPosition, wxSize(520, 420));
  wxNotebook* book = new wxNotebook(frame, wxID_ANY);
  // Another type's page made first under the same parent, as in the event editor, with a button
  // of the same name: the sound page must use its own.
  wxPanel* other = new wxPanel(book);
  new wxButton(other, XRCID("ID_BT_PREVIEW"), "Test Now", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
               "ID_BT_PREVIEW");
  wxPanel* pagePanel = new wxPanel(book);
  book->AddPage(pagePanel, "Sound");
  book->AddPage(other, "Other");
  // The host's own file button, laid out before the page adds its controls.
  pagePanel->SetSizer(new wxBoxSizer(wxVERTICAL));
  pagePanel->GetSizer()->Add(new wxButton(pagePanel, wxID_ANY, "Sound File..."), 0, wxALL, 5);
  TestPageHost host(pagePanel);
  std::unique_ptr<OVSdkBaseEditorPage> page(plugin.CreatePropertyPage(&host));
  auto* audioPage = dynamic_cast<OVSdkAudioEditorPage*>(page.get());
  ASSERT_TRUE(audioPage);
  PageData data;
  data.m_pEvent = &sound;
  page->SetupPage(data);
  page->SetPageValues(data);
  frame->Show();
  Settle(200);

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
  frame->Destroy();
  Settle(50);
  plugin.UnloadStimulusFile(file);
  LifetimeManagerForStreamingObjects::DeInitStreaming();
  Tavrel_Pa_Helpers::Destroy_PortAudio();
}
