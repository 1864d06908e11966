/*
 * Reads single keys of a setting object into record fields under one set of conversion rules. Find
 * rejects non-objects, and Number turns any JSON number or boolean into a 32-bit value. Each Read
 * function writes its field only after the value has been found and converted, leaving it
 * untouched on failure.
 */
#include <app/VirtualDevice/SettingJson.h>

#include <cmath>

namespace VirtualDevice::SettingJson {

namespace {

const json* Find(const json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

} // namespace

std::optional<int32_t> Number(const json& value)
{
    if (value.is_boolean())
        return value.get<bool>() ? 1 : 0;
    if (value.is_number_unsigned())
        return int32_t(uint32_t(value.get<uint64_t>()));
    if (value.is_number_integer())
        return int32_t(uint32_t(uint64_t(value.get<int64_t>())));
    if (value.is_number_float()) {
        // Truncation goes toward zero: 2.9 gives 2 and -2.9 gives -2. NaN and the infinities are
        // refused.
        const double number = std::trunc(value.get<double>());
        if (!std::isfinite(number))
            return std::nullopt;
        // NOTE: a fraction beyond the 64-bit range cannot be cast; its low
        // 32 bits are taken arithmetically instead.
        const double low = std::fmod(number, 4294967296.0);
        // fmod keeps the sign: 4294967298.5 truncates to 4294967298 and reduces to 2, while -1.5
        // gives -1.
        return int32_t(uint32_t(int64_t(low)));
    }
    return std::nullopt;
}

bool ReadNumber(const json& object, const char* key, AtomicNumber& field)
{
    int32_t number = 0;
    if (!ReadNumber(object, key, number))
        return false;
    field = number;
    return true;
}

bool ReadNumber(const json& object, const char* key, int32_t& field)
{
    const json* value = Find(object, key);
    if (!value)
        return false;
    std::optional<int32_t> number = Number(*value);
    if (!number)
        return false;
    field = *number;
    return true;
}

bool ReadText(const json& object, const char* key, JString& field)
{
    const json* value = Find(object, key);
    if (!value || !value->is_string())
        return false;
    field = JString(value->get_ref<const std::string&>());
    return true;
}

const json* ReadArray(const json& object, const char* key, size_t count)
{
    const json* value = Find(object, key);
    // A longer array passes; callers read only the first count entries.
    if (!value || !value->is_array() || value->size() < count)
        return nullptr;
    return value;
}

} // namespace VirtualDevice::SettingJson
