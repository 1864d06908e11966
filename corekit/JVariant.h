#pragma once

#include <corekit/JString.h>

#include <concepts>
#include <cstdint>
#include <type_traits>
#include <utility>

class JBitmap;
class JWidget;

// The tagged cell value that list models hand to their views. A JVariant never
// owns what its pointers point to: a String variant refers to the caller's
// text, which must outlive it. JSafeVariant owns its text.
//
// Integer arguments pick Int when every value of their type fits 32 signed
// bits and Long otherwise (unsigned int, long, long long, size_t...), so no
// integer type is ambiguous and no value is cut short.
class JVariant
{
public:
    enum Type : int32_t
    {
        Null = 0,
        Bool = 1,
        Int = 2,
        Long = 3,
        Float = 4,
        Double = 5,
        String = 6,
        SafeString = 7,
        Bitmap = 8,
        Widget = 9,
    };

    JVariant() = default;
    JVariant(bool value) : mType(Bool) { mData.mBool = value; }
    JVariant(int32_t value) : mType(Int) { mData.mInt = value; }
    JVariant(int64_t value) : mType(Long) { mData.mLong = value; }
    template <std::integral I> JVariant(I value)
    {
        if constexpr (sizeof(I) < sizeof(int32_t) || (sizeof(I) == sizeof(int32_t) && std::is_signed_v<I>)) {
            mType = Int;
            mData.mInt = int32_t(value);
        } else {
            mType = Long;
            mData.mLong = int64_t(value);
        }
    }
    JVariant(float value) : mType(Float) { mData.mFloat = value; }
    JVariant(double value) : mType(Double) { mData.mDouble = value; }
    JVariant(const char* value) : mType(String) { mData.mCString = value; }
    JVariant(JBitmap* value) : mType(Bitmap) { mData.mBitmap = value; }
    JVariant(JWidget* value) : mType(Widget) { mData.mWidget = value; }

    Type GetType() const { return mType; }
    bool IsNull() const { return mType == Null; }
    bool IsBool() const { return mType == Bool; }
    bool IsInt() const { return mType == Int; }
    bool IsFloat() const { return mType == Float; }
    bool IsDouble() const { return mType == Double; }
    // A SafeString is a string too: GetString gives its text.
    bool IsString() const { return mType == String || mType == SafeString; }
    bool IsSafeString() const { return mType == SafeString; }
    bool IsBitmap() const { return mType == Bitmap; }
    bool IsWidget() const { return mType == Widget; }

    // Each gives its member as stored; the caller tests the type first.
    bool GetBool() const { return mData.mBool; }
    int32_t GetInt() const { return mData.mInt; }
    int64_t GetLong() const { return mData.mLong; }
    float GetFloat() const { return mData.mFloat; }
    double GetDouble() const { return mData.mDouble; }
    const char* GetString() const { return mData.mCString; }
    JBitmap* GetBitmap() const { return mData.mBitmap; }
    JWidget* GetWidget() const { return mData.mWidget; }

    JString ToString() const
    {
        switch (mType) {
        case Null:
            return "null";
        case Bool:
            return mData.mBool ? "true" : "false";
        case Int:
            return JString::Format("%d", mData.mInt);
        case Long:
            return JString::Format("%lld", (long long)mData.mLong);
        case Float:
            return JString::Format("%f", double(mData.mFloat));
        case Double:
            return JString::Format("%f", mData.mDouble);
        case String:
        case SafeString:
            return mData.mCString ? mData.mCString : "";
        case Widget:
            return "Widget";
        default:
            return JString();
        }
    }

protected:
    union Data {
        Data() : mLong(0) {}
        void* mPointer;
        bool mBool;
        int32_t mInt;
        int64_t mLong;
        float mFloat;
        double mDouble;
        const char* mCString;
        JBitmap* mBitmap;
        JWidget* mWidget;
    };
    static_assert(sizeof(Data) == 8);

    Type mType = Null;
    Data mData;
};

// A variant that owns its text: only the JString constructor makes a
// SafeString, whose pointer refers to the variant's own copy. Copies and moves
// point at their own copy, never at the source's, so a SafeString stays valid
// after its source is gone. Every other constructor behaves as JVariant's.
class JSafeVariant : public JVariant
{
public:
    JSafeVariant() = default;
    JSafeVariant(bool value) : JVariant(value) {}
    JSafeVariant(int32_t value) : JVariant(value) {}
    JSafeVariant(int64_t value) : JVariant(value) {}
    template <std::integral I> JSafeVariant(I value) : JVariant(value) {}
    JSafeVariant(float value) : JVariant(value) {}
    JSafeVariant(double value) : JVariant(value) {}
    JSafeVariant(const char* value) : JVariant(value) {}
    JSafeVariant(JWidget* value) : JVariant(value) {}
    JSafeVariant(const JString& text) : mString(text)
    {
        mType = SafeString;
        PointAtOwnText();
    }

    JSafeVariant(const JSafeVariant& other) : JVariant(other), mString(other.mString) { PointAtOwnText(); }
    JSafeVariant(JSafeVariant&& other) noexcept : JVariant(other), mString(std::move(other.mString))
    {
        PointAtOwnText();
        other.PointAtOwnText();
    }
    JSafeVariant& operator=(const JSafeVariant& other)
    {
        if (this != &other) {
            JVariant::operator=(other);
            mString = other.mString;
            PointAtOwnText();
        }
        return *this;
    }
    JSafeVariant& operator=(JSafeVariant&& other) noexcept
    {
        if (this != &other) {
            JVariant::operator=(other);
            mString = std::move(other.mString);
            PointAtOwnText();
            other.PointAtOwnText();
        }
        return *this;
    }
    ~JSafeVariant() = default;

private:
    void PointAtOwnText()
    {
        if (mType == SafeString)
            mData.mCString = mString.Data();
    }

    JString mString;
};
