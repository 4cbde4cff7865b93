// The code-built editor base, driven through a minimal block editor: where new elements go,
// what OK and OK-Next write, names, locks, rule links and the page memory.
#include "OVEditElementBaseDlgNoXRCT.h"
#include "Screenshot.h"
#include "WxTestEnvironment.h"
#include "WxTestScratch.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/notebook.h>

#include <memory>

// Exercises the shared editor logic with TinyEditor, a template instantiated over two bases: one
// that inserts new elements at the selected row and one that appends them. The fixture keeps an
// experiment and a list whose rows follow the order of its elements. Each test sets the selection,
// builds an editor on the stack and hands RunModal a callback that types and clicks while the
// dialog is up. Afterwards the model and the rows are compared, since an editor has to change both
// alike.
WX_TEST_ENVIRONMENT_GUI();

namespace {
using namespace Orvane;

// The smallest editor a derived dialog can be: a name field, two pages, the four buttons.
template <template <class> class Base, class T>
class TinyEditor : public Base<T> {
 public:
  // The order counts: the base first gets the experiment, list and flags, then the window and its
  // controls are made and stored in the base's members, and only then do GuiInitialization and
  // BindSharedButtons run, which need those controls.
  TinyEditor(wxWindow* parent, OVExperiment* x, wxWindow* list, bool isNew, bool keepAdding)
      : Base<T>(x, list, isNew, keepAdding) {
    wxDialog::Create(parent, wxID_ANY, "editor");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // The base depends on a template parameter, so its members are found only through this-> or a
    // using declaration.
    this->m_textName = new wxTextCtrl(this, wxID_ANY);
    auto* book = new wxNotebook(this, wxID_ANY);
    // Three pages, so that a test can leave the last one, index 2, selected and see whether it is
    // remembered.
    for (const char* title : {"One", "Two", "Three"}) {
      auto* page = new wxPanel(book);
      new wxCheckBox(page, wxID_ANY, title);
      book->AddPage(page, title);
    }
    this->m_notebook = book;
    this->m_sizerButtons = new wxBoxSizer(wxHORIZONTAL);
    this->m_buttonPrev = new wxButton(this, wxID_ANY, "<< OK, Prev");
    this->m_buttonNext = new wxButton(this, wxID_ANY, "OK, Next >>");
    // The stock ids let tests find Cancel and OK through FindWindow.
    this->m_buttonCancel = new wxButton(this, wxID_CANCEL, "Cancel");
    this->m_buttonOK = new wxButton(this, wxID_OK, "OK");
    for (wxButton* b : {this->m_buttonPrev, this->m_buttonNext, this->m_buttonCancel, this->m_buttonOK})
      this->m_sizerButtons->Add(b);
    sizer->Add(this->m_textName, 0, wxEXPAND);
    sizer->Add(book, 1, wxEXPAND);
    sizer->Add(this->m_sizerButtons);
    this->SetSizerAndFit(sizer);
    this->GuiInitialization(false);
    this->BindSharedButtons();
  }
  using Base<T>::m_textName;
  using Base<T>::m_notebook;
  using Base<T>::m_buttonCancel;
  using Base<T>::m_buttonNext;
  wxString GetPersistenceName() const override { return "TinyEditor"; }
  // Fills nothing in and only counts the calls, so a test can tell that the editor asked for its
  // fields to be set up.
  void DoInitialSetup() override { ++fills; }
  int fills = 0;
};
using BlockEditor = TinyEditor<OVEditElementBaseDlgNoXRCT, OVBlock>;
using ListEditor = TinyEditor<OVEditElementEndInsertDlgNoXRCT, OVStimList>;

class ElementEditorBase : public ::testing::Test {
 protected:
  void SetUp() override {
    // SetActiveTarget returns the previous target, which is kept so that TearDown can put it back.
    m_old = wxLog::SetActiveTarget(log = new ovtest::CaptureLog);
    wxDialogPersistentPosition::UsePersistence(false);
    frame = new wxFrame(nullptr, wxID_ANY, "experiment");
    list = new OVSimpleListView(frame, wxID_ANY);
    list->InitColumns();
    // The remembered page is shared by editors of this type and outlives them, so without the
    // reset one test's page would carry over into the next.
    BlockEditor::RecalledPanelIndex() = 0;
  }
  void TearDown() override {
    frame->Destroy();
    // Restoring the old target returns the capturing one, which is deleted here.
    delete wxLog::SetActiveTarget(m_old);
  }
  template <class T>
  T* Add(const char* name) {
    auto* e = new T(&x);
    e->SetName(name);
    // The element goes into the experiment and the list in the same order, which the comparisons
    // of Rows() with Blocks() rely on.
    x.AddNewElement(e);
    list->AppendWithData(name, static_cast<OVElement*>(e));
    return e;
  }
  std::vector<wxString> Rows() const {
    std::vector<wxString> rows;
    for (int i = 0; i < list->GetItemCount(); ++i) rows.push_back(list->GetItemText(i));
    return rows;
  }
  // Reads the order from the experiment, independently of the list rows.
  std::vector<wxString> Names(OVElementType type) {
    std::vector<wxString> names;
    const OVElementsList& all = *x.GetElementsList(type);
    for (unsigned i = 0; i < all.Size(); ++i) names.push_back(all[i]->GetName());
    return names;
  }
  std::vector<wxString> Blocks() { return Names(OVBlockType); }
  // Shows the editor modally, runs act once it is up, and returns how it ended.
  template <class D>
  static int RunModal(D& dialog, const std::function<void()>& act) {
    // CallAfter only queues the work; it runs once the loop inside ShowModal is turning. The
    // dialog is held by reference, which is sound because RunModal does not return before the loop
    // ends.
    dialog.CallAfter([&dialog, act] {
      ovtest::PumpUntil([&] { return dialog.IsShownOnScreen(); }, 2000);
      act();
      // Closes a dialog that act left open, so ShowModal returns in that case too. A result of
      // wxID_OK therefore comes from the editor's own handling of OK.
      if (dialog.IsModal()) dialog.EndModal(wxID_CANCEL);
    });
    return dialog.ShowModal();
  }
  static void Click(wxWindow* button) {
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    // The event starts at the button's parent, so a handler bound to the button itself would not
    // see it.
    button->GetParent()->GetEventHandler()->ProcessEvent(click);
  }
  // SetValue sends a text event, as typing does, so the editor can react by enabling OK.
  // ChangeValue, used in the locked test, sends none.
  static void Type(wxTextCtrl* field, const wxString& text) { field->SetValue(text); }

  OVExperiment x;
  wxFrame* frame = nullptr;
  OVSimpleListView* list = nullptr;
  ovtest::CaptureLog* log = nullptr;
  wxLog* m_old = nullptr;
};

TEST_F(ElementEditorBase, NewElementsGoWhereTheSelectionIsAndKeepAddingStaysThere) {
  Add<OVBlock>("A");
  Add<OVBlock>("B");
  Add<OVBlock>("C");
  // -1 stands for no selection.
  list->SetSelection(-1);
  {
    BlockEditor editor(frame, &x, list, true, false);
    EXPECT_EQ(RunModal(editor,
                       [&] {
                         EXPECT_FALSE(editor.FindWindow(wxID_OK)->IsEnabled()) << "a new element starts without OK";
                         EXPECT_FALSE(editor.m_buttonNext->IsShown()) << "never Prev/Next for a new element";
                         Type(editor.m_textName, "D");
                         Click(editor.FindWindow(wxID_OK));
                       }),
              wxID_OK);
  }
  EXPECT_EQ(Blocks(), (std::vector<wxString>{"A", "B", "C", "D"})) << "no selection appends";
  EXPECT_EQ(Rows(), Blocks());

  // Row 2 is "C". Each new block goes in at index 2, ahead of the one before it: E gives A B E C
  // D, F gives A B F E C D, and G ends up in front of both.
  list->SetSelection(2);
  BlockEditor editor(frame, &x, list, true, true);
  RunModal(editor, [&] {
    EXPECT_EQ(editor.m_buttonCancel->GetLabel(), "Done");
    for (const char* name : {"E", "F", "G"}) {
      Type(editor.m_textName, name);
      Click(editor.FindWindow(wxID_OK));
      EXPECT_TRUE(editor.IsModal()) << "keep-adding stays open";
    }
  });
  EXPECT_EQ(Blocks(), (std::vector<wxString>{"A", "B", "G", "F", "E", "C", "D"}));
  EXPECT_EQ(Rows(), Blocks());
  EXPECT_TRUE(x.IsModified());
}

TEST_F(ElementEditorBase, EndInsertEditorsAlwaysAppend) {
  Add<OVStimList>("L1");
  Add<OVStimList>("L2");
  // With this selection the inserting editor would put the new element first; this one has to
  // ignore it.
  list->SetSelection(0);
  ListEditor editor(frame, &x, list, true, false);
  RunModal(editor, [&] {
    Type(editor.m_textName, "L3");
    Click(editor.FindWindow(wxID_OK));
  });
  const std::vector<wxString> lists = Names(OVStimListType);
  EXPECT_EQ(lists, (std::vector<wxString>{"L1", "L2", "L3"}));
  EXPECT_EQ(Rows(), lists);
}

TEST_F(ElementEditorBase, NamesAreCleanedToOneLineAndMustBeUnique) {
  OVBlock* a = Add<OVBlock>("A");
  Add<OVBlock>("B");
  list->SetSelection(0);
  BlockEditor editor(frame, &x, list, false, false);
  const int code = RunModal(editor, [&] {
    Type(editor.m_textName, "B");
    // A refused OK must leave both the element and the dialog as they were, so the same dialog can
    // commit a better name below.
    Click(editor.FindWindow(wxID_OK));
    EXPECT_TRUE(editor.IsModal()) << "a duplicate name is refused";
    EXPECT_EQ(a->GetName(), "A");
    // The tab becomes one blank, and the carriage return and line feed one each, which makes two
    // between b and c. The blanks at both ends stay.
    Type(editor.m_textName, " a\tb\r\nc ");
    Click(editor.FindWindow(wxID_OK));
  });
  EXPECT_EQ(code, wxID_OK);
  EXPECT_EQ(a->GetName(), " a b  c ") << "one blank per removed character, nothing trimmed";
  EXPECT_EQ(Rows()[0], " a b  c ");
  EXPECT_FALSE(log->all.empty()) << "the duplicate was named";
}

TEST_F(ElementEditorBase, OkNextWritesBackMovesAndStaysPutAtTheEnd) {
  Add<OVBlock>("A");
  OVBlock* b = Add<OVBlock>("B");
  list->SetSelection(0);
  BlockEditor editor(frame, &x, list, false, false);
  RunModal(editor, [&] {
    EXPECT_TRUE(editor.m_buttonNext->IsShown()) << "two rows: Prev/Next shown";
    editor.m_notebook->SetSelection(2);
    Type(editor.m_textName, "A2");
    // Next commits like OK, to the element and its row, and then loads the row below into the same
    // dialog.
    Click(editor.m_buttonNext);
    EXPECT_EQ(Rows(), (std::vector<wxString>{"A2", "B"}));
    EXPECT_EQ(list->GetSelection(), 1);
    EXPECT_EQ(editor.TheOriginal(), b);
    EXPECT_EQ(editor.m_textName->GetValue(), "B");
    EXPECT_EQ(editor.m_notebook->GetSelection(), 2) << "the page stays";
    // The second block is the last, so the editor commits and stays on it.
    Click(editor.m_buttonNext);  // past the last row
    EXPECT_EQ(editor.TheOriginal(), b);
    EXPECT_EQ(list->GetSelection(), 1);
  });
  EXPECT_EQ(Blocks(), (std::vector<wxString>{"A2", "B"}));

  // The page is remembered for the next edit of the type.
  BlockEditor again(frame, &x, list, false, false);
  RunModal(again, [&] { EXPECT_EQ(again.m_notebook->GetSelection(), 2); });

  // Removes only the row; the experiment still has both blocks. Whether Prev and Next are shown
  // thus depends on the rows in the list.
  list->DeleteItem(1);
  list->SetSelection(0);
  BlockEditor single(frame, &x, list, false, false);
  RunModal(single, [&] { EXPECT_FALSE(single.m_buttonNext->IsShown()) << "one row: no Prev/Next"; });
}

TEST_F(ElementEditorBase, ALockedExperimentIsNeverWrittenAndRuleLinksGoToBothCopies) {
  OVBlock* a = Add<OVBlock>("A");
  Add<OVBlock>("B");
  auto* rule = new OVRule(&x);
  rule->SetName("R");
  x.AddNewElement(rule);
  list->SetSelection(0);
  {
    BlockEditor editor(frame, &x, list, false, false);
    RunModal(editor, [&] {
      editor.EditOriginalObjectLinkToRule(rule, true);
      EXPECT_TRUE(a->UsesRule(rule)) << "links act on the element at once";
      // OK copies the working copy over the block, so the link must have been made in the working
      // copy too, or it would be lost here.
      Click(editor.FindWindow(wxID_OK));
    });
    EXPECT_TRUE(a->UsesRule(rule)) << "OK's copy-back keeps the link";
  }
  // Clears the mark left by the first half, so the last check covers the locked half alone.
  x.Modify(false);
  x.SetLockStateMinimal_forUseInPreview(true);
  BlockEditor editor(frame, &x, list, false, false);
  const int code = RunModal(editor, [&] {
    EXPECT_FALSE(editor.m_textName->IsEnabled());
    EXPECT_FALSE(editor.m_notebook->GetPage(0)->IsEnabled());
    editor.EditOriginalObjectLinkToRule(rule, false);
    EXPECT_TRUE(a->UsesRule(rule)) << "locked: links stay";
    // Works on a disabled field as well, leaving a changed name in it that Next must not write.
    editor.m_textName->ChangeValue("A3");
    Click(editor.m_buttonNext);
    EXPECT_EQ(list->GetSelection(), 1) << "Prev/Next still move";
    Click(editor.FindWindow(wxID_OK));
  });
  EXPECT_EQ(code, wxID_CANCEL) << "OK acts as Cancel";
  EXPECT_EQ(a->GetName(), "A");
  EXPECT_FALSE(x.IsModified());
}

TEST_F(ElementEditorBase, ReTargetedEditorEditsTheNewSelectionAndFreesItsCopy) {
  Add<OVBlock>("A");
  OVBlock* b = Add<OVBlock>("B");
  list->SetSelection(0);
  // Built for a new element, then parked and re-targeted to an existing one, so the new/existing
  // flag has to change along with the selection.
  BlockEditor editor(frame, &x, list, true, false);  // pre-built, as the block editor is
  // Does for a reused dialog what its destructor would do for a temporary one: the working copy
  // goes and the window stays.
  editor.SimulateDestruction();
  EXPECT_EQ(editor.TheTemp(), nullptr);
  list->DeselectAllItems();
  list->SetSelection(1);
  // Takes up the current selection, so the row has to be selected before this call.
  editor.SimulateRepeatOfConstructor(&x, list, false, false);
  EXPECT_EQ(editor.TheOriginal(), b);
  ASSERT_NE(editor.TheTemp(), nullptr);
  EXPECT_TRUE(editor.TheTemp()->IsEditingCopy());
  RunModal(editor, [&] { EXPECT_EQ(editor.m_textName->GetValue(), "B"); });
  EXPECT_GT(editor.fills, 0);
  // Lets go of the copy taken at the re-target, as the earlier call did with the first.
  editor.SimulateDestruction();
}

}  // namespace
