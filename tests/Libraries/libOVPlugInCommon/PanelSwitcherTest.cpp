// The panel switcher: one child shown at a time, driven by index or by a choice, and created by
// its class name from a layout.
#include "OrvaneSDK/OVPanelSwitcher.h"
#include "WxTestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/fs_mem.h>
#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

namespace {

// Gives one flag per panel in index order, so a comparison also checks that the other panels are
// hidden.
std::vector<bool> Shown(const OVPanelSwitcher& s) {
  std::vector<bool> out;
  for (size_t i = 0; i < s.GetPanelCount(); ++i) out.push_back(s.GetPanel(static_cast<int>(i))->IsShown());
  return out;
}

TEST(PanelSwitcher, ShowsOnePanelByIndexOrChoiceAndSizesToTheLargest) {
  wxFrame frame(nullptr, wxID_ANY, "switcher");
  auto* choice = new wxChoice(&frame, wxID_ANY);
  choice->Append({"a", "b", "c"});
  auto* switcher = new OVPanelSwitcher(&frame);
  const wxSize sizes[] = {{40, 20}, {120, 30}, {60, 90}};
  // No call registers the panels: being children of the switcher is enough, and their order of
  // creation gives their index. Like the other controls here, they are deleted by their wxWidgets
  // parent.
  for (const wxSize& s : sizes) new wxPanel(switcher, wxID_ANY, wxDefaultPosition, s);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(choice);
  sizer->Add(switcher, 1, wxEXPAND);
  frame.SetSizer(sizer);

  // Width and height are taken separately: 120 comes from the second panel and 90 from the third,
  // though no panel measures 120 by 90.
  EXPECT_EQ(switcher->GetBestSize(), wxSize(120, 90)) << "switching never resizes the dialog";
  switcher->SetSelection(1);
  EXPECT_EQ(Shown(*switcher), (std::vector<bool>{false, true, false}));
  frame.SetClientSize(300, 200);
  frame.Layout();
  EXPECT_EQ(switcher->GetPanel(1)->GetSize(), switcher->GetClientSize()) << "the shown panel fills the switcher";

  switcher->SetManagingChoice(choice);
  // In wxWidgets, setting the selection from code sends no event, so the choice event a user would
  // cause is built and processed by hand.
  choice->SetSelection(2);
  wxCommandEvent picked(wxEVT_CHOICE, choice->GetId());
  picked.SetEventObject(choice);
  picked.SetInt(2);
  choice->GetEventHandler()->ProcessEvent(picked);
  EXPECT_EQ(switcher->GetSelection(), 2);
  EXPECT_EQ(Shown(*switcher), (std::vector<bool>{false, false, true}));

  switcher->SetSelection(7);  // out of range: nothing shown, nothing crashes
  EXPECT_EQ(Shown(*switcher), (std::vector<bool>{false, false, false}));

  switcher->SelectPanel(switcher->GetPanel(1));
  EXPECT_EQ(switcher->GetSelection(), 1);
  EXPECT_EQ(Shown(*switcher), (std::vector<bool>{false, true, false}));
  switcher->SelectPanel(&frame);  // not one of its panels
  EXPECT_EQ(Shown(*switcher), (std::vector<bool>{false, false, false}));

  // Room kept for panels still to be made counts with the panels there are.
  switcher->ReserveClientSize(wxSize(100, 150));
  // The reserved size joins the same maximum: the width stays 120 from the panels, and the height
  // becomes 150 from the reservation.
  EXPECT_EQ(switcher->GetBestSize(), wxSize(120, 150));
}

// The subclass attribute makes wxXmlResource create the object through wxWidgets' run-time class
// information, so the class must be registered there under exactly this name.
TEST(PanelSwitcher, LayoutsCreateItByClassName) {
  wxXmlResource::Get()->InitAllHandlers();
  const char* xrc = R"(<?xml version="1.0"?>
<resource version="2.5.3.0" xmlns="http://www.wxwidgets.org/wxxrc">
  <object class="wxPanel" name="outer">
    <object class="wxPanel" name="panel_switcher_main" subclass="OVPanelSwitcher">
      <object class="wxPanel" name="first"/>
      <object class="wxPanel" name="second"/>
    </object>
  </object>
</resource>)";
  // The handler must be in place before Load, which could not resolve a "memory:" name without it.
  // wxFileSystem takes ownership of the handler.
  wxFileSystem::AddHandler(new wxMemoryFSHandler);
  wxMemoryFSHandler::AddFile("switcher.xrc", xrc, strlen(xrc));
  ASSERT_TRUE(wxXmlResource::Get()->Load("memory:switcher.xrc"));
  wxFrame frame(nullptr, wxID_ANY, "layout");
  wxPanel* outer = wxXmlResource::Get()->LoadPanel(&frame, "outer");
  ASSERT_NE(outer, nullptr);
  // A plain wxPanel would make this cast null, so the assertion below shows that the subclass was
  // really used.
  auto* switcher = dynamic_cast<OVPanelSwitcher*>(outer->FindWindow(XRCID("panel_switcher_main")));
  ASSERT_NE(switcher, nullptr);
  // Panels made by the layout are counted just like those made in code.
  EXPECT_EQ(switcher->GetPanelCount(), 2u);
  switcher->SetSelection(0);
  EXPECT_EQ(Shown(*switcher), (std::vector<bool>{true, false}));
}

}  // namespace
