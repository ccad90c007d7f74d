#include "scene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <random>
#include <utility>

namespace tavro::sim {

Shape Shape::Disc(Vec2 centre, double radius, Colour colour) {
    return Shape{Kind::Disc, {centre}, radius, radius, 0, colour};
}

Shape Shape::Ellipse(Vec2 centre, double semiX, double semiY, double angle, Colour colour) {
    return Shape{Kind::Ellipse, {centre}, semiX, semiY, angle, colour};
}

Shape Shape::Rectangle(Vec2 centre, double width, double height, double angle, Colour colour) {
    return Shape{Kind::Rectangle, {centre}, width, height, angle, colour};
}

Shape Shape::Polygon(std::vector<Vec2> vertices, Colour colour) {
    return Shape{Kind::Polygon, std::move(vertices), 0, 0, 0, colour};
}

Shape Shape::HalfPlane(Vec2 onEdge, double direction, Colour colour) {
    return Shape{Kind::HalfPlane, {onEdge}, 0, 0, direction, colour};
}

namespace {

// The view's mapping of table points to pixels, with the rotation's cosine and sine taken once.
auto TableToPixel(const View& view, int width, int height) {
    const double c = std::cos(view.rotation);
    const double s = std::sin(view.rotation);
    return [=](Vec2 table) {
        const double dx = table.x - view.centre.x;
        const double dy = table.y - view.centre.y;
        return Vec2{width / 2.0 + (c * dx + s * dy) / view.mmPerPixel,
                    height / 2.0 - (-s * dx + c * dy) / view.mmPerPixel};
    };
}

} // namespace

Vec2 ToPixel(const View& view, int width, int height, Vec2 table) {
    return TableToPixel(view, width, height)(table);
}

Vec2 ToTable(const View& view, int width, int height, Vec2 pixel) {
    const double qx = (pixel.x - width / 2.0) * view.mmPerPixel;
    const double qy = (height / 2.0 - pixel.y) * view.mmPerPixel;
    const double c = std::cos(view.rotation);
    const double s = std::sin(view.rotation);
    return {view.centre.x + c * qx - s * qy, view.centre.y + s * qx + c * qy};
}

namespace {

constexpr double kCurveTolerancePx = 1e-3;
// Pixel coordinates up to here keep their differences and crossings finite and far finer than
// the curve tolerance; no camera's view comes near.
constexpr double kFarthestPixel = 1e12;

// The shape's outline as a polygon in pixel coordinates.
std::vector<Vec2> Outline(const Shape& shape, const View& view, int width, int height) {
    std::vector<Vec2> table;
    const double cs = std::cos(shape.angle);
    const double sn = std::sin(shape.angle);
    const auto along = [&](Vec2 c, double ux, double uy) {
        return Vec2{c.x + cs * ux - sn * uy, c.y + sn * ux + cs * uy};
    };
    switch (shape.kind) {
    case Shape::Kind::Disc:
    case Shape::Kind::Ellipse: {
        if (shape.points.empty() || shape.a <= 0 || shape.b <= 0) return {};
        // Enough sides to stay within the tolerance where the curve bends least, with the
        // vertices moved out so the polygon keeps the curve's area.
        const double bend = std::max(shape.a, shape.b) / view.mmPerPixel;
        const double step = std::acos(std::max(-1.0, 1.0 - kCurveTolerancePx / std::max(bend, 1e-9)));
        const int sides = static_cast<int>(std::clamp(std::ceil(std::numbers::pi / step), 16.0, 65536.0));
        const double arc = 2.0 * std::numbers::pi / sides;
        const double k = std::sqrt(arc / std::sin(arc));
        for (int i = 0; i < sides; ++i)
            table.push_back(
                along(shape.points[0], k * shape.a * std::cos(i * arc), k * shape.b * std::sin(i * arc)));
        break;
    }
    case Shape::Kind::Rectangle: {
        if (shape.points.empty()) return {};
        const double hx = shape.a / 2;
        const double hy = shape.b / 2;
        for (const auto& [ux, uy] : {std::pair{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}})
            table.push_back(along(shape.points[0], ux, uy));
        break;
    }
    case Shape::Kind::Polygon:
        table = shape.points;
        break;
    case Shape::Kind::HalfPlane: {
        if (shape.points.empty()) return {};
        // A quadrilateral reaching well past the picture on the filled side.
        const Vec2 p = shape.points[0];
        const double reach = std::hypot(p.x - view.centre.x, p.y - view.centre.y) +
                             2.0 * (width + height) * view.mmPerPixel + 1.0;
        const double dx = std::cos(shape.angle) * reach;
        const double dy = std::sin(shape.angle) * reach;
        table = {{p.x - dx, p.y - dy},
                 {p.x + dx, p.y + dy},
                 {p.x + dx - 2 * dy, p.y + dy + 2 * dx},
                 {p.x - dx - 2 * dy, p.y - dy + 2 * dx}};
        break;
    }
    }
    const auto toPixel = TableToPixel(view, width, height);
    std::vector<Vec2> pixels;
    pixels.reserve(table.size());
    for (const Vec2& t : table)
        pixels.push_back(toPixel(t));
    return pixels;
}

// Exact area coverage of a polygon over a block of pixels. Every edge adds, per pixel row, the
// change of coverage from one cell to the next; a running sum along the row then gives each
// cell's covered area (non-zero winding).
class CoverageRaster {
public:
    CoverageRaster(int width, int height)
        : w_(width), h_(height), acc_(static_cast<std::size_t>(width + 1) * height, 0.0) {}

    void AddEdge(Vec2 p, Vec2 q) {
        // Pieces left of the block act as if on its left border, pieces right of it never
        // reach a cell: split at x = 0 and x = w and clamp.
        double cuts[4] = {0.0, 1.0, 1.0, 1.0};
        int n = 1;
        for (const double border : {0.0, static_cast<double>(w_)}) {
            if ((p.x - border) * (q.x - border) < 0) cuts[n++] = (border - p.x) / (q.x - p.x);
        }
        if (n == 3 && cuts[2] < cuts[1]) std::swap(cuts[1], cuts[2]);
        cuts[n] = 1.0;
        for (int i = 0; i < n; ++i) {
            const auto at = [&](double t) {
                return Vec2{std::clamp(p.x + t * (q.x - p.x), 0.0, static_cast<double>(w_)),
                            p.y + t * (q.y - p.y)};
            };
            AddPiece(at(cuts[i]), at(cuts[i + 1]));
        }
    }

    // Covered fraction of cell (x, y), 0..1.
    template <class Sink> void ForEachRow(Sink sink) const {
        std::vector<float> row(static_cast<std::size_t>(w_));
        for (int y = 0; y < h_; ++y) {
            const double* a = &acc_[static_cast<std::size_t>(y) * (w_ + 1)];
            double sum = 0;
            for (int x = 0; x < w_; ++x) {
                sum += a[x];
                row[x] = static_cast<float>(std::min(std::abs(sum), 1.0));
            }
            sink(y, row.data());
        }
    }

private:
    void AddPiece(Vec2 p, Vec2 q) {
        if (p.y == q.y) return;
        double dir = 1.0;
        if (p.y > q.y) {
            std::swap(p, q);
            dir = -1.0;
        }
        const double y0 = std::max(p.y, 0.0);
        const double y1 = std::min(q.y, static_cast<double>(h_));
        if (y0 >= y1) return;
        // By the fraction of the piece's height, never a slope: a nearly level piece's slope
        // overflows, and 0 times that is no number.
        const auto xAt = [&](double y) { return p.x + (y - p.y) / (q.y - p.y) * (q.x - p.x); };
        for (int row = static_cast<int>(std::floor(y0)); row < h_ && row < y1; ++row) {
            const double ya = std::max(y0, static_cast<double>(row));
            const double yb = std::min(y1, row + 1.0);
            if (yb > ya) AddCells(row, xAt(ya), xAt(yb), dir * (yb - ya));
        }
    }

    // One edge piece within one row, from x = xa to x = xb, covering dy of the row's height.
    // H(u) is the mean over the piece of max(0, u - x); cell i's coverage is dy (H(i+1) - H(i)),
    // so the change from cell i - 1 to cell i is dy times a second difference of H.
    // The ends are held to 0..w: xAt rounds an end that lies on the block's border a little past
    // it, and cell -1 is before the buffer.
    void AddCells(int row, double xa, double xb, double dy) {
        const double border = w_;
        const double x0 = std::clamp(std::min(xa, xb), 0.0, border);
        const double x1 = std::clamp(std::max(xa, xb), 0.0, border);
        const double len = x1 - x0;
        const auto H = [&](double u) {
            if (u <= x0) return 0.0;
            if (u >= x1) return u - 0.5 * (x0 + x1);
            return len > 0 ? (u - x0) * (u - x0) / (2 * len) : u - x0;
        };
        double* a = &acc_[static_cast<std::size_t>(row) * (w_ + 1)];
        const int first = static_cast<int>(std::floor(x0));
        const int last = static_cast<int>(std::ceil(x1));
        // H at i - 1, i and i + 1, each value taken once and passed on to the next cell.
        double before = H(first - 1.0);
        double at = H(first);
        for (int i = first; i <= last; ++i) {
            const double after = H(i + 1.0);
            a[i] += dy * (after - 2.0 * at + before);
            before = at;
            at = after;
        }
    }

    int w_;
    int h_;
    std::vector<double> acc_;
};

double ChannelLevel(const Colour& c, int channel) {
    switch (channel) {
    case 0:
        return c.red;
    case 1:
        return c.green;
    case 2:
        return c.blue;
    default:
        return c.Level();
    }
}

// Paints the scene into one plane per asked-for channel.
std::vector<std::vector<float>> Paint(const Scene& scene, const View& view, int width, int height,
                                      const std::vector<int>& channels) {
    const std::size_t size = static_cast<std::size_t>(width) * height;
    std::vector<std::vector<float>> planes;
    for (int ch : channels)
        planes.emplace_back(size, static_cast<float>(ChannelLevel(scene.background, ch)));
    for (const Shape& shape : scene.shapes) {
        const std::vector<Vec2> outline = Outline(shape, view, width, height);
        if (outline.size() < 3) continue;
        // A scale so small that the shape's pixels overflow, or come near enough to it that their
        // differences do: refused like any non-finite input.
        for (const Vec2& v : outline)
            if (!(std::abs(v.x) <= kFarthestPixel && std::abs(v.y) <= kFarthestPixel)) return {};
        double minX = outline[0].x, maxX = minX, minY = outline[0].y, maxY = minY;
        for (const Vec2& v : outline) {
            minX = std::min(minX, v.x);
            maxX = std::max(maxX, v.x);
            minY = std::min(minY, v.y);
            maxY = std::max(maxY, v.y);
        }
        // Only the block of pixels the shape can touch is rasterised.
        const int bx0 = static_cast<int>(std::clamp(std::floor(minX), 0.0, static_cast<double>(width)));
        const int bx1 = static_cast<int>(std::clamp(std::ceil(maxX), 0.0, static_cast<double>(width)));
        const int by0 = static_cast<int>(std::clamp(std::floor(minY), 0.0, static_cast<double>(height)));
        const int by1 = static_cast<int>(std::clamp(std::ceil(maxY), 0.0, static_cast<double>(height)));
        if (bx1 <= bx0 || by1 <= by0) continue;
        CoverageRaster raster(bx1 - bx0, by1 - by0);
        for (std::size_t i = 0; i < outline.size(); ++i) {
            const Vec2& p = outline[i];
            const Vec2& q = outline[(i + 1) % outline.size()];
            raster.AddEdge({p.x - bx0, p.y - by0}, {q.x - bx0, q.y - by0});
        }
        // The coverage is summed up once and painted into every plane.
        raster.ForEachRow([&](int y, const float* cover) {
            for (std::size_t c = 0; c < channels.size(); ++c) {
                const auto level = static_cast<float>(ChannelLevel(shape.colour, channels[c]));
                float* row = planes[c].data() + static_cast<std::size_t>(y + by0) * width + bx0;
                for (int x = 0; x < bx1 - bx0; ++x)
                    row[x] += cover[x] * (level - row[x]);
            }
        });
    }
    return planes;
}

std::vector<float> GaussianKernel(double sigma) {
    const int radius = static_cast<int>(std::ceil(4 * sigma));
    std::vector<double> weights(static_cast<std::size_t>(2 * radius + 1));
    double total = 0;
    for (int i = -radius; i <= radius; ++i)
        total += weights[i + radius] = std::exp(-0.5 * i * i / (sigma * sigma));
    std::vector<float> kernel;
    for (double w : weights)
        kernel.push_back(static_cast<float>(w / total));
    return kernel;
}

// Both passes run tap by tap over whole rows, so the inner loops are plain multiply-adds over
// contiguous floats that the compiler vectorises. Borders are repeated outwards.
void BlurRows(const float* in, float* out, int width, int height, const std::vector<float>& kernel) {
    const int radius = static_cast<int>(kernel.size() / 2);
    std::vector<float> line(static_cast<std::size_t>(width + 2 * radius));
    for (int y = 0; y < height; ++y) {
        const float* source = in + static_cast<std::size_t>(y) * width;
        float* target = out + static_cast<std::size_t>(y) * width;
        for (int k = 0; k < width + 2 * radius; ++k)
            line[k] = source[std::clamp(k - radius, 0, width - 1)];
        std::fill(target, target + width, 0.0f);
        for (std::size_t i = 0; i < kernel.size(); ++i) {
            const float weight = kernel[i];
            const float* shifted = line.data() + i;
            for (int x = 0; x < width; ++x)
                target[x] += weight * shifted[x];
        }
    }
}

void BlurColumns(const float* in, float* out, int width, int height, const std::vector<float>& kernel) {
    const int radius = static_cast<int>(kernel.size() / 2);
    for (int y = 0; y < height; ++y) {
        float* target = out + static_cast<std::size_t>(y) * width;
        std::fill(target, target + width, 0.0f);
        for (int i = -radius; i <= radius; ++i) {
            const float weight = kernel[i + radius];
            const float* source = in + static_cast<std::size_t>(std::clamp(y + i, 0, height - 1)) * width;
            for (int x = 0; x < width; ++x)
                target[x] += weight * source[x];
        }
    }
}

// Working buffers kept between pictures of a thread: fresh ones of this size cost more in zeroing
// and page faults than the blur itself.
std::vector<float>& Scratch(int which) {
    thread_local std::array<std::vector<float>, 3> buffers;
    return buffers[which];
}

float* Grown(std::vector<float>& buffer, std::size_t size) {
    if (buffer.size() < size) buffer.resize(size);
    return buffer.data();
}

// Narrower, a neighbour's weight is below any float and the square of the blur may be 0: the
// picture is left as it is.
constexpr double kNarrowestBlur = 1e-3;

bool Blurrable(const std::vector<float>& plane, int width, int height, double sigma) {
    return sigma >= kNarrowestBlur && std::isfinite(sigma) && width > 0 && height > 0 &&
           plane.size() == static_cast<std::size_t>(width) * height;
}

void ExactBlur(std::vector<float>& plane, int width, int height, double sigma) {
    const std::vector<float> kernel = GaussianKernel(sigma);
    float* tmp = Grown(Scratch(0), plane.size());
    BlurRows(plane.data(), tmp, width, height, kernel);
    BlurColumns(tmp, plane.data(), width, height, kernel);
}

// A box of 2r + 1 full taps and one tap of weight alpha at each end: its variance is any value at
// all, so a few of them in a row give the Gaussian's variance exactly.
struct ExtendedBox {
    int r = 0;
    double alpha = 0;
    double norm = 1;
};

ExtendedBox BoxFor(double variance) {
    ExtendedBox box;
    box.r = static_cast<int>(std::floor((std::sqrt(12 * variance + 1) - 1) / 2));
    const double r = box.r;
    // Solves variance = (r(r+1)(2r+1)/3 + 2 alpha (r+1)^2) / (2r + 1 + 2 alpha).
    box.alpha = (2 * r + 1) * (r * (r + 1) / 3 - variance) / (2 * (variance - (r + 1) * (r + 1)));
    box.alpha = std::clamp(box.alpha, 0.0, 1.0);
    box.norm = 2 * r + 1 + 2 * box.alpha;
    return box;
}

// The picture turned about its diagonal (width x height in, height x width out), in tiles that
// stay in the cache.
void Transpose(const std::vector<float>& plane, int width, int height, std::vector<float>& out) {
    constexpr int kTile = 32;
    out.resize(plane.size());
    for (int y0 = 0; y0 < height; y0 += kTile)
        for (int x0 = 0; x0 < width; x0 += kTile)
            for (int y = y0; y < std::min(height, y0 + kTile); ++y)
                for (int x = x0; x < std::min(width, x0 + kTile); ++x)
                    out[static_cast<std::size_t>(x) * height + y] =
                        plane[static_cast<std::size_t>(y) * width + x];
}

// One output row of a box down the columns: the two rows at the box's ends weigh alpha, the sums
// move on by the row entering and the row leaving. Distinct rows of distinct buffers.
void BoxRow(const float* __restrict before, const float* __restrict after, const float* __restrict leaving,
            float* __restrict target, float* __restrict sums, std::size_t w, float alpha, float scale) {
    for (std::size_t x = 0; x < w; ++x) {
        target[x] = (sums[x] + alpha * (before[x] + after[x])) * scale;
        sums[x] += after[x] - leaving[x];
    }
}

// All passes down the columns, by running sums kept for all columns of a row at once: a pass costs
// the same whatever the box's width. The passes run over the picture padded once with its border
// rows, far enough (one box reach a pass) that no pass sees an edge: padding before every pass
// would make the border rows weigh more than the exact kernel lets them. Each pass works out only
// the span the later passes read.
void BoxColumns(std::vector<float>& plane, int width, int height, const ExtendedBox& box, int passes) {
    const int reach = box.r + 1, margin = passes * reach;
    const auto w = static_cast<std::size_t>(width);
    const std::size_t size = w * static_cast<std::size_t>(height + 2 * margin);
    float* a = Grown(Scratch(0), size);
    float* b = Grown(Scratch(1), size);
    float* sums = Grown(Scratch(2), w);
    for (int y = 0; y < height + 2 * margin; ++y) {
        const float* source =
            plane.data() + static_cast<std::size_t>(std::clamp(y - margin, 0, height - 1)) * w;
        std::copy(source, source + w, a + static_cast<std::size_t>(y) * w);
    }
    // Float sums drift by far less than a hundredth of a level over a column, and vectorise.
    const auto alpha = static_cast<float>(box.alpha), scale = static_cast<float>(1 / box.norm);
    for (int pass = 0; pass < passes; ++pass) {
        const int spare = (passes - 1 - pass) * reach;
        const int first = margin - spare, last = margin + height + spare;
        std::fill(sums, sums + w, 0.0f);
        for (int k = first - box.r; k <= first + box.r; ++k) {
            const float* source = a + static_cast<std::size_t>(k) * w;
            for (std::size_t x = 0; x < w; ++x)
                sums[x] += source[x];
        }
        for (int y = first; y < last; ++y)
            BoxRow(a + static_cast<std::size_t>(y - reach) * w, a + static_cast<std::size_t>(y + reach) * w,
                   a + static_cast<std::size_t>(y - box.r) * w, b + static_cast<std::size_t>(y) * w, sums, w,
                   alpha, scale);
        std::swap(a, b);
    }
    std::copy(a + margin * w, a + (margin + height) * w, plane.begin());
}

// A very wide blur on a picture reduced k times: the boxes' padding grows with the blur, but the
// reduced blur stays near kReducedSigma pixels. The picture is padded with its border pixels by a
// whole block and more before it is reduced, so the reduced picture's own border blocks are those
// pixels and its padding is theirs. The block means add (k² - 1) / 12 to the variance, which the
// reduced blur leaves out; the picture comes back by bilinear interpolation, which loses nothing
// of a picture this smooth.
constexpr double kReducedSigma = 6;

void Blur(std::vector<float>& plane, int width, int height, double sigma);

// The block index and weight of each pixel's left (upper) neighbour among the block centres.
struct Between {
    std::vector<int> lower;
    std::vector<float> weight;
};

Between Interpolation(int size, int k, int pad, int blocks) {
    Between b{std::vector<int>(static_cast<std::size_t>(size)),
              std::vector<float>(static_cast<std::size_t>(size))};
    for (int x = 0; x < size; ++x) {
        const double u = std::clamp((x + pad + 0.5) / k - 0.5, 0.0, double(blocks - 1));
        b.lower[x] = std::min(static_cast<int>(u), blocks - 2);
        b.weight[x] = static_cast<float>(u - b.lower[x]);
    }
    return b;
}

void ReducedBlur(std::vector<float>& plane, int width, int height, double sigma) {
    const int k = static_cast<int>(sigma / kReducedSigma);
    // pad pixels before the picture and at least as many after it, to whole blocks.
    const int pad = k;
    const int rw = (width + 2 * pad + k - 1) / k, rh = (height + 2 * pad + k - 1) / k;
    std::vector<float> reduced(static_cast<std::size_t>(rw) * rh);
    std::vector<double> line(static_cast<std::size_t>(rw));
    for (int j = 0; j < rh; ++j) {
        std::fill(line.begin(), line.end(), 0.0);
        for (int py = j * k; py < (j + 1) * k; ++py) {
            const float* row =
                plane.data() + static_cast<std::size_t>(std::clamp(py - pad, 0, height - 1)) * width;
            for (int i = 0; i < rw; ++i)
                for (int px = i * k; px < (i + 1) * k; ++px)
                    line[i] += row[std::clamp(px - pad, 0, width - 1)];
        }
        for (int i = 0; i < rw; ++i)
            reduced[static_cast<std::size_t>(j) * rw + i] = static_cast<float>(line[i] / (double(k) * k));
    }
    const double variance = sigma * sigma - (double(k) * k - 1) / 12;
    Blur(reduced, rw, rh, std::sqrt(variance) / k);
    const Between across = Interpolation(width, k, pad, rw), down = Interpolation(height, k, pad, rh);
    for (int y = 0; y < height; ++y) {
        const float* top = reduced.data() + static_cast<std::size_t>(down.lower[y]) * rw;
        const float* bottom = top + rw;
        const float fy = down.weight[y];
        float* row = plane.data() + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            const int i = across.lower[x];
            const float fx = across.weight[x];
            const float t = top[i] + fx * (top[i + 1] - top[i]);
            const float b = bottom[i] + fx * (bottom[i + 1] - bottom[i]);
            row[x] = t + fy * (b - t);
        }
    }
}

// Beyond a few pixels the exact kernel's cost grows with its width until a defocused picture takes
// seconds; four extended boxes of the same total variance stay within 4 levels of it (about 0.8 %
// of a step's height).
constexpr double kExactBlurLimit = 3;
constexpr int kBoxPasses = 4;

// The rows are blurred as the columns of the turned picture, so both directions vectorise.
void StackedBoxes(std::vector<float>& plane, int width, int height, double sigma) {
    const ExtendedBox box = BoxFor(sigma * sigma / kBoxPasses);
    BoxColumns(plane, width, height, box, kBoxPasses);
    thread_local std::vector<float> turned;
    Transpose(plane, width, height, turned);
    BoxColumns(turned, height, width, box, kBoxPasses);
    Transpose(turned, height, width, plane);
}

// Wider, the picture is a haze either way, and the reduced blur's border padding (a block per
// six pixels of blur) would grow without bound.
constexpr double kWidestBlur = 4096;

void Blur(std::vector<float>& plane, int width, int height, double sigma) {
    if (!Blurrable(plane, width, height, sigma)) return;
    sigma = std::min(sigma, kWidestBlur);
    if (sigma <= kExactBlurLimit) return ExactBlur(plane, width, height, sigma);
    if (sigma < 2 * kReducedSigma) return StackedBoxes(plane, width, height, sigma);
    ReducedBlur(plane, width, height, sigma);
}

// Gaussian noise from a generator whose sequence is fixed by the standard, so a seed gives the
// same picture everywhere.
class Noise {
public:
    explicit Noise(std::uint64_t seed) : engine_(seed) {}
    double Next() {
        if (spare_) {
            spare_ = false;
            return second_;
        }
        double u1;
        do {
            u1 = Uniform();
        } while (u1 <= 0.0);
        const double u2 = Uniform();
        const double r = std::sqrt(-2.0 * std::log(u1));
        second_ = r * std::sin(2 * std::numbers::pi * u2);
        spare_ = true;
        return r * std::cos(2 * std::numbers::pi * u2);
    }

private:
    double Uniform() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }
    std::mt19937_64 engine_;
    bool spare_ = false;
    double second_ = 0;
};

std::uint8_t Quantise(double v) {
    return static_cast<std::uint8_t>(std::clamp(std::floor(v + 0.5), 0.0, 255.0));
}

bool Render(const Scene& scene, const View& view, const Effects& effects, std::uint8_t* pixels, int width,
            int height, std::ptrdiff_t stride, const std::vector<int>& channels) {
    if (!pixels || width <= 0 || height <= 0 || !IsDrawable(scene, view, effects)) return false;
    std::vector<std::vector<float>> planes = Paint(scene, view, width, height, channels);
    if (planes.empty()) return false;
    for (auto& plane : planes)
        Blur(plane, width, height, effects.blurSigma);
    Noise noise(effects.seed);
    const std::size_t n = channels.size();
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = pixels + y * stride;
        for (int x = 0; x < width; ++x)
            for (std::size_t c = 0; c < n; ++c) {
                double v = planes[c][static_cast<std::size_t>(y) * width + x];
                if (effects.noiseSigma > 0) v += effects.noiseSigma * noise.Next();
                row[x * n + c] = Quantise(v);
            }
    }
    return true;
}

} // namespace

std::vector<float> RenderLevels(const Scene& scene, const View& view, int width, int height, int channel,
                                double blurSigma) {
    if (width <= 0 || height <= 0 || !IsDrawable(scene, view, {blurSigma, 0, 1})) return {};
    std::vector<std::vector<float>> planes = Paint(scene, view, width, height, {channel});
    if (planes.empty()) return {};
    Blur(planes[0], width, height, blurSigma);
    return std::move(planes[0]);
}

std::vector<std::vector<float>> RenderPlanes(const Scene& scene, const View& view, int width, int height,
                                             const std::vector<int>& channels) {
    if (width <= 0 || height <= 0 || !IsDrawable(scene, view)) return {};
    return Paint(scene, view, width, height, channels);
}

void BlurPlane(std::vector<float>& plane, int width, int height, double sigma) {
    Blur(plane, width, height, sigma);
}

void BlurPlaneExactly(std::vector<float>& plane, int width, int height, double sigma) {
    if (Blurrable(plane, width, height, sigma)) ExactBlur(plane, width, height, sigma);
}

bool IsDrawable(const Scene& scene, const View& view, const Effects& effects) {
    const auto finite = [](std::initializer_list<double> values) {
        return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
    };
    const auto colour = [&](const Colour& c) { return finite({c.red, c.green, c.blue}); };
    if (!finite({view.centre.x, view.centre.y, view.mmPerPixel, view.rotation, effects.blurSigma,
                 effects.noiseSigma}) ||
        !(view.mmPerPixel > 0) || effects.blurSigma < 0 || effects.noiseSigma < 0 ||
        !colour(scene.background))
        return false;
    for (const Shape& shape : scene.shapes) {
        if (!finite({shape.a, shape.b, shape.angle}) || !colour(shape.colour)) return false;
        for (const Vec2& p : shape.points)
            if (!finite({p.x, p.y})) return false;
    }
    return true;
}

bool RenderGray(const Scene& scene, const View& view, const Effects& effects, std::uint8_t* pixels, int width,
                int height, std::ptrdiff_t stride) {
    return Render(scene, view, effects, pixels, width, height, stride, {3});
}

bool RenderColour(const Scene& scene, const View& view, const Effects& effects, std::uint8_t* pixels,
                  int width, int height, std::ptrdiff_t stride) {
    return Render(scene, view, effects, pixels, width, height, stride, {2, 1, 0});
}

} // namespace tavro::sim
