/*
 * Follows one plug-in configuration panel from creation to loss. Entry 9001 builds its panel in
 * code, 9002 gets one from its resources, and 9101 has neither and yields null. A panel is a child
 * of the frame passed in, so deleting the frame destroys it, and the entry must then forget its
 * pointer and build a new one on request. The plug-in folder has to be set before LocateAll.
 */
#include "OVPlugIn.h"
#include "WxTestEnvironment.h"

#include <OrvaneSDK/OVSdkTypes.h>

#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include <cstdlib>

WX_TEST_ENVIRONMENT_GUI();

using Orvane::OVPlugIn;

TEST(RegistryConfigPanel, MadeOnceByCodeOrFromResourcesAndForgottenWithItsDialog) {
  delete wxLog::SetActiveTarget(new wxLogStderr);  // no message boxes for the broken test files
  setenv("OV_PLUGIN_DIR", REG_PLUGIN_DIR, 1);
  OVPlugIn::LocateAll(nullptr);  // the broken test files are reported; the good ones load
  OVPlugIn* alpha = OVPlugIn::GetPlugInPtrByID_CanReturnNULL_ParticularlyWithFlexibleInput(9001);
  OVPlugIn* beta = OVPlugIn::GetPlugInPtrByID_CanReturnNULL_ParticularlyWithFlexibleInput(9002);
  OVPlugIn* keys = OVPlugIn::GetPlugInPtrByID_CanReturnNULL_ParticularlyWithFlexibleInput(9101);
  ASSERT_TRUE(alpha && beta && keys);

  wxFrame* dialog = new wxFrame(nullptr, wxID_ANY, "settings");
  EXPECT_EQ(alpha->GetConfigPanelNoCreate(), nullptr);
  wxWindow* panel = alpha->GetConfigPanel(dialog);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->GetName(), "alpha_code_panel") << "a plug-in converted to code builds its own";
  EXPECT_EQ(panel->GetParent(), dialog);
  EXPECT_EQ(alpha->GetConfigPanel(dialog), panel) << "created once";
  EXPECT_EQ(alpha->GetConfigPanelNoCreate(), panel);

  ASSERT_NE(beta->GetResources(), nullptr);
  EXPECT_EQ(beta->GetResources(), beta->GetResources());
  wxWindow* fromXrc = beta->GetConfigPanel(dialog);
  ASSERT_NE(fromXrc, nullptr);
  // The search starts at the returned window and goes down through its children, so a hit shows
  // that the resource content was really loaded.
  EXPECT_NE(wxWindow::FindWindowByName("beta_label", fromXrc), nullptr);

  EXPECT_EQ(keys->GetConfigPanel(dialog), nullptr) << "no code panel and no resources";

  // The dialog destroys the panels; the registry must not hand them out afterwards.
  delete dialog;
  EXPECT_EQ(alpha->GetConfigPanelNoCreate(), nullptr);
  // The panels are already destroyed here, so the close call has to cope with having no window
  // left.
  alpha->OnCloseConfigDlg();
  beta->OnCloseConfigDlg();

  wxFrame* again = new wxFrame(nullptr, wxID_ANY, "settings");
  wxWindow* fresh = alpha->GetConfigPanel(again);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->GetParent(), again);
  delete again;
  OVPlugIn::DeleteAllObjects();
}
