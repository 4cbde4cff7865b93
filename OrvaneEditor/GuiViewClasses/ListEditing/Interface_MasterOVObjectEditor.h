#pragma once
// What an element editor offers the panels embedded in it (rules, heading, feedback): the edit's
// experiment, its temporary copy and original, its list, and whether it is shown or locked.
namespace Orvane {

class OVElement;
class OVExperiment;
class IOVListCtrl;
class Interface_UsesRules;

class Interface_MasterOVObjectEditor {
 public:
  virtual ~Interface_MasterOVObjectEditor() = default;
  virtual bool IsNewObject() const = 0;
  virtual OVExperiment* TheExperiment() const = 0;
  virtual OVElement* TheTempObject() const = 0;
  // Null when the edit creates a new element.
  virtual OVElement* TheOriginalObject() const = 0;
  virtual IOVListCtrl* TheListCtrl() const = 0;
  // Null when the element links no rules.
  virtual Interface_UsesRules* TempCopyObjectUsingRules() const = 0;
  // Panels skip their idle-time work while the editor is not on screen.
  virtual bool IsCurrentlyInteractingWithUser() const = 0;
  virtual bool DialogIsLocked() const = 0;
};

}  // namespace Orvane
