// SPDX-License-Identifier: GPL-3.0-or-later
#include "tosses.h"

#include <Eigen/Dense>
#include <ceres/ceres.h>
#include <unsupported/Eigen/LevenbergMarquardt>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "exactmotion.h"

namespace kvelta {

using Eigen::Matrix3d;
using Eigen::Vector3d;

namespace {

// Sample i's ω, sensor frame.
Vector3d sample(const GyroSeries &s, std::size_t i)
{
    return Vector3d(s.wx[i], s.wy[i], s.wz[i]);
}

bool clipped(const GyroSeries &s, std::size_t i, double limit)
{
    return std::abs(s.wx[i]) >= limit || std::abs(s.wy[i]) >= limit || std::abs(s.wz[i]) >= limit;
}

// The turn from the principal axes to the sensor's: small angles about x, then y, then z,
// R = Rz·Ry·Rx, with its derivatives by each angle.
struct Turn {
    Matrix3d R, dR[3];

    explicit Turn(const Vector3d &a)
    {
        const Matrix3d rx = Eigen::AngleAxisd(a(0), Vector3d::UnitX()).toRotationMatrix();
        const Matrix3d ry = Eigen::AngleAxisd(a(1), Vector3d::UnitY()).toRotationMatrix();
        const Matrix3d rz = Eigen::AngleAxisd(a(2), Vector3d::UnitZ()).toRotationMatrix();
        auto cross = [](const Vector3d &u) {
            Matrix3d m;
            m << 0, -u(2), u(1), u(2), 0, -u(0), -u(1), u(0), 0;
            return m;
        };
        R = principalToSensor(a);
        dR[0] = rz * ry * cross(Vector3d::UnitX()) * rx;
        dR[1] = rz * cross(Vector3d::UnitY()) * ry * rx;
        dR[2] = cross(Vector3d::UnitZ()) * rz * ry * rx;
    }
};

// Euler's equations for one body, ω̇ᵢ = aᵢ·ωⱼ·ωₖ with aᵢ = (Iⱼ − Iₖ)/Iᵢ over the cyclic (i, j, k),
// and how each aᵢ moves with ln Iₘ (the fit's moment parameters are logarithms). With air drag c
// (see tosses.h), ω̇ gains −c·|ω|·ω: the torque −c·|ω|·I·ω divided by I. Quadratic in ω, as air
// drag is at these speeds (a racket's rim at 10 rad/s moves at 3 m/s: a Reynolds number near
// 1e5); on the real racket a linear torque −γ·I·ω fits about as well (median residual 0.71 % of
// |ω| against 0.68 %), so there the data do not decide and the physics does.
struct Body {
    Vector3d a;
    Matrix3d da; // ∂aᵢ/∂ln Iₘ
    double c = 0;

    explicit Body(const Vector3d &I, double drag = 0) : c(drag)
    {
        for (int i = 0; i < 3; ++i) {
            const int j = (i + 1) % 3, k = (i + 2) % 3;
            a(i) = (I(j) - I(k)) / I(i);
            da(i, i) = -a(i);
            da(i, j) = I(j) / I(i);
            da(i, k) = -I(k) / I(i);
        }
    }
    Vector3d rate(const Vector3d &w) const
    {
        Vector3d r(a(0) * w(1) * w(2), a(1) * w(2) * w(0), a(2) * w(0) * w(1));
        if (c != 0) r -= c * w.norm() * w;
        return r;
    }
};

// The steps between two times: equal ones with |ω|·h ≤ 0.1. RK4's local error on Euler's
// equations is then about (|ω|h)⁵/120 ≈ 1e-7 of |ω| a step, and over a flight of a few hundred
// steps it stays below 1e-4 of |ω|: a tenth of a phone gyroscope's noise at any rate.
int stepsBetween(double t, double target, double rate)
{
    return std::max(1, int(std::ceil(std::abs(target - t) * std::max(rate, 1e-9) / 0.1)));
}

// Euler's equations (with drag c) by RK4 from (t, w) to `target`, forwards or backwards.
void propagate(const Vector3d &I, Vector3d &v, double &t, double target, double drag = 0)
{
    if (std::abs(target - t) <= 1e-12) return;
    const Body body(I, drag);
    const int n = stepsBetween(t, target, v.norm());
    const double h = (target - t) / n;
    for (int step = 0; step < n; ++step) {
        // Moments far from any body can make ω run away: stop, and let the fit see a huge miss.
        if (!(v.norm() < 1e4)) {
            v.setConstant(1e4);
            break;
        }
        const Vector3d k1 = body.rate(v);
        const Vector3d k2 = body.rate(v + 0.5 * h * k1);
        const Vector3d k3 = body.rate(v + 0.5 * h * k2);
        const Vector3d k4 = body.rate(v + h * k3);
        v += h / 6 * (k1 + 2 * k2 + 2 * k3 + k4);
    }
    t = target;
}

// ω with its sensitivities: column 0 is ω, columns 1–3 ∂ω/∂ω₀, columns 4–5 ∂ω/∂ln I of the
// two fitted moments (`axes`) and, when drag is fitted, column 6 ∂ω/∂c. They obey the variational
// equations Ṡ = (∂f/∂ω)·S + ∂f/∂θ, and RK4 on the whole is RK4 on ω with its exact derivative:
// the Jacobian costs one sweep, not one sweep per parameter, and has no finite-difference error.
// Without drag the flow keeps its six columns (and its cost).
template <int Cols>
using FlowOf = Eigen::Matrix<double, 3, Cols>;
using Flow = FlowOf<6>;
using DragFlow = FlowOf<7>;

template <int Cols>
FlowOf<Cols> flowRate(const Body &body, const int axes[2], const FlowOf<Cols> &y)
{
    const double w0 = y(0, 0), w1 = y(1, 0), w2 = y(2, 0);
    Matrix3d J;
    J << 0, body.a(0) * w2, body.a(0) * w1, body.a(1) * w2, 0, body.a(1) * w0, body.a(2) * w1, body.a(2) * w0, 0;
    FlowOf<Cols> d;
    d.col(0) = body.rate(y.col(0));
    d.template block<3, Cols - 1>(0, 1) = J * y.template block<3, Cols - 1>(0, 1);
    const Vector3d products(w1 * w2, w2 * w0, w0 * w1);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 3; ++i) d(i, 4 + c) += body.da(i, axes[c]) * products(i);
    if constexpr (Cols == 7) {
        // The drag term −c·|ω|·ω: ∂/∂ω = −c·(|ω|·1 + ω·ωᵀ/|ω|), ∂/∂c = −|ω|·ω.
        const Vector3d w = y.col(0);
        const double norm = w.norm();
        Matrix3d D = norm * Matrix3d::Identity();
        if (norm > 0) D += w * w.transpose() / norm;
        d.template block<3, 6>(0, 1) -= body.c * D * y.template block<3, 6>(0, 1);
        d.col(6) -= norm * w;
    }
    return d;
}

template <int Cols>
void propagateFlow(const Body &body, const int axes[2], FlowOf<Cols> &y, double &t, double target)
{
    if (std::abs(target - t) <= 1e-12) return;
    const int n = stepsBetween(t, target, y.col(0).norm());
    const double h = (target - t) / n;
    for (int step = 0; step < n; ++step) {
        if (!(y.col(0).norm() < 1e4)) {
            y.col(0).setConstant(1e4);
            y.template rightCols<Cols - 1>().setZero();
            break;
        }
        const FlowOf<Cols> k1 = flowRate<Cols>(body, axes, y);
        const FlowOf<Cols> k2 = flowRate<Cols>(body, axes, y + 0.5 * h * k1);
        const FlowOf<Cols> k3 = flowRate<Cols>(body, axes, y + 0.5 * h * k2);
        const FlowOf<Cols> k4 = flowRate<Cols>(body, axes, y + h * k3);
        y += h / 6 * (k1 + 2 * k2 + 2 * k3 + k4);
    }
    t = target;
}

// The moments (up to scale) that make Euler's equations hold best over samples a…b, from
// ω̇ by central differences: I₁ω̇₁ − (I₂ − I₃)ω₂ω₃ = 0 and its turns are linear in I. False
// when the samples do not tell (a steady spin satisfies any moments).
bool linearMoments(const GyroSeries &s, std::size_t a, std::size_t b, double limit, Vector3d &I)
{
    Matrix3d M = Matrix3d::Zero();
    int rows = 0;
    for (std::size_t i = std::max<std::size_t>(a, 1); i <= b && i + 1 < s.size(); ++i) {
        if (clipped(s, i - 1, limit) || clipped(s, i, limit) || clipped(s, i + 1, limit)) continue;
        const double dt = s.t[i + 1] - s.t[i - 1];
        const Vector3d d = (sample(s, i + 1) - sample(s, i - 1)) / dt, w = sample(s, i);
        const Eigen::RowVector3d r1(d(0), -w(1) * w(2), w(1) * w(2));
        const Eigen::RowVector3d r2(w(2) * w(0), d(1), -w(2) * w(0));
        const Eigen::RowVector3d r3(-w(0) * w(1), w(0) * w(1), d(2));
        M += r1.transpose() * r1 + r2.transpose() * r2 + r3.transpose() * r3;
        ++rows;
    }
    if (rows < 10) return false;
    Eigen::SelfAdjointEigenSolver<Matrix3d> eig(M);
    const Vector3d v = eig.eigenvectors().col(0);
    if (!(eig.eigenvalues()(0) < 0.05 * eig.eigenvalues()(1))) return false;
    const double sign = v.sum() < 0 ? -1 : 1;
    I = sign * v;
    if (!(I.array() > 0).all()) return false;
    I /= I.minCoeff();
    // A body's moments obey the triangle inequality; a bigger excess is noise, not a body.
    return I.maxCoeff() < 20;
}

double median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// One least-squares problem: segments of samples, each its own ω₀ (body frame, at the segment's
// start time), sharing the moments (log-ratios to a reference axis), bias, rotation and drag,
// any of which may be held fixed (the drag, unless fitted, at zero). Weak priors keep the bias
// and rotation near zero when the data do not tell them.
struct Problem {
    const GyroSeries &s;
    struct Segment {
        std::vector<std::size_t> samples; // not clipped, in time order
        double t0 = 0;
    };
    std::vector<Segment> segments;
    bool fitMoments = true, fitBias = true, fitRotation = true, fitDrag = false;
    int ref = 0; // the axis whose moment is fixed at 1 while fitting
    Vector3d moments = Vector3d::Ones(), bias = Vector3d::Zero(), angles = Vector3d::Zero();
    double drag = 0;

    explicit Problem(const GyroSeries &series) : s(series) {}

    int momentParams() const { return fitMoments ? 2 : 0; }
    int dragAt() const { return momentParams() + (fitBias ? 3 : 0) + (fitRotation ? 3 : 0); }
    int sharedParams() const { return dragAt() + (fitDrag ? 1 : 0); }
    double dragOf(const Eigen::VectorXd &x) const { return fitDrag ? x(dragAt()) : 0.0; }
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

    Eigen::VectorXd pack(const std::vector<Vector3d> &w0) const
    {
        Eigen::VectorXd x(inputs());
        int p = 0;
        if (fitMoments) {
            int o[2];
            otherAxes(o);
            x(p++) = std::log(moments(o[0]) / moments(ref));
            x(p++) = std::log(moments(o[1]) / moments(ref));
        }
        if (fitBias) {
            x.segment<3>(p) = bias;
            p += 3;
        }
        if (fitRotation) {
            x.segment<3>(p) = angles;
            p += 3;
        }
        if (fitDrag) x(p++) = drag;
        for (const Vector3d &w : w0) {
            x.segment<3>(p) = w;
            p += 3;
        }
        return x;
    }

    void unpack(const Eigen::VectorXd &x, Vector3d &I, Vector3d &b, Vector3d &a) const
    {
        int p = 0;
        I = moments;
        b = bias;
        a = angles;
        if (fitMoments) {
            int o[2];
            otherAxes(o);
            I(ref) = 1;
            I(o[0]) = std::exp(x(p++));
            I(o[1]) = std::exp(x(p++));
        }
        if (fitBias) {
            b = x.segment<3>(p);
            p += 3;
        }
        if (fitRotation) a = x.segment<3>(p);
    }

    // Segment k's residuals into f and, with J, their Jacobian in compact form: the shared
    // parameters' columns, then the segment's own ω₀ (the other segments' columns are zero).
    // `c` is the drag coefficient, used only when it is fitted.
    void segment(std::size_t k, const Vector3d &w0, const Vector3d &I, const Vector3d &b, const Turn &turn, double c,
                 Eigen::Ref<Eigen::VectorXd> f, Eigen::MatrixXd *J = nullptr) const
    {
        if (fitDrag)
            segmentWith<7>(k, w0, I, b, turn, c, f, J);
        else
            segmentWith<6>(k, w0, I, b, turn, 0, f, J);
    }

    template <int Cols>
    void segmentWith(std::size_t k, const Vector3d &w0, const Vector3d &I, const Vector3d &b, const Turn &turn,
                     double c, Eigen::Ref<Eigen::VectorXd> f, Eigen::MatrixXd *J) const
    {
        const Body body(I, c);
        int axes[2];
        otherAxes(axes);
        FlowOf<Cols> y = FlowOf<Cols>::Zero();
        y.col(0) = w0;
        y.template block<3, 3>(0, 1).setIdentity();
        double t = segments[k].t0;
        const int biasAt = momentParams(), turnAt = biasAt + (fitBias ? 3 : 0), own = sharedParams();
        if (J) J->setZero(3 * int(segments[k].samples.size()), own + 3);
        int row = 0;
        for (std::size_t i : segments[k].samples) {
            if (J) {
                propagateFlow<Cols>(body, axes, y, t, s.t[i]);
            } else {
                Vector3d w = y.col(0);
                propagate(I, w, t, s.t[i], c);
                y.col(0) = w;
            }
            const Vector3d w = y.col(0);
            f.segment<3>(row) = turn.R * w + b - sample(s, i);
            if (J) {
                J->block<3, 3>(row, own) = turn.R * y.template block<3, 3>(0, 1);
                if (fitMoments) J->block<3, 2>(row, 0) = turn.R * y.template block<3, 2>(0, 4);
                if (fitBias) J->block<3, 3>(row, biasAt).setIdentity();
                if (fitRotation)
                    for (int q = 0; q < 3; ++q) J->block<3, 1>(row, turnAt + q) = turn.dR[q] * w;
                if constexpr (Cols == 7) J->block<3, 1>(row, dragAt()) = turn.R * y.col(6);
            }
            row += 3;
        }
    }

    // A bias of 0.1 rad/s or a turn of 3° weighs as much as one sample off by 0.02 rad/s.
    static constexpr double kBiasPrior = 0.02 / 0.1, kTurnPrior = 0.02 / 0.05;

    // The residuals and, with `put`, every nonzero of the Jacobian as put(row, column, value).
    template <typename Put>
    void evaluate(const Eigen::VectorXd &x, Eigen::VectorXd &f, Put *put) const
    {
        Vector3d I, b, a;
        unpack(x, I, b, a);
        const Turn turn(a);
        const int shared = sharedParams();
        const double c = dragOf(x);
        Eigen::MatrixXd block;
        int row = 0;
        for (std::size_t k = 0; k < segments.size(); ++k) {
            const int n = 3 * int(segments[k].samples.size());
            segment(k, x.segment<3>(shared + 3 * int(k)), I, b, turn, c, f.segment(row, n), put ? &block : nullptr);
            if (put)
                for (int q = 0; q < shared + 3; ++q) {
                    const int column = q < shared ? q : shared + 3 * int(k) + (q - shared);
                    for (int r = 0; r < n; ++r) (*put)(row + r, column, block(r, q));
                }
            row += n;
        }
        const int biasAt = momentParams(), turnAt = biasAt + (fitBias ? 3 : 0);
        if (fitBias)
            for (int j = 0; j < 3; ++j, ++row) {
                f(row) = b(j) * kBiasPrior;
                if (put) (*put)(row, biasAt + j, kBiasPrior);
            }
        if (fitRotation)
            for (int j = 0; j < 3; ++j, ++row) {
                f(row) = a(j) * kTurnPrior;
                if (put) (*put)(row, turnAt + j, kTurnPrior);
            }
    }

    void residuals(const Eigen::VectorXd &x, Eigen::VectorXd &f) const
    {
        using NoJacobian = void (*)(int, int, double);
        evaluate<NoJacobian>(x, f, nullptr);
    }
};

// One toss: a few hundred rows by at most ten columns, dense.
struct Functor : Eigen::DenseFunctor<double> {
    const Problem &p;
    explicit Functor(const Problem &problem) : DenseFunctor<double>(problem.inputs(), problem.values()), p(problem) {}

    int operator()(const Eigen::VectorXd &x, Eigen::VectorXd &f) const
    {
        p.residuals(x, f);
        return 0;
    }

    // The exact Jacobian, from the variational equations (see Flow).
    int df(const Eigen::VectorXd &x, Eigen::MatrixXd &J) const
    {
        Eigen::VectorXd f(p.values());
        J.setZero(p.values(), p.inputs());
        auto put = [&J](int r, int c, double v) { J(r, c) = v; };
        p.evaluate(x, f, &put);
        return 0;
    }
};

// All tosses together, for Ceres: one residual block per toss over the shared parameter
// blocks (moments, bias, turn), the toss's own ω₀ and, when fitted, the shared drag.
class TossCost : public ceres::CostFunction
{
public:
    TossCost(const Problem &problem, std::size_t k) : p(problem), segmentIndex(k)
    {
        set_num_residuals(3 * int(p.segments[k].samples.size()));
        for (int size : {2, 3, 3, 3}) mutable_parameter_block_sizes()->push_back(size);
        if (p.fitDrag) mutable_parameter_block_sizes()->push_back(1);
    }

    bool Evaluate(double const *const *parameters, double *residuals, double **jacobians) const override
    {
        Vector3d I;
        int o[2];
        p.otherAxes(o);
        I(p.ref) = 1;
        I(o[0]) = std::exp(parameters[0][0]);
        I(o[1]) = std::exp(parameters[0][1]);
        const Vector3d b = Vector3d::Map(parameters[1]), a = Vector3d::Map(parameters[2]);
        const int n = num_residuals();
        Eigen::Map<Eigen::VectorXd> f(residuals, n);
        const Vector3d w0 = Vector3d::Map(parameters[3]);
        const double c = p.fitDrag ? parameters[4][0] : 0;
        if (!jacobians) {
            p.segment(segmentIndex, w0, I, b, Turn(a), c, f);
            return true;
        }
        Eigen::MatrixXd block;
        p.segment(segmentIndex, w0, I, b, Turn(a), c, f, &block);
        // The compact block's columns: moments (2), bias (3), turn (3), drag (1, when fitted),
        // ω₀ (3), all fitted here; the drag's parameter block comes last.
        const int drag = p.fitDrag ? 1 : 0;
        const int offsets[5] = {0, 2, 5, 8 + drag, 8}, sizes[5] = {2, 3, 3, 3, 1};
        for (int q = 0; q < 4 + drag; ++q)
            if (jacobians[q])
                Eigen::Map<Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>>(
                    jacobians[q], n, sizes[q]) = block.middleCols(offsets[q], sizes[q]);
        return true;
    }

private:
    const Problem &p;
    std::size_t segmentIndex;
};

// The weak priors on the bias and the turn (see Problem::kBiasPrior).
class PriorCost : public ceres::SizedCostFunction<3, 3>
{
public:
    explicit PriorCost(double weight) : w(weight) {}
    bool Evaluate(double const *const *parameters, double *residuals, double **jacobians) const override
    {
        for (int j = 0; j < 3; ++j) residuals[j] = w * parameters[0][j];
        if (jacobians && jacobians[0])
            for (int j = 0; j < 9; ++j) jacobians[0][j] = j % 4 == 0 ? w : 0;
        return true;
    }

private:
    double w;
};

struct Solution {
    Eigen::VectorXd x;
    Eigen::MatrixXd covariance;
    double rms = 0;
};

// JᵀJ, gathered toss by toss (the whole J is never held).
Eigen::MatrixXd normalMatrix(const Problem &p, const Eigen::VectorXd &x)
{
    Vector3d I, b, a;
    p.unpack(x, I, b, a);
    const Turn turn(a);
    const int shared = p.sharedParams(), n = p.inputs();
    Eigen::MatrixXd M = Eigen::MatrixXd::Zero(n, n);
    Eigen::MatrixXd block;
    for (std::size_t k = 0; k < p.segments.size(); ++k) {
        Eigen::VectorXd f(3 * p.segments[k].samples.size());
        p.segment(k, x.segment<3>(shared + 3 * int(k)), I, b, turn, p.dragOf(x), f, &block);
        const Eigen::MatrixXd local = block.transpose() * block;
        auto column = [&](int c) { return c < shared ? c : shared + 3 * int(k) + (c - shared); };
        for (int c = 0; c < shared + 3; ++c)
            for (int d = 0; d < shared + 3; ++d) M(column(c), column(d)) += local(c, d);
    }
    const int biasAt = p.momentParams(), turnAt = biasAt + (p.fitBias ? 3 : 0);
    for (int j = 0; j < 3; ++j) {
        if (p.fitBias) M(biasAt + j, biasAt + j) += Problem::kBiasPrior * Problem::kBiasPrior;
        if (p.fitRotation) M(turnAt + j, turnAt + j) += Problem::kTurnPrior * Problem::kTurnPrior;
    }
    return M;
}

// The solution at x: its RMS residual and the covariance of its parameters.
Solution finish(const Problem &p, const Eigen::VectorXd &x)
{
    Solution sol;
    sol.x = x;
    Eigen::VectorXd f(p.values());
    p.residuals(x, f);
    const int m = p.values() - p.priorRows(), n = p.inputs();
    sol.rms = m > 0 ? std::sqrt(f.head(m).squaredNorm() / m) : 0;
    const double s2 = f.squaredNorm() / std::max(1, p.values() - n);
    // (JᵀJ)⁻¹ through its eigenvalues: directions the data do not tell get an infinite variance
    // instead of a number that only rounding made.
    Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eig(normalMatrix(p, x));
    const double top = std::max(eig.eigenvalues().maxCoeff(), 1e-300);
    Eigen::VectorXd inv(n);
    for (int i = 0; i < n; ++i) {
        const double l = eig.eigenvalues()(i);
        inv(i) = l > 1e-13 * top ? 1 / l : 1e30;
    }
    sol.covariance = s2 * eig.eigenvectors() * inv.asDiagonal() * eig.eigenvectors().transpose();
    return sol;
}

// The minimum near x. A rough one (a step on the way, whose end the next, longer fit moves
// anyway) stops at a relative change of 1e-5 instead of 1e-10, and has no covariance.
template <typename F>
Solution solveWith(const Problem &p, Eigen::VectorXd x, bool rough)
{
    F functor(p);
    Eigen::LevenbergMarquardt<F> lm(functor);
    lm.setMaxfev(200);
    lm.setXtol(rough ? 1e-5 : 1e-10);
    lm.setFtol(rough ? 1e-5 : 1e-12);
    lm.minimize(x);
    if (!rough) return finish(p, x);
    Solution sol;
    sol.x = x;
    return sol;
}

// The joint problem by Ceres: Levenberg–Marquardt with the tosses' ω₀ eliminated by the Schur
// complement, so that a step costs a small dense solve over the shared parameters whatever the
// number of tosses, and the Jacobian is held block by block (no 6,000 × 68 matrix of zeros).
// The problem is always laid out with moments, bias and turn; what is not fitted is held.
Solution solveJoint(const Problem &p, Eigen::VectorXd x)
{
    Problem full = p;
    full.fitMoments = full.fitBias = full.fitRotation = true;
    Vector3d I, bias, angles;
    p.unpack(x, I, bias, angles);
    int o[2];
    full.otherAxes(o);
    // Ceres' parameter blocks: plain arrays, which it reads and moves in place.
    double moments[2] = {std::log(I(o[0]) / I(full.ref)), std::log(I(o[1]) / I(full.ref))};
    double b[3] = {bias(0), bias(1), bias(2)}, a[3] = {angles(0), angles(1), angles(2)};
    std::vector<std::array<double, 3>> w0(p.segments.size());
    for (std::size_t k = 0; k < p.segments.size(); ++k)
        Vector3d::Map(w0[k].data()) = x.segment<3>(p.sharedParams() + 3 * int(k));
    double drag = p.dragOf(x);

    ceres::Problem::Options problemOptions;
    problemOptions.cost_function_ownership = ceres::TAKE_OWNERSHIP;
    ceres::Problem problem(problemOptions);
    for (std::size_t k = 0; k < full.segments.size(); ++k) {
        std::vector<double *> blocks{moments, b, a, w0[k].data()};
        if (p.fitDrag) blocks.push_back(&drag);
        problem.AddResidualBlock(new TossCost(full, k), nullptr, blocks);
    }
    if (p.fitBias) problem.AddResidualBlock(new PriorCost(Problem::kBiasPrior), nullptr, b);
    if (p.fitRotation) problem.AddResidualBlock(new PriorCost(Problem::kTurnPrior), nullptr, a);
    if (!p.fitMoments) problem.SetParameterBlockConstant(moments);
    if (!p.fitBias) problem.SetParameterBlockConstant(b);
    if (!p.fitRotation) problem.SetParameterBlockConstant(a);

    ceres::Solver::Options options;
    options.linear_solver_type = ceres::DENSE_SCHUR;
    options.max_num_iterations = 100;
    options.function_tolerance = 1e-12;
    options.parameter_tolerance = 1e-10;
    options.logging_type = ceres::SILENT;
    ceres::Solver::Summary summary;
    ceres::Solve(options, &problem, &summary);

    int q = 0;
    if (p.fitMoments) {
        x(q++) = moments[0];
        x(q++) = moments[1];
    }
    if (p.fitBias)
        for (double v : b) x(q++) = v;
    if (p.fitRotation)
        for (double v : a) x(q++) = v;
    if (p.fitDrag) x(q++) = drag;
    for (const auto &w : w0)
        for (double v : w) x(q++) = v;
    return finish(p, x);
}

Solution solve(const Problem &p, const Eigen::VectorXd &x, bool rough = false)
{
    return p.segments.size() > 1 ? solveJoint(p, x) : solveWith<Functor>(p, x, rough);
}

// The moments normalised to the smallest, their relative uncertainties from the log-ratios'
// covariance, and which of them are ill-determined.
void reportMoments(const Problem &p, const Solution &sol, Vector3d &I, Vector3d &sigma, bool ill[3])
{
    Vector3d b, a;
    p.unpack(sol.x, I, b, a);
    if (!p.fitMoments) {
        sigma.setZero();
        std::fill(ill, ill + 3, false);
        return;
    }
    int o[2];
    p.otherAxes(o);
    // ln(I_j / I_ref) for each axis, as parameter index (−1: the reference itself, zero).
    int index[3];
    index[p.ref] = -1;
    index[o[0]] = 0;
    index[o[1]] = 1;
    int smallest = 0;
    I /= I.minCoeff(&smallest);
    auto cov = [&](int j, int k) { return index[j] < 0 || index[k] < 0 ? 0.0 : sol.covariance(index[j], index[k]); };
    for (int j = 0; j < 3; ++j) {
        const double var = cov(j, j) + cov(smallest, smallest) - 2 * cov(j, smallest);
        sigma(j) = I(j) * std::sqrt(std::max(0.0, var));
        ill[j] = !(sigma(j) <= 0.05 * I(j));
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

// The fitted motion of a one-toss problem (sensor frame, bias added) at samples lo…hi, swept
// once each way from the toss's start at sample `start`.
std::vector<Vector3d> modelOver(const Problem &p, const Eigen::VectorXd &x, std::size_t start, std::size_t lo,
                                std::size_t hi)
{
    Vector3d I, bias, a;
    p.unpack(x, I, bias, a);
    const Turn turn(a);
    const int q = p.sharedParams();
    const double c = p.dragOf(x);
    std::vector<Vector3d> out(hi - lo + 1);
    for (int direction : {-1, 1}) {
        Vector3d w = x.segment<3>(q);
        double t = p.s.t[start];
        for (std::size_t i = start;; i += std::size_t(direction)) {
            propagate(I, w, t, p.s.t[i], c);
            if (i >= lo && i <= hi) out[i - lo] = turn.R * w + bias;
            if ((direction < 0 && i <= lo) || (direction > 0 && i >= hi)) break;
        }
    }
    return out;
}

// Fits one toss: the moments (unless fixed), ω₀ and, with `fitDrag`, the drag (from `drag0`),
// with bias and rotation held. Long windows are fitted over a growing part of them, so that a
// wrong minimum is not reached in one jump. With `refine`, the window's edges then move to where
// the fitted motion stops explaining the samples, and the fit is repeated over the new window.
bool fitOne(const GyroSeries &s, Toss window, const Vector3d &I0, bool fitMoments, bool fitDrag, double drag0,
            const Vector3d &bias, const Vector3d &angles, const TossOptions &opt, bool refine, TossFit &out)
{
    Problem p(s);
    p.fitMoments = fitMoments;
    p.fitBias = p.fitRotation = false;
    p.fitDrag = fitDrag;
    p.drag = fitDrag ? drag0 : 0;
    p.moments = I0;
    p.bias = bias;
    p.angles = angles;
    const Matrix3d R = Turn(angles).R;
    int clippedCount = 0;
    std::vector<std::size_t> all = usable(s, window.first, window.last, opt.clipLimit, clippedCount);
    if (all.size() < 8) return false;
    p.segments.resize(1);
    p.segments[0].t0 = s.t[window.first];

    // From one set of moments: ω₀ from the first usable sample (saturated ones before it are
    // gone back over along the motion), then the fit over a growing part of the window.
    auto grow = [&](const Vector3d &I0start, Eigen::VectorXd &x) {
        p.moments = I0start;
        I0start.minCoeff(&p.ref);
        Vector3d w = R.transpose() * (sample(s, all[0]) - bias);
        double t = s.t[all[0]];
        propagate(I0start, w, t, p.segments[0].t0, p.drag);
        x = p.pack({w});
        Solution sol;
        for (double span = 0.3;; span *= 1.6) {
            p.segments[0].samples.clear();
            for (std::size_t i : all)
                if (s.t[i] - p.segments[0].t0 <= span) p.segments[0].samples.push_back(i);
            if (p.segments[0].samples.size() < 8) continue;
            const bool whole = p.segments[0].samples.size() == all.size();
            sol = solve(p, x, !whole);
            x = sol.x;
            if (whole) break;
        }
        return sol;
    };
    // A few starts, the best kept: the linear estimate, and the same body in each order of its
    // axes (a wobble about the largest axis and a flip about the middle one look alike at first).
    std::vector<Vector3d> starts{I0};
    if (fitMoments) {
        Vector3d base(1.0, 1.8, 2.6);
        do starts.push_back(base);
        while (std::next_permutation(base.begin(), base.end()));
    }
    Eigen::VectorXd x;
    Solution sol;
    double best = std::numeric_limits<double>::infinity();
    Vector3d bestMoments = Vector3d::Zero();
    int bestRef = 0;
    double meanRate = 0;
    for (std::size_t i : all) meanRate += sample(s, i).norm();
    meanRate /= double(all.size());
    for (const Vector3d &start : starts) {
        // A fit within 0.3 % of |ω| is at the noise: no other start will do better.
        if (best < 0.003 * meanRate) break;
        Eigen::VectorXd y;
        const Solution trial = grow(start, y);
        if (trial.rms < best) {
            best = trial.rms;
            sol = trial;
            x = y;
            bestMoments = p.moments;
            bestRef = p.ref;
        }
    }
    p.moments = bestMoments;
    p.ref = bestRef;
    // Twice: the first window may hold the end of the wind-up, which the first fit then bends to.
    for (int round = 0; refine && round < 2; ++round) {
        // Free flight explains a sample when it misses by little more than it misses the samples
        // in the middle of the window (noise, drag), or by 0.5 % of |ω|.
        const std::size_t lo = window.first >= 3 ? window.first - 3 : 0;
        const std::size_t hi = std::min(s.size() - 1, window.last + 3);
        const std::vector<Vector3d> model = modelOver(p, x, window.first, lo, hi);
        auto miss = [&](std::size_t i) { return (model[i - lo] - sample(s, i)).norm(); };
        double core = 0;
        int coreCount = 0;
        for (std::size_t k = all.size() / 5; k < all.size() - all.size() / 5; ++k, ++coreCount) {
            const double d = miss(all[k]);
            core += d * d;
        }
        core = std::sqrt(core / std::max(1, coreCount));
        auto explains = [&](std::size_t i) {
            if (clipped(s, i, opt.clipLimit)) return true;
            return miss(i) <= std::max({4 * core, 0.002 * sample(s, i).norm(), 0.05});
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
        Vector3d I, b, a;
        p.unpack(x, I, b, a);
        Vector3d w = x.segment<3>(q);
        double t = p.segments[0].t0;
        propagate(I, w, t, s.t[first], p.dragOf(x));
        window.first = first;
        window.last = last;
        all = usable(s, first, last, opt.clipLimit, clippedCount);
        if (all.size() < 8) return false;
        p.segments[0].t0 = s.t[first];
        p.segments[0].samples = all;
        x.segment<3>(q) = w;
        sol = solve(p, x);
        x = sol.x;
    }

    window.start = s.t[window.first];
    window.end = s.t[window.last];
    double sum = 0;
    for (std::size_t i = window.first; i <= window.last; ++i) sum += sample(s, i).norm();
    window.meanRate = sum / double(window.last - window.first + 1);

    out = TossFit();
    out.toss = window;
    out.clipped = clippedCount;
    out.rms = sol.rms;
    reportMoments(p, sol, out.moments, out.momentSigma, out.illDetermined);
    // A steady spin fits any moments (ω along a principal axis, or in the plane of two equal
    // ones): it says nothing of them, whatever the Jacobian at one of its many minima claims.
    {
        Vector3d mean = Vector3d::Zero();
        for (std::size_t i : all) mean += sample(s, i);
        mean /= double(all.size());
        double spread = 0;
        for (std::size_t i : all) spread += (sample(s, i) - mean).squaredNorm();
        out.steady = std::sqrt(spread / double(all.size())) < 0.02 * mean.norm();
        if (out.steady && fitMoments)
            for (bool &ill : out.illDetermined) ill = true;
    }
    const int q = p.sharedParams();
    const Vector3d wb = x.segment<3>(q);
    out.w0 = R * wb;
    for (int j = 0; j < 3; ++j) out.w0Sigma(j) = std::sqrt(std::max(0.0, sol.covariance(q + j, q + j)));
    if (fitDrag) {
        out.drag = p.dragOf(x);
        out.dragSigma = std::sqrt(std::max(0.0, sol.covariance(p.dragAt(), p.dragAt())));
    }

    // Flips and their period, from the samples turned into the principal frame.
    Vector3d I, b, a;
    p.unpack(x, I, b, a);
    int order[3] = {0, 1, 2};
    std::sort(order, order + 3, [&](int u, int v) { return I(u) < I(v); });
    const int mid = order[1];
    bool positive = false, negative = false;
    std::vector<double> reversals;
    double previous = 0, previousT = 0;
    for (std::size_t i : all) {
        const Vector3d wbody = R.transpose() * (sample(s, i) - bias);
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
        const ExactMotion motion(I(0), I(1), I(2), wb, Matrix3d::Identity());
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
        if (sample(s, i).norm() <= opt.activeRate) {
            ++i;
            continue;
        }
        // A stretch of fast turning; short dips below the threshold do not end it.
        std::size_t a = i, b = i, quiet = 0;
        for (std::size_t j = i + 1; j < n; ++j) {
            if (sample(s, j).norm() > opt.activeRate) {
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
            Vector3d I;
            if (!linearMoments(s, core0, core1, opt.clipLimit, I)) I.setOnes();
            std::vector<double> core;
            for (std::size_t j = a; j <= b; ++j) {
                L[j - a] = I.cwiseProduct(sample(s, j)).norm();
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
        for (std::size_t j = lo; j <= hi; ++j) sum += sample(s, j).norm();
        t.meanRate = sum / double(hi - lo + 1);
        found.push_back(t);
    }
    return found;
}

namespace {

JointFit fitWindows(const GyroSeries &s, const std::vector<Toss> &windows, const FitOptions &opt, bool refine)
{
    JointFit result;
    const Vector3d zero = Vector3d::Zero();
    // Each toss alone first, bias and rotation zero: the start of the joint fit.
    std::vector<TossFit> alone;
    for (const Toss &w : windows) {
        Vector3d I;
        if (opt.fixedMoments)
            I = opt.moments;
        else if (!linearMoments(s, w.first, w.last, opt.toss.clipLimit, I))
            I = Vector3d(1, 1.5, 2);
        TossFit f;
        if (!fitOne(s, w, I, !opt.fixedMoments, opt.fitDrag, 0, zero, zero, opt.toss, refine, f)) continue;
        if (refine && (f.rms > opt.toss.maxRelativeRms * f.toss.meanRate || f.toss.duration() < opt.toss.minDuration))
            continue;
        alone.push_back(f);
    }
    if (alone.empty()) return result;

    // All together: the moments start from the tosses' median.
    Problem p(s);
    p.fitMoments = !opt.fixedMoments;
    if (opt.fixedMoments) {
        p.moments = opt.moments;
    } else {
        for (int j = 0; j < 3; ++j) {
            std::vector<double> v;
            for (const TossFit &f : alone) v.push_back(f.moments(j));
            p.moments(j) = median(v);
        }
    }
    p.moments.minCoeff(&p.ref);
    p.fitDrag = opt.fitDrag;
    if (opt.fitDrag) {
        std::vector<double> v;
        for (const TossFit &f : alone) v.push_back(f.drag);
        p.drag = median(v);
    }
    std::vector<Vector3d> w0;
    for (const TossFit &f : alone) {
        Problem::Segment seg;
        int clippedCount = 0;
        seg.samples = usable(s, f.toss.first, f.toss.last, opt.toss.clipLimit, clippedCount);
        seg.t0 = s.t[f.toss.first];
        p.segments.push_back(seg);
        w0.push_back(f.w0);
    }
    // From the tosses' median; again from the second pass's median when that moved (a first
    // pass without bias and rotation can settle on another minimum), the better kept.
    double bestCost = std::numeric_limits<double>::infinity();
    for (int round = 0; round < 2; ++round) {
        const Solution sol = solve(p, p.pack(w0));
        if (sol.rms >= bestCost) break;
        bestCost = sol.rms;
        Vector3d I;
        p.unpack(sol.x, I, result.bias, result.rotation);
        reportMoments(p, sol, result.moments, result.momentSigma, result.illDetermined);
        const int biasAt = p.momentParams();
        for (int j = 0; j < 3; ++j)
            result.biasSigma(j) = p.fitBias ? std::sqrt(std::max(0.0, sol.covariance(biasAt + j, biasAt + j))) : 0;
        result.rms = sol.rms;
        result.dragFitted = p.fitDrag;
        if (p.fitDrag) {
            result.drag = p.dragOf(sol.x);
            result.dragSigma = std::sqrt(std::max(0.0, sol.covariance(p.dragAt(), p.dragAt())));
        }
        if (std::all_of(alone.begin(), alone.end(), [](const TossFit &f) { return f.steady; }) && p.fitMoments)
            for (bool &ill : result.illDetermined) ill = true;

        // Each toss again with the joint bias and rotation, from the joint moments.
        result.tosses.clear();
        for (const TossFit &f : alone) {
            TossFit g;
            const Vector3d &start = opt.fixedMoments ? opt.moments : I;
            if (fitOne(s, f.toss, start, !opt.fixedMoments, opt.fitDrag, result.drag, result.bias, result.rotation,
                       opt.toss, false, g))
                result.tosses.push_back(g);
        }
        if (!p.fitMoments || result.tosses.empty()) break;
        Vector3d again;
        bool moved = false;
        for (int j = 0; j < 3; ++j) {
            std::vector<double> v;
            for (const TossFit &f : result.tosses) v.push_back(f.moments(j));
            again(j) = median(v);
            moved = moved || std::abs(again(j) / result.moments(j) - 1) > 0.02;
        }
        if (!moved) break;
        p.moments = again;
        p.moments.minCoeff(&p.ref);
        p.drag = result.drag;
        w0.clear();
        for (const TossFit &f : result.tosses) w0.push_back(f.w0);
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

void propagateOmega(const Vector3d &moments, double drag, Vector3d &w, double t, double target)
{
    propagate(moments, w, t, target, drag);
}

Eigen::Matrix<double, 3, 6> propagateOmegaSensitivity(const Vector3d &moments, double drag, Vector3d &w, double t,
                                                      double target)
{
    const Body body(moments, drag);
    const int axes[2] = {1, 2};
    DragFlow y = DragFlow::Zero();
    y.col(0) = w;
    y.block<3, 3>(0, 1).setIdentity();
    propagateFlow<7>(body, axes, y, t, target);
    w = y.col(0);
    return y.rightCols<6>();
}

Matrix3d principalToSensor(const Vector3d &angles)
{
    return (Eigen::AngleAxisd(angles(2), Vector3d::UnitZ()) * Eigen::AngleAxisd(angles(1), Vector3d::UnitY())
            * Eigen::AngleAxisd(angles(0), Vector3d::UnitX()))
        .toRotationMatrix();
}

std::vector<Matrix3d> integrateOrientation(const GyroSeries &s, std::size_t first, std::size_t last,
                                           const Vector3d &bias)
{
    std::vector<Matrix3d> out;
    if (first >= s.size() || last < first) return out;
    last = std::min(last, s.size() - 1);
    out.reserve(last - first + 1);
    Eigen::Quaterniond q = Eigen::Quaterniond::Identity();
    out.push_back(q.toRotationMatrix());
    for (std::size_t i = first; i < last; ++i) {
        const double h = s.t[i + 1] - s.t[i];
        // The midpoint rule: the mean of the two ends' ω turns the body by exactly that rate.
        const Vector3d w = 0.5 * (sample(s, i) + sample(s, i + 1)) - bias;
        const double angle = w.norm() * h;
        const Eigen::Quaterniond step =
            angle > 0 ? Eigen::Quaterniond(Eigen::AngleAxisd(angle, w.normalized())) : Eigen::Quaterniond::Identity();
        q = (q * step).normalized();
        out.push_back(q.toRotationMatrix());
    }
    return out;
}

} // namespace kvelta
