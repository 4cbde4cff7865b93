// The experiment file: a fixed header (magic, format version, payload length, CRC-32) and a
// payload of length-prefixed sections. Nothing read from a file is trusted: every length is
// checked against what is actually there before anything is allocated or parsed, and a file
// is parsed into a fresh experiment that replaces the document only when all of it was good.
#include "OVCore/OVExperiment.h"
#include "OVCore/OVReplacementFile.h"

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <set>

#include <fcntl.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>

namespace Orvane {

namespace {

// CheckHeader also compares bytes 1 to 3 on their own, so a file whose letters survived while the
// high-bit first byte or the line-end bytes were altered is told apart from a foreign file.
const uint8_t kMagic[8] = {0x89, 'O', 'V', '5', '\r', '\n', 0x1A, '\n'};
// Layout, with numbers little-endian: magic at 0, version at 8, zero at 12, payload length at 16,
// CRC-32 at 24, zero at 28. The length and the CRC cover only what follows these 32 bytes.
constexpr size_t kHeaderSize = 32;
// Experiments are small; anything beyond this is not one of ours (and would not fit anyway).
constexpr uint64_t kMaxFileSize = 1ull << 30;

// The first character goes into the highest byte, so 'E','X','P','T' gives 0x45585054. The data
// stream writes it lowest byte first, so the file holds the letters reversed, as "TPXE"; GetLE32
// turns them back into the same number.
constexpr uint32_t Tag(char a, char b, char c, char d) {
  // The step through uint8_t keeps a negative char from sign-extending over the bytes of its
  // neighbours.
  return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) | uint8_t(d);
}
constexpr uint32_t kTagExperiment = Tag('E', 'X', 'P', 'T');
constexpr uint32_t kTagOptions = Tag('O', 'P', 'T', 'S');
constexpr uint32_t kTagPlugInSettings = Tag('P', 'L', 'G', 'S');
constexpr uint32_t kTagElement = Tag('E', 'L', 'E', 'M');

// Shifting instead of copying memory gives the same bytes on hosts of either byte order.
void PutLE32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
void PutLE64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = uint8_t(v >> (8 * i));
}
uint32_t GetLE32(const uint8_t* p) {
  // Each byte is widened before it is shifted: a uint8_t would be promoted to int, and a top byte
  // of 0x80 or more would then run into the sign bit.
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint64_t GetLE64(const uint8_t* p) { return uint64_t(GetLE32(p)) | (uint64_t(GetLE32(p + 4)) << 32); }

// zlib takes the length as a uInt, which may be narrower than size_t, so the data is fed in pieces
// of at most 1 GiB, each continuing from the previous value. Empty data gives zlib's start value.
uint32_t Crc32(const uint8_t* data, size_t size) {
  uLong crc = crc32(0L, Z_NULL, 0);
  while (size > 0) {
    const uInt chunk = size > 0x40000000u ? 0x40000000u : static_cast<uInt>(size);
    crc = crc32(crc, data, chunk);
    data += chunk;
    size -= chunk;
  }
  return static_cast<uint32_t>(crc);
}

// Makes a tag fit for a message even when it comes from a damaged file: 0x45585054 becomes "EXPT",
// while 0x41000042 becomes "A\x00\x00B".
wxString TagName(uint32_t tag) {
  wxString s;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = char(tag >> shift);
    s += (c >= 32 && c < 127) ? wxString(c) : wxString::Format("\\x%02X", unsigned(uint8_t(c)));
  }
  return s;
}

// Appends to a byte vector; seeking back lets a section's length be filled in afterwards. The
// vector grows by doubling and is cut to what was written when the stream ends: resizing it for
// every field (each a few bytes) took most of the time of saving a large experiment.
class VectorOutputStream : public wxOutputStream {
 public:
  // Starts at the current end, so bytes already in the vector are kept; SerializeInto relies on
  // this for the header space it reserves.
  explicit VectorOutputStream(std::vector<uint8_t>& v) : m_v(v), m_pos(v.size()), m_end(v.size()) {}
  // Until this runs the vector can be longer than what was written, so its size means nothing
  // while the stream is alive.
  ~VectorOutputStream() override { m_v.resize(m_end); }
  wxFileOffset GetLength() const override { return static_cast<wxFileOffset>(m_end); }

 protected:
  size_t OnSysWrite(const void* buffer, size_t size) override {
    if (size == 0) return 0;
    // With 32 bytes held, a 4-byte write grows the vector to 64, not 36. The second argument of
    // max covers an empty vector, where doubling gives 0, and a write larger than the doubled
    // size.
    if (m_pos + size > m_v.size()) m_v.resize(std::max(m_v.size() * 2, m_pos + size));
    std::memcpy(m_v.data() + m_pos, buffer, size);
    m_pos += size;
    // After a seek back, m_pos lies before m_end; taking the larger of the two keeps a patched
    // length from cutting off the body behind it.
    m_end = std::max(m_end, m_pos);
    return size;
  }
  wxFileOffset OnSysSeek(wxFileOffset pos, wxSeekMode mode) override {
    const wxFileOffset base = mode == wxFromStart     ? 0
                              : mode == wxFromCurrent ? static_cast<wxFileOffset>(m_pos)
                                                      : GetLength();
    const wxFileOffset target = base + pos;
    // The end itself is a valid target, which SectionWriter::End needs to return there. Anything
    // past it is refused, so no gap of unwritten bytes can arise.
    if (target < 0 || target > GetLength()) return wxInvalidOffset;
    m_pos = static_cast<size_t>(target);
    return target;
  }
  wxFileOffset OnSysTell() const override { return static_cast<wxFileOffset>(m_pos); }

 private:
  std::vector<uint8_t>& m_v;
  size_t m_pos;
  size_t m_end;  // bytes written; the vector may be longer
};

// Collects sections into one payload, after the bytes already in the vector.
class SectionWriter {
 public:
  explicit SectionWriter(std::vector<uint8_t>& v) : m_mem(v), m_data(m_mem) {}
  // Starts a section; the body is written through Data() and closed by End().
  void Begin(uint32_t tag) {
    m_data.Write32(tag);
    // Only one position is remembered, so sections cannot be nested: each Begin needs its End
    // before the next Begin.
    m_lengthAt = m_mem.TellO();
    m_data.Write32(0);
  }
  void End() {
    const wxFileOffset end = m_mem.TellO();
    // The length counts the body alone, without tag and length field. For a section starting at 32
    // the length field is at 36 and the body at 40; a body ending at 50 gives 50 - 36 - 4 = 10.
    const uint32_t len = static_cast<uint32_t>(end - m_lengthAt - 4);
    m_mem.SeekO(m_lengthAt);
    m_data.Write32(len);
    // Without the return to the end, the next section would overwrite this one's body.
    m_mem.SeekO(end);
  }
  wxDataOutputStream& Data() { return m_data; }
  wxOutputStream& Mem() { return m_mem; }

 private:
  // Must stay declared before m_data, which is constructed on it.
  VectorOutputStream m_mem;
  wxDataOutputStream m_data;
  wxFileOffset m_lengthAt = 0;
};

}  // namespace

// Reads and writes the payload sections of an experiment.
class OVExperimentFile {
 public:
  // Everything, or all but the elements of the types `skipped` marks.
  static void Write(const OVExperiment& x, SectionWriter& w, const bool* skipped = nullptr) {
    wxDataOutputStream& o = w.Data();
    w.Begin(kTagExperiment);
    // ReadSection gets these fields in this same order. A field added or moved on one side only
    // shifts the meaning of all that follow it in the section.
    Fields::Put(o, x.m_platform);
    Fields::Put(o, x.m_nextElementID);
    Fields::Put(o, x.m_isLocked);
    Fields::Put(o, x.m_runOnly);
    Fields::Put(o, x.m_stimuliManagement);
    Fields::Put(o, x.m_backgroundColour);
    Fields::Put(o, x.m_metadata);
    // Written as a vector of pairs because that is the type ReadSection gets back before it
    // refills the container.
    std::vector<std::pair<int32_t, wxString>> vars(x.m_folderPathVariables.begin(), x.m_folderPathVariables.end());
    Fields::Put(o, vars);
    w.End();

    w.Begin(kTagOptions);
    o << x.m_errorCodes;
    SaveDataOptionsForm::Put(o, x.m_saveDataOptions);
    Fields::Put(o, *x.m_sensorPatch);
    // Appended later: files without them read with the defaults.
    Fields::Put(o, x.m_runOptions.GetSaveInternalEventLog());
    // ReadSection expects both run options or neither, so further ones have to go after this and
    // need a check of their own for what is left.
    Fields::Put(o, x.m_runOptions.GetAppendLogExtension());
    w.End();

    w.Begin(kTagPlugInSettings);
    std::vector<std::pair<int32_t, OVPlugInData>> settings(x.m_plugInSettings.begin(), x.m_plugInSettings.end());
    Fields::Put(o, settings);
    w.End();

    // Elements go out list by list in list order, and WriteElement stores no position, so the
    // order of the sections has to be kept. An element may refer to one that comes later;
    // LoadFromBytes deals with links once all are read.
    for (size_t type = 0; type < x.m_lists.size(); ++type)
      if (!skipped || !skipped[type])
        for (unsigned i = 0; i < x.m_lists[type]->Size(); ++i) WriteElement(*(*x.m_lists[type])[i], w);

    for (const auto& s : x.m_unknownSections) {
      w.Begin(s.first);
      // An empty section has nothing to write but still gets its tag and zero length, so it
      // survives another load and save.
      if (!s.second.empty()) w.Mem().Write(s.second.data(), s.second.size());
      w.End();
    }
  }

  static void WriteElement(const OVElement& e, SectionWriter& w) {
    wxDataOutputStream& o = w.Data();
    w.Begin(kTagElement);
    // The type comes first because the reader must know which class to create before it can hand
    // over the body, whose form depends on that class.
    Fields::Put(o, static_cast<int32_t>(e.GetElementType()));
    Fields::Put(o, e.GetElementID());
    Fields::Put(o, e.GetName());
    Fields::Put(o, e.GetNote());
    e.WriteBody(o);
    w.End();
  }

  // Parses one section body into x; a message describing the problem on failure.
  static bool ReadSection(OVExperiment& x, uint32_t tag, const uint8_t* body, uint32_t len, int version,
                          wxString& problem) {
    // The stream reads the caller's bytes in place and ends at len, so no field can run on into
    // the next section.
    wxMemoryInputStream mem(body, len);
    wxDataInputStream in(mem);
    // On failure x may already be partly filled. That does no harm because LoadFromBytes parses
    // into an experiment of its own and drops it.
    bool ok = true;
    if (tag == kTagExperiment) {
      std::vector<std::pair<int32_t, wxString>> vars;
      ok = Fields::Get(in, x.m_platform) && Fields::Get(in, x.m_nextElementID) && Fields::Get(in, x.m_isLocked) &&
           Fields::Get(in, x.m_runOnly) && Fields::Get(in, x.m_stimuliManagement) &&
           Fields::Get(in, x.m_backgroundColour) && Fields::Get(in, x.m_metadata) && Fields::Get(in, vars);
      x.m_folderPathVariables.clear();
      // A repeated number simply overwrites the earlier one here, whereas a repeated plug-in id
      // below is an error.
      for (const auto& v : vars) x.m_folderPathVariables[v.first] = v.second;
    } else if (tag == kTagOptions) {
      in >> x.m_errorCodes;
      // What was read with >> is judged by StreamLimits::Ok, before the && chain goes on to the
      // fields behind it.
      ok = StreamLimits::Ok(in) && SaveDataOptionsForm::Get(in, x.m_saveDataOptions) &&
           Fields::Get(in, *x.m_sensorPatch);
      // A section that ends here leaves the run options of x as they are. A single byte more means
      // that both flags must be there, and a section holding just the first is refused as
      // incomplete.
      if (ok && mem.GetLength() - mem.TellI() > 0) {
        bool saveLog = false, appendExtension = true;
        ok = Fields::Get(in, saveLog) && Fields::Get(in, appendExtension);
        x.m_runOptions.SetSaveInternalEventLog(saveLog);
        x.m_runOptions.SetAppendLogExtension(appendExtension);
      }
    } else if (tag == kTagPlugInSettings) {
      std::vector<std::pair<int32_t, OVPlugInData>> settings;
      ok = Fields::Get(in, settings);
      x.m_plugInSettings.clear();
      // emplace does not replace an existing key but reports false, which is how a second entry
      // for the same plug-in is noticed.
      for (auto& s : settings)
        if (!x.m_plugInSettings.emplace(s.first, std::move(s.second)).second) {
          problem = wxString::Format("the settings of plug-in %d are stored twice", s.first);
          return false;
        }
    } else if (tag == kTagElement) {
      // Returns directly because ReadElement has already set a more exact problem than the general
      // one below.
      return ReadElement(x, in, version, problem) && CheckConsumed(mem, tag, problem);
    } else {
      // A section of a newer release: keep it verbatim so saving loses nothing.
      x.m_unknownSections.emplace_back(tag, std::vector<uint8_t>(body, body + len));
      return true;
    }
    if (!ok) {
      problem = wxString::Format("the %s section is damaged or incomplete", TagName(tag));
      return false;
    }
    return CheckConsumed(mem, tag, problem);
  }

  // Bytes left over mean that writer and reader disagree about the fields, so what was read cannot
  // be relied on either. If a body has 40 bytes and 36 were read, the message names 4. Unknown
  // sections do not come through here, so they may hold anything.
  static bool CheckConsumed(wxMemoryInputStream& mem, uint32_t tag, wxString& problem) {
    const wxFileOffset left = mem.GetLength() - mem.TellI();
    if (left != 0) {
      problem =
          wxString::Format("the %s section has %lld bytes it does not use", TagName(tag), static_cast<long long>(left));
      return false;
    }
    return true;
  }

  // The caller owns the result. ReadElement uses it without a null test once IsConcreteElementType
  // has accepted the type, so each type accepted there needs a case here.
  static OVElement* MakeElement(int32_t type, OVExperiment* x) {
    switch (type) {
      case OVBlockType:
        return new OVBlock(x);
      case OVTrialType:
        return new OVTrial(x);
      case OVEventType:
        return new OVEvent(x);
      case OVTrialVariableType:
        return new OVTrialVariable(x);
      case OVRuleType:
        return new OVRule(x);
      case OVResponseType:
        return new OVResponse(x);
      case OVInputDeviceType:
        return new OVInputDevice(x);
      case OVStimFileType:
        return new OVStimFile(x);
      case OVStimListType:
        return new OVStimList(x);
      case OVParticipantGroupType:
        return new OVParticipantGroup(x);
      case OVParameterType:
        return new OVParameter(x);
      case OVTagSetType:
        return new OVTagSet(x);
      case OVTagType:
        return new OVTag(x);
      default:
        return nullptr;
    }
  }

  static bool ReadElement(OVExperiment& x, wxDataInputStream& in, int version, wxString& problem) {
    int32_t type = 0;
    uint32_t id = 0;
    wxString name, note;
    if (!Fields::Get(in, type) || !Fields::Get(in, id) || !Fields::Get(in, name) || !Fields::Get(in, note)) {
      problem = "an element record is incomplete";
      return false;
    }
    // This also guards the use of type as an index into m_lists further down.
    if (!IsConcreteElementType(type)) {
      problem = wxString::Format("an element has the unknown type %d", type);
      return false;
    }
    // Shutting out the highest value also keeps LoadFromBytes from wrapping: the largest id
    // accepted is 0xFFFFFFFE, and maxID + 1 is then 0xFFFFFFFF rather than 0.
    if (id == 0 || id == 0xFFFFFFFFu) {
      problem = wxString::Format("%s has the invalid id %u", OVElement::TypeDisplayNameWithArticle(type), id);
      return false;
    }
    // The lookup covers elements of any type, so an id is unique in the whole experiment: a trial
    // and an event may not share one.
    if (x.GetElementByTypeAndID(OVAnyElementType, id)) {
      problem = wxString::Format("two elements share the id %u", id);
      return false;
    }
    // Constructed without the experiment so no id is allocated; adopted below.
    std::unique_ptr<OVElement> el(MakeElement(type, nullptr));
    el->m_id = id;
    // The element gets the cleaned name, while the message below quotes the name as the file has
    // it.
    el->AssignName(OVExperiment::CleanElementName(name));
    el->m_note = note;
    el->SetOwner(&x);
    // The format version goes along so that a body can be read according to the format it was
    // saved in.
    if (!el->ReadBody(version, in)) {
      problem = wxString::Format("the %s \"%s\" (id %u) is damaged or incomplete", OVElement::TypeDisplayName(type),
                                 name, id);
      return false;
    }
    el->SetOwner(&x);
    // A negative result means the list did not take the element. It then still belongs to el,
    // which deletes it on return.
    if (x.m_lists[type]->AddElement(el.get(), -1) < 0) {
      problem = wxString::Format("the %s with id %u could not be added", OVElement::TypeDisplayName(type), id);
      return false;
    }
    // Given up only after the list has taken the element; otherwise both would delete it.
    el.release();
    return true;
  }

  // The header's checks, on its first bytes (data holds min(fileSize, kHeaderSize) of them), so
  // that a file which is no experiment is refused before the rest of it is read.
  static bool CheckHeader(const uint8_t* data, uint64_t fileSize, wxString& problem) {
    // The minimum is taken in 64 bits before narrowing, so a huge file size cannot be cut to a
    // small one where size_t has 32 bits.
    const size_t size = static_cast<size_t>(std::min<uint64_t>(fileSize, kHeaderSize));
    if (size == 0) {
      problem = "the file is empty";
      return false;
    }
    // The size is tested first, so memcmp never reads beyond the bytes a short file supplied.
    if (size < kHeaderSize || std::memcmp(data, kMagic, sizeof kMagic) != 0) {
      if (size >= sizeof kMagic && std::memcmp(data + 1, kMagic + 1, 3) == 0)
        problem = "the file's header is damaged (it may have been transferred as text)";
      else if (size < kHeaderSize && std::memcmp(data, kMagic, std::min(size, sizeof kMagic)) == 0)
        problem = wxString::Format("the file is truncated (%zu bytes, too short for its header)", size);
      else
        problem = "the file is not an Orvane 5 experiment";
      return false;
    }
    // Read as signed: a stored value of 0x80000000 or more turns negative, passes the test for
    // newer versions and is caught by the one for old formats.
    const int32_t version = static_cast<int32_t>(GetLE32(data + 8));
    const uint64_t payloadLen = GetLE64(data + 16);
    if (version > OVExperiment::kFormatVersion) {
      problem = wxString::Format(
          "the file was saved by a newer version of Orvane (file format %d; this version "
          "reads formats up to %d)",
          version, OVExperiment::kFormatVersion);
      return false;
    }
    if (version < OVExperiment::kOldestReadableFormatVersion) {
      problem = wxString::Format("the file uses the file format %d, which this version cannot read", version);
      return false;
    }
    // Cannot wrap, since files shorter than the header were refused above.
    const uint64_t actual = fileSize - kHeaderSize;
    // The stored length must match exactly. With a payload length of 1000, a file of 900 bytes has
    // 868 after its header and is reported as 900 of 1032 bytes; one of 1040 bytes has 1008 and is
    // reported with 8 unexpected bytes.
    if (payloadLen > actual) {
      problem = wxString::Format("the file is truncated (%llu of %llu bytes present)",
                                 static_cast<unsigned long long>(fileSize),
                                 static_cast<unsigned long long>(payloadLen + kHeaderSize));
      return false;
    }
    if (payloadLen < actual) {
      problem = wxString::Format("the file has %llu unexpected bytes after its end",
                                 static_cast<unsigned long long>(actual - payloadLen));
      return false;
    }
    return true;
  }

  static bool Parse(OVExperiment& x, const uint8_t* data, size_t size, wxString& problem) {
    // LoadFromFile has made this check already, but LoadFromBytes can also be called with bytes
    // from elsewhere. It is what makes the fixed offsets below valid, and payloadLen equal to size
    // - kHeaderSize.
    if (!CheckHeader(data, size, problem)) return false;
    const int32_t version = static_cast<int32_t>(GetLE32(data + 8));
    const uint64_t payloadLen = GetLE64(data + 16);
    const uint32_t storedCrc = GetLE32(data + 24);
    const uint8_t* p = data + kHeaderSize;
    // Tested before any section is looked at, so accidental damage is normally reported as such
    // and not as some odd field further on.
    if (Crc32(p, payloadLen) != storedCrc) {
      problem = "the file is damaged (its checksum does not match its content)";
      return false;
    }

    std::set<uint32_t> seenOnce;
    uint64_t off = 0;
    while (off < payloadLen) {
      // Written as a subtraction because the loop condition keeps off below payloadLen, so it
      // cannot wrap.
      if (payloadLen - off < 8) {
        problem = wxString::Format("the file is damaged at byte %llu (incomplete section header)",
                                   static_cast<unsigned long long>(off + kHeaderSize));
        return false;
      }
      const uint32_t tag = GetLE32(p + off);
      const uint32_t len = GetLE32(p + off + 4);
      // The 8 bytes of tag and length are known to be there, so this cannot wrap either. With a
      // payload of 100 and off at 60, a body of up to 32 bytes fits and 33 is refused.
      if (len > payloadLen - off - 8) {
        problem = wxString::Format("the file is damaged at byte %llu (section %s longer than the file)",
                                   static_cast<unsigned long long>(off + kHeaderSize), TagName(tag));
        return false;
      }
      // Only element sections may repeat. Tags this code does not know are held to one occurrence
      // as well.
      if (tag != kTagElement && !seenOnce.insert(tag).second) {
        problem = wxString::Format("the section %s appears twice", TagName(tag));
        return false;
      }
      wxString detail;
      if (!ReadSection(x, tag, p + off + 8, len, version, detail)) {
        // The position counts from the start of the file and names the section's header, not the
        // field that failed.
        problem = wxString::Format("the file is damaged at byte %llu: %s",
                                   static_cast<unsigned long long>(off + kHeaderSize), detail);
        return false;
      }
      // Moves on by at least 8 even for an empty body, so the loop must end. The 8ull makes the
      // sum 64-bit, where a length near 4 GiB would wrap in 32.
      off += 8ull + len;
    }
    // Plug-in settings and elements may be absent, so an experiment without any elements still
    // loads.
    if (!seenOnce.count(kTagExperiment) || !seenOnce.count(kTagOptions)) {
      problem = "the file is damaged (a required section is missing)";
      return false;
    }
    x.m_loadedFormatVersion = version;
    return true;
  }
};

std::vector<uint8_t> OVExperiment::SerializeToBytes() const {
  std::vector<uint8_t> out;
  SerializeInto(out);
  return out;
}

void OVExperiment::SerializeInto(std::vector<uint8_t>& out) const {
  // Reserves the header as zeros and drops old content. The vector keeps its capacity, which
  // benefits a caller passing the same one again.
  out.assign(kHeaderSize, 0);
  {
    // The inner scope destroys the writer, and with it the stream that trims the vector, before
    // the payload is measured and summed below.
    SectionWriter w(out);
    OVExperimentFile::Write(*this, w);
  }
  const size_t payloadLen = out.size() - kHeaderSize;
  // The header comes last because length and checksum are known only now. It must not change the
  // vector's size, since the payload follows directly.
  std::memcpy(out.data(), kMagic, sizeof kMagic);
  PutLE32(out.data() + 8, static_cast<uint32_t>(kFormatVersion));
  PutLE32(out.data() + 12, 0);
  PutLE64(out.data() + 16, payloadLen);
  PutLE32(out.data() + 24, Crc32(out.data() + kHeaderSize, payloadLen));
  PutLE32(out.data() + 28, 0);
}

std::vector<uint8_t> OVExperiment::StoredFormOf(const OVElement& element) {
  std::vector<uint8_t> out;
  SectionWriter w(out);
  // The same routine as in a save, so two elements can differ here only where their saved records
  // would differ too.
  OVExperimentFile::WriteElement(element, w);
  return out;
}

std::vector<uint8_t> OVExperiment::StoredFormBesideTheDesign() const {
  bool skipped[OVElementTypeCount] = {};
  // Marks blocks, trials and events. The settings sections, all other elements and the unknown
  // sections are still written, without a file header.
  for (OVElementType type : {OVBlockType, OVTrialType, OVEventType}) skipped[type] = true;
  std::vector<uint8_t> out;
  SectionWriter w(out);
  OVExperimentFile::Write(*this, w, skipped);
  return out;
}

bool OVExperiment::LoadFromBytes(const uint8_t* data, size_t size, wxString& problem) {
  OVExperiment fresh;
  // Set while elements may refer to others whose records have not been read yet; cleared on both
  // experiments when the links are settled.
  fresh.m_silenceLinkWarnings = true;
  if (!OVExperimentFile::Parse(fresh, data, size, problem)) return false;
  // Every element is known now: resolve links, dropping (and counting) any that point at
  // elements the file does not hold.
  uint32_t maxID = 0;
  for (auto& l : fresh.m_lists)
    for (unsigned i = 0; i < l->Size(); ++i) {
      OVElement* e = (*l)[i];
      maxID = std::max(maxID, e->GetElementID());
    }
  // Runs before the purge, so that a link to a response deleted here is among those the loop below
  // looks at.
  fresh.DropResponsesOfMissingInputs();
  for (auto& l : fresh.m_lists)
    for (unsigned i = 0; i < l->Size(); ++i) {
      OVElement* e = (*l)[i];
      e->PurgeUnresolvableLinks([&](OVElementType target, unsigned count) {
        fresh.m_linksPurgedWhileReading.push_back({e->GetElementType(), e->GetName(), target, count});
      });
    }
  // Corrects a stored counter that lags behind: with a counter of 12 and a highest id of 15, the
  // next id becomes 16. A counter already above the highest id is kept.
  if (fresh.m_nextElementID <= maxID) fresh.m_nextElementID = maxID + 1;
  fresh.m_silenceLinkWarnings = false;
  // The earlier content ends up in fresh and goes away with it. Every failure returns before this
  // point, with the document untouched.
  SwapContent(fresh);
  m_silenceLinkWarnings = false;
  return true;
}

// A response belongs to its input by the input's plug-in id: without the input's record it
// is never collected, so it goes the way of any link the file cannot resolve.
void OVExperiment::DropResponsesOfMissingInputs() {
  OVElementsList& responses = *m_lists[OVResponseType];
  // No increment in the header: after a deletion the next response moves to index i, and stepping
  // on would miss it.
  for (unsigned i = 0; i < responses.Size();) {
    auto* response = static_cast<OVResponse*>(responses[i]);
    if (GetInputDevice(response->GetPlugInID())) {
      ++i;
      continue;
    }
    ++m_purgedLinkCount;
    m_linksPurgedWhileReading.push_back({OVResponseType, response->GetName(), OVInputDeviceType, 1});
    responses.DeleteElement(i);
  }
}

bool OVExperiment::LoadFromFile(const wxString& path, wxString& error) {
  auto fail = [&](const wxString& problem) {
    error = wxString::Format(_("Cannot open the experiment \"%s\": %s."), path, problem);
    return false;
  };
  // Opened without waiting: a FIFO would otherwise block here until something wrote to it.
  const int fd = ::open(path.fn_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return fail(wxString::FromUTF8(std::strerror(errno)));
  struct stat st;
  // Asks the open descriptor and not the path, so the file examined is the one that will be read.
  // A directory can be opened for reading too and is turned away here.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail("it is not a regular file");
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // Checked before the size is used for an allocation; a file of exactly 1 GiB still passes.
  if (static_cast<uint64_t>(st.st_size) > kMaxFileSize) {
    ::close(fd);
    return fail("the file is far too large to be an experiment");
  }
  const size_t fileSize = static_cast<size_t>(st.st_size);
  // Holds what CheckHeader expects, the smaller of file size and 32 bytes: 10 for a 10-byte file,
  // none for an empty one.
  std::vector<uint8_t> bytes(std::min(fileSize, kHeaderSize));
  const auto readUpTo = [&](size_t got, size_t end) {
    // A read may deliver less than asked for, so it is repeated until the end is reached. An
    // interrupted call is retried, while an error or the end of the file stops the loop with the
    // count so far.
    while (got < end) {
      const ssize_t n = ::read(fd, bytes.data() + got, end - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    return got;
  };
  // The header first: a file that is no experiment (or says it is longer or shorter than it
  // is) is refused without reading the rest of it.
  size_t got = readUpTo(0, bytes.size());
  wxString problem;
  if (got == bytes.size() && !OVExperimentFile::CheckHeader(bytes.data(), fileSize, problem)) {
    ::close(fd);
    return fail(problem);
  }
  if (got == bytes.size()) {
    // Resizing keeps the header bytes, and reading goes on behind them. The lambda asks for
    // bytes.data() on each read, so a moved buffer does no harm.
    bytes.resize(fileSize);
    got = readUpTo(got, fileSize);
  }
  const int readErr = errno;
  ::close(fd);
  if (got != bytes.size())
    return fail(got < bytes.size() && readErr ? wxString::FromUTF8(std::strerror(readErr))
                                              : wxString("the file changed while it was read"));
  if (!LoadFromBytes(bytes.data(), bytes.size(), problem)) return fail(problem);
  return true;
}

bool OVExperiment::SaveToFile(const wxString& path, wxString& error) const {
  // The buffer is a member so that its memory serves the next save as well. Saves of one
  // experiment therefore share it and must not overlap.
  SerializeInto(m_saveBuffer);
  const std::vector<uint8_t>& bytes = m_saveBuffer;
  auto fail = [&](const char* what) {
    // errno is read only when the message is built, so nothing that might change it may come
    // between the failed call and fail.
    error = wxString::Format(_("Cannot save the experiment \"%s\": %s (%s). The file on disk was not changed."), path,
                             what, wxString::FromUTF8(std::strerror(errno)));
    return false;
  };
  OVReplacementFile file;
  const char* failed = nullptr;
  if (!file.Create(std::string(path.fn_str()), failed)) return fail(failed);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(file.Fd(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns 0 sets no errno, and the message would give the reason of some
      // earlier call.
      if (n == 0) errno = EIO;
      return fail("writing failed");
    }
    done += static_cast<size_t>(n);
  }
  // Reached only when all bytes are written. The failure message promises an unchanged file, so
  // nothing before this may touch the one at path.
  if (!file.Commit(failed)) return fail(failed);
  return true;
}

}  // namespace Orvane
