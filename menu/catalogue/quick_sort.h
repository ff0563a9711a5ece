#pragma once
// The in-place quicksort of the platform's lists: middle element as pivot,
// not stable, so equal entries may trade places. The smaller side recurses
// and the larger one loops, which keeps the depth logarithmic.

#include <utility>

namespace jk {

// Sorts items[left..right] (inclusive); compare(a, b) returns <0, 0 or >0.
// The pivot is a copy of the middle element, so elements must be cheap to
// copy (pointers, implicitly shared texts).
template <typename Items, typename Compare>
void quickSort(Items &items, int left, int right, Compare compare)
{
    while (left < right) {
        int i = left;
        int j = right;
        const auto pivot = items[left + (right - left) / 2];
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
