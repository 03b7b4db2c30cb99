#include "controls/Density.h"

#include <cmath>

namespace pix {

int DensityOfRatio(double ratio)
{
    return static_cast<int>(std::lround(kDesignDensity * ratio));
}

int DeviceLength(int logical, double ratio)
{
    // The allowance keeps an exact product that floating point puts a hair
    // below its integer (29 * 1.1) from losing a pixel; a product that is no
    // integer misses one by far more (at least 1/96 at ratio density / 96).
    return static_cast<int>(std::floor(logical * ratio + 1e-9));
}

} // namespace pix
