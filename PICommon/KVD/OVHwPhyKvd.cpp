/*
 * Talks to a KVD device over a serial port in two ways that share one incoming stream. Command
 * exchanges send bytes at a set pace and read the reply straight from the port, while Read gathers
 * key packets in m_Buffer, where one decoded packet at a time stays current until it is taken.
 * Bytes read by an exchange do not reach that buffer unless the caller returns them with
 * KeepKeyBytes. The output lines are remembered in m_RaisedLines, so that single lines can be
 * changed without asking the device.
 */
#include "OVHwPhyKvd.h"

#include "OrvaneSDK/OVTimer.h"

#include <wx/log.h>

#include <cstdlib>
#include <cstring>

namespace OrvaneSDK {

namespace {
// Stops the run timer's timing-critical step on every way out.
struct TimingStep {
  TimingStep() { Orvane::OVTimer::GetTimer()->Start(); }
  ~TimingStep() { Orvane::OVTimer::GetTimer()->Stop(); }
};

constexpr int kPacketSize = 6;
constexpr int kReadChunk = 64;
constexpr long kMaxPasses = 400000;

// Bits 2 and 3 of the second byte must be clear, which limits the port to 0 to 3, and the zero
// last byte keeps the time stamp below 2^24.
bool IsValidPacket(const unsigned char* p) { return p[0] == 'k' && (p[1] & 0x0C) == 0 && p[5] == 0; }
}  // namespace

OVHwPhyKvd::OVHwPhyKvd(unsigned deviceID, const wxString& portName, int baud, char outputCommand,
                       double interByteDelayMs, int dataBits, int parity, int stopBits)
    : OVHwPhySerial(deviceID, portName, baud, dataBits, parity, stopBits), m_InterByteDelay(interByteDelayMs) {
  std::memset(m_Buffer, 0, sizeof m_Buffer);
  // A wrong character is only logged; the object is still built and uses it.
  if (outputCommand != 'a' && outputCommand != 'm')
    wxLogError(
        "The KVD command to set output lines should begin with 'a' or 'm'. Check the devconfig file. "
        "KVD output is misconfigured.");
  m_LineCommand[0] = static_cast<unsigned char>(outputCommand);
  m_LineCommand[1] = 'h';
  m_LineCommand[2] = 0;
  m_LineCommand[3] = 0;
  m_InvertLines = deviceID != kUninvertedModelID;
}

// A byte count of zero is enough to forget old packets. m_RaisedLines is kept, so after reopening
// it still tells the last write or sync.
int OVHwPhyKvd::Open() {
  m_KeysDown = 0;
  m_ByteCount = 0;
  m_CurrentResponse = -1;
  m_StaleHead = false;
  return OVHwPhySerial::Open();
}

void OVHwPhyKvd::Close() { OVHwPhySerial::Close(); }

int OVHwPhyKvd::GetStringLength(const char* command) { return command ? int(std::strlen(command)) : 0; }

int OVHwPhyKvd::Write(const unsigned char* bytes, int length, int& written) {
  TimingStep step;
  written = 0;
  if (m_InterByteDelay <= 0) return OVHwPhySerial::Write(bytes, length, written);
  int result = 0;
  for (int i = 0; i < length; ++i) {
    int one = 0;
    result = OVHwPhySerial::Write(bytes + i, 1, one);
    // No pause follows the last byte, while a failed byte ends the loop after its pause. The
    // result can be 0 with `written` below `length`, so a caller that needs the whole command
    // checks both, as WriteLines does.
    if (result == 0) {
      written += one;
      if (written == length) return 0;
    }
    Orvane::OVTimer::GetTimer()->Block(m_InterByteDelay);
    if (result != 0) return result;
  }
  return result;
}

int OVHwPhyKvd::SendKVDCommand_Internal(const char* command, int length, char* reply, int capacity, int expected,
                                        bool dropZeroBytes) {
  TimingStep step;
  Orvane::OVTimer* timer = Orvane::OVTimer::GetTimer();
  if (reply && capacity > 0) std::memset(reply, 0, size_t(capacity));
  if (length == 0) length = GetStringLength(command);
  int written = 0;
  // The result is not looked at here: a failed write shows up as a missing reply.
  Write(reinterpret_cast<const unsigned char*>(command), length, written);
  timer->Block(10);
  const int deadline = timer->GetElapsedTime() + 100;
  int stored = 0;
  unsigned char chunk[kReadChunk];
  // The pass limit ends the loop even if the clock does not reach the deadline.
  for (long pass = 0; pass < kMaxPasses; ++pass) {
    timer->BlockIfNecessary(0.1);
    int got = 0;
    OVHwPhySerial::Read(chunk, kReadChunk, got);
    for (int i = 0; i < got && stored < capacity; ++i) {
      if (dropZeroBytes && chunk[i] == 0) continue;
      // The probe's answer begins with '_': bytes in front of it are a late reply to an earlier
      // command (the port's flush at opening came before them), which would push the mode byte
      // out of its place.
      if (dropZeroBytes && stored == 0 && chunk[i] != '_') continue;
      reply[stored++] = char(chunk[i]);
    }
    // With `expected` 0 this ends after the first pass, as no stored bytes are already enough.
    if (timer->GetElapsedTime() >= deadline || stored >= capacity || stored >= expected) break;
  }
  // A full reply loses its last character to the terminator, though the returned count still
  // includes it: 20 bytes in a buffer of 20 leave 19 readable.
  if (reply && capacity > 0) reply[stored < capacity ? stored : capacity - 1] = 0;
  return stored;
}

int OVHwPhyKvd::SendKVDCommand(const char* command, int length, char* reply, int capacity, int expected) {
  return SendKVDCommand_Internal(command, length, reply, capacity, expected, false);
}

int OVHwPhyKvd::PerformKVDCommandThatIgnoresNullBytesInResponse(const char* command, int length, char* reply,
                                                                int capacity, int expected) {
  return SendKVDCommand_Internal(command, length, reply, capacity, expected, true);
}

int OVHwPhyKvd::GetKvdInquiry(const char* command, int expected) {
  if (expected < 0) expected = 0;
  // A late reply to an earlier command would be read as the answer.
  FlushEx();
  char reply[20];
  if (SendKVDCommand(command, 0, reply, sizeof reply, expected) == 0) return kNoAnswer;
  // "12" gives 12 here. atoi also returns 0 for "0", which the test against 65 ('A') catches. Any
  // other reply is answered by its byte at `expected` - 1, taken as signed: four bytes that begin
  // with '_' and end in 0xFE give -2.
  const int number = std::atoi(reply);
  if (number != 0) return number;
  if (static_cast<signed char>(reply[0]) < 65) return 0;
  const int at = expected > 0 ? expected - 1 : 0;
  return static_cast<signed char>(reply[at < int(sizeof reply) ? at : 0]);
}

bool OVHwPhyKvd::WriteLines(unsigned newLines) {
  unsigned char mask = static_cast<unsigned char>(newLines & 0xFF);
  m_LineCommand[2] = m_InvertLines ? static_cast<unsigned char>(~mask) : mask;
  int written = 0;
  if (Write(m_LineCommand, 4, written) != 0 || written != 4) return false;
  // Set only after all four bytes were taken, because later calls with keepOthers build on it.
  m_RaisedLines = mask;
  return true;
}

// With 0x01 raised, mask 0x04 gives 0x05 when keepOthers is set and 0x04 when it is not.
bool OVHwPhyKvd::SetDigitalOutputLines(unsigned mask, bool keepOthers) {
  return WriteLines(keepOthers ? (mask | m_RaisedLines) : mask);
}

bool OVHwPhyKvd::ClearDigitalOutputLines(unsigned mask, bool keepOthers) {
  return WriteLines(keepOthers ? (m_RaisedLines & ~mask) : ~mask);
}

void OVHwPhyKvd::SyncObjectStateToActualLinesState() {
  const char command[4] = {'_', char(m_LineCommand[0]), 'h', 0};
  const int answer = GetKvdInquiry(command, 4);
  if (answer == kNoAnswer) {
    wxLogVerbose("KVD device failed to respond to an inquiry command to get the raised lines.");
    return;
  }
  m_RaisedLines = static_cast<unsigned char>(m_InvertLines ? ~answer : answer);
}

void OVHwPhyKvd::Append(const unsigned char* bytes, int n) {
  // A full buffer gives up its oldest bytes: the newest packets are the ones still wanted.
  const int overflow = m_ByteCount + n - kBufferSize;
  // With 998 bytes held, 6 new ones overflow by 4. The stale mark goes too, as the packet it
  // describes loses its start.
  if (overflow > 0) {
    m_StaleHead = false;
    Drop(overflow);
  }
  std::memcpy(m_Buffer + m_ByteCount, bytes, size_t(n));
  m_ByteCount += n;
}

void OVHwPhyKvd::Drop(int n) {
  if (n <= 0) return;
  if (n > m_ByteCount) n = m_ByteCount;
  std::memmove(m_Buffer, m_Buffer + n, size_t(m_ByteCount - n));
  m_ByteCount -= n;
  // The index moves along with its packet; a cut into the packet makes it invalid.
  if (m_CurrentResponse >= 0) m_CurrentResponse = m_CurrentResponse >= n ? m_CurrentResponse - n : -1;
}

int OVHwPhyKvd::Read() {
  unsigned char chunk[kPacketSize];
  int got = 0;
  OVHwPhySerial::Read(chunk, kPacketSize, got);
  if (got > 0) Append(chunk, got);
  if (m_CurrentResponse >= 0) return m_Pressed ? 1 : 2;  // not yet taken: still current
  return IsAnKvdInputFound();
}

// Decodes the packet at the front but leaves its bytes there until RemoveCurrentResponse. A second
// call before that would count the same key twice, which is why Read returns early while a packet
// is current.
int OVHwPhyKvd::IsAnKvdInputFound() {
  // Junk in front is dropped so that packets are taken in arrival order, each once.
  for (;;) {
    int start = 0;
    while (start < m_ByteCount && m_Buffer[start] != 'k') ++start;
    if (start > 0) m_StaleHead = false;
    Drop(start);
    if (m_ByteCount < kPacketSize) return 0;
    if (!IsValidPacket(m_Buffer)) {
      m_StaleHead = false;
      // Only the 'k' goes, since a real packet may begin within the bytes behind it.
      Drop(1);
      continue;
    }
    // Bit 4 tells a press, the low bits the port and the top three the key, with 0 meaning key 8:
    // 0x30 is a press of key 1 on port 0, 0x01 a release of key 8 on port 1.
    const unsigned char info = m_Buffer[1];
    m_CurrentResponse = 0;
    m_Pressed = (info & 0x10) != 0;
    m_Port = info & 0x0F;
    m_Key = info >> 5;
    if (m_Key == 0) m_Key = 8;
    // The lowest byte comes first: 0x10 0x27 0x00 0x00 gives 10000.
    m_TimeStamp = int(wxUint32(m_Buffer[2]) | wxUint32(m_Buffer[3]) << 8 | wxUint32(m_Buffer[4]) << 16 |
                      wxUint32(m_Buffer[5]) << 24);
    if (m_Pressed)
      ++m_KeysDown;
    else if (m_KeysDown > 0)
      --m_KeysDown;  // a release whose press came before Open
    if (m_StaleHead) {  // its key still counts, but it is no response
      m_StaleHead = false;
      RemoveCurrentResponse();
      continue;
    }
    return m_Pressed ? 1 : 2;
  }
}

bool OVHwPhyKvd::DropPendingInput(double limitMs) {
  Orvane::OVTimer* timer = Orvane::OVTimer::GetTimer();
  const double start = timer->GetElapsedTimeExact();
  // This packet was already counted when it was decoded, so it must leave before the loops below
  // decode again.
  RemoveCurrentResponse();
  unsigned char chunk[kReadChunk];
  for (;;) {
    int got = 0;
    if (OVHwPhySerial::Read(chunk, kReadChunk, got) != 0 || got == 0) break;
    Append(chunk, got);
    while (IsAnKvdInputFound()) RemoveCurrentResponse();
    if (timer->GetElapsedTimeExact() - start >= limitMs) return false;
  }
  while (IsAnKvdInputFound()) RemoveCurrentResponse();
  // Fewer than six bytes are left here, the start of a packet still arriving. The mark lets
  // IsAnKvdInputFound count its key without reporting it.
  m_StaleHead = m_ByteCount > 0;
  return true;
}

void OVHwPhyKvd::KeepKeyBytes(const char* bytes, int n) {
  if (bytes && n > 0) Append(reinterpret_cast<const unsigned char*>(bytes), n);
}

// Call this after Read has returned 1 or 2; with no current packet it hands out the last decoded
// values again.
void OVHwPhyKvd::ReadCurrentResponseAndRemoveFromBuffer(int& port, int& key, bool& pressed, int& timeStamp) {
  port = m_Port;
  key = m_Key;
  pressed = m_Pressed;
  timeStamp = m_TimeStamp;
  RemoveCurrentResponse();
}

void OVHwPhyKvd::RemoveCurrentResponse() {
  if (m_CurrentResponse < 0) return;
  const int at = m_CurrentResponse;
  // Six bytes are sure to lie at `at`, because a packet becomes current only when whole and Drop
  // clears the index when it cuts into it.
  std::memmove(m_Buffer + at, m_Buffer + at + kPacketSize, size_t(m_ByteCount - at - kPacketSize));
  m_ByteCount -= kPacketSize;
  m_CurrentResponse = -1;
}

bool OVHwPhyKvd::SetConfiguration(OVHwKvdConfig& config) {
  (void)config;
  return true;
}

}  // namespace OrvaneSDK
