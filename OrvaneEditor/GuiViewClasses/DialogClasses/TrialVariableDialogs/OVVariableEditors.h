#pragma once
// The levels editors of the trial-variable editor: one per variable type, each over a page the
// dialog built. Locations and colours are lists served by the list-editing handler; time limits
// are comma-separated whole numbers in a text field.
#include <vector>

#include <wx/list.h>
#include <wx/string.h>

#include "IOVListCtrl.h"
#include "OVCore/TrialVariables.h"
#include "OVListCtrlColor.h"
#include "OVListEditorEvtHandler.h"

class wxPanel;
class wxTextCtrl;

namespace Orvane {

class OVVariableEditorBase {
 public:
  virtual ~OVVariableEditorBase() = default;
  virtual void TransferDataToWindow(Tavrel::Var::Variable& variable) = 0;
  virtual bool TransferDataFromWindow(Tavrel::Var::Variable& variable) = 0;
  virtual int GetTypeID() = 0;
};

class OVIntVariableEditor : public OVVariableEditorBase {
 public:
  OVIntVariableEditor(wxPanel* page, wxTextCtrl* text, wxUniChar separator)
      : m_page(page), m_text(text), m_sep(separator) {}
  void TransferDataToWindow(Tavrel::Var::Variable& variable) override;
  // Pieces that are not whole numbers in the signed 32-bit range are dropped.
  bool TransferDataFromWindow(Tavrel::Var::Variable& variable) override;
  int GetTypeID() override { return Tavrel::Var::kIntegerType; }

 private:
  wxPanel* m_page;
  wxTextCtrl* m_text;
  wxUniChar m_sep;
};

template <class ListT, class LevelT>
class OVVariableEditorWithList : public OVVariableEditorBase {
 public:
  OVVariableEditorWithList(wxPanel* page, ListT* list);
  ~OVVariableEditorWithList() override;
  void TransferDataToWindow(Tavrel::Var::Variable& variable) override;
  bool TransferDataFromWindow(Tavrel::Var::Variable& variable) override;
  int GetTypeID() override = 0;
  virtual bool LocEditItem(int index) = 0;
  virtual void LocFillList() = 0;

  // The names a level must not take: every other level's.
  wxStringList GetValNames(const wxString& name);
  void LocDeleteItem(unsigned index);
  void LocMoveItemUp(int index);
  void LocMoveItemDown(int index);
  const std::vector<Tavrel::Var::VarValue*>& WorkingLevels() const { return m_levels; }

  class EditorAdapter : public IOrderedListEditor {
   public:
    explicit EditorAdapter(OVVariableEditorWithList* editor) : m_editor(editor) {}
    bool EditItem(int index) override { return m_editor->LocEditItem(index); }
    void DeleteItem(unsigned index) override { m_editor->LocDeleteItem(index); }
    void FillList() override { m_editor->LocFillList(); }
    IOVListCtrl* GetList() override { return &m_editor->m_listImpl; }
    void MoveItemUp(int index) override { m_editor->LocMoveItemUp(index); }
    void MoveItemDown(int index) override { m_editor->LocMoveItemDown(index); }

   private:
    OVVariableEditorWithList* m_editor;
  };

 protected:
  wxPanel* m_page;
  ListT* m_list;
  IOVListCtrlImplForListCtrl m_listImpl;
  EditorAdapter m_adapter{this};
  std::vector<Tavrel::Var::VarValue*> m_levels;  // owned until handed to a variable
  OVOrderedListEditorEvtHandler* m_handler = nullptr;

 private:
  void FreeLevels();
};

class OVColorVariableEditor : public OVVariableEditorWithList<OVListCtrlColor, Tavrel::Var::ColorSingleLevel> {
 public:
  using OVVariableEditorWithList::OVVariableEditorWithList;
  int GetTypeID() override { return Tavrel::Var::kColourType; }
  bool LocEditItem(int index) override;
  void LocFillList() override;
};

class OVLocationVariableEditor : public OVVariableEditorWithList<OVSimpleListView, Tavrel::Var::LocationSingleLevel> {
 public:
  using OVVariableEditorWithList::OVVariableEditorWithList;
  int GetTypeID() override { return Tavrel::Var::kLocationType; }
  bool LocEditItem(int index) override;
  void LocFillList() override;
};

}  // namespace Orvane
