// Drawing, pictures, text metrics and the frame clock of the graphics layer, offscreen.
#include "Platform/Display.h"
#include "Platform/Graphics.h"
#include "Platform/ServerTime.h"
#include "Platform/Text.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace Tavrel::Gfx;

namespace {
const Pixel kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255};

std::string TempPath(const std::string& name) { return std::string(testing::TempDir()) + "/" + name; }

// A 16 x 16 picture whose top half is red and bottom half blue.
std::string WritePicture(const char* type, const char* ext) {
  GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 16, 16);
  guchar* px = gdk_pixbuf_get_pixels(pb);
  const int stride = gdk_pixbuf_get_rowstride(pb);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      guchar* p = px + y * stride + x * 3;
      p[0] = y < 8 ? 255 : 0, p[1] = 0, p[2] = y < 8 ? 0 : 255;
    }
  const std::string path = TempPath(std::string("pic.") + ext);
  GError* err = nullptr;
  const bool ok = std::string(type) == "jpeg" ? gdk_pixbuf_save(pb, path.c_str(), type, &err, "quality", "100", nullptr)
                                              : gdk_pixbuf_save(pb, path.c_str(), type, &err, nullptr);
  EXPECT_TRUE(ok) << (err ? err->message : "");
  g_object_unref(pb);
  return path;
}

bool Near(const Pixel& a, const Pixel& b, int tol = 40) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}
}  // namespace

TEST(Context, BottomLeftOriginAndStateStack) {
  auto ctx = Context::CreateBitmap(10, 10, false);
  ASSERT_TRUE(ctx);
  ctx->SetFillColor(Color{1, 1, 1, 1});
  ctx->FillRect(Rect{0, 0, 10, 10});
  ctx->SaveGState();
  ctx->SetFillColor(Color{1, 0, 0, 1});
  ctx->ClipToRect(Rect{0, 0, 2, 2});
  ctx->FillRect(Rect{0, 0, 10, 10});  // only the clipped bottom-left corner is painted
  ctx->RestoreGState();
  ctx->FillRect(Rect{9, 9, 1, 1});  // restored fill colour is white again
  EXPECT_EQ(ctx->PixelAt(0, 0), kRed);
  EXPECT_EQ(ctx->PixelAt(1, 1), kRed);
  EXPECT_EQ(ctx->PixelAt(2, 2), kWhite);
  EXPECT_EQ(ctx->PixelAt(9, 9), kWhite);
  ctx->RestoreGState();  // unbalanced restore keeps the base transform
  ctx->SetFillColor(Color{0, 0, 1, 1});
  ctx->FillRect(Rect{0, 9, 1, 1});
  EXPECT_EQ(ctx->PixelAt(0, 9), kBlue);
}

TEST(Context, ClearMakesTransparentOnlyWithAlpha) {
  auto ctx = Context::CreateBitmap(4, 4, true);
  ctx->SetFillColor(Color{1, 0, 0, 1});
  ctx->FillRect(Rect{0, 0, 4, 4});
  ctx->ClearRect(Rect{0, 0, 2, 4});
  EXPECT_EQ(ctx->PixelAt(0, 0).a, 0);
  EXPECT_EQ(ctx->PixelAt(3, 0), kRed);
  EXPECT_FALSE(Context::CreateBitmap(0, 5, false));
}

TEST(Context, FlippedWidgetContextDrawsUpright) {
  // A top-left context flipped by its user, as a widget's paint context is.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 16, 32);
  cairo_t* cr = cairo_create(s);
  auto ctx = Context::WrapTopLeft(cr, 16, 32);
  std::string err;
  Image pic = Image::LoadFromFile(WritePicture("png", "png"), err);
  ASSERT_TRUE(pic.IsValid()) << err;
  ctx->SetInterpolationQuality(Interpolation::None);
  ctx->DrawImage(Rect{0, 0, 16, 16}, pic);  // unflipped: top-left space, picture upright
  EXPECT_EQ(ctx->PixelAt(0, 0), kRed);      // top-left context: row 0 is the top
  EXPECT_EQ(ctx->PixelAt(0, 15), kBlue);
  ctx->TranslateCTM(0, 32);
  ctx->ScaleCTM(1, -1);
  ctx->DrawImage(Rect{0, 0, 16, 16}, pic);  // flipped (y-up): lower half of the context
  EXPECT_EQ(ctx->PixelAt(0, 16), kRed);
  EXPECT_EQ(ctx->PixelAt(0, 31), kBlue);
  ctx.reset();
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}

struct Format {
  const char* type;
  const char* ext;
};

class PictureFormats : public testing::TestWithParam<Format> {};

TEST_P(PictureFormats, LoadsUprightIntoBottomLeftRect) {
  std::string err;
  Image pic = Image::LoadFromFile(WritePicture(GetParam().type, GetParam().ext), err);
  ASSERT_TRUE(pic.IsValid()) << err;
  EXPECT_EQ(pic.Width(), 16);
  EXPECT_EQ(pic.Height(), 16);
  auto ctx = Context::CreateBitmap(24, 24, false);
  ctx->SetInterpolationQuality(Interpolation::None);
  ctx->DrawImage(Rect{2, 2, 16, 16}, pic);  // y 2..9 blue (picture bottom), 10..17 red
  EXPECT_TRUE(Near(ctx->PixelAt(4, 15), kRed));
  EXPECT_TRUE(Near(ctx->PixelAt(12, 4), kBlue));
  EXPECT_EQ(ctx->PixelAt(1, 4), kBlack);  // outside the target rectangle nothing changed
  EXPECT_EQ(ctx->PixelAt(4, 18), kBlack);
}

INSTANTIATE_TEST_SUITE_P(Files, PictureFormats,
                         testing::Values(Format{"png", "png"}, Format{"jpeg", "jpg"}, Format{"bmp", "bmp"}));

TEST(Image, BadFilesKeepTheDecoderText) {
  std::string err;
  EXPECT_FALSE(Image::LoadFromFile(TempPath("no-such-picture.png"), err).IsValid());
  EXPECT_NE(err.find("no-such-picture.png"), std::string::npos) << err;

  const std::string junk = TempPath("junk.png");
  std::ofstream(junk) << "this is not a picture";
  EXPECT_FALSE(Image::LoadFromFile(junk, err).IsValid());
  EXPECT_FALSE(err.empty());

  // A PNG cut short in its data: decoders must fail, not hand out half a picture silently.
  const std::string good = WritePicture("png", "png");
  std::ifstream in(good, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string cut = TempPath("cut.png");
  std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  EXPECT_FALSE(Image::LoadFromFile(cut, err).IsValid());
  EXPECT_FALSE(err.empty());

  // The JPEG decoder takes a file cut short for a whole one, grey where data are missing.
  std::ifstream jpegIn(WritePicture("jpeg", "jpg"), std::ios::binary);
  const std::string jpeg((std::istreambuf_iterator<char>(jpegIn)), std::istreambuf_iterator<char>());
  for (const size_t kept : {jpeg.size() - 2, jpeg.size() * 3 / 4}) {
    const std::string cutJpeg = TempPath("cut.jpg");
    std::ofstream(cutJpeg, std::ios::binary) << jpeg.substr(0, kept);
    EXPECT_FALSE(Image::LoadFromFile(cutJpeg, err).IsValid()) << kept << " of " << jpeg.size() << " bytes";
    EXPECT_NE(err.find("cut short"), std::string::npos) << err;
  }
  std::ofstream(TempPath("whole.jpg"), std::ios::binary) << jpeg << "appended by a camera";
  EXPECT_TRUE(Image::LoadFromFile(TempPath("whole.jpg"), err).IsValid()) << err;
}

TEST(Layer, DrawsUprightAndClampsSize) {
  auto layer = Layer::Create(0, 2, false);
  ASSERT_TRUE(layer);
  EXPECT_EQ(layer->Width(), 1);
  auto l2 = Layer::Create(2, 2, false);
  l2->GetContext().SetFillColor(Color{1, 0, 0, 1});
  l2->GetContext().FillRect(Rect{0, 1, 2, 1});  // top half red in the layer's own y-up space
  auto ctx = Context::CreateBitmap(4, 4, false);
  ctx->SetInterpolationQuality(Interpolation::None);
  ctx->DrawLayer(Rect{0, 0, 4, 4}, *l2);
  EXPECT_EQ(ctx->PixelAt(0, 3), kRed);
  EXPECT_EQ(ctx->PixelAt(0, 0), kBlack);
}

TEST(Text, MetricsAndBaseline) {
  Font font("DejaVu Sans", 40);
  EXPECT_GT(font.Ascent(), 20);
  EXPECT_GT(font.Descent(), 3);
  EXPECT_GE(font.Leading(), 0);
  TextLine empty("", font);
  EXPECT_EQ(empty.TypographicBounds(), 0);
  TextLine wide("MMMM", font), narrow("M", font);
  EXPECT_NEAR(wide.TypographicBounds(), 4 * narrow.TypographicBounds(), 2);

  auto ctx = Context::CreateBitmap(200, 100, false);
  ctx->SetFillColor(Color{1, 1, 1, 1});
  ctx->FillRect(Rect{0, 0, 200, 100});
  TextLine line("H", font, Color{0, 0, 0, 1});
  line.Draw(*ctx, 10, 30);  // baseline at y 30
  int lowest = 100, highest = -1;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x)
      if (ctx->PixelAt(x, y).r < 128) {
        lowest = std::min(lowest, y);
        highest = std::max(highest, y);
      }
  // "H" sits on the baseline and rises upwards: upright, not mirrored below it.
  EXPECT_NEAR(lowest, 30, 1);
  EXPECT_GT(highest, 50);
  EXPECT_LT(highest, 30 + font.Ascent() + 1);
}

TEST(FrameClock, BeamPositionWrapsAtEveryBoundary) {
  struct Case {
    double t;
    uint32_t beam;
  } cases[] = {{0.0, 0}, {0.005, 50}, {0.0099, 99}, {0.010, 0}, {0.025, 50}, {-0.005, 50}};
  for (const Case& c : cases) EXPECT_EQ(BeamPositionAt(c.t, 0, 0.010, 100), c.beam) << c.t;
  EXPECT_EQ(BeamPositionAt(1, 0, 0, 100), 0u);
  EXPECT_EQ(BeamPositionAt(1, 0, 0.01, 0), 0u);
}

TEST(FrameClock, WithoutDisplayUsesTheNominalRate) {
  // No GDK display opened in this process.
  EXPECT_DOUBLE_EQ(MainDisplayRefreshRate(), kNominalRefreshRate);
  FramePhase f = MainDisplayFramePhase();
  EXPECT_NEAR(f.period, 1 / kNominalRefreshRate, 1e-9);
  EXPECT_GE(f.sinceBoundary, 0);
  EXPECT_LT(f.sinceBoundary, f.period);
}

TEST(ServerTime, SeenTimeIsKeptWithinTheStampedMillisecond) {
  const double wrap = 4294967296.0;  // the server's 32-bit milliseconds wrap here
  struct Case {
    double seen;
    uint32_t stamp;
    double span, expected;
  } cases[] = {
      {1000.25, 1000, 1, 1000.25},               // seen early in the stamped millisecond
      {1000.75, 1000, 1, 1000.75},               // seen late in it
      {1001.30, 1000, 1, 1001.0},                // read promptly just after it: its end, not its middle
      {1002.00, 1000, 1, 1001.0},                // still a prompt read
      {1002.01, 1000, 1, 1000.5},                // held up: its middle
      {1003.70, 1000, 1, 1000.5},                // seen much later: still its middle
      {1002.60, 1000, 2, 1002.0},                // a coarse server clock widens the interval
      {1003.70, 1000, 2, 1001.0},                // and its middle
      {999.50, 1000, 1, 1000.0},                 // never before the stamp
      {wrap + 0.4, 4294967295u, 1, wrap},        // stamp just before the wrap, read just after it
      {wrap + 1.4, 4294967295u, 1, wrap - 0.5},  // the same, held up
      {wrap + 5.3, 2, 1, 2.5 + wrap},            // both after the wrap
      {500000.5, 1000, 1, 500000.5},             // another clock: the seen time stands
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(TimeFromServerStamp(c.seen, c.stamp, c.span), c.expected) << c.seen << " " << c.stamp;
  EXPECT_TRUE(ServerStampSpanMs() == 1.0 || ServerStampSpanMs() == 2.0);
}

// Moments spread evenly over the milliseconds, each read 0.1 to 0.5 ms later as an idle
// machine's client reads them: the times keep the spread of the reading delay (what a client
// without the stamp would get) and lie no later. Moving the reads that cross into the next
// millisecond to the middle of the stamped one spreads them as wide as the millisecond.
TEST(ServerTime, PromptReadsKeepTheirSpread) {
  const double readStepMs = 0.01, momentStepMs = 0.0137;
  std::vector<double> errors, delays;
  int n = 0;
  for (double moment = 5000.0; moment < 5020.0; moment += momentStepMs, ++n) {
    const double delay = 0.1 + readStepMs * (n % 41);
    const uint32_t stamp = static_cast<uint32_t>(std::floor(moment));
    const double when = TimeFromServerStamp(moment + delay, stamp, 1.0);
    errors.push_back(when - moment);
    delays.push_back(delay);
  }
  auto spread = [](std::vector<double> v) {  // median absolute deviation, scaled to an SD
    std::sort(v.begin(), v.end());
    const double median = v[v.size() / 2];
    for (double& x : v) x = std::fabs(x - median);
    std::sort(v.begin(), v.end());
    return 1.4826 * v[v.size() / 2];
  };
  EXPECT_LE(spread(errors), spread(delays) + 0.01);
  EXPECT_LE(*std::max_element(errors.begin(), errors.end()), 0.5 + 1e-9);
  EXPECT_GE(*std::min_element(errors.begin(), errors.end()), 0.0);
}
