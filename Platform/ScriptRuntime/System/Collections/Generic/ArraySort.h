#pragma once

// Sorting of elements in script memory. The unstable sort is a heap sort after an insertion sort of
// short runs: in place, O(n log n), and never outside the range even when a comparer is inconsistent
// (a game comparer that answers at random reorders the elements, but loses none). The stable sort is a
// merge sort whose buffer lies in scanned memory, so elements in transit stay visible to the collector.

#include "Platform/ScriptRuntime/System/Collections/Generic/Comparer.h"
#include "Platform/ScriptRuntime/System/Delegate.h"
#include "Platform/ScriptRuntime/System/Object.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace System::Collections::Generic {

// Turns what the script side passes as an order into `int32_t (const T&, const T&)`: null or nothing
// for the default order, an IComparer, a comparison delegate or a C++ callable.
template <class T, class Order>
auto ScriptOrder(Order order) {
    if constexpr (std::is_null_pointer_v<Order>) {
        return [](const T& a, const T& b) { return DefaultCompare<T>(a, b); };
    } else if constexpr (std::is_convertible_v<Order, IComparer<T>*>) {
        IComparer<T>* comparer = order;
        return
            [comparer](const T& a, const T& b) { return comparer ? comparer->Compare(a, b) : DefaultCompare<T>(a, b); };
    } else {
        return [order](const T& a, const T& b) mutable -> int32_t {
            return static_cast<int32_t>(ScriptCall(order, "comparison", a, b));
        };
    }
}

namespace SortDetail {

template <class T, class Compare>
void InsertionSort(T* data, size_t count, Compare& compare) {
    for (size_t i = 1; i < count; ++i) {
        T moving = data[i];
        size_t j = i;
        while (j > 0 && compare(moving, data[j - 1]) < 0) {
            data[j] = data[j - 1];
            --j;
        }
        data[j] = moving;
    }
}

template <class T, class Compare>
void SiftDown(T* data, size_t root, size_t count, Compare& compare) {
    while (2 * root + 1 < count) {
        size_t child = 2 * root + 1;
        if (child + 1 < count && compare(data[child], data[child + 1]) < 0) {
            ++child;
        }
        if (compare(data[root], data[child]) >= 0) {
            return;
        }
        std::swap(data[root], data[child]);
        root = child;
    }
}

} // namespace SortDetail

// Unstable sort of data[0..count) by `compare` (int32_t (const T&, const T&)).
template <class T, class Compare>
void ScriptSort(T* data, size_t count, Compare compare) {
    if (count <= 16) {
        SortDetail::InsertionSort(data, count, compare);
        return;
    }
    for (size_t root = count / 2; root-- > 0;) {
        SortDetail::SiftDown(data, root, count, compare);
    }
    for (size_t end = count - 1; end > 0; --end) {
        std::swap(data[0], data[end]);
        SortDetail::SiftDown(data, 0, end, compare);
    }
}

// Stable sort of data[0..count): equal elements keep their order.
template <class T, class Compare>
void ScriptStableSort(T* data, size_t count, Compare compare) {
    if (count <= 16) {
        SortDetail::InsertionSort(data, count, compare);
        return;
    }
    auto* buffer = static_cast<T*>(Object::operator new(count * sizeof(T)));
    for (size_t i = 0; i < count; ++i) {
        ::new (static_cast<void*>(buffer + i)) T(data[i]);
    }
    T* from = data;
    T* to = buffer;
    const size_t run = 8;
    for (size_t start = 0; start < count; start += run) {
        SortDetail::InsertionSort(data + start, std::min(run, count - start), compare);
    }
    for (size_t width = run; width < count; width *= 2) {
        for (size_t left = 0; left < count; left += 2 * width) {
            size_t middle = std::min(left + width, count);
            size_t right = std::min(left + 2 * width, count);
            size_t i = left, j = middle, out = left;
            while (i < middle && j < right) {
                to[out++] = compare(from[j], from[i]) < 0 ? from[j++] : from[i++];
            }
            while (i < middle) {
                to[out++] = from[i++];
            }
            while (j < right) {
                to[out++] = from[j++];
            }
        }
        std::swap(from, to);
    }
    if (from != data) {
        for (size_t i = 0; i < count; ++i) {
            data[i] = from[i];
        }
    }
}

} // namespace System::Collections::Generic
