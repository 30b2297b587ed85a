#include "circles/Families.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

// Zero-initialised static storage that the families are constructed in at unit start-up, so that
// their axes and counts read as zeros until the builders run.
alignas(Semej) unsigned char familyStorage[familyCount * sizeof(Semej)];

inline float toFloat(double d) { return static_cast<float>(d); }

} // namespace

Semej* const families = reinterpret_cast<Semej*>(familyStorage);
Matrix4 spin;

Semej::Semej() : visible(true), pen(new TPen) {}

Semej::~Semej() {
    if (pen) delete pen;
}

void constructFamilies() {
    std::memset(familyStorage, 0, sizeof familyStorage);
    for (int i = 0; i < familyCount; ++i) new (&families[i]) Semej;
}

void destroyFamilies() {
    for (int i = 0; i < familyCount; ++i) families[i].~Semej();
}

void buildCubeMirrors(Semej& family) {
    const float s = 0.70710677f;
    family.count = 9;
    Vector3* a = family.axes;
    a[0] = Vector3(1, 0, 0);
    a[1] = Vector3(0, s, s);
    a[2] = Vector3(0, s, -s);
    a[3] = Vector3(0, 1, 0);
    a[4] = Vector3(s, 0, s);
    a[5] = Vector3(-s, 0, s);
    a[6] = Vector3(0, 0, 1);
    a[7] = Vector3(s, s, 0);
    a[8] = Vector3(s, -s, 0);
    family.pen->Color = clWhite;
}

void buildCubeDiagonals(Semej& family) {
    const float t = toFloat(1.0 / std::sqrt(3.0));
    family.count = 4;
    Vector3* a = family.axes;
    a[0] = Vector3(t, t, t);
    a[1] = Vector3(t, -t, t);
    a[2] = Vector3(-t, -t, t);
    a[3] = Vector3(-t, t, t);
    family.pen->Color = clBlue;
}

void buildIcosaMirrors(Semej& family) {
    const float r5 = toFloat(std::sqrt(5.0));
    const float b = toFloat(double(r5) / (double(r5) + 5.0));
    const float c = toFloat(double(b) + 0.5);
    family.count = 15;
    Vector3* a = family.axes;
    a[0] = Vector3(1, 0, 0);
    a[1] = Vector3(c, b, 0.5f);
    a[2] = Vector3(c, -b, 0.5f);
    a[3] = Vector3(-c, b, 0.5f);
    a[4] = Vector3(-c, -b, 0.5f);
    a[5] = Vector3(0, 1, 0);
    a[6] = Vector3(0.5f, c, b);
    a[7] = Vector3(0.5f, c, -b);
    a[8] = Vector3(0.5f, -c, b);
    a[9] = Vector3(0.5f, -c, -b);
    a[10] = Vector3(0, 0, 1);
    a[11] = Vector3(b, 0.5f, c);
    a[12] = Vector3(-b, 0.5f, c);
    a[13] = Vector3(b, 0.5f, -c);
    a[14] = Vector3(-b, 0.5f, -c);
    family.pen->Color = 30719; // orange, 0x0077FF
}

void buildIcosaVertices(Semej& family) {
    const float d = toFloat(std::sqrt(5.0) * 2.0);
    const float g = toFloat(2.0 / std::sqrt(10.0 + double(d)));
    const float e = toFloat(2.0 / std::sqrt(10.0 - double(d)));
    family.count = 6;
    Vector3* a = family.axes;
    a[0] = Vector3(0, e, g);
    a[1] = Vector3(0, e, -g);
    a[2] = Vector3(g, 0, e);
    a[3] = Vector3(-g, 0, e);
    a[4] = Vector3(e, g, 0);
    a[5] = Vector3(e, -g, 0);
    family.pen->Color = clLime;
}

void buildDodecaVertices(Semej& family) {
    const float t = toFloat(1.0 / std::sqrt(3.0));
    const float r5 = toFloat(std::sqrt(5.0));
    const float p = toFloat((2.0 / std::sqrt(3.0)) / (1.0 + double(r5)));
    const float q = toFloat(2.0 / std::sqrt(18.0 - 6.0 * double(r5)));
    family.count = 10;
    Vector3* a = family.axes;
    a[0] = Vector3(0, p, q);
    a[1] = Vector3(0, -p, q);
    a[2] = Vector3(q, 0, p);
    a[3] = Vector3(q, 0, -p);
    a[4] = Vector3(p, q, 0);
    a[5] = Vector3(-p, q, 0);
    a[6] = Vector3(t, t, t);
    a[7] = Vector3(t, -t, t);
    a[8] = Vector3(-t, -t, t);
    a[9] = Vector3(-t, t, t);
    family.pen->Color = clAqua;
}

void buildFamilies() {
    buildCubeMirrors(families[0]);
    buildCubeDiagonals(families[1]);
    buildIcosaMirrors(families[2]);
    buildIcosaVertices(families[3]);
    buildDodecaVertices(families[4]);
}

namespace {

// Turning rounds every axis to floats once per frame, and the rounding errors compound: after a day
// at 60 frames a second the lengths are several percent off, and after weeks they under- or
// overflow. An axis that has left this band around unit length is put back on the sphere. The band
// is wide enough that an ordinary run never reaches it and so keeps the plain arithmetic bit for bit;
// normalising is symmetric in sign, so shared axes stay identical or exact opposites.
const Extended lengthBand = Extended(1) / 100000;
const Extended lowSquare = (1 - lengthBand) * (1 - lengthBand);
const Extended highSquare = (1 + lengthBand) * (1 + lengthBand);

void keepOnSphere(Vector3& a) {
    const Extended square = (Extended(a.x) * a.x + Extended(a.y) * a.y) + Extended(a.z) * a.z;
    if (square < lowSquare || square > highSquare) normalize(a);
}

} // namespace

void spinFamily(Semej& family) {
    for (int i = 0; i < family.count; ++i) {
        transform(family.axes[i], spin);
        keepOnSphere(family.axes[i]);
    }
}

void spinAll() {
    for (int i = 0; i < familyCount; ++i) spinFamily(families[i]);
}
