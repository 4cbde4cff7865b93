// A presenter whose every virtual operation records its slot.
#include "OrvaneSDK/OVPresenter.h"
#include "SlotProbe.h"

namespace OrvaneSDK {

// Lets a caller check that each presenter operation sits at the expected place in the virtual
// table, without drawing anything. Slots 2 to 16 come from the shared macro and 17 to 45 follow
// here, all recorded through ProbeHit in the same variable, so ProbeLastSlot has to be read before
// the next probed call overwrites it. Operations returning an int also answer with their slot,
// while those returning a pointer answer null.
class ProbePresenter : public OVPresenterBase {
 public:
  PROBE_SDK_BASE_SLOTS(9003)
  int GetXAxisOrientation() override { return PROBE_HIT(17); }
  int GetYAxisOrientation() override { return PROBE_HIT(18); }
  bool ManuallyKeepsOffscreenBuffer() const override { return PROBE_HIT(19); }
  // The two CreateBitmap overloads occupy separate entries, 20 for the offscreen bitmap and 21 for
  // the one from a file. Swapping the numbers would still compile, and the probe would then report
  // the wrong overload.
  OVSdkOffscreenBitmap* CreateBitmap(OVSdkStimPosition&, OVSdkStimSize&, bool) override {
    PROBE_HIT(20);
    return nullptr;
  }
  OVSdkBitmapFromFile* CreateBitmap(const wxString&) override {
    PROBE_HIT(21);
    return nullptr;
  }
  // As with CreateBitmap, the parameter type alone selects between slots 22 and 23, here with the
  // file bitmap first.
  void DeleteBitmap(OVSdkBitmapFromFile*) const override { PROBE_HIT(22); }
  void DeleteBitmap(OVSdkOffscreenBitmap*) const override { PROBE_HIT(23); }
  bool IsFileReadable(const wxFileName&) const override { return PROBE_HIT(24); }
  bool ExperimentWindowHasKeyboardFocus() const override { return PROBE_HIT(25); }
  // The width carries the slot and the height stays 0, so a call landing here returns 26 by 0, and
  // the autowrap variant 27 by 0.
  wxSize GetTextSize(const wxString&, const Interface_NonPersistentFont&) override { return wxSize(PROBE_HIT(26), 0); }
  wxSize GetTextSizeConsideringAutowrapChars(const wxString&, const Interface_NonPersistentFont&, wchar_t) override {
    return wxSize(PROBE_HIT(27), 0);
  }
  bool Start(boost::function<void(bool, bool)>, bool, bool) override { return PROBE_HIT(28); }
  void Terminate() override { PROBE_HIT(29); }
  int DrawBitmap(const OVSdkBitmapFromFile*, bool, OVSdkOffscreenBitmap&, const wxRect*) override {
    return PROBE_HIT(30);
  }
  int DrawBitmapIntoExperimentWindow(const OVSdkBitmapBase*, bool, const wxRect*, bool) override {
    return PROBE_HIT(31);
  }
  int DrawBitmapIntoWidget(const OVSdkBitmapBase*, wxDC&, bool, wxWindow*, const wxRect*) override {
    return PROBE_HIT(32);
  }
  int DrawTextOffscreen(const wxString&, const Interface_NonPersistentFont&, const wxRect&, OVSdkOffscreenBitmap&,
                        const wchar_t&) override {
    return PROBE_HIT(33);
  }
  int DrawTextIntoExperimentWindow(const wxString&, const Interface_NonPersistentFont&, const wxRect&, const wchar_t&,
                                   bool, bool, int) override {
    return PROBE_HIT(34);
  }
  void EraseScreen(bool) override { PROBE_HIT(35); }
  void EraseStim(const wxRect&, bool) override { PROBE_HIT(36); }
  void ForceUpdates() override { PROBE_HIT(37); }
  void DrawSolidColoredPatch(const wxRect&, const wxColour&, const wxColour&) override { PROBE_HIT(38); }
  void DrawGrid() override { PROBE_HIT(39); }
  void FillWindowWithExperimentBackgroundColor(wxWindow*, wxDC*) override { PROBE_HIT(40); }
  // The answer is the slot number 41, not an onset time.
  int LastStimOnset() override { return PROBE_HIT(41); }
  void GetPresenterTextExtent(const wxString&, int*, int*, const wxFont*) override { PROBE_HIT(42); }
  bool InitSdkWindow() override { return PROBE_HIT(43); }
  int GetTextHeightForFont(const wxFont*) override { return PROBE_HIT(44); }
  void DrawOneLabeledRectangle(const wxRect&, const wxColour&, const wxString&) override { PROBE_HIT(45); }
};

}  // namespace OrvaneSDK

OV_SDK_DECLARE_PLUGIN(ProbePresenter)
