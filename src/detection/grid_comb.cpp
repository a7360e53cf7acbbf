#include "detection/grid_comb.h"

#include <algorithm>
#include <cmath>

namespace kivo {

namespace {

constexpr int kBinsPerSpread = 1000;
constexpr double kToothShare = 0.2;  // a tooth gathers the lines this many spacings either side: the
                                     // straightening is only roughly even
constexpr double kCoarseSpacingStep = 1.005;
constexpr double kCoarseOffsetShare = 0.1;
constexpr double kFineSpacingStep = 1.001;
constexpr double kFineOffsetStep = 0.5;
constexpr double kRoundingMargin = 1e-9;  // of a score, more than running sums can round it by

// Summed weight below a fractional bin, from the running sums of the histogram.
inline double weightBelow(const std::vector<double>& runningSum, double bin) {
    const double last = static_cast<double>(runningSum.size() - 1);
    bin = std::clamp(bin, 0.0, last);
    const size_t lower = static_cast<size_t>(bin);
    const size_t upper = std::min(lower + 1, runningSum.size() - 1);
    const double t = bin - static_cast<double>(lower);
    return runningSum[lower] * (1.0 - t) + runningSum[upper] * t;
}

}  // namespace

std::pair<double, double> weightedQuantiles(std::vector<WeightedPosition> positions, double low, double high) {
    if (positions.empty()) return {0.0, 0.0};
    std::sort(positions.begin(), positions.end(),
              [](const WeightedPosition& a, const WeightedPosition& b) { return a.position < b.position; });
    double total = 0.0;
    for (const WeightedPosition& p : positions) total += p.weight;
    auto below = [&](double share) {
        double sum = 0.0;
        for (const WeightedPosition& p : positions) {
            sum += p.weight;
            if (sum >= share * total) return p.position;
        }
        return positions.back().position;
    };
    return {below(low), below(high)};
}

std::optional<Comb> fitComb(const std::vector<WeightedPosition>& positions, const DetectionOptions& options) {
    if (positions.size() < kGridLines) return std::nullopt;
    const auto [low, high] = weightedQuantiles(positions, 0.05, 0.95);
    const double spread = high - low;
    if (!(spread > 0.0)) return std::nullopt;
    // Bins over the spread and half of it again on either side.
    const double binWidth = spread / kBinsPerSpread;
    const double origin = low - spread / 2.0;
    const size_t binCount = 2 * kBinsPerSpread;
    std::vector<double> histogram(binCount + 1, 0.0);
    for (const WeightedPosition& p : positions) {
        const double bin = (p.position - origin) / binWidth;
        if (bin < 0.0 || bin >= static_cast<double>(binCount)) continue;
        histogram[static_cast<size_t>(bin)] += p.weight;
    }
    std::vector<double> runningSum(binCount + 2, 0.0);
    for (size_t i = 0; i <= binCount; ++i) runningSum[i + 1] = runningSum[i] + histogram[i];

    auto gathered = [&](double at, double spacing) {
        const double reach = std::max(1.0, kToothShare * spacing);
        return weightBelow(runningSum, at + reach) - weightBelow(runningSum, at - reach);
    };
    // A tooth counts what it gathers over what lies halfway to its neighbours, so texture,
    // which is everywhere, counts for nothing on average; square roots make a comb whose
    // teeth all find lines beat one with a few strong ones.
    auto signedRoot = [](double rise) { return std::copysign(std::sqrt(std::abs(rise)), rise); };
    auto toothScore = [&](double centre, double spacing) {
        return signedRoot(gathered(centre, spacing) -
                          (gathered(centre - spacing / 2, spacing) + gathered(centre + spacing / 2, spacing)) / 2);
    };
    // Coarse steps first, offsets a tenth of a spacing apart: what each place gathers is
    // worked out once (half a spacing is a whole number of places), each tooth's signed root
    // once, and every comb of that spacing adds up 19 of them.
    Comb best;
    const double minSpacing = kBinsPerSpread * options.minSpacingShare;
    const double maxSpacing = kBinsPerSpread * options.maxSpacingShare;
    const int stepsPerSpacing = static_cast<int>(std::lround(1.0 / kCoarseOffsetShare));
    const int halfSpacing = stepsPerSpacing / 2;
    std::vector<double> around, tooth, running;
    for (double spacing = minSpacing; spacing <= maxSpacing; spacing *= kCoarseSpacingStep) {
        const double step = spacing / stepsPerSpacing;
        const int places = static_cast<int>(static_cast<double>(binCount) / step);
        const int combs = places - (kGridLines - 1) * stepsPerSpacing;
        if (combs <= 0) continue;
        around.resize(static_cast<size_t>(places + 2 * halfSpacing));
        for (int m = -halfSpacing; m < places + halfSpacing; ++m) around[static_cast<size_t>(m + halfSpacing)] = gathered(m * step, spacing);
        tooth.resize(static_cast<size_t>(places));
        for (int m = 0; m < places; ++m) {
            const double* at = &around[static_cast<size_t>(m + halfSpacing)];
            tooth[static_cast<size_t>(m)] = signedRoot(at[0] - (at[-halfSpacing] + at[halfSpacing]) / 2);
        }
        // The combs a whole spacing apart share 18 teeth: running sums along every tenth place
        // rank them all at once, and the teeth of any that may beat the best are added up
        // one by one, as that best was.
        running.assign(static_cast<size_t>(places + stepsPerSpacing), 0.0);
        for (int m = 0; m < places; ++m) running[static_cast<size_t>(m + stepsPerSpacing)] = running[static_cast<size_t>(m)] + tooth[static_cast<size_t>(m)];
        for (int j = 0; j < combs; ++j) {
            const double estimate = running[static_cast<size_t>(j + kGridLines * stepsPerSpacing)] - running[static_cast<size_t>(j)];
            if (estimate <= best.score - kRoundingMargin * (1.0 + std::abs(best.score))) continue;
            double sum = 0.0;
            for (int k = 0; k < kGridLines; ++k) sum += tooth[static_cast<size_t>(j + k * stepsPerSpacing)];
            if (sum > best.score) best = {j * step, spacing, sum};
        }
    }
    const Comb coarse = best;
    for (double spacing = coarse.spacing / kCoarseSpacingStep; spacing <= coarse.spacing * kCoarseSpacingStep;
         spacing *= kFineSpacingStep) {
        const double reach = kCoarseOffsetShare * coarse.spacing;
        for (double start = coarse.first - reach; start <= coarse.first + reach; start += kFineOffsetStep) {
            double sum = 0.0;
            for (int k = 0; k < kGridLines; ++k) sum += toothScore(start + k * spacing, spacing);
            if (sum > best.score) best = {start, spacing, sum};
        }
    }
    if (best.score <= 0.0) return std::nullopt;
    // Against what its teeth gather in all, root by root: a comb of lines alone scores all of it.
    double teeth = 0.0;
    for (int k = 0; k < kGridLines; ++k) teeth += std::sqrt(std::max(0.0, gathered(best.first + k * best.spacing, best.spacing)));
    best.contrast = best.score / teeth;

    // Least squares through the edges each tooth gathered.
    double sw = 0, sk = 0, sx = 0, skk = 0, skx = 0;
    for (const WeightedPosition& p : positions) {
        const double bin = (p.position - origin) / binWidth;
        const double k = std::round((bin - best.first) / best.spacing);
        if (k < 0 || k >= kGridLines) continue;
        if (std::abs(bin - (best.first + k * best.spacing)) > kToothShare * best.spacing) continue;
        sw += p.weight;
        sk += p.weight * k;
        sx += p.weight * bin;
        skk += p.weight * k * k;
        skx += p.weight * k * bin;
    }
    const double determinant = sw * skk - sk * sk;
    if (determinant > 0.0) {
        best.spacing = (sw * skx - sk * sx) / determinant;
        best.first = (sx - best.spacing * sk) / sw;
    }
    best.first = origin + best.first * binWidth;
    best.spacing *= binWidth;
    return best;
}

}  // namespace kivo
