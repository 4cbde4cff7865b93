#pragma once
// The base of the element editors whose windows are built in code (blocks, trials, trial
// variables, stimulus lists). It edits a working copy and writes it back on OK, or adds it as a new
// element; the block and trial editors are single hidden dialogs re-targeted for every edit, so all
// per-edit state sits in one replaceable record.
#include "IOVListCtrl.h"
#include "Interface_MasterOVObjectEditor.h"
#include "OVSimpleListView.h"
#include "OVCore/OVExperiment.h"
#include "OVCore/OVModelElements.h"
#include "UnsavedEditQuestion.h"
#include "wxDialogPersistentPosition.h"

#include <boost/shared_ptr.hpp>
#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <type_traits>
#include <vector>

namespace Orvane {

template <class T>
class OVEditElementBaseDlgNoXRCT : public wxDialogPersistentPosition, public Interface_MasterOVObjectEditor {
 public:
  struct Pimpl {
    Pimpl(OVExperiment* experiment_, wxWindow* listWindow, bool isNew_, bool keepAdding_)
        : isNew(isNew_), keepAdding(keepAdding_), experiment(experiment_) {
      listCtrl.reset(WrapListWindow(listWindow).release());
      if (listCtrl) selection = listCtrl->GetSelection();
    }
    bool ownsTemp = true;
    bool isNew;
    bool keepAdding;
    bool showPrevNext = false;
    boost::shared_ptr<IOVListCtrl> listCtrl;
    int selection = -1;
    T* temp = nullptr;
    T* original = nullptr;
    OVExperiment* experiment;
    bool locked = false;
    OVStoredFormAtOpen atOpen;
  };

  OVEditElementBaseDlgNoXRCT(OVExperiment* experiment, wxWindow* listWindow, bool isNew, bool keepAdding) {
    SimulateRepeatOfConstructor(experiment, listWindow, isNew, keepAdding);
    m_unsaved.Attach(this, [this] { return EditedName(); });
  }
  ~OVEditElementBaseDlgNoXRCT() override { DeleteOwnedTemp(); }
  // A new element not added gives its id back as the edit ends (the experiment is surely there
  // while its editor runs).
  void EndModal(int code) override {
    if (m_pimpl && m_pimpl->ownsTemp && m_pimpl->temp && m_pimpl->experiment)
      m_pimpl->experiment->GiveBackUnusedElementID(m_pimpl->temp->GetElementID());
    wxDialogPersistentPosition::EndModal(code);
  }

  // Re-targets the dialog at a new edit; the controls are refreshed when it is next initialised.
  void SimulateRepeatOfConstructor(OVExperiment* experiment, wxWindow* listWindow, bool isNew, bool keepAdding) {
    m_pimpl.reset(new Pimpl(experiment, listWindow, isNew, keepAdding));
    Pimpl& p = *m_pimpl;
    if (isNew) {
      p.temp = new T(experiment);
    } else {
      p.original = RowElement(p.selection);
      // Editing copies carry no experiment; a row without an element edits an empty copy that
      // OK can never write anywhere.
      p.temp = p.original ? new T(*p.original, nullptr) : new T(experiment);
    }
    p.temp->MarkAsEditingCopy(true);
    if (experiment) p.atOpen.Take(*experiment, p.original);
  }

  // Ends an edit without destroying the window. A parked editor points at no element: a new one
  // it added belongs to the experiment, which may delete it while the editor waits.
  void SimulateDestruction() {
    OnPseudoDestroy();
    DeleteOwnedTemp();
    if (m_pimpl) {
      m_pimpl->temp = nullptr;
      m_pimpl->original = nullptr;
    }
  }
  virtual void OnPseudoDestroy() {}

  // Prepares the shared controls for the current edit.
  void GuiInitialization(bool preBuild) {
    Pimpl& p = *m_pimpl;
    if (p.isNew) {
      if (m_buttonOK) m_buttonOK->Enable(false);
    } else {
      p.showPrevNext = p.listCtrl && p.listCtrl->GetCount() > 1;
    }
    wxString reason;
    p.locked = p.experiment && p.experiment->IsLocked(reason);
    if (!m_notebook) return;
    if (p.locked && p.isNew && !preBuild)
      wxLogError("Editor dialog is in a corrupt state.  Please close the window and do not save changes.");
    if (m_textName) m_textName->Enable(!p.locked);
    for (size_t i = 0; i < m_notebook->GetPageCount(); ++i) {
      wxWindow* page = m_notebook->GetPage(i);
      page->Enable(!p.locked);
      for (wxWindow* child : page->GetChildren()) child->Enable(!p.locked);
    }
    // A new element is named first: its editor opens on the first page, whatever was shown last,
    // so that nothing on a later page (the rules) takes the keys meant for the name.
    const int page = p.isNew ? 0 : m_recalledPanelIndex;
    if (page >= 0 && static_cast<size_t>(page) < m_notebook->GetPageCount())
      m_notebook->SetSelection(static_cast<size_t>(page));
  }

  virtual void SetDialogValues(T& element) {
    GuiInitialization(false);
    OnInitializeDialog();
    if (m_textName) {
      m_textName->SetValue(element.GetName());
      m_textName->SelectAll();
      m_textName->SetFocus();
    }
    DoInitialSetup();
  }

  virtual bool GetDialogValues(T& element) {
    if (!CheckElementName_PossiblyEditingTheTextControl()) return false;
    element.SetName(m_textName->GetValue());
    return true;
  }

  virtual void OnInitializeDialog() {
    const Pimpl& p = *m_pimpl;
    if (m_buttonPrev) {
      m_buttonPrev->Show(p.showPrevNext);
      if (m_buttonNext) m_buttonNext->Show(p.showPrevNext);
      // The row's window lays it out again, so the buttons left shown are centred anew.
      if (m_sizerButtons && m_sizerButtons->GetContainingWindow()) m_sizerButtons->GetContainingWindow()->Layout();
    }
    if (m_buttonCancel) m_buttonCancel->SetLabel(p.keepAdding ? _("Done") : _("Cancel"));
  }

  virtual void DoInitialSetup() = 0;

  bool TransferDataToWindow() override {
    SetDialogValues(*m_pimpl->temp);
    const bool done = wxDialogPersistentPosition::TransferDataToWindow();
    m_unsaved.TakeBaseline();
    return done;
  }
  bool TransferDataFromWindow() override {
    if (!GetDialogValues(*m_pimpl->temp)) return false;
    return wxDialogPersistentPosition::TransferDataFromWindow();
  }
  bool Validate() override {
    if (!CheckElementName_PossiblyEditingTheTextControl()) return false;
    if (!m_textName || m_textName->GetValue().empty()) return false;
    return wxDialogPersistentPosition::Validate();
  }

  virtual bool CheckElementName_PossiblyEditingTheTextControl() {
    const Pimpl& p = *m_pimpl;
    if (!p.experiment || !p.temp || !m_textName) {
      wxLogError("Please double-check the name of this item.  The name cannot be empty, nor can it be a duplicate.");
      if (m_textName) m_textName->SetFocus();
      return false;
    }
    wxString name = m_textName->GetValue();
    Tavrel::StripBadCharsToGuaranteeSingleLineString(name);
    if (name != m_textName->GetValue()) {
      m_textName->ChangeValue(name);
      m_textName->Refresh();
    }
    if (!p.experiment->CheckElementName_ShowMessageIfDuplicate(T::kType, name, p.original)) {
      m_textName->SetFocus();
      return false;
    }
    return true;
  }

  bool SubmissionShouldBeAllowed() const {
    return m_textName && !m_textName->GetValue().empty() && !m_textName->GetValue().Strip(wxString::trailing).empty();
  }

  virtual void OnOK(wxCommandEvent&) {
    Pimpl& p = *m_pimpl;
    RememberPage();
    // Nothing can change a locked experiment: OK acts as Cancel.
    if (p.locked || (p.experiment && p.experiment->IsLocked())) {
      EndModal(wxID_CANCEL);
      return;
    }
    if (!Validate() || !TransferDataFromWindow()) {
      p.temp->MarkAsEditingCopy(true);
      return;
    }
    if (p.isNew) {
      p.experiment->Modify(true);
      p.temp->MarkAsEditingCopy(false);
      p.experiment->AddNewElement(p.temp, p.selection);
      InsertNewItemIntoListboxAtPosition(p.selection, *p.temp);
      p.ownsTemp = false;
      if (!p.keepAdding) {
        EndModal(wxID_OK);
        return;
      }
      p.temp = new T(p.experiment);
      p.temp->MarkAsEditingCopy(true);
      p.ownsTemp = true;
      SetDialogValues(*p.temp);
      p.temp->MarkAsEditingCopy(true);
      m_unsaved.TakeBaseline();
      return;
    }
    if (p.original) {
      *p.original = *p.temp;
      p.original->MarkAsEditingCopy(false);
      // OK that changed nothing leaves nothing to save.
      if (p.atOpen.Changed(*p.experiment, p.original)) p.experiment->Modify(true);
      if (p.listCtrl) p.listCtrl->SetText(p.selection, p.original->GetName());
    }
    EndModal(wxID_OK);
  }

  virtual void OnOKPrevOrNext(int buttonId) {
    Pimpl& p = *m_pimpl;
    RememberPage();
    if (!Validate() || !TransferDataFromWindow()) return;
    const int next = p.selection + (m_buttonNext && buttonId == m_buttonNext->GetId() ? 1 : -1);
    if (p.original && p.experiment && !p.experiment->IsLocked()) {
      *p.original = *p.temp;
      p.original->MarkAsEditingCopy(false);
      p.experiment->Modify(true);
    }
    if (p.original && p.listCtrl) p.listCtrl->SetText(p.selection, p.original->GetName());
    // At either end of the list the editor stays on the element it has.
    T* element = RowElement(next);
    if (!element) return;
    p.selection = next;
    p.listCtrl->SetSelection(next);
    p.original = element;
    if (p.ownsTemp) delete p.temp;
    p.temp = new T(*element, nullptr);
    p.temp->MarkAsEditingCopy(true);
    p.ownsTemp = true;
    TransferDataToWindow();
  }
  void OnOKNext(wxCommandEvent&) { OnOKPrevOrNext(m_buttonNext ? m_buttonNext->GetId() : wxID_ANY); }
  void OnOKPrev(wxCommandEvent&) { OnOKPrevOrNext(m_buttonPrev ? m_buttonPrev->GetId() : wxID_ANY); }

  void OnUpdateOKButton(wxUpdateUIEvent&) {
    RememberPage();
    static wxString remembered;
    if (!m_textName || m_textName->GetValue() == remembered) return;
    remembered = m_textName->GetValue();
    if (!remembered.empty()) remembered = remembered.Strip(wxString::trailing);
    if (m_buttonOK) m_buttonOK->Enable(!remembered.empty());
  }
  void OnUpdatePreviousNextButton(wxUpdateUIEvent&) {
    RememberPage();
    static wxString remembered;
    if (!m_textName || m_textName->GetValue() == remembered) return;
    remembered = m_textName->GetValue();
    if (m_buttonNext) m_buttonNext->Enable(!remembered.empty());
    if (m_buttonPrev) m_buttonPrev->Enable(!remembered.empty());
  }

  // Binds the commit and navigation handlers to the shared buttons the derived dialog has set.
  void BindSharedButtons() {
    Bind(wxEVT_BUTTON, &OVEditElementBaseDlgNoXRCT::OnOK, this, wxID_OK);
    Bind(wxEVT_UPDATE_UI, &OVEditElementBaseDlgNoXRCT::OnUpdateOKButton, this, wxID_OK);
    if (m_buttonNext) {
      Bind(wxEVT_BUTTON, &OVEditElementBaseDlgNoXRCT::OnOKNext, this, m_buttonNext->GetId());
      Bind(wxEVT_UPDATE_UI, &OVEditElementBaseDlgNoXRCT::OnUpdatePreviousNextButton, this, m_buttonNext->GetId());
    }
    if (m_buttonPrev) {
      Bind(wxEVT_BUTTON, &OVEditElementBaseDlgNoXRCT::OnOKPrev, this, m_buttonPrev->GetId());
      Bind(wxEVT_UPDATE_UI, &OVEditElementBaseDlgNoXRCT::OnUpdatePreviousNextButton, this, m_buttonPrev->GetId());
    }
  }

  // Puts the element's row into the list (appended for a negative index); the selection stays.
  int InsertNewItemIntoListboxAtPosition(int index, T& element) {
    IOVListCtrl* list = m_pimpl->listCtrl.get();
    return list ? InsertElementRow(*list, index, element.GetName(), &element) : -1;
  }

  // Links or unlinks a rule on the edited element at once (the rules panel's checkboxes act before
  // OK). The working copy follows, so a later OK does not undo the change.
  void EditOriginalObjectLinkToRule(OVRule* rule, bool link) {
    Pimpl& p = *m_pimpl;
    if (!p.original || !p.experiment || p.experiment->IsLocked()) return;
    auto apply = [rule, link](T* element) {
      if constexpr (std::is_base_of_v<Interface_UsesRules, T>) {
        if (element) link ? element->LinkRule(rule) : element->UnlinkRule(rule);
      }
    };
    apply(p.original);
    apply(p.temp);
    p.experiment->Modify(true);
  }

  // Interface_MasterOVObjectEditor
  bool DialogIsLocked() override { return m_pimpl->locked; }
  bool IsNewObject() override { return m_pimpl->isNew; }
  OVExperiment* TheExperiment() override { return m_pimpl->experiment; }
  OVElement* TheTempObject() override { return m_pimpl->temp; }
  OVElement* TheOriginalObject() override { return m_pimpl->original; }
  IOVListCtrl* TheListCtrl() override { return m_pimpl->listCtrl.get(); }
  Interface_UsesRules* TempCopyObjectUsingRules() override { return dynamic_cast<Interface_UsesRules*>(m_pimpl->temp); }
  bool IsCurrentlyInteractingWithUser() override { return IsShownOnScreen(); }

  T* TheTemp() const { return m_pimpl->temp; }
  T* TheOriginal() const { return m_pimpl->original; }
  static int& RecalledPanelIndex() { return m_recalledPanelIndex; }

 protected:
  T* RowElement(int row) const {
    return m_pimpl ? dynamic_cast<T*>(ElementAtRow(m_pimpl->listCtrl.get(), row)) : nullptr;
  }

  // The element the question about unsaved changes names: as stored, or as typed for a new one.
  wxString EditedName() const {
    if (m_pimpl && m_pimpl->original) return m_pimpl->original->GetName();
    return m_textName ? m_textName->GetValue() : wxString();
  }

  void RememberPage() {
    if (m_notebook && m_notebook->GetSelection() != wxNOT_FOUND) m_recalledPanelIndex = m_notebook->GetSelection();
  }
  void DeleteOwnedTemp() {
    if (m_pimpl && m_pimpl->ownsTemp) {
      delete m_pimpl->temp;
      m_pimpl->temp = nullptr;
    }
  }

  boost::shared_ptr<Pimpl> m_pimpl;
  wxTextCtrl* m_textName = nullptr;
  wxBookCtrlBase* m_notebook = nullptr;
  wxButton* m_buttonOK = nullptr;
  wxButton* m_buttonCancel = nullptr;
  wxButton* m_buttonNext = nullptr;
  wxButton* m_buttonPrev = nullptr;
  wxSizer* m_sizerButtons = nullptr;
  static inline int m_recalledPanelIndex = 0;
  Tavrel::UnsavedEditQuestion m_unsaved;
};

// The variant whose new elements always go to the end of the list (trial variables, stimulus lists).
template <class T>
class OVEditElementEndInsertDlgNoXRCT : public OVEditElementBaseDlgNoXRCT<T> {
 public:
  OVEditElementEndInsertDlgNoXRCT(OVExperiment* experiment, wxWindow* listWindow, bool isNew, bool keepAdding)
      : OVEditElementBaseDlgNoXRCT<T>(experiment, listWindow, isNew, keepAdding) {
    if (isNew) this->m_pimpl->selection = -1;
  }

  // Appends the row, stores the element with it and selects it.
  virtual int InsertNewItemIntoListbox(int, T& element) {
    IOVListCtrl* list = this->m_pimpl->listCtrl.get();
    if (!list) return -1;
    list->SetSelection(InsertElementRow(*list, -1, element.GetName(), &element));
    return -1;
  }
};

}  // namespace Orvane
