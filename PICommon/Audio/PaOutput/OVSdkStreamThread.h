#pragma once
// A thread that owns one PortAudio stream and makes the calls on it that wait on the sound server
// (open, start, stop, abort, close): a server that stopped answering holds that thread, never the
// caller, who gives up after a limit and leaves the stream to the thread to close once the server
// answers again.
#include <portaudio.h>

#include <functional>
#include <memory>

namespace OrvaneSDK {

class OVSdkStreamThread {
 public:
  // `target`/`user` is the stream's own callback: each buffer is passed on to it until the thread
  // is let go; after that the stream plays silence and aborts.
  OVSdkStreamThread(PaStreamCallback* target, void* user, int channels);
  // Lets the thread go: the target callback is never called again once this returns, and a
  // stream still open is aborted and closed on the thread once the server answers.
  ~OVSdkStreamThread();

  // Each of these returns false when the call did not return within `limitMs`: the thread is then
  // held by the server and takes no other call (let it go).
  using Opener = std::function<PaError(PaStream**, PaStreamCallback*, void*)>;
  bool Open(const Opener& open, PaError& result, double limitMs);
  bool Run(PaError (*call)(PaStream*), PaError& result, double limitMs);
  bool Close(PaError& result, double limitMs);
  PaStream* Stream() const;

  // Streams opened through these threads and not yet closed: PortAudio must not be ended under
  // them.
  static int StreamsOpen();

  struct Shared;

 private:
  bool RunOnThread(const std::function<PaError()>& call, PaError& result, double limitMs);

  std::shared_ptr<Shared> m_Shared;
};

}  // namespace OrvaneSDK
