// A GStreamer plug-in that is slow to load. GStreamer loads every plug-in in its path while it
// builds a fresh registry; this one, when OV_SLOW_PLUGIN_RELEASE names a file, notes in
// OV_SLOW_PLUGIN_HELD that the scan has reached it, waits until that file exists (a minute at
// most), then notes in OV_SLOW_PLUGIN_DONE that the scan goes on. It waits in its initialisation,
// where no lock of the libraries' loading is held, as a real plug-in's own work would.
// GST_PLUGIN_DEFINE names the package the plug-in comes from.
#define PACKAGE "orvane-tests"
#include <gst/gst.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {
void Touch(const char* variable) {
  if (const char* path = std::getenv(variable))
    if (std::FILE* f = std::fopen(path, "w")) std::fclose(f);
}

gboolean HoldTheScan(GstPlugin*) {
  const char* release = std::getenv("OV_SLOW_PLUGIN_RELEASE");
  if (!release) return TRUE;
  Touch("OV_SLOW_PLUGIN_HELD");
  for (int i = 0; i < 600 && access(release, F_OK) != 0; ++i) usleep(100000);
  Touch("OV_SLOW_PLUGIN_DONE");
  return TRUE;
}
}  // namespace

GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, ovslowplugin, "Holds the registry scan for tests", HoldTheScan,
                  "1.0", "LGPL", "Orvane tests", "https://orvane.invalid/")
