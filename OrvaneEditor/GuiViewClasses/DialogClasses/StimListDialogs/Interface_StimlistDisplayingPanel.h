#pragma once
// What the stimulus-list editor knows of the panel that shows a list's items.
class wxTextCtrl;

namespace Orvane {

class OVStimList;

class Interface_StimlistDisplayingPanel {
 public:
  virtual ~Interface_StimlistDisplayingPanel() = default;
  // Writes the panel's content into the list; false refuses it. Silent: no message and the
  // visible text stays as typed.
  virtual bool PutItemsInProvidedList(OVStimList* list, bool silent) = 0;
  virtual void PopulateSelfWithThisList(OVStimList* list) = 0;
  // The text area items are typed in; null for panels without one (files).
  virtual wxTextCtrl* GetListItemEntryTextArea_OrElseNull() = 0;
};

}  // namespace Orvane
