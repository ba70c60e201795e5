#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <type_traits>

// Growable array of plain elements. It owns its slot storage only: shrinking
// or destroying it never touches what pointer elements refer to.
//
// Growth: when a size beyond the capacity is asked for, the capacity grows by
// growBy, or, with growBy 0, by size / 8 clamped to [4, 1024], and at least to
// the asked size. The first allocation is exactly the asked size.
template <class TYPE, class ARG_TYPE> class CArray {
    static_assert(std::is_trivially_copyable_v<TYPE>, "elements are moved as raw slots");

public:
    CArray() = default;
    CArray(const CArray&) = delete;
    CArray& operator=(const CArray&) = delete;
    // Moving hands the slot storage over and leaves the source empty.
    CArray(CArray&& other) noexcept
        : data(std::move(other.data)), size(other.size), capacity(other.capacity),
          growBy(other.growBy)
    {
        other.size = other.capacity = other.growBy = 0;
    }
    CArray& operator=(CArray&& other) noexcept
    {
        if (this != &other) {
            data = std::move(other.data);
            size = other.size;
            capacity = other.capacity;
            growBy = other.growBy;
            other.size = other.capacity = other.growBy = 0;
        }
        return *this;
    }
    ~CArray() = default;

    int GetSize() const { return size; }

    // No bounds check: callers keep 0 <= i < size.
    TYPE& ElementAt(int i) { return data[i]; }
    const TYPE& ElementAt(int i) const { return data[i]; }
    TYPE& operator[](int i) { return data[i]; }
    const TYPE& operator[](int i) const { return data[i]; }
    TYPE GetAt(int i) const { return data[i]; }

    // New size n; g other than -1 becomes the growth step for all later growth.
    void SetSize(int n, int g = -1)
    {
        if (g != -1)
            growBy = g;
        if (n == 0) {
            data.reset();
            size = 0;
            capacity = 0;
            return;
        }
        if (!data) {
            data.reset(new TYPE[static_cast<std::size_t>(n)]());
            size = capacity = n;
            return;
        }
        if (n <= capacity) {
            if (n > size)
                std::fill(data.get() + size, data.get() + n, TYPE{});
            size = n;
            return;
        }
        int step = growBy;
        if (step == 0)
            step = std::clamp(size / 8, 4, 1024);
        int newCapacity = std::max(n, capacity + step);
        // Allocate first: a failing allocation leaves the array as it was.
        std::unique_ptr<TYPE[]> grown(new TYPE[static_cast<std::size_t>(newCapacity)]);
        std::copy(data.get(), data.get() + size, grown.get());
        std::fill(grown.get() + size, grown.get() + n, TYPE{});
        data = std::move(grown);
        capacity = newCapacity;
        size = n;
    }

    void SetAtGrow(int i, ARG_TYPE v)
    {
        if (i >= size)
            SetSize(i + 1, -1);
        data[i] = v;
    }

    // Appends v; returns its index.
    int Add(ARG_TYPE v)
    {
        int index = size;
        SetAtGrow(index, v);
        return index;
    }

    // Removes k elements from i on; capacity and storage stay.
    void RemoveAt(int i, int k = 1)
    {
        std::copy(data.get() + i + k, data.get() + size, data.get() + i);
        size -= k;
    }

    void RemoveAll() { SetSize(0, -1); }

    TYPE* begin() { return data.get(); }
    TYPE* end() { return data.get() + size; }
    const TYPE* begin() const { return data.get(); }
    const TYPE* end() const { return data.get() + size; }

    std::unique_ptr<TYPE[]> data; // slot storage; null while nothing is allocated
    int size = 0;                 // elements in use
    int capacity = 0;             // allocated slots
    int growBy = 0;               // growth step; 0 means automatic
};

using CIntArray = CArray<int, int>;

// Array of untyped pointers.
class CPtrArray : public CArray<void*, void*> {};

// Typed view of a pointer array; adds no fields.
template <class BASE_CLASS, class TYPE> class CTypedPtrArray : public BASE_CLASS {
    static_assert(std::is_pointer_v<TYPE>, "a typed pointer array holds pointers");

public:
    TYPE& ElementAt(int i) { return reinterpret_cast<TYPE&>(BASE_CLASS::ElementAt(i)); }
    TYPE const& ElementAt(int i) const
    {
        return reinterpret_cast<TYPE const&>(BASE_CLASS::ElementAt(i));
    }
    TYPE& operator[](int i) { return ElementAt(i); }
    TYPE const& operator[](int i) const { return ElementAt(i); }
    TYPE GetAt(int i) const { return static_cast<TYPE>(BASE_CLASS::GetAt(i)); }

    void SetAtGrow(int i, TYPE v) { BASE_CLASS::SetAtGrow(i, v); }
    int Add(TYPE v) { return BASE_CLASS::Add(v); }

    TYPE* begin() { return reinterpret_cast<TYPE*>(BASE_CLASS::begin()); }
    TYPE* end() { return reinterpret_cast<TYPE*>(BASE_CLASS::end()); }
    TYPE const* begin() const { return reinterpret_cast<TYPE const*>(BASE_CLASS::begin()); }
    TYPE const* end() const { return reinterpret_cast<TYPE const*>(BASE_CLASS::end()); }
};

using CIntPtrArray = CTypedPtrArray<CPtrArray, CIntArray*>;
