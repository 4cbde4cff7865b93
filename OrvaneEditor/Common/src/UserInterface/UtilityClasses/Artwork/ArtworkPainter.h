#pragma once
// Small drawing kit for the built-in artwork: anti-aliased shapes on a transparent image.
#include <wx/colour.h>
#include <wx/graphics.h>
#include <wx/image.h>

#include <initializer_list>
#include <memory>

namespace Tavrel {
namespace Art {

extern const wxColour kBlue, kDarkBlue, kGreen, kRed, kYellow, kGrey, kDark, kWhite, kPaper, kOrange, kPurple;

class Canvas {
 public:
  Canvas(int width, int height);
  ~Canvas();
  wxGraphicsContext& gc() { return *m_Gc; }
  int W() const { return m_Image.GetWidth(); }
  int H() const { return m_Image.GetHeight(); }
  // Ends drawing and hands out the picture.
  wxImage Finish();

  void Poly(std::initializer_list<wxPoint2DDouble> pts, const wxColour& fill, const wxColour& outline = wxNullColour,
            double penWidth = 1.0);
  void Circle(double cx, double cy, double r, const wxColour& fill, const wxColour& outline = wxNullColour,
              double penWidth = 1.0);
  void RoundRect(double x, double y, double w, double h, double radius, const wxColour& fill,
                 const wxColour& outline = wxNullColour, double penWidth = 1.0);
  void Line(double x1, double y1, double x2, double y2, const wxColour& colour, double width);
  // Text centred on (cx, cy), at most maxHeight pixels high.
  void Text(const wxString& text, double cx, double cy, double maxHeight, const wxColour& colour, bool bold = true);

  // Composite shapes, each filling the given box.
  void ArrowUp(double x, double y, double w, double h, const wxColour& c);
  void ArrowDown(double x, double y, double w, double h, const wxColour& c);
  void ArrowLeft(double x, double y, double w, double h, const wxColour& c);
  void ArrowRight(double x, double y, double w, double h, const wxColour& c);
  void Plus(double cx, double cy, double size, double thickness, const wxColour& c);
  void Cross(double cx, double cy, double size, double thickness, const wxColour& c);
  void Gear(double cx, double cy, double r, const wxColour& c);
  void Page(double x, double y, double w, double h, const wxColour& edge);
  void Folder(double x, double y, double w, double h, const wxColour& c);
  void Pencil(double x1, double y1, double x2, double y2, double width);
  void Warning(double x, double y, double w, double h);
  void Tag(double x, double y, double w, double h, const wxColour& c);
  void LoopArrows(double x, double y, double w, double h, const wxColour& c, double width);
  void Shuffle(double x, double y, double w, double h, const wxColour& c, double width);
  void CheckMark(double x, double y, double w, double h, const wxColour& c, double width);

 private:
  wxImage m_Image;
  std::unique_ptr<wxGraphicsContext> m_Gc;
};

// Variants derived from a drawn picture.
wxImage Disabled(const wxImage& img);
wxImage Hover(const wxImage& img);
wxImage Pressed(const wxImage& img);
// The picture on a soft highlighted background, for "selected" states.
wxImage Selected(const wxImage& img);

}  // namespace Art
}  // namespace Tavrel
