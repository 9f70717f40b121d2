/*
 * Works out an object's world transform on request by walking up its parents, and turns world
 * values back into local ones when they are set. No world matrix is stored, so a change to a
 * parent shows in the next read of its descendants. Position, points and vectors come from the
 * full Affine chain, while rotation uses a second chain that leaves scale out; chains turning
 * about z only skip matrices and add angles. Activation, attaching components and reparenting are
 * passed to the Engine, whose root lists act as the sibling lists of objects without a parent.
 */
#include "engine/core/game_object.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/object_path.h"

namespace bw {

namespace {

// Transform math runs in double, so chains of objects do not drift.
struct Mat3 {
    // Starts as the identity, so rotationMatrix only has to fill in the four entries that each
    // axis changes.
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
};
struct V3 {
    double x = 0, y = 0, z = 0;
};

V3 toV3(Vec3 v) {
    return {v.x, v.y, v.z};
}
Vec3 toVec3(V3 v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

Mat3 mul(const Mat3& a, const Mat3& b) {
    Mat3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    return r;
}

V3 apply(const Mat3& a, V3 v) {
    return {a.m[0][0] * v.x + a.m[0][1] * v.y + a.m[0][2] * v.z,
            a.m[1][0] * v.x + a.m[1][1] * v.y + a.m[1][2] * v.z,
            a.m[2][0] * v.x + a.m[2][1] * v.y + a.m[2][2] * v.z};
}

Mat3 transpose(const Mat3& a) {
    Mat3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = a.m[j][i];
    return r;
}

// False for a singular matrix (a zero scale somewhere up the chain).
bool invert(const Mat3& a, Mat3& out) {
    const auto& m = a.m;
    // The first-row cofactors serve twice: they give the determinant here and the first column of
    // the inverse below.
    const double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const double c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const double c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    const double det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    // On failure `out` is left untouched. Only an exact zero or a non-finite determinant is
    // refused, so a scale of 0.001 on every axis (determinant about 1e-9) still inverts.
    if (det == 0 || !std::isfinite(det)) return false;
    const double inv = 1 / det;
    out.m[0][0] = c00 * inv;
    out.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * inv;
    out.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * inv;
    out.m[1][0] = c01 * inv;
    out.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * inv;
    out.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * inv;
    out.m[2][0] = c02 * inv;
    out.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * inv;
    out.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * inv;
    return true;
}

// Maps into [0, 360): -90 gives 270 and 720 gives 0. fmod keeps the sign of its input, hence the
// added turn; for a tiny negative such as -1e-20 that sum rounds to 360 itself, which the last
// line turns into 0.
double wrap360(double degrees) {
    double r = std::fmod(degrees, 360.0);
    if (r < 0) r += 360.0;
    return r >= 360.0 ? 0.0 : r;
}

// Exact at multiples of 90 degrees, so axis-aligned placements stay exact.
void sinCosDeg(double degrees, double& s, double& c) {
    const double r = wrap360(degrees);
    if (r == 0) {
        s = 0, c = 1;
    } else if (r == 90) {
        s = 1, c = 0;
    } else if (r == 180) {
        s = 0, c = -1;
    } else if (r == 270) {
        s = -1, c = 0;
    } else {
        const double a = r * (3.14159265358979323846 / 180.0);
        s = std::sin(a), c = std::cos(a);
    }
}

// z first, then x, then y: R = Ry * Rx * Rz.
Mat3 rotationMatrix(Vec3 euler) {
    double sx, cx, sy, cy, sz, cz;
    sinCosDeg(euler.x, sx, cx);
    sinCosDeg(euler.y, sy, cy);
    sinCosDeg(euler.z, sz, cz);
    Mat3 rx, ry, rz;
    rx.m[1][1] = cx, rx.m[1][2] = -sx, rx.m[2][1] = sx, rx.m[2][2] = cx;
    ry.m[0][0] = cy, ry.m[0][2] = sy, ry.m[2][0] = -sy, ry.m[2][2] = cy;
    rz.m[0][0] = cz, rz.m[0][1] = -sz, rz.m[1][0] = sz, rz.m[1][1] = cz;
    return mul(ry, mul(rx, rz));
}

// Reads the angles back out of Ry * Rx * Rz, where entry [1][2] is -sin x. asin keeps x within 90
// degrees of level, so angles may return in another but equal form: (120, 0, 0) comes back as (60,
// 180, 180).
Vec3 eulerFromMatrix(const Mat3& r) {
    constexpr double kToDeg = 180.0 / 3.14159265358979323846;
    // Rounding in the products can push the sine slightly past 1, where asin would give NaN.
    const double sx = std::clamp(-r.m[1][2], -1.0, 1.0);
    const double x = std::asin(sx);
    double y, z;
    if (std::abs(sx) < 0.9999999) {
        y = std::atan2(r.m[0][2], r.m[2][2]);
        z = std::atan2(r.m[1][0], r.m[1][1]);
    } else {  // looking straight up or down: y and z turn about the same axis
        // Only one combined angle can be recovered here, so y takes it all: x 90, y 30, z 10 reads
        // back as x 90, y 20, z 0.
        y = std::atan2(-r.m[2][0], r.m[0][0]);
        z = 0;
    }
    return {static_cast<float>(wrap360(x * kToDeg)), static_cast<float>(wrap360(y * kToDeg)),
            static_cast<float>(wrap360(z * kToDeg))};
}

struct Affine {
    Mat3 m;
    V3 t;
};

Affine worldAffine(const GameObject& o) {
    Mat3 local = rotationMatrix(o.localRotation());
    const Vec3 s = o.localScale();
    // Scaling the columns makes scale act before rotation, along the object's own axes.
    for (int i = 0; i < 3; ++i)
        local.m[i][0] *= s.x, local.m[i][1] *= s.y, local.m[i][2] *= s.z;
    // Must go through the getter, because a layout rectangle supplies x and y in place of the
    // stored field.
    const V3 p = toV3(o.localPosition());
    if (!o.parent()) return {local, p};
    const Affine parent = worldAffine(*o.parent());
    // The parent's scale and rotation act on the offset before its translation is added: under a
    // parent at x 10 with scale 2, a child at x 3 lands at 16.
    const V3 moved = apply(parent.m, p);
    return {mul(parent.m, local),
            {moved.x + parent.t.x, moved.y + parent.t.y, moved.z + parent.t.z}};
}

// With scale left out the result is a pure rotation, so its transpose is its inverse; setParent,
// setRotation and lossyScale depend on that.
Mat3 worldRotation(const GameObject& o) {
    const Mat3 local = rotationMatrix(o.localRotation());
    return o.parent() ? mul(worldRotation(*o.parent()), local) : local;
}

// The object and all its ancestors turn about z only; then world angles simply add up.
bool zOnlyChain(const GameObject* o, double& zSum) {
    // A null object gives a sum of 0 and true, which setParent and setRotation use when there is
    // no parent. After a false result the sum is partial and must not be used.
    zSum = 0;
    for (; o; o = o->parent()) {
        const Vec3 r = o->localRotation();
        if (r.x != 0 || r.y != 0) return false;
        zSum += r.z;
    }
    return true;
}

float safeDivide(float value, float by, float fallback) {
    return by != 0 ? value / by : fallback;
}

}  // namespace

GameObject::~GameObject() = default;

void GameObject::setActive(bool active) {
    engine().setActive(*this, active);
}

void GameObject::attach(std::unique_ptr<Component> component) {
    engine().attach(*this, std::move(component));
}

// Returns the live list, not a copy, so setSiblingIndex reorders the hierarchy by editing it.
std::vector<GameObject*>& GameObject::siblings() const {
    if (parent_) return parent_->children_;
    return survivor_ ? engine().survivorRoots_ : engine().sceneRoots_;
}

int GameObject::siblingIndex() const {
    const auto& list = siblings();
    const auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void GameObject::setSiblingIndex(int index) {
    auto& list = siblings();
    const auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    // Erased before clamping, so the index counts places among the others: in A, B, C, moving A to
    // 2 gives B, C, A. The full size passed by setAsLastSibling is one too many by then and clamps
    // to the end.
    list.erase(it);
    const int clamped = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + clamped, this);
}

void GameObject::setAsLastSibling() {
    setSiblingIndex(static_cast<int>(siblings().size()));
}

bool GameObject::isChildOf(const GameObject& ancestor) const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (o == &ancestor) return true;
    return false;
}

GameObject* GameObject::findChild(std::string_view path) const {
    return findPath(*this, path, true).object;
}

void GameObject::setParent(GameObject* parent, bool worldPositionStays) {
    // With the parent unchanged nothing is touched, so the object keeps its sibling place and does
    // not become last.
    if (parent == parent_) return;
    // isChildOf is also true for the object itself, so making an object its own parent is refused
    // here too.
    if (parent && parent->isChildOf(*this)) {
        engine().log().error("Cannot make '" + name_ + "' a child of '" + parent->name_ +
                             "', which lies inside it; the hierarchy stays as it is.");
        return;
    }
    if (!worldPositionStays) {
        engine().reparent(*this, parent);
        return;
    }
    // The world values have to be read before reparent, since they are computed through the old
    // parent.
    const Vec3 position = this->position();
    double zWorld = 0;
    const bool zOnly = zOnlyChain(this, zWorld);
    const Mat3 rotationWorld = worldRotation(*this);
    const Vec3 scaleWorld = lossyScale();

    engine().reparent(*this, parent);

    setPosition(position);
    double zParent = 0;
    if (zOnly && zOnlyChain(parent, zParent)) {
        // World 90 under a parent at 30 gives local 60. The difference is not wrapped, so a local
        // angle may be negative.
        localRotation_ = {0, 0, static_cast<float>(zWorld - zParent)};
    } else {
        const Mat3 local =
            parent ? mul(transpose(worldRotation(*parent)), rotationWorld) : rotationWorld;
        localRotation_ = eulerFromMatrix(local);
    }
    // World scale 6 under a parent scale of 2 becomes local 3. A zero parent scale cannot be
    // divided out, so that axis keeps its old local scale.
    const Vec3 scaleParent = parent ? parent->lossyScale() : Vec3{1, 1, 1};
    localScale_ = {safeDivide(scaleWorld.x, scaleParent.x, localScale_.x),
                   safeDivide(scaleWorld.y, scaleParent.y, localScale_.y),
                   safeDivide(scaleWorld.z, scaleParent.z, localScale_.z)};
}

Vec3 GameObject::localPosition() const {
    if (rect_) {
        const Vec2 xy = rect_->localPositionXY();
        return {xy.x, xy.y, localPosition_.z};
    }
    return localPosition_;
}

void GameObject::setLocalPosition(Vec3 position) {
    if (rect_) rect_->setLocalPositionXY(position.xy());
    localPosition_ = position;
}

Vec3 GameObject::position() const {
    return toVec3(worldAffine(*this).t);
}

void GameObject::setPosition(Vec3 position) {
    // If the parent's matrix cannot be inverted, inverseTransformPoint returns zero and the object
    // gets local position zero.
    setLocalPosition(parent_ ? parent_->inverseTransformPoint(position) : position);
}

Vec3 GameObject::rotation() const {
    double z = 0;
    if (zOnlyChain(this, z)) return {0, 0, static_cast<float>(wrap360(z))};
    return eulerFromMatrix(worldRotation(*this));
}

void GameObject::setRotation(Vec3 eulerDegrees) {
    double zParent = 0;
    if (eulerDegrees.x == 0 && eulerDegrees.y == 0 && zOnlyChain(parent_, zParent)) {
        localRotation_ = {0, 0, static_cast<float>(eulerDegrees.z - zParent)};
        return;
    }
    if (!parent_) {
        // Without a parent the angles are stored as given, sparing them a trip through a matrix
        // that could return another form.
        localRotation_ = eulerDegrees;
        return;
    }
    localRotation_ =
        eulerFromMatrix(mul(transpose(worldRotation(*parent_)), rotationMatrix(eulerDegrees)));
}

Vec3 GameObject::lossyScale() const {
    // Undoing the rotation leaves the scale on the diagonal; skew sits off it and is dropped. A
    // child turned 90 about z under a parent scaled (2, 1, 1) reads (1, 2, 1), as its own y axis
    // lies along the stretched one.
    const Mat3 scaleOnly = mul(transpose(worldRotation(*this)), worldAffine(*this).m);
    return toVec3({scaleOnly.m[0][0], scaleOnly.m[1][1], scaleOnly.m[2][2]});
}

Vec3 GameObject::transformPoint(Vec3 local) const {
    const Affine a = worldAffine(*this);
    const V3 p = apply(a.m, toV3(local));
    return toVec3({p.x + a.t.x, p.y + a.t.y, p.z + a.t.z});
}

Vec3 GameObject::inverseTransformPoint(Vec3 world) const {
    const Affine a = worldAffine(*this);
    Mat3 inv;
    if (!invert(a.m, inv)) return {};
    return toVec3(apply(inv, {world.x - a.t.x, world.y - a.t.y, world.z - a.t.z}));
}

Vec3 GameObject::transformVector(Vec3 local) const {
    return toVec3(apply(worldAffine(*this).m, toV3(local)));
}

Vec3 GameObject::inverseTransformVector(Vec3 world) const {
    Mat3 inv;
    if (!invert(worldAffine(*this).m, inv)) return {};
    return toVec3(apply(inv, toV3(world)));
}

RectTransform& GameObject::addRectTransform() {
    if (!rect_) {
        const Vec3 keep = localPosition_;
        rect_ = std::make_unique<RectTransform>(*this);
        // From now on localPosition() takes x and y from the rectangle, so it is seeded with the
        // stored ones to keep the object in place.
        rect_->setLocalPositionXY(keep.xy());
    }
    return *rect_;
}

Component* GameObject::getComponent(std::string_view typeName) const {
    for (Component* c : components_)
        if (c->typeName() == typeName) return c;
    return nullptr;
}

}  // namespace bw
