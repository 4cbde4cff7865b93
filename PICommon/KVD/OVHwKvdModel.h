/*
 * Holds the identity, output command, key map and ignored ports of one KVD model, with defaults
 * that stand until a config file is loaded. The two overridden load methods fill it, and the
 * getters and match tests then read it without changing anything.
 */
#pragma once
// A KVD model as one "KVD *.devconfig" file describes it.
#include "OrvaneSDK/OVHwDevice.h"

namespace OrvaneSDK {

class OV_SDK_API OVHwKvdModel : public OVHwBaseModel {
 public:
  enum { kKvdDevicePlugInID = 3100, kAnyModelID = -2, kKeyMapSize = 9 };

  OVHwKvdModel(unsigned id, const wxString& name);
  ~OVHwKvdModel() override;

  bool LoadConfigFile(wxFileConfig& file, wxString& error) override;
  bool OnLoadAdditionalPortInfo(wxFileConfig& file, const wxString& portGroup, OVHwPort& port) override;

  bool ShouldCheckSerialPort(const wxString& portName) const;
  bool IsConsideredMatchingWithModelId(long long answer) const;
  bool MatchesObjectStateOnModelId(const OVHwKvdModel& other) const;
  static bool InterpretStringAsBoolean(const wxString& text);

  long long GetProductID() const { return m_ProductID; }
  long long GetKvdModelID() const { return m_ModelID; }
  // An index outside 0 to 8 gives -1, the same as an entry the file leaves out.
  short GetKeyMapEntry(int n) const { return n >= 0 && n < kKeyMapSize ? m_KeyMap[n] : short(-1); }
  char GetOutputCommandChar() const { return m_OutputCommand; }
  double GetInterByteDelay() const { return m_InterByteDelay; }
  const std::vector<wxString>& GetIgnoredSerialPorts() const { return m_IgnoredPorts; }

 private:
  long long m_ProductID = -1;
  // Differs from kAnyModelID (-2), so a model whose file names no ID is not a wildcard.
  long long m_ModelID = -1;
  short m_KeyMap[kKeyMapSize];
  std::vector<wxString> m_IgnoredPorts;
  double m_InterByteDelay = 1.5;
  char m_OutputCommand = 'a';
};

}  // namespace OrvaneSDK
