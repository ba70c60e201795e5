/*
 * Tests for the growable arrays. When adding to a full array, the array grows by its explicit step
 * if one was set. Otherwise it grows by an eighth of its size, held between 4 and 1024. A first
 * allocation takes exactly the size asked. Shrinking keeps the storage, slots gained by regrowing
 * read zero, RemoveAll frees the storage, and pointer arrays never delete what they hold.
 */
#include "fuzzy/ptr_array.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

TEST(GrowableArray, FirstAddsGrowByFourFromOneSlot)
{
    CIntArray a;
    std::vector<int> capacities;
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(a.Add(i * 7), i);
        capacities.push_back(a.capacity);
    }
    // An empty array's first Add allocates one slot. Later growth goes 1 + max(4, 1/8) = 5, then 5
    // + 4 = 9, then 9 + max(4, 9/8 = 1) = 13.
    EXPECT_EQ(capacities, (std::vector<int>{1, 5, 5, 5, 5, 9, 9, 9, 9, 13}));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(a.ElementAt(i), i * 7);
}

TEST(GrowableArray, AutomaticStepIsAnEighthOfTheSizeClamped)
{
    struct Case {
        int size;
        int capacityAfterAdd;
    };
    const Case cases[] = {
        {7, 11},         // size / 8 = 0: at least 4
        {32, 36},        // 32 / 8 = 4
        {40, 45},        // 40 / 8 = 5
        {8192, 9216},    // exactly 1024
        {8200, 9224},    // 1025 clamped to 1024
        {100000, 101024} // stays 1024
    };
    for (const Case& c : cases) {
        CPtrArray a;
        a.SetSize(c.size); // first allocation: exactly c.size slots
        ASSERT_EQ(a.capacity, c.size);
        a.Add(&a);
        // The step is max(4, min(size / 8, 1024)). For 40 that is 40 + 5 = 45, and for 8200 it is
        // 8200 + 1024 = 9224.
        EXPECT_EQ(a.capacity, c.capacityAfterAdd) << "size " << c.size;
        EXPECT_EQ(a.GetSize(), c.size + 1);
        EXPECT_EQ(a.ElementAt(c.size), &a);
        // The slots SetSize made are zeroed, so the slot just before the added pointer is null.
        EXPECT_EQ(a.ElementAt(c.size - 1), nullptr);
    }
}

TEST(GrowableArray, ExplicitGrowthStepIsKept)
{
    CIntArray a;
    a.SetSize(0, 10); // kept although nothing is allocated
    EXPECT_EQ(a.growBy, 10);
    a.SetSize(3);
    EXPECT_EQ(a.capacity, 3);
    a.Add(1);
    // Add at size 3 on a full array of 3 grows by the kept step: 3 + 10 = 13.
    EXPECT_EQ(a.capacity, 13);
    a.SetSize(14);
    // 14 fits within 13 + 10, so the capacity grows by one step to 23, not to exactly 14.
    EXPECT_EQ(a.capacity, 23);
    EXPECT_EQ(a.growBy, 10);

    // A jump past capacity + step allocates exactly what is asked.
    a.SetSize(100);
    EXPECT_EQ(a.capacity, 100);
}

TEST(GrowableArray, ShrinkKeepsCapacityAndRegrowZeroFills)
{
    CIntArray a;
    for (int i = 1; i <= 5; ++i)
        a.Add(i);
    const int capacity = a.capacity;
    a.SetSize(2);
    EXPECT_EQ(a.GetSize(), 2);
    EXPECT_EQ(a.capacity, capacity);
    a.SetSize(4);
    EXPECT_EQ(a.capacity, capacity);
    EXPECT_EQ(a[0], 1);
    EXPECT_EQ(a[1], 2);
    // These slots held 3 and 4 before the shrink. Regrowing within the kept capacity zeroes them
    // rather than bringing the old values back.
    EXPECT_EQ(a[2], 0);
    EXPECT_EQ(a[3], 0);
}

TEST(GrowableArray, SetAtGrowFillsTheGapWithZeros)
{
    CTypedPtrArray<CPtrArray, int*> a;
    int x = 3;
    a.SetAtGrow(5, &x);
    EXPECT_EQ(a.GetSize(), 6);
    // On an empty array the first allocation is exactly index + 1 = 6 slots, with no step added.
    EXPECT_EQ(a.capacity, 6);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(a[i], nullptr);
    EXPECT_EQ(*a.GetAt(5), 3);
    a.SetAtGrow(1, &x); // inside: no growth
    EXPECT_EQ(a.GetSize(), 6);
    EXPECT_EQ(a.ElementAt(1), &x);
}

TEST(GrowableArray, RemoveAtShiftsDownAndKeepsStorage)
{
    CIntArray a;
    for (int v : {10, 20, 30, 40, 50})
        a.Add(v);
    const int capacity = a.capacity;
    a.RemoveAt(0, 1);
    EXPECT_EQ(a.GetSize(), 4);
    EXPECT_EQ(a.capacity, capacity);
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{20, 30, 40, 50}));
    // Removing indices 1 and 2 from {20, 30, 40, 50} moves 50 down to index 1.
    a.RemoveAt(1, 2); // overlapping move
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{20, 50}));
    a.RemoveAt(1, 1); // the last one
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{20}));
}

TEST(GrowableArray, RemoveAllReleasesStorage)
{
    CIntArray a;
    for (int i = 0; i < 20; ++i)
        a.Add(i);
    a.RemoveAll();
    EXPECT_EQ(a.GetSize(), 0);
    EXPECT_EQ(a.capacity, 0);
    EXPECT_EQ(a.data, nullptr);
    a.Add(9);
    // After RemoveAll the array starts over: the next Add allocates a single slot.
    EXPECT_EQ(a.capacity, 1);
    EXPECT_EQ(a[0], 9);
}

TEST(GrowableArray, MoveHandsTheStorageOver)
{
    CIntArray a;
    a.SetSize(0, 3);
    a.Add(1);
    a.Add(2);
    CIntArray b(std::move(a));
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.GetSize(), 0);
    EXPECT_EQ(b.GetSize(), 2);
    // The explicit step moves together with the storage.
    EXPECT_EQ(b.growBy, 3);
    EXPECT_EQ(b[1], 2);
    a = std::move(b);
    EXPECT_EQ(a[0], 1);
    a.Add(3);
    // The capacity was 1 after the first Add, then 1 + 3 = 4 at the second. The third value fits
    // without growing.
    EXPECT_EQ(a.capacity, 4);
}

TEST(GrowableArray, TypedArrayLeavesItsObjectsAlive)
{
    struct Item {
        int value;
    };
    std::vector<Item*> items;
    {
        CTypedPtrArray<CPtrArray, Item*> a;
        for (int i = 0; i < 40; ++i) // several reallocations
            items.push_back(a[a.Add(new Item{i})]);
        int expected = 0;
        for (Item* item : a)
            EXPECT_EQ(item->value, expected++);
        a.RemoveAt(3);
        // Neither RemoveAt nor SetSize deletes the pointed-to items, so all 40 stay owned by the
        // test.
        a.SetSize(10);
    }
    // Still owned by us: reading and deleting them is valid.
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(items[static_cast<size_t>(i)]->value, i);
        delete items[static_cast<size_t>(i)];
    }
}

TEST(GrowableArray, IntPtrArrayHoldsGroups)
{
    CIntPtrArray groups;
    auto* g = new CIntArray;
    g->Add(4);
    g->Add(7);
    groups.Add(g);
    EXPECT_EQ(groups[0]->GetSize(), 2);
    EXPECT_EQ(groups.GetAt(0)->ElementAt(1), 7);
    // CIntPtrArray does not own its groups; the caller deletes each one.
    for (CIntArray* group : groups)
        delete group;
}

} // namespace
