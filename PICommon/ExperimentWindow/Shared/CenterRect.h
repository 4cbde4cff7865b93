#pragma once
// Presenter rectangles give the centre of an area as an offset from the centre of the target
// surface, plus width and height. These turn them into the corner-based rectangles of the two
// drawing models (integer arithmetic, halves truncated towards zero).

#include <wx/gdicmn.h>

namespace OrvaneSDK {

struct BottomLeftRect {
  int left, bottom, width, height;
};

// Bottom-left origin, y upwards. An odd height's half is rounded up for the bottom edge so that
// bottom + height is the top edge TextTopForRect gives.
inline BottomLeftRect ConvertRectBottomLeft(const wxRect& r, const wxSize& target) {
  const int h2 = r.height + (r.height % 2 != 0 ? 1 : 0);
  return BottomLeftRect{r.x - r.width / 2 + target.GetWidth() / 2, r.y - h2 / 2 + target.GetHeight() / 2, r.width,
                        r.height};
}

inline int TextTopForRect(const wxRect& r, const wxSize& target) { return r.y + r.height / 2 + target.GetHeight() / 2; }

// Top-left origin, y downwards.
inline wxRect ConvertRectTopLeft(const wxRect& r, const wxSize& target) {
  return wxRect(r.x - r.width / 2 + target.GetWidth() / 2, target.GetHeight() / 2 - r.y - r.height / 2, r.width,
                r.height);
}

}  // namespace OrvaneSDK
