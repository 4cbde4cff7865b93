// make-icons OUTDIR: draws the editor's icon and the experiment-file icon into the hicolor
// theme layout (OUTDIR/hicolor/<n>x<n>/{apps,mimetypes}/) at the sizes desktops ask for. The
// drawing is the editor's own 32-unit window icon, scaled, so every size stays sharp.
#include <cairo.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string>
#include <sys/stat.h>

namespace {

struct Rgb {
  double r, g, b;
};
// Cairo takes channels from 0 to 1. The divisor has to be a double: 47 / 255 in integers would be
// 0.
const Rgb kBlue{47 / 255.0, 111 / 255.0, 214 / 255.0};
const Rgb kOrange{236 / 255.0, 128 / 255.0, 36 / 255.0};
const Rgb kGrey{120 / 255.0, 126 / 255.0, 136 / 255.0};
const Rgb kWhite{1, 1, 1};

void Set(cairo_t* cr, const Rgb& c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

// Adds four quarter arcs, clockwise from the top right; cairo joins each arc to the one before
// with a straight line, which gives the sides. The new sub-path keeps a line from being drawn from
// an earlier current point. `r` must not exceed half the shorter side.
void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// The stroke is centred on `r`: radius 9 with width 3.5 covers 7.25 to 10.75.
void Ring(cairo_t* cr, double cx, double cy, double r, double width) {
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  Set(cr, kBlue);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

void Dot(cairo_t* cr, double cx, double cy, double r) {
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  Set(cr, kOrange);
  cairo_fill(cr);
}

// The current path filled white and outlined.
void WhiteShape(cairo_t* cr, const Rgb& outline, double width) {
  // The path must survive the fill, because the stroke needs it again.
  Set(cr, kWhite);
  cairo_fill_preserve(cr);
  Set(cr, outline);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

void DrawApp(cairo_t* cr) {
  // The outline reaches 0.75 beyond the rectangle, so it spans 0.25 to 31.75 and stays inside the
  // 32 units.
  RoundRect(cr, 1, 1, 30, 30, 7);
  WhiteShape(cr, kBlue, 1.5);
  Ring(cr, 16, 16, 9, 3.5);
  // Drawn after the ring to lie on top of it; its centre is about 9.2 units from the ring's, at
  // the upper right.
  Dot(cr, 22.5, 9.5, 3);
}

void DrawDocument(cairo_t* cr) {
  // A page with a folded corner.
  cairo_move_to(cr, 4, 1);
  cairo_line_to(cr, 21, 1);
  cairo_line_to(cr, 28, 8);
  cairo_line_to(cr, 28, 31);
  cairo_line_to(cr, 4, 31);
  cairo_close_path(cr);
  WhiteShape(cr, kGrey, 1);
  Ring(cr, 16, 18, 6, 2.4);
  Dot(cr, 20.5, 13.5, 2);
}

// Creates each parent in turn: "a/b" makes "a", then "a/b". Starting at 1 skips a leading slash,
// and folders that already exist are accepted, so a repeated run works.
bool MakeDirs(const std::string& path) {
  for (size_t i = 1; i <= path.size(); ++i)
    if (i == path.size() || path[i] == '/')
      if (mkdir(path.substr(0, i).c_str(), 0755) != 0 && errno != EEXIST) return false;
  return true;
}

bool Write(const std::string& dir, const std::string& name, int size, void (*draw)(cairo_t*)) {
  if (!MakeDirs(dir)) {
    std::fprintf(stderr, "make-icons: cannot create %s\n", dir.c_str());
    return false;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  // Maps the 32-unit drawing to the pixel size, line widths included; at 48 pixels one unit is 1.5
  // pixels.
  cairo_scale(cr, size / 32.0, size / 32.0);
  draw(cr);
  cairo_destroy(cr);
  const std::string path = dir + "/" + name;
  const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  if (!ok) std::fprintf(stderr, "make-icons: cannot write %s\n", path.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-icons OUTDIR\n");
    return 2;
  }
  bool ok = true;
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    const std::string base = std::string(argv[1]) + "/hicolor/" + std::to_string(size) + "x" + std::to_string(size);
    // The call stands before `&& ok`, so the remaining icons are still written after a failure.
    ok = Write(base + "/apps", "orvane5.png", size, DrawApp) && ok;
    ok = Write(base + "/mimetypes", "application-x-orvane5-experiment.png", size, DrawDocument) && ok;
  }
  return ok ? 0 : 1;
}
