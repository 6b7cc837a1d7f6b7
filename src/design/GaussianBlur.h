#pragma once

class QImage;

namespace corvane {

// An in-place Gaussian blur of standard deviation `sigma` device pixels, approximated by three box blurs
// (within a few percent of the true kernel). Pixels beyond the edges count as transparent, so an image
// needs a margin of about 3 × sigma for nothing to be cut. Works on Format_Alpha8 and on
// Format_ARGB32_Premultiplied (each channel alike); other formats are left unchanged.
void gaussianBlur(QImage& image, double sigma);

// How many pixels away the blur of `sigma` still draws from: a pixel's blurred value depends on the pixels
// within this distance along each axis, and on no other.
int gaussianBlurReach(double sigma);

} // namespace corvane
