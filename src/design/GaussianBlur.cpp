/*
 * Blurs an image in place by running three box blurs whose widths are chosen from sigma. Each box
 * goes along the rows and then down the columns of that result, through one line routine told only
 * a different stride and length. The reach is summed from the same widths, so it stays in step
 * with what the blur draws from.
 */
#include "design/GaussianBlur.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace corvane {

namespace {

// Three box widths whose successive application approximates a Gaussian of `sigma`.
std::array<int, 3> boxesFor(double sigma) {
    const int n = 3;
    const double ideal = std::sqrt(12.0 * sigma * sigma / n + 1.0);
    int lower = int(std::floor(ideal));
    // A width must be odd for the box to have a centre sample; 4 becomes 3.
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    // m is how many passes take the narrower box. Sigma 2 gives ideal 4.12, lower 3, upper 5 and m
    // = round(1.5) = 2: widths 3, 3, 5.
    const double m = std::round((12.0 * sigma * sigma - n * lower * lower - 4.0 * n * lower - 3.0 * n) /
                                (-4.0 * lower - 4.0));
    std::array<int, 3> widths{};
    for (int i = 0; i < n; ++i)
        widths[i] = i < m ? lower : upper;
    return widths;
}

// One centred box blur of radius r along a line of `count` samples, `stride` bytes apart, with
// `channels` interleaved bytes per sample. `scratch` holds a copy of the line.
void boxLine(uchar* line, int count, int stride, int channels, int r, std::vector<uchar>& scratch) {
    // The output overwrites the line while later sums still need its original samples.
    scratch.resize(size_t(count) * channels);
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < channels; ++c)
            scratch[size_t(i) * channels + c] = line[size_t(i) * stride + c];
    const int width = 2 * r + 1;
    for (int c = 0; c < channels; ++c) {
        int sum = 0;
        for (int i = 0; i <= std::min(r, count - 1); ++i)
            sum += scratch[size_t(i) * channels + c];
        for (int i = 0; i < count; ++i) {
            // Dividing by the full width even near the ends makes outside samples count as zero;
            // adding half the width rounds to nearest.
            line[size_t(i) * stride + c] = uchar((sum + width / 2) / width);
            const int entering = i + r + 1;
            const int leaving = i - r;
            if (entering < count)
                sum += scratch[size_t(entering) * channels + c];
            if (leaving >= 0)
                sum -= scratch[size_t(leaving) * channels + c];
        }
    }
}

} // namespace

void gaussianBlur(QImage& image, double sigma) {
    if (sigma <= 0.0 || image.isNull())
        return;
    int channels = 0;
    if (image.format() == QImage::Format_Alpha8)
        channels = 1;
    else if (image.format() == QImage::Format_ARGB32_Premultiplied)
        channels = 4;
    else
        return;
    const int w = image.width();
    const int h = image.height();
    const int bpl = int(image.bytesPerLine());
    uchar* bits = image.bits();
    std::vector<uchar> scratch;
    for (int box : boxesFor(sigma)) {
        const int r = (box - 1) / 2;
        // A width of 1 changes nothing: at sigma 0.5 all three are 1 and the image stays as it
        // was.
        if (r <= 0)
            continue;
        for (int y = 0; y < h; ++y)
            boxLine(bits + size_t(y) * bpl, w, channels, channels, r, scratch);
        for (int x = 0; x < w; ++x)
            boxLine(bits + size_t(x) * channels, h, bpl, channels, r, scratch);
    }
}

int gaussianBlurReach(double sigma) {
    if (sigma <= 0.0)
        return 0;
    int reach = 0;
    for (int box : boxesFor(sigma))
        reach += std::max(0, (box - 1) / 2);
    return reach;
}

} // namespace corvane
