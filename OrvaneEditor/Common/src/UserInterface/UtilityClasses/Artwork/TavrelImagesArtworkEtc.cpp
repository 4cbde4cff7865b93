/*
 * Paints the editor's icons and pictures in code and hands them out as bitmaps or images. Small
 * painter functions draw on a Canvas and return a wxImage; the OV_ART getters turn that image,
 * often after a Hover, Pressed, Disabled or Selected step, into a bitmap that is kept for later
 * calls. Toolbar pictures are kept in a map by file name instead, and layout images are made anew
 * or fetched through GetBitmapRsrc. Since the results are wxBitmap objects, the toolkit must be
 * running before a getter is first called.
 */
#include "TavrelImagesArtworkEtc.h"

#include "ArtworkPainter.h"
#include "GetBitmapRsrc.h"

#include <wx/log.h>

#include <functional>
#include <map>

namespace Tavrel {

using namespace Art;

namespace {

// Every picture is drawn on first use and kept until the process ends (deliberately never freed:
// bitmaps must not outlive the toolkit's shutdown in static destructors).
const wxBitmap& Keep(const std::function<wxImage()>& draw) { return *new wxBitmap(draw()); }

// Defines one getter whose function-local static runs the drawing once, on the first call. The
// drawing body is taken as variadic arguments because braces do not shield commas from the
// preprocessor: a body containing "Canvas c(68, 50); c.Line(26, 18, ...)" may be split into many
// arguments, and __VA_ARGS__ puts them together again with their commas. The body becomes a lambda
// inside a member function, so it can call other getters of the class by their short names. It
// must not call its own getter, as that would re-enter the static's initialization.
#define OV_ART(getter, ...)                                          \
  const wxBitmap& TavrelImagesArtworkEtc::getter() {                 \
    static const wxBitmap& kept = Keep([]() -> wxImage __VA_ARGS__); \
    return kept;                                                     \
  }

// ---- base drawings, shared by the variants ----

wxImage GearsArrow() {
  // The canvas is wider than it is high to make room for the drop-down triangle: the gear around x
  // = 10 ends near 18.5 and the triangle takes 21 to 29.
  Canvas c(30, 20);
  c.Gear(10, 10, 8.5, kGrey);
  c.Poly({{21, 8}, {29, 8}, {25, 13}}, kDark);
  return c.Finish();
}

// Proportional margins keep the arrow centred at whatever size is asked for: 12% at the left and
// right, 6% above and below. At 16 x 16 the arrow box starts at (1.92, 0.96) and measures 12.16 x
// 14.08.
wxImage BlueArrow(bool up, int w, int h) {
  Canvas c(w, h);
  if (up)
    c.ArrowUp(w * 0.12, h * 0.06, w * 0.76, h * 0.88, kBlue);
  else
    c.ArrowDown(w * 0.12, h * 0.06, w * 0.76, h * 0.88, kBlue);
  return c.Finish();
}

// Here the arrow runs along the width, so it gets a fixed half pixel at each end and 12% above and
// below. For 16 x 12 the box is 15 wide and 9.12 high, starting at (0.5, 1.44).
wxImage SideArrow(bool left, int w, int h) {
  Canvas c(w, h);
  if (left)
    c.ArrowLeft(0.5, h * 0.12, w - 1, h * 0.76, kBlue);
  else
    c.ArrowRight(0.5, h * 0.12, w - 1, h * 0.76, kBlue);
  return c.Finish();
}

// Common base of the square buttons. The background goes first and the glyph callback paints over
// it, before Finish turns the canvas into an image. The corner radius follows the size, 2 at 16
// pixels and 4 at 32, and a lightness of 65 gives an outline darker than the fill.
wxImage SquareButton(const wxColour& colour, int size, const std::function<void(Canvas&)>& glyph) {
  Canvas c(size, size);
  c.RoundRect(1.5, 1.5, size - 3, size - 3, size / 8.0, colour, colour.ChangeLightness(65), 1.0);
  glyph(c);
  return c.Finish();
}

// The default of 16 serves the small icons, while the toolbar asks for 32. The arms are fractions
// of the size: 8.96 long and 2.56 thick at 16, twice that at 32.
wxImage GreenPlus(int size = 16) {
  return SquareButton(kGreen, size,
                      [size](Canvas& c) { c.Plus(size / 2.0, size / 2.0, size * 0.56, size * 0.16, kWhite); });
}

wxImage RedX(int size = 16) {
  return SquareButton(kRed, size,
                      [size](Canvas& c) { c.Cross(size / 2.0, size / 2.0, size * 0.56, size * 0.14, kWhite); });
}

// Coordinates are written for a 16 x 16 picture and multiplied by s, so the toolbar's 32 x 32
// version has s = 2 and the same proportions. The pencil is drawn last because it lies across the
// page and its ruled lines.
wxImage Notepad(int size = 16) {
  Canvas c(size, size);
  const double s = size / 16.0;
  c.Page(1.5 * s, 1 * s, 10 * s, 14 * s, kGrey);
  for (int i = 0; i < 3; ++i)
    c.Line(3.5 * s, (6 + 3 * i) * s, 8.5 * s, (6 + 3 * i) * s, kGrey.ChangeLightness(130), 1 * s);
  c.Pencil(14.5 * s, 2 * s, 6.5 * s, 11 * s, 2.6 * s);
  return c.Finish();
}

// Round counterpart of SquareButton, fixed at 24 x 24, so glyph callbacks can use absolute
// coordinates around the centre (12, 12). Radius 10.5 plus half of the 1.2 outline reaches 11.1,
// which leaves the edge uncut.
wxImage CircleButton(const std::function<void(Canvas&)>& glyph) {
  Canvas c(24, 24);
  c.Circle(12, 12, 10.5, kBlue, kDarkBlue, 1.2);
  glyph(c);
  return c.Finish();
}

wxImage CircleNumber(int n) {
  return CircleButton([n](Canvas& c) { c.Text(wxString::Format("%d", n), 12, 12, 14, kWhite); });
}

wxImage WarningIcon(int w, int h) {
  Canvas c(w, h);
  c.Warning(0, 0, w, h);
  return c.Finish();
}

// Draws three overlapping pages with four text lines each. Sizes are fractions of w and h, so the
// large 100 x 89 and the medium 60 x 54 pictures come from the same code; with none set, the pages
// turn grey and a red stroke crosses them.
wxImage StackOfLists(int w, int h, bool none) {
  Canvas c(w, h);
  const double pw = w * 0.62, ph = h * 0.72;
  // Counts down so that the rearmost page, furthest right and down, is painted first and page 0
  // ends up on top. The last offset still fits: the right edge of page 2 is at 0.06 + 0.2 + 0.62 =
  // 0.88 of the width.
  for (int i = 2; i >= 0; --i) {
    const double x = w * 0.06 + i * w * 0.1, y = h * 0.04 + i * h * 0.09;
    c.Page(x, y, pw, ph, none ? kGrey : kBlue);
    for (int l = 0; l < 4; ++l) {
      const double ly = y + ph * (0.3 + 0.16 * l);
      // The minimum of 1.0 keeps the lines visible if the picture gets small. At height 89 the
      // width is about 2.2, at 54 it is 1.35.
      c.Line(x + pw * 0.15, ly, x + pw * 0.7, ly, (none ? kGrey : kBlue).ChangeLightness(140), std::max(1.0, h / 40.0));
    }
  }
  if (none) c.Line(w * 0.1, h * 0.9, w * 0.9, h * 0.1, kRed, std::max(2.0, w / 15.0));
  return c.Finish();
}

wxImage Looping(int w, int h, const wxColour& colour) {
  Canvas c(w, h);
  // The arrows need a square, so the shorter side sets their size and the rest is split evenly.
  // For 80 x 64 that is a 64 square moved 8 to the right. Keeping s as a double also avoids
  // integer division in the offsets.
  const double s = std::min(w, h);
  // For the 18 x 14 icon 14 / 9 is about 1.56, so the lower limit of 1.6 applies; the 80 x 64
  // picture gets about 7.1.
  c.LoopArrows((w - s) / 2, (h - s) / 2, s, s, colour, std::max(1.6, s / 9));
  return c.Finish();
}

wxImage Randomize(int w, int h, const wxColour& colour) {
  Canvas c(w, h);
  // Unlike Looping, this stretches with both sides and does not stay square. The stroke is a tenth
  // of the height but at least 1.4, which is just what the 14 pixel high icon gets.
  c.Shuffle(w * 0.08, h * 0.12, w * 0.84, h * 0.76, colour, std::max(1.4, h / 10.0));
  return c.Finish();
}

wxImage TagPicture(int w, int h, const wxColour& colour) {
  Canvas c(w, h);
  c.Tag(0.5, 0.5, w - 1, h - 1, colour);
  return c.Finish();
}

wxImage ColourSquare() {
  Canvas c(24, 24);
  // Fills 2 to 22 in both directions with 4 pixel squares, the usual sign for transparency. An
  // even x + y gives white and an odd one grey, so the four corners are white.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x)
      c.RoundRect(2 + x * 4, 2 + y * 4, 4, 4, 0, (x + y) % 2 ? wxColour(200, 200, 200) : kWhite);
  // The frame comes after the squares to cover their outer edge, and it has no fill colour so that
  // the pattern stays visible.
  c.RoundRect(1.5, 1.5, 21, 21, 2, wxNullColour, kGrey, 1.0);
  return c.Finish();
}

wxImage SmallMoveArrow(bool up) { return BlueArrow(up, 12, 12); }

// Values other than 0 and 1 fall through to the lowering picture.
wxImage DigitalIO(int kind) {  // 0 pulse, 1 raise, 2 lower
  Canvas c(40, 30);
  if (kind == 0) {
    const wxColour g = kGreen.ChangeLightness(80);
    // The pulse is one path in five strokes: along the base at y = 24, up at x = 12, across at y =
    // 6, down at x = 26 and along the base again. The end points must keep meeting if one of them
    // is moved.
    c.Line(3, 24, 12, 24, g, 2.2);
    c.Line(12, 24, 12, 6, g, 2.2);
    c.Line(12, 6, 26, 6, g, 2.2);
    c.Line(26, 6, 26, 24, g, 2.2);
    c.Line(26, 24, 37, 24, g, 2.2);
  } else {
    // Three lines at y = 7, 15 and 23 stop at x = 22, clear of the arrow box that begins at 25.
    for (int i = 0; i < 3; ++i) c.Line(4, 7 + i * 8, 22, 7 + i * 8, kDark, 2);
    if (kind == 1)
      c.ArrowUp(25, 3, 12, 24, kGreen);
    else
      c.ArrowDown(25, 3, 12, 24, kRed);
  }
  return c.Finish();
}

// Two stimulus lists side by side and how their items are drawn together.
wxImage ListAccess(int pairing, bool shuffle) {  // 0 crossed, 1 paired, 2 unpaired
  Canvas c(48, 48);
  // Row centres shared by the dots and the connecting lines, so moving a row here moves both. The
  // last dot ends at 31.5, which leaves the strip from 35 down for the shuffle sign.
  const double ys[3] = {8, 18, 28};
  for (double y : ys) {
    c.Circle(9, y, 3.5, kBlue);
    c.Circle(39, y, 3.5, kGreen);
  }
  const wxColour l = kGrey;
  // Crossed joins each left dot with each right one, nine lines in total, which is why they are
  // thinner than the three lines of the other two kinds.
  if (pairing == 0) {
    for (double a : ys)
      for (double b : ys) c.Line(13, a, 35, b, l, 0.9);
  } else if (pairing == 1) {
    for (double a : ys) c.Line(13, a, 35, a, l, 1.4);
  } else {
    // A fixed rearrangement in which no dot meets its own row: first to third, third to second,
    // second to first. It is the same on each drawing, and a pairing other than 0 or 1 ends up
    // here.
    c.Line(13, ys[0], 35, ys[2], l, 1.4);
    c.Line(13, ys[2], 35, ys[1], l, 1.4);
    c.Line(13, ys[1], 35, ys[0], l, 1.4);
  }
  if (shuffle) c.Shuffle(14, 35, 20, 11, kPurple, 1.6);
  return c.Finish();
}

// The height is fixed at 10 so the listbox icons line up in a row. The width grows to 18 for the
// two pictures that add a drop-down triangle beside the glyph.
wxImage ListboxSquare(const std::function<void(Canvas&)>& glyph, int w = 10) {
  Canvas c(w, 10);
  glyph(c);
  return c.Finish();
}

wxImage SmallGearsWithArrow() {
  return ListboxSquare(
      [](Canvas& c) {
        c.Gear(5, 5, 4.8, kGrey);
        // The same triangle coordinates appear in SmallNewWithArrow; change both together to keep
        // the two buttons matching.
        c.Poly({{12, 4}, {17, 4}, {14.5, 7}}, kDark);
      },
      18);
}

wxImage SmallNewWithArrow() {
  return ListboxSquare(
      [](Canvas& c) {
        c.Plus(5, 5, 9, 2.6, kGreen);
        c.Poly({{12, 4}, {17, 4}, {14.5, 7}}, kDark);
      },
      18);
}

wxImage FileIcon(bool duplicate) {
  Canvas c(16, 16);
  // The grey page is drawn first and the blue one over its lower left part, so the copy seems to
  // lie behind. A single file has room for three text lines instead, at y = 7, 9.5 and 12.
  if (duplicate) {
    c.Page(5, 1, 10, 12, kGrey);
    c.Page(1, 3.5, 10, 12, kBlue);
  } else {
    c.Page(2.5, 0.5, 11, 15, kBlue);
    for (int i = 0; i < 3; ++i) c.Line(5, 7 + 2.5 * i, 11, 7 + 2.5 * i, kBlue.ChangeLightness(150), 1);
  }
  return c.Finish();
}

// Uses a 16 unit grid scaled by s, as in Notepad, for both the 16 pixel tool icon and the 32 pixel
// toolbar picture. The blue page must come second to overlap the grey one.
wxImage CopyIcon(int size) {
  Canvas c(size, size);
  const double s = size / 16.0;
  c.Page(1 * s, 1 * s, 9 * s, 11 * s, kGrey);
  c.Page(6 * s, 4 * s, 9 * s, 11 * s, kBlue);
  return c.Finish();
}

wxImage PasteIcon(int size) {
  Canvas c(size, size);
  const double s = size / 16.0;
  // Board, clip and page are painted from back to front. Shapes scale with s but the outline
  // widths, 1 and 0.8, do not, so outlines look relatively finer at 32 pixels.
  c.RoundRect(2 * s, 2.5 * s, 12 * s, 13 * s, 1.5 * s, wxColour(196, 150, 96), wxColour(120, 84, 40), 1);
  c.RoundRect(5 * s, 1 * s, 6 * s, 3 * s, 1 * s, kGrey, kDark, 0.8);
  c.Page(5 * s, 5.5 * s, 8 * s, 9.5 * s, kBlue);
  return c.Finish();
}

// Paints on the caller's canvas and leaves Finish to the caller, so text can be added afterwards.
// The orange dot is placed 0.72 r to the right and up, about 1.02 r from the centre, which puts it
// on the ring. With r = 70 the ring is 22.4 thick and the dot has radius 21.
void LogoMark(Canvas& c, double cx, double cy, double r) {
  c.Circle(cx, cy, r, wxNullColour, kBlue, r * 0.32);
  c.Circle(cx + r * 0.72, cy - r * 0.72, r * 0.3, kOrange);
}

wxImage Logo(int w, int h) {
  Canvas c(w, h);
  // The mark takes a square of side h at the left and the text is centred in the remaining width,
  // so w must be greater than h. For 126 x 32 the mark sits at (16, 16) and the text at x = 32 +
  // 47 = 79.
  LogoMark(c, h / 2.0, h / 2.0, h * 0.32);
  c.Text("Orvane 5", h + (w - h) / 2.0, h / 2.0, h * 0.62, kDarkBlue);
  return c.Finish();
}

wxImage Badge(int part, const wxColour& colour) {  // 0 left cap, 1 middle, 2 right cap, 3 zero
  // Caps are 6 wide, the tiled middle 8, and the separate zero badge 14, which makes it square
  // with the common height of 14.
  const int w = part == 1 ? 8 : part == 3 ? 14 : 6;
  Canvas c(w, 14);
  const wxColour edge = colour.ChangeLightness(70);
  switch (part) {
    case 0:
      // The shape is wider than its canvas on purpose: it runs from 0.5 to 12.5 but just the first
      // 6 pixels exist, so the rounded left end remains and the right one is cut off. The radius
      // 6.5 is half the height of 13, giving a half circle. The right cap mirrors this by starting
      // at -6.5.
      c.RoundRect(0.5, 0.5, 12, 13, 6.5, colour, edge);
      break;
    case 1:
      c.RoundRect(-2, 0.5, 12, 13, 0, colour, edge);
      break;
    case 2:
      c.RoundRect(-6.5, 0.5, 12, 13, 6.5, colour, edge);
      break;
    default:
      c.Circle(7, 7, 6.3, colour.ChangeLightness(160), colour.ChangeLightness(120));
      c.Text("0", 7, 7, 10, kGrey);
  }
  // The middle piece's outline must not show at its left and right ends, where it is tiled.
  if (part == 1) {
    c.RoundRect(0, 1.2, w, 11.6, 0, colour);
  }
  return c.Finish();
}

// Document toolbar pictures, 32 x 32.
wxImage ToolPicture(const wxString& base) {
  Canvas c(32, 32);
  // Each name tested here must match an entry of kTools in GetIcon_ToolBarIcon, without the ".png"
  // or "_disabled.png" ending.
  if (base == "icon_open") {
    c.Folder(3, 5, 26, 22, kYellow);
  } else if (base == "icon_save") {
    c.RoundRect(4, 4, 24, 24, 3, kBlue, kDarkBlue, 1.2);
    c.RoundRect(9, 4.5, 14, 9, 1, kWhite);
    c.RoundRect(8, 18, 16, 9.5, 1, kPaper.ChangeLightness(95));
  } else if (base == "icon_cut") {
    c.Line(10, 4, 21, 20, kGrey.ChangeLightness(70), 2.5);
    c.Line(22, 4, 11, 20, kGrey.ChangeLightness(70), 2.5);
    c.Circle(9, 24, 4.5, wxNullColour, kRed, 2.5);
    c.Circle(23, 24, 4.5, wxNullColour, kRed, 2.5);
  } else if (base == "icon_copy") {
    // Pictures that exist as scalable painters are returned directly at 32 pixels; they use a
    // canvas of their own, and c stays unused on these paths.
    return CopyIcon(32);
  } else if (base == "icon_paste") {
    return PasteIcon(32);
  } else if (base == "ov_add") {
    return GreenPlus(32);
  } else if (base == "ov_edit") {
    return Notepad(32);
  } else if (base == "ov_delete") {
    return RedX(32);
  } else if (base == "ov_nav_down") {
    return BlueArrow(false, 32, 32);
  } else if (base == "ov_nav_up") {
    return BlueArrow(true, 32, 32);
  } else if (base == "icon_run") {
    c.Circle(16, 16, 14, kGreen, kGreen.ChangeLightness(65), 1.2);
    c.Poly({{12, 9}, {24, 16}, {12, 23}}, kWhite);
  } else {
    // An invalid image marks an unknown name. A tool added to kTools therefore needs a branch
    // above, or its toolbar bitmap has nothing to be made from.
    return wxImage();
  }
  return c.Finish();
}

// Combines four flags into one 16 x 16 picture. The list style differs from the normal one by a
// smaller box and by a blue mark on white in place of a white mark on blue.
wxImage CheckBoxPicture(bool checked, bool unknown, bool disabled, bool list) {
  Canvas c(16, 16);
  const wxColour edge = disabled ? wxColour(190, 190, 190) : kGrey.ChangeLightness(80);
  // Disabled is tested first and wins over checked, so a disabled box gets the pale fill in both
  // styles.
  const wxColour fill = disabled ? wxColour(238, 238, 238) : checked && !list ? kBlue : kWhite;
  // The inset counts on both sides: 2.5 leaves a box of 11 x 11 for lists, 1.5 leaves 13 x 13.
  const double inset = list ? 2.5 : 1.5;
  c.RoundRect(inset, inset, 16 - 2 * inset, 16 - 2 * inset, 2.5, fill, checked && !list ? kDarkBlue : edge, 1.0);
  // The mark and the dash are independent tests, so setting checked and unknown together would
  // draw one over the other. The rows of kBoxes do not combine them.
  if (checked) c.CheckMark(4.5, 5, 7, 6, disabled ? wxColour(170, 170, 170) : list ? kBlue : kWhite, 2.0);
  if (unknown) c.Line(5, 8, 11, 8, disabled ? wxColour(170, 170, 170) : kGrey, 2.0);
  return c.Finish();
}

// Both icons show the ring and dot of the logo, with coordinates set by hand for 32 x 32 instead
// of through LogoMark. The document version puts a smaller mark on a page.
wxImage AppIcon(bool document) {
  Canvas c(32, 32);
  if (document) {
    c.Page(4, 1, 24, 30, kGrey);
    c.Circle(16, 18, 6, wxNullColour, kBlue, 2.4);
    c.Circle(20.5, 13.5, 2, kOrange);
  } else {
    c.RoundRect(1, 1, 30, 30, 7, kWhite, kBlue, 1.5);
    c.Circle(16, 16, 9, wxNullColour, kBlue, 3.5);
    c.Circle(22.5, 9.5, 3, kOrange);
  }
  return c.Finish();
}

}  // namespace

// State variants are made from the same drawing as the normal picture, so a change to the painter
// reaches them too. Most repeat the painter call; a few convert the kept normal bitmap back to an
// image, in which case asking for the variant first also draws and keeps the normal one.
OV_ART(GetGearsArrowButton_Standard, { return GearsArrow(); })
OV_ART(GetGearsArrowButton_Hover, { return Hover(GearsArrow()); })
OV_ART(GetGearsArrowButton_Clicked, { return Pressed(GearsArrow()); })
OV_ART(GetGearsArrowButton_Disabled, { return Disabled(GearsArrow()); })
OV_ART(GetIcon_BlueArrowUp, { return BlueArrow(true, 16, 16); })
OV_ART(GetIcon_BlueArrowDown, { return BlueArrow(false, 16, 16); })
OV_ART(GetIcon_GreenPlusNotRoundAddNormal, { return GreenPlus(); })
OV_ART(GetIcon_GreenPlusNotRoundAddDisabled, { return Disabled(GreenPlus()); })
OV_ART(GetIcon_NotePadNotRoundEditNormal, { return Notepad(); })
OV_ART(GetIcon_NotePadNotRoundEditDisabled, { return Disabled(Notepad()); })
OV_ART(GetIcon_NotePadNotRoundEditHover, { return Hover(Notepad()); })
OV_ART(GetIcon_RedXNotRoundDeleteNormal, { return RedX(); })
OV_ART(GetIcon_RedXNotRoundDeleteDisabled, { return Disabled(RedX()); })
OV_ART(GetIcon_RedXNotRoundDeleteHover, { return Hover(RedX()); })
OV_ART(GetIcon_CircleNumberButton_1, { return CircleNumber(1); })
OV_ART(GetIcon_CircleNumberButton_2, { return CircleNumber(2); })
OV_ART(GetIcon_CircleNumberButton_3, { return CircleNumber(3); })
OV_ART(GetIcon_CircleNumberButton_4, { return CircleNumber(4); })
OV_ART(GetIcon_CircleNumberButton_1_Hover, { return Hover(CircleNumber(1)); })
OV_ART(GetIcon_CircleNumberButton_2_Hover, { return Hover(CircleNumber(2)); })
OV_ART(GetIcon_CircleNumberButton_3_Hover, { return Hover(CircleNumber(3)); })
OV_ART(GetIcon_CircleNumberButton_4_Hover, { return Hover(CircleNumber(4)); })
OV_ART(GetIcon_CircleButton_OpenFile, { return CircleButton([](Canvas& c) { c.Folder(6, 6.5, 12, 10, kYellow); }); })
OV_ART(GetIcon_CircleButton_OpenFile_Hover, { return Hover(GetIcon_CircleButton_OpenFile().ConvertToImage()); })
OV_ART(GetIcon_CircleButton_QuestionLink, { return CircleButton([](Canvas& c) { c.Text("?", 12, 12, 15, kWhite); }); })
OV_ART(GetIcon_CircleButton_QuestionLink_Hover, { return Hover(GetIcon_CircleButton_QuestionLink().ConvertToImage()); })
OV_ART(GetIcon_YellowTriangleExclamationWarning, { return WarningIcon(20, 18); })
OV_ART(GetIcon_YellowTriangleExclamationWarningTiny, { return WarningIcon(12, 12); })
OV_ART(GetIcon_YellowTriangleExclamationWarningTiny_Blank, { return Canvas(12, 12).Finish(); })
OV_ART(LargeStimlistsIcon, { return StackOfLists(100, 89, false); })
OV_ART(LargeRulesIcon, {
  Canvas c(68, 50);
  c.Poly({{14, 6}, {26, 18}, {14, 30}, {2, 18}}, kYellow, kYellow.ChangeLightness(60), 1.2);
  c.Line(26, 18, 40, 18, kDark, 2);
  c.Poly({{40, 13}, {47, 18}, {40, 23}}, kDark);
  c.RoundRect(48, 9, 18, 18, 3, kGreen, kGreen.ChangeLightness(65), 1.2);
  c.Line(14, 30, 14, 40, kDark, 2);
  c.Line(14, 40, 40, 40, kDark, 2);
  c.Poly({{40, 35}, {47, 40}, {40, 45}}, kDark);
  c.RoundRect(48, 32, 18, 16, 3, kRed, kRed.ChangeLightness(65), 1.2);
  return c.Finish();
})
OV_ART(GetIcon_LoopingBig, { return Looping(80, 64, kBlue); })
OV_ART(GetIcon_AaGLoopingOn, { return Looping(18, 14, kBlue); })
OV_ART(GetIcon_AaGLoopingOff, { return Disabled(Looping(18, 14, kBlue)); })
OV_ART(GetIcon_RandomizeBig, { return Randomize(80, 64, kPurple); })
OV_ART(GetIcon_AaGRandomizeOn, { return Randomize(18, 14, kPurple); })
OV_ART(GetIcon_AaGRandomizeOff, { return Disabled(Randomize(18, 14, kPurple)); })
OV_ART(GetIcon_AaGTagsOn, { return TagPicture(20, 13, kOrange); })
OV_ART(GetIcon_AaGTagsOff, { return Disabled(TagPicture(20, 13, kOrange)); })
OV_ART(GetIcon_TransparentColorSquare, { return ColourSquare(); })
OV_ART(GetIcon_TransparentColorSquareSelected, { return Selected(ColourSquare()); })
OV_ART(GetIcon_MediumSizeTagImage, {
  Canvas c(100, 100);
  c.Tag(6, 28, 88, 44, kOrange);
  c.Text("TAG", 60, 50, 22, kWhite);
  return c.Finish();
})
OV_ART(GetIcon_FeedbackGraphic, {
  Canvas c(64, 64);
  c.RoundRect(4, 6, 56, 40, 10, wxColour(222, 236, 255), kBlue, 2);
  c.Poly({{16, 45}, {30, 45}, {14, 58}}, wxColour(222, 236, 255), kBlue, 2);
  c.CheckMark(20, 15, 24, 20, kGreen, 5);
  return c.Finish();
})
OV_ART(GetIcon_SmallArrowListMovementUp_Std, { return SmallMoveArrow(true); })
OV_ART(GetIcon_SmallArrowListMovementUp_Clicked, { return Pressed(SmallMoveArrow(true)); })
OV_ART(GetIcon_SmallArrowListMovementUp_Disabled, { return Disabled(SmallMoveArrow(true)); })
OV_ART(GetIcon_SmallArrowListMovementUp_Hover, { return Hover(SmallMoveArrow(true)); })
OV_ART(GetIcon_SmallArrowListMovementDown_Std, { return SmallMoveArrow(false); })
OV_ART(GetIcon_SmallArrowListMovementDown_Clicked, { return Pressed(SmallMoveArrow(false)); })
OV_ART(GetIcon_SmallArrowListMovementDown_Disabled, { return Disabled(SmallMoveArrow(false)); })
OV_ART(GetIcon_SmallArrowListMovementDown_Hover, { return Hover(SmallMoveArrow(false)); })
OV_ART(GetIconDigitalIO_SendPulse, { return DigitalIO(0); })
OV_ART(GetIconDigitalIO_SendPulseSelected, { return Selected(DigitalIO(0)); })
OV_ART(GetIconDigitalIO_RaiseLines, { return DigitalIO(1); })
OV_ART(GetIconDigitalIO_RaiseLinesSelected, { return Selected(DigitalIO(1)); })
OV_ART(GetIconDigitalIO_LowerLines, { return DigitalIO(2); })
OV_ART(GetIconDigitalIO_LowerLinesSelected, { return Selected(DigitalIO(2)); })
OV_ART(GetIconListAccess_CrossedNoShuffle, { return ListAccess(0, false); })
OV_ART(GetIconListAccess_CrossedWithShuffle, { return ListAccess(0, true); })
OV_ART(GetIconListAccess_PairedNoShuffle, { return ListAccess(1, false); })
OV_ART(GetIconListAccess_PairedWithShuffle, { return ListAccess(1, true); })
OV_ART(GetIconListAccess_UnpairedNoShuffle, { return ListAccess(2, false); })
OV_ART(GetIconListAccess_UnpairedWithShuffle, { return ListAccess(2, true); })
OV_ART(MediumStimlistsIcon_NoLists, { return StackOfLists(60, 54, true); })
OV_ART(MediumStimlistsIcon, { return StackOfLists(60, 54, false); })
OV_ART(GetSmallBlueArrowPointingLeftward, { return SideArrow(true, 16, 12); })
OV_ART(GetListboxSupportIcon_Delete_Basic, { return ListboxSquare([](Canvas& c) { c.Cross(5, 5, 9, 2.2, kRed); }); })
OV_ART(GetListboxSupportIcon_Delete_Hover, { return Hover(GetListboxSupportIcon_Delete_Basic().ConvertToImage()); })
OV_ART(GetListboxSupportIcon_Delete_Disabled,
       { return Disabled(GetListboxSupportIcon_Delete_Basic().ConvertToImage()); })
OV_ART(GetListboxSupportIcon_Edit_Basic, { return ListboxSquare([](Canvas& c) { c.Pencil(9, 1, 2, 8, 2.4); }); })
OV_ART(GetListboxSupportIcon_Edit_Disabled, { return Disabled(GetListboxSupportIcon_Edit_Basic().ConvertToImage()); })
OV_ART(GetListboxSupportIcon_Gears_Basic, { return SmallGearsWithArrow(); })
OV_ART(GetListboxSupportIcon_Gears_Disabled, { return Disabled(SmallGearsWithArrow()); })
OV_ART(GetListboxSupportIcon_New_NoDrop_Basic,
       { return ListboxSquare([](Canvas& c) { c.Plus(5, 5, 9, 2.6, kGreen); }); })
OV_ART(GetListboxSupportIcon_New_NoDrop_Disabled,
       { return Disabled(GetListboxSupportIcon_New_NoDrop_Basic().ConvertToImage()); })
OV_ART(GetListboxSupportIcon_New_DropDown_Basic, { return SmallNewWithArrow(); })
OV_ART(GetListboxSupportIcon_New_DropDown_Disabled, { return Disabled(SmallNewWithArrow()); })
OV_ART(GetIcon_MinusButton,
       { return SquareButton(kRed, 16, [](Canvas& c) { c.RoundRect(4, 7, 8, 2.2, 0.5, kWhite); }); })
OV_ART(GetIcon_RoughDraft_Standin_EditGears, {
  Canvas c(24, 20);
  c.Gear(9, 10, 8.5, kGrey);
  c.Pencil(23, 3, 13, 15, 2.6);
  return c.Finish();
})
OV_ART(GetIcon_TrialLvlColor, {
  Canvas c(32, 32);
  c.Circle(12, 12, 8.5, wxColour(230, 60, 60, 210));
  c.Circle(20, 12, 8.5, wxColour(60, 180, 80, 210));
  c.Circle(16, 19.5, 8.5, wxColour(60, 110, 230, 210));
  return c.Finish();
})
OV_ART(GetIcon_TrialLvlLocation, {
  Canvas c(32, 32);
  c.Circle(16, 16, 12, wxNullColour, kRed, 2.2);
  c.Circle(16, 16, 6, wxNullColour, kRed, 2.2);
  c.Line(16, 1, 16, 31, kDark, 1.4);
  c.Line(1, 16, 31, 16, kDark, 1.4);
  return c.Finish();
})
OV_ART(GetIcon_TrialLvlTimeLimit, {
  Canvas c(32, 32);
  c.RoundRect(13, 1, 6, 4, 1, kDark);
  c.Circle(16, 18, 12, kWhite, kDark, 2.2);
  c.Line(16, 18, 16, 10, kRed, 2);
  c.Line(16, 18, 21, 21, kDark, 2);
  return c.Finish();
})
OV_ART(GetLeftwardBlueArrow, { return SideArrow(true, 13, 14); })
OV_ART(GetRightwardBlueArrow, { return SideArrow(false, 13, 14); })
OV_ART(GetListboxSupportIcon_MoveDownBasic, { return BlueArrow(false, 10, 10); })
OV_ART(GetListboxSupportIcon_MoveDownDisabled, { return Disabled(BlueArrow(false, 10, 10)); })
OV_ART(GetListboxSupportIcon_MoveUpBasic, { return BlueArrow(true, 10, 10); })
OV_ART(GetListboxSupportIcon_MoveUpDisabled, { return Disabled(BlueArrow(true, 10, 10)); })
OV_ART(GetListboxSupportIcon_FileIcon, { return FileIcon(false); })
OV_ART(GetListboxSupportIcon_DuplicateFileIcon, { return FileIcon(true); })
OV_ART(GetIcon_ToolCopy, { return CopyIcon(16); })
OV_ART(GetIcon_ToolCopyDisabled, { return Disabled(CopyIcon(16)); })
OV_ART(GetIcon_ToolPaste, { return PasteIcon(16); })
OV_ART(GetIcon_ToolPasteDisabled, { return Disabled(PasteIcon(16)); })
OV_ART(GetInputIcon_KeyboardSingleKey, {
  Canvas c(48, 48);
  c.RoundRect(4, 6, 40, 38, 7, wxColour(90, 94, 102), kDark, 1.5);
  c.RoundRect(8, 8, 32, 28, 5, wxColour(236, 238, 242), wxColour(200, 204, 210), 1);
  c.Text("A", 24, 21, 18, kDark);
  return c.Finish();
})
OV_ART(GetInputIcon_StandardMouse, {
  Canvas c(48, 48);
  c.RoundRect(12, 4, 24, 40, 12, wxColour(236, 238, 242), kDark, 1.8);
  c.Line(24, 5, 24, 18, kDark, 1.4);
  c.Line(13, 18, 35, 18, kDark, 1.4);
  c.RoundRect(22.5, 9, 3, 6, 1.5, kGrey);
  return c.Finish();
})
OV_ART(GetAboutPopupBigImage, {
  Canvas c(313, 384);
  c.gc().SetBrush(c.gc().CreateLinearGradientBrush(0, 0, 0, 384, wxColour(236, 243, 255), wxColour(176, 202, 242)));
  c.gc().SetPen(wxNullGraphicsPen);
  c.gc().DrawRectangle(0, 0, 313, 384);
  LogoMark(c, 156, 150, 70);
  c.Text("Orvane 5", 156, 290, 40, kDarkBlue);
  c.Text("Experiments in psychology", 156, 330, 16, kDark, false);
  return c.Finish();
})
OV_ART(GetOV5AboutLogo, { return Logo(126, 32); })
OV_ART(GetOrvaneLogoForExpFrameInfoPanel, { return Logo(126, 32); })
OV_ART(GetIcon_AaGChildrenLeft, { return Badge(0, kBlue.ChangeLightness(150)); })
OV_ART(GetIcon_AaGChildrenMid, { return Badge(1, kBlue.ChangeLightness(150)); })
OV_ART(GetIcon_AaGChildrenRight, { return Badge(2, kBlue.ChangeLightness(150)); })
OV_ART(GetIcon_AaGChildrenZero, { return Badge(3, kBlue); })
OV_ART(GetIcon_AaGRulesLeft, { return Badge(0, kGreen.ChangeLightness(160)); })
OV_ART(GetIcon_AaGRulesMid, { return Badge(1, kGreen.ChangeLightness(160)); })
OV_ART(GetIcon_AaGRulesRight, { return Badge(2, kGreen.ChangeLightness(160)); })
OV_ART(GetIcon_AaGRulesZero, { return Badge(3, kGreen); })

const wxBitmap& TavrelImagesArtworkEtc::GetIcon_ToolBarIcon(const wxString& name) {
  // Keyed by the full file name, so the normal and disabled pictures of a tool are separate
  // entries. The bitmaps are kept for the life of the process like those of Keep. The map takes no
  // lock, so calls belong on the GUI thread, as is usual for wxBitmap.
  static std::map<wxString, const wxBitmap*> drawn;
  auto it = drawn.find(name);
  if (it != drawn.end()) return *it->second;
  static const char* const kTools[] = {"icon_open", "icon_save", "icon_cut",    "icon_copy", "icon_paste", "ov_add",
                                       "ov_edit",   "ov_delete", "ov_nav_down", "ov_nav_up", "icon_run"};
  // Tries both endings for each tool. "icon_cut_disabled.png" fails against "icon_cut.png", then
  // matches the second form, and the picture drawn for "icon_cut" goes through Disabled before it
  // is stored. Comparing the whole name keeps similar names from matching by accident.
  for (const char* tool : kTools) {
    const wxString base(tool);
    if (name == base + ".png") return *(drawn[name] = new wxBitmap(ToolPicture(base)));
    if (name == base + "_disabled.png") return *(drawn[name] = new wxBitmap(Disabled(ToolPicture(base))));
  }
  // Unknown names are not entered in the map, so repeated wrong requests do not make it grow.
  return wxNullBitmap;
}

// Looks for the names it draws itself first, then asks the general table. Nothing is cached at
// this level: check boxes and program icons are painted again on each call, and the caller gets an
// image of its own.
wxImage TavrelImagesArtworkEtc::GetLayoutImage(const wxString& fileName) {
  struct Box {
    const char* name;
    bool checked, unknown, disabled, list;
  };
  // The comparison is case-sensitive, so the capital ".PNG" in one of these names is part of the
  // key and must stay as the layouts spell it.
  static const Box kBoxes[] = {
      {"chk_disabled.png", false, false, true, false},        {"chk_checked.png", true, false, false, false},
      {"chk_unchecked.png", false, false, false, false},      {"chk_unknown.png", false, true, false, false},
      {"chk_disabled_checked.PNG", true, false, true, false}, {"chk_disabled_list.png", false, false, true, true},
      {"chk_checked_list.png", true, false, false, true},     {"chk_unchecked_list.png", false, false, false, true},
      {"chk_unknown_list.png", false, true, false, true},
  };
  // An untouched canvas of the same 16 x 16 size as the check boxes, so that an empty place lines
  // up with them.
  if (fileName == "chk_empty.png") return Canvas(16, 16).Finish();
  for (const Box& b : kBoxes)
    if (fileName == b.name) return CheckBoxPicture(b.checked, b.unknown, b.disabled, b.list);
  if (fileName == "icon_app.ico") return AppIcon(false);
  if (fileName == "icon_document.ico") return AppIcon(true);
  const wxBitmap bmp = Orvane::GetBitmapRsrc(fileName);
  // A null bitmap cannot be converted, so it is checked first; an unknown file name reaches the
  // caller as an invalid image.
  return bmp.IsOk() ? bmp.ConvertToImage() : wxImage();
}

// Calls the listed getters and keeps going after a failure, so one run logs the name of each
// picture that failed. As a side effect the listed pictures are all drawn and kept from then on.
bool TavrelImagesArtworkEtc::TestAllImages() {
  bool allGood = true;
#define OV_ARTWORK_TEST(name)                                         \
  if (!name().IsOk()) {                                               \
    wxLogError("The built-in picture %s could not be drawn.", #name); \
    allGood = false;                                                  \
  }
  // The list macro applies the test to each getter it names. A getter missing from that list is
  // not checked, and the functions that take a file name cannot be part of it because the test
  // calls name() without arguments.
  OV_ARTWORK_GETTERS(OV_ARTWORK_TEST)
#undef OV_ARTWORK_TEST
  return allGood;
}

}  // namespace Tavrel
