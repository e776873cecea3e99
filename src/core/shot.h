#pragma once

// One shot in flight. `depth` is in ring units (0 at the inner ring, the ring
// count at the rim); `lane` holds a whole lane number.
struct Shot {
    float depth;
    float lane;
};
