// The typed settings managers every plug-in with settings compiles in.
#include "OrvaneSDK/OVHwPhySerial.h"
#include "OrvaneSDK/OVSdkSettings.h"

#include <gtest/gtest.h>
#include <wx/datstrm.h>

using namespace OrvaneSDK;

namespace {

// Exercises the typed settings managers with small settings types whose load and save steps do
// nothing but succeed. A manager hands out fresh suites, installs the one it is given and then
// runs its change callback, so the tests compare object identity and count callback runs. The
// default value of 1 tells a fresh suite from one that a test has changed. An object of the wrong
// type, or an empty pointer, leaves the manager with no current settings.
struct ColourSettings : Interface_PlugInSettings {
  int value = 1;
  bool OnLoadFromFile(PlugInSettingsStreamingHelper*) override { return true; }
  bool OnSaveToFile(wxDataOutputStream&) override { return true; }
};
struct OtherSettings : ColourSettings {};  // a T of its own for the wrong-type case
// Shares only the interface with OtherSettings, so a cast to that type must fail although both are
// valid settings objects.
struct UnrelatedSettings : Interface_PlugInSettings {
  bool OnLoadFromFile(PlugInSettingsStreamingHelper*) override { return true; }
  bool OnSaveToFile(wxDataOutputStream&) override { return true; }
};

TEST(SettingsManager, FreshSuitesAreDistinctDefaultsAndApplyInstallsExactlyThatObject) {
  int changes = 0;
  // The callback holds changes by reference, so the counter has to be declared before the manager
  // and outlive it.
  SimpleSettingsManagerWithTypeCheckAssertion<ColourSettings> mgr([&] { ++changes; });
  boost::shared_ptr<ColourSettings> original = mgr.GetCurrentSettings();
  ASSERT_TRUE(original);
  // Moves the current object off its default, so that a suite copied from the current settings
  // would show 5 below instead of 1.
  original->value = 5;

  auto s1 = mgr.CreateSettingsSuite(), s2 = mgr.CreateSettingsSuite();
  EXPECT_NE(s1, s2);
  EXPECT_NE(s1, boost::shared_ptr<Interface_PlugInSettings>(original));
  EXPECT_EQ(boost::dynamic_pointer_cast<ColourSettings>(s1)->value, 1);
  // Creating suites must not install one; only an apply changes the current object.
  EXPECT_EQ(mgr.GetCurrentSettings(), original);

  mgr.ApplySettingsSuiteToCurrentPluginState(s1);
  EXPECT_EQ(mgr.GetCurrentSettings(), s1);
  EXPECT_EQ(original->value, 5);  // a reader's copy keeps the old object alive
  EXPECT_EQ(changes, 1);
  // Applying the object that is already current is not skipped as a no-op, so the count goes from
  // 1 to 2.
  mgr.ApplySettingsSuiteToCurrentPluginState(s1);  // the current object again
  EXPECT_EQ(changes, 2);
}

TEST(SettingsManager, WrongTypeOrEmptyLeavesNoSettingsAndStillNotifies) {
  int changes = 0;
  SimpleSettingsManagerWithTypeCheckAssertion<OtherSettings> mgr([&] { ++changes; });
  mgr.ApplySettingsSuiteToCurrentPluginState(boost::shared_ptr<Interface_PlugInSettings>(new UnrelatedSettings));
  EXPECT_FALSE(mgr.GetCurrentSettings());
  mgr.ApplySettingsSuiteToCurrentPluginState(boost::shared_ptr<Interface_PlugInSettings>(new ColourSettings));
  EXPECT_FALSE(mgr.GetCurrentSettings());  // a base of T is not a T
  mgr.ApplySettingsSuiteToCurrentPluginState({});
  EXPECT_FALSE(mgr.GetCurrentSettings());
  // Three applies give three notifications, although each one ended with no settings; building the
  // manager added none.
  EXPECT_EQ(changes, 3);
}

TEST(SettingsManager, IdFormCarriesItsIdAndHasNoCallback) {
  // The second template argument must reach both the settings the manager starts with and each
  // suite it creates later.
  SettingsManagerWithTypeCheckAssertionAndIDNum<OVSdkSerialPortSettings, 1020> mgr;
  EXPECT_EQ(mgr.GetCurrentSettings()->GetSettingsID(), 1020);
  auto fresh = boost::dynamic_pointer_cast<OVSdkSerialPortSettings>(mgr.CreateSettingsSuite());
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->GetSettingsID(), 1020);
  EXPECT_TRUE(mgr.m_OnChange.empty());
}

TEST(SettingsManager, ExceptionFromTheCallbackComesAfterTheInstall) {
  SimpleSettingsManagerWithTypeCheckAssertion<ColourSettings> mgr([] { throw std::runtime_error("cb"); });
  // Creating the suite does not run the callback, so the throw can only come from the apply below.
  auto s = mgr.CreateSettingsSuite();
  EXPECT_THROW(mgr.ApplySettingsSuiteToCurrentPluginState(s), std::runtime_error);
  // The new object stays installed after the throw: the callback runs last and nothing is rolled
  // back.
  EXPECT_EQ(mgr.GetCurrentSettings(), s);
}

}  // namespace
