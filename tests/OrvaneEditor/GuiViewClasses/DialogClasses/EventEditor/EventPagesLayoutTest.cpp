// Every event type's page inside the real event editor with every installed plug-in loaded, as a
// user meets it on the screen the test got (the test runs at 1280 x 1024 and at 1920 x 1080):
// each shown control of the page lies whole inside what can be seen, is not drawn over another
// and gets at least its minimum size. A screenshot of each page is kept for looking at.
#include "EventEditorDriving.h"
#include "EventSettingsPanelSizes.h"
#include "OVListCtrlCheckableSimple.h"
#include "OVParticipantInputDlg.h"
#include "ScreenSize.h"
#include "Screenshot.h"
#include "WxTestEnvironment.h"
#include "WxTestScratch.h"

#include <gtest/gtest.h>

#include <wx/bookctrl.h>
#include <wx/choice.h>
#include <wx/display.h>
#include <wx/fileconf.h>
#include <wx/memconf.h>
#include <wx/notebook.h>

#include <map>
#include <vector>

#include "OrvaneSDK/OVPanelSwitcher.h"

WX_TEST_ENVIRONMENT_GUI();

namespace {
using namespace Orvane;

class EventPagesLayout : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ovtest::LoadInstalledPlugInsForEditor(); }
  static void TearDownTestSuite() { ovtest::UnloadInstalledPlugIns(); }
  void SetUp() override {
    OVEditEventDlg::m_LastUsedPanelIndex = 0;
    frame = ovtest::NewExperimentFrame(events);
  }
  void TearDown() override {
    frame->Destroy();
    ovtest::PumpFor(30);
  }

  // The notebook page that holds the type's settings panel.
  static wxWindow* StimulusTab(OVPanelSwitcher* switcher) {
    wxWindow* page = switcher;
    while (page && page->GetParent() && !wxDynamicCast(page->GetParent(), wxBookCtrlBase)) page = page->GetParent();
    return page;
  }

  // Waits (up to 5 s) until no window under `top` moves or resizes between two rounds of events:
  // layouts deferred to idle time have run.
  static bool LayoutSettles(wxWindow* top) {
    auto rects = [top] {
      std::vector<wxRect> all;
      auto visit = [&](auto& self, wxWindow* w) -> void {
        all.push_back(w->IsShownOnScreen() ? w->GetScreenRect() : wxRect());
        for (wxWindow* c : w->GetChildren()) self(self, c);
      };
      visit(visit, top);
      return all;
    };
    std::vector<wxRect> before = rects();
    return ovtest::PumpUntil(
        [&] {
          ovtest::PumpFor(10);
          std::vector<wxRect> now = rects();
          const bool same = now == before;
          before = std::move(now);
          return same;
        },
        5000);
  }

  void AddPictureEvent() {
    auto* picture = new OVEvent(&x);
    picture->SetName("Target");
    picture->SetPlugInID(300);
    x.AddNewElement(picture);
    events->AppendWithData("Target", static_cast<OVElement*>(picture));
    events->SetSelection(0);
  }

  OVExperiment x;
  wxFrame* frame = nullptr;
  OVSimpleListView* events = nullptr;
};

// The editor's first opening in the program, on a picture event: every tab clicked in turn and
// the type switched keep the dialog's size and place, and the page shown is whole (first in this
// program, while no page's size is known yet).
TEST_F(EventPagesLayout, TabsAndTypeSwitchesKeepTheEditorsSizeAndPlace) {
  const ovtest::ScreenSize screen = ovtest::TestScreen();
  const wxString size = wxString::Format("%dx%d", screen.width, screen.height);
  AddPictureEvent();
  std::map<wxString, std::string> faults;
  ovtest::RunEventEditor(frame, x, events, false, false, [&](OVEditEventDlg& d) {
    ASSERT_TRUE(ovtest::PumpUntil([&] { return d.IsShownOnScreen(); }, 5000));
    EXPECT_TRUE(LayoutSettles(&d));
    const auto where = [&d] {
      const wxRect r = d.GetScreenRect();
      return wxString::Format("%dx%d at (%d,%d)", r.width, r.height, r.x, r.y).ToStdString();
    };
    const std::string opened = where();
    auto* book = ovtest::Get<wxNotebook>(&d, "notebook");
    auto* type = ovtest::Get<wxChoice>(&d, "ID_MN_EVENT_TYPE");
    ASSERT_TRUE(book && type);
    faults["opened"] = ovtest::LayoutFaults(book->GetPage(0));
    const auto look = [&](const wxString& what, wxWindow* page) {
      EXPECT_TRUE(ovtest::PumpUntil([&] { return page->IsShownOnScreen(); }, 5000)) << what;
      EXPECT_TRUE(LayoutSettles(&d)) << what;
      EXPECT_EQ(where(), opened) << what << " at " << size;
      faults[what] = ovtest::LayoutFaults(page);
    };
    for (const size_t tab : std::vector<size_t>{1, 2, 3, 4, 0}) {
      if (tab >= book->GetPageCount()) continue;
      const wxString name = "tab " + book->GetPageText(tab);
      EXPECT_TRUE(ovtest::ClickTab(book, book->GetPage(tab))) << name;
      look(name, book->GetPage(tab));
    }
    const int pictureRow = type->GetSelection();
    for (int row : {pictureRow == 0 ? 1 : 0, pictureRow}) {
      ovtest::Choose(type, row);
      look("type " + type->GetString(unsigned(row)), book->GetPage(0));
    }
  });
  for (const auto& [name, found] : faults) EXPECT_EQ(found, "") << name << " at " << size;
}

// In a first session the editor makes every type's panel once to learn its size, but RSVP, a
// further kind of the self-paced reading plug-in, takes the size of that plug-in's panel: its own
// panel is made when it is chosen and measures that size, and the editor keeps its size.
TEST_F(EventPagesLayout, AFurtherKindOfAPlugInsEventsTakesItsPanelSizeInAFirstSession) {
  wxConfigBase* user = wxConfigBase::Set(new wxMemoryConfig);
  EventSettingsPanelSizes::ForgetThisRun();
  AddPictureEvent();
  ovtest::RunEventEditor(frame, x, events, false, false, [&](OVEditEventDlg& d) {
    ASSERT_TRUE(ovtest::PumpUntil([&] { return d.IsShownOnScreen(); }, 5000));
    auto* switcher = ovtest::Get<OVPanelSwitcher>(&d, "panel_plugins");
    auto* type = ovtest::Get<wxChoice>(&d, "ID_MN_EVENT_TYPE");
    ASSERT_TRUE(switcher && type);
    const int rsvp = type->FindString("RSVP");
    ASSERT_NE(rsvp, wxNOT_FOUND);
    wxString kept;
    ASSERT_TRUE(wxConfigBase::Get()->Read("/EventEditorPanelSizes/341", &kept));
    const size_t made = switcher->GetPanelCount();
    const wxSize opened = d.GetSize();
    ovtest::Choose(type, rsvp);
    EXPECT_EQ(switcher->GetPanelCount(), made + 1);
    // The panel made measured what was kept for it.
    wxString measured;
    EXPECT_TRUE(wxConfigBase::Get()->Read("/EventEditorPanelSizes/341", &measured));
    EXPECT_EQ(measured, kept);
    EXPECT_TRUE(LayoutSettles(&d));
    EXPECT_EQ(d.GetSize(), opened);
  });
  delete wxConfigBase::Set(user);
  EventSettingsPanelSizes::ForgetThisRun();
}

// Events of every type opened one after another, twice over, each time on another tab, with the
// editor's place and size remembered between openings as the program does: the editor opens at the
// same size and place each time, inside the screen, whatever was opened before it.
TEST_F(EventPagesLayout, EventsOfEveryTypeOpenedInTurnKeepTheEditorsSizeAndPlace) {
  const ovtest::ScreenSize screen = ovtest::TestScreen();
  const wxString size = wxString::Format("%dx%d", screen.width, screen.height);
  std::vector<OVPlugIn*> plugIns;
  OVPlugIn::GetPlugInsList_SkippingObsoleteDLLs(plugIns, 1);
  for (OVPlugIn* plugIn : plugIns) {
    auto* e = new OVEvent(&x);
    e->SetName(plugIn->GetName());
    e->SetPlugInID(plugIn->GetPlugInID());
    x.AddNewElement(e);
    events->AppendWithData(e->GetName(), static_cast<OVElement*>(e));
  }
  ASSERT_GE(events->GetItemCount(), 5);
  // What a lab's experiment holds beside its events: many responses and tag sets, long names.
  for (int i = 0; i < 40; ++i) {
    auto* r = new OVResponse(&x);
    r->SetName(wxString::Format("Response %d of the participant's right hand, middle finger", i));
    x.AddNewElement(r);
  }
  for (int i = 0; i < 8; ++i) {
    auto* tags = new OVTagSet(&x);
    tags->SetName(wxString::Format("Condition set %d with a long descriptive name", i));
    tags->SetContext(OVTagSet::ContextEventsAndStimLists);
    x.AddNewElement(tags);
    for (int t = 0; t < 6; ++t) tags->AddTag(wxString::Format("level %d of a long condition name", t), -1);
  }
  // The program's remembered places, in a file of this test's own (undone below).
  const wxString settings = ovtest::ScratchDir() + "/editor-places.ini";
  wxConfigBase* before = wxConfigBase::Set(
      new wxFileConfig("t", "t", settings, wxString(), wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_RELATIVE_PATH));
  wxDialogPersistentPosition::UsePersistence(true);
  const auto where = [](wxWindow& d) {
    const wxRect r = d.GetScreenRect();
    return wxString::Format("%dx%d at (%d,%d)", r.width, r.height, r.x, r.y).ToStdString();
  };
  std::string first;
  const wxRect area = wxDisplay(0u).GetClientArea();
  for (int opening = 0; opening < 2 * events->GetItemCount(); ++opening) {
    const int row = opening % events->GetItemCount();
    events->SetSelection(row);
    const std::string what = "opening " + std::to_string(opening + 1) + ", " + events->GetItemText(row).ToStdString();
    ovtest::RunEventEditor(frame, x, events, false, false, [&](OVEditEventDlg& d) {
      ASSERT_TRUE(ovtest::PumpUntil([&] { return d.IsShownOnScreen(); }, 5000)) << what;
      EXPECT_TRUE(LayoutSettles(&d)) << what;
      if (first.empty()) first = where(d);
      EXPECT_EQ(where(d), first) << what << " at " << size;
      EXPECT_TRUE(area.Contains(d.GetScreenRect())) << what << ": " << where(d) << " at " << size;
      // The next opening starts on another tab (the editor opens on the tab used last).
      auto* book = ovtest::Get<wxNotebook>(&d, "notebook");
      ASSERT_TRUE(book);
      const size_t tab = size_t(opening + 1) % book->GetPageCount();
      EXPECT_TRUE(ovtest::ClickTab(book, book->GetPage(tab))) << what;
      EXPECT_TRUE(LayoutSettles(&d)) << what;
      EXPECT_EQ(where(d), first) << what << ", tab " << book->GetPageText(tab) << " at " << size;
    });
  }
  wxDialogPersistentPosition::UsePersistence(false);
  delete wxConfigBase::Set(before);
  wxRemoveFile(settings);
}

TEST_F(EventPagesLayout, EveryTypesPageIsWholeAndUncoveredInTheEditor) {
  const ovtest::ScreenSize screen = ovtest::TestScreen();
  const wxString size = wxString::Format("%dx%d", screen.width, screen.height);
  std::map<wxString, std::string> faults;
  unsigned types = 0;
  ovtest::RunEventEditor(frame, x, events, true, false, [&](OVEditEventDlg& d) {
    auto* type = ovtest::Get<wxChoice>(&d, "ID_MN_EVENT_TYPE");
    auto* switcher = ovtest::Get<OVPanelSwitcher>(&d, "panel_plugins");
    ASSERT_TRUE(type && switcher);
    types = type->GetCount();
    for (unsigned row = 0; row < type->GetCount(); ++row) {
      const wxString name = type->GetString(row);
      ovtest::Choose(type, int(row));
      wxWindow* panel = d.ActivePlugInInfo()->panel;
      ASSERT_TRUE(panel) << name;
      // Shown and fitted to the switcher, and every deferred layout done.
      EXPECT_TRUE(ovtest::PumpUntil(
          [&] { return panel->IsShownOnScreen() && panel->GetSize() == switcher->GetClientSize(); }, 5000))
          << name;
      EXPECT_TRUE(LayoutSettles(&d)) << name;
      faults[name] = ovtest::LayoutFaults(StimulusTab(switcher));
      if (wxWindow* file = panel->FindWindow(12809)) {  // the editor's own file button
        EXPECT_FALSE(file->GetLabel().Contains("File File")) << file->GetLabel();
      }
      wxString file = name;
      file.Replace(" ", "_");
      file.Replace("/", "_");
      ovtest::SaveScreenshot(&d, "event_page_" + file + "_" + size);
    }
    // The editor's other tabs, with the last type chosen.
    auto* book = wxDynamicCast(StimulusTab(switcher)->GetParent(), wxBookCtrlBase);
    ASSERT_TRUE(book);
    for (size_t tab = 1; tab < book->GetPageCount(); ++tab) {
      const wxString name = book->GetPageText(tab);
      book->SetSelection(tab);
      wxWindow* page = book->GetPage(tab);
      EXPECT_TRUE(ovtest::PumpUntil([&] { return page->IsShownOnScreen(); }, 5000)) << name;
      EXPECT_TRUE(LayoutSettles(&d)) << name;
      faults["tab " + name] = ovtest::LayoutFaults(page);
      wxString file = name;
      file.Replace(" ", "_");
      ovtest::SaveScreenshot(&d, "event_tab_" + file + "_" + size);
    }
  });
  // The shipped event plug-ins: picture, sound, digital output, serial output, self-paced reading.
  EXPECT_GE(types, 5u);
  for (const auto& [name, found] : faults) EXPECT_EQ(found, "") << name << " at " << size;
}

// "Participant Input", where the event's responses come from, lists every installed input by
// its whole name ("QP-x60 Series Response Pad" is the longest).
TEST_F(EventPagesLayout, ParticipantInputNamesEveryInstalledInputWhole) {
  auto* dialog = new OVParticipantInputDlg(frame, &x);
  dialog->Show();
  ASSERT_TRUE(ovtest::PumpUntil([&] { return dialog->IsShownOnScreen(); }, 5000));
  EXPECT_TRUE(LayoutSettles(dialog));
  EXPECT_GE(dialog->GetDevicesList()->GetItemCount(), 5);
  EXPECT_EQ(ovtest::CutTexts(dialog->GetDevicesList()), "");
  dialog->Destroy();
}

// Each installed input ticked on its own in "Participant Input": its settings page with its
// responses is whole and uncovered, and a screenshot of each is kept.
TEST_F(EventPagesLayout, EveryInputsPageIsWholeAndUncoveredInParticipantInput) {
  const ovtest::ScreenSize screen = ovtest::TestScreen();
  const wxString size = wxString::Format("%dx%d", screen.width, screen.height);
  auto* dialog = new OVParticipantInputDlg(frame, &x);
  dialog->Show();
  ASSERT_TRUE(ovtest::PumpUntil([&] { return dialog->IsShownOnScreen(); }, 5000));
  std::map<wxString, std::string> faults;
  const auto& plugIns = dialog->GetInputPlugIns();
  for (size_t row = 0; row < plugIns.size(); ++row) {
    const wxString name = plugIns[row]->GetName();
    ASSERT_TRUE(dialog->OnCheckedChanged(int(row), true)) << name;
    dialog->GetDevicesList()->Check(long(row), true);
    wxWindow* page = dialog->GetSettingsSwitcher()->GetPanel(int(row));
    ASSERT_TRUE(page) << name;
    EXPECT_TRUE(ovtest::PumpUntil([&] { return page->IsShownOnScreen(); }, 5000)) << name;
    EXPECT_TRUE(LayoutSettles(dialog)) << name;
    faults[name] = ovtest::LayoutFaults(dialog);
    wxString file = name;
    file.Replace(" ", "_");
    file.Replace("/", "_");
    ovtest::SaveScreenshot(dialog, "input_page_" + file + "_" + size);
    // Unticked again, so that the next input is the only one (two would be asked about).
    ASSERT_TRUE(dialog->OnCheckedChanged(int(row), false)) << name;
    dialog->GetDevicesList()->Check(long(row), false);
  }
  // Keyboard, typed strings, the QP-x60 pad, the PST box and the serial mouse.
  EXPECT_GE(plugIns.size(), 5u);
  for (const auto& [name, found] : faults) EXPECT_EQ(found, "") << name << " at " << size;
  dialog->Destroy();
}

}  // namespace
