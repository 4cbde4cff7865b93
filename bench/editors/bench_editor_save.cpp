// Saves an experiment of 10,000 trials of two picture events (or the trial counts given as
// arguments) as the editor holds it, every event with its plug-in object, and then the same file
// as the model library alone holds it (each event's stored bytes, no plug-in); prints the medians
// of 7 saves of each and whether both wrote the same bytes (not a pass/fail test).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include "BenchApp.h"
#include "ModelFixtures.h"
#include "OVPlugIn.h"
#include "OrvaneSDK/OVSdkAbi.h"
#include "OrvaneSDK/OVSdkEventInstance.h"
#include "OrvaneSDK/OVSdkEventPlugin.h"

using namespace Orvane;
using Clock = std::chrono::steady_clock;

namespace {
constexpr int kPictureID = 300;  // the picture plug-in

double MedianSaveMs(const OVExperiment& x, const wxString& path) {
  std::vector<double> ms;
  for (int round = 0; round < 7; ++round) {
    wxString error;
    const auto t0 = Clock::now();
    if (!x.SaveToFile(path, error)) std::fprintf(stderr, "Error: %s\n", error.utf8_str().data());
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

std::string BytesOf(const wxString& path) {
  std::ifstream in(path.fn_str(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class Bench : public BenchApp {
  void Run() override {
    OVPlugIn::LocateAll(nullptr);
    OrvaneSDK::OVSdkEventPlugin* picture = OVPlugIn::GetSdkBaseEventPtr(kPictureID);
    if (!picture) {
      std::fprintf(stderr, "Error: the picture plug-in is not in OV_PLUGIN_DIR.\n");
      ExitMainLoop();
      return;
    }
    const wxString folder = wxFileName::CreateTempFileName("ov-bench-save");
    wxRemoveFile(folder);
    wxMkdir(folder);
    for (unsigned trials : CountsFromArguments({10000})) {
      auto edited = OVTest::MakeFullExperiment(OVTest::Size{1, trials, 2});
      const OVElementsList& events = *edited->GetElementsList(OVEventType);
      for (unsigned i = 0; i < events.Size(); ++i) {
        auto* object = picture->CreateNewEventObject();
        object->SetOwnerPlugInPtr(picture);
        static_cast<OVEvent*>(events[i])->SetNewSdkObject(object, true);
      }
      const double editor = MedianSaveMs(*edited, folder + "/editor.ov5");
      // The model library's own save of the same file: no plug-in makes the events' objects.
      OVEvent::SetEventPlugInLookup(nullptr);
      OVExperiment loaded;
      wxString error;
      if (!loaded.LoadFromFile(folder + "/editor.ov5", error))
        std::fprintf(stderr, "Error: %s\n", error.utf8_str().data());
      const double library = MedianSaveMs(loaded, folder + "/library.ov5");
      OVEvent::SetEventPlugInLookup([](int id) { return OVPlugIn::GetSdkBaseEventPtr(id); });
      std::printf(
          "%u trials (%u events) saved, medians of 7: as the editor holds them %.0f ms, as the model library holds "
          "them %.0f ms; same bytes: %s\n",
          trials, unsigned(events.Size()), editor, library,
          BytesOf(folder + "/editor.ov5") == BytesOf(folder + "/library.ov5") ? "yes" : "NO");
      std::fflush(stdout);
    }
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
    OVPlugIn::DeleteAllObjects();
    ExitMainLoop();
  }
};
}  // namespace

wxIMPLEMENT_APP_NO_MAIN(Bench);

int main(int argc, char** argv) { return wxEntry(argc, argv); }
