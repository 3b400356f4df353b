#include "platform/atspi/AtspiTree.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace sorvane::platform::atspi {

namespace {

// Walks no more elements than this when looking for the focus without the Collection interface.
constexpr int maxWalk = 5000;
// Children of one element looked at in that walk (long lists carry their own focus handling).
constexpr int maxChildren = 512;

} // namespace

bool hasState(AtspiAccessible* accessible, AtspiStateType state) {
    Ref<AtspiStateSet> states(atspi_accessible_get_state_set(accessible));
    return states && atspi_state_set_contains(states.get(), state);
}

namespace {

// The focused element below root through the Collection interface: one query the program answers
// itself. Null when there is none; unset when the program does not offer the query.
std::optional<Ref<AtspiAccessible>> focusByCollection(AtspiAccessible* root) {
    Ref<AtspiCollection> collection(atspi_accessible_get_collection_iface(root));
    if (!collection) return std::nullopt;
    Ref<AtspiStateSet> states(atspi_state_set_new(nullptr));
    atspi_state_set_add(states.get(), ATSPI_STATE_FOCUSED);
    Ref<AtspiMatchRule> rule(atspi_match_rule_new(
        states.get(), ATSPI_Collection_MATCH_ALL, nullptr, ATSPI_Collection_MATCH_ALL, nullptr,
        ATSPI_Collection_MATCH_ALL, nullptr, ATSPI_Collection_MATCH_ALL, FALSE));
    Error error;
    GArray* matches = atspi_collection_get_matches(collection.get(), rule.get(),
                                                   ATSPI_Collection_SORT_ORDER_CANONICAL, 1, TRUE, &error);
    if (error || !matches) return std::nullopt;
    Ref<AtspiAccessible> found;
    for (guint i = 0; i < matches->len; ++i) {
        auto* match = g_array_index(matches, AtspiAccessible*, i);
        if (!found && match) found.reset(static_cast<AtspiAccessible*>(g_object_ref(match)));
        if (match) g_object_unref(match);
    }
    g_array_free(matches, TRUE);
    return found;
}

// The focused element below root by walking the showing (or visible) elements, active windows first.
Ref<AtspiAccessible> focusByWalk(AtspiAccessible* root) {
    std::vector<Ref<AtspiAccessible>> stack;
    stack.emplace_back(static_cast<AtspiAccessible*>(g_object_ref(root)));
    for (int visited = 0; !stack.empty() && visited < maxWalk; ++visited) {
        Ref<AtspiAccessible> node = std::move(stack.back());
        stack.pop_back();
        Ref<AtspiStateSet> states(atspi_accessible_get_state_set(node.get()));
        if (!states) continue;
        if (node.get() != root) {
            if (atspi_state_set_contains(states.get(), ATSPI_STATE_FOCUSED)) return node;
            // GTK 4 marks no container between the window and the focused field as SHOWING, only as
            // VISIBLE: a subtree is left out when it is neither.
            const bool shown = atspi_state_set_contains(states.get(), ATSPI_STATE_SHOWING) ||
                               atspi_state_set_contains(states.get(), ATSPI_STATE_VISIBLE);
            if (!shown || atspi_state_set_contains(states.get(), ATSPI_STATE_MANAGES_DESCENDANTS)) continue;
        }
        Error error;
        const gint count = std::min(atspi_accessible_get_child_count(node.get(), &error), maxChildren);
        if (error) continue;
        std::vector<Ref<AtspiAccessible>> children;
        for (gint i = 0; i < count; ++i) {
            Error childError;
            Ref<AtspiAccessible> child(atspi_accessible_get_child_at_index(node.get(), i, &childError));
            if (!childError && child) children.push_back(std::move(child));
        }
        // Pushed in reverse, so the first child is looked at first; below the program, active windows
        // before the rest.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (node.get() != root || !hasState(it->get(), ATSPI_STATE_ACTIVE))
                stack.push_back(std::move(*it));
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (*it) stack.push_back(std::move(*it));
    }
    return nullptr;
}

} // namespace

Ref<AtspiAccessible> focusIn(AtspiAccessible* application) {
    // A toolkit may offer the query and still find nothing (GTK 4): the walk looks then.
    if (auto found = focusByCollection(application); found && *found) return std::move(*found);
    return focusByWalk(application);
}

bool hasActiveWindow(AtspiAccessible* application) {
    Error error;
    const gint count = std::min(atspi_accessible_get_child_count(application, &error), maxChildren);
    for (gint i = 0; !error && i < count; ++i) {
        Error childError;
        Ref<AtspiAccessible> child(atspi_accessible_get_child_at_index(application, i, &childError));
        if (!childError && child && hasState(child.get(), ATSPI_STATE_ACTIVE)) return true;
    }
    return false;
}

} // namespace sorvane::platform::atspi
