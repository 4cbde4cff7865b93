#pragma once
// Drawing contexts with a bottom-left origin and y growing upwards, over Cairo. Every
// coordinate handed to a Context is in that model; the conversion to Cairo's top-left device
// space happens inside.

#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

namespace Tavrel {
namespace Gfx {

struct Color {
  double r = 0, g = 0, b = 0, a = 1;
  // From 0..255 channels, as toolkit colours hold them.
  static Color FromBytes(unsigned char r, unsigned char g, unsigned char b, unsigned char a = 255) {
    return Color{r / 255.0, g / 255.0, b / 255.0, a / 255.0};
  }
  bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

struct Rect {
  double x = 0, y = 0, width = 0, height = 0;
  bool IsEmpty() const { return !(width > 0 && height > 0); }
};

// 8-bit channels of one pixel, as stored; for read-back.
struct Pixel {
  unsigned char r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Pixel& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

enum class Interpolation { None, High };

class Layer;

// An immutable picture (decoded file or snapshot of a context). Cheap to copy: shares pixels.
class Image {
 public:
  Image() = default;
  // Decodes a picture file (every format gdk-pixbuf knows). On failure the image is empty and
  // error holds the decoder's own text, or why the picture was refused before decoding (see
  // PictureRefusal).
  static Image LoadFromFile(const std::string& path, std::string& error);
  static Image FromSurface(cairo_surface_t* s);  // takes a reference

  bool IsValid() const { return m_surface != nullptr; }
  // Every pixel opaque (a picture without an alpha channel): it covers what lies below.
  bool IsOpaque() const;
  int Width() const;
  int Height() const;
  cairo_surface_t* Native() const { return m_surface.get(); }

 private:
  std::shared_ptr<cairo_surface_t> m_surface;
};

// The most bytes one decoded picture may take as 4-byte pixels: a decode (the decoder's pixels,
// an upright copy and the drawn form) stays under a gigabyte.
constexpr unsigned long long kPictureBudgetBytes = 256ull << 20;
// Why the picture file is refused before it is decoded, or empty text: its header claims more
// pixels than the budget holds, or it is a JPEG cut short (the decoder would fill the rest with
// grey and call it whole). A file that is no picture is left to the decoder to say so.
std::string PictureRefusal(const std::string& path);

class Context {
 public:
  // A context over a surface of its own (a bitmap context). Returns null when Cairo cannot
  // allocate it. Without alpha the pixels are opaque (alpha ignored).
  static std::unique_ptr<Context> CreateBitmap(int width, int height, bool alpha);
  // Borrows a Cairo context whose origin is top-left (a widget while it paints). The result
  // keeps that origin, as a flipped view does: callers flip it themselves when they want to.
  static std::unique_ptr<Context> WrapTopLeft(cairo_t* cr, int width, int height);

  virtual ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  bool HasAlpha() const { return m_alpha; }

  void SaveGState();
  void RestoreGState();
  void TranslateCTM(double dx, double dy);
  void ScaleCTM(double sx, double sy);
  void ClipToRect(const Rect& r);

  void SetFillColor(const Color& c) { m_fill = c; }
  void SetStrokeColor(const Color& c) { m_stroke = c; }
  void SetLineWidth(double w);
  void SetShouldAntialias(bool on);
  void SetInterpolationQuality(Interpolation q);
  Color FillColor() const { return m_fill; }
  Color StrokeColor() const { return m_stroke; }

  void FillRect(const Rect& r);
  void StrokeRect(const Rect& r);
  void ClearRect(const Rect& r);  // to fully transparent
  void StrokeLine(double x0, double y0, double x1, double y1);
  void BeginPath();
  void MoveTo(double x, double y);
  void AddLineTo(double x, double y);
  void StrokePath();

  // Draws a picture upright, scaled into r.
  void DrawImage(const Rect& r, const Image& image);
  void DrawLayer(const Rect& r, const Layer& layer);

  // Pushes pending drawing to the surface; a window context also shows it (WindowSurface).
  virtual void Flush();
  // Makes pending drawing visible to readers of the surface without presenting.
  void Synchronize();

  // Copy of the current pixels.
  Image CreateImageSnapshot() const;
  // Pixel at (x, y) in this context's bottom-left device coordinates; transparent when outside.
  Pixel PixelAt(int x, int y) const;

  cairo_t* Native() const { return m_cr; }
  cairo_surface_t* NativeSurface() const;
  // True when device space has a top-left origin (a wrapped widget context).
  bool IsTopLeft() const { return m_topLeft; }

 protected:
  Context(cairo_t* cr, int width, int height, bool alpha, bool topLeft, bool owned);
  void Rebind(cairo_t* cr, int width, int height);
  void ApplyBaseTransform();

 private:
  void SetSource(const Color& c);
  struct State {
    Color fill, stroke;
    Interpolation interp;
  };
  cairo_t* m_cr = nullptr;
  int m_width = 0, m_height = 0;
  bool m_alpha = false;
  bool m_topLeft = false;
  bool m_owned = false;
  Color m_fill{0, 0, 0, 1};
  Color m_stroke{0, 0, 0, 1};
  Interpolation m_interp = Interpolation::High;
  std::vector<State> m_stack;
};

// An offscreen drawing surface made for a reference context (same pixel kind); drawn into
// through its own context and copied elsewhere with Context::DrawLayer.
class Layer {
 public:
  // Null when the surface cannot be allocated. Sizes below 1 become 1.
  static std::unique_ptr<Layer> Create(int width, int height, bool alpha);
  ~Layer();
  Context& GetContext() { return *m_ctx; }
  const Context& GetContext() const { return *m_ctx; }
  int Width() const { return m_ctx->Width(); }
  int Height() const { return m_ctx->Height(); }
  cairo_surface_t* Native() const { return m_ctx->NativeSurface(); }

 private:
  explicit Layer(std::unique_ptr<Context> ctx) : m_ctx(std::move(ctx)) {}
  std::unique_ptr<Context> m_ctx;
};

}  // namespace Gfx
}  // namespace Tavrel
