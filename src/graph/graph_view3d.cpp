/*
 * Builds the matrices that carry a 3D chart's model points to the drawing surface, and applies
 * them. Compute reads the chart's sizes and angles and stores one matrix for centring, scaling and
 * turning, and another for the way back to the surface. Project runs a point through the first,
 * divides x and y by a depth factor and runs the result through the second. Project uses only
 * stored results, so Compute has to run again after the chart's sizes or angles change.
 */
#include "graph/graph_view3d.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graph/graph_display_list.h"
#include "graph/graph_model.h"

namespace {

// Degrees to radians with pi taken as 3.141592.
constexpr double kRadian = 0.01745328888888889;
constexpr double kScaleBound = 0.8;
constexpr double kFit = 1.3;
constexpr double kPerspectiveUnit = 0.04;

using Matrix = double[4][4];

void Identity(Matrix m) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m[i][j] = i == j ? 1.0 : 0.0;
}

// out = a x b; out may be a or b.
void Multiply(Matrix out, const Matrix a, const Matrix b) {
    // The product is collected apart because Compute passes m_ as both input and output; writing
    // in place would feed finished elements into later sums.
    Matrix t;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += a[i][k] * b[k][j];
            t[i][j] = sum;
        }
    std::memcpy(out, t, sizeof t);
}

// The row vector v times m.
void Transform(const double v[4], const Matrix m, double out[4]) {
    for (int j = 0; j < 4; ++j) {
        double sum = 0;
        for (int k = 0; k < 4; ++k) sum += v[k] * m[k][j];
        out[j] = sum;
    }
}

// Truncation takes 2.5 to 3, but negative values also move toward zero: -2.7 becomes -2.2, then
// -2.
int32_t RoundHalfUp(double x) {
    return int32_t(x + 0.5);
}

}  // namespace

void GraphView3D::Compute(const GraphModel* graph) {
    identity_ = graph == nullptr || graph->is3D == 0;
    scale_ = 1.0;
    if (identity_) return;
    Identity(m_);
    w_ = graph->GetPlotWidth();
    h_ = graph->GetPlotHeight();
    const double d = graph->GetDepthPixels();
    d2_ = 2 * d;
    cx_ = graph->GetCentreX();
    cy_ = graph->GetCentreY();
    dh_ = d * 0.5;

    Matrix Tm, Tc, F, Rx, Ry, S;
    Identity(Tm);
    Tm[3][0] = -cx_, Tm[3][1] = -cy_, Tm[3][2] = -dh_;
    Identity(Tc);
    Tc[3][0] = cx_, Tc[3][1] = cy_;
    Identity(F);
    F[1][1] = -1;
    const double a = -graph->GetElevation() * kRadian;
    Identity(Rx);
    Rx[1][1] = std::cos(a), Rx[1][2] = std::sin(a), Rx[2][1] = -std::sin(a), Rx[2][2] = std::cos(a);
    const double b = graph->GetRotation() * kRadian;
    Identity(Ry);
    Ry[0][0] = std::cos(b), Ry[0][2] = std::sin(b), Ry[2][0] = -std::sin(b), Ry[2][2] = std::cos(b);

    double s = kScaleBound;
    if (graph->HasAxes() != 0) {
        const double G = std::max(std::fabs(std::sin(a) * d2_ + std::cos(a) * h_),
                                  std::fabs(std::sin(a) * d2_ - std::cos(a) * h_));
        // With h_ 300 and G 500 this is 0.6 * 1.3 = 0.78, below the 0.8 bound; with G 400 it is
        // 0.975 and the bound wins.
        const double r = G > h_ ? h_ / G * kFit : 1;
        const double L = std::max(std::fabs(std::cos(b) * w_ + std::sin(b) * d2_),
                                  std::fabs(std::cos(b) * w_ - std::sin(b) * d2_));
        const double m = L > w_ ? w_ / L * kFit : 1;
        s = std::min({kScaleBound, m, r});
    }
    scale_ = s;
    Identity(S);
    S[0][0] = S[1][1] = S[2][2] = s;
    p_ = graph->GetPerspective() * kPerspectiveUnit;
    // Perspective 0 therefore acts like 25, since 25 * 0.04 is 1.
    if (p_ == 0) p_ = 1;

    // Points are row vectors, so the leftmost factor acts first. Each later product puts its
    // factor in front: centre, flip y, scale, elevation, rotation.
    Multiply(m2_, F, Tc);
    Multiply(m_, Rx, Ry);
    Multiply(m_, S, m_);
    Multiply(m_, F, m_);
    Multiply(m_, Tm, m_);
}

void GraphView3D::Project(GraphPoint3* point) const {
    if (identity_ || point == nullptr) return;
    const double v0[4] = {double(point->x), double(point->y), double(point->z), 1.0};
    double v[4];
    Transform(v0, m_, v);
    // Larger depth gives larger t and smaller x and y. Unturned, at scale 0.8 and p_ 1, the back
    // plane z = d has v[2] = 0.4d, so t = 0.9d / 2d * 2 + 1 = 1.9. Zero depth skips the division.
    double t = d2_ != 0 ? (v[2] + dh_) / d2_ * p_ * 2 + 1 : 1;
    if (t < 1) t = 1;
    const double f = 1 / t;
    const double u[4] = {v[0] * f, v[1] * f, v[2], v[3]};
    double r[4];
    Transform(u, m2_, r);
    point->x = RoundHalfUp(r[0]);
    point->y = RoundHalfUp(r[1]);
    point->z = RoundHalfUp(r[2]);
}

GraphView3D* GraphGetView3D(const GraphModel* graph) {
    return graph != nullptr && graph->displayList != nullptr ? graph->displayList->view() : nullptr;
}

namespace {

// Without a view the point comes back unchanged.
GraphPoint3 Projected(const GraphModel* graph, int32_t x, int32_t y, int32_t z) {
    GraphPoint3 p{x, y, z};
    if (graph != nullptr && graph->is3D != 0) {
        if (const GraphView3D* view = GraphGetView3D(graph)) view->Project(&p);
    }
    return p;
}

}  // namespace

int32_t GraphProjectX(const GraphModel* graph, int32_t x, int32_t y, int32_t z) {
    return Projected(graph, x, y, z).x;
}

int32_t GraphProjectY(const GraphModel* graph, int32_t x, int32_t y, int32_t z) {
    return Projected(graph, x, y, z).y;
}

int32_t GraphProjectZ(const GraphModel* graph, int32_t x, int32_t y, int32_t z) {
    return Projected(graph, x, y, z).z;
}
