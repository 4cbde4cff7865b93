#pragma once
#include <memory>

namespace Platform {

// Sees the cancel key (Escape) pressed anywhere on the display, whichever window has the
// keyboard: a run must stop even when the window manager gave the focus elsewhere. Without a
// display it never reports a press.
class CancelKeyWatch {
 public:
  // anyKey: every key counts, not only Escape (a preview that ends on any key).
  explicit CancelKeyWatch(bool anyKey = false);
  ~CancelKeyWatch();
  CancelKeyWatch(const CancelKeyWatch&) = delete;
  CancelKeyWatch& operator=(const CancelKeyWatch&) = delete;

  // Reads what the display sent since the last call; true once the key was pressed.
  bool Pressed();

 private:
  struct Connection;
  std::unique_ptr<Connection> m_connection;
  bool m_anyKey = false;
  bool m_pressed = false;
};

}  // namespace Platform
