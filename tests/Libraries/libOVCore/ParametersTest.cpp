/*
 * Checks experiment parameters at three levels: choosing a free name, editing the collection, and
 * reading settings from an element's raw bytes. The collection test runs as one sequence in which
 * additions, refusals and replacements build the state that is then serialized, loaded into a
 * second experiment and edited there. Its index-based checks therefore depend on the order in
 * which Score, Bag and Word were added.
 */
#include <gtest/gtest.h>

#include "OVCore/OVExperiment.h"
#include "OVCore/OVModelElements.h"

using namespace Orvane;

// A free name comes back unchanged; a taken one has its trailing number raised until it is free,
// so Item9 with Item9 and Item10 taken gives Item11. A name without a number starts at 1. Matching
// is case-sensitive, and the very long run of nines gets a 1 appended instead of being counted on.
TEST(Parameters, NewNamesCountOnFromTrailingNumbers) {
  struct Case {
    const char* wanted;
    std::vector<wxString> taken;
    const char* expect;
  } cases[] = {
      {"Untitled Text Parameter", {}, "Untitled Text Parameter"},
      {"Untitled Text Parameter", {"Untitled Text Parameter"}, "Untitled Text Parameter1"},
      {"Untitled Text Parameter", {"Untitled Text Parameter", "Untitled Text Parameter1"}, "Untitled Text Parameter2"},
      {"Item9", {"Item9"}, "Item10"},
      {"Item9", {"Item9", "Item10"}, "Item11"},
      {"7", {"7"}, "8"},
      {"Count", {"count"}, "Count"},
      {"Big99999999999999999999", {"Big99999999999999999999"}, "Big999999999999999999991"},
  };
  for (const Case& c : cases) {
    // The case is const and GetNewName takes a pointer to the list, so it is handed a copy.
    std::vector<wxString> taken = c.taken;
    EXPECT_EQ(Tavrel::GetNewName(c.wanted, &taken), c.expect) << c.wanted;
  }
}

TEST(Parameters, CollectionKeepsNamesUniqueAndStoresEveryField) {
  OVExperiment x;
  auto params = x.GetParameters();
  OrderFormForParameterCreation score("Score", OVParameter::Counter);
  score.m_initialCounterValue = -3;
  score.m_hasMinimum = true;
  score.m_minimum = -10;
  score.m_hasMaximum = true;
  // The largest 32-bit signed value, which must survive the round trip unclipped.
  score.m_maximum = 2147483647;
  score.m_saveToDataFile = true;
  score.m_description = "points <so far>";
  ASSERT_TRUE(params->AddNewItem(score));
  OrderFormForParameterCreation bag("Bag", OVParameter::CollectionOfTrials);
  bag.m_collectionSizeLimit = 7;
  ASSERT_TRUE(params->AddNewItem(bag));
  OrderFormForParameterCreation word("Word", OVParameter::Text);
  word.m_initialText = "hello";
  ASSERT_TRUE(params->AddNewItem(word));

  struct Refused {
    const char* what;
    OrderFormForParameterCreation record;
  } refused[] = {{"taken name", {"Score", OVParameter::Text}},
                 {"empty name", {"", OVParameter::Text}},
                 {"unknown type", {"Odd", 1234}},
                 {"control character", {"A\tB", OVParameter::Text}}};
  // Each refusal must leave the collection as it was, which the count of three confirms
  // afterwards.
  for (const Refused& r : refused) EXPECT_FALSE(params->AddNewItem(r.record)) << r.what;
  EXPECT_EQ(params->ItemCount(), 3u);

  // Renaming onto another parameter's name, or replacing a name nobody has, stores nothing.
  OrderFormForParameterCreation renamed = params->ItemDataAtIndex(1);
  renamed.m_paramName = "Score";
  EXPECT_FALSE(params->ReplaceItem("Bag", renamed));
  EXPECT_FALSE(params->ReplaceItem(OrderFormForParameterCreation().m_paramName, OrderFormForParameterCreation()));
  EXPECT_FALSE(params->ReplaceItem("Nobody", bag));
  renamed.m_paramName = "Basket";
  // The form asks for another type, but replacing keeps the stored one: the item becomes Basket,
  // stays at index 1 and is still a CollectionOfTrials.
  renamed.m_paramType = OVParameter::Text;
  ASSERT_TRUE(params->ReplaceItem("Bag", renamed));
  EXPECT_EQ(params->GetVisibleParamNamesVector(), (std::vector<wxString>{"Score", "Basket", "Word"}));
  EXPECT_EQ(params->ItemDataAtIndex(1).m_paramType, OVParameter::CollectionOfTrials);

  // Loading into a fresh experiment means the values below can come only from the bytes.
  const std::vector<uint8_t> bytes = x.SerializeToBytes();
  OVExperiment back;
  wxString problem;
  ASSERT_TRUE(back.LoadFromBytes(bytes.data(), bytes.size(), problem)) << problem;
  auto again = back.GetParameters();
  const OrderFormForParameterCreation s = again->ItemDataAtIndex(0);
  EXPECT_EQ(s.m_paramName, "Score");
  EXPECT_EQ(s.m_paramType, OVParameter::Counter);
  EXPECT_EQ(s.m_initialCounterValue, -3);
  EXPECT_TRUE(s.m_hasMinimum && s.m_hasMaximum && s.m_saveToDataFile);
  EXPECT_EQ(s.m_minimum, -10);
  EXPECT_EQ(s.m_maximum, 2147483647);
  EXPECT_EQ(s.m_description, "points <so far>");
  EXPECT_EQ(again->ItemDataAtIndex(1).m_collectionSizeLimit, 7);
  EXPECT_EQ(again->ItemDataAtIndex(2).m_initialText, "hello");

  ASSERT_TRUE(again->RemoveItem("Basket"));
  EXPECT_FALSE(again->RemoveItem("Basket"));
  EXPECT_EQ(again->GetVisibleParamNamesVector(), (std::vector<wxString>{"Score", "Word"}));
  // Two items remain, so index 5 is past the end and yields a form with an empty name instead of
  // failing.
  EXPECT_EQ(again->ItemDataAtIndex(5).m_paramName, "");
}

// Absent, short or unrecognised settings must not be an error: each of the three byte strings
// gives the same defaults, with a size limit of -1, a counter of 0 and no saving to the data file.
TEST(Parameters, ParametersSavedWithoutSettingsGetTypeDefaults) {
  OVExperiment x;
  for (std::vector<uint8_t> data :
       {std::vector<uint8_t>{}, std::vector<uint8_t>{1, 2, 3}, std::vector<uint8_t>{0x50, 1, 0}}) {
    OVParameter p(&x);
    p.m_paramType = OVParameter::CollectionOfTrials;
    p.m_data = data;
    const OrderFormForParameterCreation r = p.GetOrderForm();
    EXPECT_EQ(r.m_collectionSizeLimit, -1);
    EXPECT_EQ(r.m_initialCounterValue, 0);
    EXPECT_FALSE(r.m_saveToDataFile);
  }
}
