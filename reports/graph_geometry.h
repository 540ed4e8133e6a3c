// Where the profile graphs put their frame, columns and scale points, as plain arithmetic on the graph's box and
// text heights. All divisions are integer divisions truncating toward zero, as the graphs were first laid out.
#pragma once

namespace vendrox {

// The text height that the scaled score profile takes its frame and scale from: the 16-unit heading font of
// the ordinary subtests page drawn just before it.
inline constexpr int kScaledProfileT0 = 16;

// The sample whose width fits the index and percentile profiles' text font (never drawn).
inline constexpr const char* kGraphFontSample = "Baseras på primärfaktorerna";
inline constexpr int kGraphFontSampleWidth = 120;
inline constexpr int kGraphFontHeight = 16;

// On screen each graph is drawn this far left of the x it is given.
inline constexpr int kGraphScreenShift = 20;

// Scaled score profile: eleven columns, the scale 1 to 19 around the mean 10.
struct ScaledProfileGeometry
{
    int x = 0;
    int y = 0;
    int W = 0;  // column width
    int u = 0;  // units per scale point
    int XL = 0; // plot left
    int XR = 0; // plot right
    int YT = 0; // frame top
    int YB = 0; // frame bottom

    int columnX(int k) const { return x + 2 * W + W / 2 + k * W; }
    int valueY(int s) const { return YB - u / 2 - s * u; }
};
ScaledProfileGeometry scaledProfileGeometry(int x, int y, int w, int h, int t0 = kScaledProfileT0);

// Index profile: eight columns, the scale 45 to 155 around the mean 100; t is the text height of the graph font.
struct IndexProfileGeometry
{
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    int t = 0;
    int K = 0;  // scale height
    int u = 0;  // units per point
    int hu = 0; // half a point
    int W = 0;  // column width
    int X = 0;  // plot offset from x

    int columnX(int k) const { return x + X + w / 30 + k * W; }
    int valueY(int v) const { return y + h - u / 2 - (v - 44) * u; }
    // Top of the axis label of the value i.
    int axisLabelY(int i) const { return y + h - t / 2 - (i - 44) * u - hu; }
    int frameLeft() const { return x + X - 30; }
    int frameRight() const { return x + 12 * W - 10; }
};
IndexProfileGeometry indexProfileGeometry(int x, int y, int w, int h, int t);

// Percentile profile: four columns, the scale 0 to 100 around the 50th percentile.
struct PercentileProfileGeometry
{
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    int W = 0;
    int X = 0;
    int u = 0;

    int columnX(int k) const { return x + X + W / 2 + k * W; }
    int valueY(int p) const { return y + h - 10 * u - p * u - 2; }
    int frameLeft() const { return x + X - 30; }
    int frameRight() const { return x + 8 * W - 40; }
};
PercentileProfileGeometry percentileProfileGeometry(int x, int y, int w, int h, int t);

} // namespace vendrox
