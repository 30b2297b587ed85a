// The five families of great circles (the symmetry axes of a cube and of an icosahedron in a common
// position), each held as the axes of its circles, and their turning by `spin` once per frame.
#pragma once

#include "geometry/Vector.h"
#include "platform/Graphics.h"

struct Semej {
    Vector3 axes[15]; // only the first `count` are in use
    int count;
    bool visible;
    TPen* pen; // owned

    Semej();
    ~Semej();
    Semej(const Semej&) = delete;
    Semej& operator=(const Semej&) = delete;
};

// families[0..4]: cube mirrors, cube diagonals, icosahedron mirrors, icosahedron vertices,
// dodecahedron vertices; keys 1 to 5 toggle them and later ones paint over earlier ones.
constexpr int familyCount = 5;
extern Semej* const families;

// The rotation applied to every axis once per frame.
extern Matrix4 spin;

void buildCubeMirrors(Semej& family);
void buildCubeDiagonals(Semej& family);
void buildIcosaMirrors(Semej& family);
void buildIcosaVertices(Semej& family);
void buildDodecaVertices(Semej& family);
void buildFamilies();

void spinFamily(Semej& family);
void spinAll();

// Unit start-up and exit: construct the families in zeroed storage, and destroy them.
void constructFamilies();
void destroyFamilies();
