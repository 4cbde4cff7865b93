#pragma once
// Plug-in settings and the typed settings managers every plug-in with settings compiles in.
#include "OrvaneSDK/OVSdkTypes.h"

#include <boost/pointer_cast.hpp>

namespace OrvaneSDK {

class OVSdkBase;

// A plug-in's dialog changed its settings (the user confirmed it): the host keeps them with the
// open experiment. Without a handler (tests, unattended runs) nothing happens.
typedef boost::function<void(OVSdkBase&)> SettingsChangedHandler;
OV_SDK_API void OVSdkSetSettingsChangedHandler(SettingsChangedHandler handler);
OV_SDK_API void OVSdkSettingsChanged(OVSdkBase& plugin);

// What a settings class reads its stored form from: the stream and the file's format version.
class OV_SDK_API PlugInSettingsStreamingHelper {
 public:
  PlugInSettingsStreamingHelper(wxDataInputStream& stream, int version) : m_Stream(stream), m_Version(version) {}
  wxDataInputStream& GetStream() const { return m_Stream; }
  int GetVersion() const { return m_Version; }

 private:
  wxDataInputStream& m_Stream;
  int m_Version;
};

class OV_SDK_API Interface_PlugInSettings {
 public:
  virtual ~Interface_PlugInSettings() = default;                           // 0, 1
  virtual bool OnLoadFromFile(PlugInSettingsStreamingHelper* helper) = 0;  // 2
  virtual bool OnSaveToFile(wxDataOutputStream& out) = 0;                  // 3
  virtual void OverrideWithPreviewSettings() {}                            // 4
};

class OV_SDK_API Interface_DynamicPluginSettingsManager {
 public:
  virtual ~Interface_DynamicPluginSettingsManager() = default;
  // A fresh settings object of the plug-in's own type, in its default state.
  virtual boost::shared_ptr<Interface_PlugInSettings> CreateSettingsSuite() = 0;
  // Makes the given object the plug-in's current settings.
  virtual void ApplySettingsSuiteToCurrentPluginState(boost::shared_ptr<Interface_PlugInSettings> suite) = 0;
  // The plug-in's current settings, for saving them with the experiment (empty when none).
  virtual boost::shared_ptr<Interface_PlugInSettings> GetCurrentSettingsSuite() const {
    return boost::shared_ptr<Interface_PlugInSettings>();
  }
};

// Holds the plug-in's current settings of type T. Settings of another type are never taken as
// the plug-in's settings: they leave it with none, and readers must check (GetCurrentSettings).
template <class T>
class SettingsManagerWithTypeCheckAssertion : public Interface_DynamicPluginSettingsManager {
 public:
  explicit SettingsManagerWithTypeCheckAssertion(boost::function<void()> onChange = boost::function<void()>())
      : m_OnChange(onChange) {}
  ~SettingsManagerWithTypeCheckAssertion() override = default;

  boost::shared_ptr<Interface_PlugInSettings> CreateSettingsSuite() override = 0;

  void ApplySettingsSuiteToCurrentPluginState(boost::shared_ptr<Interface_PlugInSettings> suite) override {
    m_CurrentSettings = boost::dynamic_pointer_cast<T>(suite);
    if (m_OnChange) m_OnChange();
  }

  boost::shared_ptr<Interface_PlugInSettings> GetCurrentSettingsSuite() const override { return m_CurrentSettings; }

  // The current settings; empty after settings of the wrong type were applied.
  boost::shared_ptr<T> GetCurrentSettings() const { return m_CurrentSettings; }

  boost::shared_ptr<T> m_CurrentSettings;
  boost::function<void()> m_OnChange;
};

template <class T, int id>
class SettingsManagerWithTypeCheckAssertionAndIDNum : public SettingsManagerWithTypeCheckAssertion<T> {
 public:
  SettingsManagerWithTypeCheckAssertionAndIDNum() { this->m_CurrentSettings.reset(new T(id)); }
  boost::shared_ptr<Interface_PlugInSettings> CreateSettingsSuite() override {
    return boost::shared_ptr<Interface_PlugInSettings>(new T(id));
  }
};

template <class T>
class SimpleSettingsManagerWithTypeCheckAssertion : public SettingsManagerWithTypeCheckAssertion<T> {
 public:
  SimpleSettingsManagerWithTypeCheckAssertion() { this->m_CurrentSettings.reset(new T()); }
  explicit SimpleSettingsManagerWithTypeCheckAssertion(boost::function<void()> onChange)
      : SettingsManagerWithTypeCheckAssertion<T>(onChange) {
    this->m_CurrentSettings.reset(new T());
  }
  boost::shared_ptr<Interface_PlugInSettings> CreateSettingsSuite() override {
    return boost::shared_ptr<Interface_PlugInSettings>(new T());
  }
};

}  // namespace OrvaneSDK
