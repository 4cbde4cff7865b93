#pragma once
// Field-by-field stored form of the model's data: one field list per class serves both
// writing and reading, so the two can never disagree.
#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>
#include <wx/datstrm.h>
#include <wx/string.h>
#include "OVLinkT.h"
#include <OrvaneSDK/OVStreamLimits.h>

namespace Orvane {

// Bytes written by a plug-in (event object, response, settings), kept verbatim together with
// the format version they were written in, so a plug-in that is not loaded loses nothing.
struct OVPlugInData {
  int32_t formatVersion = 0;
  std::vector<uint8_t> bytes;
  bool operator==(const OVPlugInData& o) const { return formatVersion == o.formatVersion && bytes == o.bytes; }
  bool empty() const { return bytes.empty(); }
};

namespace Fields {

inline void Put(wxDataOutputStream& o, bool v) { o.Write8(v ? 1 : 0); }
inline void Put(wxDataOutputStream& o, uint8_t v) { o.Write8(v); }
inline void Put(wxDataOutputStream& o, int32_t v) { o.Write32(static_cast<wxUint32>(v)); }
inline void Put(wxDataOutputStream& o, uint32_t v) { o.Write32(v); }
inline void Put(wxDataOutputStream& o, const wxString& v) { o.WriteString(v); }
inline void Put(wxDataOutputStream& o, const std::vector<uint8_t>& v) { StreamLimits::WriteBytes(o, v); }
inline void Put(wxDataOutputStream& o, const OVPlugInData& v) {
  Put(o, v.formatVersion);
  Put(o, v.bytes);
}
inline void Put(wxDataOutputStream& o, const OVLinkT& v) { v.OnSaveToFile(o); }
template <class T>
void Put(wxDataOutputStream& o, const std::vector<T>& v);
template <class A, class B>
void Put(wxDataOutputStream& o, const std::pair<A, B>& v) {
  Put(o, v.first);
  Put(o, v.second);
}

inline bool Get(wxDataInputStream& i, bool& v) {
  const auto b = i.Read8();
  if (!StreamLimits::Ok(i) || b > 1) {
    StreamLimits::Fail(i);
    return false;
  }
  v = b != 0;
  return true;
}
inline bool Get(wxDataInputStream& i, uint8_t& v) {
  v = i.Read8();
  return StreamLimits::Ok(i);
}
inline bool Get(wxDataInputStream& i, int32_t& v) {
  v = static_cast<int32_t>(i.Read32());
  return StreamLimits::Ok(i);
}
inline bool Get(wxDataInputStream& i, uint32_t& v) {
  v = i.Read32();
  return StreamLimits::Ok(i);
}
inline bool Get(wxDataInputStream& i, wxString& v) { return StreamLimits::ReadString(i, v); }
inline bool Get(wxDataInputStream& i, std::vector<uint8_t>& v) { return StreamLimits::ReadBytes(i, v); }
inline bool Get(wxDataInputStream& i, OVPlugInData& v) { return Get(i, v.formatVersion) && Get(i, v.bytes); }
// A link list is replaced by the stored one, whose element type must be the expected one.
inline bool Get(wxDataInputStream& i, OVLinkT& v) {
  const OVElementType expected = v.GetElementType();
  v.RemoveAllElements();
  if (!v.OnReadFromFile(0, i) || v.GetElementType() != expected) {
    StreamLimits::Fail(i);
    return false;
  }
  return true;
}
template <class T>
bool Get(wxDataInputStream& i, std::vector<T>& v);
template <class A, class B>
bool Get(wxDataInputStream& i, std::pair<A, B>& v) {
  return Get(i, v.first) && Get(i, v.second);
}

// Records with their own field list: static auto Tie(Self&) returning a tuple of references.
template <class T, class = decltype(T::Tie(std::declval<T&>()))>
void Put(wxDataOutputStream& o, const T& v) {
  std::apply([&](const auto&... f) { (Put(o, f), ...); }, T::Tie(const_cast<T&>(v)));
}
template <class T, class = decltype(T::Tie(std::declval<T&>()))>
bool Get(wxDataInputStream& i, T& v) {
  return std::apply([&](auto&... f) { return (Get(i, f) && ...); }, T::Tie(v));
}

template <class T>
void Put(wxDataOutputStream& o, const std::vector<T>& v) {
  o.Write32(static_cast<wxUint32>(v.size()));
  for (const auto& x : v) Put(o, x);
}
template <class T>
bool Get(wxDataInputStream& i, std::vector<T>& v) {
  uint32_t n = 0;
  // Every stored item takes at least one byte, so the count can never exceed what is left.
  if (!StreamLimits::ReadCount(i, 1, n)) return false;
  v.clear();
  // Grow as items arrive: a count near the limit must not allocate for items never read.
  v.reserve(n < 1024 ? n : 1024);
  for (uint32_t k = 0; k < n; ++k) {
    v.emplace_back();
    if (!Get(i, v.back())) return false;
  }
  return true;
}

template <class... T>
void PutAll(wxDataOutputStream& o, const std::tuple<T&...>& t) {
  std::apply([&](const auto&... f) { (Put(o, f), ...); }, t);
}
template <class... T>
bool GetAll(wxDataInputStream& i, const std::tuple<T&...>& t) {
  return std::apply([&](auto&... f) { return (Get(i, f) && ...); }, t);
}

}  // namespace Fields
}  // namespace Orvane
