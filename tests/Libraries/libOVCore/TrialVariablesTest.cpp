/*
 * Follows trial variables from the text of an integer level to the settings of the policy pages:
 * parsing, a round trip through a saved experiment, earlier stored bodies, copying, and loading
 * and committing a page. Stored writes loose fields as the bytes of a body and ReadInto hands them
 * to a single variable, so early forms can be built without an experiment file. Labels turns the
 * levels of a variable into name=value texts, by which the tests compare whole level lists. Only
 * the round trip uses an experiment; the other tests work on variables without one.
 */
#include <gtest/gtest.h>

#include <wx/mstream.h>

#include "ModelFixtures.h"
#include "OVCore/OVModelElements.h"

using namespace Orvane;
using namespace Tavrel::Var;

namespace {

// T is deduced from the arguments, so their types and order are the stored layout: a body is built
// from two int32_t, a vector of texts and a vector of bytes. std::tie binds to the by-value
// parameters, which live until the call ends.
template <class... T>
std::vector<uint8_t> Stored(T... fields) {
  wxMemoryOutputStream mem;
  wxDataOutputStream out(mem);
  Fields::PutAll(out, std::tie(fields...));
  std::vector<uint8_t> bytes(mem.GetLength());
  mem.CopyTo(bytes.data(), bytes.size());
  return bytes;
}

bool ReadInto(OVTrialVariable& v, const std::vector<uint8_t>& bytes) {
  wxMemoryInputStream mem(bytes.data(), bytes.size());
  wxDataInputStream in(mem);
  return v.ReadBody(0, in);
}

std::vector<wxString> Labels(const Variable& v) {
  std::vector<wxString> out;
  for (const VarValue* l : v.GetValueList()) out.push_back(LevelLabel(*l) + "=" + l->GetValueAsString());
  return out;
}

}  // namespace

// Blanks around the number, a sign and leading zeros are accepted, with 007 read as decimal 7. The
// bounds are tested at both ends and one past them. The output is compared only after success, so
// nothing is promised here about its value after a refusal.
TEST(TrialVariables, Int32PiecesAcceptOnlyWholeNumbersInRange) {
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
  } cases[] = {{"10", true, 10},
               {" 20 ", true, 20},
               {"-5", true, -5},
               {"+7", true, 7},
               {"007", true, 7},
               {"2147483647", true, INT32_MAX},
               {"-2147483648", true, INT32_MIN},
               {"2147483648", false, 0},
               {"-2147483649", false, 0},
               {"99999999999999999999", false, 0},
               {"", false, 0},
               {"abc", false, 0},
               {"1.5", false, 0},
               {"0x10", false, 0},
               {"-", false, 0},
               {"1 2", false, 0}};
  for (const Case& c : cases) {
    int32_t v = 0;
    EXPECT_EQ(ParseInt32(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

TEST(TrialVariables, SavedAndReopenedExperimentKeepsEverything) {
  OVExperiment x;
  auto* where = new OVTrialVariable(&x, OVTrialVariable::KindLocation);
  where->SetName("Where");
  where->SetNote("left & right");
  auto* left = new LocationSingleLevel(0);
  left->SetName("Left");
  left->SetX(-200);
  left->SetY(35);
  where->GetVariable()->AddValue(left);
  where->GetVariable()->SetSelectionPolicy(TLSP_RandNoRepl);
  where->GetVariable()->SetRestartPoint(RestartAtEachTrialAndFeedbackRepeat);
  where->GetVariable()->SetPolicyFlag(true);
  where->SetSaveToDataFlag(true);
  x.AddNewElement(where);
  // The second variable takes other values for its settings, with the policy flag false and the
  // save flag left alone, so a field that is lost or mixed up shows.
  auto* ink = new OVTrialVariable(&x, OVTrialVariable::KindColor);
  ink->SetName("Ink");
  auto* red = new ColorSingleLevel(0);
  red->SetName("Red\tish");  // a tab in a name must not split the stored level
  red->SetColor(wxColour(255, 0, 16));
  ink->GetVariable()->AddValue(red);
  ink->GetVariable()->SetSelectionPolicy(TLSP_Manual);
  ink->GetVariable()->SetRestartPoint(RestartAtNewGroup);
  ink->GetVariable()->SetPolicyFlag(false);
  x.AddNewElement(ink);

  const std::vector<uint8_t> bytes = x.SerializeToBytes();
  OVExperiment back;
  wxString problem;
  ASSERT_TRUE(back.LoadFromBytes(bytes.data(), bytes.size(), problem)) << problem;
  const auto* w = back.GetElementAt<OVTrialVariable>(0);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->GetName(), "Where");
  EXPECT_EQ(w->GetVariable()->GetName(), "Where");
  EXPECT_EQ(w->GetNote(), "left & right");
  EXPECT_EQ(w->GetKind(), OVTrialVariable::KindLocation);
  EXPECT_EQ(w->GetVariable()->GetTypeID(), kLocationType);
  EXPECT_EQ(Labels(*w->GetVariable()), std::vector<wxString>{"Left=-200,35"});
  EXPECT_EQ(w->GetVariable()->GetSelectionPolicy(), TLSP_RandNoRepl);
  EXPECT_EQ(w->GetVariable()->GetRestartPoint(), RestartAtEachTrialAndFeedbackRepeat);
  EXPECT_TRUE(w->GetVariable()->GetPolicyFlag());
  EXPECT_TRUE(w->GetSaveToDataFlag());
  const auto* i = back.GetElementAt<OVTrialVariable>(1);
  ASSERT_TRUE(i);
  EXPECT_EQ(Labels(*i->GetVariable()), std::vector<wxString>{"Red ish=#FF0010"});
  EXPECT_EQ(i->GetVariable()->GetSelectionPolicy(), TLSP_Manual);
  EXPECT_EQ(i->GetVariable()->GetRestartPoint(), RestartAtNewGroup);
  EXPECT_FALSE(i->GetVariable()->GetPolicyFlag());
  EXPECT_FALSE(i->GetSaveToDataFlag());
  // The tab in the level name was already replaced by a space in the first save, so saving the
  // reopened experiment gives the same bytes.
  EXPECT_EQ(back.SerializeToBytes(), bytes);
}

TEST(TrialVariables, EarlierStoredFormsStillRead) {
  // All five rows load, and policy 0 with restart 1 stand in wherever the stored policy is absent,
  // unknown or out of range. Level texts that are no 32-bit whole number are dropped without
  // failing the load: of the five in the first row only 100 and 200 remain, 4294967296 being too
  // large.
  struct Case {
    const char* what;
    int32_t kind, type;
    std::vector<wxString> levels;
    std::vector<uint8_t> policy;
    std::vector<wxString> expect;
    int policyCode, restart;
  } cases[] = {
      // Files from before the policy was stored: plain level texts, no policy bytes.
      {"plain numbers", 2, 2001, {"100", " 200", "soon", "1e3", "4294967296"}, {}, {"100=100", "200=200"}, 0, 1},
      {"plain location names", 0, 2003, {"Top"}, {}, {"Top=0,0"}, 0, 1},
      {"unknown policy bytes", 2, 2001, {"5"}, {1, 2, 3}, {"5=5"}, 0, 1},
      {"policy and restart out of range", 2, 2001, {}, {0x56, 1, 0, 0, 0, 9, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0}, {}, 0, 1},
      {"negative policy", 2, 2001, {}, {0x56, 1, 0xFF, 0xFF, 0xFF, 0xFF, 5, 0, 0, 0, 1, 0}, {}, 0, 1},
  };
  for (const Case& c : cases) {
    OVTrialVariable v(nullptr);
    ASSERT_TRUE(ReadInto(v, Stored(c.kind, c.type, c.levels, c.policy))) << c.what;
    EXPECT_EQ(Labels(*v.GetVariable()), c.expect) << c.what;
    EXPECT_EQ(v.GetVariable()->GetSelectionPolicy(), c.policyCode) << c.what;
    EXPECT_EQ(v.GetVariable()->GetRestartPoint(), c.restart) << c.what;
    EXPECT_EQ(v.GetKind(), c.kind) << c.what;
  }
  OVTrialVariable cut(nullptr);
  // Four bytes hold the first int32 field and nothing more, so reading has to report failure.
  EXPECT_FALSE(ReadInto(cut, {0, 0, 0, 2})) << "truncated";
}

TEST(TrialVariables, CopiesOwnTheirLevels) {
  OVTrialVariable a(nullptr);
  a.GetVariable()->AddValue(new IntSingleLevel(10));
  OVTrialVariable b(a);
  // The copy's level is changed to 99 through its pointer; the original still reading 10 shows
  // that the levels were copied, not shared.
  static_cast<IntSingleLevel*>(b.GetVariable()->GetValueList()[0])->SetValue(99);
  EXPECT_EQ(a.GetVariable()->GetValueList()[0]->GetValueAsString(), "10");
  a = b;
  EXPECT_EQ(a.GetVariable()->GetValueList()[0]->GetValueAsString(), "99");
  EXPECT_NE(a.GetVariable()->GetValueList()[0], b.GetVariable()->GetValueList()[0]);

  // Handing the variable its own levels back (reordered) keeps them alive.
  Variable& v = *a.GetVariable();
  v.AddValue(new IntSingleLevel(20));
  std::vector<VarValue*> swapped{v.GetValueList()[1], v.GetValueList()[0]};
  v.SetValueList(swapped);
  EXPECT_EQ(Labels(v), (std::vector<wxString>{"20=20", "99=99"}));

  // A type change installs a new variable under the trial variable's name.
  a.SetName("Delay");
  a.SetVariable(VarType::CreateNewVariable(kColourType, "other"), true);
  EXPECT_EQ(a.GetVariable()->GetTypeID(), kColourType);
  EXPECT_EQ(a.GetVariable()->GetName(), "Delay");
}

TEST(TrialVariables, PolicyPagesLoadAndCommit) {
  struct Case {
    const char* what;
    int storedPolicy, storedRestart;
    bool storedFlag;
    int page;                          // the page shown at OK
    void (*change)(PolicyPageState&);  // what the user does on it
    int policy, restart;
    bool flag;
  } cases[] = {
      {"sequential each block switched to with-replacement", 0, 2, false, 2, nullptr, 2, 1, false},
      {"no-replacement restart 4 unchanged", 1, 4, true, 1, nullptr, 1, 4, true},
      {"restart 3 then Randomize again", 1, 3, false, 1, [](PolicyPageState& s) { s.feedbackChoice = 1; }, 1, 4, false},
      {"Each block after Each trial", 1, 4, false, 1, [](PolicyPageState& s) { s.restartChoice = 2; }, 1, 2, false},
      {"manual restart 2 stores 1", 3, 2, true, 3, nullptr, 3, 1, true},
      {"manual group", 3, 0, false, 3, nullptr, 3, 0, false},
      {"with-replacement keeps flag", 2, 0, true, 2, nullptr, 2, 0, true},
      {"with-replacement restart 4 shows run", 2, 4, false, 2, nullptr, 2, 1, false},
      {"sequential restart 4 opens on default", 0, 4, false, 0, nullptr, 0, 1, false},
      {"switch to no-replacement gets its defaults", 0, 0, true, 1, nullptr, 1, 1, false},
  };
  for (const Case& c : cases) {
    Variable v(kIntegerType, "v");
    v.SetSelectionPolicy(c.storedPolicy);
    v.SetRestartPoint(c.storedRestart);
    v.SetPolicyFlag(c.storedFlag);
    // A page opened for the stored policy starts from the variable's settings, a page for another
    // policy from its defaults. That is why switching from sequential with restart 2 to
    // with-replacement stores restart 1, and why the flag true becomes false in the last row.
    PolicyPageState s = c.page == c.storedPolicy ? LoadPolicyPage(c.page, v) : DefaultPolicyPage(c.page);
    if (c.change) c.change(s);
    CommitPolicyPage(c.page, s, v);
    EXPECT_EQ(v.GetSelectionPolicy(), c.policy) << c.what;
    EXPECT_EQ(v.GetRestartPoint(), c.restart) << c.what;
    EXPECT_EQ(v.GetPolicyFlag(), c.flag) << c.what;
  }
  // The page is passed as an argument, so the variable's own policy need not be set. Restart 3
  // opens with the feedback choice at 0; changing that to 1 is what turns 3 into 4 in the table
  // above.
  Variable v(kIntegerType, "v");
  v.SetRestartPoint(3);
  const PolicyPageState s = LoadPolicyPage(TLSP_RandNoRepl, v);
  EXPECT_TRUE(s.feedbackEnabled);
  EXPECT_EQ(s.feedbackChoice, 0);
  EXPECT_FALSE(DefaultPolicyPage(TLSP_RandNoRepl).feedbackEnabled);
}
