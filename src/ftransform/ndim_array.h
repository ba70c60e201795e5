#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// An n-dimensional array of doubles, stored with the first index varying
// fastest, with an odometer iteration over all its index vectors.
class TNDimArray {
public:
    int dims;
    int total; // product of the sizes
    std::vector<int> sizes;
    std::unique_ptr<double[]> data; // `total` elements, not cleared at creation
    bool finished = false;
    std::vector<int> current; // iteration position; empty until the first Begin

    // The caller makes sure that the product of the sizes fits an int (see
    // CellCount).
    TNDimArray(int dims, const int* sizes) : dims(dims), total(1), sizes(sizes, sizes + dims)
    {
        for (int s : this->sizes)
            total *= s;
        if (total > 0)
            data = std::make_unique_for_overwrite<double[]>(static_cast<std::size_t>(total));
    }

    // The product of `dims` sizes, or -1 when it does not fit an int.
    static long long CellCount(int dims, const int* sizes)
    {
        long long n = 1;
        for (int i = 0; i < dims; ++i) {
            if (sizes[i] < 0)
                return -1;
            n *= sizes[i];
            if (n > 0x7fffffff)
                return -1;
        }
        return n;
    }

    int Offset(const int* index) const
    {
        int offset = 0;
        for (int i = dims - 1; i >= 0; --i)
            offset = index[i] + sizes[i] * offset;
        return offset;
    }

    // The element at `index`, or at `current` when none is given (the first
    // element before any Begin).
    double Get(const int* index = nullptr) const { return data[OffsetOrCurrent(index)]; }
    void Set(const int* index, double value) { data[OffsetOrCurrent(index)] = value; }

    void Zero()
    {
        for (int i = 0; i < total; ++i)
            data[i] = 0;
    }

    void Begin()
    {
        current.assign(static_cast<std::size_t>(dims), 0);
        finished = false;
    }

    // Advances `current` like an odometer, first index fastest; after the last
    // position it is all zeros again and `finished` is set.
    void Next()
    {
        for (int i = 0; i < dims; ++i) {
            if (++current[i] < sizes[i])
                return;
            current[i] = 0;
        }
        finished = true;
    }

private:
    int OffsetOrCurrent(const int* index) const
    {
        if (index)
            return Offset(index);
        return current.empty() ? 0 : Offset(current.data());
    }
};
