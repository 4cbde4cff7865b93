/*
 * Runs PortAudio calls one at a time on a detached thread while the caller waits for at most its
 * limit. Open, Run and Close wrap their calls as jobs; RunOnThread posts a job in the shared
 * state, and Loop takes it, runs it and posts the result. Owner and thread both hold that state,
 * so it outlives whichever goes first. Of its two locks, m guards the job and the stream pointer,
 * relay the owner's callback.
 */
#include "OVSdkStreamThread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace OrvaneSDK {
namespace {
std::atomic<int> g_StreamsOpen{0};
}

struct OVSdkStreamThread::Shared {
  std::mutex m;
  std::condition_variable cv;
  std::function<PaError()> job;
  bool hasJob = false;
  bool done = false;
  bool busy = false;  // a call has not returned (the caller may have given up on it)
  PaError result = paNoError;
  bool quit = false;
  PaStream* stream = nullptr;  // thread only, but for reading once a call returned

  // Held by the stream's audio thread while it calls the owner's callback, which is dropped
  // under it.
  std::mutex relay;
  PaStreamCallback* target = nullptr;
  void* user = nullptr;
  int channels = 0;

  void Loop();
};

// A job already posted still runs after quit is set, because the loop ends only when hasJob is
// false. If an open outlasts its limit and the owner has gone by then, the job still stores the
// late stream, and it is closed below.
void OVSdkStreamThread::Shared::Loop() {
  std::unique_lock<std::mutex> lock(m);
  for (;;) {
    cv.wait(lock, [this] { return hasJob || quit; });
    if (!hasJob) break;
    std::function<PaError()> call = std::move(job);
    hasJob = false;
    busy = true;
    // The call runs without m, so that the waiting caller can take the lock back when its limit
    // passes. The jobs of Open and Close also lock m themselves and would deadlock if it were
    // held.
    lock.unlock();
    const PaError e = call();
    lock.lock();
    busy = false;
    result = e;
    done = true;
    cv.notify_all();
  }
  PaStream* left = stream;
  stream = nullptr;
  lock.unlock();
  if (!left) return;
  Pa_AbortStream(left);
  Pa_CloseStream(left);
  g_StreamsOpen.fetch_sub(1);
}

static int RelayCallback(const void* in, void* out, unsigned long frames, const PaStreamCallbackTimeInfo* time,
                         PaStreamCallbackFlags flags, void* user) {
  auto* shared = static_cast<OVSdkStreamThread::Shared*>(user);
  std::lock_guard<std::mutex> relay(shared->relay);
  if (shared->target) return shared->target(in, out, frames, time, flags, shared->user);
  float* samples = static_cast<float*>(out);
  // The samples are interleaved floats: 256 frames of 2 channels clear 512 of them.
  std::fill(samples, samples + frames * (unsigned long)shared->channels, 0.0f);
  return paAbort;
}

OVSdkStreamThread::OVSdkStreamThread(PaStreamCallback* target, void* user, int channels)
    : m_Shared(std::make_shared<Shared>()) {
  m_Shared->target = target;
  m_Shared->user = user;
  m_Shared->channels = channels;
  std::shared_ptr<Shared> shared = m_Shared;
  // Detached: it keeps what it shares alive, and a server that never answers again must not hold
  // the program's end.
  std::thread([shared] { shared->Loop(); }).detach();
}

OVSdkStreamThread::~OVSdkStreamThread() {
  {
    // Waits for a callback in progress to return, so the owner may free what user points to
    // afterwards.
    std::lock_guard<std::mutex> relay(m_Shared->relay);
    m_Shared->target = nullptr;
    m_Shared->user = nullptr;
  }
  std::lock_guard<std::mutex> lock(m_Shared->m);
  m_Shared->quit = true;
  m_Shared->cv.notify_all();
}

bool OVSdkStreamThread::RunOnThread(const std::function<PaError()>& call, PaError& result, double limitMs) {
  std::unique_lock<std::mutex> lock(m_Shared->m);
  if (m_Shared->busy || m_Shared->hasJob) return false;
  m_Shared->job = call;
  m_Shared->hasJob = true;
  // Otherwise the result of an earlier call that outlasted its limit would pass for this one's.
  m_Shared->done = false;
  m_Shared->cv.notify_all();
  const auto limit = std::chrono::microseconds(static_cast<long long>(limitMs * 1000.0));
  if (!m_Shared->cv.wait_for(lock, limit, [this] { return m_Shared->done; })) return false;
  result = m_Shared->result;
  return true;
}

bool OVSdkStreamThread::Open(const Opener& open, PaError& result, double limitMs) {
  Shared* shared = m_Shared.get();
  return RunOnThread(
      [shared, open] {
        PaStream* s = nullptr;
        const PaError e = open(&s, &RelayCallback, shared);
        if (e != paNoError || !s) return e;
        g_StreamsOpen.fetch_add(1);
        std::lock_guard<std::mutex> lock(shared->m);
        shared->stream = s;
        return e;
      },
      result, limitMs);
}

bool OVSdkStreamThread::Run(PaError (*call)(PaStream*), PaError& result, double limitMs) {
  PaStream* s = Stream();
  // True means only that no call is still out; the failure is in result.
  if (!s) {
    result = paBadStreamPtr;
    return true;
  }
  return RunOnThread([call, s] { return call(s); }, result, limitMs);
}

bool OVSdkStreamThread::Close(PaError& result, double limitMs) {
  Shared* shared = m_Shared.get();
  PaStream* s = Stream();
  if (!s) {
    result = paNoError;
    return true;
  }
  return RunOnThread(
      [shared, s] {
        const PaError e = Pa_CloseStream(s);
        std::lock_guard<std::mutex> lock(shared->m);
        // Forgotten whatever Pa_CloseStream returned, so that Loop does not close it again.
        shared->stream = nullptr;
        g_StreamsOpen.fetch_sub(1);
        return e;
      },
      result, limitMs);
}

PaStream* OVSdkStreamThread::Stream() const {
  std::lock_guard<std::mutex> lock(m_Shared->m);
  return m_Shared->stream;
}

int OVSdkStreamThread::StreamsOpen() { return g_StreamsOpen.load(); }

}  // namespace OrvaneSDK
