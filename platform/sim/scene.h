#pragma once
// The synthetic scene a simulated camera sees: filled shapes on the table in millimetres, drawn
// into 8-bit gray or colour pictures at a pixel scale, position and rotation. Edges are
// anti-aliased by the exact area each shape covers in each pixel (curves are followed to a
// thousandth of a pixel, with the shape's area kept), then the picture may be blurred and given
// seeded noise. It knows nothing of the image classes: it draws into plain buffers.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavro::sim {

struct Vec2 {
    double x = 0;
    double y = 0;
};

// Channel levels 0..255.
struct Colour {
    double red = 0;
    double green = 0;
    double blue = 0;

    static Colour Gray(double level) { return {level, level, level}; }
    // The gray picture of a colour: the mean of its channels.
    double Level() const { return (red + green + blue) / 3.0; }
};

// A filled shape on the table (millimetres, Y up, angles in radians counter-clockwise).
struct Shape {
    enum class Kind { Disc, Ellipse, Rectangle, Polygon, HalfPlane };

    Kind kind = Kind::Disc;
    std::vector<Vec2> points; // centre; the polygon's vertices; a point on the half-plane's edge
    double a = 0;             // radius; semi-axis along the shape's own x; width
    double b = 0;             // semi-axis along the shape's own y; height
    double angle = 0;         // of the shape's own x axis; of the half-plane's edge direction
    Colour colour;

    static Shape Disc(Vec2 centre, double radius, Colour colour);
    static Shape Ellipse(Vec2 centre, double semiX, double semiY, double angle, Colour colour);
    static Shape Rectangle(Vec2 centre, double width, double height, double angle, Colour colour);
    static Shape Polygon(std::vector<Vec2> vertices, Colour colour);
    // A straight edge: everything on the left of the line through onEdge in the given direction.
    static Shape HalfPlane(Vec2 onEdge, double direction, Colour colour);
};

// Shapes are painted in order over the background, later ones covering earlier ones.
struct Scene {
    Colour background;
    std::vector<Shape> shapes;
};

// How the camera looks at the table: the table point at the picture's centre, millimetres per
// pixel, and the rotation of the picture's axes against the table's. Pixel rows grow downward.
struct View {
    Vec2 centre;
    double mmPerPixel = 0.01;
    double rotation = 0;
};

struct Effects {
    double blurSigma = 0;  // Gaussian blur, in pixels; 0 for none
    double noiseSigma = 0; // Gaussian noise, in levels; 0 for none
    std::uint64_t seed = 1;
};

// Continuous pixel coordinates: pixel (i, j) covers [i, i + 1) x [j, j + 1), its centre is
// (i + 0.5, j + 0.5).
Vec2 ToPixel(const View& view, int width, int height, Vec2 table);
Vec2 ToTable(const View& view, int width, int height, Vec2 pixel);

// Every number of the scene, view and effects finite, the scale above 0, the blur and noise not
// negative. The renderers refuse anything else, and a view that puts a shape's outline beyond
// 10^12 pixels: they return false (or nothing) and leave the buffer untouched.
bool IsDrawable(const Scene& scene, const View& view, const Effects& effects = {});

// The levels of one channel (0 red, 1 green, 2 blue, 3 gray) before noise and rounding: width x
// height floats, row by row. Empty when refused.
std::vector<float> RenderLevels(const Scene& scene, const View& view, int width, int height, int channel,
                                double blurSigma = 0);

// The levels of several channels at once, each shape's coverage worked out once for all of them.
// Empty when refused.
std::vector<std::vector<float>> RenderPlanes(const Scene& scene, const View& view, int width, int height,
                                             const std::vector<int>& channels);

// Gaussian blur of one plane, borders repeated outwards; sigma in pixels, 0 for none. Up to 3 px
// the separable kernel itself; wider, stacked box filters of the same variance (on a reduced
// picture from 12 px on), whose cost does not grow with the blur; past 4096 px, a blur of 4096 px.
// They stay within 4 levels of the kernel on a picture of 0..255.
void BlurPlane(std::vector<float>& plane, int width, int height, double sigma);
// The separable kernel at every width: the reference the wide blur is checked against.
void BlurPlaneExactly(std::vector<float>& plane, int width, int height, double sigma);

// An 8-bit gray picture, rows `stride` bytes apart.
bool RenderGray(const Scene& scene, const View& view, const Effects& effects, std::uint8_t* pixels, int width,
                int height, std::ptrdiff_t stride);
// A 24-bit picture, bytes blue, green, red; rows `stride` bytes apart.
bool RenderColour(const Scene& scene, const View& view, const Effects& effects, std::uint8_t* pixels,
                  int width, int height, std::ptrdiff_t stride);

} // namespace tavro::sim
