/*
 * Turns the stretch of shared-stream frames one sound covered into an onset code. Ends or Cut
 * fixes where the stretch stops, then Verdict has the stream judge it.
 */
#include "OVSdkPlayedSound.h"

#include <OrvaneSDK/OVSdkEventInstance.h>
#include <OrvaneSDK/OVTimer.h>

#include <algorithm>

namespace OrvaneSDK {

int OVSdkOnsetCode(OVSdkHeard heard) {
  switch (heard) {
    case OVSdkHeard::NotHeard:
      return kOnsetNeverHappened;
    case OVSdkHeard::CutShort:
      return kOnsetCutShort;
    case OVSdkHeard::Whole:
      break;
  }
  return 0;
}

void OVSdkPlayedSound::Ends(uint64_t frame, double heardOutAt) {
  m_HeardOutAt.store(heardOutAt);
  m_To.store(frame);  // last: whoever sees it sees the time too
}

void OVSdkPlayedSound::Cut() {
  // An end already set stands, so a late Cut cannot shorten a sound given whole.
  if (m_To.load() != 0) return;
  // Cut before its first frame is heard, a sound covers nothing: begun at 4800 with 4500 heard, it
  // ends at 4800.
  Ends(std::max(through->FrameHeardNow(), m_From), Orvane::OVTimer::GetTimer()->GetElapsedTimeExact());
}

bool OVSdkPlayedSound::Verdict(bool final, int& heard) {
  heard = 0;
  uint64_t to = m_To.load();
  const bool over = to != 0 && Orvane::OVTimer::GetTimer()->GetElapsedTimeExact() >= m_HeardOutAt.load();
  if (!over) {
    if (!final) return false;
    // The run ends while it plays: what was due until now.
    const uint64_t now = through->FrameHeardNow();
    // With the end at 9600 and 7200 heard so far, only frames up to 7200 are judged.
    to = to != 0 ? std::min(to, now) : now;
  }
  if (final) {
    heard = OVSdkOnsetCode(through->Judge(m_From, to));
    return true;
  }
  OVSdkHeard verdict = OVSdkHeard::Whole;
  if (!through->VerdictIfKnown(m_From, to, verdict)) return false;
  heard = OVSdkOnsetCode(verdict);
  return true;
}

}  // namespace OrvaneSDK
