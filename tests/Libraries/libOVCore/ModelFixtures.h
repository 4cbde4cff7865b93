#pragma once
// Experiments and helpers shared by the model tests, the benchmark and the fuzz seeds.
#include <memory>
#include <vector>
#include <wx/log.h>
#include "OVCore/OVExperiment.h"
#include "OVCore/OVModelElements.h"

namespace OVTest {

struct Size {
  unsigned blocks = 2, trialsPerBlock = 3, eventsPerTrial = 2;
};

// An experiment holding every element type, links with extra numbers, changed codes, groups
// with a block order, tag sets, responses and plug-in data.
std::unique_ptr<Orvane::OVExperiment> MakeFullExperiment(const Size& size = Size());

// A new element of type T named `name`, added to x.
template <class T>
T* Add(Orvane::OVExperiment& x, const wxString& name) {
  T* e = new T(&x);
  e->SetName(name);
  x.AddNewElement(e);
  return e;
}

// A trial variable of x whose named levels only rules move, saved to the data file; its id.
inline int AddManualVariable(Orvane::OVExperiment& x, int kind, const char* name, std::vector<const char*> levels) {
  auto* v = new Orvane::OVTrialVariable(&x, kind);
  v->SetName(name);
  for (const char* l : levels) {
    Tavrel::Var::VarValue* level = v->GetVariable()->CreateNewValue(int(v->GetVariable()->GetValueList().size()));
    level->SetName(l);
    v->GetVariable()->AddValue(level);
  }
  v->GetVariable()->SetSelectionPolicy(Tavrel::Var::TLSP_Manual);
  v->GetVariable()->SetPolicyFlag(false);
  v->SetSaveToDataFlag(true);
  x.AddNewElement(v);
  return int(v->GetElementID());
}

// Makes the header's payload length and checksum fit the bytes, so damage reaches the parser.
void Reseal(std::vector<uint8_t>& bytes);

// Collects wx log messages while alive.
class LogCapture : public wxLog {
 public:
  LogCapture();
  ~LogCapture() override;
  std::vector<wxString> messages;
  bool Contains(const wxString& text) const;

 protected:
  void DoLogTextAtLevel(wxLogLevel, const wxString& msg) override { messages.push_back(msg); }

 private:
  wxLog* m_previous;
};

}  // namespace OVTest
