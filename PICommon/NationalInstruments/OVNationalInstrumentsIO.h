#pragma once
// What the National Instruments device asks of its support plug-in ("National Instruments IO
// ..."): tasks, one digital channel per port, and the boards connected to the machine. The
// support plug-ins implement it over a driver library (or simulate boards for tests).
#include "OrvaneSDK/OVSdkBase.h"

namespace OrvaneSDK {

class OVNationalInstrumentsIOTask {
 public:
  virtual ~OVNationalInstrumentsIOTask() = default;
  virtual void SetName(const wxString& name) = 0;
  virtual void Start() = 0;
  virtual void Stop() = 0;
  // 0 when the task can be used.
  virtual int GetStatus() const = 0;
};

class OVNationalInstrumentsIOChannel {
 public:
  enum OVNIIOPortDirection { kInput = 0, kOutput = 1 };
  virtual ~OVNationalInstrumentsIOChannel() = default;
  virtual wxString GetName() const = 0;
  // Negative on error.
  virtual int Configure(int board, int portNumber, int isOutput) = 0;
  virtual int ReadLines(unsigned char* value) = 0;
  // Negative on error.
  virtual int WriteLines(unsigned char value) = 0;
  // The lines as last written; the low 8 bits count.
  virtual int GetWrittenLines() const = 0;
};

class OVNationalInstrumentsIO : public OVSdkBase {
 public:
  virtual OVNationalInstrumentsIOTask* CreateTask() = 0;
  virtual void ReleaseTask(OVNationalInstrumentsIOTask* task) = 0;
  virtual OVNationalInstrumentsIOChannel* CreateDigitalChannel(OVNationalInstrumentsIOTask* task, int board) = 0;
  virtual void ReleaseChannel(OVNationalInstrumentsIOChannel* channel) = 0;
  virtual int GetNumberOfDevices() const = 0;
  virtual void ResetDevices() = 0;
  // False when no device has that index (from 0).
  virtual bool GetDeviceInfo(int index, wxString& deviceName, wxString& productType, short& number) = 0;
  // The board number of a connected board with that model code or name; negative when none.
  virtual int FindDevice(const unsigned short* modelCode, const wxString& modelName) = 0;
  virtual bool SelectDevice(int board) = 0;
};

}  // namespace OrvaneSDK
