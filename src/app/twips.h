#pragma once

#include <QtMath>

namespace brassmoor {

// The window layouts are given in twips: 15 to a pixel at 96 dpi (Qt scales
// the pixels for high-dpi screens).
inline constexpr int kTwipsPerPixel = 15;

inline int TwipsToPixels(int twips) {
    return qRound(static_cast<double>(twips) / kTwipsPerPixel);
}

} // namespace brassmoor
