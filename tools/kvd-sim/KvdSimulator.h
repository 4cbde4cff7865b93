#pragma once
// A simulated KVD device on a pseudo-terminal: it answers the probe, the inquiries, the mode,
// accessory and trial-start commands and the line commands, keeps a record of what it got
// (stamped with the run timer), and sends key packets, junk, split packets or nothing.
#include "SerialPty.h"

#include <cstdint>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kvdsim {

struct Received {
  double time;          // run timer (ms) when the command's last byte arrived
  std::string command;  // the bytes as sent
  double firstByte = 0;  // run timer (ms) when its first byte arrived (paced commands take longer)
};

struct Config {
  char mode = '0';  // '0' = KVD mode
  std::string product = "2";
  std::string model = "2";
  int baud = 0;                   // answers only at this baud rate (0: any)
  bool silent = false;            // answers nothing at all
  bool zeroBytesInProbe = false;  // interleaves zero bytes into the probe answer
  std::string beforeProbeAnswer;  // sent in the same write ahead of the probe answer (a late reply)
  uint8_t initialLines = 0xFF;    // what the raised-lines inquiry reports, as the device holds it
};

class KvdSimulator {
 public:
  explicit KvdSimulator(const Config& config = Config());
  ~KvdSimulator();
  KvdSimulator(const KvdSimulator&) = delete;
  KvdSimulator& operator=(const KvdSimulator&) = delete;

  // The slave side's path, for OV_SERIAL_PORTS or a port name.
  const std::string& Path() const { return m_Path; }

  // Key packet bytes: 'k', info (port, press bit, key bits), stamp little-endian with a zero last byte.
  static std::string KeyPacket(int port, int key, bool pressed, uint32_t stamp);
  // Sends bytes now (from the caller's thread).
  void Send(const std::string& bytes);
  // Sends a key packet `delayMs` after the next "e5" arrives (run timer), or after the one
  // received at index `afterE5` of all "e5"s; the run time of the write is kept (WriteTimes).
  void SendKeyAfterTrialStart(int key, bool pressed, double delayMs, int afterE5 = -1);
  // Sends a key packet at run time `when` (ms) from the simulator's thread.
  void SendKeyAt(double when, int key, bool pressed);

  std::vector<Received> Commands() const;
  std::vector<Received> CommandsStartingWith(const std::string& prefix) const;
  // Run times at which scheduled packets were written.
  std::vector<double> WriteTimes() const;
  // Line masks of the line commands received, as sent.
  std::vector<Received> LineCommands() const;
  char Mode() const;
  // The baud rate the host set on the port (the master sees the slave's settings).
  int HostBaud() const;
  // Waits until `n` commands starting with prefix have arrived, at most timeoutMs.
  bool WaitFor(const std::string& prefix, size_t n, int timeoutMs);
  void ClearRecord();
  // Bytes sent that wait at the program's end, not yet read by it.
  int Queued() const { return m_Pty.Queued(); }
  bool WaitQueued(int n, int waitMs) const { return m_Pty.WaitQueued(n, waitMs); }
  // The pad goes away as an unplugged one does: it stops answering and the port is hung up.
  void Unplug();

 private:
  struct Scheduled {
    double when;
    std::string bytes;
    int afterE5;  // -2: absolute time; -1: next e5; >= 0: that e5
    double delay;
  };
  void Run();
  void Handle(const std::string& cmd, double now, double firstByte);
  void Reply(const std::string& bytes);
  size_t Parse(const std::string& buf) const;
  bool BaudMatches() const;

  Config m_Config;
  serialpty::Pty m_Pty;
  int m_Master = -1;
  std::string m_Path;
  mutable std::mutex m_Mutex;
  std::condition_variable m_Changed;
  std::vector<Received> m_Record;
  std::vector<double> m_E5Times;
  std::vector<Scheduled> m_Scheduled;
  std::vector<double> m_WriteTimes;
  uint8_t m_Lines;
  bool m_Stop = false;
  std::thread m_Thread;
};

}  // namespace kvdsim
