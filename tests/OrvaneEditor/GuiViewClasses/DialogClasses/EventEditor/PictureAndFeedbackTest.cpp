// The event editor with the installed plug-ins: the picture event's page and its settings
// dialog, files kept across type switches, the page's messages for unreadable files, and the
// Feedback page (conditions, order, thresholds, kept actions, Cancel); previews from the page, and
// what a page may ask its host outside a run.
#include "EmbeddedLayouts.h"
#include "EventEditorDriving.h"
#include "EventFeedbackPanel.h"
#include "OVEditEventDlg.h"
#include "OVListCtrlResponses.h"
#include "OVPlugIn.h"
#include "ChoiceDropdownExtendedMenu.h"
#include "RuleRowRHSChoiceBookWithHiddenCtrl.h"
#include "RulesRowsPanels.h"
#include "OVCore/RulesStoredForms.h"
#include "Screenshot.h"
#include "WhenModal.h"
#include "WxTestEnvironment.h"
#include "WxTestScratch.h"

#include <gtest/gtest.h>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include <chrono>
#include <fstream>

#include "OrvaneSDK/Interface_DREForPlugins.h"
#include "OrvaneSDK/OVPresenter.h"
#include "OrvaneSDK/OVSdkEventInstance.h"
#include "OrvaneSDK/OVSdkEventPlugin.h"
#include "OrvaneSDK/OVSdkVisualSettings.h"

WX_TEST_ENVIRONMENT_GUI();

namespace {
using namespace Orvane;
using ovtest::Choose;
using ovtest::Get;
using ovtest::Press;
using ovtest::Tick;
constexpr int kPicture = 300;

wxString WritePng(const wxString& path, int w, int h, guint32 rgba = 0x2060c0ff) {
  GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, w, h);
  gdk_pixbuf_fill(pb, rgba);
  gdk_pixbuf_save(pb, path.utf8_str(), "png", nullptr, nullptr);
  g_object_unref(pb);
  return path;
}

class PictureAndFeedback : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ovtest::LoadInstalledPlugInsForEditor();
    OVEditEventDlg::Register();
  }
  static void TearDownTestSuite() { ovtest::UnloadInstalledPlugIns(); }

  void SetUp() override {
    m_oldLog = wxLog::SetActiveTarget(m_log = new ovtest::CaptureLog);
    OVEditEventDlg::GetMessageBox() = [this](wxWindow*, const wxString& message, long) {
      messages.push_back(message);
      return wxOK;
    };
    OVEventPlugInPage::GetFilePrompt() = [this](wxWindow*, const wxString&, const wxString&, int&, wxString& path) {
      path = chosenFile;
      return !path.empty();
    };
    OVEditEventDlg::m_LastUsedPanelIndex = 0;
    frame = ovtest::NewExperimentFrame(events);
    picture = WritePng(ovtest::ScratchDir() + "/blue.png", 320, 200);
  }
  void TearDown() override {
    frame->Destroy();
    ovtest::PumpFor(30);
    delete wxLog::SetActiveTarget(m_oldLog);
  }

  static void ChooseType(OVEditEventDlg& d, const wxString& name) {
    auto* type = Get<wxChoice>(&d, "ID_MN_EVENT_TYPE");
    Choose(type, type->FindString(name));
  }
  static OrvaneSDK::OVSdkBaseEditorPage* PicturePage(OVEditEventDlg& d) {
    OVEventPlugInPage* host = d.ActivePlugInInfo()->host.get();
    return host ? host->GetPage() : nullptr;
  }
  static const OrvaneSDK::OVSdkBitmapObjectBase* Stored(OVEvent& e) {
    return dynamic_cast<const OrvaneSDK::OVSdkBitmapObjectBase*>(e.GetSdkObject());
  }
  // The thumbnail's middle, as the screen shows it, turns the test picture's blue (within 5 s).
  static bool ThumbnailShowsBlue(wxWindow* dialog) {
    return ovtest::ThumbnailMiddleIs(dialog, [](int r, int, int b) { return r < 80 && b > 150; });
  }
  static wxString Label(wxWindow* dialog, const char* name) {
    auto* label = Get<wxStaticText>(dialog, name);
    return label ? label->GetLabel() : wxString("(none)");
  }
  // The feedback list's rows: the toggle the user's click on a row's box sends.
  static void ToggleRow(EventFeedbackPanel& panel, int row) {
    wxCheckListBox* list = panel.GetConditionList();
    list->Check(unsigned(row), !list->IsChecked(unsigned(row)));
    wxCommandEvent toggle(wxEVT_CHECKLISTBOX, list->GetId());
    toggle.SetInt(row);
    panel.OnClickConditionCheckbox(toggle);
  }
  // "Restart trial" chosen in the first action row of the selected condition, kept at idle time.
  static void PickRestartTrial(EventFeedbackPanel& panel) {
    PanelForActionsRows* rows = panel.GetActionRows();
    ASSERT_FALSE(rows->m_rows.empty());
    RuleComponentRowPanel* row = rows->m_rows[0];
    wxCommandEvent pick(wxEVT_MENU, 15035);
    pick.SetEventObject(row);
    row->GetEventHandler()->ProcessEvent(pick);
    EXPECT_EQ(row->GetLeftHandMenu()->GetTextOfSelectedMenuItem(), "Restart trial");
    ovtest::PumpFor(300);
  }
  // The Feedback page, with the condition's row ticked as the user's click ticks it.
  static EventFeedbackPanel& TickCondition(OVEditEventDlg& d, const wxString& condition) {
    Get<wxNotebook>(&d, "notebook")->SetSelection(3);
    EventFeedbackPanel& panel = *d.GetFeedbackPanel();
    ToggleRow(panel, RowOf(panel, condition));
    return panel;
  }
  static OVActionList StoredActions(const OVFeedback& feedback) {
    OVActionList actions;
    wxString problem;
    EXPECT_EQ(OVActionList::Decode(feedback.m_actionData, actions, problem), RulesBytesStatus::Ok) << problem;
    return actions;
  }
  static int RowOf(EventFeedbackPanel& panel, const wxString& start) {
    wxCheckListBox* list = panel.GetConditionList();
    for (unsigned i = 0; i < list->GetCount(); ++i)
      if (list->GetString(i).StartsWith(start)) return int(i);
    return -1;
  }

  int Run(bool create, const std::function<void(OVEditEventDlg&)>& act) {
    return ovtest::RunEventEditor(frame, x, events, create, false, act);
  }
  OVEvent* AddPictureEvent(const wxString& name) {
    auto* e = new OVEvent(&x);
    e->SetName(name);
    e->SetPlugInID(kPicture);
    x.AddNewElement(e);
    events->AppendWithData(name, static_cast<OVElement*>(e));
    return e;
  }
  // A picture event that lasts `ms` and ends only then.
  OVEvent* TimedPictureEvent(const wxString& name, int ms) {
    OVEvent* e = AddPictureEvent(name);
    e->AcceptEndEventSettings(false, false, false, true);
    e->m_timeLimitMs = ms;
    return e;
  }

  OVExperiment x;
  wxFrame* frame = nullptr;
  OVSimpleListView* events = nullptr;
  ovtest::CaptureLog* m_log = nullptr;
  wxLog* m_oldLog = nullptr;
  std::vector<wxString> messages;
  wxString chosenFile, picture;
};

// A new picture event: the file names the event, the page shows the thumbnail, file and pixel
// size, the settings dialog places and sizes the picture, and reopening shows it all again.
TEST_F(PictureAndFeedback, PicturePageAndSettingsDialogEditTheEvent) {
  chosenFile = picture;
  ASSERT_EQ(Run(true,
                [&](OVEditEventDlg& d) {
                  ChooseType(d, "Picture File");
                  ASSERT_NE(PicturePage(d), nullptr);
                  EXPECT_FALSE(Get<wxWindow>(&d, "ID_BT_EDIT_VISUAL_ATTRIBUTES")->IsEnabled()) << "no picture yet";
                  Press(&d, XRCID("ID_BT_SELECT_FILE"));
                  EXPECT_EQ(d.GetNameField()->GetValue(), "blue");
                  EXPECT_EQ(Label(&d, "st_pixel_dimensions"), "320 x 200");
                  EXPECT_EQ(Label(&d, "st_file_name"), "blue.png");
                  EXPECT_TRUE(Get<wxWindow>(&d, "ID_BT_EDIT_VISUAL_ATTRIBUTES")->IsEnabled());
                  ovtest::SaveScreenshot(&d, "event_editor_picture_page");
                  ovtest::WhenModal<OrvaneSDK::OVSdkVisualObjSettingsDlg>([](OrvaneSDK::OVSdkVisualObjSettingsDlg* s) {
                    EXPECT_EQ(s->GetTitle(), "Picture Settings");
                    auto* tabs = Get<wxNotebook>(s, "settings_notebook");
                    ASSERT_EQ(tabs->GetPageCount(), 4u);
                    const char* shots[] = {"picture_settings_position", "picture_settings_size",
                                           "picture_settings_presentation", "picture_settings_onscreen_area"};
                    for (size_t i = 0; i < tabs->GetPageCount(); ++i) {
                      tabs->SetSelection(i);
                      ovtest::SaveScreenshot(s, shots[i]);
                    }
                    EXPECT_EQ(tabs->GetPageText(3), "On-Screen Response Area");
                    Get<wxSpinCtrl>(s, "position_x")->SetValue(300);
                    Get<wxSpinCtrl>(s, "position_y")->SetValue(-150);
                    Get<wxRadioButton>(s, "size_pixels")->SetValue(true);
                    Get<wxSpinCtrl>(s, "size_pixel_width")->SetValue(160);
                    Get<wxSpinCtrl>(s, "size_pixel_height")->SetValue(100);
                    Get<wxCheckBox>(s, "presentation_option_1")->SetValue(false);  // keep it at the end
                    Press(s, wxID_OK);
                  });
                  Press(&d, XRCID("ID_BT_EDIT_VISUAL_ATTRIBUTES"));
                  Press(&d, wxID_OK);
                }),
            wxID_OK)
      << m_log->all;
  auto* e = x.GetElementAt<OVEvent>(0);
  ASSERT_EQ(e->GetNumberOfUsedStimFiles(), 1u);
  EXPECT_EQ(e->GetStimFile(0)->GetFullPath(), picture);
  const OrvaneSDK::OVSdkBitmapObjectBase* stored = Stored(*e);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->GetStimulusPosition().m_X, 300);
  EXPECT_EQ(stored->GetStimulusPosition().m_Y, -150);
  auto* mutableStored = const_cast<OrvaneSDK::OVSdkBitmapObjectBase*>(stored);
  EXPECT_EQ(mutableStored->GetStimulusSize().m_Mode, OrvaneSDK::OVSdkStimSize::kPixels);
  EXPECT_EQ(mutableStored->GetStimulusSize().m_Width, 160);
  EXPECT_FALSE(stored->GetStimulusPresentation().m_EraseAfter);

  // Reopened: the page shows the file again and the dialog starts from the stored values;
  // Cancel there changes nothing.
  events->SetSelection(0);
  Run(false, [&](OVEditEventDlg& d) {
    EXPECT_EQ(Get<wxChoice>(&d, "ID_MN_EVENT_TYPE")->GetStringSelection(), "Picture File");
    EXPECT_EQ(Label(&d, "st_pixel_dimensions"), "320 x 200");
    ovtest::WhenModal<OrvaneSDK::OVSdkVisualObjSettingsDlg>([](OrvaneSDK::OVSdkVisualObjSettingsDlg* s) {
      EXPECT_EQ(Get<wxSpinCtrl>(s, "position_x")->GetValue(), 300);
      EXPECT_EQ(Get<wxSpinCtrl>(s, "position_y")->GetValue(), -150);
      EXPECT_TRUE(Get<wxRadioButton>(s, "size_pixels")->GetValue());
      EXPECT_EQ(Get<wxSpinCtrl>(s, "size_pixel_height")->GetValue(), 100);
      Get<wxSpinCtrl>(s, "position_x")->SetValue(-20);
      Press(s, wxID_CANCEL);
    });
    Press(&d, XRCID("ID_BT_EDIT_VISUAL_ATTRIBUTES"));
    Press(&d, wxID_OK);
  });
  EXPECT_EQ(Stored(*e)->GetStimulusPosition().m_X, 300);
  EXPECT_FALSE(m_log->Has("Failed to load")) << m_log->all;
}

// The thumbnail draws a copy of its own: when the page's files are loaded again (the old picture
// freed) it still shows the picture, and never reads the freed one. The same file written anew
// and chosen again is drawn anew, though it has the same name and size.
TEST_F(PictureAndFeedback, TheThumbnailKeepsItsOwnCopyOfThePicture) {
  chosenFile = picture;
  Run(true, [&](OVEditEventDlg& d) {
    ChooseType(d, "Picture File");
    Press(&d, XRCID("ID_BT_SELECT_FILE"));
    EXPECT_TRUE(ThumbnailShowsBlue(&d));
    d.ActivePlugInInfo()->host->ForgetInternallyKnownFiles();
    d.ActivePlugInInfo()->host->LoadUsedStimuliFiles();
    EXPECT_TRUE(ThumbnailShowsBlue(&d));
    // The old file is made older: a file system keeping whole seconds could give both one time.
    const wxDateTime earlier = wxDateTime::Now() - wxTimeSpan::Minutes(5);
    ASSERT_TRUE(wxFileName(picture).SetTimes(nullptr, &earlier, nullptr));
    WritePng(picture, 320, 200, 0xd02020ff);
    Press(&d, XRCID("ID_BT_SELECT_FILE"));
    EXPECT_TRUE(ovtest::ThumbnailMiddleIs(&d, [](int r, int, int b) { return r > 150 && b < 80; }));
  });
}

// A saved picture event shows its thumbnail when opened. When its file is deleted after the page
// read it, the page says so in its own words and keeps the file's name and pixel size.
TEST_F(PictureAndFeedback, ASavedPictureShowsItsThumbnailAndAVanishedOneKeepsItsLabels) {
  chosenFile = picture;
  ASSERT_EQ(Run(true,
                [&](OVEditEventDlg& d) {
                  ChooseType(d, "Picture File");
                  Press(&d, XRCID("ID_BT_SELECT_FILE"));
                  Press(&d, wxID_OK);
                }),
            wxID_OK);
  events->SetSelection(0);
  Run(false, [&](OVEditEventDlg& d) {
    EXPECT_TRUE(ThumbnailShowsBlue(&d));
    ASSERT_TRUE(wxRemoveFile(picture));
    m_log->all.clear();
    auto* type = Get<wxChoice>(&d, "ID_MN_EVENT_TYPE");
    ChooseType(d, type->GetString(type->GetString(0) == "Picture File" ? 1 : 0));
    ChooseType(d, "Picture File");
    const wxString missing = "Sorry, there does not appear to be a file at \"" + picture + "\". Please select a new file.";
    size_t told = 0;
    for (size_t at = m_log->all.find(missing); at != wxString::npos; at = m_log->all.find(missing, at + 1)) ++told;
    EXPECT_EQ(told, 1u) << "once for one type switch\n" << m_log->all;
    EXPECT_FALSE(m_log->Has("Unable to load stimulus file")) << m_log->all;
    EXPECT_EQ(Label(&d, "st_file_name"), "blue.png");
    EXPECT_EQ(Label(&d, "st_pixel_dimensions"), "320 x 200");
  });
}

// The list the list editor leaves in the hidden choice (one just created) is the one the event
// takes when its own is not offered; without it the menu's first list is only shown.
TEST_F(PictureAndFeedback, TheOneListInTheHiddenChoiceIsAdopted) {
  std::vector<OVStimList*> lists;
  for (const char* name : {"Older", "Created"}) {
    auto* list = new OVStimList(&x);
    list->SetName(name);
    list->SetListTypeID(kPicture);
    x.AddNewElement(list);
    lists.push_back(list);
  }
  OVEvent* e = AddPictureEvent("Target");
  events->SetSelection(0);
  ASSERT_EQ(Run(false,
                [&](OVEditEventDlg& d) {
                  OVEventPlugInPage* host = d.ActivePlugInInfo()->host.get();
                  ASSERT_NE(host, nullptr);
                  wxChoice* hidden = host->GetFabricatedStimListChoice();  // emptied: no list chosen
                  ASSERT_NE(hidden, nullptr);
                  host->PopulateSelectStimListMenu(int(d.WorkingCopy().GetStimListID()));
                  EXPECT_EQ(d.WorkingCopy().GetStimListID(), 0u) << "nothing to adopt";
                  // What the list editor does with its list window when it creates a list.
                  hidden->Append(lists[1]->GetName(), static_cast<void*>(static_cast<OVElement*>(lists[1])));
                  host->PopulateSelectStimListMenu(int(d.WorkingCopy().GetStimListID()));
                  EXPECT_EQ(d.WorkingCopy().GetStimListID(), lists[1]->GetElementID());
                  Choose(Get<wxChoice>(&d, "ID_MN_USE_LIST_OR_FILE"), 1);
                  EXPECT_EQ(host->GetSelectedStimListID(), int(lists[1]->GetElementID()));
                  Press(&d, wxID_OK);
                }),
            wxID_OK)
      << m_log->all;
  EXPECT_EQ(e->GetStimListID(), lists[1]->GetElementID());
}

// Switching to another type and back keeps the chosen picture until the commit.
TEST_F(PictureAndFeedback, TypeSwitchKeepsThePictureUntilAnotherTypeIsCommitted) {
  auto* e = AddPictureEvent("Target");
  events->SetSelection(0);
  chosenFile = picture;
  Run(false, [&](OVEditEventDlg& d) {
    Press(&d, XRCID("ID_BT_SELECT_FILE"));
    auto* type = Get<wxChoice>(&d, "ID_MN_EVENT_TYPE");
    ChooseType(d, type->GetString(type->GetString(0) == "Picture File" ? 1 : 0));
    ChooseType(d, "Picture File");
    EXPECT_EQ(Label(&d, "st_file_name"), "blue.png");
    EXPECT_EQ(Label(&d, "st_pixel_dimensions"), "320 x 200");
    Press(&d, wxID_OK);
  });
  ASSERT_EQ(e->GetNumberOfUsedStimFiles(), 1u);
  EXPECT_EQ(e->GetStimFile(0)->GetFullPath(), picture);
}

// The page's messages for a picture that cannot be read and for one whose file has gone.
TEST_F(PictureAndFeedback, UnreadableAndVanishedPicturesAreNamedOnThePage) {
  AddPictureEvent("Target");
  events->SetSelection(0);
  const wxString junk = ovtest::ScratchDir() + "/junk.png";
  std::ofstream(junk.utf8_str().data()) << "no picture here";
  Run(false, [&](OVEditEventDlg& d) {
    OrvaneSDK::OVSdkEventInstance* object = d.ActivePlugInInfo()->object;
    OrvaneSDK::OVSdkEventPlugin* plugIn = object->GetOwnerPlugInPtr();
    OrvaneSDK::OVSdkBaseStimFile* file = nullptr;
    EXPECT_NE(plugIn->LoadStimulusFile(junk, file), 0);  // leaves the file with an invalid bitmap
    ASSERT_NE(file, nullptr);
    object->SetStimuliFiles(&file, 1);
    OrvaneSDK::PageData data;
    data.m_pEvent = object;
    m_log->all.clear();
    PicturePage(d)->SetPageValues(data);
    EXPECT_TRUE(m_log->Has("Sorry, Orvane can't open the file at \"" + junk + "\". Please select a new file."))
        << m_log->all;
    EXPECT_EQ(Label(&d, "st_file_name"), "junk.png");
    wxRemoveFile(junk);
    PicturePage(d)->SetPageValues(data);
    EXPECT_TRUE(m_log->Has("Sorry, there does not appear to be a file at \"" + junk + "\". Please select a new file."));
    object->SetStimuliFiles(nullptr, 0);
    plugIn->UnloadStimulusFile(file);
  });
}

// The Feedback page: conditions switched on move to the top in the set's order, the threshold
// is stored as typed, the order can be changed, and nothing of it reaches the experiment on
// Cancel; on OK it does.
TEST_F(PictureAndFeedback, FeedbackConditionsOrderAndThresholds) {
  auto* f = new OVResponse(&x);
  f->SetName("f");
  x.AddNewElement(f);
  auto* e = AddPictureEvent("Target");
  events->SetSelection(0);
  auto edit = [&](OVEditEventDlg& d) {
    auto* notebook = Get<wxNotebook>(&d, "notebook");
    ASSERT_EQ(notebook->GetPageText(3), "Feedback");
    notebook->SetSelection(3);
    EventFeedbackPanel& panel = *d.GetFeedbackPanel();
    EXPECT_EQ(panel.GetConditionList()->GetCount(), 8u);
    EXPECT_EQ(panel.GetConditionList()->GetString(7), "When response is \"f\"");
    EXPECT_EQ(panel.GetStatePage(), 0);
    EXPECT_TRUE(panel.RowsPlayingDead());
    ovtest::SaveScreenshot(&d, "event_editor_feedback_empty");

    ToggleRow(panel, RowOf(panel, "The reaction time is too slow"));
    EXPECT_EQ(panel.GetStatePage(), 1);
    EXPECT_EQ(panel.GetReorderPage(), 0) << "the hint that switched-on conditions move up";
    EXPECT_EQ(panel.GetParameterPage(), 1);
    EXPECT_TRUE(panel.GetConditionList()->IsChecked(0));
    panel.GetTimingText()->SetValue("250");
    EXPECT_EQ(panel.GetConditionList()->GetString(0), "The reaction time is too slow (more than 250 ms)");

    ToggleRow(panel, RowOf(panel, "When response is"));
    EXPECT_EQ(panel.GetReorderPage(), 1);
    EXPECT_EQ(panel.GetConditionList()->GetSelection(), 1);
    wxCommandEvent up;
    panel.OnConditionUp(up);
    EXPECT_EQ(panel.GetConditionList()->GetString(0), "When response is \"f\"");
    EXPECT_EQ(panel.GetConditionList()->GetSelection(), 0);
    panel.GetHideUnusedBox()->SetValue(true);
    wxCommandEvent hide;
    panel.OnClickedHideUnusedBox(hide);
    EXPECT_EQ(panel.GetConditionList()->GetCount(), 2u);
    ovtest::SaveScreenshot(&d, "event_editor_feedback");
  };
  Run(false, [&](OVEditEventDlg& d) {
    edit(d);
    Press(&d, wxID_CANCEL);
  });
  EXPECT_TRUE(e->m_feedbackSet.IsEmpty());
  EXPECT_FALSE(x.IsModified()) << "Cancel drops the feedbacks and marks nothing";

  ASSERT_EQ(Run(false,
                [&](OVEditEventDlg& d) {
                  edit(d);
                  // Each condition's action is chosen (an action without its choice refuses OK).
                  EventFeedbackPanel& panel = *d.GetFeedbackPanel();
                  for (int condition : {OVFeedback::GivenResponse, OVFeedback::ReactionTooSlow}) {
                    ASSERT_TRUE(panel.SelectCondition(condition, condition == OVFeedback::GivenResponse
                                                                     ? int(f->GetElementID())
                                                                     : -1));
                    PickRestartTrial(panel);
                  }
                  Press(&d, wxID_OK);
                }),
            wxID_OK)
      << (messages.empty() ? wxString() : messages[0]);
  ASSERT_EQ(e->m_feedbackSet.GetCount(), 2u);
  EXPECT_EQ(e->m_feedbackSet[0].m_condition, OVFeedback::GivenResponse);
  EXPECT_EQ(e->m_feedbackSet[0].m_responseId, int(f->GetElementID()));
  EXPECT_EQ(e->m_feedbackSet[1].m_condition, OVFeedback::ReactionTooSlow);
  EXPECT_EQ(e->m_feedbackSet[1].m_timeThresholdMs, 250);
  EXPECT_TRUE(x.IsModified());
}

// "The response is not correct" with "Restart trial", chosen in the feedback's action row, is
// stored as the trial-flow restart the run engine acts on.
TEST_F(PictureAndFeedback, AnIncorrectResponseRestartsTheTrialAsChosen) {
  auto* e = AddPictureEvent("Target");
  events->SetSelection(0);
  ASSERT_EQ(Run(false,
                [&](OVEditEventDlg& d) {
                  EventFeedbackPanel& panel = TickCondition(d, "The response is not correct");
                  EXPECT_FALSE(x.IsModified()) << "only OK marks the experiment";
                  PickRestartTrial(panel);
                  ovtest::SaveScreenshot(&d, "event_editor_feedback_restart");
                  Press(&d, wxID_OK);
                }),
            wxID_OK);
  ASSERT_EQ(e->m_feedbackSet.GetCount(), 1u);
  EXPECT_EQ(e->m_feedbackSet[0].m_condition, OVFeedback::ResponseIncorrect);
  const OVActionList actions = StoredActions(e->m_feedbackSet[0]);
  ASSERT_EQ(actions.m_actions.size(), 1u);
  EXPECT_EQ(actions.m_actions[0].m_kind, kActTrialFlow);
  EXPECT_EQ(actions.m_actions[0].m_operation, kTrialFlowRestart);
  EXPECT_TRUE(x.IsModified());
}

// A newly ticked condition shows its first action as "Reset parameter" with no parameter chosen:
// left so, the feedback stores no action (a preset parameter would be reset unasked).
TEST_F(PictureAndFeedback, ANewConditionPresetsNoParameter) {
  auto* score = new OVParameter(&x);
  score->SetName("score");
  x.AddNewElement(score);
  auto* e = AddPictureEvent("Target");
  events->SetSelection(0);
  messages.clear();
  EXPECT_EQ(Run(false,
                [&](OVEditEventDlg& d) {
                  EventFeedbackPanel& panel = TickCondition(d, "The response is correct");
                  ovtest::PumpFor(100);
                  RuleComponentRowPanel* row = panel.GetActionRows()->m_rows[0];
                  EXPECT_EQ(row->GetLeftHandMenu()->GetTextOfSelectedMenuItem(), "Reset parameter");
                  auto* book = row->GetBook();
                  auto* parameter =
                      dynamic_cast<wxChoice*>(book->GetPage(size_t(book->GetSelection()))->FindWindow("rule_rhs_choice1"));
                  ASSERT_TRUE(parameter);
                  EXPECT_EQ(parameter->GetSelection(), wxNOT_FOUND) << parameter->GetStringSelection();
                  EXPECT_FALSE(row->ShowsMissingReference());
                  ovtest::SaveScreenshot(&d, "event_editor_feedback_default_action");
                  Press(&d, wxID_OK);
                }),
            wxID_OK);
  EXPECT_TRUE(messages.empty()) << messages[0];
  ASSERT_EQ(e->m_feedbackSet.GetCount(), 1u);
  EXPECT_TRUE(e->m_feedbackSet[0].m_actionData.empty() || StoredActions(e->m_feedbackSet[0]).m_actions.empty());
}

// Actions this version cannot read stay as they were, and a time-limit condition without a
// time limit shows the warning; the delay notice follows the Input page.
TEST_F(PictureAndFeedback, UnreadableActionsAreKeptAndNoticesFollowTheInput) {
  auto* e = AddPictureEvent("Target");
  e->AcceptEndEventSettings(false, true, false, false);
  const std::vector<uint8_t> newer = {'A', 99, 0, 0, 0, 0xde, 0xad};
  e->m_feedbackSet.AddFeedback(OVFeedback::NoResponseBeforeTimeLimit).m_actionData = newer;
  events->SetSelection(0);
  ASSERT_EQ(Run(false,
                [&](OVEditEventDlg& d) {
                  Get<wxNotebook>(&d, "notebook")->SetSelection(3);
                  EventFeedbackPanel& panel = *d.GetFeedbackPanel();
                  EXPECT_TRUE(panel.SelectedFeedbackIsReadOnly());
                  EXPECT_TRUE(panel.RowsPlayingDead());
                  EXPECT_EQ(panel.GetParameterPage(), 2) << "no time limit set";
                  EXPECT_FALSE(panel.GetDelayedActionsNotice()->IsShown());
                  panel.IfPossibleCommitActionListToSelectedFeedback(0);
                  Get<wxNotebook>(&d, "notebook")->SetSelection(1);
                  Tick(Get<wxCheckBox>(&d, "check_time_limit"), true);
                  Tick(Get<wxCheckBox>(&d, "check_delay_fb_actions"), true);
                  Get<wxNotebook>(&d, "notebook")->SetSelection(3);
                  EXPECT_EQ(panel.GetParameterPage(), 0);
                  EXPECT_TRUE(panel.GetDelayedActionsNotice()->IsShown());
                  Get<wxTextCtrl>(&d, "text_limit_fixed")->ChangeValue("1000");
                  Press(&d, wxID_OK);
                }),
            wxID_OK)
      << m_log->all;
  ASSERT_EQ(e->m_feedbackSet.GetCount(), 1u);
  EXPECT_EQ(e->m_feedbackSet[0].m_actionData, newer);
}

// A real click on a condition's box moves the condition to the top; the highlight, and the
// actions shown, go with it (the toolkit left them on the clicked row, another condition's now),
// and the first condition ticked shows the hint that ticked ones move to the top.
TEST_F(PictureAndFeedback, TheSelectionFollowsTheTickedCondition) {
  AddPictureEvent("Target");
  events->SetSelection(0);
  Run(false, [&](OVEditEventDlg& d) {
    Get<wxNotebook>(&d, "notebook")->SetSelection(3);
    EventFeedbackPanel& panel = *d.GetFeedbackPanel();
    wxCheckListBox* list = panel.GetConditionList();
    ASSERT_TRUE(ovtest::PumpUntil([&] { return list->IsShownOnScreen(); }, 5000));
    ovtest::PumpFor(100);
    const int row = RowOf(panel, "The response is not correct");
    ASSERT_EQ(row, 1);
    // The row's middle, from where the list says the row is; its box is at the row's start.
    int top = -1, bottom = -1;
    for (int y = 0; y < list->GetClientSize().y; ++y)
      if (list->HitTest(wxPoint(40, y)) == row) {
        if (top < 0) top = y;
        bottom = y;
      }
    ASSERT_GE(top, 0);
    wxUIActionSimulator sim;
    sim.MouseMove(list->ClientToScreen(wxPoint(12, (top + bottom) / 2)));
    ovtest::PumpFor(50);
    sim.MouseClick();
    ASSERT_TRUE(ovtest::PumpUntil([&] { return list->IsChecked(0); }, 5000)) << "the click reached no box";
    ovtest::PumpFor(300);
    EXPECT_TRUE(list->GetString(0).StartsWith("The response is not correct")) << list->GetString(0);
    EXPECT_EQ(list->GetSelection(), 0);
    EXPECT_FALSE(panel.RowsPlayingDead()) << "the actions shown are the ticked condition's";
    EXPECT_EQ(panel.GetReorderPage(), 0) << "the first condition ticked shows the hint, not the arrows";
    ovtest::SaveScreenshot(&d, "event_editor_feedback_ticked");
  });
}

// Correct responses per list item, set by clicks on the items: the clicked item alone is selected
// and shows its own kind and ticks, and a click back shows the first item's again.
TEST_F(PictureAndFeedback, AClickedListItemAloneIsSelectedAndShowsItsOwnCorrectResponses) {
  auto* list = new OVStimList(&x);
  list->SetName("Colours");
  list->SetListTypeID(kPicture);
  x.AddNewElement(list);
  for (const char* colour : {"red", "green"}) {
    auto* file = new OVStimFile(&x);
    file->SetName(wxString(colour) + ".png");
    file->Set(ovtest::ScratchDir(), WritePng(ovtest::ScratchDir() + "/" + colour + ".png", 8, 8).AfterLast('/'),
              kPicture);
    x.AddNewElement(file);
    list->AddItem(colour).m_stimFileID = file->GetElementID();
  }
  std::vector<OVResponse*> responses;
  for (const char* key : {"f", "j"}) {
    responses.push_back(new OVResponse(&x));
    responses.back()->SetName(key);
    x.AddNewElement(responses.back());
  }
  AddPictureEvent("Target")->SetStimListID(list->GetElementID());
  events->SetSelection(0);
  Run(false, [&](OVEditEventDlg& d) {
    auto* items = Get<OVSimpleListView>(&d, "listbox_stim_list_items");
    auto* kind = Get<wxChoice>(&d, "choice_correct_response");
    auto* ticks = Get<OVListCtrlResponses>(&d, "checklist_responses");
    ASSERT_EQ(items->GetCount(), 2);
    Get<wxNotebook>(&d, "notebook")->SetSelection(2);
    ASSERT_TRUE(ovtest::PumpUntil([&] { return items->IsShownOnScreen(); }, 5000));
    ovtest::PumpFor(100);
    Choose(kind, ScoreTypeAndChosenResponsesForGUI::ListedResponses);
    ticks->CheckItem(1, true);  // j, for the first item (red)
    const auto selected = [&] {
      wxArrayInt rows;
      items->GetSelections(rows);
      return std::vector<int>(rows.begin(), rows.end());
    };
    const auto click = [&](int row) {
      wxRect r;
      ASSERT_TRUE(items->GetItemRect(row, r));
      wxUIActionSimulator mouse;
      mouse.MouseMove(items->ClientToScreen(wxPoint(r.x + r.width / 2, r.y + r.height / 2)));
      ovtest::PumpFor(50);
      mouse.MouseClick();
      ovtest::PumpUntil([&] { return selected() == std::vector<int>{row}; }, 5000);
      ovtest::PumpFor(100);
    };
    click(1);
    EXPECT_EQ(selected(), std::vector<int>{1});
    EXPECT_EQ(kind->GetSelection(), int(ScoreTypeAndChosenResponsesForGUI::AnyResponse));
    EXPECT_FALSE(ticks->IsChecked(0) || ticks->IsChecked(1));
    click(0);
    EXPECT_EQ(selected(), std::vector<int>{0});
    EXPECT_EQ(kind->GetSelection(), int(ScoreTypeAndChosenResponsesForGUI::ListedResponses));
    EXPECT_FALSE(ticks->IsChecked(0));
    EXPECT_TRUE(ticks->IsChecked(1));
    EXPECT_FALSE(m_log->Has("Experiment data not found")) << m_log->all;
    EXPECT_TRUE(messages.empty());
  });
}

// An action that names no event (none chosen, or one deleted since) refuses OK with a message,
// on the Feedback page with that feedback's row selected; one naming an event passes.
TEST_F(PictureAndFeedback, AFeedbackActionWithoutItsTargetRefusesOk) {
  auto* reward = AddPictureEvent("Reward");
  auto* e = AddPictureEvent("Target");
  e->m_feedbackSet.AddFeedback(OVFeedback::ResponseCorrect);
  const int named = int(reward->GetElementID());
  for (const int target : {-1, 987654, named}) {
    SCOPED_TRACE(target);
    OVActionList actions;
    OrderFormForActionCreation present;
    present.m_kind = kActPresentEvent;
    present.m_targetId = target;
    actions.m_actions.push_back(present);
    e->m_feedbackSet.AddFeedback(OVFeedback::ResponseIncorrect).m_actionData = actions.Encode();
    messages.clear();
    events->SetSelection(1);
    const int result = Run(false, [&](OVEditEventDlg& d) {
      Press(&d, wxID_OK);
      if (target == named) return;
      EXPECT_TRUE(d.IsModal());
      EXPECT_EQ(Get<wxNotebook>(&d, "notebook")->GetSelection(), 3);
      EventFeedbackPanel& panel = *d.GetFeedbackPanel();
      EXPECT_EQ(panel.GetConditionList()->GetSelection(), RowOf(panel, "The response is not correct"));
    });
    EXPECT_EQ(result, target == named ? wxID_OK : wxID_CANCEL);
    ASSERT_EQ(messages.size(), target == named ? 0u : 1u);
    if (target != named) {
      EXPECT_NE(messages[0].Find("needs an event to present"), wxNOT_FOUND) << messages[0];
    }
  }
}

// A saved picture event previews for its whole time limit, twice in a row, and the editor then
// takes OK: the preview leaves the presenter unmarked (it once stayed "previewing" for good, and
// every button answered that a preview was active).
TEST_F(PictureAndFeedback, APreviewLastsTheEventsTimeAndLeavesTheEditorUsable) {
  TimedPictureEvent("Target", 700);
  events->SetSelection(0);
  chosenFile = picture;
  ASSERT_EQ(Run(false,
                [&](OVEditEventDlg& d) {
                  Press(&d, XRCID("ID_BT_SELECT_FILE"));
                  Press(&d, wxID_OK);
                }),
            wxID_OK);
  OrvaneSDK::OVPresenterBase* presenter = OrvaneSDK::OVPresenterBase::GetActivePresenter();
  ASSERT_NE(presenter, nullptr);
  ASSERT_EQ(Run(false,
                [&](OVEditEventDlg& d) {
                  for (int i = 0; i < 2; ++i) {
                    SCOPED_TRACE(i);
                    const auto start = std::chrono::steady_clock::now();
                    EXPECT_TRUE(d.ActivePlugInInfo()->host->ProcessPreviewEvent(false));
                    const double ms =
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
                    // A lower bound only: a busy machine makes the preview longer, never shorter.
                    EXPECT_GE(ms, 700.0) << "the preview ended before the event's time limit";
                    EXPECT_FALSE(presenter->OnlyPreviewingNow());
                  }
                  EXPECT_FALSE(m_log->Has("The preview")) << m_log->all;
                  Press(&d, wxID_OK);
                }),
            wxID_OK)
      << m_log->all;
  EXPECT_FALSE(m_log->Has("Looks like you currently have a preview active")) << m_log->all;
}

// A locked experiment shows the Feedback page disabled.
TEST_F(PictureAndFeedback, LockedExperimentDisablesTheFeedbackPage) {
  AddPictureEvent("Target");
  events->SetSelection(0);
  x.SetLockStateMinimal_forUseInPreview(true);
  Run(false, [&](OVEditEventDlg& d) { EXPECT_FALSE(d.GetFeedbackPanel()->IsEnabled()); });
}

// ---- previews asked for on the picture page by real clicks, watched on the screen. CTest runs
// this program a second time with list previews switched on (TAVREL_BETA_STIMLIST_TESTING), for
// the tests named "ListPreview"; they expect what the environment they get says.

wxString WriteFilledPng(const wxString& path, uint32_t rgba) {
  GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 400, 300);
  gdk_pixbuf_fill(pb, rgba);
  gdk_pixbuf_save(pb, path.utf8_str(), "png", nullptr, nullptr);
  g_object_unref(pb);
  return path;
}

// Red, green and blue test pictures by the letter the watch gives their colour.
char PictureColour(int r, int g, int b) {
  if (r > 200 && g < 60 && b < 60) return 'r';
  if (g > 200 && r < 60 && b < 60) return 'g';
  if (b > 200 && r < 60 && g < 60) return 'b';
  return '\0';
}

unsigned PreviewRelevantElements(OVExperiment& x) {
  unsigned n = 0;
  for (OVElementType t : {OVEventType, OVTrialType, OVBlockType, OVParticipantGroupType, OVStimFileType})
    n += x.GetElementsList(t)->Size();
  return n;
}

// Clicks Preview and waits until the preview it starts has hidden the editor and shown it again
// (the run holds the GUI thread meanwhile, so this usually returns with the click).
bool PreviewByClick(OVEditEventDlg& d, ovtest::ScreenMiddleWatch& watch, size_t colours) {
  watch.WatchHiding(&d);
  ovtest::ClickOn(Get<wxWindow>(&d, "ID_BT_PREVIEW"));
  return ovtest::PumpUntil(
      [&] { return watch.SawHidden() && watch.Seen().size() >= colours && ovtest::MappedOnScreen(&d); }, 30000);
}

// OK or Cancel by a click; true once the editor has ended.
bool CloseByClick(OVEditEventDlg& d, int button) {
  ovtest::ClickOn(d.FindWindow(button));
  return ovtest::PumpUntil([&] { return !d.IsModal(); }, 10000);
}

// A file chosen on the page is what the preview shows, before OK gave it to the event; Cancel
// afterwards leaves the event without it, and the experiment as it was.
TEST_F(PictureAndFeedback, AFileChosenOnThePageIsPreviewedBeforeOk) {
  const wxString red = WriteFilledPng(ovtest::ScratchDir() + "/red.png", 0xff0000ff);
  OVEvent* e = TimedPictureEvent("Shown", 600);
  events->SetSelection(0);
  x.Modify(false);
  const unsigned before = PreviewRelevantElements(x);
  chosenFile = red;
  ASSERT_EQ(Run(false, [&](OVEditEventDlg& d) {
              ovtest::ClickOn(Get<wxWindow>(&d, "ID_BT_SELECT_FILE"));
              ASSERT_TRUE(ovtest::PumpUntil(
                  [&] { return Get<wxStaticText>(&d, "st_file_name")->GetLabel() == "red.png"; }, 10000));
              ASSERT_TRUE(ovtest::PumpUntil([&] { return Get<wxWindow>(&d, "ID_BT_PREVIEW")->IsEnabled(); }, 5000));
              ovtest::ScreenMiddleWatch watch(PictureColour);
              ASSERT_TRUE(PreviewByClick(d, watch, 1)) << "seen: " << watch.Seen() << "\n" << m_log->all;
              EXPECT_EQ(watch.Seen(), "r");
              ASSERT_TRUE(CloseByClick(d, wxID_CANCEL));
            }),
            wxID_CANCEL)
      << m_log->all;
  EXPECT_EQ(e->GetNumberOfUsedStimFiles(), 0u);
  EXPECT_EQ(PreviewRelevantElements(x), before);
  EXPECT_FALSE(x.IsModified());
  EXPECT_FALSE(m_log->Has("The preview")) << m_log->all;
}

// An event fed by a list of three pictures: with the switch on, Preview plays red, green and blue
// in list order and the editor then takes OK; without it, Preview is disabled and a page's request
// is refused. Either way the experiment keeps no preview element.
TEST_F(PictureAndFeedback, ListPreviewPlaysTheItemsOnlyWithTheSwitchOn) {
  const wxString red = WriteFilledPng(ovtest::ScratchDir() + "/red.png", 0xff0000ff);
  const wxString green = WriteFilledPng(ovtest::ScratchDir() + "/green.png", 0x00ff00ff);
  const wxString blue = WriteFilledPng(ovtest::ScratchDir() + "/blue.png", 0x0000ffff);
  auto* list = new OVStimList(&x);
  list->SetName("Colours");
  list->SetListTypeID(kPicture);
  for (const wxString& path : {red, green, blue}) list->AddFileItem(path);
  x.AddNewElement(list);
  OVEvent* e = TimedPictureEvent("Shown", 500);
  e->SetStimListID(list->GetElementID());
  events->SetSelection(0);
  const unsigned before = PreviewRelevantElements(x);
  const bool on = wxGetEnv("TAVREL_BETA_STIMLIST_TESTING", nullptr);
  ASSERT_EQ(Run(false, [&](OVEditEventDlg& d) {
              OVEventPlugInPage* host = d.ActivePlugInInfo()->host.get();
              ASSERT_NE(host, nullptr);
              EXPECT_EQ(host->AreListPreviewsAllowed(), on);
              EXPECT_EQ(host->GetSelectedStimListID(), int(list->GetElementID()));
              EXPECT_EQ(Get<wxWindow>(&d, "ID_BT_PREVIEW")->IsEnabled(), on);
              if (on) {
                ovtest::ScreenMiddleWatch watch(PictureColour);
                ASSERT_TRUE(PreviewByClick(d, watch, 3)) << "seen: " << watch.Seen() << "\n" << m_log->all;
                EXPECT_EQ(watch.Seen(), "rgb");
                EXPECT_FALSE(OrvaneSDK::OVPresenterBase::GetActivePresenter()->OnlyPreviewingNow());
              } else {
                EXPECT_FALSE(host->ProcessPreviewEvent(false));
                EXPECT_FALSE(host->ProcessPreviewEvent(true));
              }
              ASSERT_TRUE(CloseByClick(d, wxID_OK));
            }),
            wxID_OK)
      << m_log->all;
  EXPECT_EQ(PreviewRelevantElements(x), before);
  EXPECT_EQ(e->GetStimListID(), list->GetElementID());
  EXPECT_EQ(list->GetItemCount(), 3u);
  EXPECT_FALSE(m_log->Has("The preview")) << m_log->all;
  EXPECT_FALSE(m_log->Has("Looks like you currently have a preview active")) << m_log->all;
}

// Outside a run a page may ask its host for a parameter's value (what a run starts it at) and for
// a run-time environment that knows the experiment's background colour and is no preview.
TEST_F(PictureAndFeedback, APageGetsParameterValuesAndARunTimeEnvironmentFromItsHost) {
  x.m_backgroundColour = OVColour(10, 20, 30);
  auto* counter = new OVParameter(&x);
  x.AddNewElement(counter);
  OrderFormForParameterCreation record("Score", OVParameter::Counter);
  record.m_initialCounterValue = 42;
  counter->SetOrderForm(record);
  TimedPictureEvent("Shown", 500);
  events->SetSelection(0);
  Run(false, [&](OVEditEventDlg& d) {
    OVEventPlugInPage* host = d.ActivePlugInInfo()->host.get();
    ASSERT_NE(host, nullptr);
    const Tavrel::Var::VarValue* value =
        host->GetVarValueProvider(true)->GetVarValueByID(int(counter->GetElementID()));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetValueAsString(), "42");
    boost::shared_ptr<OrvaneSDK::Interface_DREForPlugins> environment = host->GetDummyDREPointer();
    ASSERT_TRUE(environment);
    EXPECT_EQ(host->GetDummyDREPointer(), environment);
    EXPECT_EQ(environment->GetExperimentBackgroundColour(), wxColour(10, 20, 30));
    EXPECT_FALSE(environment->OnlyPreviewing());
    EXPECT_EQ(environment->GetTextResolver()("Hello", false), "Hello");
  });
}

}  // namespace
