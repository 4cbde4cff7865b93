// Serial devices on pseudo-terminals, through the run engine:
//  - PST box: a press at a random delay after each onset; recorded RT minus the true one (the
//    write time minus the onset), median and 99th percentile; beside it the hand-over of a second
//    pseudo-terminal written right after each press and read at once at the run thread's
//    priority (how late a press could be read at all), and the lateness beyond that hand-over;
//  - serial output: from an event's onset to the arrival of its last byte.
//   bench_serial [presses=500] [output events=300] [busy loops=0]
// Busy loops are processes that spin for the length of the bench, as other work on the machine.
#include <atomic>
#include <cstring>
#include <random>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <wx/init.h>

#include "BenchLoad.h"
#include "BenchRunTiming.h"
#include "OVCompiledExperiment.h"
#include "OVRunPriority.h"
#include "OVSdkPSTInput.h"
#include "OVSdkSerialOutput.h"
#include "SerialPty.h"
#include "TestScratch.h"

using namespace Orvane;
using namespace OrvaneSDK;
using namespace ovbench;

namespace {

// One trial per event: the event writes `text` and either waits for a response or ends at once.
void AddTrials(OVCompiledExperiment& run, OVSdkSerialOutput& serial, const char* text, int n, bool wait) {
  OVPlanBlock block;
  block.name = "B";
  for (int i = 0; i < n; ++i) {
    auto* e = static_cast<OVSdkSerialOutputObject*>(serial.CreateNewEventObject());
    e->SetStringOutput(text, int(std::strlen(text)) + 1);
    OVPlanEvent ev;
    ev.name = "e";
    ev.slot = run.AddEventObject(&serial, e);
    if (wait) {
      ev.endAnyResponse = ev.endTimeLimit = true;
      ev.fixedTimeLimitMs = 2000;
      ev.record = true;
    } else {
      ev.endTimeLimit = true;
      ev.fixedTimeLimitMs = 10;
    }
    OVPlanTrial t;
    t.name = "T";
    t.events = {ev};
    block.trials.push_back(t);
  }
  run.Plan().blocks = {block};
  OVSdkBase* ports = &OVHwSerialPort::GetSerialPortDevice();
  run.Setup().findDevice = [ports](int id) -> OVSdkBase* { return id == 3000 ? ports : nullptr; };
  run.Setup().allDevices = [ports] { return std::vector<OVSdkBase*>{ports}; };
}

// Waits for `byte` on the pseudo-terminal; the run time it arrived, or -1.
double WaitForByte(serialpty::Pty& pty, char byte, double timeoutMs) {
  const double give = Now() + timeoutMs;
  pollfd p{pty.Master(), POLLIN, 0};
  while (Now() < give) {
    if (::poll(&p, 1, 1) <= 0) continue;
    const double at = Now();
    if (pty.Receive(0).find(byte) != std::string::npos) return at;
  }
  return -1;
}

void ResponseTimes(int presses) {
  serialpty::Pty trigger, box;
  OVSdkSerialOutput serial;
  OVSdkPSTInput pst;
  OVSdkSerialOutput::GetCurrentSettings()->GetPortConfig() =
      OVHwSerialPortConfigInfo(wxString::FromUTF8(trigger.Path()));
  pst.GetSettings()->GetPortConfig() = OVHwSerialPortConfigInfo(wxString::FromUTF8(box.Path()));
  OVCompiledExperiment run{boost::function<void(bool, bool)>()};
  AddTrials(run, serial, "T", presses, true);
  run.Setup().inputs = {&pst};
  // A folder of its own, gone when the bench ends, whatever the run named its file.
  const std::string path = ovtest::NewScratchFolder("serialbench") + "/data.txt";
  run.SetDataFilePath(wxString::FromUTF8(path));
  // The probe: its own pseudo-terminal, read by a thread that waits in poll for each byte.
  serialpty::Pty probe;
  const int probeEnd = ::open(probe.Path().c_str(), O_RDWR | O_NOCTTY);
  termios raw{};
  ::tcgetattr(probeEnd, &raw);
  ::cfmakeraw(&raw);
  ::tcsetattr(probeEnd, TCSANOW, &raw);
  std::vector<double> probeSent(size_t(presses), -1), probeArrived(size_t(presses), -1);
  std::thread probeReader([&] {
    OVRunPriority readerPriority;
    for (int i = 0; i < presses; ++i) {
      pollfd p{probeEnd, POLLIN, 0};
      if (::poll(&p, 1, 10000) <= 0) break;
      char byte;
      if (::read(probeEnd, &byte, 1) != 1) break;
      probeArrived[size_t(i)] = Now();
    }
  });
  std::vector<double> written(size_t(presses), -1);
  std::thread presser([&] {
    // The box is a device with a clock of its own: the machine's load must not hold its presses.
    OVRunPriority boxPriority;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> delay(5, 30);
    for (int i = 0; i < presses; ++i) {
      if (WaitForByte(trigger, 'T', 3000) < 0) return;
      const double due = Now() + delay(rng);
      while (Now() < due) std::this_thread::yield();
      box.Send(std::string(1, char(1 << (i % 6))));
      written[size_t(i)] = Now();
      probe.Send("p");
      probeSent[size_t(i)] = Now();
      usleep(3000);
      box.Send(std::string(1, '\0'));
    }
  });
  OnsetLog log;
  const bool ok = run.Run(false, false);
  presser.join();
  probeReader.join();
  ::close(probeEnd);
  if (!ok) {
    std::printf("box run failed: %s\n", run.GetResult().error.c_str());
    return;
  }
  const std::vector<double> onsets = log.Onsets();
  FILE* f = std::fopen(run.GetResult().dataPath.c_str(), "r");
  std::vector<double> errors, handOvers, beyond;
  char line[4096];
  int row = -1, rtColumn = -1;
  while (f && std::fgets(line, sizeof line, f)) {
    std::vector<std::string> cells;
    std::string s(line), cell;
    for (char c : s) {
      if (c == '\t' || c == '\n')
        cells.push_back(cell), cell.clear();
      else
        cell.push_back(c);
    }
    if (row < 0) {
      for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i] == "RT") rtColumn = int(i);
    } else if (row < presses && size_t(row) < onsets.size() && rtColumn >= 0 && size_t(rtColumn) < cells.size() &&
               !cells[size_t(rtColumn)].empty()) {
      const double error = std::atof(cells[size_t(rtColumn)].c_str()) - (written[size_t(row)] - onsets[size_t(row)]);
      errors.push_back(error);
      if (probeArrived[size_t(row)] >= 0) {
        const double handOver = std::max(0.0, probeArrived[size_t(row)] - probeSent[size_t(row)]);
        handOvers.push_back(handOver);
        beyond.push_back(error - handOver);
      }
    }
    ++row;
  }
  if (f) std::fclose(f);
  std::remove(run.GetResult().dataPath.c_str());
  Report("PST box response time, recorded minus true", errors);
  Report("probe's hand-over (written to read)", handOvers);
  Report("PST box, recorded minus true beyond the hand-over", beyond);
}

void OutputLatency(int events) {
  serialpty::Pty port;
  OVSdkSerialOutput serial;
  OVSdkSerialOutput::GetCurrentSettings()->GetPortConfig() =
      OVHwSerialPortConfigInfo(wxString::FromUTF8(port.Path()), 115200);
  OVCompiledExperiment run{boost::function<void(bool, bool)>()};
  AddTrials(run, serial, "ATDT5551234\r\n", events, false);
  std::vector<double> arrived;
  std::atomic<bool> done{false};
  std::thread reader([&] {
    pollfd p{port.Master(), POLLIN, 0};
    while (!done) {
      if (::poll(&p, 1, 5) <= 0) continue;
      const double at = Now();
      const std::string got = port.Receive(0);
      for (char c : got)
        if (c == '\n') arrived.push_back(at);
    }
  });
  OnsetLog log;
  const bool ok = run.Run(false, false);
  usleep(50000);
  done = true;
  reader.join();
  if (!ok) {
    std::printf("output run failed: %s\n", run.GetResult().error.c_str());
    return;
  }
  const std::vector<double> onsets = log.Onsets();
  std::vector<double> latency;
  for (size_t i = 0; i < onsets.size() && i < arrived.size(); ++i) latency.push_back(arrived[i] - onsets[i]);
  Report("serial output, onset to last byte (13 bytes)", latency);
}

}  // namespace

int main(int argc, char** argv) {
  wxInitializer wx;
  const int presses = argc > 1 ? std::atoi(argv[1]) : 500;
  const int events = argc > 2 ? std::atoi(argv[2]) : 300;
  const int busy = argc > 3 ? std::atoi(argv[3]) : 0;
  std::printf("beside %d busy loops on %ld processors\n", busy, sysconf(_SC_NPROCESSORS_ONLN));
  ovbench::BusyLoops loops(busy);
  ResponseTimes(presses);
  OutputLatency(events);
  return 0;
}
