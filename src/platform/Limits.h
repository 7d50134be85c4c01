#pragma once
// Numbers several layers share, each defined here once.

// Magnitudes from this on cannot be stored as a six-byte real (a Scalar).
constexpr long double StoredRealLimit = 0x1p127L;

// Far beyond any canvas or print: a pixel coordinate is clamped to this before it is
// rounded, so a trace line running off to infinity still rounds to an int.
constexpr long double FarPixels = 0x1p30L;
