/*
 * Builds a populated experiment for tests and supplies byte and log helpers to check it with.
 * MakeFullExperiment works from the inside out: settings first, then the shared tags, stimuli and
 * rule, and last the blocks, trials and events that point at them by pointer or element ID.
 * Content follows from fixed values and loop indexes, so a failing comparison can be traced to one
 * element. Reseal works on serialized bytes, while LogCapture redirects the process's wx log
 * target for its lifetime.
 */
#include "ModelFixtures.h"
#include "OVCore/RulesStoredForms.h"

#include <zlib.h>

using namespace Orvane;

namespace OVTest {

// The header takes 32 bytes: the payload length sits little-endian at 16 to 23 and the payload's
// CRC-32 at 24 to 27. For a 332-byte buffer the length is 300, written as 2C 01 and six zeros. A
// buffer shorter than the header is left alone, which also keeps the subtraction from wrapping.
void Reseal(std::vector<uint8_t>& b) {
  if (b.size() < 32) return;
  const uint64_t len = b.size() - 32;
  for (int i = 0; i < 8; ++i) b[16 + i] = uint8_t(len >> (8 * i));
  const uint32_t crc = static_cast<uint32_t>(crc32(0, b.data() + 32, static_cast<uInt>(len)));
  for (int i = 0; i < 4; ++i) b[24 + i] = uint8_t(crc >> (8 * i));
}

LogCapture::LogCapture() : m_previous(wxLog::SetActiveTarget(this)) {}
// Puts back the target that was active at construction, so nested captures must end in reverse
// order.
LogCapture::~LogCapture() { wxLog::SetActiveTarget(m_previous); }
bool LogCapture::Contains(const wxString& text) const {
  for (const auto& m : messages)
    if (m.Contains(text)) return true;
  return false;
}

namespace {
// Bytes follow seed * 31 + i * 7 modulo 256, so blobs with different small seeds differ from the
// first byte: seed 2 starts at 62, seed 3 at 93.
OVPlugInData Bytes(int seed, size_t n) {
  OVPlugInData d;
  d.formatVersion = OVExperiment::kFormatVersion;
  d.bytes.resize(n);
  for (size_t i = 0; i < n; ++i) d.bytes[i] = static_cast<uint8_t>(seed * 31 + i * 7);
  return d;
}
}  // namespace

std::unique_ptr<OVExperiment> MakeFullExperiment(const Size& size) {
  std::unique_ptr<OVExperiment> x(new OVExperiment);
  x->GetErrorCodes().SetCodeWithString(OVErrorCodes::SelfCorrect, "Self-corrected");
  x->GetErrorCodes().SetCodeWithString(OVErrorCodes::NoResponse, "");
  x->m_backgroundColour = OVColour(10, 20, 30);
  x->GetSensorPatch()->SetSensorPatchSize(24);
  x->GetSaveDataOptions().SetSaveOption(OVSaveDataOptions::kHeaderOption, false);
  x->GetSaveDataOptions().m_subFolderName = wxFileName("Data");
  x->SetStimuliManagementOption(OVExperiment::StimuliLoadAllBeforeRun);
  x->SetPlugInSettings(3100, Bytes(9, 40));
  x->m_metadata.SetValue("Author", wxString::FromUTF8("Zoë Ünal"));
  x->m_metadata.SetValue("Contrubutors", "A. One\nB. Two\n");
  x->GetRunOptions().SetSaveInternalEventLog(true);

  auto* keyboard = x->LoadInputPlugin(2001);
  keyboard->SetSettingsData(Bytes(1, 12));
  x->CreateDefaultResponses(2001, {{"Left", Bytes(2, 8)}, {"Right", Bytes(3, 8)}});
  // Responses are fetched by position, so they must be created before this and in the order Left,
  // Right.
  const auto* left = x->GetElementAt<OVResponse>(0);
  const auto* right = x->GetElementAt<OVResponse>(1);

  auto* trialTags = Add<OVTagSet>(*x, "Difficulty");
  trialTags->AddTag("Easy");
  trialTags->AddTag("Hard");
  auto* eventTags = Add<OVTagSet>(*x, "Side");
  eventTags->SetContext(OVTagSet::ContextEventsAndStimLists);
  OVTag* leftTag = eventTags->AddTag("Left side");

  auto* file = Add<OVStimFile>(*x, "face.png");
  file->Set("/data/stimuli", "face.png", 300);
  auto* list = Add<OVStimList>(*x, "Words");
  list->SetListTypeID(330);
  list->AddItem("apple").m_tagIDs.push_back(leftTag->GetElementID());
  list->AddItem("pear").m_data = {1, 2, 3};
  list->CreateSublist("First half", 0.5);
  list->CreateSublist("Second half", 0.5);
  auto* var = Add<OVTrialVariable>(*x, "Delay");
  for (int ms : {100, 200}) {
    auto* level = new Tavrel::Var::IntSingleLevel(ms);
    var->GetVariable()->AddValue(level);
  }
  auto* rule = Add<OVRule>(*x, "Skip");
  rule->m_context = 4;
  MetaTFPredicate when;
  when.m_rows.resize(2);
  when.m_rows[0].m_kind = kExprAlways;
  when.m_rows[1].m_kind = kExprMeasure;
  when.m_rows[1].m_measure = kMeasurePresentations;
  // Joins the second row to the first with "or", so the stored rule covers both a plain row and a
  // non-default join.
  when.m_rows[1].m_joinedByAnd = false;
  rule->m_predicateData = when.Encode();
  OVActionList actions;
  actions.m_actions.resize(1);
  actions.m_actions[0].m_kind = kActSkipNextTrial;
  rule->m_actionData = actions.Encode();
  auto* param = Add<OVParameter>(*x, "Score");
  param->m_paramType = OVParameter::Counter;

  std::vector<OVBlock*> blocks;
  for (unsigned b = 0; b < size.blocks; ++b) {
    auto* block = Add<OVBlock>(*x, wxString::Format("Block %u", b + 1));
    block->SetRandomizeFlag(b % 2 == 0);
    block->m_loopingMode = OVBlock::LoopNTimes;
    block->m_loopCount = 3;
    block->SetPauseExtraActionSettings(true, 10, wxString::FromUTF8("Pause – bitte warten"));
    blocks.push_back(block);
    for (unsigned t = 0; t < size.trialsPerBlock; ++t) {
      auto* trial = Add<OVTrial>(*x, wxString::Format("Trial %u.%u", b + 1, t + 1));
      trial->SetStartPeriod(static_cast<int>(500 + t));
      // Alternates the two difficulty tags: trials 0 and 2 get index 0, trial 1 gets index 1.
      trial->GetUsedTags().AddChildElement(trialTags->GetCollectionOfUsedTags_deprecated().GetElementPtr(t % 2), 0);
      if (t == 0) trial->LinkRule(rule);
      block->LinkChild(trial, t);
      for (unsigned e = 0; e < size.eventsPerTrial; ++e) {
        auto* ev = Add<OVEvent>(*x, wxString::Format("Event %u.%u.%u", b + 1, t + 1, e + 1));
        // With the default two events, event 0 gets plug-in 300 and the image file, event 1 gets
        // 330 and the word list, matching the IDs given to those stimuli above.
        ev->SetPlugInID(e % 2 ? 330 : 300);
        ev->SetPlugInData(Bytes(static_cast<int>(t + e), 24));
        ev->m_timeLimitMs = 250 + e;
        // True for the last event of a trial only.
        ev->m_recordResponse = e + 1 == size.eventsPerTrial;
        ev->GetAcceptedResponses().AddChildElement(x->GetElementByTypeAndID(OVResponseType, left->GetElementID()), 0);
        ev->LinkCorrectResponse(0, static_cast<int32_t>(right->GetElementID()));
        ev->m_feedbackSet.AddFeedback(OVFeedback::ReactionTooSlow).m_timeThresholdMs = 900;
        if (e == 0)
          ev->GetUsedStimFiles().AddChildElement(file, 0);
        else
          ev->SetStimListID(list->GetElementID());
        trial->LinkChild(ev, e * 10);
      }
    }
  }
  auto* group = Add<OVParticipantGroup>(*x, "Reversed");
  group->m_usesAllBlocks = false;
  // Adds the blocks back to front, so the group's order differs from the experiment's: Block 2,
  // then Block 1.
  for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) group->AddUsedBlock(*it);
  // Comes last so that the building steps above don't leave the result marked as modified.
  x->Modify(false);
  return x;
}

}  // namespace OVTest
