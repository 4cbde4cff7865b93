#pragma once
// Boards of the simulated National Instruments support plug-in, shared with tests: the boards
// connected, what was written to their ports, what their input lines read, the tasks made and
// named, and failures on demand.
#include <map>
#include <string>
#include <vector>

#define OV_NISIM_API __attribute__((visibility("default")))

namespace nisim {

struct Board {
  std::string deviceName;  // "Dev1"
  std::string product;     // "USB-6501"; may be empty
  unsigned short modelCode;
  std::map<int, unsigned char> written;  // port -> lines as last written
  std::map<int, unsigned char> inputs;   // port -> lines the board reads
  std::map<int, int> directions;         // port -> 1 output, 0 input, as configured
};

struct OV_NISIM_API Boards {
  // At first a PCI-6503 ("Dev1") and a USB-6501 ("Dev2"), as a user trying the device finds them.
  static Boards& Get();
  // No board connected, nothing written or logged.
  void Reset();

  std::vector<Board> boards;
  std::vector<std::string> taskNames;  // in the order the tasks were named
  std::vector<std::string> log;        // "start <name>", "stop <name>", "release <name>", "write Dev1 0 5"
  int liveTasks = 0;
  int liveChannels = 0;
  int taskStatus = 0;          // what new tasks report (0: usable)
  bool failConfigure = false;  // channels fail to configure (status -200)
  bool failWrites = false;     // writes answer -201
};

}  // namespace nisim
