#include "determinism/display_list_digest.h"

#include "core/state_digest.h"

// The items go in as their bytes, which are their fields' bits with nothing
// between them (a run's sizes differ in width between builds: they go in one
// by one).
static_assert(sizeof(CircleItem) == 16 && sizeof(RectItem) == 12);

std::uint64_t displayListDigest(const DisplayList& list) {
    Digest digest;
    digest.add(static_cast<std::uint64_t>(list.runs().size()));
    for (const DisplayList::Run& run : list.runs()) {
        digest.add(static_cast<std::uint64_t>(run.kind));
        digest.add(static_cast<std::uint64_t>(run.first));
        digest.add(static_cast<std::uint64_t>(run.count));
    }
    const auto addAll = [&digest](const auto& items) {
        digest.add(static_cast<std::uint64_t>(items.size()));
        digest.add(items.data(), items.size() * sizeof items[0]);
    };
    addAll(list.lineVertices());
    addAll(list.circles());
    addAll(list.rects());
    return digest.value();
}
