// Benchmark of colour conversion with colour management on: N colours (100,000 by default)
// RGB to CMYK through the default ICC profiles (sRGB and the default CMYK profile).
//
//  - "fresh transform per colour": the colour engine builds a transform for every colour,
//    converts it and throws the transform away (timed on a smaller number of colours and
//    given per colour and scaled up to N);
//  - ConvertColor, which finds its transform in the colour library's cache;
//  - ConvertSamples (pixel by pixel, exact) and ConvertSamplesInOneTransform (8-bit) on N
//    pixels;
//  - ConvertColor in several threads at once, N colours each.
//
// Goal: ConvertColor at least 10 times faster per colour than a fresh transform per colour;
// the exit status says whether it is.
//
//   bench_inkworks [--colours N] [--fresh N] [--threads N]
#include <lcms2.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "GCColorManipulation.h"
#include "GCColorTransformCache.h"
#include "GCDefaultProfileNames.h"
#include "GCInkworksLayer.h"
#include "GFileSystemBase.h"

namespace {
using Clock = std::chrono::steady_clock;
using E = GCColorManipulationEnums;

double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::vector<double> Colour(size_t i) {
    return {double(i % 97) / 96.0, double(i / 97 % 89) / 88.0, double(i / 8633 % 83) / 82.0};
}

// What conversion cost when every colour got a transform of its own.
double FreshTransformPerColour(size_t count, double& checksum) {
    cmsHPROFILE rgb =
        cmsOpenProfileFromFile(GCDefaultProfileNames::GetDefaultProfilePath(E::kColorRGB).GetNativePath().c_str(), "r");
    cmsHPROFILE cmyk = cmsOpenProfileFromFile(
        GCDefaultProfileNames::GetDefaultProfilePath(E::kColorCMYK).GetNativePath().c_str(), "r");
    if (!rgb || !cmyk) {
        std::cerr << "the default profiles cannot be read\n";
        std::exit(2);
    }
    const Clock::time_point start = Clock::now();
    for (size_t i = 0; i < count; ++i) {
        std::vector<double> in = Colour(i), out(4);
        cmsHTRANSFORM t = cmsCreateTransform(rgb, TYPE_RGB_DBL, cmyk, TYPE_CMYK_DBL, INTENT_PERCEPTUAL, 0);
        cmsDoTransform(t, in.data(), out.data(), 1);
        cmsDeleteTransform(t);
        checksum += out[0];
    }
    const double seconds = Seconds(start);
    cmsCloseProfile(rgb);
    cmsCloseProfile(cmyk);
    return seconds;
}

double ConvertColours(size_t count, double& checksum) {
    const GCColorManipulation& cm = GCColorManipulation::GetInstance();
    const Clock::time_point start = Clock::now();
    for (size_t i = 0; i < count; ++i) checksum += cm.ConvertColor(E::kColorRGB, Colour(i), E::kColorCMYK)[0];
    return Seconds(start);
}

void Report(const char* what, double seconds, size_t count) {
    std::printf("%-44s %10.3f s  %10.2f us per colour\n", what, seconds, seconds * 1e6 / double(count));
}
}  // namespace

int main(int argc, char** argv) {
    size_t colours = 100000, fresh = 2000;
    int threads = 4;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--colours" && i + 1 < argc)
            colours = size_t(std::atol(argv[++i]));
        else if (a == "--fresh" && i + 1 < argc)
            fresh = size_t(std::atol(argv[++i]));
        else if (a == "--threads" && i + 1 < argc)
            threads = std::atoi(argv[++i]);
        else {
            std::cerr << "bench_inkworks [--colours N] [--fresh N] [--threads N]\n";
            return a == "--help" ? 0 : 2;
        }
    }
    if (colours == 0 || fresh == 0 || threads < 1) return 2;
    GCInkworksLayer::Initialize();
    GFileSystemBase::SetSpecialPath(GFileSystemBase::kResourcesFolder, GPathName(TARVEX_RESOURCES));
    GCColorManipulation& cm = GCColorManipulation::GetInstance();
    cm.PushLevel();
    cm.SetLevelCMMEnabled(E::kStateOn, E::kCategoryBoth);

    double checksum = 0;
    const double before = FreshTransformPerColour(fresh, checksum);
    Report("fresh transform per colour", before, fresh);
    std::printf("%-44s %10.3f s\n", ("  scaled up to " + std::to_string(colours) + " colours").c_str(),
                before * double(colours) / double(fresh));

    ConvertColours(1, checksum);  // the transform is built once
    const double after = ConvertColours(colours, checksum);
    Report("ConvertColor, transform from the cache", after, colours);

    std::vector<uint8_t> rgb(colours * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 2654435761u >> 24);
    Clock::time_point start = Clock::now();
    const std::vector<uint8_t> exact = cm.ConvertSamples(E::kColorRGB, rgb, E::kColorCMYK);
    Report("ConvertSamples (pixel by pixel)", Seconds(start), colours);
    std::vector<uint8_t> whole(colours * 4);
    start = Clock::now();
    if (!cm.ConvertSamplesInOneTransform(E::kColorRGB, rgb.data(), colours, E::kColorCMYK, whole.data(), 0)) return 2;
    Report("ConvertSamplesInOneTransform (8-bit)", Seconds(start), colours);

    std::vector<std::thread> workers;
    std::vector<double> sums(size_t(threads), 0.0);
    start = Clock::now();
    for (int t = 0; t < threads; ++t) workers.emplace_back([&, t] { ConvertColours(colours, sums[size_t(t)]); });
    for (std::thread& w : workers) w.join();
    const double parallel = Seconds(start);
    Report(("ConvertColor in " + std::to_string(threads) + " threads (wall)").c_str(), parallel,
           colours * size_t(threads));
    for (double s : sums) checksum += s;

    const double speedup = (before / double(fresh)) / (after / double(colours));
    std::printf(
        "speed-up of ConvertColor per colour: %.1fx (goal: at least 10x)   [checksum %.3f, %zu transforms built]\n",
        speedup, checksum + exact[0] + whole[0], size_t(GCColorTransformCache::GetInstance().GetBuildCount()));
    cm.Reset();
    GCInkworksLayer::Finalize();
    return speedup >= 10.0 ? 0 : 1;
}
