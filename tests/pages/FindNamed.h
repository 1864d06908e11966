#pragma once

#include <viewkit/JObject.h>

// The first object of the kind named so in the tree under root, root
// included, depth first; null when there is none.
template <typename Kind> Kind* FindNamed(JObject* root, const char* name)
{
    if (root->mName == name) {
        if (auto* found = dynamic_cast<Kind*>(root))
            return found;
    }
    for (JObject* child : root->Children()) {
        if (Kind* found = FindNamed<Kind>(child, name))
            return found;
    }
    return nullptr;
}
