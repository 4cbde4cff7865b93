// The colour and location value dialogs: OK only for a name no other level has (and, for a
// location, both coordinates), the values transferred on OK and kept on Cancel.
#include "OVEditValueDlgs.h"
#include "OrvaneSDK/OVColorSelector.h"
#include "Screenshot.h"
#include "WxTestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

using namespace Orvane;

WX_TEST_ENVIRONMENT_GUI();

namespace {

wxStringList Names(std::initializer_list<const char*> names) {
  wxStringList list;
  for (const char* n : names) list.Add(wxString(n).wc_str());
  return list;
}

bool OkEnabled(wxDialog* d) {
  d->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  return d->FindWindow(wxID_OK)->IsEnabled();
}

}  // namespace

TEST(ValueDialogs, ColourNameMustBeFreeAndTheColourComesBack) {
  auto* d = new OVEditColorValueDlg(nullptr, Names({"Red", "Green"}));
  d->m_name = "Blue";
  d->SetColor(wxColour(0, 0, 200));
  d->Show();
  d->TransferDataToWindow();
  ovtest::PumpFor(100);
  const struct {
    const char* typed;
    bool ok;
  } cases[] = {{"Blue", true}, {"Red", false}, {"red", true}, {"", false}, {" ", true}, {"Green ", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    d->m_nameField->SetValue(c.typed);
    EXPECT_EQ(OkEnabled(d), c.ok);
  }
  d->m_nameField->SetValue("Navy");
  ovtest::SaveScreenshot(d, "colour-value-dialog");
  ASSERT_TRUE(d->Validate() && d->TransferDataFromWindow());
  EXPECT_EQ(d->m_name, "Navy");
  EXPECT_EQ(d->GetColor(), wxColour(0, 0, 200));
  d->Destroy();
}

TEST(ValueDialogs, LocationNeedsANameAndBothCoordinates) {
  auto* d = new OVEditLocationValueDlg(nullptr, Names({"Left"}));
  d->m_name = "Right";
  d->m_xText = "300";
  d->m_yText = "-20";
  d->Show();
  d->TransferDataToWindow();
  ovtest::PumpFor(100);
  EXPECT_TRUE(OkEnabled(d));
  d->m_xField->SetValue("");
  EXPECT_FALSE(OkEnabled(d));
  d->m_xField->SetValue("300");
  d->m_nameField->SetValue("Left");
  EXPECT_FALSE(OkEnabled(d));
  d->m_nameField->SetValue("Far right");
  // Typing into a coordinate: letters do not get in.
  d->m_yField->Clear();
  ASSERT_TRUE(ovtest::TypeInto(d->m_yField, "-4x5", [&] { return d->m_yField->GetValue().length() >= 3; }));
  EXPECT_EQ(d->m_yField->GetValue(), "-45");
  ovtest::SaveScreenshot(d, "location-value-dialog");
  // Cancel keeps what the caller set; OK takes what was typed.
  EXPECT_EQ(d->m_name, "Right");
  ASSERT_TRUE(d->Validate() && d->TransferDataFromWindow());
  EXPECT_EQ(d->m_name, "Far right");
  EXPECT_EQ(d->m_xText, "300");
  EXPECT_EQ(d->m_yText, "-45");
  d->Destroy();
}
