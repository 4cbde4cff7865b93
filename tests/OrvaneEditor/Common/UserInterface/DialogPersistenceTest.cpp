/*
 * Checks that a dialog's position and client size are written to the global wxConfig when it is
 * hidden or its modal run ends, and read back when a new dialog with the same persistence name is
 * shown. The fixture starts with an empty configuration and persistence switched on, and tests
 * then seed or read the four entries directly. Further tests cover exceptions thrown while a
 * dialog is being shown, and selecting a list item by the pointer stored with it.
 */
#include "GuiTestSupport.h"
#include "OVDialogBase.h"
#include "OrvaneSDK/OVException.h"

#include <gtest/gtest.h>

#include <wx/config.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/log.h>

#include <algorithm>
#include <stdexcept>

namespace {

// The persistence name is the configuration group holding the entries. Position (100, 120) is what
// the tests expect to see when nothing was restored.
class PlaceDialog : public Orvane::OVDialogBase {
 public:
  PlaceDialog() { wxDialog::Create(nullptr, wxID_ANY, "Place", wxPoint(100, 120), wxSize(300, 200)); }
  wxString GetPersistenceName() const override { return "PlaceTestDialog"; }
};

struct Stored {
  // Read leaves its target unchanged when an entry is absent, so -1 marks a value that was not
  // stored.
  long x = -1, y = -1, w = -1, h = -1;
};

Stored ReadStored() {
  Stored s;
  wxConfigBase* c = wxConfigBase::Get();
  c->Read("/PlaceTestDialog/window_x", &s.x);
  c->Read("/PlaceTestDialog/window_y", &s.y);
  c->Read("/PlaceTestDialog/client_width", &s.w);
  c->Read("/PlaceTestDialog/client_height", &s.h);
  return s;
}

class DialogPersistence : public ::testing::Test {
 protected:
  void SetUp() override {
    // The configuration is shared by the whole test program; entries left by an earlier test would
    // move this test's dialog.
    wxConfigBase::Get()->DeleteAll();
    Orvane::wxDialogPersistentPosition::UsePersistence(true);
  }
  // The switch is static, so a test that turned it off must not leave it off for later ones.
  void TearDown() override { Orvane::wxDialogPersistentPosition::UsePersistence(true); }

  // Shows a fresh dialog, lets it settle, and returns it still shown.
  PlaceDialog* ShowFresh() {
    // A new object each time, so a remembered rectangle can come only from the configuration. The
    // caller has to Destroy it.
    auto* d = new PlaceDialog;
    d->Show(true);
    OVTest::PumpFor(60);
    return d;
  }
};

TEST_F(DialogPersistence, HidingSavesRectangleAndNextShowingRestoresIt) {
  PlaceDialog* d = ShowFresh();
  d->SetSize(210, 230, 340, 260);
  OVTest::PumpFor(60);
  // Measured after pumping, since the window manager may place the window a little differently
  // from what was asked.
  const wxRect placed = d->GetRect();
  const wxSize inside = d->GetClientSize();
  d->Show(false);
  const Stored s = ReadStored();
  // The stored values mix two measures: the position is that of the outer frame, the size that of
  // the client area.
  EXPECT_EQ(wxRect(s.x, s.y, s.w, s.h), wxRect(placed.GetPosition(), inside));
  d->Destroy();

  PlaceDialog* again = ShowFresh();
  EXPECT_EQ(again->GetRect(), placed);
  EXPECT_EQ(again->GetClientSize(), inside);
  again->Destroy();
}

TEST_F(DialogPersistence, ModalRunSavesGeometryWhenItEnds) {
  auto* d = new PlaceDialog;
  d->SetSize(150, 160, 320, 210);
  // Queued before ShowModal, which blocks; the modal loop runs it and so ends itself.
  d->CallAfter([d] { d->EndModal(wxID_OK); });
  EXPECT_EQ(d->ShowModal(), wxID_OK);
  EXPECT_EQ(ReadStored().w, d->GetClientSize().x);
  d->Destroy();
}

// A place or size remembered on a larger screen, or partly off it, comes back inside the work area.
TEST_F(DialogPersistence, RememberedRectangleThatDoesNotFitIsBroughtInsideTheWorkArea) {
  const wxRect area = wxGetClientDisplayRect();
  struct Case {
    const char* what;
    long x, y, w, h;
  };
  // In the first case the left edge is 50 pixels short of the right border, so a 300 pixel wide
  // client area would stick out by about 250.
  const Case cases[] = {
      {"off the right edge", area.GetRight() - 50, 10, 300, 200},
      {"above and left of the screen", area.x - 500, area.y - 400, 300, 200},
      {"taller and wider than the screen", area.x + 20, area.y + 30, area.width + 400, area.height + 300},
  };
  wxConfigBase* c = wxConfigBase::Get();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    c->Write("/PlaceTestDialog/window_x", k.x);
    c->Write("/PlaceTestDialog/window_y", k.y);
    c->Write("/PlaceTestDialog/client_width", k.w);
    c->Write("/PlaceTestDialog/client_height", k.h);
    PlaceDialog* d = ShowFresh();
    const wxRect r = d->GetRect();
    EXPECT_TRUE(area.Contains(r)) << r.x << "," << r.y << " " << r.width << "x" << r.height;
    // The client size shrinks only as far as needed. With a work area 1000 wide and a frame 10
    // wider than its client area, a stored 1400 becomes min(1400, 1000 - 10) = 990, while 300
    // stays 300.
    EXPECT_EQ(d->GetClientSize(), wxSize(std::min<long>(k.w, area.width - (r.width - d->GetClientSize().x)),
                                         std::min<long>(k.h, area.height - (r.height - d->GetClientSize().y))));
    d->Destroy();
  }
}

TEST_F(DialogPersistence, GroupMissingAnEntryRestoresNothing) {
  wxConfigBase* c = wxConfigBase::Get();
  c->Write("/PlaceTestDialog/window_x", 400L);
  c->Write("/PlaceTestDialog/window_y", 300L);
  c->Write("/PlaceTestDialog/client_width", 250L);
  // client_height is missing, so even the complete position (400, 300) is ignored: the four
  // entries count as one unit.
  PlaceDialog* d = ShowFresh();
  EXPECT_EQ(d->GetPosition(), wxPoint(100, 120));
  d->Destroy();
}

TEST_F(DialogPersistence, SwitchedOffNothingIsReadOrWritten) {
  wxConfigBase* c = wxConfigBase::Get();
  c->Write("/PlaceTestDialog/window_x", 400L);
  c->Write("/PlaceTestDialog/window_y", 300L);
  c->Write("/PlaceTestDialog/client_width", 250L);
  c->Write("/PlaceTestDialog/client_height", 150L);
  Orvane::wxDialogPersistentPosition::UsePersistence(false);
  PlaceDialog* d = ShowFresh();
  EXPECT_EQ(d->GetPosition(), wxPoint(100, 120));
  d->Move(20, 30);
  d->Show(false);
  // The position check above shows that nothing was read. The dialog then moved to x = 20 before
  // hiding, so a stored 400 shows that nothing was written.
  EXPECT_EQ(ReadStored().x, 400);
  d->Destroy();
}

// Data transfer that fails while the dialog is being shown.
class FailingDialog : public PlaceDialog {
 public:
  explicit FailingDialog(bool sdkError) : m_SdkError(sdkError) {}
  bool TransferDataToWindow() override {
    if (m_SdkError) throw OrvaneSDK::OVException("settings could not be shown");
    throw std::runtime_error("unexpected");
  }

 private:
  bool m_SdkError;
};

// An OVException becomes a false result from Show, while a std::runtime_error is logged and still
// reaches the caller. The log capture has to exist before Show to collect that message.
TEST_F(DialogPersistence, ErrorsWhileShowingAreReportedNotLost) {
  {
    auto* d = new FailingDialog(true);
    EXPECT_FALSE(d->Show(true)) << "an SDK error is shown to the user and the showing fails";
    d->Destroy();
  }
  {
    OVTest::LogCapture log;
    auto* d = new FailingDialog(false);
    EXPECT_THROW(d->Show(true), std::runtime_error);
    bool reported = false;
    for (const wxString& m : log.messages)
      reported = reported || m.Contains("An error occurred.  No further details are available.");
    EXPECT_TRUE(reported);
    d->Destroy();
  }
}

TEST(SelectItemByElement, FindsFirstMatchOrLeavesSelectionAlone) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "list");
  auto* plain = new wxListBox(frame, wxID_ANY);
  plain->Append("a");
  plain->Append("b");
  plain->SetSelection(1);
  // A made-up address with no object behind it: the lookup must compare the pointer without
  // following it.
  const auto* element = reinterpret_cast<const Orvane::OVElement*>(0x1234);
  EXPECT_EQ(Orvane::OVDialogBase::SelectItemByOVElementPtr(*plain, element), -1);
  EXPECT_EQ(plain->GetSelection(), 1);

  auto* withData = new wxListBox(frame, wxID_ANY);
  // Items 1 and 2 carry the same pointer, and the first of them must win. The list box does not
  // delete untyped client data, so invented pointers survive its destruction.
  withData->Append("x", reinterpret_cast<void*>(0x99));
  withData->Append("y", const_cast<Orvane::OVElement*>(element));
  withData->Append("z", const_cast<Orvane::OVElement*>(element));
  withData->SetSelection(0);
  EXPECT_EQ(Orvane::OVDialogBase::SelectItemByOVElementPtr(*withData, element), 1);
  EXPECT_EQ(withData->GetSelection(), 1);
  EXPECT_EQ(Orvane::OVDialogBase::SelectItemByOVElementPtr(*withData, nullptr), -1);
  EXPECT_EQ(withData->GetSelection(), 1);
  frame->Destroy();
}

}  // namespace
