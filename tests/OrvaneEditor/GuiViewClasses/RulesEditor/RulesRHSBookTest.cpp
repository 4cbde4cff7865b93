// The right-hand book of rule rows: pages made on first use, one common size cached in the
// configuration, locking, forced control events and the collection sheet's delayed opening.
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

#include <gtk/gtk.h>
#include <wx/clrpicker.h>
#include <wx/fileconf.h>
#include <wx/frame.h>
#include <wx/hyperlink.h>
#include <wx/sizer.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "ModelFixtures.h"
#include "OVCore/OVExperiment.h"
#include "OVCore/TrialVariables.h"
#include "OVCore/OVModelElements.h"
#include "RuleRowRHSChoiceBookWithHiddenCtrl.h"
#include "RuleComponentRowPanel.h"
#include "RuleRowRHSPanels.h"
#include "LongListChoice.h"
#include "LongListChoicePopup.h"
#include "RulesHelperMappingsLHS_To_RHS_AndMore.h"
#include "Screenshot.h"
#include "WxTestEnvironment.h"
#include "WxTestScratch.h"

WX_TEST_ENVIRONMENT_GUI();

using Book = RuleRowRHSChoiceBookWithHiddenCtrl;
using namespace Orvane;

namespace {

// Every page number the book makes.
const std::vector<unsigned long> kBuiltPages = [] {
  std::vector<unsigned long> pages;
  for (unsigned long page = 0; page < Book::kPageCount; ++page) pages.push_back(page);
  return pages;
}();

void AddParameterOfEveryKind(OVExperiment& x) {
  for (auto [name, type] : {std::pair<const char*, int>{"clock", OVParameter::Timer},
                            {"count", OVParameter::Counter},
                            {"key", OVParameter::Response},
                            {"words", OVParameter::Text},
                            {"bag", OVParameter::CollectionOfTrials}}) {
    auto* p = new OVParameter(&x);
    p->SetName(name);
    p->m_paramType = type;
    x.AddNewElement(p);
  }
}

long Now() { return long(wxDateTime::Now().GetTicks()); }

// Each test starts as a fresh process would: its own configuration file, no size known yet.
class RulesRHSBook : public ::testing::Test {
 protected:
  void SetUp() override {
    static int n = 0;
    path = ovtest::ScratchDir() + wxString::Format("/config%d", ++n);
    delete wxConfigBase::Set(new wxFileConfig("OrvaneTest", "", path, "", wxCONFIG_USE_LOCAL_FILE));
    Book::ForgetCommonSize();
    frame = new wxFrame(nullptr, wxID_ANY, "Rules book");
    sizer = new wxBoxSizer(wxVERTICAL);
    frame->SetSizer(sizer);
  }
  void TearDown() override { frame->Destroy(); }

  Book* AddBook() {
    auto* book = new Book(2, frame, 10106);
    sizer->Add(book, 0, wxALL, 2);
    return book;
  }

  void WriteCache(long version, long refresh, long height, long width) {
    wxConfigBase* c = wxConfigBase::Get();
    c->Write("/RulesRowLayoutCaching/Version", version);
    c->Write("/RulesRowLayoutCaching/Refresh", refresh);
    c->Write("/RulesRowLayoutCaching/Height", height);
    c->Write("/RulesRowLayoutCaching/Width", width);
  }

  wxString path;
  wxFrame* frame = nullptr;
  wxSizer* sizer = nullptr;
};

}  // namespace

TEST(RulesRHSBookCache, WhichStoredSizesCount) {
  const long now = 2000000000;
  struct Case {
    long version, age, height, width;
    bool usable;
  } cases[] = {
      {6, 4838399, 5, 101, true}, {6, 0, 300, 400, true},       {6, -86400, 30, 400, true},  // future stamp
      {5, 10, 30, 400, false},    {6, 4838400, 30, 400, false}, {6, 10, 4, 400, false},     {6, 10, 30, 100, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Book::CachedSizeIsUsable(c.version, now - c.age, c.height, c.width, now), c.usable)
        << c.version << " " << c.age << " " << c.height << "x" << c.width;
  // An age that does not fit a long is not "below" the limit.
  EXPECT_FALSE(Book::CachedSizeIsUsable(6, LONG_MIN, 30, 400, now));
}

// No book makes a page before it is asked for, the first of a process neither: it measures the
// largest pages alone, and the size it finds is that of the largest of all pages.
TEST_F(RulesRHSBook, EveryBookMakesPagesOnDemandAndAllTakeTheLargestPagesSize) {
  Book* first = AddBook();
  EXPECT_EQ(first->GetPageCount(), 0u);
  const wxSize common = first->GetBestSize();
  EXPECT_GT(common.GetWidth(), 100);
  // The measured size went to the configuration with the version and the time.
  long version = 0, refresh = 0, width = 0;
  wxConfigBase::Get()->Read("/RulesRowLayoutCaching/Version", &version);
  wxConfigBase::Get()->Read("/RulesRowLayoutCaching/Refresh", &refresh);
  wxConfigBase::Get()->Read("/RulesRowLayoutCaching/Width", &width);
  EXPECT_EQ(version, 6);
  EXPECT_NEAR(refresh, Now(), 5);
  EXPECT_EQ(width, common.GetWidth());
  EXPECT_EQ(first->GetPageCount(), 0u);

  Book* every = AddBook();
  wxSize largest(0, 0);
  for (unsigned long page : kBuiltPages) {
    every->SetSelection(page);
    largest.IncTo(every->GetPagePanel(page)->GetBestSize());
  }
  EXPECT_EQ(common, largest);

  Book* second = AddBook();
  EXPECT_EQ(second->GetPageCount(), 0u);
  second->SetSelection(8);
  second->SetSelection(2);
  EXPECT_EQ(second->FindPage(second->GetPagePanel(8)), 0);
  EXPECT_EQ(second->FindPage(second->GetPagePanel(2)), 1);
  EXPECT_EQ(second->GetPageText(0), "");
  EXPECT_EQ(second->GetSelection(), 1);
  EXPECT_EQ(second->GetMinSize(), common);
  EXPECT_EQ(second->GetMaxSize(), common);
  // A page number the book has no page for selects the first position.
  second->SetSelection(37);
  EXPECT_EQ(second->GetSelection(), 0);
  EXPECT_EQ(second->GetPageCount(), 2u);
}

// With no saved layout the first book measures it, and the layout is on disk at once, not only
// after a normal quit. Handed the experiment, the book fills the page it shows; another page is
// filled when it is shown or asked for, with the content handed over last.
TEST_F(RulesRHSBook, FreshBookSavesItsLayoutAtOnceAndFillsAPageWhenShown) {
  OVExperiment x;
  for (const char* name : {"Fixation", "Target", "Mask"}) OVTest::Add<OVEvent>(x, name);
  Book* book = AddBook();
  const int width = book->GetBestSize().GetWidth();
  long stored = 0;
  EXPECT_TRUE(wxFileConfig("OrvaneTest", "", path, "", wxCONFIG_USE_LOCAL_FILE)
                  .Read("/RulesRowLayoutCaching/Width", &stored));
  EXPECT_EQ(stored, width);

  constexpr unsigned long kPresentEventPage = 21, kPresentBlockPage = 20;
  book->SetSelection(kPresentEventPage);
  book->SetSelection(kPresentBlockPage);
  auto* events = dynamic_cast<wxChoice*>(book->GetPagePanel(kPresentEventPage)->FindWindow("rule_rhs_choice1"));
  auto* blocks = dynamic_cast<wxChoice*>(book->GetPagePanel(kPresentBlockPage)->FindWindow("rule_rhs_choice1"));
  ASSERT_TRUE(events && blocks);
  book->SetSelection(2);
  book->RepopulateAllShownDropDowns(&x);
  EXPECT_EQ(events->GetCount(), 1u) << "a page not shown was filled";
  book->SetSelection(kPresentEventPage);
  ASSERT_EQ(events->GetCount(), 3u);
  EXPECT_EQ(events->GetString(1), "Target");
  // Handed over again while shown: at once. While hidden: when next shown, not with what it had.
  OVTest::Add<OVEvent>(x, "Feedback");
  book->RepopulateAllShownDropDowns(&x);
  EXPECT_EQ(events->GetCount(), 4u);
  book->SetSelection(2);
  OVTest::Add<OVEvent>(x, "Rest");
  book->RepopulateAllShownDropDowns(&x);
  EXPECT_EQ(events->GetCount(), 4u);
  book->SetSelection(kPresentEventPage);
  EXPECT_EQ(events->GetCount(), 5u);
  // A page asked for without being shown has the experiment's content too.
  OVTest::Add<OVBlock>(x, "Main");
  EXPECT_EQ(blocks->GetCount(), 1u);
  book->GetPagePanel(kPresentBlockPage);
  ASSERT_EQ(blocks->GetCount(), 1u);
  EXPECT_EQ(blocks->GetString(0), "Main");
}

TEST_F(RulesRHSBook, ValidCacheSkipsMeasuringAndInvalidOneIsIgnored) {
  WriteCache(6, Now() - 60, 33, 444);
  Book* book = AddBook();
  EXPECT_TRUE(Book::HasConfigSavedSize());
  EXPECT_EQ(book->GetPageCount(), 0u);
  EXPECT_EQ(book->GetBestSize(), wxSize(444, 33));

  Book::ForgetCommonSize();
  wxConfigBase::Get()->DeleteEntry("/RulesRowLayoutCaching/Height");
  Book* measured = AddBook();
  EXPECT_FALSE(Book::HasConfigSavedSize());
  EXPECT_NE(measured->GetBestSize(), wxSize(444, 33));

  // Sizes too small for the thresholds are never written.
  wxConfigBase::Get()->DeleteGroup("/RulesRowLayoutCaching");
  Book::SaveLatestSizeToConfig(wxSize(100, 30));
  Book::SaveLatestSizeToConfig(wxSize(300, 4));
  EXPECT_FALSE(wxConfigBase::Get()->HasEntry("/RulesRowLayoutCaching/Version"));
  Book::SaveLatestSizeToConfig(wxSize(101, 5));
  long height = 0;
  EXPECT_TRUE(wxConfigBase::Get()->Read("/RulesRowLayoutCaching/Height", &height));
  EXPECT_EQ(height, 5);
}

TEST_F(RulesRHSBook, LockedExperimentDisablesExactlyTheRegisteredControls) {
  WriteCache(6, Now(), 30, 400);  // pages on demand, as in a running editor
  OVExperiment x;
  Book* book = AddBook();
  book->RepopulateAllShownDropDowns(&x);
  for (unsigned long page : kBuiltPages) book->SetSelection(page);
  x.SetLockStateMinimal_forUseInPreview(true);
  book->PlayDead(false);

  auto* p01 = static_cast<RuleRowRHSPanel01*>(book->GetPagePanel(0));
  auto* p04 = static_cast<RuleRowRHSPanel04*>(book->GetPagePanel(3));
  auto* p05 = static_cast<RuleRowRHSPanel05*>(book->GetPagePanel(4));
  auto* p02 = static_cast<RuleRowRHSPanel02*>(book->GetPagePanel(1));
  auto* p08 = static_cast<RuleRowRHSPanel08*>(book->GetPagePanel(7));
  EXPECT_FALSE(p01->m_secondParameterChoice->IsEnabled());
  EXPECT_TRUE(p01->m_operatorChoice->IsEnabled());
  EXPECT_TRUE(p04->m_unitsChoice->IsEnabled());
  EXPECT_FALSE(p04->m_unitsLabel->IsEnabled());
  EXPECT_FALSE(p04->m_numberField->IsEnabled());
  EXPECT_FALSE(p05->m_percentLabel->IsEnabled());
  EXPECT_TRUE(p02->m_link->IsEnabled());
  EXPECT_FALSE(p08->m_levelChoice->IsEnabled());

  x.SetLockStateMinimal_forUseInPreview(false);
  book->PlayDead(false);
  EXPECT_TRUE(p01->m_secondParameterChoice->IsEnabled());
  EXPECT_TRUE(p04->m_numberField->IsEnabled());
}

TEST_F(RulesRHSBook, ANewPageReannouncesItsValuesOnlyWhileForcedEventsAreOn) {
  WriteCache(6, Now(), 30, 400);
  Book* book = AddBook();
  std::vector<int> ids;
  int userEvents = 0;
  // Forced events say so while they travel; the row commits only the others.
  auto record = [&](wxCommandEvent& e) {
    if (book->SendingForcedEvents())
      ids.push_back(e.GetId());
    else
      ++userEvents;
  };
  frame->Bind(wxEVT_CHOICE, record);
  frame->Bind(wxEVT_TEXT, record);

  book->SetEnablednessForAutomaticForcedEvents(false);
  book->SetSelection(3);
  EXPECT_TRUE(ids.empty());

  book->SetEnablednessForAutomaticForcedEvents(true);
  book->SetSelection(2);
  EXPECT_EQ(ids, (std::vector<int>{10114, 10157}));
  ids.clear();
  book->SetSelection(3);
  EXPECT_EQ(ids, (std::vector<int>{10114, 10122, 10157}));  // operator, units, number
  ids.clear();

  // A drop-down without a selection sends nothing (page 8 with no parameters to list).
  OVExperiment x;
  book->RepopulateAllShownDropDowns(&x);
  book->SetSelection(8);
  book->RepopulateAllShownDropDowns(&x);
  EXPECT_TRUE(ids.empty());
  // The second drop-down on demand, from a page not yet shown.
  EXPECT_EQ(book->ForceEventFromSecondDropDownChoiceOnSpecificPanel(0)->GetId(), 10110);
  EXPECT_EQ(ids, (std::vector<int>{10110}));
  EXPECT_EQ(book->ForceEventFromSecondDropDownChoice(), nullptr);

  // The user's own edit is not a forced one.
  EXPECT_EQ(userEvents, 0);
  book->SetSelection(2);
  static_cast<RuleRowRHSPanel03*>(book->GetPagePanel(2))->m_numberField->ChangeValue("");
  frame->Show();
  ASSERT_TRUE(ovtest::TypeInto(static_cast<RuleRowRHSPanel03*>(book->GetPagePanel(2))->m_numberField, "7",
                               [&] { return userEvents > 0; }));
  EXPECT_EQ(userEvents, 1);
  EXPECT_FALSE(book->SendingForcedEvents());
}

TEST_F(RulesRHSBook, CollectionSheetOpensOnceAQuarterSecondAfterAUsersPickWithoutBlocking) {
  WriteCache(6, Now(), 30, 400);
  Book* book = AddBook();
  frame->Show();
  int opened = 0, notified = 0;
  book->Bind(wxEVT_HYPERLINK, [&](wxHyperlinkEvent& e) {
    EXPECT_EQ(e.GetEventObject(), book->GetPagePanel(30)->FindWindow("settings_hyperlink"));
    ++opened;
  });
  book->SetNotificationFunctor([&] { ++notified; });

  // Chosen by code: never.
  book->SetSelection(30);
  ovtest::PumpFor(400);
  EXPECT_EQ(opened, 0);

  book->SetSelection(2);
  book->NotifyRealHumanClick();
  book->SetSelection(30);
  EXPECT_TRUE(book->NowShowingCollectionFunction());
  wxStopWatch idle;
  wxTheApp->ProcessIdle();
  EXPECT_LT(idle.Time(), 100) << "the idle handler held up the GUI thread";
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(opened, 0);
  ASSERT_TRUE(ovtest::PumpUntil([&] { return opened == 1; }, 2000));
  EXPECT_GE(idle.Time(), 240);

  // Picked again without leaving the page, or switched to without a pick: not again.
  book->NotifyRealHumanClick();
  book->SetSelection(30);
  book->SetSelection(2);
  book->ChangeSelection(30);
  ovtest::PumpFor(400);
  EXPECT_EQ(opened, 1);
}

TEST_F(RulesRHSBook, ParameterPageListsItsKindAndKeepsTheChosenName) {
  WriteCache(6, Now(), 30, 400);
  OVExperiment x;
  Book* book = AddBook();
  book->SetSelection(8);
  auto* page = static_cast<RuleRowRHSPanel09*>(book->GetPagePanel(8));
  EXPECT_EQ(page->m_parameterChoice->GetStringSelection(), "No Parameters");

  book->RepopulateAllShownDropDowns(&x);
  EXPECT_EQ(page->m_parameterChoice->GetCount(), 0u);
  EXPECT_EQ(page->m_parameterChoice->GetSelection(), wxNOT_FOUND);

  auto add = [&](const char* name, int type) {
    auto* p = new OVParameter(&x);
    p->SetName(name);
    p->m_paramType = type;
    x.AddNewElement(p, 0);
    return p;
  };
  add("count", OVParameter::Counter);
  add("bag", OVParameter::CollectionOfTrials);
  OVParameter* words = add("words", OVParameter::Text);
  book->RepopulateAllShownDropDowns(&x);
  ASSERT_EQ(page->m_parameterChoice->GetCount(), 2u);
  EXPECT_EQ(page->m_parameterChoice->GetString(0), "words");
  EXPECT_EQ(page->m_parameterChoice->GetString(1), "count");
  page->m_parameterChoice->SetStringSelection("count");
  add("timer", OVParameter::Timer);
  book->RepopulateAllShownDropDowns(&x);
  EXPECT_EQ(page->m_parameterChoice->GetStringSelection(), "count");
  EXPECT_EQ(page->m_parameterChoice->GetCount(), 3u);

  // A renamed choice falls back to the first listed parameter.
  page->m_parameterChoice->SetStringSelection("words");
  words->SetName("phrases");
  book->RepopulateAllShownDropDowns(&x);
  EXPECT_EQ(page->m_parameterChoice->GetSelection(), 0);
}

TEST_F(RulesRHSBook, ParameterActionPagesListOnlyTheirKind) {
  WriteCache(6, Now(), 30, 400);
  OVExperiment x;
  AddParameterOfEveryKind(x);
  Book* book = AddBook();
  book->RepopulateAllShownDropDowns(&x);
  struct Case {
    unsigned long page;
    const char* listed;
    const char* field;  // initial value text, or null when the page has none
  } cases[] = {
      {8, "clock|count|key|words", nullptr},
      {9, "key", nullptr},
      {10, "words", nullptr},
      {11, "words", ""},
      {12, "words", ""},
      {13, "count", "0"},
      {14, "count", "1"},
      {15, "count", "1"},
      {17, "bag", nullptr},
      {18, "bag", nullptr},
      {31, "words", nullptr},
      {32, "words", nullptr},
      {33, "count", nullptr},
      {34, "count", nullptr},
      {35, "count", nullptr},
      {36, "clock", nullptr},
  };
  for (const Case& c : cases) {
    book->SetSelection(c.page);
    wxWindow* page = book->GetPagePanel(c.page);
    auto* choice = dynamic_cast<wxChoice*>(page->FindWindow("rule_rhs_choice1"));
    ASSERT_TRUE(choice) << c.page;
    EXPECT_EQ(wxJoin(choice->GetStrings(), '|'), c.listed) << c.page;
    EXPECT_EQ(choice->GetSelection(), 0) << c.page;
    auto* field = dynamic_cast<wxTextCtrl*>(page->FindWindow("rule_rhs_field1"));
    EXPECT_EQ(field != nullptr, c.field != nullptr) << c.page;
    if (field && c.field) {
      EXPECT_EQ(field->GetValue(), c.field) << c.page;
    }
    // The pages taking a second parameter offer the same ones in both drop-downs.
    if (c.page >= 31 && c.page <= 35) {
      auto* second = dynamic_cast<wxChoice*>(page->FindWindow("rule_rhs_choice2"));
      ASSERT_TRUE(second) << c.page;
      EXPECT_EQ(wxJoin(second->GetStrings(), '|'), c.listed) << c.page;
    }
  }
  // Page 16 takes only counters with both limits; refills count them afresh.
  book->SetSelection(16);
  auto* page16 = dynamic_cast<RuleRowRHSPanel18*>(book->GetPagePanel(16));
  ASSERT_TRUE(page16);
  book->RepopulateAllShownDropDowns(&x);
  EXPECT_TRUE(page16->m_parameterChoice->IsEmpty());
  EXPECT_FALSE(page16->AtLeastOneCounterIsUsable());
  for (auto [name, hasMin, hasMax] :
       {std::tuple<const char*, bool, bool>{"dice", true, true}, {"floor", true, false}, {"ceiling", false, true}}) {
    auto* p = new OVParameter(&x);
    p->SetName(name);
    OrderFormForParameterCreation record(name, OVParameter::Counter);
    record.m_hasMinimum = hasMin, record.m_hasMaximum = hasMax, record.m_minimum = 1, record.m_maximum = 6;
    p->SetOrderForm(record);
    x.AddNewElement(p);
  }
  book->RepopulateAllShownDropDowns(&x);
  book->RepopulateAllShownDropDowns(&x);
  EXPECT_EQ(wxJoin(page16->m_parameterChoice->GetStrings(), '|'), "dice");
  EXPECT_EQ(page16->m_usableCounters, 1);
  EXPECT_EQ(page16->m_minimumLabel->GetLabel(), "??min??");
  x.SetLockStateMinimal_forUseInPreview(true);
  book->PlayDead(false);
  EXPECT_FALSE(page16->m_parameterChoice->IsEnabled());
  EXPECT_TRUE(page16->m_minimumLabel->IsEnabled());
  x.SetLockStateMinimal_forUseInPreview(false);
  // Page 14 hands its number field to the book before its drop-down; a locked book disables both.
  x.SetLockStateMinimal_forUseInPreview(true);
  book->PlayDead(false);
  EXPECT_FALSE(book->GetPagePanel(14)->FindWindow("rule_rhs_field1")->IsEnabled());
  EXPECT_FALSE(book->GetPagePanel(14)->FindWindow("rule_rhs_choice1")->IsEnabled());
}

TEST_F(RulesRHSBook, ElementPagesListTheirElementsWithIds) {
  WriteCache(6, Now(), 30, 400);
  OVExperiment x;
  auto add = [&](OVElement* e, const char* name) {
    e->SetName(name);
    x.AddNewElement(e);
    return e;
  };
  OVElement* practice = add(new OVBlock(&x), "Practice");
  add(new OVBlock(&x), "Main");
  OVElement* fixation = add(new OVEvent(&x), "Fixation");
  static_cast<OVEvent*>(add(new OVEvent(&x), "Words"))->SetStimListID(7);
  add(new OVTrialVariable(&x), "Difficulty");

  Book* book = AddBook();
  book->RepopulateAllShownDropDowns(&x);
  struct Case {
    unsigned long page;
    const char* listed;
  } cases[] = {{20, "Practice|Main"}, {21, "Fixation"}, {22, "Difficulty"}, {23, "Difficulty"}};
  for (const Case& c : cases) {
    book->SetSelection(c.page);
    auto* choice = dynamic_cast<wxChoice*>(book->GetPagePanel(c.page)->FindWindow("rule_rhs_choice1"));
    ASSERT_TRUE(choice) << c.page;
    EXPECT_EQ(wxJoin(choice->GetStrings(), '|'), c.listed) << c.page;
  }
  auto* blocks = static_cast<RuleRowRHSPanel22*>(book->GetPagePanel(20))->m_elementChoice;
  EXPECT_EQ(uintptr_t(blocks->GetClientData(0)), practice->GetElementID());
  auto* events = static_cast<RuleRowRHSPanel23*>(book->GetPagePanel(21))->m_elementChoice;
  EXPECT_EQ(uintptr_t(events->GetClientData(0)), fixation->GetElementID());

  // A renamed block is no longer the chosen one, not even when only its case changed.
  blocks->SetSelection(1);
  x.GetElementsList(OVBlockType)->operator[](1)->SetName("main");
  book->RepopulateAllShownDropDowns(&x);
  book->GetPagePanel(20);  // the page as it is when next shown
  EXPECT_EQ(blocks->GetSelection(), 0);

  // Responses carry their ids, the unset response -2; a refill reselects nothing.
  book->SetSelection(29);
  auto* responses = static_cast<RuleRowRHSPanel38*>(book->GetPagePanel(29))->m_responseChoice;
  ASSERT_EQ(responses->GetCount(), 1u);
  EXPECT_EQ(responses->GetString(0), "unset (no stored response)");
  EXPECT_EQ(intptr_t(responses->GetClientData(0)), -2);
  EXPECT_EQ(responses->GetSelection(), wxNOT_FOUND);
  OVElement* space = add(new OVResponse(&x), "space");
  book->RepopulateAllShownDropDowns(&x);
  EXPECT_EQ(uintptr_t(responses->GetClientData(0)), space->GetElementID());
  responses->SetSelection(0);
  book->RepopulateAllShownDropDowns(&x);
  EXPECT_EQ(responses->GetSelection(), wxNOT_FOUND);

  // The colour page re-announces its colour when shown; page 19 has nothing to lock.
  std::vector<wxColour> colours;
  frame->Bind(wxEVT_COLOURPICKER_CHANGED, [&](wxColourPickerEvent& e) { colours.push_back(e.GetColour()); });
  book->SetSelection(25);
  EXPECT_EQ(colours, (std::vector<wxColour>{*wxWHITE}));
  book->SetSelection(19);
  x.SetLockStateMinimal_forUseInPreview(true);
  book->PlayDead(false);
  EXPECT_FALSE(static_cast<RuleRowRHSPanel28*>(book->GetPagePanel(25))->m_colourPicker->IsEnabled());
  for (wxWindow* child : book->GetPagePanel(19)->GetChildren()) EXPECT_TRUE(child->IsEnabled());
}

TEST_F(RulesRHSBook, SecondDropDownsFollowTheChosenVariableOrTagSet) {
  WriteCache(6, Now(), 30, 400);
  OVExperiment x;
  auto* speed = new OVTrialVariable(&x);
  speed->SetName("Speed");
  auto* variable = Tavrel::Var::VarType::CreateNewVariable(Tavrel::Var::kColourType, "Speed");
  for (const char* level : {"slow", "fast"}) {
    Tavrel::Var::VarValue* value = variable->CreateNewValue(int(variable->GetValueList().size()));
    value->SetName(level);
    variable->AddValue(value);
  }
  speed->SetVariable(variable, true);
  x.AddNewElement(speed);
  std::vector<OVTagSet*> sets;
  for (const char* name : {"Colour", "Size"}) {
    auto* set = new OVTagSet(&x);
    set->SetName(name);
    x.AddNewElement(set);
    sets.push_back(set);
  }
  for (auto [name, set] : {std::pair<const char*, OVTagSet*>{"red", sets[0]}, {"blue", sets[0]}, {"big", sets[1]}}) {
    auto* tag = new OVTag(&x);
    tag->SetName(name);
    tag->SetParentTagsetID(set->GetElementID());
    x.AddNewElement(tag);
  }
  Book* book = AddBook();
  book->RepopulateAllShownDropDowns(&x);
  auto second = [&](unsigned long page) {
    return wxJoin(static_cast<wxChoice*>(book->GetPagePanel(page)->FindWindow("rule_rhs_choice2"))->GetStrings(), '|');
  };

  // The level list is filled while page 24 shows; "Random level" carries the random marker.
  book->SetSelection(24);
  book->RepopulateAllShownDropDowns(&x);
  EXPECT_EQ(second(24), "Random level|Level 1 (slow)|Level 2 (fast)");
  auto* levels = static_cast<RuleRowRHSPanel27*>(book->GetPagePanel(24))->m_levelChoice;
  EXPECT_EQ(intptr_t(levels->GetClientData(0)), -3344);
  EXPECT_EQ(intptr_t(levels->GetClientData(2)), 2);

  // Each tag page, made on demand, lists the tags of its first set at once.
  book->SetSelection(26);
  EXPECT_EQ(second(26), "red|blue");
  book->SetSelection(27);
  EXPECT_EQ(second(27), "red|blue");
  // A pick on the shown page refills only that page; the kept tag is the one with the same name.
  book->RespondToTagSetSelection(sets[1]->GetElementID());
  EXPECT_EQ(second(27), "big");
  EXPECT_EQ(second(26), "red|blue");
  // Without tag sets the tag drop-down keeps what it held.
  OVExperiment empty;
  book->RepopulateAllShownDropDowns(&empty);
  EXPECT_EQ(second(27), "big");
}

TEST_F(RulesRHSBook, ScreenshotsOfEveryPage) {
  OVExperiment x;
  AddParameterOfEveryKind(x);
  for (auto [e, name] : {std::pair<OVElement*, const char*>{new OVBlock(&x), "Main block"},
                         {new OVEvent(&x), "Fixation"},
                         {new OVTrialVariable(&x), "Difficulty"}}) {
    e->SetName(name);
    x.AddNewElement(e);
  }
  // Two columns, so every page fits on the virtual screen.
  sizer = new wxGridSizer(2, 2, 8);
  frame->SetSizer(sizer);
  std::vector<Book*> books;
  for (unsigned long page : kBuiltPages) {
    Book* book = AddBook();
    book->RepopulateAllShownDropDowns(&x);
    book->SetSelection(page);
    books.push_back(book);
  }
  static_cast<RuleRowRHSPanel04*>(books[3]->GetPagePanel(3))->SetVisibilityForSecondsMinutesOptions(true);
  frame->Fit();
  frame->Show();
  ovtest::PumpFor(100);
  // Every book is the same size, whatever page it shows.
  for (Book* book : books) EXPECT_EQ(book->GetSize(), books[0]->GetSize());
  for (size_t i = 0; i < books.size(); ++i)
    ovtest::SaveScreenshot(books[i], wxString::Format("rules_rhs_page_%02lu", kBuiltPages[i]));
  ovtest::SaveScreenshot(frame, "rules_rhs_pages");
}

TEST_F(RulesRHSBook, LeftHandChoicesAndSubmenuPicksLeadToTheirPages) {
  using Mappings = RulesHelperMappingsFromLeftSideToRightSideAndMore;
  WriteCache(6, Now(), 30, 400);
  OVExperiment x;
  AddParameterOfEveryKind(x);
  Book* book = AddBook();
  book->RepopulateAllShownDropDowns(&x);
  const auto keeper = Mappings::GetExtendedMenu(&x, 4, false);
  auto pick = [&](int id, bool isAction, int submenuId, bool parameterOnRight) {
    Mappings::ChooseBookPanelByMenuIdAndSubmenuId(book, id, isAction, submenuId, parameterOnRight, keeper);
    return book->GetLastRequestedPage();
  };
  const int parameter = RuleComponentRowPanel::kDynamicElementId;
  struct Case {
    int id;
    bool isAction;
    int submenuId;
    bool parameterOnRight;
    int page;
  } cases[] = {
      {15008, true, -1, true, 33},
      {15008, true, -1, false, int(MapActionMenuToBookPage().at(15008))},
      {13093, false, -1, true, 0},
      {parameter, false, keeper->SubmenuIdByTypeAndElName(72, "count"), false, 2},
      {parameter, false, keeper->SubmenuIdByTypeAndElName(72, "clock"), false, 3},
      {parameter, false, keeper->SubmenuIdByTypeAndElName(72, "words"), true, 0},
      {parameter, false, keeper->SubmenuIdByTypeAndElName(73, "bag"), false, 30},
      {12345, false, -1, false, 99999},
  };
  for (const Case& c : cases) EXPECT_EQ(pick(c.id, c.isAction, c.submenuId, c.parameterOnRight), c.page) << c.id;
  // A text compared to another parameter offers the text operators and never itself.
  auto* page0 = book->GetPagePanel(0);
  EXPECT_EQ(static_cast<wxChoice*>(page0->FindWindow("rule_rhs_choice1"))->GetString(0), "contains");
  EXPECT_EQ(static_cast<wxChoice*>(page0->FindWindow("rule_rhs_choice2"))->FindString("words"), wxNOT_FOUND);
  // A timer on the left shows its seconds and minutes.
  pick(parameter, false, keeper->SubmenuIdByTypeAndElName(72, "clock"), false);
  EXPECT_TRUE(static_cast<RuleRowRHSPanel04*>(book->GetPagePanel(3))->m_unitsChoice->IsShown());
}

namespace {
// Keys go to the window under the pointer where no window manager gives the focus.
void TypeIn(wxWindow* field, const char* text) {
  wxUIActionSimulator sim;
  sim.MouseMove(field->GetScreenRect().GetPosition() + wxPoint(8, field->GetSize().y / 2));
  ovtest::PumpFor(30);
  sim.Text(text);
}
}  // namespace

// "Present event" in an experiment of thousands of events: the element drop-down holds them in
// the experiment's order with their ids, and chooses among them by keys, clicks and typing in the
// list it opens; Escape leaves the choice as it was.
TEST_F(RulesRHSBook, PresentEventListsThousandsOfEventsAndKeysClicksAndTypingChoose) {
  OVExperiment x;
  std::vector<OVElement*> listed;
  for (int i = 0; i < 3000; ++i) {
    auto* event = OVTest::Add<OVEvent>(x, wxString::Format("Event %d", i));
    if (i % 10 == 9)
      event->SetStimListID(7);  // list events are not offered
    else
      listed.push_back(event);
  }
  Book* book = AddBook();
  frame->Show();
  constexpr unsigned long kPresentEventPage = 21;
  book->SetSelection(kPresentEventPage);
  auto* events =
      dynamic_cast<Tavrel::LongListChoice*>(book->GetPagePanel(kPresentEventPage)->FindWindow("rule_rhs_choice1"));
  ASSERT_TRUE(events) << "the events are offered in a drop-down whose cost grows with them";
  book->RepopulateAllShownDropDowns(&x);
  book->SetSelection(kPresentEventPage);

  ASSERT_EQ(events->GetCount(), listed.size());
  for (size_t i : {size_t(0), size_t(1), size_t(1234), listed.size() - 1}) {
    EXPECT_EQ(events->GetString(unsigned(i)), listed[i]->GetName()) << i;
    EXPECT_EQ(uintptr_t(events->GetClientData(unsigned(i))), listed[i]->GetElementID()) << i;
  }

  std::vector<uintptr_t> chosen;
  events->Bind(wxEVT_CHOICE, [&](wxCommandEvent& e) { chosen.push_back(uintptr_t(e.GetClientData())); });
  events->SetSelection(0);
  ASSERT_TRUE(ovtest::PumpUntil([&] { return frame->IsActive(); }, 5000));
  events->SetFocus();
  ASSERT_TRUE(ovtest::PumpUntil([&] { return wxWindow::FindFocus() == events; }, 5000));
  wxUIActionSimulator sim;
  sim.MouseMove(events->GetScreenRect().GetPosition() + wxPoint(10, events->GetSize().y / 2));
  sim.Char(WXK_DOWN);
  ASSERT_TRUE(ovtest::PumpUntil([&] { return !chosen.empty(); }, 5000)) << "Down chose nothing";
  EXPECT_EQ(events->GetSelection(), 1);
  EXPECT_EQ(chosen.back(), listed[1]->GetElementID());

  auto openByClick = [&]() -> Tavrel::LongListChoicePopup* {
    sim.MouseMove(events->GetScreenRect().GetPosition() + wxPoint(10, events->GetSize().y / 2));
    ovtest::PumpFor(30);
    sim.MouseClick();
    Tavrel::LongListChoicePopup* list = nullptr;
    EXPECT_TRUE(ovtest::PumpUntil([&] { return (list = events->GetOpenList()) && list->IsShownOnScreen(); }, 5000))
        << "no list opened";
    ovtest::PumpFor(50);
    return list;
  };
  auto closed = [&] { return events->GetOpenList() == nullptr; };

  // Typing keeps the events containing the text, the first starting with it selected; Return chooses.
  Tavrel::LongListChoicePopup* list = openByClick();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->RowCount(), long(listed.size()));
  EXPECT_EQ(list->ItemAtRow(list->SelectedRow()), 1) << "the list opens on the chosen event";
  TypeIn(list->GetSearchField(), "event 123");
  ASSERT_TRUE(ovtest::PumpUntil([&] { return list->GetSearchField()->GetValue() == "event 123"; }, 5000));
  EXPECT_EQ(list->TextAtRow(list->SelectedRow()), "Event 123");
  EXPECT_EQ(list->RowCount(), 10) << "Event 123 and Event 1230 to Event 1238";
  sim.Char(WXK_DOWN);
  ASSERT_TRUE(ovtest::PumpUntil([&] { return list->TextAtRow(list->SelectedRow()) == "Event 1230"; }, 5000));
  sim.Char(WXK_RETURN);
  ASSERT_TRUE(ovtest::PumpUntil([&] { return closed() && chosen.size() == 2; }, 5000)) << "Return chose nothing";
  EXPECT_EQ(events->GetStringSelection(), "Event 1230");
  EXPECT_EQ(chosen.back(), uintptr_t(listed[size_t(events->GetSelection())]->GetElementID()));

  // Escape closes the list and keeps the choice, whatever was moved to or typed.
  list = openByClick();
  ASSERT_TRUE(list);
  TypeIn(list->GetSearchField(), "7");
  sim.Char(WXK_PAGEDOWN);
  ovtest::PumpFor(50);
  sim.Char(WXK_ESCAPE);
  ASSERT_TRUE(ovtest::PumpUntil(closed, 5000)) << "Escape left the list open";
  ovtest::PumpFor(50);
  EXPECT_EQ(events->GetStringSelection(), "Event 1230");
  EXPECT_EQ(chosen.size(), 2u) << "Escape chose an event";

  // So does a click outside it, in another window of the program.
  list = openByClick();
  ASSERT_TRUE(list);
  sim.MouseMove(frame->GetScreenRect().GetPosition() + wxPoint(4, 4));
  ovtest::PumpFor(30);
  sim.MouseClick();
  ASSERT_TRUE(ovtest::PumpUntil(closed, 5000)) << "a click outside left the list open";
  ovtest::PumpFor(50);
  EXPECT_EQ(events->GetStringSelection(), "Event 1230");
  EXPECT_EQ(chosen.size(), 2u) << "a click outside chose an event";

  // A click on a row chooses its event.
  list = openByClick();
  ASSERT_TRUE(list);
  const wxPoint middle(20, list->GetList()->GetClientSize().y / 2);
  int flags = 0;
  const long target = list->GetList()->HitTest(middle, flags);
  ASSERT_GE(target, 0);
  const wxString clicked = list->TextAtRow(target);
  ASSERT_NE(clicked, "Event 1230");
  sim.MouseMove(list->GetList()->ClientToScreen(middle));
  ovtest::PumpFor(30);
  sim.MouseClick();
  ASSERT_TRUE(ovtest::PumpUntil([&] { return closed() && chosen.size() == 3; }, 5000)) << "the click chose nothing";
  EXPECT_EQ(events->GetStringSelection(), clicked);
  EXPECT_EQ(wxWindow::FindFocus(), events) << "the focus goes back to the drop-down";

  // Space and Alt+Down open the list from the keyboard.
  for (int modifiers : {wxMOD_NONE, wxMOD_ALT}) {
    sim.MouseMove(events->GetScreenRect().GetPosition() + wxPoint(10, events->GetSize().y / 2));
    ASSERT_TRUE(ovtest::PumpUntil([&] { return wxWindow::FindFocus() == events; }, 5000));
    sim.Char(modifiers == wxMOD_ALT ? int(WXK_DOWN) : int(' '), modifiers);
    ASSERT_TRUE(ovtest::PumpUntil([&] { return events->GetOpenList() && events->GetOpenList()->IsShownOnScreen(); }, 5000))
        << "no list opened by " << (modifiers == wxMOD_ALT ? "Alt+Down" : "Space");
    ovtest::PumpFor(50);
    sim.Char(WXK_ESCAPE);
    ASSERT_TRUE(ovtest::PumpUntil(closed, 5000));
  }
  EXPECT_EQ(events->GetStringSelection(), clicked);
}
