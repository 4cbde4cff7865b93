// A small experiment and a window holding its group list, for the list-dialog tests; dialogs
// are shown modally and answered from inside their own loops.
#pragma once
#include "EmbeddedLayouts.h"
#include "OVListCtrlCheckableSimple.h"
#include "OVParticipantGroupsDlg.h"
#include "Screenshot.h"
#include "WhenModal.h"
#include "WxTestScratch.h"

#include <iostream>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>

#include <memory>
#include <wx/xrc/xmlres.h>

namespace ovtest {
using namespace Orvane;

class ListDialogs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    delete wxLog::SetActiveTarget(s_suiteLog = new CaptureLog);
    wxInitAllImageHandlers();
    wxXmlResource::Get()->InitAllHandlers();
    Init_ui_db_XRC();
    wxDialogPersistentPosition::UsePersistence(false);
    if (!s_suiteLog->all.empty()) std::cout << "logged while loading layouts: " << s_suiteLog->all.utf8_str() << "\n";
  }
  static inline CaptureLog* s_suiteLog = nullptr;
  void SetUp() override {
    // Whatever the dialogs log is kept and shown with the test, never in a message box.
    m_oldLog = wxLog::SetActiveTarget(m_log = new CaptureLog);
    x = std::make_unique<OVExperiment>();
    frame = new wxFrame(nullptr, wxID_ANY, "experiment");
    groupsList = new OVSimpleListView(frame, wxID_ANY);
    ListDialogNoticeHook() = [this](wxWindow*, const wxString& message, const wxString& caption) {
      notices.push_back(caption + ": " + message);
    };
  }
  void TearDown() override {
    frame->Destroy();
    if (!m_log->all.empty()) std::cout << "logged: " << m_log->all.utf8_str() << "\n";
    delete wxLog::SetActiveTarget(m_oldLog);
  }
  CaptureLog* m_log = nullptr;
  wxLog* m_oldLog = nullptr;

  OVBlock* AddBlock(const char* name) {
    auto* block = new OVBlock(x.get());
    block->SetName(name);
    x->AddNewElement(block);
    return block;
  }
  OVParticipantGroup* AddGroup(const char* name, std::vector<OVBlock*> used) {
    auto* group = new OVParticipantGroup(x.get());
    group->SetName(name);
    group->m_usesAllBlocks = used.empty();
    for (OVBlock* block : used) group->AddUsedBlock(block);
    x->AddNewElement(group);
    return group;
  }
  // The group list the editor is opened from, with the group's row selected.
  void ListGroups(int selected) {
    OVElementsListEditDlg::FillElementsList(x.get(), groupsList, OVParticipantGroupType);
    groupsList->SetSelection(selected);
  }
  // One idle pass; the buttons' state follows the list's, so the update runs twice.
  static void Idle(wxWindow* window) {
    wxIdleEvent idle;
    window->GetEventHandler()->ProcessEvent(idle);
    window->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    window->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  }
  static std::vector<wxString> Rows(OVEditGroupDlg& editor) {
    std::vector<wxString> rows;
    OVListCtrlCheckableSimple* list = editor.GetBlocksList();
    for (int i = 0; i < list->GetCount(); ++i)
      rows.push_back(list->GetItemText(i) + (list->IsChecked(i) ? " [x]" : ""));
    return rows;
  }
  static bool Enabled(wxWindow* dialog, const char* name) { return dialog->FindWindow(XRCID(name))->IsEnabled(); }
  static void Click(wxWindow* dialog, int id) {
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(dialog->FindWindow(id));
    dialog->GetEventHandler()->ProcessEvent(click);
  }
  // Shows the editor modally, runs act on it once it is up, and returns how it ended.
  static int RunModal(wxDialog& dialog, const std::function<void()>& act) {
    dialog.CallAfter([&dialog, act] {
      ovtest::PumpUntil([&] { return dialog.IsShownOnScreen(); }, 2000);
      Idle(&dialog);
      act();
      if (dialog.IsModal()) dialog.EndModal(wxID_CANCEL);
    });
    return dialog.ShowModal();
  }
  static std::vector<wxString> BlockNames(const std::vector<OVBlock*>& blocks) {
    std::vector<wxString> names;
    for (const OVBlock* block : blocks) names.push_back(block->GetName());
    return names;
  }

  std::unique_ptr<OVExperiment> x;
  wxFrame* frame = nullptr;
  OVSimpleListView* groupsList = nullptr;
  std::vector<wxString> notices;
};

}  // namespace ovtest
