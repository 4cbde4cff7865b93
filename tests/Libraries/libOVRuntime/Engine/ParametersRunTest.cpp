// Parameter operations in runs: what each does to each type, the bounds of counters and the
// limit of collections.
#include <gtest/gtest.h>

#include "OVDataFile.h"
#include "OVRunParameters.h"

using namespace Orvane;

namespace {

// Gives one parameter for each type under test, with two counters so that bounded and unbounded
// arithmetic can be compared. The starting values matter: every expected value in the tests below
// is worked out from them.
std::vector<OVPlanParameter> Plan() {
  OVPlanParameter counter;
  counter.name = "n";
  counter.type = OVPlanParameter::kCounter;
  counter.initialCounter = 3;
  counter.hasMinimum = counter.hasMaximum = true;
  counter.minimum = -2;
  counter.maximum = 10;
  // Copied from the bounded counter, so it still holds -2 and 10; clearing the two flags is what
  // frees it. It starts 47 below the largest int, so a big increment has to saturate.
  OVPlanParameter open = counter;
  open.name = "big";
  open.hasMinimum = open.hasMaximum = false;
  open.initialCounter = 2147483600;
  OVPlanParameter text;
  text.name = "t";
  text.type = OVPlanParameter::kText;
  text.initialText = "a";
  OVPlanParameter response;
  response.name = "r";
  response.type = OVPlanParameter::kResponse;
  OVPlanParameter timer;
  timer.name = "clock";
  timer.type = OVPlanParameter::kTimer;
  OVPlanParameter bag;
  bag.name = "bag";
  bag.type = OVPlanParameter::kCollection;
  bag.sizeLimit = 2;
  return {counter, open, text, response, timer, bag};
}

}  // namespace

TEST(ParametersRun, OperationsByType) {
  using P = OVRunParameters;
  // The rows run in order on one set of parameters, so each expected value builds on the rows
  // before it: n goes 3, 7, 10, -2, 4 and back to 3. Where ok is false, the value is the one the
  // parameter already had, or empty for an unknown name. Subtracting the lowest int from big is
  // really an addition, so it stays at the maximum.
  struct Step {
    const char* name;
    int op;
    const char* text;
    int number;
    double now;
    bool ok;
    const char* value;  // afterwards, at the same moment
  } steps[] = {
      {"n", P::kIncrement, "", 4, 0, true, "7"},
      {"n", P::kIncrement, "", 100, 0, true, "10"},  // held at the maximum
      {"n", P::kDecrement, "", 50, 0, true, "-2"},   // held at the minimum
      {"n", P::kSetCounter, "", 4, 0, true, "4"},
      {"n", P::kReset, "", 0, 0, true, "3"},
      {"n", P::kSetText, "x", 0, 0, false, "3"},                      // not a text parameter
      {"big", P::kIncrement, "", 2147483647, 0, true, "2147483647"},  // saturates, never wraps
      {"big", P::kDecrement, "", -2147483647 - 1, 0, true, "2147483647"},
      {"big", P::kRandomCounter, "", 0, 0, false, "2147483647"},  // needs both bounds
      {"t", P::kAppendText, "bc", 0, 0, true, "abc"},
      {"t", P::kStoreTypedText, "", 0, 0, true, "typed"},
      {"t", P::kSetText, "z", 0, 0, true, "z"},
      {"t", P::kReset, "", 0, 0, true, "a"},
      {"t", P::kIncrement, "", 1, 0, false, "a"},
      {"r", P::kStoreResponse, "", 0, 0, true, "left"},
      {"r", P::kReset, "", 0, 0, true, ""},
      {"clock", P::kStartTimer, "", 0, 100, true, "0"},
      {"clock", P::kStartTimer, "", 0, 150, true, "50"},  // already running: keeps its start
      {"clock", P::kPauseTimer, "", 0, 400, true, "300"},
      {"clock", P::kPauseTimer, "", 0, 900, true, "300"},
      {"clock", P::kStartTimer, "", 0, 1000, true, "300"},
      {"bag", P::kAddTrial, "", 0, 0, true, "1"},
      {"bag", P::kAddTrial, "", 0, 0, true, "2"},
      {"bag", P::kAddTrial, "", 0, 0, true, "2"},  // keeps at most its limit
      {"bag", P::kStartTimer, "", 0, 0, false, "2"},
      {"nobody", P::kReset, "", 0, 0, false, ""},
      {"n", 13, "", 0, 0, false, "3"},
  };
  const auto plan = Plan();
  P params(plan, 1);
  P::Moment at;
  at.response = "left";
  at.typedText = "typed";
  int trial = 0;
  for (const Step& s : steps) {
    at.now = s.now;
    // Trial ids count table rows from 1, whether or not the row uses them. Inserting a row above
    // the bag rows changes the ids expected below.
    at.trialId = ++trial;
    EXPECT_EQ(params.Apply(s.name, s.op, s.text, s.number, at), s.ok) << s.name << " " << s.op;
    EXPECT_EQ(params.ValueText(s.name, s.now), s.value) << s.name << " " << s.op;
  }
  // The clock had 300 when it was restarted at 1000, and 250 more have passed by 1250.
  EXPECT_EQ(params.ValueText("clock", 1250), "550");
  // The bag rows are the 22nd to 24th. With a limit of 2, the third add pushes out the oldest, 22.
  EXPECT_EQ(params.Trials("bag"), (std::vector<int>{23, 24}));

  // Values from another parameter; a random counter stays within its bounds.
  EXPECT_TRUE(params.ApplyFrom("t", P::kAppendText, "n", at));
  EXPECT_EQ(params.ValueText("t", 0), "a3");
  // A collection read as a number gives its size, so n goes from 3 to 3 + 2 = 5.
  EXPECT_TRUE(params.ApplyFrom("n", P::kIncrement, "bag", at));
  EXPECT_EQ(params.ValueText("n", 0), "5");
  EXPECT_FALSE(params.ApplyFrom("n", P::kSetCounter, "nobody", at));
  // Reset takes no value, so it is refused even though the source exists.
  EXPECT_FALSE(params.ApplyFrom("n", P::kReset, "bag", at));
  // Both bounds are themselves allowed results.
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(params.Apply("n", P::kRandomCounter, "", 0, at));
    const int v = std::stoi(params.ValueText("n", 0));
    ASSERT_TRUE(v >= -2 && v <= 10) << v;
  }
}

TEST(ParametersRun, BuiltInNamesAreTheFixedColumns) {
  // Only presence is checked, so extra names or another order still pass.
  const auto names = DynamicRuntimeEnvironment::GetVectorOfBuiltInParamNames();
  for (const char* fixed :
       {"Participant", "Group", "Session", "BlockName", "BlockNumber", "TrialName", "TrialNumber", "EventName",
        "EventNumber", "Response", "RT", "Correctness", "CorrectResponses", "CumulativeTime", "CutShort", "ListItem"})
    EXPECT_NE(std::find(names.begin(), names.end(), fixed), names.end()) << fixed;
}
