// What run tests do from the participant's side on a second X connection: wait for the run
// timer's moments, press keys through XTest, read the screen and keep screenshots, and read the
// data file back.
#pragma once

#include "OrvaneSDK/OVTimer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <atomic>
#include <functional>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace ovtest {

// The run timer's clock, usable from any thread.
inline double TimerNow() { return Orvane::OVTimer::GetTimer()->GetElapsedTimeExact(); }

inline void WaitUntilTimer(double ms) {
  while (TimerNow() < ms - 1.5) std::this_thread::sleep_for(std::chrono::microseconds(400));
  while (TimerNow() < ms) {
  }
}

// Header and rows of a tab-delimited data file (a trailing empty cell kept).
inline std::vector<std::vector<std::string>> ReadDataFile(const std::string& path) {
  std::vector<std::vector<std::string>> table;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cells(1);
    for (char c : line) {
      if (c == '\t')
        cells.emplace_back();
      else
        cells.back() += c;
    }
    table.push_back(cells);
  }
  return table;
}

inline size_t Column(const std::vector<std::string>& header, const std::string& name) {
  for (size_t i = 0; i < header.size(); ++i)
    if (header[i] == name) return i;
  return header.size();
}

class ScreenParticipant {
 public:
  // A loaded X server has been seen to refuse a new connection for a moment: it is asked again
  // for a while. Without a connection every action does nothing and the test fails on what it
  // then does not see, rather than crashing.
  ScreenParticipant() : m_d(nullptr) {
    for (int tries = 0; !m_d && tries < 200; ++tries) {
      m_d = XOpenDisplay(nullptr);
      if (!m_d) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!m_d) fprintf(stderr, "ScreenParticipant: cannot open the display\n");
  }
  ~ScreenParticipant() {
    if (m_d) XCloseDisplay(m_d);
  }
  ScreenParticipant(const ScreenParticipant&) = delete;
  ScreenParticipant& operator=(const ScreenParticipant&) = delete;
  Display* display() const { return m_d; }

  // Press and release; returns how long the server took to take the press (ms), and puts the run
  // timer's time the press was sent in `sentAt` (a thread held up before it would send late).
  double Tap(KeySym key, unsigned modifiers = 0, double* sentAt = nullptr) {
    if (!m_d) return -1;
    KeyCode mod = modifiers ? XKeysymToKeycode(m_d, modifiers) : 0;
    if (mod) XTestFakeKeyEvent(m_d, mod, True, CurrentTime);
    const double sent = TimerNow();
    if (sentAt) *sentAt = sent;
    const KeyCode code = XKeysymToKeycode(m_d, key);
    XTestFakeKeyEvent(m_d, code, True, CurrentTime);
    XSync(m_d, False);
    const double took = TimerNow() - sent;
    XTestFakeKeyEvent(m_d, code, False, CurrentTime);
    if (mod) XTestFakeKeyEvent(m_d, mod, False, CurrentTime);
    XSync(m_d, False);
    return took;
  }
  void Click(int x, int y) {
    if (!m_d) return;
    XTestFakeMotionEvent(m_d, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(m_d, 1, True, CurrentTime);
    XTestFakeButtonEvent(m_d, 1, False, CurrentTime);
    XSync(m_d, False);
  }
  // Gives a spare key code the key symbol (for keys the test keyboard lacks, e.g. dead keys).
  KeySym MapSpareKey(KeySym sym) {
    if (!m_d) return sym;
    int lo = 0, hi = 0;
    XDisplayKeycodes(m_d, &lo, &hi);
    KeySym list[1] = {sym};
    XChangeKeyboardMapping(m_d, hi - 1, 1, list, 1);
    XSync(m_d, False);
    return sym;
  }

  // One pixel of the screen as 0xRRGGBB; false when it cannot be read.
  bool PixelAt(int x, int y, unsigned long& rgb) {
    if (!m_d) return false;
    XImage* img = XGetImage(m_d, DefaultRootWindow(m_d), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!img) return false;
    rgb = XGetPixel(img, 0, 0) & 0xffffff;
    XDestroyImage(img);
    return true;
  }
  // Waits (at most `seconds`, and not once `over` is set) until the pixel's colour is `wanted`.
  bool WaitForPixel(int x, int y, const std::function<bool(int r, int g, int b)>& wanted,
                    const std::atomic<bool>& over, int seconds = 60) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < giveUp && !over) {
      unsigned long v = 0;
      if (PixelAt(x, y, v) && wanted(int(v >> 16) & 0xff, int(v >> 8) & 0xff, int(v & 0xff))) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // The screen as RGB rows (top-left origin).
  struct Shot {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* At(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
    bool Dark(int x, int y) const {
      const unsigned char* p = At(x, y);
      return p[0] + p[1] + p[2] < 3 * 128;
    }
    // Dark pixels in the rectangle (top-left coordinates, clipped to the screen).
    int Ink(int x0, int y0, int w, int h) const {
      int n = 0;
      for (int y = std::max(0, y0); y < std::min(height, y0 + h); ++y)
        for (int x = std::max(0, x0); x < std::min(width, x0 + w); ++x) n += Dark(x, y);
      return n;
    }
    void Save(const std::string& path) const {
      GdkPixbuf* pb = gdk_pixbuf_new_from_data(rgb.data(), GDK_COLORSPACE_RGB, FALSE, 8, width, height, width * 3,
                                               nullptr, nullptr);
      gdk_pixbuf_save(pb, path.c_str(), "png", nullptr, nullptr);
      g_object_unref(pb);
    }
  };
  Shot Screenshot() {
    Shot s;
    if (!m_d) return s;
    Window root = DefaultRootWindow(m_d);
    XWindowAttributes a;
    XGetWindowAttributes(m_d, root, &a);
    XImage* img = XGetImage(m_d, root, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!img) return s;
    s.width = a.width;
    s.height = a.height;
    s.rgb.resize(size_t(a.width) * a.height * 3);
    // 32-bit pixels are read straight from the image: a screenshot must be quick during a run.
    const bool direct = img->bits_per_pixel == 32 && img->byte_order == LSBFirst;
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x) {
        const unsigned long v = direct
                                    ? reinterpret_cast<const uint32_t*>(img->data + size_t(y) * img->bytes_per_line)[x]
                                    : XGetPixel(img, x, y);
        unsigned char* p = &s.rgb[(size_t(y) * a.width + x) * 3];
        p[0] = (v >> 16) & 0xff, p[1] = (v >> 8) & 0xff, p[2] = v & 0xff;
      }
    XDestroyImage(img);
    return s;
  }

 private:
  Display* m_d;
};

}  // namespace ovtest
