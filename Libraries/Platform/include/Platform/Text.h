#pragma once
// Text lines with typographic metrics over Pango, drawn upright into y-up Contexts at a
// baseline. Sizes are in device units: a 12-point font is 12 pixels high, as on the
// display model the presenters were written for.

#include "Platform/Graphics.h"

#include <memory>
#include <string>

typedef struct _PangoFontDescription PangoFontDescription;
typedef struct _PangoLayout PangoLayout;

namespace Tavrel {
namespace Gfx {

class Font {
 public:
  Font(const std::string& face, double pointSize, bool bold = false, bool italic = false);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  double Ascent() const { return m_ascent; }
  double Descent() const { return m_descent; }
  double Leading() const { return m_leading; }
  double PointSize() const { return m_size; }
  PangoFontDescription* Native() const { return m_desc; }

 private:
  PangoFontDescription* m_desc = nullptr;
  double m_size = 0;
  double m_ascent = 0, m_descent = 0, m_leading = 0;
};

class TextLine {
 public:
  TextLine(const std::string& utf8, const Font& font, const Color& color = Color{0, 0, 0, 1});
  ~TextLine();
  TextLine(const TextLine&) = delete;
  TextLine& operator=(const TextLine&) = delete;

  // Advance width of the line; ascent, descent and leading of its font when asked.
  double TypographicBounds(double* ascent = nullptr, double* descent = nullptr, double* leading = nullptr) const;
  // Draws with the baseline's left end at (x, y) of ctx's current user space (y upwards).
  void Draw(Context& ctx, double x, double y) const;

 private:
  const Font& m_font;
  Color m_color;
  PangoLayout* m_layout = nullptr;
};

}  // namespace Gfx
}  // namespace Tavrel
