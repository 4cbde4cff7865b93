#include "OrvaneSDK/OVPlugInLoader.h"

#include "OrvaneSDK/OVFileKind.h"
#include "OrvaneSDK/OVSdkBase.h"

#include <wx/filename.h>

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>
#include <utility>
#include <vector>

namespace OrvaneSDK {

namespace {

// ---- what a plug-in file is, learnt without running any of its code

// Reads exactly n bytes at offset, or fails.
bool ReadAt(int fd, uint64_t offset, void* to, size_t n) {
  auto* p = static_cast<char*>(to);
  while (n > 0) {
    const ssize_t got = ::pread(fd, p, n, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    p += got, offset += static_cast<uint64_t>(got), n -= static_cast<size_t>(got);
  }
  return true;
}

// Whether [offset, offset + size) lies inside a file of fileSize bytes.
bool Inside(uint64_t offset, uint64_t size, uint64_t fileSize) {
  return offset <= fileSize && size <= fileSize - offset;
}

// The ELF header of this library as it is mapped: the class, byte order and machine a module
// must share with the program that loads it.
const ElfW(Ehdr)& OwnElfHeader() {
  static const ElfW(Ehdr)* header = [] {
    Dl_info info{};
    dladdr(reinterpret_cast<void*>(&OwnElfHeader), &info);
    return static_cast<const ElfW(Ehdr)*>(info.dli_fbase);
  }();
  return *header;
}

// The interface tag the module exports, read from the file through its dynamic symbol table,
// no further than the symbol's size. found is false when the module exports none.
bool ReadTagFromFile(int fd, uint64_t fileSize, const ElfW(Ehdr)& eh, wxString& tag, bool& found) {
  found = false;
  if (eh.e_shentsize != sizeof(ElfW(Shdr)) || eh.e_shnum == 0) return true;  // no sections: no tag
  const uint64_t tableSize = uint64_t(eh.e_shnum) * sizeof(ElfW(Shdr));
  if (!Inside(eh.e_shoff, tableSize, fileSize)) return false;
  std::vector<ElfW(Shdr)> sections(eh.e_shnum);
  if (!ReadAt(fd, eh.e_shoff, sections.data(), tableSize)) return false;
  for (const ElfW(Shdr)& symtab : sections) {
    if (symtab.sh_type != SHT_DYNSYM || symtab.sh_entsize != sizeof(ElfW(Sym)) || symtab.sh_link >= sections.size())
      continue;
    const ElfW(Shdr)& strtab = sections[symtab.sh_link];
    if (!Inside(symtab.sh_offset, symtab.sh_size, fileSize) || !Inside(strtab.sh_offset, strtab.sh_size, fileSize))
      return false;
    std::vector<ElfW(Sym)> symbols(symtab.sh_size / sizeof(ElfW(Sym)));
    std::vector<char> names(strtab.sh_size + 1, '\0');
    if (!ReadAt(fd, symtab.sh_offset, symbols.data(), symbols.size() * sizeof(ElfW(Sym))) ||
        !ReadAt(fd, strtab.sh_offset, names.data(), strtab.sh_size))
      return false;
    for (const ElfW(Sym)& sym : symbols) {
      if (sym.st_name >= strtab.sh_size || std::strcmp(&names[sym.st_name], OV_SDK_ABI_TAG_SYMBOL) != 0) continue;
      if (sym.st_shndx == SHN_UNDEF || sym.st_shndx >= sections.size()) continue;
      const ElfW(Shdr)& holder = sections[sym.st_shndx];
      if (holder.sh_type == SHT_NOBITS || sym.st_value < holder.sh_addr ||
          sym.st_value - holder.sh_addr >= holder.sh_size)
        return false;
      const uint64_t offset = holder.sh_offset + (sym.st_value - holder.sh_addr);
      const size_t size = std::min<uint64_t>({sym.st_size, 200, holder.sh_size - (sym.st_value - holder.sh_addr)});
      std::vector<char> text(size + 1, '\0');
      if (!Inside(offset, size, fileSize) || !ReadAt(fd, offset, text.data(), size)) return false;
      tag = wxString::From8BitData(text.data(), strnlen(text.data(), size));
      found = true;
      return true;
    }
  }
  return true;
}

// Checks what can be checked before the dynamic loader runs any of the module's code: a
// regular file (a FIFO would block for ever), a shared library for this computer, and the
// interface tag. Empty when the file may be opened as a library, otherwise why not.
wxString CheckBeforeOpening(const wxString& path) {
  // Not blocking: a FIFO's open would wait for a writer.
  const int fd = ::open(path.fn_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return wxString::Format("The plug-in file \"%s\" could not be opened: %s", path, wxString::FromUTF8(std::strerror(errno)));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    return wxString::Format("The plug-in file \"%s\" is %s, not a library.", path, NonRegularFileKind(unsigned(st.st_mode)));
  const uint64_t fileSize = static_cast<uint64_t>(st.st_size);
  ElfW(Ehdr) eh{};
  if (!ReadAt(fd, 0, &eh, sizeof eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0)
    return wxString::Format("The plug-in file \"%s\" is not a library (it has no ELF header).", path);
  const ElfW(Ehdr)& own = OwnElfHeader();
  if (eh.e_ident[EI_CLASS] != own.e_ident[EI_CLASS] || eh.e_ident[EI_DATA] != own.e_ident[EI_DATA] ||
      eh.e_machine != own.e_machine)
    return wxString::Format("The plug-in file \"%s\" is a library for another kind of computer.", path);
  if (eh.e_type != ET_DYN)
    return wxString::Format("The plug-in file \"%s\" is not a shared library.", path);
  wxString tag;
  bool hasTag = false;
  if (!ReadTagFromFile(fd, fileSize, eh, tag, hasTag))
    return wxString::Format("The plug-in file \"%s\" is damaged (its sections reach past its end).", path);
  // A module built against another interface would be called through the wrong slots.
  if (!hasTag)
    return wxString::Format(
        "The plug-in file \"%s\" has no plug-in interface tag; it was not built for this program (which needs \"%s\").",
        path, OV_SDK_ABI_TAG);
  if (tag != OV_SDK_ABI_TAG)
    return wxString::Format(
        "The plug-in file \"%s\" was built for another plug-in interface (\"%s\"; this program needs \"%s\").", path,
        tag, OV_SDK_ABI_TAG);
  return wxString();
}

// ---- a module that crashes while it starts

// The line printed when a fatal signal arrives while a module's own code runs for the first
// time, made beforehand: a signal handler may only write.
char g_crashLine[1024];
size_t g_crashLineLength = 0;
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
struct sigaction g_previous[sizeof kFatalSignals / sizeof kFatalSignals[0]];

extern "C" void NameTheModuleAndDie(int sig) {
  ssize_t ignored = ::write(STDERR_FILENO, g_crashLine, g_crashLineLength);
  (void)ignored;
  for (size_t i = 0; i < sizeof kFatalSignals / sizeof kFatalSignals[0]; ++i)
    if (kFatalSignals[i] == sig) sigaction(sig, &g_previous[i], nullptr);
  raise(sig);
}

// While alive, a crash names the module being started before the program ends as it would
// have: the crash itself cannot be undone.
class CrashNamesModule {
 public:
  explicit CrashNamesModule(const wxString& path) {
    const wxString text = wxString::Format("Error: The plug-in file \"%s\" crashed while it was starting.\n", path);
    const wxScopedCharBuffer line = text.utf8_str();
    g_crashLineLength = std::min(line.length(), sizeof g_crashLine);
    std::memcpy(g_crashLine, line.data(), g_crashLineLength);
    struct sigaction action {};
    action.sa_handler = NameTheModuleAndDie;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < sizeof kFatalSignals / sizeof kFatalSignals[0]; ++i)
      sigaction(kFatalSignals[i], &action, &g_previous[i]);
  }
  ~CrashNamesModule() {
    for (size_t i = 0; i < sizeof kFatalSignals / sizeof kFatalSignals[0]; ++i)
      sigaction(kFatalSignals[i], &g_previous[i], nullptr);
  }
  CrashNamesModule(const CrashNamesModule&) = delete;
  CrashNamesModule& operator=(const CrashNamesModule&) = delete;
};

}  // namespace

OVPlugInLoader::~OVPlugInLoader() { Unload(); }

OVPlugInLoader::OVPlugInLoader(OVPlugInLoader&& other) noexcept
    : m_Handle(std::exchange(other.m_Handle, nullptr)),
      m_pObject(std::exchange(other.m_pObject, nullptr)),
      m_Path(std::move(other.m_Path)),
      m_Error(std::move(other.m_Error)) {}

OVPlugInLoader& OVPlugInLoader::operator=(OVPlugInLoader&& other) noexcept {
  if (this != &other) {
    Unload();
    m_Handle = std::exchange(other.m_Handle, nullptr);
    m_pObject = std::exchange(other.m_pObject, nullptr);
    m_Path = std::move(other.m_Path);
    m_Error = std::move(other.m_Error);
  }
  return *this;
}

bool OVPlugInLoader::Load(const wxString& path) {
  Unload();
  m_Path = path;
  m_Error = CheckBeforeOpening(path);
  if (!m_Error.empty()) return false;
  CrashNamesModule crashNamesModule(path);
  dlerror();
  // Local binding: plug-ins keep their own symbols apart.
  void* handle = dlopen(path.fn_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    m_Error = wxString::Format("The plug-in file \"%s\" could not be loaded as a library: %s", path,
                               why ? wxString::FromUTF8(why) : wxString("unknown reason"));
    return false;
  }
  typedef OVSdkBase* (*GetObjectFn)();
  dlerror();
  void* sym = dlsym(handle, "OVSdkGetObjectPtr");
  if (!sym) {
    m_Error = wxString::Format("The plug-in file \"%s\" lacks the function OVSdkGetObjectPtr.", path);
    dlclose(handle);
    return false;
  }
  OVSdkBase* object = nullptr;
  try {
    object = reinterpret_cast<GetObjectFn>(sym)();
  } catch (const std::exception& e) {
    m_Error = wxString::Format("The plug-in file \"%s\" failed while it was starting: %s", path,
                               wxString::FromUTF8(e.what()));
  } catch (...) {
    m_Error = wxString::Format("The plug-in file \"%s\" failed while it was starting.", path);
  }
  if (!object) {
    if (m_Error.empty()) m_Error = wxString::Format("The plug-in file \"%s\" gave no plug-in object.", path);
    dlclose(handle);
    return false;
  }
  m_Handle = handle;
  m_pObject = object;
  return true;
}

void OVPlugInLoader::Unload() {
  m_pObject = nullptr;
  if (m_Handle) {
    dlclose(m_Handle);
    m_Handle = nullptr;
  }
}

OVSdkPlugInKind OVPlugInLoader::KindFromFileName(const wxString& fileName) {
  static const struct {
    const char* prefix;
    OVSdkPlugInKind kind;
  } kinds[] = {{"ev-", kPlugInKindEvent},       {"in-", kPlugInKindInput},       {"dv-", kPlugInKindDevice},
               {"ap-", kPlugInKindAudioEngine}, {"mp-", kPlugInKindMediaPlayer}, {"pr-", kPlugInKindPresenter}};
  wxString name = wxFileName(fileName).GetFullName();
  for (const auto& k : kinds)
    if (name.StartsWith(k.prefix)) return k.kind;
  return kPlugInKindUnknown;
}

wxString OVPlugInLoader::ComputeResourceFileNameFromDLLName(const wxFileName& library) {
  wxFileName r(library);
  r.SetExt("xrc");
  return r.GetFullPath();
}

}  // namespace OrvaneSDK
