#pragma once

// The query operators over sequences. Filtering, projection, paging, concatenation and ordering are lazy:
// they return a sequence that reads its source afresh on every enumeration, and a change of a source
// collection shows in the next enumeration (and raises in a running one, as the collection's own
// enumerator does). The others read the source at once. Delegates and C++ callables are accepted; a
// null source, or a null delegate, raises ArgumentNullException.

#include "Platform/ScriptRuntime/System/Array.h"
#include "Platform/ScriptRuntime/System/Collections/Generic/ArraySort.h"
#include "Platform/ScriptRuntime/System/Collections/Generic/Dictionary.h"
#include "Platform/ScriptRuntime/System/Collections/Generic/List.h"
#include "Platform/ScriptRuntime/System/Collections/Generic/YieldIterator.h"
#include "Platform/ScriptRuntime/System/Delegate.h"

#include <new>
#include <type_traits>

namespace System::Linq {

using Collections::Generic::IEnumerable;

namespace EnumerableDetail {

template <class F, class... A>
struct CallResult {
    using type = std::invoke_result_t<F&, A...>;
};
template <class F, class... A>
requires std::is_pointer_v<F>
struct CallResult<F, A...> {
    using type = typename std::remove_pointer_t<F>::Result;
};
template <class F, class... A>
using CallResultOf = std::remove_cvref_t<typename CallResult<F, A...>::type>;

[[noreturn]] void RaiseNoElements();
[[noreturn]] void RaiseNoMatch();

template <class T>
IEnumerable<T>* Source(IEnumerable<T>* source) {
    if (source == nullptr) {
        ScriptRaise(ScriptArgumentNullException("source"));
    }
    return source;
}

template <class F>
void CheckCallable(const F& function, const char* parameter) {
    if constexpr (std::is_pointer_v<F>) {
        if (function == nullptr) {
            ScriptRaise(ScriptArgumentNullException(parameter));
        }
    }
}

} // namespace EnumerableDetail

class Enumerable {
public:
    template <class T, class Predicate>
    static IEnumerable<T>* Where(IEnumerable<T>* source, Predicate predicate) {
        EnumerableDetail::Source(source);
        EnumerableDetail::CheckCallable(predicate, "predicate");
        return Collections::Generic::MakeLazySequence<T>([source, predicate] { return WhereBody(source, predicate); });
    }

    template <class T, class Selector, class U = EnumerableDetail::CallResultOf<Selector, T>>
    static IEnumerable<U>* Select(IEnumerable<T>* source, Selector selector) {
        EnumerableDetail::Source(source);
        EnumerableDetail::CheckCallable(selector, "selector");
        return Collections::Generic::MakeLazySequence<U>(
            [source, selector] { return SelectBody<T, Selector, U>(source, selector); });
    }

    template <class T>
    static IEnumerable<T>* Skip(IEnumerable<T>* source, int32_t count) {
        EnumerableDetail::Source(source);
        return Collections::Generic::MakeLazySequence<T>([source, count] { return SkipBody(source, count); });
    }

    template <class T>
    static IEnumerable<T>* Take(IEnumerable<T>* source, int32_t count) {
        EnumerableDetail::Source(source);
        return Collections::Generic::MakeLazySequence<T>([source, count] { return TakeBody(source, count); });
    }

    template <class T>
    static IEnumerable<T>* Concat(IEnumerable<T>* first, IEnumerable<T>* second) {
        if (first == nullptr || second == nullptr) {
            ScriptRaise(ScriptArgumentNullException(first == nullptr ? "first" : "second"));
        }
        return Collections::Generic::MakeLazySequence<T>([first, second] { return ConcatBody(first, second); });
    }

    // The elements that are script objects of class U (a pointer type); null elements are skipped.
    template <class U, class T>
    static IEnumerable<U>* OfType(IEnumerable<T>* source) {
        static_assert(ScriptReference<U> && ScriptReference<T>, "OfType filters script references");
        EnumerableDetail::Source(source);
        return Collections::Generic::MakeLazySequence<U>([source] { return OfTypeBody<U, T>(source); });
    }

    // Stable order by the key that `keySelector` gives, by `comparer` (null: the default order).
    template <class T, class KeySelector, class K = EnumerableDetail::CallResultOf<KeySelector, T>>
    static IEnumerable<T>* OrderBy(IEnumerable<T>* source, KeySelector keySelector,
                                   Collections::Generic::IComparer<K>* comparer = nullptr) {
        return Ordered<T, KeySelector, K>(source, keySelector, comparer, false);
    }
    template <class T, class KeySelector, class K = EnumerableDetail::CallResultOf<KeySelector, T>>
    static IEnumerable<T>* OrderByDescending(IEnumerable<T>* source, KeySelector keySelector,
                                             Collections::Generic::IComparer<K>* comparer = nullptr) {
        return Ordered<T, KeySelector, K>(source, keySelector, comparer, true);
    }

    // Raises InvalidOperationException for an empty sequence (or when nothing matches).
    template <class T>
    static T First(IEnumerable<T>* source) {
        for (T item : *EnumerableDetail::Source(source)) {
            return item;
        }
        EnumerableDetail::RaiseNoElements();
    }
    template <class T, class Predicate>
    static T First(IEnumerable<T>* source, Predicate predicate) {
        EnumerableDetail::CheckCallable(predicate, "predicate");
        for (T item : *EnumerableDetail::Source(source)) {
            if (ScriptCall(predicate, "predicate", item)) {
                return item;
            }
        }
        EnumerableDetail::RaiseNoMatch();
    }
    // The default of T for an empty sequence (or when nothing matches).
    template <class T>
    static T FirstOrDefault(IEnumerable<T>* source) {
        for (T item : *EnumerableDetail::Source(source)) {
            return item;
        }
        return T{};
    }
    template <class T, class Predicate>
    static T FirstOrDefault(IEnumerable<T>* source, Predicate predicate) {
        EnumerableDetail::CheckCallable(predicate, "predicate");
        for (T item : *EnumerableDetail::Source(source)) {
            if (ScriptCall(predicate, "predicate", item)) {
                return item;
            }
        }
        return T{};
    }
    template <class T>
    static T Last(IEnumerable<T>* source) {
        bool found = false;
        T last{};
        for (T item : *EnumerableDetail::Source(source)) {
            last = item;
            found = true;
        }
        if (!found) {
            EnumerableDetail::RaiseNoElements();
        }
        return last;
    }
    template <class T>
    static T LastOrDefault(IEnumerable<T>* source) {
        T last{};
        for (T item : *EnumerableDetail::Source(source)) {
            last = item;
        }
        return last;
    }

    template <class T>
    static bool Any(IEnumerable<T>* source) {
        Collections::Generic::IEnumerator<T>* enumerator = EnumerableDetail::Source(source)->GetEnumerator();
        bool any = enumerator->MoveNext();
        enumerator->Dispose();
        return any;
    }
    template <class T, class Predicate>
    static bool Any(IEnumerable<T>* source, Predicate predicate) {
        EnumerableDetail::CheckCallable(predicate, "predicate");
        for (T item : *EnumerableDetail::Source(source)) {
            if (ScriptCall(predicate, "predicate", item)) {
                return true;
            }
        }
        return false;
    }
    template <class T, class Predicate>
    static bool All(IEnumerable<T>* source, Predicate predicate) {
        EnumerableDetail::CheckCallable(predicate, "predicate");
        for (T item : *EnumerableDetail::Source(source)) {
            if (!ScriptCall(predicate, "predicate", item)) {
                return false;
            }
        }
        return true;
    }
    template <class T>
    static int32_t Count(IEnumerable<T>* source) {
        int32_t count = 0;
        for ([[maybe_unused]] T item : *EnumerableDetail::Source(source)) {
            ++count;
        }
        return count;
    }
    template <class T, class Predicate>
    static int32_t Count(IEnumerable<T>* source, Predicate predicate) {
        EnumerableDetail::CheckCallable(predicate, "predicate");
        int32_t count = 0;
        for (T item : *EnumerableDetail::Source(source)) {
            count += ScriptCall(predicate, "predicate", item) ? 1 : 0;
        }
        return count;
    }
    template <class T>
    static bool Contains(IEnumerable<T>* source, T value) {
        for (T item : *EnumerableDetail::Source(source)) {
            if (Collections::Generic::DefaultEquals<T>(item, value)) {
                return true;
            }
        }
        return false;
    }

    template <class T>
    static Collections::Generic::List<T>* ToList(IEnumerable<T>* source) {
        auto* list = new Collections::Generic::List<T>();
        for (T item : *EnumerableDetail::Source(source)) {
            list->Add(item);
        }
        return list;
    }
    template <class T>
    static ArrayOf<T>* ToArray(IEnumerable<T>* source) {
        return ToList(source)->ToArray();
    }
    // Raises ArgumentException for a repeated key.
    template <class T, class KeySelector, class ValueSelector, class K = EnumerableDetail::CallResultOf<KeySelector, T>,
              class V = EnumerableDetail::CallResultOf<ValueSelector, T>>
    static Collections::Generic::Dictionary<K, V>* ToDictionary(IEnumerable<T>* source, KeySelector keySelector,
                                                                ValueSelector valueSelector) {
        EnumerableDetail::CheckCallable(keySelector, "keySelector");
        EnumerableDetail::CheckCallable(valueSelector, "elementSelector");
        auto* table = new Collections::Generic::Dictionary<K, V>();
        for (T item : *EnumerableDetail::Source(source)) {
            table->Add(ScriptCall(keySelector, "keySelector", item),
                       ScriptCall(valueSelector, "elementSelector", item));
        }
        return table;
    }

private:
    template <class T, class Predicate>
    static Collections::Generic::Yield<T> WhereBody(IEnumerable<T>* source, Predicate predicate) {
        for (T item : *source) {
            if (ScriptCall(predicate, "predicate", item)) {
                co_yield item;
            }
        }
    }
    template <class T, class Selector, class U>
    static Collections::Generic::Yield<U> SelectBody(IEnumerable<T>* source, Selector selector) {
        for (T item : *source) {
            co_yield ScriptCall(selector, "selector", item);
        }
    }
    template <class T>
    static Collections::Generic::Yield<T> SkipBody(IEnumerable<T>* source, int32_t count) {
        for (T item : *source) {
            if (count > 0) {
                --count;
                continue;
            }
            co_yield item;
        }
    }
    template <class T>
    static Collections::Generic::Yield<T> TakeBody(IEnumerable<T>* source, int32_t count) {
        if (count <= 0) {
            co_return;
        }
        // Stops reading at the last element taken, so an endless source is fine.
        Collections::Generic::IEnumerator<T>* enumerator = source->GetEnumerator();
        while (count-- > 0 && enumerator->MoveNext()) {
            co_yield enumerator->Current();
        }
        enumerator->Dispose();
    }
    template <class T>
    static Collections::Generic::Yield<T> ConcatBody(IEnumerable<T>* first, IEnumerable<T>* second) {
        for (T item : *first) {
            co_yield item;
        }
        for (T item : *second) {
            co_yield item;
        }
    }
    template <class U, class T>
    static Collections::Generic::Yield<U> OfTypeBody(IEnumerable<T>* source) {
        using Wanted = std::remove_cv_t<std::remove_pointer_t<U>>;
        for (T item : *source) {
            if (auto* match = dynamic_cast<Wanted*>(item)) {
                co_yield match;
            }
        }
    }

    template <class T, class KeySelector, class K>
    static IEnumerable<T>* Ordered(IEnumerable<T>* source, KeySelector keySelector,
                                   Collections::Generic::IComparer<K>* comparer, bool descending) {
        EnumerableDetail::Source(source);
        EnumerableDetail::CheckCallable(keySelector, "keySelector");
        return Collections::Generic::MakeLazySequence<T>([source, keySelector, comparer, descending] {
            return OrderedBody<T, KeySelector, K>(source, keySelector, comparer, descending);
        });
    }
    template <class T, class KeySelector, class K>
    static Collections::Generic::Yield<T> OrderedBody(IEnumerable<T>* source, KeySelector keySelector,
                                                      Collections::Generic::IComparer<K>* comparer, bool descending) {
        using Keyed = Collections::Generic::KeyValuePair<K, T>;
        Collections::Generic::List<T>* items = ToList(source);
        int32_t count = items->get_Count();
        // Keys are taken once per element, into scanned memory.
        auto* keyed = static_cast<Keyed*>(Object::operator new(sizeof(Keyed) * static_cast<size_t>(count + 1)));
        for (int32_t i = 0; i < count; ++i) {
            T item = items->get_Item(i);
            ::new (static_cast<void*>(keyed + i)) Keyed{ScriptCall(keySelector, "keySelector", item), item};
        }
        auto order = Collections::Generic::ScriptOrder<K>(comparer);
        Collections::Generic::ScriptStableSort(
            keyed, static_cast<size_t>(count), [&order, descending](const Keyed& a, const Keyed& b) {
                int32_t result = order(a.key, b.key);
                return descending ? static_cast<int32_t>(result < 0) - static_cast<int32_t>(result > 0) : result;
            });
        for (int32_t i = 0; i < count; ++i) {
            co_yield keyed[i].value;
        }
    }
};

} // namespace System::Linq
