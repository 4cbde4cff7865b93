#pragma once
// Experiment options stored with the experiment: colours, data-saving options, sensor patch.
#include <cstdint>
#include <wx/filename.h>
#include <wx/string.h>
#include "OVCore/OVFields.h"
#include "OVRunOptions.h"

namespace Orvane {

class OVExperiment;

// An RGB colour that converts to and from wxColour (or any type with Red/Green/Blue) without
// the model depending on the GUI library.
struct OVColour {
  uint8_t red = 0, green = 0, blue = 0;
  OVColour() = default;
  OVColour(uint8_t r, uint8_t g, uint8_t b) : red(r), green(g), blue(b) {}
  template <class C, class = decltype(std::declval<const C&>().Red())>
  OVColour(const C& c) : red(c.Red()), green(c.Green()), blue(c.Blue()) {}
  template <class C, class = decltype(std::declval<const C&>().Red())>
  operator C() const {
    return C(red, green, blue);
  }
  unsigned char Red() const { return red; }
  unsigned char Green() const { return green; }
  unsigned char Blue() const { return blue; }
  bool operator==(const OVColour& o) const { return red == o.red && green == o.green && blue == o.blue; }
  bool operator!=(const OVColour& o) const { return !(*this == o); }

  static auto Tie(OVColour& c) { return std::tie(c.red, c.green, c.blue); }
};

// A named folder that data-folder paths refer to as "$(name)".
class OVFolderPathVariable {
 public:
  enum { FolderPathID = 44 };  // the folder of the experiment file
  OVFolderPathVariable(const OVExperiment* experiment, int id, const wxString& name)
      : m_experiment(experiment), m_id(id), m_name(name) {}
  const wxString& GetName() const { return m_name; }
  int GetID() const { return m_id; }
  // The folder it stands for, as text (the index is the variable's only value).
  wxString GetValueAsString(int index) const;

 private:
  const OVExperiment* m_experiment;
  int m_id;
  wxString m_name;
};

// Stored form of the data-saving options (the class is shared with the run engine).
namespace SaveDataOptionsForm {
void Put(wxDataOutputStream& o, const OVSaveDataOptions& s);
bool Get(wxDataInputStream& i, OVSaveDataOptions& s);
}  // namespace SaveDataOptionsForm

// The light-sensor patch drawn in a corner of the experiment window at each onset.
class OVSensorPatch {
 public:
  int GetSensorPatchSize() const { return m_size; }
  void SetSensorPatchSize(int n) { m_size = n; }
  int GetSensorPatchPosX() const { return m_x; }
  void SetSensorPatchPosX(int n) { m_x = n; }
  int GetSensorPatchPosY() const { return m_y; }
  void SetSensorPatchPosY(int n) { m_y = n; }
  OVColour GetSensorPatchColour() const { return m_colour; }
  void SetSensorPatchColour(const OVColour& c) { m_colour = c; }
  bool GetSensorPatchDisable() const { return m_disable; }
  void SetSensorPatchDisable(bool on) { m_disable = on; }

  int32_t m_size = 40;
  int32_t m_x = 0;
  int32_t m_y = 0;
  OVColour m_colour{255, 255, 255};
  bool m_disable = true;
  static auto Tie(OVSensorPatch& p) { return std::tie(p.m_size, p.m_x, p.m_y, p.m_colour, p.m_disable); }
};

}  // namespace Orvane
