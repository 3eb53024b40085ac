/*
 * Resizes interleaved 8-bit samples with a filter applied to each axis on its own. Resample checks
 * its arguments, then either copies nearest samples directly or picks a kernel for each axis.
 * ComputeWeights turns a kernel into tables of source positions and weights, which drive a pass
 * along the rows and then one down the columns. The buffer between the passes holds doubles, so
 * that rounding and limiting to 0..255 happen once, at the end.
 */
#include "GImageResampler.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "GException.h"

namespace {

// The interval is open at one end so that a sample midway between two targets counts for one of
// them. When 3 samples become 2, the middle one lies at 0.5 from the first target and at -0.5 from
// the second: the first takes it.
double Box(double x) {
    return x > -0.5 && x <= 0.5 ? 1.0 : 0.0;
}
double Triangle(double x) {
    x = std::fabs(x);
    return x < 1.0 ? 1.0 - x : 0.0;
}
// The curve is 1 at 0 and 0 at 1 and 2, so an unchanged size gives the samples back. Between 1 and
// 2 it is negative (-0.0625 at 1.5), so sums can leave 0..255 and need Clamp.
double CatmullRom(double x) {
    x = std::fabs(x);
    if (x < 1.0) return 1.5 * x * x * x - 2.5 * x * x + 1.0;
    if (x < 2.0) return -0.5 * x * x * x + 2.5 * x * x - 4.0 * x + 2.0;
    return 0.0;
}

struct Kernel {
    double (*function)(double);
    // Half the width of the kernel before widening; the function is 0 beyond it.
    double support;
};

// Weights of the source samples for each destination sample along one axis; the kernel is
// widened by the reduction factor so that reducing averages what a sample covers.
struct AxisWeights {
    // weights[i][k] belongs to source sample first[i] + k; both vectors have one entry for each
    // destination sample.
    std::vector<long> first;
    std::vector<std::vector<double>> weights;
};

AxisWeights ComputeWeights(long source, long target, const Kernel& kernel) {
    AxisWeights out;
    const double scale = double(source) / double(target);
    const double widen = std::max(1.0, scale);
    const double support = kernel.support * widen;
    out.first.resize(size_t(target));
    out.weights.resize(size_t(target));
    for (long i = 0; i < target; ++i) {
        // Sample centres lie at half positions. Reducing 4 to 2 gives scale 2 and centres 1 and 3;
        // for the first, the box gives samples 0, 1 and 2 the weights 0.5, 0.5 and 0.
        const double centre = (double(i) + 0.5) * scale;
        // Rounding outwards may take in samples of weight 0 but loses none; the limits keep the
        // indices inside the image.
        const long from = std::max(0L, long(std::floor(centre - support)));
        const long to = std::min(source - 1, long(std::ceil(centre + support)));
        std::vector<double> w;
        double sum = 0;
        for (long j = from; j <= to; ++j) {
            const double v = kernel.function((double(j) + 0.5 - centre) / widen);
            w.push_back(v);
            sum += v;
        }
        if (sum == 0) {
            // The nearest sample where the kernel covers none (tiny reductions of a box).
            const long nearest = std::min(source - 1, std::max(0L, long(centre)));
            out.first[size_t(i)] = nearest;
            out.weights[size_t(i)] = {1.0};
            continue;
        }
        // Weights that add up to 1 keep flat areas at their value, also at the edges, where part
        // of the kernel falls outside the image.
        for (double& v : w) v /= sum;
        out.first[size_t(i)] = from;
        out.weights[size_t(i)] = std::move(w);
    }
    return out;
}

unsigned char Clamp(double v) {
    return static_cast<unsigned char>(std::min(255.0, std::max(0.0, std::round(v))));
}

}  // namespace

std::string GImageResampler::Resample(const std::string& samples, long width, long height, int components,
                                      long newWidth, long newHeight, long method) {
    if (width <= 0 || height <= 0 || newWidth <= 0 || newHeight <= 0 || components <= 0)
        throw GException(kGErrBadArgument, GString("image sizes must be above 0"));
    // The loops below index the buffer without checks of their own, so its size must match
    // exactly.
    if (samples.size() != size_t(width) * size_t(height) * size_t(components))
        throw GException(kGErrBadArgument, GString("the samples do not fill the image"));
    if (!IsKnownMethod(method)) throw GException(kGErrBadArgument, GString("unknown resampling method"));
    const size_t comps = size_t(components);
    if (method == kNearest) {
        std::string out(size_t(newWidth) * size_t(newHeight) * comps, '\0');
        for (long y = 0; y < newHeight; ++y) {
            // Takes the source row under the centre of the target row: 5 rows reduced to 2 use
            // rows 1 (1.25) and 3 (3.75).
            const long sy = std::min(height - 1, long((double(y) + 0.5) * double(height) / double(newHeight)));
            for (long x = 0; x < newWidth; ++x) {
                const long sx = std::min(width - 1, long((double(x) + 0.5) * double(width) / double(newWidth)));
                std::copy_n(&samples[(size_t(sy) * size_t(width) + size_t(sx)) * comps], comps,
                            &out[(size_t(y) * size_t(newWidth) + size_t(x)) * comps]);
            }
        }
        return out;
    }
    auto kernelFor = [&](long source, long target) -> Kernel {
        switch (method) {
            case kAverage:
                return {Box, 0.5};
            case kBilinear:
                return {Triangle, 1.0};
            case kBicubic:
                return {CatmullRom, 2.0};
            default:
                // Chosen for each axis separately, so one axis can be averaged while the other is
                // enlarged.
                return target < source ? Kernel{Box, 0.5} : Kernel{CatmullRom, 2.0};
        }
    };
    // Rows first, into a buffer of doubles, then columns.
    const AxisWeights horizontal = ComputeWeights(width, newWidth, kernelFor(width, newWidth));
    // Already the new width but still the old height.
    std::vector<double> rows(size_t(newWidth) * size_t(height) * comps);
    for (long y = 0; y < height; ++y) {
        // Plain char may be signed; without the cast a sample of 200 could count as negative.
        const unsigned char* src = reinterpret_cast<const unsigned char*>(&samples[size_t(y) * size_t(width) * comps]);
        for (long x = 0; x < newWidth; ++x) {
            const auto& w = horizontal.weights[size_t(x)];
            const size_t first = size_t(horizontal.first[size_t(x)]);
            for (size_t c = 0; c < comps; ++c) {
                double v = 0;
                for (size_t k = 0; k < w.size(); ++k) v += w[k] * src[(first + k) * comps + c];
                rows[(size_t(y) * size_t(newWidth) + size_t(x)) * comps + c] = v;
            }
        }
    }
    const AxisWeights vertical = ComputeWeights(height, newHeight, kernelFor(height, newHeight));
    std::string out(size_t(newWidth) * size_t(newHeight) * comps, '\0');
    for (long y = 0; y < newHeight; ++y) {
        const auto& w = vertical.weights[size_t(y)];
        const size_t first = size_t(vertical.first[size_t(y)]);
        for (long x = 0; x < newWidth; ++x) {
            for (size_t c = 0; c < comps; ++c) {
                double v = 0;
                for (size_t k = 0; k < w.size(); ++k)
                    v += w[k] * rows[((first + k) * size_t(newWidth) + size_t(x)) * comps + c];
                out[(size_t(y) * size_t(newWidth) + size_t(x)) * comps + c] = char(Clamp(v));
            }
        }
    }
    return out;
}
