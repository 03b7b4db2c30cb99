#include "colours/Cielab.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <random>

namespace pix {
namespace {

// lcms2's CIEDE2000 on the same Lab values, over pairs of every distance:
// near (the differences a reduction decides between) and far.
TEST(CielabAgainstLcms, SameDifference)
{
    std::mt19937 random(2005);
    std::normal_distribution<double> step(0.0, 4.0);
    for (int i = 0; i < 200000; ++i) {
        const TLab first = LabOfColour(static_cast<int32_t>(random() & 0xFFFFFF));
        const TLab second = i % 2 ? LabOfColour(static_cast<int32_t>(random() & 0xFFFFFF))
                                  : TLab{first.L + step(random), first.a + step(random), first.b + step(random)};
        const cmsCIELab theirsFirst{first.L, first.a, first.b};
        const cmsCIELab theirsSecond{second.L, second.a, second.b};
        const double theirs = cmsCIE2000DeltaE(&theirsFirst, &theirsSecond, 1.0, 1.0, 1.0);
        ASSERT_NEAR(Ciede2000(first, second), theirs, 1e-9 * (1.0 + theirs))
            << first.L << " " << first.a << " " << first.b << " / " << second.L << " " << second.a << " " << second.b;
    }
}

} // namespace
} // namespace pix
