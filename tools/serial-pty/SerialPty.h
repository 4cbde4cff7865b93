#pragma once
// The device end of a pseudo-terminal that stands in for a serial port: the program under test
// opens Path() as its port; tests and simulators read and write the other end and see the line
// settings the program gave the port.
#include <string>

namespace serialpty {

class Pty {
 public:
  Pty();  // throws std::runtime_error when no pseudo-terminal can be had
  ~Pty();
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  const std::string& Path() const { return m_Path; }
  int Master() const { return m_Master; }
  // Writes all bytes; a program that stops reading fills the terminal, and the rest is dropped
  // after 200 ms.
  void Send(const std::string& bytes);
  // What has arrived by now, waiting at most `waitMs` for the first byte.
  std::string Receive(int waitMs);
  // The speed the program set on the port (0 when unknown). Data bits and parity always read
  // CS8 and none on a pseudo-terminal.
  int HostBaud() const;
  // Bytes sent that wait at the program's end, not yet read by it.
  int Queued() const;
  // Waits at most `waitMs` until `n` bytes wait at the program's end.
  bool WaitQueued(int n, int waitMs) const;
  // The device goes away as an unplugged one does: the program's port is hung up.
  void Unplug();

 private:
  int m_Master = -1;
  int m_KeepSlave = -1;
  std::string m_Path;
};

}  // namespace serialpty
