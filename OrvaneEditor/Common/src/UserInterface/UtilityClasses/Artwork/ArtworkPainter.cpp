/*
 * Draws icons in code through a graphics context that paints onto a transparent image. Composite
 * shapes are built from Poly, Line, Circle and RoundRect or from a path of their own, in pixels
 * with y growing downwards, and what is drawn later covers what came before. Finish comes last,
 * since the pixels reach the image only then. The free functions at the end turn a finished
 * picture into its button states.
 */
#include "ArtworkPainter.h"

#include <wx/brush.h>
#include <wx/font.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Tavrel {
namespace Art {

// Built at program start, so a static object in another source file must not read them while it is
// itself being initialised.
const wxColour kBlue(47, 111, 214), kDarkBlue(28, 64, 140), kGreen(46, 158, 72), kRed(208, 52, 44),
    kYellow(242, 193, 46), kGrey(120, 126, 136), kDark(55, 58, 64), kWhite(255, 255, 255), kPaper(250, 250, 245),
    kOrange(236, 128, 36), kPurple(128, 80, 184);

Canvas::Canvas(int width, int height) : m_Image(width, height) {
  m_Image.InitAlpha();
  // InitAlpha leaves a fresh image opaque, so the alpha is zeroed here, before the context is made
  // from these pixels.
  std::memset(m_Image.GetAlpha(), 0, static_cast<size_t>(width) * height);
  m_Gc.reset(wxGraphicsContext::Create(m_Image));
  m_Gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
}

Canvas::~Canvas() = default;

// The last call on a canvas: m_Gc is null afterwards, so gc() and the drawing methods have nothing
// to draw with.
wxImage Canvas::Finish() {
  m_Gc.reset();  // the context writes its pixels back into the image when it goes
  return m_Image;
}

namespace {
// The context keeps its brush and pen from shape to shape, so both are set anew; an invalid
// colour, such as wxNullColour, means no fill or no outline.
void Apply(wxGraphicsContext& gc, const wxColour& fill, const wxColour& outline, double penWidth) {
  gc.SetBrush(fill.IsOk() ? gc.CreateBrush(wxBrush(fill)) : wxNullGraphicsBrush);
  if (outline.IsOk())
    gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(outline).Width(penWidth)));
  else
    gc.SetPen(wxNullGraphicsPen);
}
}  // namespace

void Canvas::Poly(std::initializer_list<wxPoint2DDouble> pts, const wxColour& fill, const wxColour& outline,
                  double penWidth) {
  wxGraphicsPath p = m_Gc->CreatePath();
  bool first = true;
  for (const auto& pt : pts) {
    if (first)
      p.MoveToPoint(pt);
    else
      p.AddLineToPoint(pt);
    first = false;
  }
  p.CloseSubpath();
  Apply(*m_Gc, fill, outline, penWidth);
  // Filled before stroked, so the outline stays whole; it is centred on the edge, and half its
  // width lies outside the points.
  if (fill.IsOk()) m_Gc->FillPath(p);
  if (outline.IsOk()) m_Gc->StrokePath(p);
}

void Canvas::Circle(double cx, double cy, double r, const wxColour& fill, const wxColour& outline, double penWidth) {
  Apply(*m_Gc, fill, outline, penWidth);
  m_Gc->DrawEllipse(cx - r, cy - r, 2 * r, 2 * r);
}

void Canvas::RoundRect(double x, double y, double w, double h, double radius, const wxColour& fill,
                       const wxColour& outline, double penWidth) {
  Apply(*m_Gc, fill, outline, penWidth);
  m_Gc->DrawRoundedRectangle(x, y, w, h, radius);
}

void Canvas::Line(double x1, double y1, double x2, double y2, const wxColour& colour, double width) {
  m_Gc->SetPen(m_Gc->CreatePen(wxGraphicsPenInfo(colour).Width(width).Cap(wxCAP_ROUND)));
  m_Gc->StrokeLine(x1, y1, x2, y2);
}

void Canvas::Text(const wxString& text, double cx, double cy, double maxHeight, const wxColour& colour, bool bold) {
  int px = std::max(4, static_cast<int>(maxHeight));
  double w = 0, h = 0;
  // Shrinks the font a pixel at a time until the text fits the canvas width and 1.25 times
  // maxHeight (15 for 12), as the measured height includes space around the letters. If even 4
  // pixels is too big, the text is drawn at 4 and overflows evenly about the centre.
  for (; px >= 4; --px) {
    wxFont font(wxFontInfo(wxSize(0, px)).Family(wxFONTFAMILY_SWISS).Bold(bold));
    m_Gc->SetFont(font, colour);
    m_Gc->GetTextExtent(text, &w, &h);
    if (h <= maxHeight * 1.25 && w <= W()) break;
  }
  m_Gc->DrawText(text, cx - w / 2, cy - h / 2);
}

// The head takes 55% of the height and the shaft the middle 36% of the width: in a 20 by 20 box
// the barbs sit at y = 11 and the shaft runs from x = 6.4 to 13.6. The other arrows turn or mirror
// these proportions.
void Canvas::ArrowUp(double x, double y, double w, double h, const wxColour& c) {
  Poly({{x + w / 2, y},
        {x + w, y + h * 0.55},
        {x + w * 0.68, y + h * 0.55},
        {x + w * 0.68, y + h},
        {x + w * 0.32, y + h},
        {x + w * 0.32, y + h * 0.55},
        {x, y + h * 0.55}},
       c, c.ChangeLightness(70), 0.8);
}

void Canvas::ArrowDown(double x, double y, double w, double h, const wxColour& c) {
  Poly({{x + w / 2, y + h},
        {x + w, y + h * 0.45},
        {x + w * 0.68, y + h * 0.45},
        {x + w * 0.68, y},
        {x + w * 0.32, y},
        {x + w * 0.32, y + h * 0.45},
        {x, y + h * 0.45}},
       c, c.ChangeLightness(70), 0.8);
}

void Canvas::ArrowLeft(double x, double y, double w, double h, const wxColour& c) {
  Poly({{x, y + h / 2},
        {x + w * 0.55, y},
        {x + w * 0.55, y + h * 0.32},
        {x + w, y + h * 0.32},
        {x + w, y + h * 0.68},
        {x + w * 0.55, y + h * 0.68},
        {x + w * 0.55, y + h}},
       c, c.ChangeLightness(70), 0.8);
}

void Canvas::ArrowRight(double x, double y, double w, double h, const wxColour& c) {
  Poly({{x + w, y + h / 2},
        {x + w * 0.45, y},
        {x + w * 0.45, y + h * 0.32},
        {x, y + h * 0.32},
        {x, y + h * 0.68},
        {x + w * 0.45, y + h * 0.68},
        {x + w * 0.45, y + h}},
       c, c.ChangeLightness(70), 0.8);
}

// Here size is the full span and t the bar's thickness: centred on 8 with size 12 and t 4, the
// arms run from 2 to 14 and the bars from 6 to 10.
void Canvas::Plus(double cx, double cy, double size, double t, const wxColour& c) {
  const double s = size / 2;
  Poly({{cx - t / 2, cy - s},
        {cx + t / 2, cy - s},
        {cx + t / 2, cy - t / 2},
        {cx + s, cy - t / 2},
        {cx + s, cy + t / 2},
        {cx + t / 2, cy + t / 2},
        {cx + t / 2, cy + s},
        {cx - t / 2, cy + s},
        {cx - t / 2, cy + t / 2},
        {cx - s, cy + t / 2},
        {cx - s, cy - t / 2},
        {cx - t / 2, cy - t / 2}},
       c, c.ChangeLightness(70), 0.8);
}

void Canvas::Cross(double cx, double cy, double size, double t, const wxColour& c) {
  // Half the thickness is taken off for the round caps: with size 12 and t 4 the lines end 4 from
  // the centre, and the caps bring that to 6.
  const double s = size / 2 - t / 2;
  Line(cx - s, cy - s, cx + s, cy + s, c, t);
  Line(cx - s, cy + s, cx + s, cy - s, c, t);
}

void Canvas::Gear(double cx, double cy, double r, const wxColour& c) {
  wxGraphicsPath p = m_Gc->CreatePath();
  const int teeth = 8;
  for (int i = 0; i < teeth * 4; ++i) {
    // Four points a tooth, 11.25 degrees apart, starting at -11.25: points 1 and 2 lie on the
    // outer radius, 0 and 3 at 0.72 of it, which gives the sloping flanks.
    const double a = (i / 4.0) * 2 * M_PI / teeth - M_PI / teeth / 2;
    const double rr = (i % 4 == 1 || i % 4 == 2) ? r : r * 0.72;
    const wxPoint2DDouble pt(cx + rr * std::cos(a), cy + rr * std::sin(a));
    if (i == 0)
      p.MoveToPoint(pt);
    else
      p.AddLineToPoint(pt);
  }
  p.CloseSubpath();
  p.AddCircle(cx, cy, r * 0.3);
  Apply(*m_Gc, c, c.ChangeLightness(65), 0.8);
  // Under the odd-even rule the inner circle is left unfilled, so the hub is a real hole that
  // shows what lies beneath.
  m_Gc->FillPath(p, wxODDEVEN_RULE);
  m_Gc->StrokePath(p);
}

void Canvas::Page(double x, double y, double w, double h, const wxColour& edge) {
  // The first polygon leaves this corner out and the second draws the turned-down flap there; a 16
  // by 20 page folds 4.8 pixels.
  const double fold = std::min(w, h) * 0.3;
  Poly({{x, y}, {x + w - fold, y}, {x + w, y + fold}, {x + w, y + h}, {x, y + h}}, kPaper, edge, 1.0);
  Poly({{x + w - fold, y}, {x + w - fold, y + fold}, {x + w, y + fold}}, edge.ChangeLightness(160), edge, 0.8);
}

void Canvas::Folder(double x, double y, double w, double h, const wxColour& c) {
  Poly({{x, y + h * 0.12},
        {x + w * 0.4, y + h * 0.12},
        {x + w * 0.5, y + h * 0.28},
        {x + w, y + h * 0.28},
        {x + w, y + h},
        {x, y + h}},
       c, c.ChangeLightness(70), 1.0);
  // The lighter front panel goes over the lower 60% of the back, leaving the tab at the upper left
  // in sight.
  RoundRect(x, y + h * 0.4, w, h * 0.6, 1, c.ChangeLightness(120), c.ChangeLightness(70), 1.0);
}

void Canvas::Pencil(double x1, double y1, double x2, double y2, double width) {
  Line(x1, y1, x2, y2, kOrange, width);
  const double len = std::hypot(x2 - x1, y2 - y1);
  // A unit vector from the red end to the dark tip, so both keep their proportions at any slant.
  // The two end points must differ, as len is the divisor.
  const double ux = (x2 - x1) / len, uy = (y2 - y1) / len;
  Line(x2 - ux * width, y2 - uy * width, x2, y2, kDark, width * 0.6);
  Line(x1, y1, x1 + ux * width * 0.8, y1 + uy * width * 0.8, kRed.ChangeLightness(130), width);
}

void Canvas::Warning(double x, double y, double w, double h) {
  Poly({{x + w / 2, y + 0.5}, {x + w - 0.5, y + h - 0.5}, {x + 0.5, y + h - 0.5}}, kYellow, kYellow.ChangeLightness(60),
       1.0);
  // The lower limits keep the mark visible in small icons: at w = 9 the stroke would be 1 wide and
  // is raised to 1.2.
  Line(x + w / 2, y + h * 0.32, x + w / 2, y + h * 0.64, kDark, std::max(1.2, w / 9));
  Circle(x + w / 2, y + h * 0.8, std::max(0.7, w / 16), kDark);
}

void Canvas::Tag(double x, double y, double w, double h, const wxColour& c) {
  Poly({{x, y + h / 2}, {x + w * 0.3, y}, {x + w, y}, {x + w, y + h}, {x + w * 0.3, y + h}}, c, c.ChangeLightness(65),
       std::max(1.0, w / 40));
  // The hole is painted white, not cut out, so it stays white on any background.
  Circle(x + w * 0.3, y + h / 2, std::max(1.0, h * 0.12), kWhite, c.ChangeLightness(65), std::max(0.8, w / 60));
}

void Canvas::LoopArrows(double x, double y, double w, double h, const wxColour& c, double width) {
  wxGraphicsPath p = m_Gc->CreatePath();
  // Takes a full stroke width off the radius, which leaves room for the outer half of the stroke
  // and some of the arrowhead; a 20 by 20 box with width 2 gives 8.
  const double r = std::min(w, h) / 2 - width;
  p.AddArc(x + w / 2, y + h / 2, r, M_PI * 0.15, M_PI * 1.85, true);
  m_Gc->SetPen(m_Gc->CreatePen(wxGraphicsPenInfo(c).Width(width)));
  m_Gc->SetBrush(wxNullGraphicsBrush);
  m_Gc->StrokePath(p);
  // The arc runs clockwise from 27 to 333 degrees, leaving a gap on the right. It ends at the
  // gap's upper side, where the head points down, onward along the turn.
  const double ex = x + w / 2 + r * std::cos(M_PI * 1.85), ey = y + h / 2 + r * std::sin(M_PI * 1.85);
  const double a = width * 1.6;
  Poly({{ex - a, ey - a * 0.2}, {ex + a, ey - a * 0.2}, {ex, ey + a * 1.2}}, c);
}

void Canvas::Shuffle(double x, double y, double w, double h, const wxColour& c, double width) {
  const double a = width * 1.5;
  m_Gc->SetPen(m_Gc->CreatePen(wxGraphicsPenInfo(c).Width(width)));
  m_Gc->SetBrush(wxNullGraphicsBrush);
  wxGraphicsPath p1 = m_Gc->CreatePath();
  p1.MoveToPoint(x, y + h * 0.25);
  // Control points level with their ends make the curve leave and arrive horizontally; it stops a
  // short of the right edge, where the arrowhead begins.
  p1.AddCurveToPoint(x + w * 0.5, y + h * 0.25, x + w * 0.45, y + h * 0.75, x + w - a, y + h * 0.75);
  m_Gc->StrokePath(p1);
  wxGraphicsPath p2 = m_Gc->CreatePath();
  p2.MoveToPoint(x, y + h * 0.75);
  p2.AddCurveToPoint(x + w * 0.5, y + h * 0.75, x + w * 0.45, y + h * 0.25, x + w - a, y + h * 0.25);
  m_Gc->StrokePath(p2);
  Poly({{x + w - a, y + h * 0.25 - a}, {x + w, y + h * 0.25}, {x + w - a, y + h * 0.25 + a}}, c);
  Poly({{x + w - a, y + h * 0.75 - a}, {x + w, y + h * 0.75}, {x + w - a, y + h * 0.75 + a}}, c);
}

void Canvas::CheckMark(double x, double y, double w, double h, const wxColour& c, double width) {
  wxGraphicsPath p = m_Gc->CreatePath();
  p.MoveToPoint(x, y + h * 0.55);
  p.AddLineToPoint(x + w * 0.38, y + h);
  p.AddLineToPoint(x + w, y);
  // The round caps and joins reach half of width beyond the box, so callers need to leave that
  // margin.
  m_Gc->SetPen(m_Gc->CreatePen(wxGraphicsPenInfo(c).Width(width).Cap(wxCAP_ROUND).Join(wxJOIN_ROUND)));
  m_Gc->SetBrush(wxNullGraphicsBrush);
  m_Gc->StrokePath(p);
}

wxImage Disabled(const wxImage& img) {
  wxImage out = img.ConvertToDisabled(255);
  if (out.HasAlpha()) {
    unsigned char* a = out.GetAlpha();
    // Fades the greyed copy to 55% of its opacity: 255 becomes 140, and 0 stays transparent.
    for (int i = 0, n = out.GetWidth() * out.GetHeight(); i < n; ++i) a[i] = static_cast<unsigned char>(a[i] * 0.55);
  }
  return out;
}

// Above 100 the colours move towards white, here by a quarter: a channel of 100 becomes about 138.
// Pressed goes as far towards black, giving 75.
wxImage Hover(const wxImage& img) { return img.ChangeLightness(125); }

wxImage Pressed(const wxImage& img) { return img.ChangeLightness(75); }

wxImage Selected(const wxImage& img) {
  Canvas c(img.GetWidth(), img.GetHeight());
  c.RoundRect(0.5, 0.5, img.GetWidth() - 1, img.GetHeight() - 1, 4, wxColour(205, 224, 252), kBlue, 1.2);
  // Drawn after the background, which therefore shows through the picture's transparent parts.
  c.gc().DrawBitmap(c.gc().CreateBitmapFromImage(img), 0, 0, img.GetWidth(), img.GetHeight());
  return c.Finish();
}

}  // namespace Art
}  // namespace Tavrel
