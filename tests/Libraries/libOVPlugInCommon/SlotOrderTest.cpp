// A caller that knows only the base classes reaches each override of a plug-in at the slot
// the interface fixes: every call goes through the raw virtual table entry with that number.
#include "OrvaneSDK/OVSdk.h"
#include "PluginPaths.h"
#include "WxTestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/datstrm.h>
#include <wx/filename.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>

#include <dlfcn.h>

#include <functional>

using namespace OrvaneSDK;

namespace {

::testing::Environment* const g_wx = ::testing::AddGlobalTestEnvironment(new ovtest::WxBaseEnvironment);

// Calls virtual table entry `slot` of `obj` as a member function taking `args`.
template <class R, class... A>
R CallSlot(void* obj, int slot, A... args) {
  // Under the Itanium C++ ABI a polymorphic object starts with the pointer to its virtual table.
  // The address in obj must therefore be that of the very base whose entries are being counted,
  // because a void pointer gets no adjustment on the way.
  void** vtbl = *reinterpret_cast<void***>(obj);
  // The ABI passes the object as a hidden first argument, so a member function can be called as a
  // plain function that takes it explicitly. R and A must match the real signature: a class
  // returned by value, such as wxString, needs storage supplied by the caller, and a reference
  // travels as an address. That is why callers spell the types out instead of letting them be
  // deduced, which would turn wxString& into a copy.
  return reinterpret_cast<R (*)(void*, A...)>(vtbl[slot])(obj, args...);
}

// Pairs the number a probe should report with the call that provokes it. The number stands twice
// in each entry, here and inside the lambda, and both must change together.
struct SlotCall {
  int slot;
  std::function<void(void*)> call;
};

// Keeps one probe module loaded for the length of a test. The plug-in object and the function
// pointer both live in that module, so neither may be used after this object is gone.
class ProbedPlugin {
 public:
  explicit ProbedPlugin(const char* file) {
    // The fatal ASSERT macros cannot be used in a constructor, so a failed load is only recorded
    // here and each test checks Object() for null before going on.
    EXPECT_TRUE(m_Loader.Load(SdkTestPlugin(file))) << m_Loader.GetError();
    // RTLD_NOLOAD gives a handle to the copy the loader has already opened instead of loading
    // anything, so the symbol found below belongs to the same module whose overrides will be
    // called.
    void* h = dlopen(SdkTestPlugin(file).fn_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(h, nullptr);
    m_LastSlot = reinterpret_cast<int (*)()>(dlsym(h, "ProbeLastSlot"));
    // Gives back only the extra reference taken by dlopen above. The loader still holds its own,
    // so the module stays mapped and m_LastSlot stays valid.
    dlclose(h);
  }
  OVSdkBase* Object() const { return m_Loader.GetObject(); }
  // Runs the calls in list order, which matters where one entry uses what an earlier one made.
  void ExpectSlots(void* obj, const std::vector<SlotCall>& calls) {
    for (const SlotCall& c : calls) {
      c.call(obj);
      // Has to follow its own call directly, before another probe reports. If entry 18 held the
      // override marked 19, calling 18 would report 19 and the message would name entry 18.
      EXPECT_EQ(m_LastSlot(), c.slot) << "virtual table entry " << c.slot;
    }
  }

 private:
  OVPlugInLoader m_Loader;
  // Points into the module that m_Loader keeps open.
  int (*m_LastSlot)() = nullptr;
};

// Entries 2 to 16 are common to all three kinds of plug-in tested here. The list is returned by
// value so that each test can append its own entries, which start at 17.
std::vector<SlotCall> SdkBaseSlots() {
  // Static because the lambdas run after this function has returned; a static can also be named in
  // a lambda that captures nothing.
  static wxString s;
  static RunningExperimentNecessities n;
  return {
      {2, [](void* o) { CallSlot<int>(o, 2); }},
      {3, [](void* o) { CallSlot<int>(o, 3); }},
      {4, [](void* o) { CallSlot<void*>(o, 4); }},
      {5, [](void* o) { CallSlot<int, int>(o, 5, 1); }},
      {6, [](void* o) { CallSlot<void*>(o, 6); }},
      {7, [](void* o) { CallSlot<int>(o, 7); }},
      {8, [](void* o) { CallSlot<bool, int, wxString&>(o, 8, 1, s); }},
      {9, [](void* o) { CallSlot<bool, int>(o, 9, 1); }},
      {10, [](void* o) { CallSlot<int>(o, 10); }},
      {11, [](void* o) { CallSlot<int, RunningExperimentNecessities&>(o, 11, n); }},
      {12, [](void* o) { CallSlot<void, void*, int>(o, 12, nullptr, 0); }},
      {13, [](void* o) { CallSlot<void, const void*>(o, 13, nullptr); }},
      {14, [](void* o) { CallSlot<const void*>(o, 14); }},
      {15, [](void* o) { CallSlot<bool>(o, 15); }},
      {16, [](void* o) { CallSlot<void*, void*>(o, 16, nullptr); }},
  };
}

TEST(SlotOrder, EventPluginAndItsEventObject) {
  ProbedPlugin p("ev-SlotProbe.so");
  ASSERT_NE(p.Object(), nullptr);
  void* o = p.Object();
  static wxString s;
  // Entries 34 and 35 take a window by reference, which the ABI passes as an address, so a null
  // pointer can fill the place. This works only because the probe overrides never touch the
  // window.
  static wxWindow* noWindow = nullptr;
  std::vector<SlotCall> calls = SdkBaseSlots();
  // Slot 17 makes the event object used below.
  void* event = CallSlot<void*>(o, 17);
  // Entries 26, 27 and 33 and the whole second list need this object, so the test stops here
  // without it.
  ASSERT_NE(event, nullptr);
  // Holds what the listed call of entry 17 creates, so that entry 20 can delete that object and
  // leave the separate event object alone.
  std::vector<void*> made;
  // Entry 20 stands right after 17, out of numeric order, because it consumes the object 17 has
  // just made. The other entries follow by number.
  std::vector<SlotCall> plugin = {
      {17, [&](void* x) { made.push_back(CallSlot<void*>(x, 17)); }},
      {20, [&](void* x) { CallSlot<void, void*>(x, 20, made.back()); }},
      {18, [](void* x) { CallSlot<bool>(x, 18); }},
      {19, [](void* x) { CallSlot<int>(x, 19); }},
      {21, [](void* x) { CallSlot<bool>(x, 21); }},
      {22, [](void* x) { CallSlot<bool>(x, 22); }},
      {23, [](void* x) { CallSlot<bool>(x, 23); }},
      {24,
       [](void* x) {
         // The override writes through this reference to a pointer, so it needs a real variable to
         // write to.
         OVSdkBaseStimFile* f = nullptr;
         CallSlot<int, const wxString&, OVSdkBaseStimFile*&>(x, 24, s, f);
       }},
      {25, [](void* x) { CallSlot<int>(x, 25); }},
      {26, [=](void* x) { CallSlot<int, void*>(x, 26, event); }},
      {27, [=](void* x) { CallSlot<int, void*, int>(x, 27, event, 0); }},
      {28, [](void* x) { CallSlot<int>(x, 28); }},
      {29, [](void* x) { CallSlot<void, void*>(x, 29, nullptr); }},
      {30, [](void* x) { CallSlot<bool, wxString&>(x, 30, s); }},
      {31, [](void* x) { CallSlot<void*, void*>(x, 31, nullptr); }},
      {32, [](void* x) { CallSlot<void, void*>(x, 32, nullptr); }},
      {33, [=](void* x) { CallSlot<int, void*>(x, 33, event); }},
      {34, [](void* x) { CallSlot<bool, const wxString&, wxWindow*>(x, 34, s, noWindow); }},
      {35, [](void* x) { CallSlot<void, wxWindow*>(x, 35, noWindow); }},
      {36, [](void* x) { CallSlot<void, wxString*, wxString*>(x, 36, nullptr, nullptr); }},
  };
  // The shared entries run first, then those of the event plug-in, giving one unbroken range from
  // 2 to 36.
  calls.insert(calls.end(), plugin.begin(), plugin.end());
  p.ExpectSlots(o, calls);
  // Reached through the bases' own names, the same overrides answer.
  OVSdkBase* base = p.Object();
  wxString name;
  EXPECT_TRUE(base->GetString(kStrDisplayName, name));
  EXPECT_EQ(name, "Slot Probe");
  // The same number that the probe plug-in hands to its base slot macro.
  EXPECT_EQ(base->GetPlugInID(), 9001);

  // An empty stream is enough, as the load override does not read from it. The data streams refer
  // to the memory streams, so each memory stream is declared before the data stream that uses it.
  wxMemoryInputStream emptyIn(nullptr, 0);
  wxDataInputStream in(emptyIn);
  wxMemoryOutputStream sink;
  wxDataOutputStream out(sink);
  // Static, like the values below, so that lambdas without captures can pass them by reference.
  static wxRect rect;
  static int a = 0, b = 0;
  static OVSdkStimPresentation pres;
  // The event object has a virtual table of its own, so the numbering starts again at 2: entry 17
  // is an assignment here, not the creation of an event. Entries 17, 38 and 45 are all assignments
  // and get the object itself as their source.
  std::vector<SlotCall> object = {
      {2, [](void* x) { CallSlot<int>(x, 2); }},
      {3, [](void* x) { CallSlot<unsigned>(x, 3); }},
      {4, [](void* x) { CallSlot<bool>(x, 4); }},
      {5, [](void* x) { CallSlot<void, unsigned, bool>(x, 5, 1u, true); }},
      {6, [](void* x) { CallSlot<void, wxString>(x, 6, wxString("e")); }},
      {7, [](void* x) { CallSlot<int>(x, 7); }},
      {8, [](void* x) { CallSlot<int, bool>(x, 8, false); }},
      {9, [](void* x) { CallSlot<bool>(x, 9); }},
      {10, [](void* x) { CallSlot<bool>(x, 10); }},
      {11, [](void* x) { CallSlot<int>(x, 11); }},
      {12, [](void* x) { CallSlot<int, void*, int>(x, 12, nullptr, 0); }},
      {13,
       [](void* x) {
         // The shared pointer is passed by value and has a destructor, so the ABI passes the
         // address of a temporary. Naming the exact type in the template arguments arranges that,
         // and also lets the empty braces convert.
         CallSlot<int, void*, int, int, int, boost::shared_ptr<const Interface_DREForPlugins>>(x, 13, nullptr, 0, 0, 0,
                                                                                               {});
       }},
      {14, [](void* x) { CallSlot<void, int, const void*>(x, 14, 0, nullptr); }},
      {15, [](void* x) { CallSlot<int, int*>(x, 15, nullptr); }},
      {16, [](void* x) { CallSlot<void, void*>(x, 16, nullptr); }},
      {17, [](void* x) { CallSlot<void*, void*>(x, 17, x); }},
      {18, [](void* x) { CallSlot<int>(x, 18); }},
      {19, [](void* x) { CallSlot<void*>(x, 19); }},
      {20, [](void* x) { CallSlot<void*>(x, 20); }},
      {21, [](void* x) { CallSlot<void*>(x, 21); }},
      {22, [](void* x) { CallSlot<int>(x, 22); }},
      {23, [](void* x) { CallSlot<wxString>(x, 23); }},
      {24, [](void* x) { CallSlot<int>(x, 24); }},
      {25, [](void* x) { CallSlot<bool>(x, 25); }},
      {26, [](void* x) { CallSlot<void, int>(x, 26, 1); }},
      {27, [&](void* x) { CallSlot<bool, void*, int, wxDataInputStream&>(x, 27, nullptr, 1, in); }},
      {28, [&](void* x) { CallSlot<bool, void*, wxDataOutputStream&>(x, 28, nullptr, out); }},
      {29, [](void* x) { CallSlot<bool, const wxString&>(x, 29, s); }},
      {30, [](void* x) { CallSlot<void, int>(x, 30, 1); }},
      {31, [](void* x) { CallSlot<void, void*, unsigned>(x, 31, nullptr, 0u); }},
      {32, [](void* x) { CallSlot<void, bool>(x, 32, true); }},
      {33, [](void* x) { CallSlot<void, int>(x, 33, 1); }},
      {34, [](void* x) { CallSlot<int>(x, 34); }},
      {35, [](void* x) { CallSlot<void, wxString>(x, 35, wxString("n")); }},
      {36, [](void* x) { CallSlot<wxString>(x, 36); }},
      {37, [](void* x) { CallSlot<void>(x, 37); }},
      {38, [](void* x) { CallSlot<void*, void*>(x, 38, x); }},
      {39, [](void* x) { CallSlot<bool, wxRect&>(x, 39, rect); }},
      {40, [](void* x) { CallSlot<void, int&, int&, bool>(x, 40, a, b, true); }},
      {41, [](void* x) { CallSlot<void*>(x, 41); }},
      {42, [](void* x) { CallSlot<const void*>(x, 42); }},
      {43, [](void* x) { CallSlot<void*>(x, 43); }},
      {44, [](void* x) { CallSlot<wxRect>(x, 44); }},
      {45, [](void* x) { CallSlot<void*, void*>(x, 45, x); }},
      {46, [](void* x) { CallSlot<void, int>(x, 46, 5); }},
      {47, [](void* x) { CallSlot<const void*>(x, 47); }},
      {48, [](void* x) { CallSlot<void*>(x, 48); }},
      {49, [](void* x) { CallSlot<void, OVSdkStimPresentation>(x, 49, pres); }},
      {50, [](void* x) { CallSlot<int, void*, int, void*, wxRect&>(x, 50, nullptr, 0, nullptr, rect); }},
      {51, [](void* x) { CallSlot<void*>(x, 51); }},
      {52, [](void* x) { CallSlot<int, void*>(x, 52, x); }},
      {53, [](void* x) { CallSlot<wxRect>(x, 53); }},
  };
  p.ExpectSlots(event, object);
  // Returns the event to the plug-in, so the module that allocated it also deletes it. It must
  // come after the last list, which still calls into the object.
  CallSlot<void, void*>(o, 20, event);
}

TEST(SlotOrder, InputPlugin) {
  ProbedPlugin p("in-SlotProbe.so");
  ASSERT_NE(p.Object(), nullptr);
  static wxString s;
  static int t = 0;
  static TrialInfoNecessities trial;
  // The helper values are static so that the lambdas below can name them without capturing.
  static OVHwBaseModel model(1, 2, "m");
  static OVSdkBaseResponse response;
  std::vector<SlotCall> calls = SdkBaseSlots();
  // Continues the shared list with entries 17 to 40. Several of these return a shared pointer or a
  // wxString by value, so their return types must be exact even though the results are dropped.
  std::vector<SlotCall> input = {
      {17, [](void* x) { CallSlot<void, wxString&>(x, 17, s); }},
      {18, [](void* x) { CallSlot<bool, void*>(x, 18, nullptr); }},
      {19, [](void* x) { CallSlot<bool>(x, 19); }},
      {20, [](void* x) { CallSlot<boost::shared_ptr<OVSdkBaseResponse>>(x, 20); }},
      {21, [](void* x) { CallSlot<const void*>(x, 21); }},
      {22, [](void* x) { CallSlot<wxString, int, int>(x, 22, 1, 1); }},
      {23, [](void* x) { CallSlot<void*>(x, 23); }},
      {24, [](void* x) { CallSlot<int>(x, 24); }},
      {25, [](void* x) { CallSlot<int, int>(x, 25, 1); }},
      {26, [](void* x) { CallSlot<wxString, const OVSdkBaseResponse&, int>(x, 26, response, 1); }},
      {27, [](void* x) { CallSlot<int, boost::shared_ptr<Interface_DREForPlugins>>(x, 27, {}); }},
      {28, [](void* x) { CallSlot<void, const TrialInfoNecessities&>(x, 28, trial); }},
      {29,
       [](void* x) {
         // The first argument is a reference to int, so it needs the static t and not a literal;
         // the second is an empty shared pointer.
         CallSlot<boost::shared_ptr<OVSdkBaseResponse>, int&, boost::shared_ptr<Interface_DREForPlugins>>(x, 29, t, {});
       }},
      {30, [](void* x) { CallSlot<int, AddResponseFunction>(x, 30, {}); }},
      {31, [](void* x) { CallSlot<int, AddResponseFunction>(x, 31, {}); }},
      {32, [](void* x) { CallSlot<boost::shared_ptr<Interface_ParticipantInputWindowHelper>>(x, 32); }},
      {33, [](void* x) { CallSlot<boost::shared_ptr<Interface_EditResponseWindowHelper>>(x, 33); }},
      {34, [](void* x) { CallSlot<bool, const OVHwBaseModel&>(x, 34, model); }},
      {35, [](void* x) { CallSlot<bool, void*>(x, 35, nullptr); }},
      {36, [](void* x) { CallSlot<void>(x, 36); }},
      {37, [](void* x) { CallSlot<int, const TrialInfoNecessities&>(x, 37, trial); }},
      {38, [](void* x) { CallSlot<int>(x, 38); }},
      {39, [](void* x) { CallSlot<int>(x, 39); }},
      {40, [](void* x) { CallSlot<int, bool>(x, 40, false); }},
  };
  calls.insert(calls.end(), input.begin(), input.end());
  p.ExpectSlots(p.Object(), calls);
}

TEST(SlotOrder, Presenter) {
  ProbedPlugin p("pr-SlotProbe.so");
  ASSERT_NE(p.Object(), nullptr);
  static wxString s;
  static wxRect r;
  // Entry 27 takes this character by value, while 33 and 34 take it by const reference and so
  // receive its address. Mixing up the two forms would hand the override an address as a
  // character, or the reverse.
  static wchar_t wrap = L'|';
  static OVSdkStimPosition pos;
  static OVSdkStimSize size;
  // Passed below as its interface type. Naming that type in the template arguments makes the
  // compiler convert to the interface's address before the raw call, which could not do so itself.
  static OVSdkNonPersistentFont font(wxNullFont, wxColour());
  static wxColour c;
  static wxFileName fn;
  static int w = 0, h = 0;
  std::vector<SlotCall> calls = SdkBaseSlots();
  // Continues the shared list with entries 17 to 45.
  std::vector<SlotCall> presenter = {
      {17, [](void* x) { CallSlot<int>(x, 17); }},
      {18, [](void* x) { CallSlot<int>(x, 18); }},
      {19, [](void* x) { CallSlot<bool>(x, 19); }},
      {20, [](void* x) { CallSlot<void*, OVSdkStimPosition&, OVSdkStimSize&, bool>(x, 20, pos, size, false); }},
      {21, [](void* x) { CallSlot<void*, const wxString&>(x, 21, s); }},
      {22, [](void* x) { CallSlot<void, void*>(x, 22, nullptr); }},
      {23, [](void* x) { CallSlot<void, void*>(x, 23, nullptr); }},
      {24, [](void* x) { CallSlot<bool, const wxFileName&>(x, 24, fn); }},
      {25, [](void* x) { CallSlot<bool>(x, 25); }},
      {26, [](void* x) { CallSlot<wxSize, const wxString&, const Interface_NonPersistentFont&>(x, 26, s, font); }},
      {27,
       [](void* x) {
         CallSlot<wxSize, const wxString&, const Interface_NonPersistentFont&, wchar_t>(x, 27, s, font, wrap);
       }},
      {28, [](void* x) { CallSlot<bool, boost::function<void(bool, bool)>, bool, bool>(x, 28, {}, false, false); }},
      {29, [](void* x) { CallSlot<void>(x, 29); }},
      {30, [](void* x) { CallSlot<int, const void*, bool, void*, const wxRect*>(x, 30, nullptr, false, nullptr, &r); }},
      {31, [](void* x) { CallSlot<int, const void*, bool, const wxRect*, bool>(x, 31, nullptr, false, &r, false); }},
      {32,
       [](void* x) {
         CallSlot<int, const void*, void*, bool, void*, const wxRect*>(x, 32, nullptr, nullptr, false, nullptr, &r);
       }},
      {33,
       [](void* x) {
         CallSlot<int, const wxString&, const Interface_NonPersistentFont&, const wxRect&, void*, const wchar_t&>(
             x, 33, s, font, r, nullptr, wrap);
       }},
      {34,
       [](void* x) {
         CallSlot<int, const wxString&, const Interface_NonPersistentFont&, const wxRect&, const wchar_t&, bool, bool,
                  int>(x, 34, s, font, r, wrap, false, false, 0);
       }},
      {35, [](void* x) { CallSlot<void, bool>(x, 35, false); }},
      {36, [](void* x) { CallSlot<void, const wxRect&, bool>(x, 36, r, false); }},
      {37, [](void* x) { CallSlot<void>(x, 37); }},
      {38, [](void* x) { CallSlot<void, const wxRect&, const wxColour&, const wxColour&>(x, 38, r, c, c); }},
      {39, [](void* x) { CallSlot<void>(x, 39); }},
      {40, [](void* x) { CallSlot<void, void*, void*>(x, 40, nullptr, nullptr); }},
      {41, [](void* x) { CallSlot<int>(x, 41); }},
      {42, [](void* x) { CallSlot<void, const wxString&, int*, int*, const void*>(x, 42, s, &w, &h, nullptr); }},
      {43, [](void* x) { CallSlot<bool>(x, 43); }},
      {44, [](void* x) { CallSlot<int, const void*>(x, 44, nullptr); }},
      {45, [](void* x) { CallSlot<void, const wxRect&, const wxColour&, const wxString&>(x, 45, r, c, s); }},
  };
  calls.insert(calls.end(), presenter.begin(), presenter.end());
  p.ExpectSlots(p.Object(), calls);
}

}  // namespace
