// Every plug-in's reader of the settings stored with an experiment refuses a value that names
// none of its choices (a damaged or foreign file) with an error naming the value, and takes what
// it writes itself: the readers in the built modules, as the editor and runs reach them.
#include "LoadedPlugIns.h"
#include "LogCapture.h"
#include "WxTestEnvironment.h"

#include "OrvaneSDK/OVSdkSettings.h"

#include <gtest/gtest.h>
#include <wx/datstrm.h>
#include <wx/mstream.h>

#include <functional>
#include <map>
#include <string>

using namespace OrvaneSDK;

namespace {

::testing::Environment* const g_wx = ::testing::AddGlobalTestEnvironment(new ovtest::WxBaseEnvironment);

std::vector<char> Bytes(const std::function<void(wxDataOutputStream&)>& write) {
  wxMemoryOutputStream mem;
  {
    wxDataOutputStream out(mem);
    write(out);
  }
  std::vector<char> b(mem.GetLength());
  mem.CopyTo(b.data(), b.size());
  return b;
}

bool Load(Interface_PlugInSettings& settings, const std::vector<char>& b, int version) {
  wxMemoryInputStream in(b.data(), b.size());
  wxDataInputStream din(in);
  PlugInSettingsStreamingHelper helper(din, version);
  return settings.OnLoadFromFile(&helper);
}

// The typed-answer input's full stored form with the given border type and Return key action.
std::vector<char> TypedAnswer(wxUint32 border, wxUint32 returnAction) {
  return Bytes([&](wxDataOutputStream& o) {
    for (int flag : {1, 0, 0, 1}) o.Write8(wxUint8(flag));  // the key settings, then a reserved flag
    for (int v : {0, -200, 200, 50, 0}) o.Write32(wxUint32(v));
    o.Write32(border);
    o.Write8(0);
    o.Write8(0);
    o.Write32(wxUint32(-1));
    o.Write32(3);
    for (int flag : {0, 1, 0}) o.Write8(wxUint8(flag));
    o.WriteString("Next >");
    o.Write32(0);
    o.Write32(returnAction);
  });
}

// One National Instruments record (model 2001) with one port direction.
std::vector<char> NiRecord(wxUint8 direction) {
  return Bytes([&](wxDataOutputStream& o) {
    o.Write32(1);
    o.Write8(1);
    o.Write32(2001);
    o.WriteString("PCI-6503");
    o.Write32(1);
    o.Write8(direction);
  });
}

// Serial port settings with the given id and port parameters (then the key settings, the model
// and the pad's extra byte).
std::vector<char> SerialPort(wxUint32 id, int parity, int stopBits, int handshaking) {
  return Bytes([&](wxDataOutputStream& o) {
    o.Write32(id);
    o.WriteString("ttyS0");
    for (int v : {19200, 8, parity, stopBits, handshaking}) o.Write32(wxUint32(v));
    for (int flag : {1, 0, 0}) o.Write8(wxUint8(flag));
    o.Write32(wxUint32(-1));
    o.Write8(0);
  });
}

std::vector<char> KvdConnector(wxUint32 mode) {
  return Bytes([&](wxDataOutputStream& o) {
    for (wxUint32 word : {1u, 1u, 3002u, mode}) o.Write32(word);
  });
}

}  // namespace

TEST(PlugInSettingsReaders, RefuseChoicesNoVersionWroteAndTakeTheirOwn) {
  const wxUint32 kPad = 339922177, kPst = 2230;
  struct Case {
    const char* file;
    std::vector<char> stored;
    const char* error;  // empty: the settings are taken
  } cases[] = {
      {"in-KeyboardText", TypedAnswer(2, 2), ""},
      // Found by the plug-in settings fuzzer: the border type was cast to its enum unchecked.
      {"in-KeyboardText", TypedAnswer(33570912, 0),
       "Unknown border type (33570912) in the typed-answer input settings stored in the experiment; the experiment "
       "file is damaged."},
      {"in-KeyboardText", TypedAnswer(0, 3), "Unknown Return key action (3)"},
      {"dv-NIDaq", NiRecord(0), ""},
      {"dv-NIDaq", NiRecord(2), "Unknown port direction (2) in the National Instruments settings"},
      {"dv-NIDaq", NiRecord(0xFF), "Unknown port direction (-1)"},
      {"in-QPPad", SerialPort(kPad, 2, 2, 1), ""},
      {"in-QPPad", SerialPort(kPad, 3, 0, 0),
       "Unknown parity (3) in the serial port settings stored in the experiment"},
      {"in-PSTBox", SerialPort(kPst, 0, 0, 0), ""},
      {"in-PSTBox", SerialPort(kPst, 0, 7, 0), "Unknown stop-bit setting (7)"},
      {"in-PSTBox", SerialPort(kPst, 0, 0, -1), "Unknown handshaking (-1)"},
      {"dv-KVD", KvdConnector(6), ""},
      {"dv-KVD", KvdConnector(67841), "unknown mode (67841)"},
  };
  ovtest::LoadedPlugIns plugins;
  std::map<std::string, Interface_DynamicPluginSettingsManager*> managers;
  for (const Case& c : cases) {
    Interface_DynamicPluginSettingsManager*& manager = managers[c.file];
    if (!manager) {
      OVSdkBase* plugin = plugins.Load<OVSdkBase>(c.file);
      ASSERT_NE(plugin, nullptr) << c.file;
      plugin->Init();
      manager = plugin->SettingsManager();
      ASSERT_NE(manager, nullptr) << c.file;
      // What the plug-in writes itself reads back.
      auto defaults = manager->CreateSettingsSuite();
      ovtest::LogCapture log;
      EXPECT_TRUE(Load(*manager->CreateSettingsSuite(),
                       Bytes([&](wxDataOutputStream& out) { defaults->OnSaveToFile(out); }), 40))
          << c.file << ": " << log.text;
    }
    ovtest::LogCapture log;
    const bool taken = Load(*manager->CreateSettingsSuite(), c.stored, 36);
    EXPECT_EQ(taken, *c.error == '\0') << c.file << " " << c.error << ": " << log.text;
    if (*c.error)
      EXPECT_EQ(log.Count(c.error), 1u) << c.file << ": " << log.text;
    else
      EXPECT_EQ(log.Count("Unknown"), 0u) << c.file << ": " << log.text;
  }
}
