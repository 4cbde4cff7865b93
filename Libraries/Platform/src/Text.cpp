/*
 * Measures and draws single lines of text with Pango on cairo. A Font builds a font description
 * and reads its metrics once; a TextLine builds a layout from that description, takes its width
 * from the layout and its heights from the Font, and draws itself at a baseline point. Both use
 * the one context made on first use, so measured and drawn text share the same resolution and font
 * options.
 */
#include "Platform/Text.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <mutex>

namespace Tavrel {
namespace Gfx {

namespace {
// One Pango context for measuring and layout, at 72 units per inch so points equal pixels;
// Pango contexts are not thread-safe, and text is laid out on the GUI thread only.
PangoContext* SharedContext() {
  static PangoContext* ctx = [] {
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoContext* c = pango_font_map_create_context(map);
    pango_cairo_context_set_resolution(c, 72.0);
    cairo_font_options_t* opts = cairo_font_options_create();
    // Unhinted metrics keep fractional advances, so widths are not rounded to whole pixels glyph
    // by glyph.
    cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(c, opts);
    cairo_font_options_destroy(opts);
    return c;
  }();
  return ctx;
}
}  // namespace

Font::Font(const std::string& face, double pointSize, bool bold, bool italic) : m_size(pointSize) {
  m_desc = pango_font_description_new();
  pango_font_description_set_family(m_desc, face.empty() ? "Sans" : face.c_str());
  // Pango counts 1024 units to the pixel, so size 12 becomes 12288; sizes below 1 are raised to 1
  // here, while m_size keeps the value given.
  pango_font_description_set_absolute_size(m_desc, std::max(1.0, pointSize) * PANGO_SCALE);
  if (bold) pango_font_description_set_weight(m_desc, PANGO_WEIGHT_BOLD);
  if (italic) pango_font_description_set_style(m_desc, PANGO_STYLE_ITALIC);
  PangoFontMetrics* m = pango_context_get_metrics(SharedContext(), m_desc, nullptr);
  m_ascent = pango_font_metrics_get_ascent(m) / double(PANGO_SCALE);
  m_descent = pango_font_metrics_get_descent(m) / double(PANGO_SCALE);
  const double height = pango_font_metrics_get_height(m) / double(PANGO_SCALE);
  // The line gap is what the line height leaves over: height 15, ascent 11 and descent 3 give 1. A
  // font reporting a smaller height gives 0.
  m_leading = std::max(0.0, height - m_ascent - m_descent);
  pango_font_metrics_unref(m);
}

Font::~Font() { pango_font_description_free(m_desc); }

TextLine::TextLine(const std::string& utf8, const Font& font, const Color& color) : m_font(font), m_color(color) {
  m_layout = pango_layout_new(SharedContext());
  pango_layout_set_font_description(m_layout, font.Native());
  pango_layout_set_single_paragraph_mode(m_layout, TRUE);
  pango_layout_set_text(m_layout, utf8.c_str(), -1);
}

TextLine::~TextLine() { g_object_unref(m_layout); }

double TextLine::TypographicBounds(double* ascent, double* descent, double* leading) const {
  if (ascent) *ascent = m_font.Ascent();
  if (descent) *descent = m_font.Descent();
  if (leading) *leading = m_font.Leading();
  PangoRectangle logical;
  pango_layout_get_extents(m_layout, nullptr, &logical);
  // The logical width counts trailing spaces, which the ink extents would leave out.
  return logical.width / double(PANGO_SCALE);
}

void TextLine::Draw(Context& ctx, double x, double y) const {
  cairo_t* cr = ctx.Native();
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.yy < 0) cairo_scale(cr, 1, -1);  // glyphs stay upright in y-up space
  cairo_set_source_rgba(cr, m_color.r, m_color.g, m_color.b, m_color.a);
  // Showing a layout line puts its baseline at the current point, so y is the baseline and not the
  // top of the text.
  PangoLayoutLine* line = pango_layout_get_line_readonly(m_layout, 0);
  cairo_move_to(cr, 0, 0);
  if (line) pango_cairo_show_layout_line(cr, line);
  cairo_restore(cr);
}

}  // namespace Gfx
}  // namespace Tavrel
