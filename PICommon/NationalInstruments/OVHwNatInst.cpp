/*
 * Drives National Instruments digital ports through a separately loaded support plug-in. Model
 * objects come from device config files, and the settings stored with an experiment set the
 * direction flags of their ports. Before a run the host marks the ports in use; OnStartExperiment
 * then loads the support plug-in and opens the marked models, each with a task and a channel per
 * used port. Output and input calls go from the device through an open connection to the port's
 * channel. OnEndExperiment closes the connections and clears the marks, so they have to be set
 * again for the next run.
 */
#include "OrvaneSDK/OVResourceHelper.h"
#include "OVHwNatInst.h"
#include "OVHwNatInstSetupDlg.h"
#include "OrvaneSDK/OVStoredChoice.h"
#include "OrvaneSDK/OVStreamLimits.h"

#include <wx/config.h>
#include <wx/datstrm.h>
#include <wx/dir.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>

namespace OrvaneSDK {

// ---- connection

OVNationalInstrumentsIO* OVHwPhyNatInst::ms_pNIPlugIn = nullptr;
// Shared by the connections and raised for each task made, so that task names differ.
int OVHwPhyNatInst::ms_TaskCounter = 1;

// A task goes back to the plug-in that made it, and not through delete here.
OVHwPhyNatInst::~OVHwPhyNatInst() {
  if (m_pTask && ms_pNIPlugIn) ms_pNIPlugIn->ReleaseTask(m_pTask);
  m_pTask = nullptr;
}

bool OVHwPhyNatInst::operator==(const OVHwPhyNatInst& other) const {
  return this == &other || m_ModelID == other.m_ModelID;
}

// Skips the lookup only when the id is the same and its model was found; an id that had no model
// before is looked up again. Without a device, or with a model of another class, m_pModel ends up
// null.
void OVHwPhyNatInst::SetModelID(unsigned id) {
  if (id == m_ModelID && m_pModel) return;
  m_ModelID = id;
  OVHwNatInstDevice* device = OVHwNatInstDevice::m_pDevice;
  m_pModel = device ? dynamic_cast<OVHwNatInstModel*>(device->GetModelPtrByID(id)) : nullptr;
}

// Opens are counted. The first one makes the task, and later ones reuse it. The model is asked to
// open each time, but ports that already have a channel just answer true. A failed later open
// leaves the count and the task as they were.
int OVHwPhyNatInst::Open() {
  if (!ms_pNIPlugIn) return -1;
  const bool first = m_OpenCount == 0;
  if (first) {
    m_pTask = ms_pNIPlugIn->CreateTask();
    if (!m_pTask) return -1;
    m_pTask->SetName(wxString::Format("Orvane Internal Task %d   Configured for %s  ID %d", ms_TaskCounter++,
                                      m_pModel ? m_pModel->GetName() : wxString(),
                                      m_pModel ? int(m_pModel->GetModelCode()) : 0));
  }
  bool ok = m_pTask->GetStatus() == 0;
  if (ok && m_pModel) ok = m_pModel->Open(m_pTask, ms_pNIPlugIn);
  if (!ok) {
    // A first open that failed leaves nothing behind: its channels and its task go again.
    if (first) {
      if (m_pModel) m_pModel->Close();
      ms_pNIPlugIn->ReleaseTask(m_pTask);
      m_pTask = nullptr;
    }
    return -1;
  }
  ++m_OpenCount;
  return 0;
}

int OVHwPhyNatInst::Close() {
  // The channels were made with the task, so they are released before it.
  if (m_pModel) m_pModel->Close();
  if (m_OpenCount > 0 && --m_OpenCount == 0) {
    if (m_pTask && ms_pNIPlugIn) ms_pNIPlugIn->ReleaseTask(m_pTask);
    m_pTask = nullptr;
  }
  return 0;
}

// Finds the channel of a port, or logs what was being attempted and answers null. A port that was
// not marked as used has no channel even while its model is open, because OVHwNatInstPort::Open
// passes it over.
OVNationalInstrumentsIOChannel* OVHwPhyNatInst::OpenChannel(int port, const wxString& what) const {
  OVHwNatInstPort* p = m_pModel && port >= 0 ? m_pModel->GetNatInstPort(unsigned(port)) : nullptr;
  if (!p) {
    wxLogError(_("Orvane failed to find the requested port while attempting to %s."), what);
    return nullptr;
  }
  if (!p->GetChannel())
    wxLogError(_("Orvane failed to retreive the requested National Instruments channel while attempting to %s."), what);
  return p->GetChannel();
}

bool OVHwPhyNatInst::SetDigitalOutputLines(int port, unsigned lines, bool keepOthers) {
  OVNationalInstrumentsIOChannel* c = OpenChannel(port, _("set the digital output lines"));
  if (!c) return false;
  const unsigned value = keepOthers ? lines | unsigned(c->GetWrittenLines()) : lines;
  return c->WriteLines(static_cast<unsigned char>(value & 0xFF)) >= 0;
}

bool OVHwPhyNatInst::ClearDigitalOutputLines(int port, unsigned lines, bool keepOthers) {
  OVNationalInstrumentsIOChannel* c = OpenChannel(port, _("clear the digital output lines"));
  if (!c) return false;
  const unsigned value = keepOthers ? unsigned(c->GetWrittenLines()) & ~lines : ~lines;
  return c->WriteLines(static_cast<unsigned char>(value & 0xFF)) >= 0;
}

unsigned OVHwPhyNatInst::GetDigitalInputLines(int port) {
  OVNationalInstrumentsIOChannel* c = OpenChannel(port, _("read the digital input lines"));
  // Starts at 0, so a port without a channel reads the same as one whose lines are all low.
  unsigned char byte = 0;
  if (c) c->ReadLines(&byte);
  return byte;
}

// ---- ports and models

OVHwNatInstPort::OVHwNatInstPort(int id, const wxString& name, int numberOfLines, unsigned flags)
    : OVHwPort(id, name, numberOfLines, flags) {}

OVHwNatInstPort::~OVHwNatInstPort() {
  if (m_pChannel && OVHwPhyNatInst::ms_pNIPlugIn) OVHwPhyNatInst::ms_pNIPlugIn->ReleaseChannel(m_pChannel);
}

// An unused port counts as success without a channel, and an open one is left alone, so repeated
// opens do no harm. When configuring fails the channel stays in m_pChannel until Close releases
// it.
bool OVHwNatInstPort::Open(OVNationalInstrumentsIOTask* task, int board) {
  if (!m_Used || m_pChannel) return true;
  OVNationalInstrumentsIO* io = OVHwPhyNatInst::ms_pNIPlugIn;
  m_pChannel = io ? io->CreateDigitalChannel(task, board) : nullptr;
  if (!m_pChannel) return false;
  // The direction is taken from the port's flags at this moment, so user settings have to be
  // applied to the flags before the port is opened.
  const int status = m_pChannel->Configure(board, GetID(), HasAllFlags(kOutput) ? 1 : 0);
  if (status >= 0) return true;
  wxLogError(_("Failed to configure port for %s Status:  %d"), m_pChannel->GetName(), status);
  return false;
}

bool OVHwNatInstPort::Close() {
  if (m_pChannel && OVHwPhyNatInst::ms_pNIPlugIn) OVHwPhyNatInst::ms_pNIPlugIn->ReleaseChannel(m_pChannel);
  // Cleared so that a second Close or the destructor does not release the channel again.
  m_pChannel = nullptr;
  return true;
}

OVHwNatInstModel::OVHwNatInstModel(unsigned id, unsigned parentDeviceID, const wxString& name)
    : OVHwBaseModel(id, parentDeviceID, name) {}

OVHwNatInstModel::~OVHwNatInstModel() = default;

// Reads the optional model code and then leaves the rest to the base class. A code that is not a
// number is reported and ignored, and the model still loads.
bool OVHwNatInstModel::LoadConfigFile(wxFileConfig& file, wxString& error) {
  wxString code;
  if (file.Read("/DeviceInfo/NIModelCode", &code)) {
    unsigned long value = 0;
    // The code is hexadecimal with or without a prefix: "1A2B" gives 0x1A2B. Blanks are trimmed at
    // both ends because the whole text has to parse, and the low 16 bits are kept.
    if (code.Trim(true).Trim(false).ToULong(&value, 16))
      m_ModelCode = static_cast<unsigned short>(value & 0xFFFF);
    else
      wxLogMessage(
          _("Ignored invalid \"/DeviceInfo/NIModelCode\" value in a National Instruments device config file."));
  }
  if (!OVHwBaseModel::LoadConfigFile(file, error)) return false;
  // The base reads plain ports; ours carry a channel and a used mark.
  for (OVHwPort*& p : m_Ports) {
    // The plain port is copied, line names included, before it is deleted. The new one takes the
    // same slot, so port indexes stay as they were.
    auto* own = new OVHwNatInstPort(p->GetID(), p->GetName(), p->GetNumberOfLines(), p->GetFlags());
    for (int i = 0; i < p->GetNumberOfLines(); ++i) own->SetLineName(i, p->GetLineName(i));
    delete p;
    p = own;
  }
  return true;
}

// A negative port marks the model alone: it will be opened, but no further port gets a channel.
void OVHwNatInstModel::SetPortUsed(int port) {
  m_InUse = true;
  if (OVHwNatInstPort* p = port >= 0 ? GetNatInstPort(unsigned(port)) : nullptr) p->SetUsed(true);
}

void OVHwNatInstModel::ClearUsageInfo() {
  for (unsigned i = 0; GetNatInstPort(i); ++i) GetNatInstPort(i)->SetUsed(false);
  m_InUse = false;
}

// Makes a model name usable as one level of a config path, where a slash would start a new level.
// The percent sign is replaced first; otherwise the one in "%2F" would be escaped again. "A/B%"
// becomes "A%2FB%25".
wxString OVHwNatInstModel::ConfigKey(const wxString& modelName, const wxString& key) {
  wxString name = modelName;
  name.Replace("%", "%25");
  name.Replace("/", "%2F");
  return "/NationalInstruments/" + name + "/" + key;
}

// Compares with the words in the current language, or the English ones where there is no
// translation, ignoring case. Other text, the empty string included, does not count as false.
bool OVHwNatInstModel::IsFalseWord(const wxString& value) {
  for (const char* w : {"false", "no", "off", "disable"})
    if (value.IsSameAs(wxGetTranslation(w), false)) return true;
  return false;
}

wxConfigBase* OVHwNatInstModel::UserConfig() { return wxConfigBase::Get(true); }

// Finds the board for this model and opens its ports on it. A model not in use answers true with
// nothing opened. The board is found by model code and name, or, when the user turned
// autodetection off, by the stored device name.
bool OVHwNatInstModel::Open(OVNationalInstrumentsIOTask* task, OVNationalInstrumentsIO* io) {
  if (!m_InUse) return true;
  wxConfigBase* config = UserConfig();
  // A missing entry reads as the word for "true", so autodetection is the default.
  const bool manual = IsFalseWord(config->Read(ConfigKey(m_Name, "Autodetect"), wxGetTranslation("true")));
  const wxString wanted = manual ? config->Read(ConfigKey(m_Name, "DeviceName"), wxString()) : wxString();
  if (!io) return false;
  m_Connection.SetModelID(m_ID);
  bool result = false;
  if (!manual) {
    m_BoardNumber = io->FindDevice(&m_ModelCode, m_Name);
    result = m_BoardNumber >= 0 && io->SelectDevice(m_BoardNumber);
  } else {
    wxString name, product;
    short number = 0;
    // Counts up until the plug-in has no further device. The name has to match exactly, case
    // included; if none does, result stays false and the open fails.
    for (int i = 0; io->GetDeviceInfo(i, name, product, number); ++i)
      if (name == wanted) {
        m_BoardNumber = i;
        result = io->SelectDevice(i);
        break;
      }
  }
  if (m_BoardNumber < 0 || !result) return false;
  // Stops at the first port that fails. Channels opened before it stay until the connection closes
  // the model.
  for (unsigned j = 0; result && GetNatInstPort(j); ++j) result = GetNatInstPort(j)->Open(task, m_BoardNumber);
  return result;
}

bool OVHwNatInstModel::Close() {
  bool result = true;
  if (m_InUse)
    for (unsigned j = 0; result && GetNatInstPort(j); ++j) result = GetNatInstPort(j)->Close();
  // Closing also takes away the in-use mark, so a later Open does nothing until SetPortUsed is
  // called again.
  m_InUse = false;
  return result;
}

// ---- settings

OVHwNatInstSettings::DevSettings::DevSettings(OVHwNatInstModel* model)
    : m_ModelID(int(model->GetID())), m_pModel(model) {
  // Without stored settings the directions follow the config file's port flags: 1 for output, 0
  // for input.
  for (unsigned j = 0; j < model->GetNumberOfPorts(); ++j)
    m_Directions.push_back(model->GetPortByIndex(j)->HasAllFlags(OVHwPort::kOutput) ? 1 : 0);
}

// Records are matched by model id, and the first match wins. They are held by shared pointers, so
// a returned pointer stays valid when the list grows.
OVHwNatInstSettings::DevSettings* OVHwNatInstSettings::FindSettingsObject(OVHwNatInstModel* model, bool create) {
  if (!model) return nullptr;
  for (auto& r : m_Records)
    if (r->m_ModelID == int(model->GetID())) return r.get();
  if (!create) return nullptr;
  m_Records.push_back(std::make_shared<DevSettings>(model));
  return m_Records.back().get();
}

// Answers 0 or 1, or -1 for no model or a port out of range. Asking has a side effect: a model
// without a record gets one, which is then saved with the experiment.
int OVHwNatInstSettings::GetPortMode(OVHwNatInstModel* model, int port) {
  DevSettings* r = FindSettingsObject(model, true);
  if (!r || port < 0 || unsigned(port) >= model->GetNumberOfPorts()) return -1;
  // A stored record shorter than the model: the missing directions come from the port flags.
  for (unsigned j = unsigned(r->m_Directions.size()); j < model->GetNumberOfPorts(); ++j)
    r->m_Directions.push_back(model->GetPortByIndex(j)->HasAllFlags(OVHwPort::kOutput) ? 1 : 0);
  return r->m_Directions[size_t(port)];
}

void OVHwNatInstSettings::SetPortMode(OVHwNatInstModel* model, int port, int direction) {
  // This call does more than check the range: it also creates the record and fills it to full
  // length, so the lookup and index below cannot miss.
  if (GetPortMode(model, port) < 0) return;
  FindSettingsObject(model, false)->m_Directions[size_t(port)] = direction;
}

// Writes the record count, then for each record a flag byte, the model id, the name, the number of
// directions and one byte per direction. OnLoadFromFile reads the same order, so the two have to
// change together.
bool OVHwNatInstSettings::OnSaveToFile(wxDataOutputStream& out) {
  out.Write32(wxUint32(m_Records.size()));
  for (auto& r : m_Records) {
    out.Write8(1);
    out.Write32(wxUint32(r->m_ModelID));
    out.WriteString(r->m_pModel ? r->m_pModel->GetName() : wxString());
    out.Write32(wxUint32(r->m_Directions.size()));
    for (int d : r->m_Directions) out.Write8(wxUint8(d));
  }
  return out.IsOk();
}

// Adds the stored records to m_Records. It answers false for data that is cut short or holds an
// unknown direction; a record whose model is not installed gives a warning and is left out, and
// loading goes on.
bool OVHwNatInstSettings::OnLoadFromFile(PlugInSettingsStreamingHelper* helper) {
  if (!helper) return false;
  wxDataInputStream& in = helper->GetStream();
  // Counts and lengths come from the file: none may exceed the bytes left (a record is at
  // least its flag, model id, name length and direction count).
  constexpr uint32_t kSmallestRecord = 1 + 4 + 4 + 4;
  wxUint32 count = 0;
  if (!Orvane::StreamLimits::ReadCount(in, kSmallestRecord, count)) {
    wxLogError(_("The National Instruments settings stored in the experiment are cut short."));
    return false;
  }
  OVHwNatInstDevice* device = OVHwNatInstDevice::m_pDevice;
  for (wxUint32 i = 0; i < count; ++i) {
    // The flag byte is read to stay in step with the stream; its value is not used.
    in.Read8();
    DevSettings r;
    r.m_ModelID = int(in.Read32());
    wxString name;
    wxUint32 n = 0;
    bool ok = in.IsOk() && Orvane::StreamLimits::ReadString(in, name) && Orvane::StreamLimits::ReadCount(in, 1, n);
    for (wxUint32 j = 0; ok && j < n; ++j) {
      // Read as signed, so a stored byte of 0xFF becomes -1 and fails the check below, where it
      // would otherwise show as 255.
      const int d = static_cast<signed char>(in.Read8());
      // Directions past the limit are still read, so that the next record starts at the right
      // byte, but they are not kept.
      if (j < kMaxDirections) r.m_Directions.push_back(d);
      ok = in.IsOk();
      // 0 input, 1 output; a negative direction would read as "no such port".
      if (ok && !Orvane::StreamLimits::KnownChoice(d, {0, 1}, _("port direction"),
                                                   _("the National Instruments settings stored in the experiment")))
        return false;
    }
    if (!ok) {
      wxLogError(_("The National Instruments settings stored in the experiment are cut short."));
      return false;  // the records read so far stay
    }
    // The file holds the id and not a pointer, so the model is looked up among those loaded now.
    // This comes after the whole record is read, so skipping it leaves the stream at the next one.
    r.m_pModel = device ? dynamic_cast<OVHwNatInstModel*>(device->GetModelPtrByID(unsigned(r.m_ModelID))) : nullptr;
    if (!r.m_pModel) {
      wxLogWarning("%s%s",
                   wxString::Format(_("This experiment is dependent on National Instruments device \"%s\" with model "
                                      "ID %d.  Orvane could not find a matching device configuration file."),
                                    name, r.m_ModelID),
                   _("\n\nOrvane will attempt to open the experiment anyway.  The settings for this device will not "
                     "be included if you resave this experiment."));
      continue;
    }
    if (m_Records.size() < kMaxRecords) m_Records.push_back(std::make_shared<DevSettings>(r));
  }
  return true;
}

// ---- device

OVHwNatInstDevice* OVHwNatInstDevice::m_pDevice = nullptr;

namespace {
// Made at the first use and not deleted here, so it can outlive the device. That is why the
// callback checks m_pDevice before applying the settings.
OVHwNatInstDevice::SettingsMgr& Mgr() {
  static OVHwNatInstDevice::SettingsMgr* mgr = new OVHwNatInstDevice::SettingsMgr([] {
    if (OVHwNatInstDevice::m_pDevice) OVHwNatInstDevice::m_pDevice->ApplyUserSettingsToModelObjects();
  });
  return *mgr;
}
const char kSupportPrefix[] = "National Instruments IO";
}  // namespace

// A given folder is searched in place of the default location for the model files.
OVHwNatInstDevice::OVHwNatInstDevice(const wxString& folder) {
  m_pDevice = this;
  if (!folder.empty())
    LoadModelsFromConfigFileOverrideFolder(folder, "National Instruments *.devconfig");
  else
    LoadModelsFromConfigFile("National Instruments *.devconfig");
  SetPreferredDigitalInputModelPtr(kPreferredModelID, true);
  SetPreferredDigitalOutputModelPtr(kPreferredModelID, true);
}

OVHwNatInstDevice::~OVHwNatInstDevice() {
  // Channels and tasks go back to the support plug-in while it is still there.
  for (unsigned i = 0; GetModelPtrByIndex(i); ++i)
    if (auto* m = dynamic_cast<OVHwNatInstModel*>(GetModelPtrByIndex(i))) {
      // Models in use release their channels here; the loop below then closes the connection once
      // for each open still counted, until its task is released.
      m->Close();
      while (m->GetConnection().GetOpenCount() > 0) m->GetConnection().Close();
    }
  // Port destructors release leftover channels through ms_pNIPlugIn, so that pointer is cleared
  // only after the models are deleted.
  for (OVHwBaseModel* m : m_Models) delete m;
  m_Models.clear();
  OVHwPhyNatInst::ms_pNIPlugIn = nullptr;
  // A newer device may have taken over the pointer; then it is left alone.
  if (m_pDevice == this) m_pDevice = nullptr;
}

// Makes empty settings when there are none, so callers need not test for null.
boost::shared_ptr<OVHwNatInstSettings> OVHwNatInstDevice::CurrentSettings() {
  if (!Mgr().m_CurrentSettings) Mgr().m_CurrentSettings.reset(new OVHwNatInstSettings);
  return Mgr().m_CurrentSettings;
}

Interface_DynamicPluginSettingsManager* OVHwNatInstDevice::SettingsManager() { return &Mgr(); }

bool OVHwNatInstDevice::GetString(int id, wxString& text) const {
  if (id == 5051) {
    text = "National Instruments";
    return true;
  }
  if (id == kStrDisplayName) {
    text = _("National Instruments Devices");
    return true;
  }
  return OVHwDeviceT<OVHwPhyNatInst>::GetString(id, text);
}

OVHwBaseModel* OVHwNatInstDevice::CreateHwModelObject(unsigned id, unsigned parentDeviceID,
                                                      const wxString& name) const {
  return new OVHwNatInstModel(id, parentDeviceID, name);
}

// The first variable that is set and not empty wins; without one, the PlugIns folder beside the
// executable is used.
wxString OVHwNatInstDevice::SupportFolder() {
  wxString folder;
  if (wxGetEnv("OV_NI_SUPPORT_DIR", &folder) && !folder.empty()) return folder;
  if (wxGetEnv("OV_PLUGIN_DIR", &folder) && !folder.empty()) return folder;
  return wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath() + wxFILE_SEP_PATH + "PlugIns";
}

// Loads the support plug-in once and hands out the same object from then on. On failure it answers
// null with a nonzero status: kNoSupportFile, kSupportNotLoadable, or -1 when the object is of the
// wrong class or its Init fails. A failure is not remembered, so the next call tries again.
OVNationalInstrumentsIO* OVHwNatInstDevice::LoadCustomPlugIn(int& status) {
  status = 0;
  if (m_pIO) return m_pIO;
  wxString file = "National Instruments IO Plugin File";
  wxArrayString found;
  if (wxDir::Exists(SupportFolder())) {
    // Silences messages from the search; it ends with this block, so the errors below are shown.
    wxLogNull quiet;
    wxDir::GetAllFiles(SupportFolder(), &found, wxString(kSupportPrefix) + "*", wxDIR_FILES);
  }
  // Directory order is not fixed. Sorting makes the choice repeatable when several files match:
  // the first by name is loaded.
  found.Sort();
  if (found.empty()) {
    status = kNoSupportFile;
    wxLogError(_("Orvane was unable to find the \"%s\" file.\n\nThis file is part of the \"National Instruments "
                 "Support Pack\" and may not have been installed on this computer."),
               file);
    return nullptr;
  }
  file = wxFileName(found[0]).GetFullName();
  // Owned locally until everything has worked, so the early returns below drop the loader by
  // themselves.
  std::unique_ptr<OVPlugInLoader> loader(new OVPlugInLoader);
  if (!loader->Load(found[0])) {
    status = kSupportNotLoadable;
    // Pending messages are flushed before and after, so that this one is shown by itself.
    wxLog::FlushActive();
    wxLogError(_("Orvane found the \"%s\" file but was unable to load it.  The most likely reason is that the "
                 "National Instruments-supplied library (%s) has not been installed on this computer."),
               file, _("NI-DAQmx Base"));
    wxLog::FlushActive();
    return nullptr;
  }
  auto* io = dynamic_cast<OVNationalInstrumentsIO*>(loader->GetObject());
  if (!io || io->Init() < 0) {
    status = -1;
    wxLogError(_("An unknown error occurred trying to load the National Instruments Library."));
    return nullptr;
  }
  // The object comes from the loader, so the loader has to be kept for as long as m_pIO is in use.
  m_pSupport = std::move(loader);
  m_pIO = io;
  OVHwPhyNatInst::ms_pNIPlugIn = io;
  return io;
}

// Has to be called before OnStartExperiment, which passes over models not marked in use. It also
// gives the connection its model, without which opening would make a task but no channels.
void OVHwNatInstDevice::SetDeviceUsageInfo(int modelID, int port, const wxString&, int) {
  auto* model = dynamic_cast<OVHwNatInstModel*>(GetModelPtrByID(unsigned(modelID)));
  if (!model) return;
  model->GetConnection().SetModelID(unsigned(modelID));
  model->SetPortUsed(port);
}

void OVHwNatInstDevice::ClearDeviceUsageInfo() {
  for (unsigned i = 0; GetModelPtrByIndex(i); ++i)
    if (auto* m = dynamic_cast<OVHwNatInstModel*>(GetModelPtrByIndex(i))) m->ClearUsageInfo();
  OVHwDeviceT<OVHwPhyNatInst>::ClearDeviceUsageInfo();
}

// An index without an open connection gives false and writes nothing.
bool OVHwNatInstDevice::SetDigitalOutputLines(int connection, int port, unsigned value, bool keepOthers) {
  OVHwPhyNatInst* c = GetOpenConnectionPtr(connection);
  return c && c->SetDigitalOutputLines(port, value, keepOthers);
}

bool OVHwNatInstDevice::ClearDigitalOutputLines(int connection, int port, unsigned value, bool keepOthers) {
  OVHwPhyNatInst* c = GetOpenConnectionPtr(connection);
  return c && c->ClearDigitalOutputLines(port, value, keepOthers);
}

unsigned OVHwNatInstDevice::GetDigitalInputLines(int connection, int port) {
  OVHwPhyNatInst* c = GetOpenConnectionPtr(connection);
  return c ? c->GetDigitalInputLines(port) & 0xFF : 0;
}

// Opens the models marked in use and starts their tasks. Without a support plug-in it answers that
// failure's status, even if no model is in use. If one model cannot be opened, it answers -1;
// those opened earlier stay in m_Opened for OnEndExperiment to close.
int OVHwNatInstDevice::OnStartExperiment(RunningExperimentNecessities&) {
  int status = 0;
  LoadCustomPlugIn(status);
  m_Opened.clear();
  if (!m_pIO) return status;
  for (unsigned i = 0; GetModelPtrByIndex(i); ++i) {
    auto* model = dynamic_cast<OVHwNatInstModel*>(GetModelPtrByIndex(i));
    if (!model || !model->IsInUse()) continue;
    const int index = Open(*this, model->GetConnection(), false);
    if (GetLastOpenResult() != 0) {
      wxLogError(_("Orvane couldn't find a National Instruments device connected to this computer."));
      Close(index, *this, true);
      return -1;
    }
    if (index < 0) continue;
    m_Opened.push_back(index);
    if (OVNationalInstrumentsIOTask* task = model->GetConnection().GetTask()) task->Start();
  }
  return status;
}

int OVHwNatInstDevice::OnEndExperiment() {
  if (m_pIO) {
    // Last opened, first closed.
    while (!m_Opened.empty()) {
      const int i = m_Opened.back();
      OVHwPhyNatInst* c = GetOpenConnectionPtr(i);
      Close(i, *this, true);
      // OVHwPhyNatInst::Close sets the task to null when the last open goes, so the task is tested
      // again here.
      if (c && c->GetTask()) c->GetTask()->Stop();
      m_Opened.pop_back();
    }
  }
  // Runs even when no support plug-in was loaded, so marks from this run do not carry over to the
  // next.
  ClearDeviceUsageInfo();
  return 0;
}

// Copies the stored directions into the port flags that OVHwNatInstPort::Open reads. A model
// without a record gets one made from its present flags. The input and output flags exclude each
// other, so setting one pair clears the other.
void OVHwNatInstDevice::ApplyUserSettingsToModelObjects() {
  boost::shared_ptr<OVHwNatInstSettings> settings = CurrentSettings();
  for (unsigned i = 0; GetModelPtrByIndex(i); ++i) {
    auto* model = dynamic_cast<OVHwNatInstModel*>(GetModelPtrByIndex(i));
    if (!model) continue;
    for (unsigned j = 0; j < model->GetNumberOfPorts(); ++j) {
      OVHwPort* port = model->GetPortByIndex(j);
      unsigned flags = port->GetFlags();
      if (settings->GetPortMode(model, int(j)) == 0)
        flags = (flags & ~unsigned(OVHwPort::kSetUpForOutput | OVHwPort::kOutput)) | OVHwPort::kSetUpForInput |
                OVHwPort::kInput;
      else
        flags = (flags | OVHwPort::kSetUpForOutput | OVHwPort::kOutput) &
                ~unsigned(OVHwPort::kSetUpForInput | OVHwPort::kInput);
      port->SetFlags(flags);
    }
  }
}

wxXmlResource* OVHwNatInstDevice::DialogResources() {
  return OVResourceHelper::PlugInDialogResources(GetPlugInInfoObject(), "dv-NIDaq.xrc", m_Resources);
}

// Answers true only for OK, although a cancelled dialog may have changed directions too; the host
// is told of a change in both cases.
bool OVHwNatInstDevice::DoSetupDialog(wxWindow* parent, int modelID) {
  if (!GetModelPtrByIndex(0)) {
    wxLogMessage("There no models that can be edited.  This is probably an internal error.");
    return false;
  }
  auto* dlg = new OVHwNatInstSetupDlg(parent, this, CurrentSettings(), DialogResources(), modelID);
  if (!dlg->IsBuilt()) {
    wxLogError("The National Instruments setup dialog could not be loaded from the plug-in's resources.");
    dlg->Destroy();
    return false;
  }
  const bool ok = dlg->ShowModal() == wxID_OK;
  // Asked before Destroy, after which the dialog must not be used.
  const bool changed = ok || dlg->DirectionsChanged();
  dlg->Destroy();
  // Directions change at once, also when the dialog was cancelled: the ports and the open
  // experiment follow them.
  ApplyUserSettingsToModelObjects();
  if (changed) OVSdkSettingsChanged(*this);
  return ok;
}

}  // namespace OrvaneSDK
