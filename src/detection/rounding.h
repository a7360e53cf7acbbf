// Rounding to the nearest whole number in the finder's inner loops.
#pragma once

namespace kivo {

// The nearest whole number, halves away from zero, as std::lround gives it, without a call
// into the maths library: the edge field and the stone discs round millions of times. For
// values well within int; what is left after the whole part is taken off is exact.
template <class Real>
inline int nearestWhole(Real x) {
    const int whole = static_cast<int>(x);
    const Real rest = x - static_cast<Real>(whole);
    // Without branches: which way the rest lies is a toss-up, pixel by pixel.
    return whole + static_cast<int>(rest >= Real(0.5)) - static_cast<int>(rest <= Real(-0.5));
}

}  // namespace kivo
