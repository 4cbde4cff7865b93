// Single keys from real (synthetic) key events of the X server: which events become
// responses, the settings that decide it, and the time each key is stamped with.
#include <gtest/gtest.h>

#include "OVSdkKeybSingleKeyInput.h"
#include "OVSdkKeyboardReader.h"
#include "WxTestEnvironment.h"
#include "KeyPressStamps.h"

#include "OrvaneSDK/OVTimer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cmath>
#include <thread>

WX_TEST_ENVIRONMENT_GUI();

using namespace OrvaneSDK;

namespace {
Display* Xtest() {
  static Display* d = XOpenDisplay(nullptr);
  return d;
}

void Key(KeySym sym, bool press) {
  XTestFakeKeyEvent(Xtest(), XKeysymToKeycode(Xtest(), sym), press ? True : False, CurrentTime);
  XFlush(Xtest());
}

void Tap(KeySym sym) {
  Key(sym, true);
  Key(sym, false);
}

void Settle() {
  XSync(Xtest(), False);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

double Now() { return Orvane::OVTimer::GetTimer()->GetElapsedTimeExact(); }
}  // namespace

class KeyboardKeys : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(OVSdkKeyboardReader::Get().IsAvailable());
    auto s = GetSettingsMgr().GetCurrentSettings();
    ASSERT_TRUE(s);
    *s = OVSdkDiscreteKeySettings();
    RunningExperimentNecessities n;
    input.OnStartExperiment(n);
  }
  // Responses found by polling as the host does (a refused key just makes one poll answer
  // false), as (key, type) pairs.
  std::vector<std::pair<wchar_t, int>> Drain() {
    std::vector<std::pair<wchar_t, int>> out;
    for (int poll = 0; poll < 64; ++poll) {
      if (!OVSdkKeybSingleKeyInput::IsKeyboardInputFound(nullptr)) continue;
      int t = 0;
      auto r = input.OnGetCompleteResponse(t, boost::shared_ptr<Interface_DREForPlugins>());
      auto* k = dynamic_cast<OVSdkKeybSingleKeyResp*>(r.get());
      out.push_back({k->GetKey(), int(k->GetRespType())});
    }
    return out;
  }
  OVSdkKeybSingleKeyInput input;
};

// The reader's own thread stamps each key as it arrives, within the millisecond the server
// stamped it with, so the time does not depend on when the host polls, nor on how late the
// reader's thread ran (bench/input prints how close to the key the times lie).
TEST_F(KeyboardKeys, KeyTimeIsWhenTheKeyHappenedNotWhenPolled) {
  ovtest::KeyPressStamps server;
  ASSERT_TRUE(server.Ok());
  const double span = Tavrel::Gfx::ServerStampSpanMs();
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    Settle();
    input.OnFlushInput();
    const double sent = Now();
    Key(XK_a, true);
    XSync(Xtest(), False);
    const double stamped = server.Next();
    ASSERT_GE(stamped, 0) << "the server reported no key press";
    // The host polls late, and keeps polling until the reader has the key.
    const double polled = stamped + 40;
    while (Now() < polled) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!OVSdkKeybSingleKeyInput::IsKeyboardInputFound(nullptr) && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    int t = -1;
    auto r = input.OnGetCompleteResponse(t, boost::shared_ptr<Interface_DREForPlugins>());
    ASSERT_TRUE(r) << "the reader never had the key";
    const double when = r->GetEventTimeExact();
    EXPECT_EQ(t, static_cast<int>(std::floor(when)));
    // Within the millisecond the server stamped (its clock may lag the precise one by up to the
    // stamp's span), never before the key was sent less that lag, never the poll's time.
    EXPECT_GE(when, stamped) << "stamped " << stamped;
    EXPECT_LE(when, stamped + span) << "stamped " << stamped;
    EXPECT_GE(when, sent - 1);
    EXPECT_LT(when, polled);
    Key(XK_a, false);
  }
}

// A key the server sent just before the flush is dropped too, though the reader's thread may
// not have taken it yet.
TEST_F(KeyboardKeys, FlushDropsKeysTheServerHasAlreadySent) {
  Settle();
  for (int i = 0; i < 5; ++i) {
    Tap(XK_c);
    XSync(Xtest(), False);
    input.OnFlushInput();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(Drain().empty()) << i;
  }
}

TEST_F(KeyboardKeys, ReleasesCountOnlyWhenTheSettingsSaySo) {
  Tap(XK_b);
  Settle();
  EXPECT_EQ(Drain(), (std::vector<std::pair<wchar_t, int>>{{L'b', 1}}));
  GetSettingsMgr().GetCurrentSettings()->m_IgnoreReleases = false;
  Tap(XK_b);
  Settle();
  EXPECT_EQ(Drain(), (std::vector<std::pair<wchar_t, int>>{{L'b', 1}, {L'b', 2}}));
}

TEST_F(KeyboardKeys, ControlKeysAreNeverResponsesAndShiftGivesCapitals) {
  for (KeySym s : {XK_Return, XK_KP_Enter, XK_Tab, XK_Escape, XK_BackSpace, XK_Shift_L}) Tap(s);
  Key(XK_Shift_L, true);
  Tap(XK_c);
  Key(XK_Shift_L, false);
  Tap(XK_1);
  Tap(XK_Left);
  Settle();
  EXPECT_EQ(Drain(), (std::vector<std::pair<wchar_t, int>>{{L'C', 1}, {L'1', 1}, {0xF702, 1}}));
}

TEST_F(KeyboardKeys, UndefinedKeysAreDroppedWhenOnlyDefinedOnesCount) {
  GetSettingsMgr().GetCurrentSettings()->m_OnlyDefinedResponses = true;
  Tap(XK_d);
  Settle();
  EXPECT_TRUE(Drain().empty());
  EXPECT_EQ(input.LastResponse().GetKey(), L'd');  // taken, then found undefined
}

TEST_F(KeyboardKeys, CompletionResetsAndFieldsAndConflicts) {
  Tap(XK_e);
  Settle();
  ASSERT_TRUE(OVSdkKeybSingleKeyInput::IsKeyboardInputFound(nullptr));
  int t = 0;
  auto first = input.OnGetCompleteResponse(t, boost::shared_ptr<Interface_DREForPlugins>());
  auto second = input.OnGetCompleteResponse(t, boost::shared_ptr<Interface_DREForPlugins>());
  EXPECT_EQ(dynamic_cast<OVSdkKeybSingleKeyResp*>(first.get())->GetKey(), L'e');
  EXPECT_EQ(dynamic_cast<OVSdkKeybSingleKeyResp*>(second.get())->GetKey(), 0);
  EXPECT_EQ(first->GetInputPlugInID(), 2001);

  GetSettingsMgr().GetCurrentSettings()->m_KeyInData = true;
  EXPECT_EQ(input.GetResponseAdditionalField(*first, 1), "e");
  EXPECT_EQ(input.HasResponseConflicts(2270), 2);
  EXPECT_EQ(input.HasResponseConflicts(2001), 0);
  wxString name;
  input.GetString(kStrDisplayName, name);
  EXPECT_EQ(name, "Keyboard-Single Keys");
  input.GetShortString(name);
  EXPECT_EQ(name, "Keyboard");
}

TEST_F(KeyboardKeys, SettingsManagerIsOnePerPluginAndRefusesOtherTypes) {
  EXPECT_EQ(input.SettingsManager(), &GetSettingsMgr());
  auto a = GetSettingsMgr().CreateSettingsSuite(), b = GetSettingsMgr().CreateSettingsSuite();
  EXPECT_NE(a, b);
  EXPECT_NE(a, boost::shared_ptr<Interface_PlugInSettings>(GetSettingsMgr().GetCurrentSettings()));
  GetSettingsMgr().ApplySettingsSuiteToCurrentPluginState(a);
  EXPECT_EQ(boost::shared_ptr<Interface_PlugInSettings>(GetSettingsMgr().GetCurrentSettings()), a);
  struct Other : Interface_PlugInSettings {
    bool OnLoadFromFile(PlugInSettingsStreamingHelper*) override { return true; }
    bool OnSaveToFile(wxDataOutputStream&) override { return true; }
  };
  GetSettingsMgr().ApplySettingsSuiteToCurrentPluginState(boost::shared_ptr<Interface_PlugInSettings>(new Other));
  // The wrong type never becomes the settings; the input keeps working on defaults.
  EXPECT_TRUE(input.GetConstReferenceToKeypressKeyreleaseSettings().m_IgnoreReleases);
  Tap(XK_f);
  Settle();
  EXPECT_EQ(Drain(), (std::vector<std::pair<wchar_t, int>>{{L'f', 1}}));
}

TEST_F(KeyboardKeys, WaitForReleaseReturnsOnceKeysAreUp) {
  Key(XK_g, true);
  Settle();
  std::thread release([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Display* d = XOpenDisplay(nullptr);
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, XK_g), False, CurrentTime);
    XCloseDisplay(d);
  });
  const double start = Now();
  EXPECT_FALSE(input.WaitForAllKeysToBeReleased(nullptr));
  EXPECT_GE(Now() - start, 30);
  release.join();
}
