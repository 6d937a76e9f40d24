// SPDX-License-Identifier: GPL-3.0-or-later
#include "tosses.h"

#include <Eigen/Dense>
#include <unsupported/Eigen/LevenbergMarquardt>

#include <algorithm>
#include <cmath>
#include <limits>

#include "exactmotion.h"

namespace kvelta {

namespace {

double norm3(const double w[3])
{
    return std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
}

void sample(const GyroSeries &s, std::size_t i, double w[3])
{
    w[0] = s.wx[i];
    w[1] = s.wy[i];
    w[2] = s.wz[i];
}

bool clipped(const GyroSeries &s, std::size_t i, double limit)
{
    return std::abs(s.wx[i]) >= limit || std::abs(s.wy[i]) >= limit || std::abs(s.wz[i]) >= limit;
}

// Small angles about x, then y, then z: R = Rz·Ry·Rx, row-major.
void rotationMatrix(const double a[3], double R[9])
{
    const double cx = std::cos(a[0]), sx = std::sin(a[0]), cy = std::cos(a[1]), sy = std::sin(a[1]);
    const double cz = std::cos(a[2]), sz = std::sin(a[2]);
    Eigen::Matrix3d rx, ry, rz;
    rx << 1, 0, 0, 0, cx, -sx, 0, sx, cx;
    ry << cy, 0, sy, 0, 1, 0, -sy, 0, cy;
    rz << cz, -sz, 0, sz, cz, 0, 0, 0, 1;
    const Eigen::Matrix3d m = rz * ry * rx;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) R[3 * r + c] = m(r, c);
}

void eulerRate(const double I[3], const double w[3], double d[3])
{
    d[0] = (I[1] - I[2]) / I[0] * w[1] * w[2];
    d[1] = (I[2] - I[0]) / I[1] * w[2] * w[0];
    d[2] = (I[0] - I[1]) / I[2] * w[0] * w[1];
}

// Euler's equations by RK4 from (t, w) to `target`, forwards or backwards, at steps small
// enough that |ω|·h ≤ 0.03: the local error (|ω|h)⁵/120 stays below 3e-10 of |ω| a step.
void propagate(const double I[3], double w[3], double &t, double target)
{
    const double rate = std::max(norm3(w), 1e-9);
    const double hMax = std::min(2e-3, 0.03 / rate);
    while (std::abs(target - t) > 1e-12) {
        // Moments far from any body can make ω run away: stop, and let the fit see a huge miss.
        if (!(norm3(w) < 1e4)) {
            w[0] = w[1] = w[2] = 1e4;
            t = target;
            return;
        }
        const double h = std::copysign(std::min(hMax, std::abs(target - t)), target - t);
        double k1[3], k2[3], k3[3], k4[3], v[3];
        eulerRate(I, w, k1);
        for (int j = 0; j < 3; ++j) v[j] = w[j] + 0.5 * h * k1[j];
        eulerRate(I, v, k2);
        for (int j = 0; j < 3; ++j) v[j] = w[j] + 0.5 * h * k2[j];
        eulerRate(I, v, k3);
        for (int j = 0; j < 3; ++j) v[j] = w[j] + h * k3[j];
        eulerRate(I, v, k4);
        for (int j = 0; j < 3; ++j) w[j] += h / 6 * (k1[j] + 2 * k2[j] + 2 * k3[j] + k4[j]);
        t += h;
    }
}

// The moments (up to scale) that make Euler's equations hold best over samples a…b, from
// ω̇ by central differences: I₁ω̇₁ − (I₂ − I₃)ω₂ω₃ = 0 and its turns are linear in I. False
// when the samples do not tell (a steady spin satisfies any moments).
bool linearMoments(const GyroSeries &s, std::size_t a, std::size_t b, double limit, double I[3])
{
    Eigen::Matrix3d M = Eigen::Matrix3d::Zero();
    int rows = 0;
    for (std::size_t i = std::max<std::size_t>(a, 1); i <= b && i + 1 < s.size(); ++i) {
        if (clipped(s, i - 1, limit) || clipped(s, i, limit) || clipped(s, i + 1, limit)) continue;
        const double dt = s.t[i + 1] - s.t[i - 1];
        const double d[3] = {(s.wx[i + 1] - s.wx[i - 1]) / dt, (s.wy[i + 1] - s.wy[i - 1]) / dt,
                             (s.wz[i + 1] - s.wz[i - 1]) / dt};
        const double w[3] = {s.wx[i], s.wy[i], s.wz[i]};
        const Eigen::RowVector3d r1(d[0], -w[1] * w[2], w[1] * w[2]);
        const Eigen::RowVector3d r2(w[2] * w[0], d[1], -w[2] * w[0]);
        const Eigen::RowVector3d r3(-w[0] * w[1], w[0] * w[1], d[2]);
        M += r1.transpose() * r1 + r2.transpose() * r2 + r3.transpose() * r3;
        ++rows;
    }
    if (rows < 10) return false;
    Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> eig(M);
    const Eigen::Vector3d v = eig.eigenvectors().col(0);
    if (!(eig.eigenvalues()(0) < 0.05 * eig.eigenvalues()(1))) return false;
    const double sign = v.sum() < 0 ? -1 : 1;
    for (int j = 0; j < 3; ++j) {
        I[j] = sign * v(j);
        if (!(I[j] > 0)) return false;
    }
    const double smallest = std::min({I[0], I[1], I[2]});
    for (int j = 0; j < 3; ++j) I[j] /= smallest;
    // A body's moments obey the triangle inequality; a bigger excess is noise, not a body.
    return std::max({I[0], I[1], I[2]}) < 20;
}

double median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// One least-squares problem: segments of samples, each its own ω₀ (body frame, at the segment's
// start time), sharing the moments (log-ratios to a reference axis), bias and rotation, any of
// which may be held fixed. Weak priors keep the bias and rotation near zero when the data do not
// tell them.
struct Problem {
    const GyroSeries &s;
    struct Segment {
        std::vector<std::size_t> samples; // not clipped, in time order
        double t0 = 0;
    };
    std::vector<Segment> segments;
    bool fitMoments = true, fitBias = true, fitRotation = true;
    int ref = 0; // the axis whose moment is fixed at 1 while fitting
    double moments[3] = {1, 1, 1}, bias[3] = {0, 0, 0}, angles[3] = {0, 0, 0};

    explicit Problem(const GyroSeries &series) : s(series) {}

    int momentParams() const { return fitMoments ? 2 : 0; }
    int sharedParams() const { return momentParams() + (fitBias ? 3 : 0) + (fitRotation ? 3 : 0); }
    int inputs() const { return sharedParams() + 3 * int(segments.size()); }
    int priorRows() const { return (fitBias ? 3 : 0) + (fitRotation ? 3 : 0); }
    int rowOffset(std::size_t k) const
    {
        int r = 0;
        for (std::size_t j = 0; j < k; ++j) r += 3 * int(segments[j].samples.size());
        return r;
    }
    int values() const { return rowOffset(segments.size()) + priorRows(); }

    void otherAxes(int o[2]) const
    {
        o[0] = (ref + 1) % 3;
        o[1] = (ref + 2) % 3;
    }

    Eigen::VectorXd pack(const std::vector<std::array<double, 3>> &w0) const
    {
        Eigen::VectorXd x(inputs());
        int p = 0;
        if (fitMoments) {
            int o[2];
            otherAxes(o);
            x(p++) = std::log(moments[o[0]] / moments[ref]);
            x(p++) = std::log(moments[o[1]] / moments[ref]);
        }
        if (fitBias)
            for (double b : bias) x(p++) = b;
        if (fitRotation)
            for (double a : angles) x(p++) = a;
        for (const auto &w : w0)
            for (double c : w) x(p++) = c;
        return x;
    }

    void unpack(const Eigen::VectorXd &x, double I[3], double b[3], double a[3]) const
    {
        int p = 0;
        for (int j = 0; j < 3; ++j) {
            I[j] = moments[j];
            b[j] = bias[j];
            a[j] = angles[j];
        }
        if (fitMoments) {
            int o[2];
            otherAxes(o);
            I[ref] = 1;
            I[o[0]] = std::exp(x(p++));
            I[o[1]] = std::exp(x(p++));
        }
        if (fitBias)
            for (int j = 0; j < 3; ++j) b[j] = x(p++);
        if (fitRotation)
            for (int j = 0; j < 3; ++j) a[j] = x(p++);
    }

    void segmentResiduals(std::size_t k, const Eigen::VectorXd &x, const double I[3], const double b[3],
                          const double R[9], Eigen::Ref<Eigen::VectorXd> f) const
    {
        const int p = sharedParams() + 3 * int(k);
        double w[3] = {x(p), x(p + 1), x(p + 2)};
        double t = segments[k].t0;
        int row = 0;
        for (std::size_t i : segments[k].samples) {
            propagate(I, w, t, s.t[i]);
            const double m[3] = {s.wx[i], s.wy[i], s.wz[i]};
            for (int r = 0; r < 3; ++r)
                f(row++) = R[3 * r] * w[0] + R[3 * r + 1] * w[1] + R[3 * r + 2] * w[2] + b[r] - m[r];
        }
    }

    void residuals(const Eigen::VectorXd &x, Eigen::VectorXd &f) const
    {
        double I[3], b[3], a[3], R[9];
        unpack(x, I, b, a);
        rotationMatrix(a, R);
        int row = 0;
        for (std::size_t k = 0; k < segments.size(); ++k) {
            const int n = 3 * int(segments[k].samples.size());
            segmentResiduals(k, x, I, b, R, f.segment(row, n));
            row += n;
        }
        // A bias of 0.1 rad/s or a turn of 3° weighs as much as one sample off by 0.02 rad/s.
        const double scale = 0.02;
        if (fitBias)
            for (int j = 0; j < 3; ++j) f(row++) = b[j] / 0.1 * scale;
        if (fitRotation)
            for (int j = 0; j < 3; ++j) f(row++) = a[j] / 0.05 * scale;
    }
};

struct Functor : Eigen::DenseFunctor<double> {
    const Problem &p;
    explicit Functor(const Problem &problem) : DenseFunctor<double>(problem.inputs(), problem.values()), p(problem) {}

    int operator()(const Eigen::VectorXd &x, Eigen::VectorXd &f) const
    {
        p.residuals(x, f);
        return 0;
    }

    // Forward differences. A segment's ω₀ moves only that segment's rows, so its columns cost
    // one segment each rather than the whole problem.
    int df(const Eigen::VectorXd &x, Eigen::MatrixXd &J) const
    {
        Eigen::VectorXd f0(p.values()), f1(p.values());
        p.residuals(x, f0);
        J.setZero(p.values(), p.inputs());
        const int shared = p.sharedParams();
        for (int j = 0; j < shared; ++j) {
            Eigen::VectorXd y = x;
            const double h = 1e-7 * std::max(1.0, std::abs(x(j)));
            y(j) += h;
            p.residuals(y, f1);
            J.col(j) = (f1 - f0) / h;
        }
        double I[3], b[3], a[3], R[9];
        p.unpack(x, I, b, a);
        rotationMatrix(a, R);
        for (std::size_t k = 0; k < p.segments.size(); ++k) {
            const int row = p.rowOffset(k), n = 3 * int(p.segments[k].samples.size());
            Eigen::VectorXd g(n);
            for (int c = 0; c < 3; ++c) {
                const int j = shared + 3 * int(k) + c;
                Eigen::VectorXd y = x;
                const double h = 1e-7 * std::max(1.0, std::abs(x(j)));
                y(j) += h;
                p.segmentResiduals(k, y, I, b, R, g);
                J.block(row, j, n, 1) = (g - f0.segment(row, n)) / h;
            }
        }
        return 0;
    }
};

struct Solution {
    Eigen::VectorXd x;
    Eigen::MatrixXd covariance;
    double rms = 0;
};

Solution solve(const Problem &p, Eigen::VectorXd x)
{
    Functor functor(p);
    Eigen::LevenbergMarquardt<Functor> lm(functor);
    lm.setMaxfev(200);
    lm.setXtol(1e-10);
    lm.setFtol(1e-12);
    lm.minimize(x);
    Solution sol;
    sol.x = x;
    Eigen::VectorXd f(p.values());
    p.residuals(x, f);
    const int m = p.values() - p.priorRows(), n = p.inputs();
    sol.rms = m > 0 ? std::sqrt(f.head(m).squaredNorm() / m) : 0;
    Eigen::MatrixXd J;
    functor.df(x, J);
    const double s2 = f.squaredNorm() / std::max(1, p.values() - n);
    // (JᵀJ)⁻¹ through its eigenvalues: directions the data do not tell get an infinite variance
    // instead of a number that only rounding made.
    Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eig(J.transpose() * J);
    const double top = std::max(eig.eigenvalues().maxCoeff(), 1e-300);
    Eigen::VectorXd inv(n);
    for (int i = 0; i < n; ++i) {
        const double l = eig.eigenvalues()(i);
        inv(i) = l > 1e-13 * top ? 1 / l : 1e30;
    }
    sol.covariance = s2 * eig.eigenvectors() * inv.asDiagonal() * eig.eigenvectors().transpose();
    return sol;
}

// The moments normalised to the smallest, their relative uncertainties from the log-ratios'
// covariance, and which of them are ill-determined.
void reportMoments(const Problem &p, const Solution &sol, double I[3], double sigma[3], bool ill[3])
{
    double b[3], a[3];
    p.unpack(sol.x, I, b, a);
    if (!p.fitMoments) {
        for (int j = 0; j < 3; ++j) sigma[j] = 0, ill[j] = false;
        return;
    }
    int o[2];
    p.otherAxes(o);
    // ln(I_j / I_ref) for each axis, as parameter index (−1: the reference itself, zero).
    int index[3];
    index[p.ref] = -1;
    index[o[0]] = 0;
    index[o[1]] = 1;
    const int smallest = int(std::min_element(I, I + 3) - I);
    auto cov = [&](int j, int k) { return index[j] < 0 || index[k] < 0 ? 0.0 : sol.covariance(index[j], index[k]); };
    const double lowest = I[smallest];
    for (int j = 0; j < 3; ++j) {
        I[j] /= lowest;
        const double var = cov(j, j) + cov(smallest, smallest) - 2 * cov(j, smallest);
        sigma[j] = I[j] * std::sqrt(std::max(0.0, var));
        ill[j] = !(sigma[j] <= 0.05 * I[j]);
    }
}

std::vector<std::size_t> usable(const GyroSeries &s, std::size_t first, std::size_t last, double limit,
                                int &clippedCount)
{
    std::vector<std::size_t> v;
    clippedCount = 0;
    for (std::size_t i = first; i <= last; ++i) {
        if (clipped(s, i, limit))
            ++clippedCount;
        else
            v.push_back(i);
    }
    return v;
}

struct OneFit {
    Problem problem;
    Solution sol;
    TossFit fit;
};

// Model ω (sensor frame, bias added) at sample i for a fitted single-toss problem.
void modelAt(const Problem &p, const Eigen::VectorXd &x, std::size_t i, double out[3])
{
    double I[3], b[3], a[3], R[9];
    p.unpack(x, I, b, a);
    rotationMatrix(a, R);
    const int q = p.sharedParams();
    double w[3] = {x(q), x(q + 1), x(q + 2)};
    double t = p.segments[0].t0;
    propagate(I, w, t, p.s.t[i]);
    for (int r = 0; r < 3; ++r) out[r] = R[3 * r] * w[0] + R[3 * r + 1] * w[1] + R[3 * r + 2] * w[2] + b[r];
}

// Fits one toss: the moments (unless fixed) and ω₀, with bias and rotation held. Long windows
// are fitted over a growing part of them, so that a wrong minimum is not reached in one jump.
// With `refine`, the window's edges then move to where the fitted motion stops explaining the
// samples, and the fit is repeated over the new window.
bool fitOne(const GyroSeries &s, Toss window, const double I0[3], bool fitMoments, const double bias[3],
            const double angles[3], const TossOptions &opt, bool refine, TossFit &out)
{
    Problem p(s);
    p.fitMoments = fitMoments;
    p.fitBias = p.fitRotation = false;
    for (int j = 0; j < 3; ++j) {
        p.moments[j] = I0[j];
        p.bias[j] = bias[j];
        p.angles[j] = angles[j];
    }
    Eigen::Matrix3d R;
    {
        double r[9];
        rotationMatrix(angles, r);
        R = Eigen::Map<Eigen::Matrix<double, 3, 3, Eigen::RowMajor>>(r);
    }
    int clippedCount = 0;
    std::vector<std::size_t> all = usable(s, window.first, window.last, opt.clipLimit, clippedCount);
    if (all.size() < 8) return false;
    p.segments.resize(1);
    p.segments[0].t0 = s.t[window.first];

    // From one set of moments: ω₀ from the first usable sample (saturated ones before it are
    // gone back over along the motion), then the fit over a growing part of the window.
    auto grow = [&](const double *I0start, Eigen::VectorXd &x) {
        for (int j = 0; j < 3; ++j) p.moments[j] = I0start[j];
        p.ref = int(std::min_element(I0start, I0start + 3) - I0start);
        const Eigen::Vector3d m0(s.wx[all[0]] - bias[0], s.wy[all[0]] - bias[1], s.wz[all[0]] - bias[2]);
        const Eigen::Vector3d wb = R.transpose() * m0;
        double w[3] = {wb(0), wb(1), wb(2)}, t = s.t[all[0]];
        propagate(I0start, w, t, p.segments[0].t0);
        x = p.pack({{w[0], w[1], w[2]}});
        Solution sol;
        for (double span = 0.3;; span *= 1.6) {
            p.segments[0].samples.clear();
            for (std::size_t i : all)
                if (s.t[i] - p.segments[0].t0 <= span) p.segments[0].samples.push_back(i);
            if (p.segments[0].samples.size() < 8) continue;
            sol = solve(p, x);
            x = sol.x;
            if (p.segments[0].samples.size() == all.size()) break;
        }
        return sol;
    };
    // A few starts, the best kept: the linear estimate, and the same body in each order of its
    // axes (a wobble about the largest axis and a flip about the middle one look alike at first).
    std::vector<std::array<double, 3>> starts{{I0[0], I0[1], I0[2]}};
    if (fitMoments) {
        std::array<double, 3> base{1.0, 1.8, 2.6};
        do starts.push_back(base);
        while (std::next_permutation(base.begin(), base.end()));
    }
    Eigen::VectorXd x;
    Solution sol;
    double best = std::numeric_limits<double>::infinity();
    std::array<double, 3> bestMoments{};
    int bestRef = 0;
    double meanRate = 0;
    for (std::size_t i : all) meanRate += std::sqrt(s.wx[i] * s.wx[i] + s.wy[i] * s.wy[i] + s.wz[i] * s.wz[i]);
    meanRate /= double(all.size());
    for (const auto &start : starts) {
        // A fit within 0.3 % of |ω| is at the noise: no other start will do better.
        if (best < 0.003 * meanRate) break;
        Eigen::VectorXd y;
        const Solution trial = grow(start.data(), y);
        if (trial.rms < best) {
            best = trial.rms;
            sol = trial;
            x = y;
            std::copy(p.moments, p.moments + 3, bestMoments.begin());
            bestRef = p.ref;
        }
    }
    std::copy(bestMoments.begin(), bestMoments.end(), p.moments);
    p.ref = bestRef;
    // Twice: the first window may hold the end of the wind-up, which the first fit then bends to.
    for (int round = 0; refine && round < 2; ++round) {
        // Free flight explains a sample when it misses by little more than it misses the samples
        // in the middle of the window (noise, drag), or by 0.5 % of |ω|.
        auto miss = [&](std::size_t i) {
            double m[3];
            modelAt(p, x, i, m);
            const double d[3] = {m[0] - s.wx[i], m[1] - s.wy[i], m[2] - s.wz[i]};
            return norm3(d);
        };
        double core = 0;
        int coreCount = 0;
        for (std::size_t k = all.size() / 5; k < all.size() - all.size() / 5; ++k, ++coreCount) {
            const double d = miss(all[k]);
            core += d * d;
        }
        core = std::sqrt(core / std::max(1, coreCount));
        auto explains = [&](std::size_t i) {
            if (clipped(s, i, opt.clipLimit)) return true;
            const double w[3] = {s.wx[i], s.wy[i], s.wz[i]};
            return miss(i) <= std::max({4 * core, 0.002 * norm3(w), 0.05});
        };
        std::size_t first = window.first, last = window.last;
        while (first < last && !explains(first)) ++first;
        while (last > first && !explains(last)) --last;
        // Outwards by a few samples at most: past the plateau the hand's last push fits as well.
        // Not across saturated samples: what lies beyond them is not checked by anything.
        for (int k = 0; k < 3 && first > 0 && !clipped(s, first, opt.clipLimit) && explains(first - 1); ++k) --first;
        for (int k = 0; k < 3 && last + 1 < s.size() && !clipped(s, last, opt.clipLimit) && explains(last + 1); ++k)
            ++last;
        if (first == window.first && last == window.last) break;
        // ω₀ moves to the new start along the fitted motion.
        const int q = p.sharedParams();
        double I[3], b[3], a[3];
        p.unpack(x, I, b, a);
        double w[3] = {x(q), x(q + 1), x(q + 2)}, t = p.segments[0].t0;
        propagate(I, w, t, s.t[first]);
        window.first = first;
        window.last = last;
        all = usable(s, first, last, opt.clipLimit, clippedCount);
        if (all.size() < 8) return false;
        p.segments[0].t0 = s.t[first];
        p.segments[0].samples = all;
        x(q) = w[0];
        x(q + 1) = w[1];
        x(q + 2) = w[2];
        sol = solve(p, x);
        x = sol.x;
    }

    window.start = s.t[window.first];
    window.end = s.t[window.last];
    double sum = 0;
    for (std::size_t i = window.first; i <= window.last; ++i) {
        double w[3];
        sample(s, i, w);
        sum += norm3(w);
    }
    window.meanRate = sum / double(window.last - window.first + 1);

    out = TossFit();
    out.toss = window;
    out.clipped = clippedCount;
    out.rms = sol.rms;
    reportMoments(p, sol, out.moments, out.momentSigma, out.illDetermined);
    // A steady spin fits any moments (ω along a principal axis, or in the plane of two equal
    // ones): it says nothing of them, whatever the Jacobian at one of its many minima claims.
    {
        Eigen::Vector3d mean = Eigen::Vector3d::Zero();
        for (std::size_t i : all) mean += Eigen::Vector3d(s.wx[i], s.wy[i], s.wz[i]);
        mean /= double(all.size());
        double spread = 0;
        for (std::size_t i : all) spread += (Eigen::Vector3d(s.wx[i], s.wy[i], s.wz[i]) - mean).squaredNorm();
        out.steady = std::sqrt(spread / double(all.size())) < 0.02 * mean.norm();
        if (out.steady && fitMoments)
            for (bool &ill : out.illDetermined) ill = true;
    }
    const int q = p.sharedParams();
    const Eigen::Vector3d wb(x(q), x(q + 1), x(q + 2));
    const Eigen::Vector3d ws = R * wb;
    for (int j = 0; j < 3; ++j) {
        out.w0[j] = ws(j);
        out.w0Sigma[j] = std::sqrt(std::max(0.0, sol.covariance(q + j, q + j)));
    }

    // Flips and their period, from the samples turned into the principal frame.
    double I[3], b[3], a[3];
    p.unpack(x, I, b, a);
    int order[3] = {0, 1, 2};
    std::sort(order, order + 3, [&](int u, int v) { return I[u] < I[v]; });
    const int mid = order[1];
    bool positive = false, negative = false;
    std::vector<double> reversals;
    double previous = 0, previousT = 0;
    for (std::size_t i : all) {
        const Eigen::Vector3d m(s.wx[i] - bias[0], s.wy[i] - bias[1], s.wz[i] - bias[2]);
        const Eigen::Vector3d wbody = R.transpose() * m;
        const double c = wbody(mid);
        if (std::abs(c) >= 0.5 * wbody.norm()) (c > 0 ? positive : negative) = true;
        if (i != all.front() && ((c > 0) != (previous > 0)))
            reversals.push_back(previousT + (s.t[i] - previousT) * previous / (previous - c));
        previous = c;
        previousT = s.t[i];
    }
    out.flips = positive && negative;
    if (out.flips && reversals.size() >= 2)
        out.periodMeasured = 2 * (reversals.back() - reversals.front()) / double(reversals.size() - 1);
    if (out.flips) {
        const double w[3] = {wb(0), wb(1), wb(2)};
        const double R0[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        const ExactMotion motion(I[0], I[1], I[2], w, R0);
        const double half = motion.halfPeriod();
        if (motion.valid() && std::isfinite(half)) out.periodFit = 2 * half;
    }
    return true;
}

} // namespace

std::vector<Toss> findTosses(const GyroSeries &s, const TossOptions &opt)
{
    std::vector<Toss> found;
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
        double w[3];
        sample(s, i, w);
        if (norm3(w) <= opt.activeRate) {
            ++i;
            continue;
        }
        // A stretch of fast turning; short dips below the threshold do not end it.
        std::size_t a = i, b = i, quiet = 0;
        for (std::size_t j = i + 1; j < n; ++j) {
            sample(s, j, w);
            if (norm3(w) > opt.activeRate) {
                b = j;
                quiet = 0;
            } else if (++quiet > 5) {
                break;
            }
        }
        i = b + 1;
        if (s.t[b] - s.t[a] < opt.minDuration) continue;

        // The moments from a short core of the stretch, and the flat |I·ω| around it; the core
        // slides along the stretch (the hand's push and catch at its ends, or a long stretch of
        // handling around a short flight, would spoil an estimate over all of it) and the
        // longest flat run wins.
        std::size_t lo = 0, hi = 0;
        bool any = false;
        std::vector<double> L(b - a + 1);
        const std::size_t coreLength = std::min<std::size_t>(b - a, 30), stride = 10;
        for (std::size_t core0 = a; core0 + coreLength <= b || core0 == a; core0 += stride) {
            const std::size_t core1 = std::min(b, core0 + coreLength);
            // A spin the core does not tell the moments of: |ω| itself must then stay flat.
            double I[3] = {1, 1, 1};
            if (!linearMoments(s, core0, core1, opt.clipLimit, I)) I[0] = I[1] = I[2] = 1;
            std::vector<double> core;
            for (std::size_t j = a; j <= b; ++j) {
                sample(s, j, w);
                const double l[3] = {I[0] * w[0], I[1] * w[1], I[2] * w[2]};
                L[j - a] = norm3(l);
                if (j >= core0 && j <= core1 && !clipped(s, j, opt.clipLimit)) core.push_back(L[j - a]);
            }
            const double ref = median(core);
            if (!(ref > 0)) continue;
            auto flat = [&](std::size_t j) {
                return clipped(s, j, opt.clipLimit) || std::abs(L[j - a] / ref - 1) <= opt.plateauTolerance;
            };
            const std::size_t seed = (core0 + core1) / 2;
            if (!flat(seed)) continue;
            std::size_t l0 = seed, h0 = seed;
            while (l0 > a && flat(l0 - 1)) --l0;
            while (h0 < b && flat(h0 + 1)) ++h0;
            if (!any || h0 - l0 > hi - lo) {
                lo = l0;
                hi = h0;
                any = true;
            }
        }
        if (!any) continue;
        if (s.t[hi] - s.t[lo] < opt.minDuration) continue;
        Toss t;
        t.first = lo;
        t.last = hi;
        t.start = s.t[lo];
        t.end = s.t[hi];
        double sum = 0;
        for (std::size_t j = lo; j <= hi; ++j) {
            sample(s, j, w);
            sum += norm3(w);
        }
        t.meanRate = sum / double(hi - lo + 1);
        found.push_back(t);
    }
    return found;
}

namespace {

JointFit fitWindows(const GyroSeries &s, const std::vector<Toss> &windows, const FitOptions &opt, bool refine)
{
    JointFit result;
    const double zero[3] = {0, 0, 0};
    // Each toss alone first, bias and rotation zero: the start of the joint fit.
    std::vector<TossFit> alone;
    for (const Toss &w : windows) {
        double I[3] = {1, 1, 1};
        if (opt.fixedMoments) {
            std::copy(opt.moments, opt.moments + 3, I);
        } else if (!linearMoments(s, w.first, w.last, opt.toss.clipLimit, I)) {
            I[0] = 1;
            I[1] = 1.5;
            I[2] = 2;
        }
        TossFit f;
        if (!fitOne(s, w, I, !opt.fixedMoments, zero, zero, opt.toss, refine, f)) continue;
        if (refine && (f.rms > opt.toss.maxRelativeRms * f.toss.meanRate || f.toss.duration() < opt.toss.minDuration))
            continue;
        alone.push_back(f);
    }
    if (alone.empty()) return result;

    // All together: the moments start from the tosses' median.
    Problem p(s);
    p.fitMoments = !opt.fixedMoments;
    if (opt.fixedMoments) {
        std::copy(opt.moments, opt.moments + 3, p.moments);
    } else {
        for (int j = 0; j < 3; ++j) {
            std::vector<double> v;
            for (const TossFit &f : alone) v.push_back(f.moments[j]);
            p.moments[j] = median(v);
        }
    }
    p.ref = int(std::min_element(p.moments, p.moments + 3) - p.moments);
    std::vector<std::array<double, 3>> w0;
    for (const TossFit &f : alone) {
        Problem::Segment seg;
        int clippedCount = 0;
        seg.samples = usable(s, f.toss.first, f.toss.last, opt.toss.clipLimit, clippedCount);
        seg.t0 = s.t[f.toss.first];
        p.segments.push_back(seg);
        w0.push_back({f.w0[0], f.w0[1], f.w0[2]});
    }
    // From the tosses' median; again from the second pass's median when that moved (a first
    // pass without bias and rotation can settle on another minimum), the better kept.
    double bestCost = std::numeric_limits<double>::infinity();
    for (int round = 0; round < 2; ++round) {
        const Solution sol = solve(p, p.pack(w0));
        if (sol.rms >= bestCost) break;
        bestCost = sol.rms;
        double I[3], b[3], a[3];
        p.unpack(sol.x, I, b, a);
        reportMoments(p, sol, result.moments, result.momentSigma, result.illDetermined);
        const int biasAt = p.momentParams();
        for (int j = 0; j < 3; ++j) {
            result.bias[j] = b[j];
            result.rotation[j] = a[j];
            result.biasSigma[j] = p.fitBias ? std::sqrt(std::max(0.0, sol.covariance(biasAt + j, biasAt + j))) : 0;
        }
        result.rms = sol.rms;
        if (std::all_of(alone.begin(), alone.end(), [](const TossFit &f) { return f.steady; }) && p.fitMoments)
            for (bool &ill : result.illDetermined) ill = true;

        // Each toss again with the joint bias and rotation, from the joint moments.
        result.tosses.clear();
        for (const TossFit &f : alone) {
            TossFit g;
            const double *start = opt.fixedMoments ? opt.moments : I;
            if (fitOne(s, f.toss, start, !opt.fixedMoments, b, a, opt.toss, false, g)) result.tosses.push_back(g);
        }
        if (!p.fitMoments || result.tosses.empty()) break;
        double again[3];
        bool moved = false;
        for (int j = 0; j < 3; ++j) {
            std::vector<double> v;
            for (const TossFit &f : result.tosses) v.push_back(f.moments[j]);
            again[j] = median(v);
            moved = moved || std::abs(again[j] / result.moments[j] - 1) > 0.02;
        }
        if (!moved) break;
        std::copy(again, again + 3, p.moments);
        p.ref = int(std::min_element(p.moments, p.moments + 3) - p.moments);
        w0.clear();
        for (const TossFit &f : result.tosses) w0.push_back({f.w0[0], f.w0[1], f.w0[2]});
    }
    result.ok = !result.tosses.empty();
    return result;
}

} // namespace

JointFit fitTosses(const GyroSeries &s, const FitOptions &options)
{
    return fitWindows(s, findTosses(s, options.toss), options, true);
}

JointFit fitTosses(const GyroSeries &s, const std::vector<Toss> &windows, const FitOptions &options)
{
    return fitWindows(s, windows, options, false);
}

std::vector<std::array<double, 9>> integrateOrientation(const GyroSeries &s, std::size_t first, std::size_t last,
                                                        const double bias[3])
{
    std::vector<std::array<double, 9>> out;
    if (first >= s.size() || last < first) return out;
    last = std::min(last, s.size() - 1);
    Eigen::Quaterniond q = Eigen::Quaterniond::Identity();
    auto push = [&] {
        const Eigen::Matrix3d m = q.toRotationMatrix();
        std::array<double, 9> r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) r[std::size_t(3 * i + j)] = m(i, j);
        out.push_back(r);
    };
    push();
    for (std::size_t i = first; i < last; ++i) {
        const double h = s.t[i + 1] - s.t[i];
        // The midpoint rule: the mean of the two ends' ω turns the body by exactly that rate.
        const Eigen::Vector3d w(0.5 * (s.wx[i] + s.wx[i + 1]) - bias[0], 0.5 * (s.wy[i] + s.wy[i + 1]) - bias[1],
                                0.5 * (s.wz[i] + s.wz[i + 1]) - bias[2]);
        const double angle = w.norm() * h;
        const Eigen::Quaterniond step =
            angle > 0 ? Eigen::Quaterniond(Eigen::AngleAxisd(angle, w.normalized())) : Eigen::Quaterniond::Identity();
        q = (q * step).normalized();
        push();
    }
    return out;
}

} // namespace kvelta
