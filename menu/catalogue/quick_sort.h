#pragma once
// The in-place quicksort of the platform's lists: middle element as pivot,
// not stable, so equal entries may trade places. The smaller side recurses
// and the larger one loops, which keeps the depth logarithmic.

#include <memory>
#include <utility>

namespace jk {

// The pivot stays put while the sort swaps elements around it: a copy of a
// cheap element (pointers, implicitly shared texts), or for an owning
// pointer the object it points to, which no swap moves.
template <typename T>
const T &pivotOf(const T &item)
{
    return item;
}

template <typename T, typename D>
const T *pivotOf(const std::unique_ptr<T, D> &item)
{
    return item.get();
}

// Sorts items[left..right] (inclusive); compare(a, b) returns <0, 0 or >0
// and takes an element or the pivot on either side.
template <typename Items, typename Compare>
void quickSort(Items &items, int left, int right, Compare compare)
{
    while (left < right) {
        int i = left;
        int j = right;
        const auto pivot = pivotOf(items[left + (right - left) / 2]);
        do {
            while (compare(items[i], pivot) < 0)
                ++i;
            while (compare(items[j], pivot) > 0)
                --j;
            if (i <= j) {
                std::swap(items[i], items[j]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (j - left < right - i) {
            quickSort(items, left, j, compare);
            left = i;
        } else {
            quickSort(items, i, right, compare);
            right = j;
        }
    }
}

} // namespace jk
