#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/large_allocation.h"

// The two flat tools of counting by keys: numbering keys in order of first
// appearance, and a stable radix sort.

// Numbers 64-bit keys 0, 1, 2, ... in order of first appearance, in an
// open-addressing table kept at most half full. Each slot holds its key and
// number together, so a lookup touches one place in memory; a million keys
// cost one flat array instead of a million node allocations.
class KeyNumbering {
public:
    explicit KeyNumbering(std::size_t expected = 16)
    {
        std::size_t capacity = 16;
        while (capacity < expected * 2)
            capacity *= 2;
        slots_.assign(capacity, Slot{});
    }

    // The number of key; added tells whether it is new.
    int Number(std::uint64_t key, bool& added)
    {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = Hash(key) & mask;
        while (slots_[i].number >= 0) {
            if (slots_[i].key == key) {
                added = false;
                return slots_[i].number;
            }
            i = (i + 1) & mask;
        }
        added = true;
        const int number = size_++;
        slots_[i] = Slot{key, number};
        if (static_cast<std::size_t>(size_) * 2 > slots_.size())
            Grow();
        return number;
    }

    int Size() const { return size_; }

private:
    struct Slot {
        std::uint64_t key = 0;
        int number = -1; // -1: empty
    };

    static std::size_t Hash(std::uint64_t x)
    {
        x ^= x >> 30;
        x *= 0xbf58476d1ce4e5b9ULL;
        x ^= x >> 27;
        x *= 0x94d049bb133111ebULL;
        x ^= x >> 31;
        return static_cast<std::size_t>(x);
    }

    void Grow()
    {
        decltype(slots_) old(slots_.size() * 2, Slot{});
        old.swap(slots_);
        const std::size_t mask = slots_.size() - 1;
        for (const Slot& s : old) {
            if (s.number < 0)
                continue;
            std::size_t i = Hash(s.key) & mask;
            while (slots_[i].number >= 0)
                i = (i + 1) & mask;
            slots_[i] = s;
        }
    }

    LargeVector<Slot> slots_;
    int size_ = 0;
};

// Stable LSD radix sort on bits [low, low + bits) of key(entry), 11 bits a
// pass; scratch is working room of any size.
template <class Entries, class Key>
void RadixSort(Entries& entries, Entries& scratch, int low, int bits, Key key)
{
    using T = typename Entries::value_type;
    constexpr int kBits = 11;
    constexpr std::size_t kBuckets = std::size_t{1} << kBits;
    scratch.resize(entries.size());
    std::vector<std::size_t> start(kBuckets + 1);
    for (int shift = low; shift < low + bits; shift += kBits) {
        std::fill(start.begin(), start.end(), 0);
        for (const T& e : entries)
            ++start[((key(e) >> shift) & (kBuckets - 1)) + 1];
        for (std::size_t b = 1; b <= kBuckets; ++b)
            start[b] += start[b - 1];
        for (const T& e : entries)
            scratch[start[(key(e) >> shift) & (kBuckets - 1)]++] = e;
        entries.swap(scratch);
    }
}
