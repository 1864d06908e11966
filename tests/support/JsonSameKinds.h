#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>

// Whether two values are the same down to the kind of every number: 1, 1.0
// and an unsigned 1 are equal to nlohmann's comparison.
inline bool JsonSameKinds(const nlohmann::json& a, const nlohmann::json& b)
{
    if (a.type() != b.type() || a.size() != b.size())
        return false;
    if (a.is_object()) {
        for (auto item = a.begin(); item != a.end(); ++item) {
            auto other = b.find(item.key());
            if (other == b.end() || !JsonSameKinds(*item, *other))
                return false;
        }
    } else if (a.is_array()) {
        for (size_t index = 0; index < a.size(); ++index)
            if (!JsonSameKinds(a[index], b[index]))
                return false;
    }
    return a == b;
}
