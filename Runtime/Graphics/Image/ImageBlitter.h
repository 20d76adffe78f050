#pragma once

#include <cstdint>

class ImageView;

// The conversion and scaling blitter behind BlitImage modes 0-2: rows are converted through direct
// converters or through ARGB32, scaled by point or bilinear sampling in 16.16 fixed point; half and float
// images are scaled only bilinearly and only in the 16-byte float formats.
void BlitImageConvertAndScale(const ImageView& source, const ImageView& destination, int32_t mode);
