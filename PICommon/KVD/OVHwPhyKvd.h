#pragma once
// One open connection to a KVD device: command exchanges, inquiries, the output-line command
// and the key packets the device sends on its own.
#include "OrvaneSDK/OVHwPhySerial.h"

namespace OrvaneSDK {

class OVHwKvdConfig;

class OV_SDK_API OVHwPhyKvd : public OVHwPhySerial {
 public:
  enum { kBufferSize = 1000, kNoAnswer = -99, kUninvertedModelID = 3051 };

  OVHwPhyKvd(unsigned deviceID, const wxString& portName, int baud, char outputCommand, double interByteDelayMs,
             int dataBits, int parity, int stopBits);

  int Open();
  void Close();
  // Writes with the inter-byte pause; 0 on success, `written` = bytes the port took.
  int Write(const unsigned char* bytes, int length, int& written);

  // Sends `command` (length 0: zero-terminated) and collects the reply for about 110 ms or
  // until `expected` bytes came; answers the number of reply bytes stored.
  int SendKVDCommand(const char* command, int length, char* reply, int capacity, int expected);
  // The probe's exchange: zero bytes, and bytes that came before the answer's leading '_', are
  // not stored.
  int PerformKVDCommandThatIgnoresNullBytesInResponse(const char* command, int length, char* reply, int capacity,
                                                      int expected);
  // The answer as a number (a digit's value, a letter's code), kNoAnswer when silent.
  int GetKvdInquiry(const char* command, int expected);

  // False when the line command could not be written; the lines are then as they were.
  bool SetDigitalOutputLines(unsigned mask, bool keepOthers);
  bool ClearDigitalOutputLines(unsigned mask, bool keepOthers);
  void SyncObjectStateToActualLinesState();
  unsigned char GetRaisedLines() const { return m_RaisedLines; }
  const unsigned char* GetLineCommand() const { return m_LineCommand; }
  bool InvertsLines() const { return m_InvertLines; }

  // Polls for key packets: 0 nothing new, 1 the current packet is a press, 2 a release.
  int Read();
  void ReadCurrentResponseAndRemoveFromBuffer(int& port, int& key, bool& pressed, int& timeStamp);
  void RemoveCurrentResponse();
  int GetNumberOfKeysDown() const { return m_KeysDown; }
  // Drops everything the device has sent so far, whole packets (still counting the keys down)
  // and junk; a packet half arrived is dropped as its rest comes. False when the device kept
  // sending for `limitMs` and the rest was left.
  bool DropPendingInput(double limitMs);
  // Gives back to the key stream bytes a command exchange read in place of its reply.
  void KeepKeyBytes(const char* bytes, int n);
  int GetByteCount() const { return m_ByteCount; }
  bool SetConfiguration(OVHwKvdConfig& config);

  static int GetStringLength(const char* command);

 private:
  int SendKVDCommand_Internal(const char* command, int length, char* reply, int capacity, int expected,
                              bool dropZeroBytes);
  bool WriteLines(unsigned newLines);
  // Takes the oldest whole packet in the buffer, dropping junk in front of it.
  int IsAnKvdInputFound();
  void Append(const unsigned char* bytes, int n);
  void Drop(int n);

  int m_ByteCount = 0;
  unsigned char m_Buffer[kBufferSize];
  double m_InterByteDelay;
  int m_CurrentResponse = -1;
  int m_KeysDown = 0;
  int m_Port = -1;
  int m_Key = -1;
  bool m_Pressed = false;
  bool m_StaleHead = false;  // the packet at the buffer's start began before the last drop
  int m_TimeStamp = -1;
  unsigned char m_RaisedLines = 0;
  unsigned char m_LineCommand[4];
  bool m_InvertLines = true;
};

}  // namespace OrvaneSDK
