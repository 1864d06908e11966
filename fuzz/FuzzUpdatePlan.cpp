// An update plan lies in a folder that the installation's users may write:
// the launcher's reader takes a plan whole or not at all, and what it takes
// names only safe, unreserved paths in their normal form.
#include <app/shell/UpdatePath.h>

#include <cstdint>
#include <cstdlib>
#include <string>

static void Require(bool condition)
{
    if (!condition)
        std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto plan = UpdatePath::ParsePlan(text);
    if (!plan)
        return 0;
    std::string written = std::string(UpdatePath::PlanHeader) + "\n";
    for (const UpdatePath::PlanEntry& entry : *plan) {
        Require(UpdatePath::Normalize(entry.Path) == entry.Path);
        Require(!UpdatePath::IsReserved(entry.Path));
        written += entry.Action == UpdatePath::PlanEntry::Kind::File ? "F\t" : "D\t";
        written += entry.Path + "\n";
    }
    auto again = UpdatePath::ParsePlan(written);
    Require(again && again->size() == plan->size());
    for (size_t i = 0; i < plan->size(); ++i)
        Require((*again)[i].Path == (*plan)[i].Path && (*again)[i].Action == (*plan)[i].Action);
    return 0;
}
