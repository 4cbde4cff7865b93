// "National Instruments IO Simulated": a support plug-in whose boards live in memory (see
// OVNISimulatedBoards.h), for tests and for trying the device without hardware.
#include "OVNISimulatedBoards.h"
#include "OVNationalInstrumentsIO.h"

#include <algorithm>

namespace OrvaneSDK {

namespace {

// Does no timing or I/O of its own: each call just leaves a trace in the shared Boards object.
// Until SetName is called the log lines carry an empty name.
class SimTask : public OVNationalInstrumentsIOTask {
 public:
  // The status is copied at creation, so a later change of taskStatus affects only tasks made
  // after it.
  SimTask() : m_Status(nisim::Boards::Get().taskStatus) { ++nisim::Boards::Get().liveTasks; }
  ~SimTask() override {
    --nisim::Boards::Get().liveTasks;
    nisim::Boards::Get().log.push_back("release " + m_Name);
  }
  void SetName(const wxString& name) override {
    m_Name = std::string(name.utf8_str());
    nisim::Boards::Get().taskNames.push_back(m_Name);
  }
  void Start() override { nisim::Boards::Get().log.push_back("start " + m_Name); }
  void Stop() override { nisim::Boards::Get().log.push_back("stop " + m_Name); }
  int GetStatus() const override { return m_Status; }

 private:
  std::string m_Name;
  int m_Status;
};

// Release channels before Boards::Reset, which zeroes the counters; one released afterwards would
// take liveChannels to -1.
class SimChannel : public OVNationalInstrumentsIOChannel {
 public:
  explicit SimChannel(int board) : m_Board(board) { ++nisim::Boards::Get().liveChannels; }
  ~SimChannel() override { --nisim::Boards::Get().liveChannels; }
  wxString GetName() const override {
    return wxString::Format("%s/port%d", Board() ? Board()->deviceName : "?", m_Port);
  }
  int Configure(int board, int portNumber, int isOutput) override {
    // Board and port are kept even when configuring fails, so GetName can still tell which port
    // was meant.
    m_Board = board;
    m_Port = portNumber;
    if (nisim::Boards::Get().failConfigure || !Board()) return -200;
    Board()->directions[portNumber] = isOutput;
    return 0;
  }
  int ReadLines(unsigned char* value) override {
    // A port without a set input reads 0, because the map lookup creates a zero entry. The
    // configured direction is not checked.
    if (!Board() || !value) return -1;
    *value = Board()->inputs[m_Port];
    return 0;
  }
  int WriteLines(unsigned char value) override {
    // A failed write changes neither the board nor the log, and GetWrittenLines keeps the last
    // value that succeeded.
    if (!Board() || nisim::Boards::Get().failWrites) return -201;
    Board()->written[m_Port] = value;
    m_Written = value;
    nisim::Boards::Get().log.push_back("write " + Board()->deviceName + " " + std::to_string(m_Port) + " " +
                                       std::to_string(int(value)));
    return 0;
  }
  int GetWrittenLines() const override { return m_Written; }

 private:
  // Looked up afresh on each call, because the vector may grow or be reset between calls and a
  // kept pointer would dangle. Null when the index is out of range.
  nisim::Board* Board() const {
    auto& b = nisim::Boards::Get().boards;
    return m_Board >= 0 && size_t(m_Board) < b.size() ? &b[size_t(m_Board)] : nullptr;
  }
  int m_Board;
  int m_Port = -1;
  int m_Written = 0;
};

class OVNationalInstrumentsIOSimulated : public OVNationalInstrumentsIO {
 public:
  int GetPlugInID() const override { return 3221; }
  OVNationalInstrumentsIOTask* CreateTask() override { return new SimTask; }
  void ReleaseTask(OVNationalInstrumentsIOTask* task) override { delete task; }
  // The channel is not tied to the task, so releasing the task leaves its channels alive and each
  // needs its own ReleaseChannel.
  OVNationalInstrumentsIOChannel* CreateDigitalChannel(OVNationalInstrumentsIOTask*, int board) override {
    return new SimChannel(board);
  }
  void ReleaseChannel(OVNationalInstrumentsIOChannel* channel) override { delete channel; }
  int GetNumberOfDevices() const override { return int(nisim::Boards::Get().boards.size()); }
  void ResetDevices() override {}
  bool GetDeviceInfo(int index, wxString& name, wxString& product, short& number) override {
    auto& b = nisim::Boards::Get().boards;
    if (index < 0 || size_t(index) >= b.size()) return false;
    name = wxString::FromUTF8(b[size_t(index)].deviceName);
    product = wxString::FromUTF8(b[size_t(index)].product);
    number = short(index);
    return true;
  }
  // The first board that matches by code or name wins. With the two starting boards, code 0x718A
  // gives 1. A null or zero code and an empty name are ignored, so a board without a product name
  // is not matched by an empty one.
  int FindDevice(const unsigned short* code, const wxString& modelName) override {
    auto& b = nisim::Boards::Get().boards;
    const std::string name(modelName.utf8_str());
    for (size_t i = 0; i < b.size(); ++i)
      if ((code && *code && b[i].modelCode == *code) || (!name.empty() && b[i].product == name)) return int(i);
    return -1;
  }
  bool SelectDevice(int board) override { return board >= 0 && board < GetNumberOfDevices(); }
};

}  // namespace

}  // namespace OrvaneSDK

OV_SDK_DECLARE_PLUGIN(OrvaneSDK::OVNationalInstrumentsIOSimulated)
