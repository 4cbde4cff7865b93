// "National Instruments IO Comedi": the support plug-in over Comedi (comedilib), for boards the
// kernel's Comedi drivers serve. Boards are /dev/comedi0 to /dev/comedi15, or the one device
// $OV_COMEDI_DEVICE names; port p is channels 8p to 8p+7 of the board's first digital subdevice.
#include "OVNationalInstrumentsIO.h"

#include <comedilib.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <vector>

namespace OrvaneSDK {

namespace {

// An opened board and the subdevice its digital lines are on. It has no destructor that closes the
// device, since the struct is copied into the list; FindBoards closes the handles itself.
struct ComediBoard {
  wxString path;
  comedi_t* device = nullptr;
  int subdevice = -1;
  bool outputOnly = false;
};

std::vector<ComediBoard>& Boards() {
  static std::vector<ComediBoard> boards;
  return boards;
}

// Closes the known boards and looks for them afresh. Afterwards pointers from Board() are stale
// and an index may mean another board.
void FindBoards() {
  for (ComediBoard& b : Boards()) comedi_close(b.device);
  Boards().clear();
  std::vector<wxString> paths;
  wxString named;
  if (wxGetEnv("OV_COMEDI_DEVICE", &named) && !named.empty())
    paths.push_back(named);
  else
    for (int i = 0; i < 16; ++i) paths.push_back(wxString::Format("/dev/comedi%d", i));
  for (const wxString& p : paths) {
    // Absent nodes are skipped, so an index is not the number in the device name: with only
    // comedi1 and comedi3 usable, index 0 is /dev/comedi1.
    if (!wxFileName::Exists(p)) continue;
    comedi_t* d = comedi_open(p.fn_str());
    if (!d) continue;
    ComediBoard b;
    b.path = p;
    b.device = d;
    // Lines that work both ways are preferred. Failing those, a pure output subdevice is taken and
    // marked, so that Configure can refuse input on it.
    b.subdevice = comedi_find_subdevice_by_type(d, COMEDI_SUBD_DIO, 0);
    if (b.subdevice < 0) {
      b.subdevice = comedi_find_subdevice_by_type(d, COMEDI_SUBD_DO, 0);
      b.outputOnly = true;
    }
    if (b.subdevice < 0) {
      comedi_close(d);  // no digital lines: of no use here
      continue;
    }
    Boards().push_back(b);
  }
}

// The sign is tested before the cast, because -1 as a size_t would be a huge number. Null means
// there is no such board.
ComediBoard* Board(int i) { return i >= 0 && size_t(i) < Boards().size() ? &Boards()[size_t(i)] : nullptr; }

// The PCI device id the kernel shows for the board, or 0.
unsigned short PciDeviceId(const wxString& path) {
  // For /dev/comedi0 this reads /sys/class/comedi/comedi0/device/device.
  wxFFile f("/sys/class/comedi/" + wxFileName(path).GetFullName() + "/device/device", "r");
  wxString text;
  unsigned long id = 0;
  if (!f.IsOpened() || !f.ReadAll(&text)) return 0;
  // ToULong succeeds only if the whole text is a number, so the trailing newline has to be trimmed
  // first.
  return text.Trim().ToULong(&id, 16) ? static_cast<unsigned short>(id) : 0;
}

// Satisfies the interface with no work of its own: the channels below call Comedi directly and
// need no task to be started.
class ComediTask : public OVNationalInstrumentsIOTask {
 public:
  void SetName(const wxString& name) override { m_Name = name; }
  void Start() override {}
  void Stop() override {}
  int GetStatus() const override { return 0; }

 private:
  wxString m_Name;
};

// Eight lines of one board, handled as a byte. It keeps the board's index and not a pointer, and
// looks the board up on each call, because a rescan replaces the list.
class ComediChannel : public OVNationalInstrumentsIOChannel {
 public:
  explicit ComediChannel(int board) : m_Board(board) {}
  wxString GetName() const override {
    const ComediBoard* b = Board(m_Board);
    return wxString::Format("%s/port%d", b ? b->path : wxString("?"), m_Port);
  }
  // Answers 0, or a negative code: -1 for no such board or port, -2 for too few channels, -3 for
  // input on an output-only board, -4 when Comedi refuses a direction. Port 2 needs 8 * (2 + 1) =
  // 24 channels.
  int Configure(int board, int portNumber, int isOutput) override {
    m_Board = board;
    m_Port = portNumber;
    ComediBoard* b = Board(board);
    if (!b || portNumber < 0) return -1;
    const int channels = comedi_get_n_channels(b->device, unsigned(b->subdevice));
    if (channels < 8 * (portNumber + 1)) return -2;
    if (b->outputOnly) return isOutput ? 0 : -3;
    for (int c = 0; c < 8; ++c)
      if (comedi_dio_config(b->device, unsigned(b->subdevice), unsigned(8 * portNumber + c),
                            isOutput ? COMEDI_OUTPUT : COMEDI_INPUT) < 0)
        return -4;
    return 0;
  }
  int ReadLines(unsigned char* value) override {
    ComediBoard* b = Board(m_Board);
    unsigned bits = 0;
    // A write mask of 0 makes this a pure read. The base channel brings the port's lines down to
    // bits 0 to 7: for port 2 it is 16.
    if (!b || !value || comedi_dio_bitfield2(b->device, unsigned(b->subdevice), 0, &bits, unsigned(8 * m_Port)) < 0)
      return -1;
    *value = static_cast<unsigned char>(bits & 0xFF);
    return 0;
  }
  int WriteLines(unsigned char value) override {
    ComediBoard* b = Board(m_Board);
    unsigned bits = value;
    if (!b || comedi_dio_bitfield2(b->device, unsigned(b->subdevice), 0xFF, &bits, unsigned(8 * m_Port)) < 0) return -1;
    // Remembered only after the board took the byte, so GetWrittenLines reports the last
    // successful write, or 0 before the first.
    m_Written = value;
    return 0;
  }
  int GetWrittenLines() const override { return m_Written; }

 private:
  int m_Board;
  int m_Port = -1;
  int m_Written = 0;
};

class OVNationalInstrumentsIOComedi : public OVNationalInstrumentsIO {
 public:
  int GetPlugInID() const override { return 3222; }
  int Init() override {
    comedi_loglevel(0);  // failures are answered, not printed
    FindBoards();
    return 0;
  }
  OVNationalInstrumentsIOTask* CreateTask() override { return new ComediTask; }
  void ReleaseTask(OVNationalInstrumentsIOTask* task) override { delete task; }
  OVNationalInstrumentsIOChannel* CreateDigitalChannel(OVNationalInstrumentsIOTask*, int board) override {
    return new ComediChannel(board);
  }
  void ReleaseChannel(OVNationalInstrumentsIOChannel* channel) override { delete channel; }
  int GetNumberOfDevices() const override { return int(Boards().size()); }
  void ResetDevices() override { FindBoards(); }
  // Answers false past the last board, which is how a caller counting up from 0 knows when to
  // stop. The name is the node's file name, such as "comedi0".
  bool GetDeviceInfo(int index, wxString& name, wxString& product, short& number) override {
    ComediBoard* b = Board(index);
    if (!b) return false;
    name = wxFileName(b->path).GetFullName();
    const char* board = comedi_get_board_name(b->device);
    product = wxString::FromUTF8(board ? board : "");
    number = short(index);
    return true;
  }
  // Tries board name, driver name and PCI id on one board before going to the next, so a driver
  // match on an earlier board beats a name match on a later one. A code of 0 is not compared,
  // because PciDeviceId also answers 0 when it cannot read the id.
  int FindDevice(const unsigned short* code, const wxString& modelName) override {
    for (size_t i = 0; i < Boards().size(); ++i) {
      const char* board = comedi_get_board_name(Boards()[i].device);
      const char* driver = comedi_get_driver_name(Boards()[i].device);
      if (board && modelName.IsSameAs(wxString::FromUTF8(board), false)) return int(i);
      if (driver && modelName.IsSameAs(wxString::FromUTF8(driver), false)) return int(i);
      if (code && *code && PciDeviceId(Boards()[i].path) == *code) return int(i);
    }
    return -1;
  }
  bool SelectDevice(int board) override { return Board(board) != nullptr; }
};

}  // namespace

}  // namespace OrvaneSDK

OV_SDK_DECLARE_PLUGIN(OrvaneSDK::OVNationalInstrumentsIOComedi)
