#include "EmbeddedLayouts.h"

#include "EmbeddedLayoutDocuments.h"
#include "TavrelImagesArtworkEtc.h"

#include <wx/filesys.h>
#include <wx/fs_mem.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/palette.h>
#include <wx/quantize.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

const char* const kPrefix = "XRC_resource/";

void EnsureMemoryFileSystem() {
  wxMemoryFSHandler::AddFile("XRC_resource/dummy_file", wxString("dummy one"));
  wxFileSystem fs;
  std::unique_ptr<wxFSFile> probe(fs.OpenFile("memory:XRC_resource/dummy_file"));
  wxMemoryFSHandler::RemoveFile("XRC_resource/dummy_file");
  if (!probe) wxFileSystem::AddHandler(new wxMemoryFSHandler);
}

// Registering a name twice would make the memory file system complain; a second registration
// replaces the earlier file.
std::set<wxString>& RegisteredFiles() {
  static std::set<wxString> registered;
  return registered;
}

void AddMemoryFile(const wxString& name, const void* data, size_t size, const wxString& mime) {
  if (!RegisteredFiles().insert(name).second) wxMemoryFSHandler::RemoveFile(name);
  wxMemoryFSHandler::AddFileWithMimeType(name, data, size, mime);
}

wxString MimeFor(const wxString& file) {
  if (file.EndsWith(".gif")) return "image/gif";
  if (file.EndsWith(".ico")) return "image/vnd.microsoft.icon";
  return "image/png";  // ".png" and ".PNG"
}

wxBitmapType TypeFor(const wxString& file) {
  if (file.EndsWith(".gif")) return wxBITMAP_TYPE_GIF;
  if (file.EndsWith(".ico")) return wxBITMAP_TYPE_ICO;
  return wxBITMAP_TYPE_PNG;
}

// GIF holds palette colours and one transparent colour: the picture is reduced to 127 colours
// and its see-through pixels take a reserved 128th. (With a full 256-colour table the toolkit's
// own decoder fails on what its encoder wrote.)
wxImage ForGif(const wxImage& picture) {
  wxImage reduced;
  wxPalette* palette = nullptr;
  const int kColours = 127;
  if (!wxQuantize::Quantize(picture, reduced, &palette, kColours, nullptr, wxQUANTIZE_FILL_DESTINATION_IMAGE))
    return wxImage();
  // The quantizer's palette always has 256 entries; only the first kColours are in use.
  const int n = std::min(kColours, palette->GetColoursCount());
  std::vector<unsigned char> r(n + 1), g(n + 1), b(n + 1);
  for (int i = 0; i < n; ++i) palette->GetRGB(i, &r[i], &g[i], &b[i]);
  delete palette;
  // A colour the reduced picture does not use marks the see-through pixels.
  unsigned char mr = 255, mg = 0, mb = 255;
  for (bool clash = true; clash;) {
    clash = false;
    for (int i = 0; i < n; ++i)
      if (r[i] == mr && g[i] == mg && b[i] == mb) {
        clash = true;
        --mg;
      }
  }
  r[n] = mr, g[n] = mg, b[n] = mb;
  if (picture.HasAlpha()) {
    for (int y = 0; y < picture.GetHeight(); ++y)
      for (int x = 0; x < picture.GetWidth(); ++x)
        if (picture.GetAlpha(x, y) < 128) reduced.SetRGB(x, y, mr, mg, mb);
  }
  reduced.SetPalette(wxPalette(n + 1, r.data(), g.data(), b.data()));
  reduced.SetMaskColour(mr, mg, mb);
  return reduced;
}

// Encodes one drawn picture in its file's format and registers it beside the document.
void RegisterPicture(const wxString& unit, const wxString& file) {
  wxImage image = Tavrel::TavrelImagesArtworkEtc::GetLayoutImage(file);
  wxMemoryOutputStream out;
  if (image.IsOk()) {
    const wxBitmapType type = TypeFor(file);
    if (type == wxBITMAP_TYPE_GIF)
      image = ForGif(image);
    else if (type == wxBITMAP_TYPE_ICO && image.HasAlpha())
      image.ConvertAlphaToMask();
    if (!image.IsOk() || !image.SaveFile(out, type)) wxLogError("The built-in picture %s could not be encoded.", file);
  }
  const size_t size = out.GetSize();
  std::unique_ptr<char[]> bytes(new char[size ? size : 1]);
  if (size) out.CopyTo(bytes.get(), size);
  AddMemoryFile(kPrefix + unit + "$" + file, bytes.get(), size, MimeFor(file));
}

// Drawing and encoding every picture took a good part of start-up, before any window was up:
// a picture is made the first time a layout or anyone else opens it, with the same bytes.
class PicturesMadeWhenOpened : public wxFileSystemHandler {
 public:
  static PicturesMadeWhenOpened& Get() {
    static PicturesMadeWhenOpened* const handler = [] {
      auto* h = new PicturesMadeWhenOpened;
      wxFileSystem::AddHandler(h);  // the file system owns it
      return h;
    }();
    return *handler;
  }

  void Add(const wxString& unit, const wxString& file) {
    const wxString name = kPrefix + unit + "$" + file;
    if (!RegisteredFiles().count(name)) m_pending[name] = {unit, file};
  }

  bool CanOpen(const wxString& location) override {
    return GetProtocol(location) == "memory" && m_pending.count(GetRightLocation(location)) > 0;
  }

  // Makes the picture, then opens it from the memory file system like any registered one.
  wxFSFile* OpenFile(wxFileSystem&, const wxString& location) override {
    const auto it = m_pending.find(GetRightLocation(location));
    if (it == m_pending.end()) return nullptr;
    const std::pair<wxString, wxString> picture = it->second;
    m_pending.erase(it);
    RegisterPicture(picture.first, picture.second);
    return wxFileSystem().OpenFile(location);
  }

 private:
  std::map<wxString, std::pair<wxString, wxString>> m_pending;  // file name -> unit, picture
};

void RegisterAndLoad(const wxString& unit, const std::initializer_list<const char*>& pictures,
                     const EmbeddedDocument& document) {
  EnsureMemoryFileSystem();
  for (const char* picture : pictures) PicturesMadeWhenOpened::Get().Add(unit, picture);
  wxString path(document.sourcePath);
  path.Replace("/", "_");
  const wxString name = kPrefix + unit + "$" + path;
  AddMemoryFile(name, document.bytes, document.size, "text/xml");
  wxXmlResource::Get()->Load("memory:" + name);
}

}  // namespace

void Init_bitmaps_XRC() {
  RegisterAndLoad(
      "bitmaps_xrc.cpp",
      {"chk_empty.png", "chk_disabled.png", "chk_checked.png", "chk_unchecked.png", "chk_unknown.png",
       "chk_disabled_checked.PNG", "chk_disabled_list.png", "chk_checked_list.png", "chk_unchecked_list.png",
       "chk_unknown_list.png", "icon_app.ico", "icon_document.ico", "icon_file.png", "icon_file_duplicate.png"},
      BitmapsDocument());
}

void Init_ui_db_XRC() {
  RegisterAndLoad("ui_db_xrc.cpp",
                  {"ov_nav_up.png",
                   "ov_nav_down.png",
                   "icon_add_normal.gif",
                   "icon_add_hover.gif",
                   "icon_add_disabled.gif",
                   "icon_edit_normal.gif",
                   "icon_edit_hover.gif",
                   "icon_edit_disabled.gif",
                   "icon_delete_normal.gif",
                   "icon_delete_hover.gif",
                   "icon_delete_disabled.gif",
                   "icon_lb_edit_std.png",
                   "icon_lb_edit_disabled.png",
                   "icon_lb_move_up_std.png",
                   "icon_lb_move_up_disabled.png",
                   "icon_lb_move_dn_std.png",
                   "icon_lb_move_dn_disabled.png",
                   "icon_lb_delete_std.png",
                   "icon_lb_delete_disabled.png",
                   "icon_lb_new_std.png",
                   "icon_lb_new_disabled.png",
                   "icon_lb_delete_hover.png"},
                  DialogLayoutsDocument());
}
