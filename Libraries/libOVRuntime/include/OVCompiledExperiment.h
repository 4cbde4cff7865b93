// One compiled run of an experiment: built from the experiment model (or directly), run once,
// synchronously on the GUI thread, writing the data file. Lives only for that run.
#pragma once

#include <memory>
#include <utility>

#include <boost/function.hpp>
#include <wx/string.h>

#include "OVCore/OVCompiledExperimentBuilder.h"
#include "OVPlugInRunDevices.h"
#include "OVRunEngine.h"
#include "OVRunPlan.h"

namespace Orvane {

// Where a run finds its plug-ins by id (the plug-in registry unless a test says otherwise).
struct OVPlugInLookup {
  std::function<OrvaneSDK::OVSdkEventPlugin*(int id)> event;
  std::function<OrvaneSDK::OVSdkInputPlugin*(int id)> input;
  std::function<OrvaneSDK::OVSdkBase*(int id)> device;
  std::function<std::vector<OrvaneSDK::OVSdkBase*>()> allDevices;
  std::function<OrvaneSDK::OVPresenterBase*()> presenter;
};

// Switches the application's background work off for its lifetime and on again on every way
// out, exceptions included: runs must not share the machine with downloads or disk work.
class OVBackgroundWorkOff {
 public:
  explicit OVBackgroundWorkOff(boost::function<void(bool, bool)> background) : m_background(std::move(background)) {
    if (m_background) m_background(false, false);
  }
  ~OVBackgroundWorkOff() {
    if (m_background) m_background(true, true);
  }
  OVBackgroundWorkOff(const OVBackgroundWorkOff&) = delete;
  OVBackgroundWorkOff& operator=(const OVBackgroundWorkOff&) = delete;

 private:
  boost::function<void(bool, bool)> m_background;
};

class OVCompiledExperiment : public ICompiledExperimentBuilder {
 public:
  // background(allow, allow) switches the application's background work off before the run
  // and on again on every way out of Run.
  explicit OVCompiledExperiment(boost::function<void(bool, bool)> background);
  ~OVCompiledExperiment() override;
  OVCompiledExperiment(const OVCompiledExperiment&) = delete;
  OVCompiledExperiment& operator=(const OVCompiledExperiment&) = delete;

  void SetPlugInLookup(const OVPlugInLookup& lookup) { m_lookup = lookup; }
  // Reads the experiment into the plan: the participant group's blocks (or the selected ones),
  // their trials and events with every setting the run honours, the event objects loaded from
  // their stored bytes, responses, inputs and the experiment's data options.
  bool BuildFromExperiment(const OVExperiment& experiment, wxString& error) override;

  OVRunPlan& Plan() { return m_plan; }
  OVPlugInRunSetup& Setup() { return m_setup; }
  // Adds the runtime object of a plan event and returns its slot; the run owns the event object
  // and gives it back to its plug-in when destroyed.
  int AddEventObject(OrvaneSDK::OVSdkEventPlugin* plugin, OrvaneSDK::OVSdkEventInstance* instance,
                     std::vector<wxString> stimulusFiles = {});
  void SetDataFilePath(const wxString& path) { m_dataPath = path; }
  void SetRules(IOVRunRules* rules) { m_rules = rules; }
  void SetClock(IOVRunClock* clock) { m_clock = clock; }  // tests; the run timer otherwise
  // A run nobody watches (see OVRunEngine::SetUnattended).
  void SetUnattended(bool unattended) { m_unattended = unattended; }

  // Runs the plan. preview: nothing is saved; showGrid: the presenter draws its grid.
  // True when the run ended normally; errors are reported to the log with what failed.
  bool Run(bool preview, bool showGrid);
  const OVRunResult& GetResult() const { return m_result; }
  // The data file where the run left it, and the engine's texts (which may hold file names
  // as the file system has them), read the way the toolkit reads file names.
  wxString GetWrittenDataPath() const { return FromFileSystemBytes(m_result.dataPath); }
  // The same by its full path in double quotes for a one-line message, line breaks and tabs
  // shown as escapes.
  wxString QuotedDataPath() const;
  // An engine's message for the log: UTF-8 as it is (the quoted names in it), else as file
  // system bytes.
  static wxString MessageText(const std::string& bytes);
  static wxString FromFileSystemBytes(const std::string& bytes);
  // A file name as the file system's bytes, never re-encoded.
  static std::string ToFileSystemBytes(const wxString& path);

 private:
  friend class OVRunPlanBuilder;  // the steps of BuildFromExperiment
  void ReleaseEventObjects();

  boost::function<void(bool, bool)> m_background;
  OVPlugInLookup m_lookup;
  OVRunPlan m_plan;
  OVPlugInRunSetup m_setup;
  wxString m_dataPath;
  IOVRunRules* m_rules = nullptr;
  std::unique_ptr<IOVRunRules> m_ownRules;  // the experiment's rules, unless a caller sets its own
  IOVRunClock* m_clock = nullptr;
  bool m_unattended = false;
  OVRunResult m_result;
};

}  // namespace Orvane
